#include <gtest/gtest.h>

#include <QSettings>
#include <QString>
#include <string_view>

#include "tests/support/temp_folder.h"
#include "watch/ini_file.h"
#include "watch/program_settings.h"

namespace kalorvis {
namespace {

using testing_support::TempFolder;

// Strings that QSettings must quote or escape, and text in Polish.
const char* const kAwkwardTexts[] = {
    "plain",
    "",
    "Apteka \"Pod Lwem\", ul. Długa 5; Kraków",
    "\"; rm -rf ~ #",
    " leading and trailing ",
    "C:\\Program Files\\x",
    "a=b",
    "@zaplecze",
    "tab\tnew\nline",
    "zażółć gęślą jaźń – °C",
    "echo \"$KALORVIS_ROOM\" >> ~/alarmy.log",
};

// A text QSettings writes as it stands, so that a person reading the file
// sees the value itself. Texts are read as written by hand (a backslash or a
// quote belongs to the value), so only these come back from a file the old
// port picker rewrote through QSettings exactly; the others are read as
// QSettings left them in the file.
bool writtenAsItStands(std::string_view text) {
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return false;
    return text.find_first_of("\\\"\t\n;,=") == std::string_view::npos &&
           (text.empty() || text.front() != '@');
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

TEST(SettingsFileWithQSettings, WhatQSettingsWritesWeRead) {
    TempFolder folder("kalorvis-qsettings");
    const std::string path = folder.path("kalorvis.conf");
    int i = 0;
    for (const char* text : kAwkwardTexts) {
        {
            QSettings settings(q(path), QSettings::IniFormat);
            settings.setValue("port", "/dev/ttyUSB0");
            settings.setValue("site/room", QString::fromUtf8(text));
            settings.setValue("alarm/command", QString::fromUtf8(text));
            settings.setValue("limits/upper", 8.5);
            settings.setValue("limits/lower", 2);
            settings.setValue("limits/delay_minutes", 15 + i++);
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }
        EXPECT_EQ(iniValue(path, "General", "port"), "/dev/ttyUSB0");
        const LoadedSettings loaded = loadSettings(path);
        EXPECT_TRUE(loaded.problems.empty()) << text;
        if (writtenAsItStands(text)) {
            EXPECT_EQ(loaded.settings.firstRoom().name, text);
            EXPECT_EQ(loaded.settings.alarmCommand, text);
        }
        EXPECT_EQ(loaded.settings.firstRoom().limits.upperTenths, 85);
        EXPECT_EQ(loaded.settings.firstRoom().limits.lowerTenths, 20);
        EXPECT_EQ(loaded.settings.firstRoom().limits.delayMinutes, 14 + i);
    }
}

TEST(SettingsFileWithQSettings, WhatWeWriteQSettingsReadsAndKeeps) {
    TempFolder folder("kalorvis-qsettings");
    const std::string path = folder.path("kalorvis.conf");
    {
        QSettings settings(q(path), QSettings::IniFormat);
        settings.setValue("port", "/dev/ttyACM0");
        settings.setValue("other/key", "kept");
        settings.sync();
    }
    for (const char* text : kAwkwardTexts) {
        ProgramSettings s;
        s.firstRoom().limits.lowerTenths = -250;
        s.firstRoom().limits.upperTenths = -185;
        s.firstRoom().limits.delayMinutes = 30;
        s.firstRoom().limits.hysteresisTenths = 10;
        s.firstRoom().downloadEveryHours = 6;
        s.siteName = text;
        s.firstRoom().name = text;
        s.alarmCommand = text;
        s.firstRoom().silentMinutes = 7;
        saveSettings(path, s);

        const QSettings settings(q(path), QSettings::IniFormat);
        ASSERT_EQ(settings.status(), QSettings::NoError);
        EXPECT_EQ(settings.value("port").toString(), "/dev/ttyACM0");
        EXPECT_EQ(settings.value("other/key").toString(), "kept");
        if (writtenAsItStands(text)) {
            EXPECT_EQ(settings.value("site/name").toString(), QString::fromUtf8(text));
            EXPECT_EQ(settings.value("site/room").toString(), QString::fromUtf8(text));
            EXPECT_EQ(settings.value("alarm/command").toString(), QString::fromUtf8(text));
        }
        // Whatever QSettings makes of it, we read back what we wrote.
        EXPECT_EQ(loadSettings(path).settings.alarmCommand, text);
        EXPECT_EQ(settings.value("limits/lower").toString(), "-25");
        EXPECT_EQ(settings.value("limits/upper").toString(), "-18.5");
        EXPECT_EQ(settings.value("limits/delay_minutes").toInt(), 30);
        EXPECT_EQ(settings.value("limits/hysteresis").toDouble(), 1.0);
        EXPECT_EQ(settings.value("archive/download_every_hours").toInt(), 6);
        // A text written as it stands with a quote or ";" in it can hide the
        // keys after it in its group from QSettings, which nothing of ours
        // reads the file with any more; we read them all.
        if (writtenAsItStands(text)) {
            EXPECT_EQ(settings.value("alarm/silent_minutes").toInt(), 7);
        }
        EXPECT_EQ(loadSettings(path).settings.firstRoom().silentMinutes, 7);
    }
    // The port picker saving after us keeps our keys.
    {
        QSettings settings(q(path), QSettings::IniFormat);
        settings.setValue("port", "/dev/ttyUSB9");
        settings.sync();
    }
    EXPECT_EQ(loadSettings(path).settings.firstRoom().limits.upperTenths, -185);
    EXPECT_EQ(iniValue(path, "General", "port"), "/dev/ttyUSB9");
}

// The rooms' groups both ways: QSettings escapes the space of "room 2" in
// the group's name, and reads the group as we write it.
TEST(SettingsFileWithQSettings, RoomGroupsReadBothWays) {
    TempFolder folder("kalorvis-qsettings");
    const std::string path = folder.path("kalorvis.conf");
    {
        QSettings settings(q(path), QSettings::IniFormat);
        settings.setValue("port", "/dev/ttyUSB0");
        settings.setValue("room 2/name", QStringLiteral("Chłodnia"));
        settings.setValue("room 2/port", "/dev/ttyUSB1");
        settings.setValue("room 2/upper", 4);
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    LoadedSettings loaded = loadSettings(path);
    EXPECT_TRUE(loaded.problems.empty());
    ASSERT_EQ(loaded.settings.rooms.size(), 2u);
    EXPECT_EQ(loaded.settings.rooms[1].name, "Chłodnia");
    EXPECT_EQ(loaded.settings.rooms[1].port, "/dev/ttyUSB1");
    EXPECT_EQ(loaded.settings.rooms[1].limits.upperTenths, 40);

    loaded.settings.rooms[1].limits.lowerTenths = 0;
    RoomSettings freezer;
    freezer.name = "Mroźnia";
    freezer.port = "/dev/ttyUSB2";
    loaded.settings.rooms.push_back(freezer);
    saveSettings(path, loaded.settings);
    QSettings settings(q(path), QSettings::IniFormat);
    EXPECT_EQ(settings.value("room 2/name").toString(), QStringLiteral("Chłodnia"));
    EXPECT_EQ(settings.value("room 2/lower").toString(), QStringLiteral("0"));
    EXPECT_EQ(settings.value("room 3/name").toString(), QStringLiteral("Mroźnia"));
    EXPECT_EQ(settings.value("room 3/port").toString(), QStringLiteral("/dev/ttyUSB2"));
    EXPECT_EQ(settings.value("port").toString(), QStringLiteral("/dev/ttyUSB0"));
}

}  // namespace
}  // namespace kalorvis
