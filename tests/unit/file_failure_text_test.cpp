// A file's error box keeps its first line exactly and says why below it, in
// Polish, with what the user can do.

#include "report/file_failure_text.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "report/report_file.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

namespace fs = std::filesystem;

// One cause of failure and the line expected for it. The error is an errno value or
// kNotRegularFile, which stands beside them for files of the wrong kind.
struct ReasonCase {
    FileAction action;
    int error;
    std::string second;
};

TEST(FileFailureExplanation, EachCauseHasItsSecondLine) {
    // The same error can need different advice for each action. ENOENT while creating means the
    // folder is missing, as the file itself need not exist yet, but while opening either may be
    // missing. An error without its own text, such as ENOMEM here, falls back to its number, and 0
    // gives an empty text.
    const ReasonCase cases[] = {
        {FileAction::Create, ENOENT, "Nie ma takiego folderu: wybierz folder, który istnieje."},
        {FileAction::Create, ENOTDIR, "Nie ma takiego folderu: wybierz folder, który istnieje."},
        {FileAction::Open, ENOENT, "Nie ma takiego pliku ani folderu: sprawdź nazwę."},
        {FileAction::Create, EACCES,
         "Brak uprawnień do zapisu w tym miejscu: wybierz inny folder, na przykład swój folder "
         "domowy."},
        {FileAction::Create, EPERM,
         "Brak uprawnień do zapisu w tym miejscu: wybierz inny folder, na przykład swój folder "
         "domowy."},
        {FileAction::Open, EACCES, "Brak uprawnień do odczytu tego pliku."},
        {FileAction::Create, EROFS,
         "System plików jest tylko do odczytu: zapisz plik w innym miejscu."},
        {FileAction::Create, ENOSPC,
         "Brak miejsca na dysku: zwolnij miejsce albo zapisz plik na innym dysku."},
        {FileAction::Write, ENOSPC,
         "Brak miejsca na dysku: zwolnij miejsce albo zapisz plik na innym dysku."},
        {FileAction::Write, EDQUOT,
         "Brak miejsca na dysku: zwolnij miejsce albo zapisz plik na innym dysku."},
        {FileAction::Create, EISDIR, "To jest folder, nie plik: podaj nazwę pliku."},
        {FileAction::Open, EISDIR, "To jest folder, nie plik: wybierz plik raportu."},
        {FileAction::Open, kNotRegularFile,
         "To nie jest zwykły plik (potok, urządzenie albo plik systemu z /proc): wybierz plik "
         "raportu."},
        {FileAction::Create, kNotRegularFile,
         "To nie jest zwykły plik: podaj nazwę zwykłego pliku."},
        {FileAction::Create, ENAMETOOLONG, "Nazwa pliku jest za długa: podaj krótszą."},
        {FileAction::Write, EIO,
         "Błąd odczytu lub zapisu nośnika: sprawdź dysk albo wybierz inne miejsce."},
        {FileAction::Open, ENOMEM, "Błąd systemu nr " + std::to_string(ENOMEM) + "."},
        {FileAction::Open, 0, ""},
    };
    // The rows have no names, so a failure prints the action and the error number to identify its
    // row.
    for (const ReasonCase& c : cases)
        EXPECT_EQ(fileFailureExplanation(c.action, c.error), c.second)
            << "action " << static_cast<int>(c.action) << ", errno " << c.error;
}

TEST(PaneCapacityExplanation, NamesTheLimit) {
    EXPECT_EQ(paneCapacityExplanation(kPaneCapacity),
              "Okno raportu mieści najwyżej 32 MiB tekstu, a ten plik jest większy: to nie jest "
              "raport rejestratora.");
    // A small limit is shown in bytes, so the text must choose the unit by size and not always
    // write MiB.
    EXPECT_EQ(paneCapacityExplanation(10),
              "Okno raportu mieści najwyżej 10 B tekstu, a ten plik jest większy: to nie jest "
              "raport rejestratora.");
}

// Real failures, each through the report file functions: the first line as
// it always was, and the box message with its second line.
struct RealCase {
    // A failure provoked on the real file system: prepare sets the scene in a temporary folder,
    // and act makes the call that must throw.
    const char* name;
    std::function<void(const std::string& dir)> prepare;
    std::function<void(const std::string& dir)> act;
    // Only the beginning, because the path of the temporary folder is not known in advance.
    std::string firstLineStart;
    FileAction action;
    int error;
};

TEST(ReportFileErrorBox, RealFailuresSayWhy) {
    // These two helpers are captured by reference in the rows below, so they must live as long as
    // the table does.
    const auto save = [](const std::string& file) { saveReportFile(file, "text\r\n"); };
    const auto open = [](const std::string& file) { openReportFile(file); };
    // The special files each need care. Opening a FIFO for reading normally waits for a writer, so
    // the refusal must come without such a wait; /dev/zero has no end to read to; and files of
    // /proc look like regular ones by their type, so the type alone does not tell them apart. A
    // folder keeps its own cause, EISDIR, and is not reported as kNotRegularFile.
    const RealCase cases[] = {
        {"save into a missing folder", nullptr,
         [&](const std::string& d) { save(d + "/missing/r.txt"); }, "Cannot create file ",
         FileAction::Create, ENOENT},
        {"save over a folder", [](const std::string& d) { fs::create_directory(d + "/f"); },
         [&](const std::string& d) { save(d + "/f"); }, "Cannot create file ", FileAction::Create,
         EISDIR},
        {"open a missing file", nullptr, [&](const std::string& d) { open(d + "/none.txt"); },
         "Cannot open file ", FileAction::Open, ENOENT},
        {"open a folder", [](const std::string& d) { fs::create_directory(d + "/f"); },
         [&](const std::string& d) { open(d + "/f"); }, "Cannot open file ", FileAction::Open,
         EISDIR},
        {"open a FIFO", [](const std::string& d) { ::mkfifo((d + "/pipe").c_str(), 0600); },
         [&](const std::string& d) { open(d + "/pipe"); }, "Cannot open file ", FileAction::Open,
         kNotRegularFile},
        {"open a device", nullptr, [&](const std::string&) { open("/dev/zero"); },
         "Cannot open file /dev/zero", FileAction::Open, kNotRegularFile},
        {"open a file of /proc", nullptr, [&](const std::string&) { open("/proc/self/status"); },
         "Cannot open file /proc/self/status", FileAction::Open, kNotRegularFile},
    };
    for (const RealCase& c : cases) {
        // A new folder for each row, since two of them create a folder named f and would otherwise
        // meet each other's leftovers.
        testing_support::TempFolder folder("kalorvis-file-failure");
        const std::string dir = folder.dir().string();
        // Rows that need no preparation hold nullptr, and calling an empty std::function would
        // throw.
        if (c.prepare) c.prepare(dir);
        try {
            c.act(dir);
            // Records the failure but lets the loop go on, so the remaining rows are still tried.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ReportFileError& e) {
            const std::string first = e.what();
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(first.rfind(c.firstLineStart, 0), 0u) << c.name << ": " << first;
            EXPECT_EQ(e.explanation(), fileFailureExplanation(c.action, c.error)) << c.name;
            // The full stop and the line break belong to the box alone; what() stays without them.
            EXPECT_EQ(e.boxMessage(), first + ".\n" + e.explanation()) << c.name;
        }
    }
}

TEST(ReportFileErrorBox, TooLargeNamesTheLimitAndAnErrorWithoutCauseStaysOneLine) {
    testing_support::TempFolder folder("kalorvis-file-failure");
    const std::string file = folder.path("big.txt");
    // The unnamed stream is closed at the end of this statement, so all eleven characters are in
    // the file before it is opened with a limit of 10, one too few.
    std::ofstream(file) << "01234567890";
    try {
        openReportFile(file, 10);
        FAIL() << "no error";
    } catch (const ReportFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Text exceeds memo capacity");
        EXPECT_EQ(e.boxMessage(), "Text exceeds memo capacity.\n" + paneCapacityExplanation(10));
    }
    // Made from a message alone, without a cause. The box then shows just that message, with no
    // full stop or empty second line added.
    const ReportFileError bare("Stream write error");
    EXPECT_EQ(bare.boxMessage(), "Stream write error");
}

}  // namespace
}  // namespace kalorvis
