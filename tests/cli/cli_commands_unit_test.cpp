// kalorvis-archive in-process: a table of command lines with their exact
// output and exit codes on a small archive (an overlap, a conflict, a gap),
// the usage errors, a damaged archive and a read-only one.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/analysis.h"
#include "model/wall_time.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/archive_fixtures.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::CliHome;
using testing_support::CliRun;
using testing_support::runCli;

// Runs the command-line program through runCli and compares exit code, standard output and error
// text with literals. A test usually makes a CliHome, writes samples straight into an Archive
// (fillArchive calls addDownload on what transfer builds), closes it, and only then runs commands
// on the same path. The table of CommandCase entries shares one test body; tests that need a
// settings file, acknowledgements, input files or a damaged archive stand alone below it. The
// expected texts are worked out from fillArchive's seven values, so changing a sample or a time
// there means recalculating them throughout.
constexpr std::int64_t kFirstDownloadUtc = 1773100000;  // 2026-03-09T23:46:40Z

// Builds a recorder log that starts on 9 March at the given time. Samples are tenths of a degree,
// ten minutes apart: transfer(9, 40, {215, 216, 217}) stands for 21.5 at 09:40, 21.6 at 09:50 and
// 21.7 at 10:00. No year is set here; addDownload supplies it through the context.
LogTransfer transfer(std::uint8_t hour, std::uint8_t minute, std::vector<std::int16_t> samples) {
    LogTransfer t;
    t.month = 3;
    t.day = 9;
    t.hour = hour;
    t.minute = minute;
    t.samples = std::move(samples);
    return t;
}

// Stores a log as if it had been read from a port at takenAtUtc. That time and the port come back
// as added_utc and name in the output of "conflicts", so the expected rows there depend on both.
void addDownload(Archive& archive, const LogTransfer& t, std::int64_t takenAtUtc) {
    DownloadContext context;
    context.takenAtUtc = takenAtUtc;
    context.localYear = 2026;
    context.localMonth = 3;
    // The local day is the 10th although the UTC time is still the 9th: 23:46:40Z is already past
    // midnight one hour east of UTC.
    context.localDay = 10;
    context.port = "/dev/ttyUSB0";
    archive.addDownload(t, {}, context);
}

// 9 March 2026: 09:40 21.5, 09:50 21.6, 10:00 21.7 then 21.8 (a conflict),
// 10:10 21.9; a gap; 11:00 -0.5, 11:10 0.
void fillArchive(const std::string& path) {
    // A local object, so the archive is closed when the function returns and before a command
    // opens the same path.
    Archive archive(path);
    addDownload(archive, transfer(9, 40, {215, 216, 217}), kFirstDownloadUtc);
    // Starts on the minute where the first log ended, so 10:00 receives 217 and then 218, and
    // exports show the later 21.8. The extra 60 seconds give the two values different added_utc
    // times, 23:46:40Z and 23:47:40Z.
    addDownload(archive, transfer(10, 0, {218, 219}), kFirstDownloadUtc + 60);
    // The second log ends at 10:10 and this one starts at 11:00, so the slots 10:20, 10:30, 10:40
    // and 10:50 stay empty. The values -5 and 0 cover a negative reading and a whole number,
    // printed as "0" without a decimal.
    addDownload(archive, transfer(11, 0, {-5, 0}), kFirstDownloadUtc + 120);
}

// One command line and everything it must print. In the table, code 0 is success, 1 a command that
// could not deliver its result, and 2 a usage error, whose message ends with kTryHelp.
struct CommandCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    std::vector<std::string> args;  // after --archive PATH
    int code;
    std::string out;
    // May contain the word SETTINGS, which the test body replaces with the path of the settings
    // file, known only once a CliHome exists.
    std::string err;
};

// Holds no state: the test body builds a new home and archive for each case, so cases can run
// alone or in any order.
class CliCommandTest : public ::testing::TestWithParam<CommandCase> {};

// Puts "--archive PATH" in front of the case's own arguments, runs the program once and compares
// all three results in full, so an unexpected extra line on either stream fails the case.
TEST_P(CliCommandTest, PrintsExactlyThisAndExits) {
    const CommandCase& c = GetParam();
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    std::vector<std::string> args{"--archive", archive};
    // The case's arguments come last, so a case may give --archive again: in
    // ArchiveOptionAfterTheCommand the second path is the one the error names. A case with no
    // arguments leaves only the archive option, which gives the "no command" error.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = runCli(args);
    std::string err = c.err;
    // Only the first SETTINGS is replaced, and 8 is the length of that word. Cases without it keep
    // their text unchanged.
    if (const auto at = err.find("SETTINGS"); at != std::string::npos) {
        err.replace(at, 8, home.settingsFile());
    }
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, err);
}

// A std::string rather than a character array, so that the table can join it to literals with +.
const std::string kTryHelp = "Polecenie „kalorvis-archive --help” opisuje sposób użycia.\n";
// Rows end in CR LF, the header included. An export with no samples in its period is exactly this
// string.
const std::string kCsvHeader = "time,temperature_c\r\n";

// Expected figures for the whole archive: the mean is (21.5 + 21.6 + 21.8 + 21.9 - 0.5 + 0) / 6 =
// 14.38, printed as 14.4; 10:00 counts once, with its later value. From 09:40 to 11:10 there are
// ten slots, six of them filled, hence coverage 60.00. Over 09:00 to 11:39 there are sixteen
// slots, hence 37.50. The minutes of a gap run from one sample to the next, or to the period's
// edge: 10:10 to 11:00 is 50, although only four slots are empty.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliCommandTest,
    ::testing::Values(
        CommandCase{"ExportAll",
                    {"export"},
                    0,
                    kCsvHeader + "2026-03-09T09:40,21.5\r\n2026-03-09T09:50,21.6\r\n"
                                 "2026-03-09T10:00,21.8\r\n2026-03-09T10:10,21.9\r\n"
                                 "2026-03-09T11:00,-0.5\r\n2026-03-09T11:10,0\r\n",
                    ""},
        CommandCase{"ExportPeriodTakesBothEnds",
                    {"export", "--from", "2026-03-09T09:50", "--to=2026-03-09T10:10"},
                    0,
                    kCsvHeader + "2026-03-09T09:50,21.6\r\n2026-03-09T10:00,21.8\r\n"
                                 "2026-03-09T10:10,21.9\r\n",
                    ""},
        CommandCase{"ExportEmptyPeriodIsTheHeader",
                    {"export", "--from", "2027-01-01T00:00"},
                    0,
                    kCsvHeader,
                    ""},
        CommandCase{"StatsAll",
                    {"stats"},
                    0,
                    "samples\t6\nout_of_range\t0\nfirst\t2026-03-09T09:40\n"
                    "last\t2026-03-09T11:10\nmin\t-0.5\n"
                    "min_at\t2026-03-09T11:00\nmax\t21.9\nmax_at\t2026-03-09T10:10\n"
                    "mean\t14.4\nmkt\t18.49\ngaps\t1\ncoverage\t60.00\n",
                    ""},
        // A period asked for: the missing stretches at both edges are gaps
        // (40 + 40 + 20 of 160 minutes missing), in stats and gaps alike.
        CommandCase{"StatsOverALongerPeriod",
                    {"stats", "--from", "2026-03-09T09:00", "--to", "2026-03-09T11:39"},
                    0,
                    "samples\t6\nout_of_range\t0\nfirst\t2026-03-09T09:40\n"
                    "last\t2026-03-09T11:10\nmin\t-0.5\n"
                    "min_at\t2026-03-09T11:00\nmax\t21.9\nmax_at\t2026-03-09T10:10\n"
                    "mean\t14.4\nmkt\t18.49\ngaps\t3\ncoverage\t37.50\n",
                    ""},
        CommandCase{"GapsAtThePeriodsEdges",
                    {"gaps", "--from", "2026-03-09T09:00", "--to", "2026-03-09T11:39"},
                    0,
                    "from,to,minutes\r\n2026-03-09T09:00,2026-03-09T09:40,40\r\n"
                    "2026-03-09T10:10,2026-03-09T11:00,50\r\n"
                    "2026-03-09T11:10,2026-03-09T11:39,29\r\n",
                    ""},
        CommandCase{"GapsOfAPeriodInsideAGap",
                    {"gaps", "--from", "2026-03-09T10:20", "--to", "2026-03-09T10:49"},
                    0,
                    "from,to,minutes\r\n2026-03-09T10:20,2026-03-09T10:49,29\r\n",
                    ""},
        CommandCase{"StatsOfAnEmptyPeriod",
                    {"stats", "--from", "2027-01-01T00:00"},
                    1,
                    "samples\t0\n",
                    "kalorvis-archive: w podanym okresie nie ma pomiarów\n"},
        CommandCase{
            "Gaps", {"gaps"}, 0, "from,to,minutes\r\n2026-03-09T10:10,2026-03-09T11:00,50\r\n", ""},
        CommandCase{"GapsOutsideThePeriod",
                    {"gaps", "--to", "2026-03-09T10:10"},
                    0,
                    "from,to,minutes\r\n",
                    ""},
        CommandCase{"ConflictsListEveryValueInOrder",
                    {"conflicts"},
                    0,
                    "time,temperature_c,source,name,added_utc\r\n"
                    "2026-03-09T10:00,21.7,download,/dev/ttyUSB0,2026-03-09T23:46:40Z\r\n"
                    "2026-03-09T10:00,21.8,download,/dev/ttyUSB0,2026-03-09T23:47:40Z\r\n",
                    ""},
        CommandCase{"ExcursionsWithoutLimits",
                    {"excursions"},
                    1,
                    "",
                    "kalorvis-archive: nie ustawiono granic temperatury (grupa [limits] pliku "
                    "SETTINGS)\n"},
        CommandCase{"NoCommand", {}, 2, "", "kalorvis-archive: brak polecenia\n" + kTryHelp},
        CommandCase{"UnknownCommand",
                    {"frobnicate"},
                    2,
                    "",
                    "kalorvis-archive: nieznane polecenie „frobnicate”\n" + kTryHelp},
        CommandCase{"UnknownOption",
                    {"export", "--since", "2026-03-09T09:40"},
                    2,
                    "",
                    "kalorvis-archive: nieznana opcja „--since”\n" + kTryHelp},
        CommandCase{"MissingValue",
                    {"export", "-o"},
                    2,
                    "",
                    "kalorvis-archive: opcja „--output” wymaga argumentu\n" + kTryHelp},
        CommandCase{"BadTime",
                    {"stats", "--from", "2026-02-30T10:00"},
                    2,
                    "",
                    "kalorvis-archive: opcja „--from”: „2026-02-30T10:00” nie jest czasem w "
                    "postaci 2026-03-09T09:40\n" +
                        kTryHelp},
        CommandCase{"StartAfterEnd",
                    {"gaps", "--from", "2026-03-09T11:00", "--to", "2026-03-09T10:00"},
                    2,
                    "",
                    "kalorvis-archive: początek okresu („--from”) jest późniejszy niż jego "
                    "koniec („--to”)\n" +
                        kTryHelp},
        CommandCase{"ExtraOperand",
                    {"check", "now"},
                    2,
                    "",
                    "kalorvis-archive: nadmiarowy argument „now”\n" + kTryHelp},
        CommandCase{
            "ImportNeedsAFile", {"import"}, 2, "", "kalorvis-archive: brak argumentu\n" + kTryHelp},
        CommandCase{
            "BackupNeedsAFile", {"backup"}, 2, "", "kalorvis-archive: brak argumentu\n" + kTryHelp},
        CommandCase{"WatchTakesNoOperand",
                    {"watch", "/dev/ttyUSB0"},
                    2,
                    "",
                    "kalorvis-archive: nadmiarowy argument „/dev/ttyUSB0”\n" + kTryHelp},
        CommandCase{"ExportToStandardOutput",
                    {"export", "--from", "2026-03-09T11:00", "-o", "-"},
                    0,
                    kCsvHeader + "2026-03-09T11:00,-0.5\r\n2026-03-09T11:10,0\r\n",
                    ""},
        CommandCase{"ExportForAPolishSpreadsheet",
                    {"export", "--excel", "--from", "2026-03-09T11:00"},
                    0,
                    "\xEF\xBB\xBF"
                    "Czas;Temperatura (°C)\r\n2026-03-09 11:00;-0,5\r\n2026-03-09 11:10;0\r\n",
                    ""},
        CommandCase{"SwitchTakesNoValue",
                    {"export", "--excel=tak"},
                    2,
                    "",
                    "kalorvis-archive: opcja „--excel” nie przyjmuje argumentu\n" + kTryHelp},
        // Success says nothing but the output; -v tells what was done.
        CommandCase{"CheckIsQuiet", {"check"}, 0, "", ""},
        CommandCase{"ArchiveOptionAfterTheCommand",
                    {"gaps", "--archive", "/nonexistent/archive.sqlite3"},
                    1,
                    "",
                    "kalorvis-archive: Archiwum /nonexistent/archive.sqlite3 nie istnieje.\n"},
        CommandCase{"DoubleDashEndsTheProgramsOptions",
                    {"--", "gaps", "--to", "2026-03-09T10:10"},
                    0,
                    "from,to,minutes\r\n",
                    ""},
        CommandCase{"ReportNeedsAnOutput",
                    {"report"},
                    2,
                    "",
                    "kalorvis-archive: podaj plik raportu: -o PLIK.pdf (albo -o - dla "
                    "standardowego wyjścia)\n" +
                        kTryHelp},
        // A site of one room, as every archive before rooms.
        CommandCase{"RoomsListsTheOneRoom", {"rooms"}, 0, "Pomieszczenie 1\t\t6\n", ""},
        CommandCase{"HeldListsNoneOnASiteOfOneRoom", {"held"}, 0, "", ""},
        CommandCase{"AssignTakesTheNumberOfAHeldDownload",
                    {"assign", "siedem"},
                    2,
                    "",
                    "kalorvis-archive: „siedem” nie jest numerem odłożonego pobrania (polecenie "
                    "„held”)\n" +
                        kTryHelp},
        CommandCase{"DownloadTakesOnePort",
                    {"download", "/dev/ttyUSB0", "/dev/ttyUSB1"},
                    2,
                    "",
                    "kalorvis-archive: nadmiarowy argument „/dev/ttyUSB1”\n" + kTryHelp}),
    [](const ::testing::TestParamInfo<CommandCase>& param) {
        // Names each case after its entry; without this GoogleTest would number them, and a
        // failure would not say which command line broke.
        return std::string(param.param.name);
    });

// Help must win over everything else on the line: after a command, and even where the archive
// named does not exist, the exit code is 0 and nothing goes to the error stream.
TEST(CliProgram, HelpAndVersionAnswerWithoutAnArchive) {
    CliHome home;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"stats", "--help"}, {"--archive", "/nonexistent/a", "-h"}}) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.out.starts_with("Użycie: kalorvis-archive [--archive PLIK] POLECENIE"))
            << run.out;
        EXPECT_NE(run.out.find("  excursions [--from T] [--to T]"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.starts_with("kalorvis-archive (Kalorvis) 1.2.0\n")) << version.out;
    // Asking for help or the version must not leave a data folder behind in the home.
    EXPECT_FALSE(std::filesystem::exists(home.path("data")));
}

TEST(CliProgram, ExportToAFileWritesTheSameBytesAndReplacesTheOldFileWhole) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    const std::string csv = home.path("okres.csv");
    // The temporary stream is destroyed at the end of the statement, so the old text is on disk
    // before the export runs.
    std::ofstream(csv) << "stara treść\n";
    const CliRun toFile = runCli({"--archive", archive, "export", "-o", csv});
    EXPECT_EQ(toFile.code, 0);
    EXPECT_EQ(toFile.out, "");
    // Comparing with the export to standard output shows both that the two ways write the same
    // bytes, CR LF included, and that nothing of the old text remains.
    EXPECT_EQ(bytesOf(csv), runCli({"--archive", archive, "export"}).out);

    // The folder "brak" is not created in this test, and the program must report that instead of
    // making it.
    const CliRun nowhere =
        runCli({"--archive", archive, "export", "--output", home.path("brak/okres.csv")});
    EXPECT_EQ(nowhere.code, 1);
    // The one description of a failed write, as the windows and the PDF give it.
    EXPECT_EQ(nowhere.err, "kalorvis-archive: Nie można utworzyć pliku " +
                               home.path("brak/okres.csv") +
                               ". Nie ma takiego folderu: wybierz folder, który istnieje.\n");
}

// Upper limit 21.7 and lower 0: 10:00 and 10:10 lie above (acknowledged,
// the later entry counts), 11:00 below.
TEST(CliProgram, ExcursionsWithTheirLatestAcknowledgement) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    // An output stream does not create folders, so the one that holds the settings file has to
    // exist before the limits can be written.
    std::filesystem::create_directories(home.path("config/kalorvis"));
    std::ofstream(home.settingsFile()) << "[limits]\nlower=0\nupper=21.7\n";
    const WallMinute start = *parseIsoMinute("2026-03-09T10:00");
    {
        // The inner block closes the archive, so both entries are stored before the command opens
        // it.
        Archive a(archive);
        a.addAcknowledgement({0, start, true, "AB", "pierwszy wpis", "", 1773200000});
        // Same start and same direction as the first entry, written 600 seconds later. Its comment
        // has a comma and quotation marks, to exercise the CSV quoting as well.
        a.addAcknowledgement(
            {0, start, true, "KW", "drzwi otwarte, \"na chwilę\"", "zamknięto", 1773200600});
    }
    const CliRun run = runCli({"--archive", archive, "excursions"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The first excursion ends at 10:20 because the sample at 10:10 counts for its ten-minute
    // slot, giving 20 minutes with the extreme 21.9. Only the later entry (KW) is shown, and "yes"
    // under corrected tells that it replaced an earlier one. The second excursion ends at 11:10,
    // since 0 equals the lower limit and does not break it; with no entry its acknowledgement
    // columns are empty.
    EXPECT_EQ(run.out,
              "start,end,minutes,extreme_c,limit_c,acknowledged_by,comment,action,status,"
              "corrected\r\n"
              "2026-03-09T10:00,2026-03-09T10:20,20,21.9,21.7,KW,\"drzwi otwarte, "
              "\"\"na chwilę\"\"\",zamknięto,inside,yes\r\n"
              "2026-03-09T11:00,2026-03-09T11:10,10,-0.5,0,,,,inside,\r\n");
    EXPECT_EQ(run.err, "");
}

// A period from 10:10 cuts the excursion 10:00-10:20: it is listed whole,
// marked; an entry written for a time with no excursion now is listed as
// such, with the limit it was written under.
TEST(CliProgram, ExcursionsCutByThePeriodAndEntriesWithoutOne) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    std::filesystem::create_directories(home.path("config/kalorvis"));
    std::ofstream(home.settingsFile()) << "[limits]\nlower=0\nupper=21.7\n";
    {
        Archive a(archive);
        Acknowledgement lost;
        // 10:30 falls in the gap between 10:10 and 11:00, where there are no samples, so no
        // excursion can match this entry.
        lost.excursionStart = *parseIsoMinute("2026-03-09T10:30");
        lost.excursionEnd = *parseIsoMinute("2026-03-09T10:50");
        lost.above = true;
        // Differs on purpose from the 21.7 in the settings file: the row must show 21.5, the limit
        // kept with the entry.
        lost.upperTenths = 215;
        lost.initials = "ZN";
        lost.comment = "przed zmianą granicy";
        lost.writtenAtUtc = 1773200000;
        a.addAcknowledgement(lost);
    }
    // The period starts at the second of the two samples above the limit, so the excursion has
    // begun before it.
    const CliRun run = runCli({"--archive", archive, "excursions", "--from", "2026-03-09T10:10"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The cut excursion keeps its full 20 minutes and its real start, with cut_start as its
    // status. The unmatched entry comes after the excursions although 10:30 is earlier than 11:00,
    // and its minutes and extreme are left empty.
    EXPECT_EQ(run.out,
              "start,end,minutes,extreme_c,limit_c,acknowledged_by,comment,action,status,"
              "corrected\r\n"
              "2026-03-09T10:00,2026-03-09T10:20,20,21.9,21.7,,,,cut_start,\r\n"
              "2026-03-09T11:00,2026-03-09T11:10,10,-0.5,0,,,,inside,\r\n"
              "2026-03-09T10:30,2026-03-09T10:50,,,21.5,ZN,przed zmianą granicy,,"
              "unmatched_acknowledgement,\r\n");
}

// Text a spreadsheet would take for a formula is kept as text; the
// temperatures, negative ones too, stay numbers.
TEST(CliProgram, CsvTextFieldsAreNeverFormulas) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    std::filesystem::create_directories(home.path("config/kalorvis"));
    std::ofstream(home.settingsFile()) << "[limits]\nlower=0\nupper=21.7\n";
    {
        Archive a(archive);
        // Covers the first characters @, = and -, one in each text field; the next entry adds +
        // and a tab.
        a.addAcknowledgement({0, *parseIsoMinute("2026-03-09T11:00"), false, "@AB",
                              "=HYPERLINK(\"http://x\")", "-5 na termostacie", 1773200000});
        a.addAcknowledgement({0, *parseIsoMinute("2026-03-09T10:00"), true, "KW", "+1 stopień",
                              "\tzamknięto", 1773200600});
    }
    const CliRun run = runCli({"--archive", archive, "excursions"});
    EXPECT_EQ(run.code, 0) << run.err;
    // Text starting with one of those characters gets an apostrophe in front. It is added before
    // the CSV quoting, so in the HYPERLINK field it stands inside the outer quotation marks while
    // the inner ones are doubled. The extreme -0.5 starts with a minus too but is a number, so it
    // has no apostrophe.
    EXPECT_EQ(run.out,
              "start,end,minutes,extreme_c,limit_c,acknowledged_by,comment,action,status,"
              "corrected\r\n"
              "2026-03-09T10:00,2026-03-09T10:20,20,21.9,21.7,KW,'+1 stopień,'\tzamknięto,"
              "inside,\r\n"
              "2026-03-09T11:00,2026-03-09T11:10,10,-0.5,0,'@AB,\"'=HYPERLINK(\"\"http://x\"\")\","
              "'-5 na termostacie,inside,\r\n");
}

// "-o" takes the next argument as its value even where it looks like the
// program's own option.
TEST(CliProgram, AnOptionsValueIsNotTakenForTheProgramsOption) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    const std::string dashV = home.path("-v");
    // Here --archive comes after the command and its option, and must still be recognised there.
    const CliRun run = runCli({"export", "-o", dashV, "--archive", archive});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The file must hold the same bytes as an export to standard output, so the argument after -o
    // was used as a file name.
    EXPECT_EQ(bytesOf(dashV), runCli({"--archive", archive, "export"}).out);
}

// Files are taken in the order given, and a failure does not stop the ones after it. Results go to
// standard output and failures to the error stream, but a single failure is enough for exit code
// 1.
TEST(CliProgram, ImportReportsEachFileAndGoesOnPastAFailure) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    const std::string good = home.path("raport.txt");
    std::ofstream(good, std::ios::binary) << testing_support::reportFileBytes(
        "9 marzec 2026", testing_support::reportRows(9, 50, {216, 200, 230}));
    const std::string empty = home.path("pusty.txt");
    std::ofstream(empty, std::ios::binary) << "nic tu nie ma\r\n";
    const std::string missing = home.path("nie ma.txt");

    // The good file is given twice, around the two bad ones. Its second turn proves that the
    // import went on, and being imported already is reported as a result, not as a failure.
    const CliRun run = runCli({"--archive", archive, "-v", "import", good, missing, empty, good});
    EXPECT_EQ(run.code, 1);
    // 09:50 the same, 10:00 in conflict, 10:10 in conflict; then skipped.
    EXPECT_EQ(run.out, good + ": nowe: 0, te same: 1, sprzeczne: 2\n" + good +
                           ": zaimportowany już wcześniej\n");
    // Why, as the archive window says it.
    EXPECT_NE(run.err.find("kalorvis-archive: " + missing +
                           ": nie można odczytać pliku. Nie ma takiego pliku ani folderu: "
                           "sprawdź nazwę.\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("kalorvis-archive: " + empty + ": "), std::string::npos) << run.err;
    // The count comes last and covers only the missing file and the one without a report: 2 of the
    // 4 arguments.
    EXPECT_TRUE(run.err.ends_with("kalorvis-archive: nie zaimportowano plików: 2 z 4\n"))
        << run.err;
}

TEST(CliProgram, CheckPassesOnASoundArchive) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    // The -v stands after the command here, while other tests put it before; both places must
    // work.
    const CliRun run = runCli({"--archive", archive, "check", "-v"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "Archiwum " + archive + " jest w porządku.\n");
    // Without -v a sound archive is told by the exit code alone (cron).
    EXPECT_EQ(runCli({"--archive", archive, "check"}).out, "");
}

// A damaged or foreign file: every command reports it in one line naming the
// file, and the file is left exactly as it was.
TEST(CliProgram, DamagedArchiveIsReportedAndLeftAlone) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    {
        // Opening for both reading and writing keeps the existing content; an output stream alone
        // would empty the file first.
        std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
        // An SQLite file starts with a 100-byte header. Writing from offset 100 leaves it intact,
        // so the file still looks like a database and the damage shows only when its content is
        // read.
        file.seekp(100);
        file << std::string(3000, 'x');
    }
    const std::string before = bytesOf(archive);
    // x.txt is not created in this test. The error must name the archive all the same, so the
    // import has to report the damaged archive and not just the absent input.
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"check"}, {"stats"}, {"export"}, {"import", home.path("x.txt")}}) {
        std::vector<std::string> args{"--archive", archive};
        args.insert(args.end(), command.begin(), command.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.code, 1) << command.front();
        EXPECT_NE(run.err.find(archive), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.starts_with("kalorvis-archive: ")) << run.err;
    }
    // Compared once after all four commands: none of them may have repaired, replaced or otherwise
    // changed the file.
    EXPECT_EQ(bytesOf(archive), before);

    const std::string foreign = home.path("notatki.txt");
    std::ofstream(foreign) << "to nie jest archiwum\n";
    const CliRun run = runCli({"--archive", foreign, "check"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(foreign), std::string::npos) << run.err;
    // A text file given as the archive must not be turned into a database.
    EXPECT_EQ(bytesOf(foreign), "to nie jest archiwum\n");
}

TEST(CliProgram, BackupWritesACopyThatChecksAndRefusesAnotherFile) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    const std::string copy = home.path("kopia.sqlite3");
    const CliRun run = runCli({"--archive", archive, "--verbose", "backup", copy});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Kopia archiwum " + archive + " zapisana w " + copy + ".\n");
    // SQLite may keep recent changes in a separate "-wal" file. None may remain beside the copy,
    // which has to be complete as a single file that can be moved on its own.
    EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));
    EXPECT_EQ(runCli({"--archive", copy, "-v", "check"}).out,
              "Archiwum " + copy + " jest w porządku.\n");
    // The check shows only that the copy is sound; comparing the exports shows that it holds the
    // same samples.
    EXPECT_EQ(runCli({"--archive", copy, "export"}).out,
              runCli({"--archive", archive, "export"}).out);
    // Writing over an earlier backup is allowed, so a regular job can keep using one file name.
    EXPECT_EQ(runCli({"--archive", archive, "backup", copy}).code, 0);  // an earlier copy

    const std::string notes = home.path("notatki.txt");
    std::ofstream(notes) << "zakupy\n";
    // Two targets that must be refused: a file that is no archive, and the archive itself, which
    // would otherwise be both source and target.
    for (const std::string& target : {notes, archive}) {
        const std::string before = bytesOf(target);
        const CliRun refused = runCli({"--archive", archive, "backup", target});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.starts_with("kalorvis-archive: Nie zapisano kopii archiwum " +
                                            target + ": "))
            << refused.err;
        EXPECT_EQ(bytesOf(target), before);
    }
}

// The recorder's sensor-fault marks are kept but are no temperatures.
TEST(CliProgram, StatsCountValuesOutsideTheSensorsRangeApart) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    {
        Archive writable(archive);
        // 32767 and -32768 are the ends of the 16-bit range, placed at 09:10 and 09:30 between the
        // real readings 4.0 and 5.0.
        addDownload(writable, transfer(9, 0, {40, 32767, 50, -32768}), kFirstDownloadUtc);
    }
    const CliRun run = runCli({"--archive", archive, "stats"});
    EXPECT_EQ(run.code, 0) << run.err;
    // All four values count as samples and fill their slots, so there is no gap and coverage is
    // 100.00. The minimum, maximum and mean use only the two real readings: (4 + 5) / 2 = 4.5.
    EXPECT_EQ(run.out,
              "samples\t4\nout_of_range\t2\nfirst\t2026-03-09T09:00\nlast\t2026-03-09T09:30\n"
              "min\t4\nmin_at\t2026-03-09T09:00\nmax\t5\nmax_at\t2026-03-09T09:20\n"
              "mean\t4.5\nmkt\t4.52\ngaps\t0\ncoverage\t100.00\n");
}

// A download that brings back a value a minute showed before says so.
TEST(CliProgram, ImportBringingBackAnOlderValueCountsItAsAConflict) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);  // 10:00 was 21.7, then 21.8
    const std::string file = home.path("raport.txt");
    // The rows are 21.6 at 09:50, which the archive already shows, and 21.7 at 10:00, where the
    // archive shows 21.8.
    std::ofstream(file, std::ios::binary) << testing_support::reportFileBytes(
        "9 marzec 2026", testing_support::reportRows(9, 50, {216, 217}));
    const CliRun run = runCli({"--archive", archive, "import", "-v", file});
    EXPECT_EQ(run.code, 0) << run.err;
    // 21.7 is compared with the value shown now, not with all values ever stored for the minute;
    // otherwise it would count as "te same".
    EXPECT_EQ(run.out, file + ": nowe: 0, te same: 1, sprzeczne: 1\n");
    // The value added last is the one exported, even where it is an older one coming back. The
    // period has the same start and end, which selects exactly one minute because both ends are
    // included.
    EXPECT_NE(runCli({"--archive", archive, "export", "--from", "2026-03-09T10:00", "--to",
                      "2026-03-09T10:00"})
                  .out.find("2026-03-09T10:00,21.7"),
              std::string::npos);
    EXPECT_EQ(runCli({"--archive", archive, "check"}).code, 0);
}

// SQLite creates a missing database by default when it opens one. A mistyped path must give an
// error that names it, not an empty archive that later looks like a real one.
TEST(CliProgram, MissingArchiveIsNotCreatedByReading) {
    CliHome home;
    const std::string archive = home.path("brak.sqlite3");
    const CliRun run = runCli({"--archive", archive, "stats"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(archive), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(archive));
}

TEST(CliProgram, ReadOnlyArchiveIsReadButNotWritten) {
    CliHome home;
    const std::string archive = home.path("archive.sqlite3");
    fillArchive(archive);
    ::chmod(archive.c_str(), 0444);
    // Taken before the reading commands, so the comparison at the end covers them as well as the
    // refused import.
    const std::string before = bytesOf(archive);
    EXPECT_EQ(runCli({"--archive", archive, "stats"}).code, 0);
    EXPECT_EQ(runCli({"--archive", archive, "check"}).code, 0);
    const std::string file = home.path("raport.txt");
    // 12:00 has no sample in the archive, so importing this report would have to write something.
    std::ofstream(file, std::ios::binary) << testing_support::reportFileBytes(
        "9 marzec 2026", testing_support::reportRows(12, 0, {40}));
    const CliRun run = runCli({"--archive", archive, "import", file});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("tylko do odczytu"), std::string::npos) << run.err;
    EXPECT_EQ(bytesOf(archive), before);
}

}  // namespace
}  // namespace kalorvis
