// The settings dialog and the settings file's reader take the same ranges
// (watch/settings_ranges.h): a value the dialog saves, the file gives back;
// one the dialog refuses, the file refuses too.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <fstream>
#include <variant>

#include "app/watch/settings_dialog.h"
#include "app/watch/settings_store.h"
#include "tests/support/temp_folder.h"
#include "watch/settings_ranges.h"

namespace kalorvis {
namespace {

using testing_support::TempFolder;

// Puts each row through both readers: typed into the dialog and taken with formSettings(), then
// written to a file and taken with loadSettings(). Both must accept or refuse it alike and, when
// they accept, arrive at the same limits.
TEST(SettingsRanges, TheDialogAndTheFileAgree) {
    struct Row {
        const char* lower;  // as typed in the dialog; the file has a full stop
        const char* upper;
        const char* hysteresis;
        bool accepted;
    };
    // The rows sit on both sides of each edge: 150 passes and 150,1 doesn't. Hysteresis may reach
    // 10 with one limit set, but with two it may be at most half the distance between them: 2 to 8
    // allows 3 and refuses 3,1, and 2 to 2,5 is five tenths, so 0,2 passes and 0,3 doesn't.
    const Row rows[] = {
        {"-100", "150", "0,5", true}, {"-100,1", "", "0,5", false},  {"", "150,1", "0,5", false},
        {"", "3276,7", "0,5", false}, {"-3276,8", "", "0,5", false}, {"", "8", "10", true},
        {"", "8", "10,1", false},     {"", "8", "11", false},        {"2", "8", "3", true},
        {"2", "8", "3,1", false},     {"2", "8", "10", false},       {"2", "2,5", "0,2", true},
        {"2", "2,5", "0,3", false},   {"-18", "-15", "1,5", true},
    };
    TempFolder folder("kalorvis-ranges");
    const std::string dialogPath = folder.path("dialog.conf");
    const std::string filePath = folder.path("file.conf");
    SettingsStore store(dialogPath);
    // One dialog serves all the rows, so each row has to set all three fields or it would inherit
    // the last row's text.
    SettingsDialog dialog(store);
    const auto fileText = [](const char* typed) {
        std::string text = typed;
        for (char& c : text)
            if (c == ',') c = '.';
        return text;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lower) + " .. " + row.upper + " / " + row.hysteresis);
        dialog.findChild<QLineEdit*>(QStringLiteral("lower"))
            ->setText(QString::fromUtf8(row.lower));
        dialog.findChild<QLineEdit*>(QStringLiteral("upper"))
            ->setText(QString::fromUtf8(row.upper));
        dialog.findChild<QLineEdit*>(QStringLiteral("hysteresis"))
            ->setText(QString::fromUtf8(row.hysteresis));
        // Reads the form without saving; the variant holds ProgramSettings only when the form is
        // accepted.
        const auto form = dialog.formSettings();
        EXPECT_EQ(std::holds_alternative<ProgramSettings>(form), row.accepted);

        // The temporary stream closes at the end of the statement, before the file is loaded. An
        // open limit is written as "lower=" with nothing after it, which must count as no limit
        // and not as a problem.
        std::ofstream(filePath, std::ios::trunc)
            << "[limits]\nlower=" << fileText(row.lower) << "\nupper=" << fileText(row.upper)
            << "\nhysteresis=" << fileText(row.hysteresis) << "\n";
        const LoadedSettings loaded = loadSettings(filePath);
        EXPECT_EQ(loaded.problems.empty(), row.accepted);
        if (const auto* settings = std::get_if<ProgramSettings>(&form)) {
            EXPECT_EQ(loaded.settings.firstRoom().limits, settings->firstRoom().limits);
        }
    }
}

TEST(SettingsRanges, TheDialogOffersThePresetsOfTheRanges) {
    TempFolder folder("kalorvis-ranges");
    SettingsStore store(folder.path("kalorvis.conf"));
    SettingsDialog dialog(store);
    // An index of at least 1 means the preset is in the list, and not as its first entry; findText
    // gives -1 for a missing name.
    for (const LimitsPreset& preset : kLimitsPresets) {
        EXPECT_GE(dialog.findChild<QComboBox*>(QStringLiteral("preset"))
                      ->findText(QString::fromUtf8(preset.name)),
                  1)
            << preset.name;
        // A preset may leave a side open, and then there is no number to check.
        if (preset.lowerTenths) {
            EXPECT_TRUE(limitInRange(*preset.lowerTenths));
        }
        if (preset.upperTenths) {
            EXPECT_TRUE(limitInRange(*preset.upperTenths));
        }
    }
}

}  // namespace
}  // namespace kalorvis
