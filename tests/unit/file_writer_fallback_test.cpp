// Saving where the folder takes no new file: the temporary file or the
// rename is refused, yet the report itself may be writable. The refusals are
// made by a wrapper around the real calls, since the tests run as root.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "report/atomic_file_writer.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

namespace fs = std::filesystem;

// The system's calls, with the refusals a test asks for.
class RefusingCalls final : public FileSystemCalls {
  public:
    int createError = 0;       // errno for creating a new file, 0: allowed
    int renameError = 0;       // errno for a rename, 0: allowed
    int writeTargetError = 0;  // errno for opening an existing file for writing

    int open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_CREAT) != 0 && createError != 0) return fail(createError);
        if ((flags & O_CREAT) == 0 && (flags & O_ACCMODE) != O_RDONLY && writeTargetError != 0)
            return fail(writeTargetError);
        return systemFileCalls().open(path, flags, mode);
    }
    int rename(const char* from, const char* to) override {
        if (renameError != 0) return fail(renameError);
        return systemFileCalls().rename(from, to);
    }

  private:
    static int fail(int error) {
        errno = error;
        return -1;
    }
};

struct RefusalCase {
    const char* name;
    int createError;
    int renameError;
    int writeTargetError;
    bool fileExists;
    WriteFailure expected;
    bool writtenInPlace;  // the same file (inode) now holds the new bytes
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusingFolder : public ::testing::TestWithParam<RefusalCase> {
  protected:
    static std::string bytesOf(const fs::path& file) { return testing_support::bytesOf(file); }
    static ino_t inodeOf(const fs::path& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    testing_support::TempFolder folder_{"kalorvis-refusing"};
    const fs::path& dir_ = folder_.dir();
};

TEST_P(RefusingFolder, WritesInPlaceOnlyWhereTheSafeWayIsBarred) {
    const RefusalCase& c = GetParam();
    const fs::path report = dir_ / "raport.txt";
    const std::string old = "the older, longer report\r\n";
    if (c.fileExists) {
        std::ofstream(report, std::ios::binary) << old;
        ASSERT_EQ(::chmod(report.c_str(), 0640), 0);
    }
    const ino_t before = inodeOf(report);

    RefusingCalls calls;
    calls.createError = c.createError;
    calls.renameError = c.renameError;
    calls.writeTargetError = c.writeTargetError;
    EXPECT_EQ(writeWholeFile(report.string(), "new\r\n", calls), c.expected);

    if (c.expected == WriteFailure::None) {
        EXPECT_EQ(bytesOf(report), "new\r\n");
        EXPECT_EQ(inodeOf(report) == before, c.writtenInPlace);
        struct stat info {};
        ASSERT_EQ(::stat(report.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    } else if (c.fileExists) {
        EXPECT_EQ(bytesOf(report), old);
    } else {
        EXPECT_FALSE(fs::exists(report));
    }
    // No temporary file is left behind in any case.
    const auto entries = std::distance(fs::directory_iterator(dir_), {});
    EXPECT_EQ(entries, c.fileExists ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusingFolder,
    ::testing::Values(
        RefusalCase{"NothingRefusedReplacesTheFileSafely", 0, 0, 0, true, WriteFailure::None,
                    false},
        RefusalCase{"FolderDeniesNewFiles", EACCES, 0, 0, true, WriteFailure::None, true},
        RefusalCase{"FolderForbidsNewFiles", EPERM, 0, 0, true, WriteFailure::None, true},
        RefusalCase{"FolderIsReadOnly", EROFS, 0, 0, true, WriteFailure::None, true},
        RefusalCase{"StickyFolderRefusesTheRename", 0, EPERM, 0, true, WriteFailure::None, true},
        RefusalCase{"RenameDenied", 0, EACCES, 0, true, WriteFailure::None, true},
        RefusalCase{"FileNotWritableEither", EACCES, 0, EACCES, true, WriteFailure::CannotCreate,
                    false},
        RefusalCase{"FullFolderIsNoReasonToWriteInPlace", ENOSPC, 0, 0, true,
                    WriteFailure::CannotCreate, false},
        RefusalCase{"RenameOntoAnotherDeviceIsNoReasonEither", 0, EXDEV, 0, true,
                    WriteFailure::CannotCreate, false},
        RefusalCase{"NoFileToWriteInPlace", EACCES, 0, 0, false, WriteFailure::CannotCreate,
                    false}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

}  // namespace
}  // namespace kalorvis
