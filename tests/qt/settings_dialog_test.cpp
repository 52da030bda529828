// "Ustawienia": presets fill the limits, wrong values are refused with a
// Polish message and nothing is written, good ones are saved and read back,
// and bad values found in the file are named.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <fstream>

#include "app/watch/settings_dialog.h"
#include "app/watch/settings_store.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::TempFolder;

// Each test runs on its own instance of this fixture, so it starts with a new folder and no
// settings file until the test or a save writes one. The refusal test depends on this: there, a
// file at path_ can only mean that a refused form was written.
class SettingsDialogTest : public ::testing::Test {
  protected:
    // Looks a widget up by object name and type. ASSERT_NE can't be used in a function that
    // returns a value, so a missing widget is reported by name and the null still goes back to the
    // caller.
    template <typename T>
    T* field(SettingsDialog& dialog, const char* name) {
        T* w = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TempFolder folder_{"kalorvis-settings"};
    // Must stay below folder_: members are initialised in the order they are declared, and this
    // one asks folder_ for the path.
    std::string path_ = folder_.path("kalorvis.conf");
};

TEST_F(SettingsDialogTest, PresetsFillTheLimitsAndTypedLimitsFindTheirPreset) {
    SettingsStore store(path_);
    SettingsDialog dialog(store);
    auto* preset = field<QComboBox>(dialog, "preset");
    auto* lower = field<QLineEdit>(dialog, "lower");
    auto* upper = field<QLineEdit>(dialog, "upper");
    struct Row {
        const char* preset;
        const char* lower;
        const char* upper;
    };
    // An open side is expected as an empty field, not as a zero. The preset's name has the
    // typographic minus "−18", while the field gets the plain "-18".
    const Row rows[] = {
        {"Chłodnia (do 8 °C)", "", "8"},
        {"Lodówka na leki (2–8 °C)", "2", "8"},
        {"Mroźnia (do −18 °C)", "", "-18"},
    };
    for (const Row& row : rows) {
        const int index = preset->findText(QString::fromUtf8(row.preset));
        ASSERT_GT(index, 0) << row.preset;
        preset->setCurrentIndex(index);
        // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the
        // pick is played by hand.
        emit preset->activated(index);
        EXPECT_EQ(lower->text().toStdString(), row.lower) << row.preset;
        EXPECT_EQ(upper->text().toStdString(), row.upper) << row.preset;
    }
    // Typed by hand: the list follows what the fields hold.
    lower->setText(QStringLiteral("2,0"));
    // The preset fills in "2", but "2,0" must find it too: the match goes by temperature, not by
    // text.
    upper->setText(QStringLiteral("8"));
    // setText doesn't emit textEdited. The signal comes once, from the upper field, after both are
    // set, so handling it has to take the lower field into account as well.
    emit upper->textEdited(upper->text());
    EXPECT_EQ(preset->currentText(), QStringLiteral("Lodówka na leki (2–8 °C)"));
    upper->setText(QStringLiteral("9"));
    emit upper->textEdited(upper->text());
    EXPECT_EQ(preset->currentText(), QStringLiteral("Własne"));
}

TEST_F(SettingsDialogTest, WrongValuesAreRefusedAndNothingIsWritten) {
    struct Row {
        const char* lower;
        const char* upper;
        const char* hysteresis;
        const char* message;  // the start of the message
        // The default lets the rows about other fields leave the folder out.
        const char* backupFolder = "";
    };
    // Each row breaks one rule and is otherwise valid, so the message can only come from that
    // rule. "8,25" is finer than the tenths that limits are kept in, "1e3" is a number in a
    // notation not taken, and "8" with "8" shows that equal limits are refused too.
    const Row rows[] = {
        {"abc", "8", "0,5", "Dolna granica: „abc” to nie temperatura."},
        {"", "8,25", "0,5", "Górna granica: „8,25” to nie temperatura."},
        {"", "1e3", "0,5", "Górna granica: „1e3” to nie temperatura."},
        {"", "4000", "0,5", "Górna granica: „4000” to nie temperatura."},
        {"8", "8", "0,5", "Dolna granica musi być niższa od górnej."},
        {"9", "2", "0,5", "Dolna granica musi być niższa od górnej."},
        {"2", "8", "-1", "Histereza: „-1” to nie liczba stopni"},
        {"2", "8", "", "Histereza: „” to nie liczba stopni"},
        {"2", "8", "0,5", "Folder kopii: „PENDRIVE” to nie pełna ścieżka.", "PENDRIVE"},
    };
    for (const Row& row : rows) {
        SettingsStore store(path_);
        QSignalSpy changed(&store, &SettingsStore::changed);
        SettingsDialog dialog(store);
        field<QLineEdit>(dialog, "lower")->setText(QString::fromUtf8(row.lower));
        field<QLineEdit>(dialog, "upper")->setText(QString::fromUtf8(row.upper));
        field<QLineEdit>(dialog, "hysteresis")->setText(QString::fromUtf8(row.hysteresis));
        field<QLineEdit>(dialog, "backupFolder")->setText(QString::fromUtf8(row.backupFolder));
        // A child widget counts as visible only while its window is shown, so without this the
        // check of the error label would fail whatever accept() did.
        dialog.show();
        dialog.accept();
        auto* error = field<QLabel>(dialog, "error");
        EXPECT_TRUE(error->isVisible()) << row.message;
        EXPECT_TRUE(error->text().startsWith(QString::fromUtf8(row.message)))
            << error->text().toStdString();
        EXPECT_TRUE(dialog.isVisible()) << row.message;
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(std::filesystem::exists(path_)) << row.message;
    }
}

TEST_F(SettingsDialogTest, SavedValuesAreReadBackFromTheFile) {
    SettingsStore store(path_);
    QSignalSpy changed(&store, &SettingsStore::changed);
    SettingsDialog dialog(store);
    // Both ways of typing are taken: the typographic minus with a comma here, a full stop in the
    // upper limit. They become -25 and 85 tenths below.
    field<QLineEdit>(dialog, "lower")->setText(QStringLiteral("−2,5"));
    field<QLineEdit>(dialog, "upper")->setText(QStringLiteral("8.5"));
    // Zero has to be stored as a value. If it were dropped as unset, the delay would come back as
    // the default 10.
    field<QSpinBox>(dialog, "delay")->setValue(0);
    field<QLineEdit>(dialog, "hysteresis")->setText(QStringLiteral("1"));
    field<QSpinBox>(dialog, "downloadHours")->setValue(0);
    field<QLineEdit>(dialog, "site")->setText(QStringLiteral("Apteka Pod Lipami"));
    // Quotes, a semicolon and a hash could each be taken for INI syntax; the name must come back
    // character for character.
    field<QLineEdit>(dialog, "room")->setText(QStringLiteral("\"; rm -rf ~ #"));
    field<QLineEdit>(dialog, "command")->setText(QStringLiteral("notify-send \"$KALORVIS_EVENT\""));
    field<QSpinBox>(dialog, "silent")->setValue(7);
    // The spaces around the path are trimmed on saving, as the expected value shows.
    field<QLineEdit>(dialog, "backupFolder")->setText(QStringLiteral(" /media/ala/PENDRIVE "));
    field<QSpinBox>(dialog, "backupKeep")->setValue(30);
    dialog.show();
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    // One signal for the whole save, not one for each changed field.
    EXPECT_EQ(changed.count(), 1);

    const LoadedSettings loaded = loadSettings(path_);
    EXPECT_TRUE(loaded.problems.empty());
    // Starts from the defaults, so the comparison also covers settings the dialog was not asked to
    // change.
    ProgramSettings expected;
    expected.firstRoom().limits.lowerTenths = -25;
    expected.firstRoom().limits.upperTenths = 85;
    expected.firstRoom().limits.delayMinutes = 0;
    expected.firstRoom().limits.hysteresisTenths = 10;
    expected.firstRoom().downloadEveryHours = 0;
    expected.siteName = "Apteka Pod Lipami";
    expected.firstRoom().name = "\"; rm -rf ~ #";
    expected.alarmCommand = "notify-send \"$KALORVIS_EVENT\"";
    expected.firstRoom().silentMinutes = 7;
    expected.backupFolder = "/media/ala/PENDRIVE";
    expected.backupKeep = 30;
    EXPECT_EQ(loaded.settings, expected);
    EXPECT_EQ(store.settings(), expected);

    // Opened again, the dialog shows what was saved.
    SettingsDialog again(store);
    // Shown in one form however it was typed: a plain minus and a comma, so "8.5" comes back as
    // "8,5".
    EXPECT_EQ(field<QLineEdit>(again, "lower")->text(), QStringLiteral("-2,5"));
    EXPECT_EQ(field<QLineEdit>(again, "upper")->text(), QStringLiteral("8,5"));
    EXPECT_EQ(field<QLineEdit>(again, "room")->text(), QStringLiteral("\"; rm -rf ~ #"));
    EXPECT_EQ(field<QLineEdit>(again, "backupFolder")->text(),
              QStringLiteral("/media/ala/PENDRIVE"));
    EXPECT_EQ(field<QSpinBox>(again, "backupKeep")->value(), 30);
}

TEST_F(SettingsDialogTest, BadValuesInTheFileAreNamedUntilSaved) {
    {
        // The inner scope closes the stream, so the text is on disk before bytesOf and the store
        // read it.
        std::ofstream file(path_);
        file << "[limits]\nupper=warm\ndelay_minutes=-3\n[site]\nroom=Chłodnia\n";
    }
    const std::string before = bytesOf(path_);
    SettingsStore store(path_);
    ASSERT_FALSE(store.problems().empty());
    // A bad value falls back to its default and is not bent into range: "warm" leaves no upper
    // limit, and -3 gives a delay of 10 rather than 0.
    EXPECT_FALSE(store.settings().firstRoom().limits.upperTenths.has_value());
    EXPECT_EQ(store.settings().firstRoom().limits.delayMinutes, 10);
    SettingsDialog dialog(store);
    dialog.show();
    auto* problems = field<QLabel>(dialog, "problems");
    EXPECT_TRUE(problems->isVisible());
    for (const std::string& p : store.problems())
        EXPECT_TRUE(problems->text().contains(QString::fromStdString(p)));
    // Only reading: the file is as the user left it.
    EXPECT_EQ(bytesOf(path_), before);

    // Only the limit is corrected. The bad delay goes as well, because saving writes the delay the
    // dialog holds over the -3 in the file.
    field<QLineEdit>(dialog, "upper")->setText(QStringLiteral("8"));
    dialog.accept();
    EXPECT_TRUE(store.problems().empty());
    const LoadedSettings loaded = loadSettings(path_);
    EXPECT_TRUE(loaded.problems.empty());
    EXPECT_EQ(loaded.settings.firstRoom().limits.upperTenths, 80);
    EXPECT_EQ(loaded.settings.firstRoom().name, "Chłodnia");
    // accept() has closed the dialog. It is shown again first, since in a hidden window the label
    // would be invisible even with problems left.
    dialog.show();
    dialog.load();
    EXPECT_FALSE(problems->isVisible());
}

// The port picker keeps its choice in the file while the dialog's store still
// holds the port read at start-up: saving the dialog keeps the picker's port.
TEST_F(SettingsDialogTest, SavingKeepsThePortThePickerChoseMeanwhile) {
    std::ofstream(path_) << "[General]\nport=/dev/ttyUSB0\n";
    SettingsStore store(path_);
    EXPECT_EQ(store.settings().firstRoom().port, "/dev/ttyUSB0");
    rememberPort(path_, "/dev/ttyUSB1");
    // The copy still carries ttyUSB0, the same port as the store, which marks it as not changed by
    // the caller; the file's ttyUSB1 therefore wins.
    ProgramSettings changed = store.settings();
    changed.firstRoom().limits.upperTenths = 80;
    EXPECT_EQ(store.save(changed), "");
    EXPECT_EQ(rememberedPort(path_), "/dev/ttyUSB1");
    EXPECT_EQ(store.settings().firstRoom().port, "/dev/ttyUSB1");
    EXPECT_EQ(loadSettings(path_).settings.firstRoom().limits.upperTenths, 80);

    // A port the caller did change is written.
    changed = store.settings();
    changed.firstRoom().port = "/dev/ttyUSB2";
    EXPECT_EQ(store.save(changed), "");
    EXPECT_EQ(rememberedPort(path_), "/dev/ttyUSB2");

    // The first room gone, a room without a port in its place: no port.
    changed = store.settings();
    RoomSettings second;
    second.name = "Chłodnia";
    changed.rooms.push_back(second);
    // Both rooms are saved first, so that the store knows the old first room and its port when the
    // next save removes it.
    ASSERT_EQ(store.save(changed), "");
    changed = store.settings();
    changed.rooms.erase(changed.rooms.begin());
    EXPECT_EQ(store.save(changed), "");
    EXPECT_EQ(rememberedPort(path_), "");
    EXPECT_EQ(loadSettings(path_).settings.firstRoom().name, "Chłodnia");
    EXPECT_EQ(loadSettings(path_).settings.firstRoom().port, "");
}

}  // namespace
}  // namespace kalorvis
