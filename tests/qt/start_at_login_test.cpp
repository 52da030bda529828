// "Uruchamiaj przy logowaniu": the autostart entry written and removed from
// "Ustawienia", valid by desktop-file-validate; and the other start-up
// choices kept in the settings file.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProcess>
#include <QStandardPaths>
#include <fstream>

#include "app/watch/settings_dialog.h"
#include "app/watch/settings_store.h"
#include "tests/support/temp_folder.h"
#include "watch/autostart_entry.h"
#include "watch/program_settings.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::TempFolder;

// desktop-file-validate's verdict: empty when the entry is valid.
std::string validationErrors(const std::string& path) {
    // A missing tool comes back as text, not as an empty string, so a test comparing with "" fails
    // instead of passing with nothing checked.
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) return "desktop-file-validate is missing";
    QProcess process;
    process.start(validator, {QString::fromStdString(path)});
    // Waits at most 30 seconds. False also comes back when the program could not be started, so
    // both cases end in this message.
    if (!process.waitForFinished(30000)) return "desktop-file-validate did not end";
    const std::string said = process.readAllStandardOutput().toStdString() +
                             process.readAllStandardError().toStdString();
    // An empty result means a valid entry, so a refusal without any output still needs a word of
    // its own.
    if (process.exitCode() != 0) return said.empty() ? "refused" : said;
    // Hints are not errors; warnings and errors are.
    return said.find("error") != std::string::npos || said.find("warning") != std::string::npos
               ? said
               : std::string();
}

TEST(StartAtLogin, TheEntryIsWrittenAndRemovedFromTheSettingsAndIsValid) {
    TempFolder folder("kalorvis-autostart");
    const std::string entry = folder.path("config/autostart/kalorvis.desktop");
    SettingsStore store(folder.path("kalorvis.conf"));
    SettingsDialog dialog(store);
    // The program path holds a space on purpose: unquoted in Exec it would split into two
    // arguments. The call comes before load(), which sets the check box by this entry.
    dialog.setAutostart(entry, "/opt/Kalorvis 2/bin/kalorvis");
    dialog.load();
    auto* startAtLogin = dialog.findChild<QCheckBox*>(QStringLiteral("startAtLogin"));
    ASSERT_NE(startAtLogin, nullptr);
    EXPECT_FALSE(startAtLogin->isChecked());

    startAtLogin->setChecked(true);
    dialog.accept();
    ASSERT_TRUE(autostartEntryPresent(entry));
    const std::string text = bytesOf(entry);
    // The quotes must close before --tray, or the option would become part of the program's name.
    // Matching up to the line's end also rules out further arguments.
    EXPECT_NE(text.find("Exec=\"/opt/Kalorvis 2/bin/kalorvis\" --tray\n"), std::string::npos)
        << text;
    EXPECT_EQ(validationErrors(entry), "");

    // The box was already checked, so this shows that load() leaves it so while the entry exists.
    dialog.load();
    EXPECT_TRUE(startAtLogin->isChecked());
    startAtLogin->setChecked(false);
    dialog.accept();
    EXPECT_FALSE(autostartEntryPresent(entry));
}

TEST(StartAtLogin, AProgramPathOfAnyCharactersGivesAValidEntry) {
    TempFolder folder("kalorvis-autostart");
    const std::string entry = folder.path("kalorvis.desktop");
    // The second path has a space, a percent sign, quotes, a dollar and a backslash, which all
    // have a special meaning in an Exec value. Both rounds use the same file, so the second write
    // must replace the first entry.
    for (const std::string& program :
         {std::string("/usr/bin/kalorvis"), std::string("/home/a b/100% \"x\"/$HOME\\kalorvis")}) {
        writeAutostartEntry(entry, program);
        EXPECT_EQ(validationErrors(entry), "") << program;
    }
    removeAutostartEntry(entry);
    EXPECT_FALSE(autostartEntryPresent(entry));
    removeAutostartEntry(entry);  // already gone: no error
}

TEST(StartAtLogin, TheEntryGoesUnderXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv(), which may invalidate the pointer getenv() gave. Afterwards the
    // pointer only tells whether the variable was set at all.
    const std::string kept = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/kalorvis-cfg", 1);
    EXPECT_EQ(autostartEntryPath(), "/tmp/kalorvis-cfg/autostart/kalorvis.desktop");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", ::getenv("HOME") ? ::getenv("HOME") : "/root", 1);
    EXPECT_EQ(autostartEntryPath(),
              std::string(::getenv("HOME")) + "/.config/autostart/kalorvis.desktop");
    if (old) ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
}

TEST(StartAtLogin, ClosingToTheTrayAndReadingFromTheStartAreKeptInTheSettings) {
    TempFolder folder("kalorvis-autostart");
    const std::string file = folder.path("kalorvis.conf");
    {
        // The block ends the store and the dialog before the file is loaded again, so the later
        // checks rest on what was written to disk.
        SettingsStore store(file);
        SettingsDialog dialog(store);
        dialog.load();
        auto* closeToTray = dialog.findChild<QCheckBox*>(QStringLiteral("closeToTray"));
        auto* readAtStart = dialog.findChild<QCheckBox*>(QStringLiteral("readAtStart"));
        ASSERT_NE(closeToTray, nullptr);
        ASSERT_NE(readAtStart, nullptr);
        EXPECT_FALSE(closeToTray->isChecked());  // off by default
        EXPECT_TRUE(readAtStart->isChecked());   // on by default
        // Saved unchanged: neither choice is written.
        dialog.accept();
        EXPECT_EQ(bytesOf(file).find("close_to_tray"), std::string::npos) << bytesOf(file);
        EXPECT_EQ(bytesOf(file).find("read_at_start"), std::string::npos) << bytesOf(file);
        // Both boxes are turned away from their defaults, so each choice now has to reach the
        // file.
        closeToTray->setChecked(true);
        readAtStart->setChecked(false);
        dialog.accept();
    }
    const ProgramSettings s = loadSettings(file).settings;
    // The optional tells "not in the file" from a written value; reading at the start is a plain
    // bool with a default.
    EXPECT_EQ(s.closeToTray, std::optional<bool>(true));
    EXPECT_FALSE(s.readAtStart);

    // Started from the autostart entry, closing hides unless the file says no.
    SettingsStore store(folder.path("other.conf"));
    SettingsDialog dialog(store);
    // The last argument says the program was started from the autostart entry. With nothing saved
    // in other.conf, it turns the default for closing from off, as seen above, to on.
    dialog.setAutostart(folder.path("kalorvis.desktop"), "/usr/bin/kalorvis", true);
    dialog.load();
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("closeToTray"))->isChecked());
}

TEST(StartAtLogin, ABadStartUpValueIsNamedAndTheDefaultTaken) {
    TempFolder folder("kalorvis-autostart");
    const std::string file = folder.path("kalorvis.conf");
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // loaded. "tak" is not accepted as a bool, while the line after it is good and must still be
    // read.
    std::ofstream(file) << "[watch]\nread_at_start=tak\nclose_to_tray=false\n";
    const LoadedSettings loaded = loadSettings(file);
    EXPECT_TRUE(loaded.settings.readAtStart);
    EXPECT_EQ(loaded.settings.closeToTray, std::optional<bool>(false));
    // Exactly one problem: the good line adds none. The assertion also guards the index below.
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("read_at_start"), std::string::npos) << loaded.problems[0];
}

}  // namespace
}  // namespace kalorvis
