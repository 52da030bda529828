/*
 * Checks how report text travels between the pane and the disk: saving turns it into Windows-1250
 * bytes, and opening turns the bytes back and makes the line breaks CR LF. The tests on real files
 * share a fixture with a folder of its own, put bytes or text there, and compare the raw bytes or
 * the reopened text. Others look at the file itself: permissions, links, devices, FIFOs and a
 * write that fails part way, where the old report has to survive. Failures arrive as
 * ReportFileError, mostly compared by their full wording.
 */
#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "report/report_renderer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class ReportFileTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return folder_.path(name); }
    static std::string bytesOf(const std::string& file) { return testing_support::bytesOf(file); }
    static void writeBytes(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Counts the folder's entries by walking to the default-made end iterator; the saving tests
    // use it to notice a temporary file left behind.
    std::size_t entriesInFolder() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    testing_support::TempFolder folder_{"kalorvis-report"};
    // Taken from folder_, so it must stay declared after it: members are initialised in the order
    // of declaration.
    const fs::path& dir_ = folder_.dir();
};

std::string paneTextOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string workedExampleReport() {
    DeviceState state;
    state.StartDay = 6, state.StartMonth = 10, state.LogHour = 9, state.LogMinute = 40;
    const std::int16_t words[] = {215, 214, 210, -5};
    // Samples are kept from index 1, so the four words fill 1 to 4, the terminator follows at 5
    // and SampleEnd points at it.
    for (int i = 0; i < 4; ++i) state.Samples[i + 1] = wordToTemperature(words[i]);
    state.Samples[5] = wordToTemperature(LogTerminator);
    state.SampleEnd = 5;
    return paneTextOf(RenderLogReport(state, {2024, 10, 7, 12, 0, 0}, LocaleInfo::polish()));
}

TEST_F(ReportFileTest, RenderedReportSavesAsWindows1250AndComesBackUnchanged) {
    const std::string pane = workedExampleReport();
    const std::string file = path("raport.txt");
    saveReportFile(file, pane);

    const std::string saved = bytesOf(file);
    EXPECT_EQ(saved.substr(0, 18), "Data pobrania: \r\n0");  // no byte-order mark
    // The literal is split because a hex escape runs on through every hex digit that follows: the
    // d of dziernik would join 9F. The C after B0 is split off for the same reason.
    EXPECT_NE(saved.find("07 pa\x9F"
                         "dziernik 2024\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("         9.40                 21,5 \xB0"
                         "C\r\n"),
              std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");

    // Both directions are held: the file opens as the pane text it came from, and saving that text
    // again yields the same bytes.
    EXPECT_EQ(openReportFile(file), pane);
    saveReportFile(file, openReportFile(file));
    EXPECT_EQ(bytesOf(file), saved);
}

struct SavedBytesCase {
    const char* name;
    std::string pane;
    std::string bytes;
};

class SavedBytes : public ReportFileTest, public ::testing::WithParamInterface<SavedBytesCase> {};

TEST_P(SavedBytes, AreThePaneTextInTheCodePage) {
    const std::string file = path("out.txt");
    saveReportFile(file, GetParam().pane);
    EXPECT_EQ(bytesOf(file), GetParam().bytes);
}

// Text is saved as it stands, with no break added after the last line. Ж has no place in the code
// page and becomes one question mark, while ° is the single byte B0.
INSTANTIATE_TEST_SUITE_P(
    Panes, SavedBytes,
    ::testing::Values(SavedBytesCase{"ClearedPane", "", ""},
                      SavedBytesCase{"OneEmptyLine", "\r\n", "\r\n"},
                      SavedBytesCase{"NoBreakAfterLastLine", "a\r\nb", "a\r\nb"},
                      SavedBytesCase{"CharacterOutsideTheCodePage", "Ж 21 °C",
                                     "? 21 \xB0"
                                     "C"}),
    [](const ::testing::TestParamInfo<SavedBytesCase>& p) { return p.param.name; });

struct OpenedTextCase {
    const char* name;
    std::string bytes;
    std::string pane;
};

class OpenedText : public ReportFileTest, public ::testing::WithParamInterface<OpenedTextCase> {};

TEST_P(OpenedText, IsTheFileWithCrLfBreaks) {
    const std::string file = path("in.txt");
    writeBytes(file, GetParam().bytes);
    EXPECT_EQ(openReportFile(file), GetParam().pane);
}

// CR LF is one break, and so is a lone CR or LF. CR CR LF is thus two breaks (CR, then CR LF), and
// LF CR is two as well. The zero-byte case gives an explicit length of 10, since a string built
// from the bare literal would end at the zero; text after that byte is dropped on opening.
INSTANTIATE_TEST_SUITE_P(Files, OpenedText,
                         ::testing::Values(OpenedTextCase{"Empty", "", ""},
                                           OpenedTextCase{"LfOnly", "one\ntwo\n", "one\r\ntwo\r\n"},
                                           OpenedTextCase{"CrCrLf", "a\r\r\nb", "a\r\n\r\nb"},
                                           OpenedTextCase{"LfCr", "a\n\rb", "a\r\n\r\nb"},
                                           OpenedTextCase{"ZeroByteEndsText",
                                                          std::string("21 \xB0"
                                                                      "C\r\n\0rest",
                                                                      10),
                                                          "21 °C\r\n"},
                                           OpenedTextCase{"PolishLetters", "\xF1\x9F", "ńź"}),
                         [](const ::testing::TestParamInfo<OpenedTextCase>& p) {
                             return p.param.name;
                         });

// Any file without a zero byte whose lines end in CR LF is saved back as the
// very same bytes.
TEST_F(ReportFileTest, OpenThenSaveKeepsEveryNonZeroByte) {
    std::string bytes;
    // Covers 1 to 255 except CR and LF, which would be read as breaks. That includes bytes to
    // which Windows-1250 assigns no character; they have to survive the trip too.
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') bytes.push_back(static_cast<char>(b));
        if (b % 32 == 0) bytes += "\r\n";
    }
    const std::string file = path("all-bytes.bin");
    writeBytes(file, bytes);
    saveReportFile(path("copy.bin"), openReportFile(file));
    EXPECT_EQ(bytesOf(path("copy.bin")), bytes);
}

TEST_F(ReportFileTest, SavingReplacesAnExistingFileAndKeepsItsPermissions) {
    const std::string file = path("r.txt");
    // Longer than the new text, so leftovers of an overwrite in place would show.
    writeBytes(file, "an older and longer report\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    saveReportFile(file, "new\r\n");
    EXPECT_EQ(bytesOf(file), "new\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesInFolder(), 1u);  // no temporary file left behind
}

TEST_F(ReportFileTest, NewFileGetsTheUsualPermissions) {
    // The usual 0666 with 027 masked out is 0640. The mask belongs to the whole process, so it is
    // put back before an assertion can leave the test.
    const mode_t previous = ::umask(027);
    saveReportFile(path("new.txt"), "x");
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(path("new.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ReportFileTest, SavingThroughALinkReplacesItsTarget) {
    writeBytes(path("target.txt"), "old");
    fs::create_symlink(path("target.txt"), path("link.txt"));
    saveReportFile(path("link.txt"), "new");
    // The link must still be a link: a save that replaced it would leave the target with the old
    // text.
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(bytesOf(path("target.txt")), "new");
}

using testing_support::FileSizeLimit;

// A full disk while saving over a report leaves the old report as it was.
TEST_F(ReportFileTest, FullDiskKeepsTheOldFile) {
    const std::string file = path("r.txt");
    const std::string old = "the report saved last week\r\n";
    writeBytes(file, old);
    std::string message;
    {
        // 1 000 bytes are allowed and 5 000 written, so the save fails part way. The block ends
        // the limit's life before the results are read.
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.ok());
        try {
            saveReportFile(file, std::string(5000, 'x'));
        } catch (const ReportFileError& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(bytesOf(file), old);
    EXPECT_EQ(entriesInFolder(), 1u);
}

// prepare may be null and runs before act. It takes the base fixture because the derived one is
// declared below and needs this struct as its parameter type.
struct FailureCase {
    const char* name;
    std::function<void(const ReportFileTest&)> prepare;
    std::function<void(const std::string& file)> act;
    std::string file;           // under the test's folder, or absolute
    std::string messagePrefix;  // followed by the full file name where it names one
    bool namesFile;
};

// Makes path() public, because the prepare functions below are not members and could not call the
// protected one.
class ReportFileFailure : public ReportFileTest, public ::testing::WithParamInterface<FailureCase> {
  public:
    using ReportFileTest::path;
};

TEST_P(ReportFileFailure, GivesTheErrorText) {
    const FailureCase& c = GetParam();
    const std::string file = c.file.front() == '/' ? c.file : path(c.file);
    if (c.prepare) c.prepare(*this);
    // Not every system has this device; without it the case is skipped, not failed.
    if (file == "/dev/full" && !fs::exists(file)) GTEST_SKIP() << "no /dev/full here";
    try {
        c.act(file);
        FAIL() << "no error";
    } catch (const ReportFileError& e) {
        EXPECT_EQ(std::string(e.what()), c.messagePrefix + (c.namesFile ? file : ""));
    }
}

const auto save = [](const std::string& file) { saveReportFile(file, "text\r\n"); };
const auto open = [](const std::string& file) { openReportFile(file); };
const auto openSmall = [](const std::string& file) { openReportFile(file, 10); };
// The cast down relies on prepare being called with a ReportFileFailure, as that class's test
// does.
const auto makeFolder = [](const ReportFileTest& t) {
    fs::create_directory(static_cast<const ReportFileFailure&>(t).path("folder"));
};
const auto makeElevenBytes = [](const ReportFileTest& t) {
    std::ofstream(static_cast<const ReportFileFailure&>(t).path("big.txt")) << "01234567890";
};

// /dev/full can be opened but refuses writes, so it reaches the write error and not the creation
// error. Errors about creating or opening name the file; the write and capacity errors do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFileFailure,
    ::testing::Values(
        FailureCase{"SaveIntoMissingFolder", nullptr, save, "missing/r.txt", "Cannot create file ",
                    true},
        FailureCase{"SaveOverFolder", makeFolder, save, "folder", "Cannot create file ", true},
        FailureCase{"SaveToFullDevice", nullptr, save, "/dev/full", "Stream write error", false},
        FailureCase{"OpenMissingFile", nullptr, open, "missing.txt", "Cannot open file ", true},
        FailureCase{"OpenFolder", makeFolder, open, "folder", "Cannot open file ", true},
        FailureCase{"OpenPastCapacity", makeElevenBytes, openSmall, "big.txt",
                    "Text exceeds memo capacity", false},
        // A device is no report, however much it would give.
        FailureCase{"OpenEndlessDevice", nullptr, openSmall, "/dev/zero", "Cannot open file ",
                    true}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return p.param.name; });

// The limit is inclusive: ten bytes fit a capacity of ten, while the eleven of big.txt are
// refused.
TEST_F(ReportFileTest, FileOfExactlyTheCapacityOpens) {
    writeBytes(path("ten.txt"), "0123456789");
    EXPECT_EQ(openReportFile(path("ten.txt"), 10), "0123456789");
}

TEST_F(ReportFileTest, ErrorNamesARelativeFileByItsFullPath) {
    const std::string relative = "kalorvis-no-such-folder/r.txt";
    try {
        openReportFile(relative);
        FAIL() << "no error";
    } catch (const ReportFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file " + (fs::current_path() / relative).string());
    }
}

// A FIFO nobody holds open at the other end must not make the program wait;
// it is refused as no report rather than read as an empty one.
TEST_F(ReportFileTest, FifoWithoutPeerNeitherHangsNorIsReplaced) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO normally blocks until the other end is opened too, so a plain open would hang
    // the test on this line or the next.
    EXPECT_THROW(openReportFile(fifo), ReportFileError);
    EXPECT_THROW(saveReportFile(fifo, "x"), ReportFileError);
    struct stat info {};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    // Still a FIFO: the save did not put a regular file in its place.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The product is 16 000 000, far above what a log of 399 samples needs at one short line each.
TEST(ReportFileCapacity, HoldsTheLongestReportManyTimesOver) {
    EXPECT_GE(kPaneCapacity, 1000u * 400u * 40u);
}

}  // namespace
}  // namespace kalorvis
