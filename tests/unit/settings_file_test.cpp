/*
 * Checks how settings travel between text on disk and ProgramSettings, from the escaping of one
 * value, through line-by-line edits of an ini text, to loading and saving whole files. Most file
 * tests write bytes into a temporary folder, load them, and compare both the settings and the list
 * of problem sentences. The remembered port shares the same file, so saving either must leave the
 * other alone. Paths that are folders, FIFOs or devices are tried too, where a call must return or
 * throw and not wait. Two tests change environment variables of the whole process and put them
 * back before they end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "platform/user_error.h"
#include "report/file_failure_text.h"
#include "tests/support/temp_folder.h"
#include "watch/alarm_command.h"
#include "watch/ini_file.h"
#include "watch/program_settings.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::TempFolder;

// Replaces what the file held; the folder must exist already. Binary mode keeps "\r\n" as given,
// and the temporary stream closes at the end of the statement, so the bytes are there for the next
// read.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(IniValue, EscapedAsQSettingsWritesStrings) {
    // Quotes are needed for a comma, semicolon, equals sign or a space at either end, but not for
    // a space inside. A leading "@" is doubled because a single one marks a typed value such as
    // @ByteArray(...). In the \x01 row the "a" is escaped too: it is a hex digit, and "\x1a" would
    // read back as one character.
    const std::pair<std::string, std::string> rows[] = {
        {"plain", "plain"},
        {"", ""},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"a,b", "\"a,b\""},
        {"a;b", "\"a;b\""},
        {"a=b", "\"a=b\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"in side", "in side"},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\tmp", "\"C:\\\\tmp\""},
        {"@home", "@@home"},
        {"tab\there", "tab\\there"},
        {"two\nlines", "two\\nlines"},
        {std::string("\x01") + "a", "\\x1\\x61"},
        {"Chłodnia nr 2 – zaplecze", "Chłodnia nr 2 – zaplecze"},
    };
    for (const auto& [value, escaped] : rows) {
        EXPECT_EQ(iniEscapedValue(value), escaped) << value;
        EXPECT_EQ(iniUnescapedValue(escaped), value) << escaped;
    }
}

TEST(IniValue, ReadAsQSettingsReadsHandWrittenOnes) {
    // These forms are only read, so there is no check the other way. Outside quotes the ends are
    // trimmed and ";" starts a comment; inside quotes both are kept. A hex escape takes all the
    // hex digits that follow, so \x142 is U+0142 and the b needs its own \x62. Octal 101 is 65,
    // the letter A.
    const std::pair<std::string, std::string> rows[] = {
        {"  spaced out  ", "spaced out"},
        {"8 ; a comment", "8"},
        {"\"8 ; not a comment\"", "8 ; not a comment"},
        {"\"  kept  \"", "  kept  "},
        {"a\\x142\\x62", "a\u0142b"},
        {"octal\\101", "octalA"},
        {"@ByteArray(bytes)", "bytes"},
        {"trailing\\", "trailing"},
        {"8\r", "8"},
    };
    for (const auto& [text, value] : rows) EXPECT_EQ(iniUnescapedValue(text), value) << text;
}

// A text written by hand reads as written; the program's earlier escaped
// form still reads as what it meant; whatever the program writes reads back.
TEST(IniVerbatim, HandWrittenTextsReadAsWrittenAndWritesRoundTrip) {
    struct Row {
        const char* text;   // after "=", as in the file
        std::string value;  // what it means
    };
    // Outer quotes are taken off only where the text is what iniEscapedValue would have written. A
    // path with inner spaces never needed quoting, so its quotes belong to the value; a text with
    // ";" inside or a space at its edge did need it, so there they go.
    const Row read[] = {
        {"notify-send \"Kalorvis\" \"$KALORVIS_EVENT $KALORVIS_TEMPERATURE °C\"",
         "notify-send \"Kalorvis\" \"$KALORVIS_EVENT $KALORVIS_TEMPERATURE °C\""},
        {"printf 'alarm\\n' >> /tmp/a.log", "printf 'alarm\\n' >> /tmp/a.log"},
        {"logger -t kalorvis; true ; not a comment", "logger -t kalorvis; true ; not a comment"},
        {"  spaced  \r", "spaced"},
        {"\"/opt/my tools/alarm\"", "\"/opt/my tools/alarm\""},  // nothing quoting was needed for
        {"\"/opt/a\" \"b\"", "\"/opt/a\" \"b\""},                // two strings, not one
        {"Apteka \"Pod Lwem\"", "Apteka \"Pod Lwem\""},
        // As the earlier program wrote them (iniEscapedValue):
        {"\"notify-send \\\"Kalorvis\\\" \\\"$KALORVIS_EVENT\\\"\"",
         "notify-send \"Kalorvis\" \"$KALORVIS_EVENT\""},
        {"\"Lodówka 2; zaplecze\"", "Lodówka 2; zaplecze"},
        {"\" Apteka \"", " Apteka "},
        {"\"C:\\\\tmp\"", "C:\\tmp"},
        {"", ""},
    };
    for (const Row& row : read) EXPECT_EQ(iniVerbatimValue(row.text), row.value) << row.text;

    // Several of these look like something else once in the file. "quoted; with a semicolon" in
    // its own quotes has the shape of the escaped form, so written bare it would come back without
    // them. "echo a\\nb" holds a backslash and an n, and must not turn into the line break of the
    // row after it.
    const std::string written[] = {
        "notify-send \"Kalorvis\" \"$KALORVIS_EVENT $KALORVIS_TEMPERATURE °C\"",
        "echo a\\nb",
        "two\nlines",
        " lead and trail ",
        "\"quoted; with a semicolon\"",
        "\"/opt/my tools/alarm\"",
        "@home",
        "tab\tinside",
        "\\",
        "\"",
    };
    for (const std::string& value : written) {
        const std::string text = iniVerbatimText(value);
        // A raw line break would end the entry early and leave the rest of the value as a line of
        // its own.
        EXPECT_EQ(text.find('\n'), std::string::npos) << value;
        EXPECT_EQ(iniVerbatimValue(text), value) << text;
        // The same value again through a whole file: this also covers the key being added to a
        // group that has none, and the splitting into lines on the way back.
        IniFile file = IniFile::parse("[alarm]\n");
        file.setVerbatim("alarm", "command", value);
        EXPECT_EQ(IniFile::parse(file.text()).verbatim("alarm", "command"), value) << file.text();
    }
    // What needs no escaping is written as it is, as a person would write it.
    EXPECT_EQ(iniVerbatimText(written[0]), written[0]);
}

// The README's example, written into the file by hand, runs as it reads:
// notify-send gets two arguments, the title and "start 9.5 °C".
TEST(ProgramSettings, TheReadmeAlarmCommandWorksAsWritten) {
    const std::string readme = bytesOf(KALORVIS_README);
    // The line break in the search makes the match start a line, so "command=" within a sentence
    // does not count. Hence at + 1 below, both to skip that break and to look for the one ending
    // the line.
    const auto at = readme.find("\ncommand=");
    ASSERT_NE(at, std::string::npos);
    const std::string line = readme.substr(at + 1, readme.find('\n', at + 1) - at - 1);

    TempFolder folder("kalorvis-settings");
    const std::string path = folder.path("kalorvis.conf");
    writeFile(path, "[alarm]\n" + line + "\n");
    const LoadedSettings loaded = loadSettings(path);
    ASSERT_TRUE(loaded.problems.empty());

    // A notify-send of the test's own: each argument on a line of its own.
    const std::string bin = folder.path("bin");
    ::mkdir(bin.c_str(), 0700);
    const std::string args = folder.path("args.txt");
    // "$@" in quotes passes each argument on whole, so the number of lines in args.txt shows how
    // the shell split the command.
    writeFile(bin + "/notify-send",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args + "'\n");
    ::chmod((bin + "/notify-send").c_str(), 0700);
    // Copied before setenv, which may make the pointer from getenv stale. The test's bin goes
    // first in PATH, so its notify-send is found before an installed one.
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    // Declared outside the block because it is read after the runner is gone.
    std::string outcome;
    {
        // The mutex and the condition variable stand before the runner so that they are destroyed
        // after it: its callback uses both.
        std::mutex mutex;
        std::condition_variable told;
        AlarmCommandRunner runner([&](const std::string& text) {
            std::lock_guard lock(mutex);
            outcome = text;
            told.notify_all();
        });
        // Temperatures are in tenths, so 95 has to reach the command as "9.5". The event's other
        // fields stay at their defaults, which give the "start" expected below.
        AlarmEvent event;
        event.tenths = 95;
        event.limitTenths = 80;
        runner.run(loaded.settings.alarmCommand, alarmEnvironment(event, "Lodówka"));
        std::unique_lock lock(mutex);
        // The predicate covers a command that ended before the wait began, whose notification
        // would otherwise be missed. The time limit turns a callback that never comes into a
        // failed check on outcome.
        told.wait_for(lock, std::chrono::seconds(60), [&] { return !outcome.empty(); });
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_NE(outcome.find("zakończyło się powodzeniem"), std::string::npos) << outcome;
    // Two lines mean two arguments: the quotes in the file reached the shell, and the variables
    // were filled in without splitting "start 9.5 °C" at its spaces.
    EXPECT_EQ(bytesOf(args), "Kalorvis\nstart 9.5 °C\n");
}

TEST(IniFile, EditingKeepsEveryOtherLine) {
    const std::string original =
        "; written by hand\n"
        "[General]\n"
        "port=/dev/ttyUSB1\n"
        "\n"
        "[limits]\n"
        "upper=8\n"
        "foreign=kept\n"
        "\n"
        "[other]\n"
        "x=\"1,2\"\n";
    IniFile file = IniFile::parse(original);
    EXPECT_EQ(file.value("General", "port"), "/dev/ttyUSB1");
    EXPECT_EQ(file.value("other", "x"), "1,2");
    // A missing key and a missing group look the same to the caller: no value.
    EXPECT_FALSE(file.value("limits", "lower"));
    EXPECT_FALSE(file.value("nowhere", "port"));

    // Each edit shows one rule of placement. An existing key is changed on its own line; a new key
    // goes after the last entry of its group, before the blank line; a new group goes to the end
    // after a blank line. Removing the only key of [other] leaves its heading.
    file.set("limits", "upper", "9.5");
    file.set("limits", "lower", "2");
    file.set("site", "room", "a;b");
    file.remove("other", "x");
    // set() escapes by itself: a;b was passed in bare and appears in quotes.
    EXPECT_EQ(file.text(),
              "; written by hand\n"
              "[General]\n"
              "port=/dev/ttyUSB1\n"
              "\n"
              "[limits]\n"
              "upper=9.5\n"
              "foreign=kept\n"
              "lower=2\n"
              "\n"
              "[other]\n"
              "\n"
              "[site]\n"
              "room=\"a;b\"\n");
}

TEST(IniFile, KeysBeforeAnyGroupAreGeneralAndTheLastDuplicateCounts) {
    IniFile file = IniFile::parse("port=/dev/ttyS0\r\n[a]\r\nk=1\r\nk=2\r\n");
    EXPECT_EQ(file.value("General", "port"), "/dev/ttyS0");
    EXPECT_EQ(file.value("a", "k"), "2");
    // Setting a key that occurs twice leaves one line, so k=1 cannot come back to life later. The
    // new line ends in "\n" alone, while lines not edited keep their "\r\n".
    file.set("a", "k", "3");
    EXPECT_EQ(file.value("a", "k"), "3");
    EXPECT_EQ(file.text(), "port=/dev/ttyS0\r\n[a]\r\nk=3\n");
    // Changes the line above the first group where it stands and adds no [General] heading, which
    // would leave the key in two places.
    file.set("General", "port", "/dev/ttyUSB0");
    EXPECT_EQ(file.text(), "port=/dev/ttyUSB0\n[a]\r\nk=3\n");
}

TEST(IniFile, ValueOfAFileOnDisk) {
    TempFolder folder("kalorvis-ini");
    const std::string path = folder.path("kalorvis.conf");
    EXPECT_FALSE(iniValue(path, "General", "port"));
    writeFile(path, "[General]\nport=/dev/ttyACM0\n");
    EXPECT_EQ(iniValue(path, "General", "port"), "/dev/ttyACM0");
    // A folder opens but cannot be read as a file; it gives no value, like the missing file above.
    EXPECT_FALSE(iniValue(folder.dir().string(), "General", "port"));
}

TEST(ProgramSettings, MissingFileGivesTheDefaults) {
    TempFolder folder("kalorvis-settings");
    // Not even the folder exists. That is the normal state before the first save, so it brings no
    // problem sentence.
    const LoadedSettings loaded = loadSettings(folder.path("none/kalorvis.conf"));
    EXPECT_EQ(loaded.settings, ProgramSettings{});
    EXPECT_TRUE(loaded.problems.empty());
    // Pinned as numbers because comparing with ProgramSettings{} would pass whatever the defaults
    // were. Hysteresis is in tenths: 5 is half a degree.
    EXPECT_EQ(ProgramSettings{}.firstRoom().limits.delayMinutes, 10);
    EXPECT_EQ(ProgramSettings{}.firstRoom().limits.hysteresisTenths, 5);
    EXPECT_EQ(ProgramSettings{}.firstRoom().downloadEveryHours, 12);
    EXPECT_EQ(ProgramSettings{}.firstRoom().silentMinutes, 5);
    EXPECT_EQ(ProgramSettings{}.backupFolder, "");
    EXPECT_EQ(ProgramSettings{}.backupKeep, 7);
}

TEST(ProgramSettings, ReadsEveryKey) {
    TempFolder folder("kalorvis-settings");
    const std::string path = folder.path("kalorvis.conf");
    // The numbers differ from the defaults, so a key the loader skipped would show. The zeros
    // matter too: 0 is a valid choice for download_every_hours and delay_minutes, not a sign of a
    // missing value.
    writeFile(path,
              "[General]\nport=/dev/ttyUSB0\n\n[archive]\ndownload_every_hours=0\n\n"
              "[limits]\nlower=2\nupper=8.0\ndelay_minutes=0\nhysteresis=1.5\n\n"
              "[site]\nname=Apteka \"Pod Lwem\"\nroom=\"Lodówka 2; zaplecze\"\n\n"
              "[alarm]\ncommand=notify-send \"$KALORVIS_ROOM\"\nsilent_minutes=15\n\n"
              "[backup]\nfolder=/media/ala/PENDRIVE/kopie archiwum\nkeep=30\n");
    const LoadedSettings loaded = loadSettings(path);
    EXPECT_TRUE(loaded.problems.empty());
    const ProgramSettings& s = loaded.settings;
    EXPECT_EQ(s.firstRoom().downloadEveryHours, 0);
    // "2" and "8.0" are both accepted and come out in tenths, 20 and 80.
    EXPECT_EQ(s.firstRoom().limits.lowerTenths, 20);
    EXPECT_EQ(s.firstRoom().limits.upperTenths, 80);
    EXPECT_EQ(s.firstRoom().limits.delayMinutes, 0);
    EXPECT_EQ(s.firstRoom().limits.hysteresisTenths, 15);
    // Texts as written by hand: quotes are the value's own...
    EXPECT_EQ(s.siteName, "Apteka \"Pod Lwem\"");
    // ...except the escaped form the program wrote before.
    EXPECT_EQ(s.firstRoom().name, "Lodówka 2; zaplecze");
    EXPECT_EQ(s.alarmCommand, "notify-send \"$KALORVIS_ROOM\"");
    EXPECT_EQ(s.firstRoom().silentMinutes, 15);
    EXPECT_EQ(s.backupFolder, "/media/ala/PENDRIVE/kopie archiwum");
    EXPECT_EQ(s.backupKeep, 30);
}

TEST(ProgramSettings, BadValueGivesTheDefaultAndOneSentenceNamingIt) {
    struct Row {
        const char* group;
        const char* key;
        const char* value;
        const char* defaultText;
        // As the sentence shows it, when not the value: a text's quotes
        // written by hand are its own.
        const char* shown = nullptr;
    };
    // Many rows lie one step outside a range: 49 where 48 hours still loads, 366 where 365 copies
    // do, 4 and 3601 around 5 to 3600 seconds. Temperatures take a point and at most one decimal,
    // so "8,5", "2.55" and ".5" are refused, and so are words strtod would accept, such as "nan"
    // and "1e9". Changing a range means changing its rows here.
    const Row rows[] = {
        {"archive", "download_every_hours", "abc", "12"},
        {"archive", "download_every_hours", "49", "12"},
        {"archive", "download_every_hours", "-1", "12"},
        {"archive", "download_every_hours", "99999999999999999999", "12"},
        {"archive", "download_every_hours", "1.5", "12"},
        {"limits", "upper", "osiem", "brak granicy"},
        {"limits", "upper", "nan", "brak granicy"},
        {"limits", "upper", "inf", "brak granicy"},
        {"limits", "upper", "1e9", "brak granicy"},
        {"limits", "lower", "8,5", "brak granicy"},
        {"limits", "lower", "2.55", "brak granicy"},
        {"limits", "lower", "-273.2", "brak granicy"},
        {"limits", "upper", "150.1", "brak granicy"},
        {"limits", "delay_minutes", "-5", "10"},
        {"limits", "delay_minutes", "1441", "10"},
        {"limits", "hysteresis", "-0.5", "0.5"},
        {"limits", "hysteresis", "10.1", "0.5"},
        {"limits", "hysteresis", ".5", "0.5"},
        {"alarm", "silent_minutes", "0", "5"},
        {"alarm", "silent_minutes", " ", "5"},
        {"backup", "keep", "0", "7"},
        {"backup", "keep", "366", "7"},
        {"backup", "keep", "siedem", "7"},
        {"backup", "folder", "kopie", "brak kopii", "\"kopie\""},
        {"watch", "read_every_seconds", "4", "60"},
        {"watch", "read_every_seconds", "3601", "60"},
        {"watch", "read_every_seconds", "minuta", "60"},
    };
    TempFolder folder("kalorvis-settings");
    const std::string path = folder.path("kalorvis.conf");
    for (const Row& row : rows) {
        // The quotes let the single space of the silent_minutes row survive trimming. Numbers are
        // read without them, but the backup folder is read verbatim and keeps them, hence its
        // separate shown text.
        writeFile(path,
                  "[" + std::string(row.group) + "]\n" + row.key + "=\"" + row.value + "\"\n");
        const LoadedSettings loaded = loadSettings(path);
        // Compares all settings, so a bad value must not disturb another one either.
        EXPECT_EQ(loaded.settings, ProgramSettings{}) << row.key << "=" << row.value;
        // Must hold before problems[0] is read below.
        ASSERT_EQ(loaded.problems.size(), 1u) << row.key << "=" << row.value;
        const std::string& sentence = loaded.problems[0];
        EXPECT_NE(sentence.find(std::string("[") + row.group + "] " + row.key), std::string::npos)
            << sentence;
        EXPECT_NE(sentence.find(std::string("„") + (row.shown ? row.shown : row.value) + "”"),
                  std::string::npos)
            << sentence;
        // The full stop closes the match: without it an expected 12 would also be found in 120.
        EXPECT_NE(sentence.find(std::string("wartość domyślną: ") + row.defaultText + "."),
                  std::string::npos)
            << sentence;
    }
}

// The watch service's reading interval is set by hand: read at both ends of
// its range, and kept as written when "Ustawienia" saves the settings.
TEST(ProgramSettings, TheWatchsReadingIntervalIsReadAndKeptBySaving) {
    TempFolder folder("kalorvis-settings");
    const std::string path = folder.path("kalorvis.conf");
    for (const int seconds : {5, 3600}) {
        writeFile(path, "[watch]\nread_every_seconds=" + std::to_string(seconds) + "\n");
        const LoadedSettings loaded = loadSettings(path);
        EXPECT_EQ(loaded.settings.readEverySeconds, seconds);
        EXPECT_TRUE(loaded.problems.empty());
    }
    EXPECT_EQ(ProgramSettings{}.readEverySeconds, 60);

    writeFile(path, "[watch]\n; how often the service reads\nread_every_seconds=30\n");
    ProgramSettings changed = loadSettings(path).settings;
    // Another setting is changed so that the save has something to write; the interval and the
    // comment above it must come through unharmed.
    changed.firstRoom().limits.upperTenths = 80;
    saveSettings(path, changed);
    const LoadedSettings again = loadSettings(path);
    EXPECT_EQ(again.settings.readEverySeconds, 30);
    EXPECT_EQ(again.settings.firstRoom().limits.upperTenths, 80);
    EXPECT_NE(bytesOf(path).find("; how often the service reads\nread_every_seconds=30"),
              std::string::npos);
}

TEST(ProgramSettings, LowerAboveUpperDropsBothWithOneSentence) {
    TempFolder folder("kalorvis-settings");
    const std::string path = folder.path("kalorvis.conf");
    writeFile(path, "[limits]\nlower=9\nupper=2\ndelay_minutes=20\n");
    const LoadedSettings loaded = loadSettings(path);
    // Nothing tells which of the two limits is the wrong one, so neither is used. The delay from
    // the same group is still read.
    EXPECT_FALSE(loaded.settings.firstRoom().limits.lowerTenths);
    EXPECT_FALSE(loaded.settings.firstRoom().limits.upperTenths);
    EXPECT_EQ(loaded.settings.firstRoom().limits.delayMinutes, 20);
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("lower „9”"), std::string::npos) << loaded.problems[0];
    EXPECT_NE(loaded.problems[0].find("upper „2”"), std::string::npos) << loaded.problems[0];

    writeFile(path, "[limits]\nlower=5\nupper=5\n");  // equal: a range of one value
    EXPECT_TRUE(loadSettings(path).problems.empty());
}

TEST(ProgramSettings, AHugeValueIsShownCut) {
    TempFolder folder("kalorvis-settings");
    const std::string path = folder.path("kalorvis.conf");
    // The sentence quotes the bad value, so without a cut it would be as long as the file. size()
    // counts bytes, not letters.
    writeFile(path, "[limits]\nupper=" + std::string(100000, '9') + "\n");
    const LoadedSettings loaded = loadSettings(path);
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_LT(loaded.problems[0].size(), 300u);
}

TEST(ProgramSettings, StrangeFilesGiveTheDefaultsWithoutHanging) {
    TempFolder folder("kalorvis-settings");
    const std::string fifo = folder.path("fifo.conf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Row {
        std::string path;
        bool problem;
    };
    // Kinds of path that could trap a reader: a FIFO with no writer could block the open,
    // /dev/zero never ends, so reading has to stop at some bound, and files in /proc report a size
    // of 0 though they have content. Only the folder and /dev/zero count as problems.
    const Row rows[] = {
        {folder.dir().string(), true},  // a folder
        {fifo, false},                  // nobody writing: empty
        {"/proc/self/status", false},   // no key of ours
        {"/dev/zero", true},            // endless
    };
    for (const Row& row : rows) {
        const LoadedSettings loaded = loadSettings(row.path);
        EXPECT_EQ(loaded.settings, ProgramSettings{}) << row.path;
        EXPECT_EQ(loaded.problems.size(), row.problem ? 1u : 0u) << row.path;
        if (row.problem && !loaded.problems.empty()) {
            // The sentence has to name the path, as there is no key to point at.
            EXPECT_NE(loaded.problems[0].find(row.path), std::string::npos);
        }
    }
    // A file that is not text is reported, and never written over.
    const std::string binary = folder.path("picture.png");
    // The length is given because the bytes include zeros, where a plain C string would end: 8
    // bytes of signature, 4 of length and 4 of "IHDR" make 16.
    const std::string pictureBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    writeFile(binary, pictureBytes);
    const LoadedSettings fromPicture = loadSettings(binary);
    EXPECT_EQ(fromPicture.settings, ProgramSettings{});
    EXPECT_EQ(fromPicture.problems.size(), 1u);
    // Loading gave the defaults, and saving those would replace the user's picture; so the save
    // throws, and the bytes are compared to show nothing was written first.
    EXPECT_THROW(saveSettings(binary, ProgramSettings{}), std::runtime_error);
    EXPECT_EQ(bytesOf(binary), pictureBytes);
    // Saving there is refused, never blocking on the FIFO.
    EXPECT_THROW(saveSettings(fifo, ProgramSettings{}), std::runtime_error);
    EXPECT_THROW(saveSettings(folder.dir().string(), ProgramSettings{}), std::runtime_error);
}

TEST(ProgramSettings, SaveThenLoadGivesTheSameAndKeepsThePortPicker) {
    // Numbers at the ends of their ranges, such as 0 minutes, 48 hours and 365 copies, and texts
    // with quotes, semicolons, edge spaces and a backslash before an n, which must not become a
    // line break.
    ProgramSettings nasty;
    nasty.firstRoom().limits.lowerTenths = -250;
    nasty.firstRoom().limits.upperTenths = -180;
    nasty.firstRoom().limits.delayMinutes = 0;
    nasty.firstRoom().limits.hysteresisTenths = 0;
    nasty.firstRoom().downloadEveryHours = 48;
    nasty.siteName = " Apteka \"Pod Lwem\", ul. Długa 5; Kraków ";
    nasty.firstRoom().name = "\"; rm -rf ~ #";
    nasty.alarmCommand = "echo \"$KALORVIS_EVENT\" >> ~/alarmy.log\\n; true";
    nasty.firstRoom().silentMinutes = 1440;
    nasty.backupFolder = "/mnt/udział; \"kopie\", 2026 ";
    nasty.backupKeep = 365;
    // Has no lower limit, and a name that starts with "@" and contains "=", both special in an ini
    // value.
    ProgramSettings upperOnly;
    upperOnly.firstRoom().limits.upperTenths = 80;
    upperOnly.firstRoom().name = "@zaplecze=1";

    TempFolder folder("kalorvis-settings");
    const std::string path = folder.path("config/kalorvis/kalorvis.conf");
    // All three go into the same file, so order matters: upperOnly comes after a file with
    // lower=-25, and the defaults after one with an upper limit. A limit that is not set must have
    // its key removed, or the old one would load again.
    for (const ProgramSettings& settings : {nasty, upperOnly, ProgramSettings{}}) {
        saveSettings(path, settings);  // the folders are made
        const LoadedSettings loaded = loadSettings(path);
        EXPECT_TRUE(loaded.problems.empty());
        EXPECT_EQ(loaded.settings, settings) << bytesOf(path);
    }
    writeFile(path, "[General]\nport=/dev/ttyUSB3\n\n[limits]\nupper=5\n; mine\nextra=1\n");
    saveSettings(path, upperOnly);
    EXPECT_EQ(iniValue(path, "General", "port"), "/dev/ttyUSB3");
    EXPECT_EQ(iniValue(path, "limits", "extra"), "1");
    EXPECT_NE(bytesOf(path).find("; mine\n"), std::string::npos);
    // 80 tenths are written as "8", without a needless ".0".
    EXPECT_EQ(iniValue(path, "limits", "upper"), "8");
    EXPECT_FALSE(iniValue(path, "limits", "lower"));
}

// The port picker's choice goes through the settings' own writer: only the
// port's line changes, comments and the order of the groups stay.
TEST(RememberedPort, PickingAPortKeepsCommentsAndGroupOrder) {
    TempFolder folder("kalorvis-settings");
    const std::string path = folder.path("kalorvis.conf");
    const std::string before =
        "; ustawienia chłodni\n[limits]\nupper=8\n\n; drzwi\n[General]\nport=/dev/ttyS0\n"
        "; stary\n[site]\nroom=Zaplecze\n";
    writeFile(path, before);
    EXPECT_EQ(rememberedPort(path), "/dev/ttyS0");
    rememberPort(path, "/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0");
    std::string expected = before;
    // 15 is the length of "port=/dev/ttyS0". The expected text is the old one with that piece
    // swapped, so the comparison covers all other bytes of the file.
    expected.replace(expected.find("port=/dev/ttyS0"), 15,
                     "port=/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0");
    EXPECT_EQ(bytesOf(path), expected);
    EXPECT_EQ(rememberedPort(path), "/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0");

    // A file without [General] gets it at the end; the settings stay read.
    writeFile(path, "[limits]\n; górna\nupper=8\n");
    rememberPort(path, "/dev/ttyUSB0");
    EXPECT_EQ(bytesOf(path), "[limits]\n; górna\nupper=8\n\n[General]\nport=/dev/ttyUSB0\n");
    EXPECT_EQ(loadSettings(path).settings.firstRoom().limits.upperTenths, 80);

    // Saving the settings keeps the remembered port.
    saveSettings(path, ProgramSettings{});
    EXPECT_EQ(rememberedPort(path), "/dev/ttyUSB0");
}

// A FIFO, a folder or a device where the settings file should be: the port
// reads as none at once, and keeping one is refused, the thing untouched.
TEST(RememberedPort, AFifoFolderOrDeviceIsRefusedWithoutBlocking) {
    TempFolder folder("kalorvis-settings");
    const std::string fifo = folder.path("kalorvis.conf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {fifo, folder.dir().string(), std::string("/dev/null"), std::string("/dev/zero")}) {
        // Reading gives an empty name and no error, whereas writing throws, since a choice that
        // was not kept must be reported.
        EXPECT_EQ(rememberedPort(path), "") << path;
        EXPECT_THROW(rememberPort(path, "/dev/ttyUSB0"), UserError) << path;
    }
    struct stat info {};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    // A writer that puts a new file in place by renaming would leave a regular file here, so the
    // kind is checked and not just that the path exists.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // A FIFO with a writer holding it open is refused the same way.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    // On Linux, opening a FIFO for reading and writing succeeds with nobody at the other end, and
    // holds both ends open from here.
    ASSERT_GE(writer, 0);
    // A well-formed port entry of 10+16=26 bytes now waits in the FIFO, so the empty answer below
    // shows that it was refused for what it is, not for lack of content.
    ASSERT_EQ(::write(writer, "[General]\nport=/dev/ttyS9\n", 26), 26);
    EXPECT_EQ(rememberedPort(fifo), "");
    EXPECT_THROW(rememberPort(fifo, "/dev/ttyUSB0"), UserError);
    ::close(writer);
}

// One description of a write that failed, wherever it happens.
TEST(SettingsWriteFailure, IsTheOneDescriptionWithWhy) {
    TempFolder folder("kalorvis-settings");
    writeFile(folder.path("plain"), "");
    // The path runs through a regular file as if it were a folder, so making the folders fails
    // with ENOTDIR whoever runs the test; a folder without write permission would not stop root.
    const std::string path = folder.path("plain/kalorvis/kalorvis.conf");
    try {
        saveSettings(path, ProgramSettings{});
        FAIL() << "saved under a plain file";
    } catch (const UserError& e) {
        // Built by the shared function, so this test holds no copy of the wording and fails only
        // if saveSettings describes the failure in another way.
        const UserError expected = writeFailureError(path, WriteFailure::CannotCreate, ENOTDIR);
        EXPECT_EQ(std::string(e.what()), expected.what());
        EXPECT_EQ(e.explanation(), expected.explanation());
    }
}

TEST(ProgramSettings, DefaultPathFollowsXdgConfigHome) {
    // The value is copied because the pointer may not outlive setenv. A null means the variable
    // was not set, which is kept apart from an empty value for the last step.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/srv/config", 1);
    EXPECT_EQ(defaultSettingsPath(), "/srv/config/kalorvis/kalorvis.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    // HOME has to be set when the test runs, as std::string cannot be built from a null pointer.
    EXPECT_EQ(defaultSettingsPath(),
              std::string(std::getenv("HOME")) + "/.config/kalorvis/kalorvis.conf");
    // If the variable was not set before, the unsetenv above has already brought that state back.
    if (saved) ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
}

}  // namespace
}  // namespace kalorvis
