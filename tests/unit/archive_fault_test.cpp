// Files the archive must refuse or only read, and a full disk: a Polish error
// naming the file, and the file's bytes left as they were.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "archive/archive.h"
#include "archive/sha256.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// The stream is a temporary, so the file is flushed and closed when the statement ends and callers
// can hash or open it at once. Any earlier content is replaced.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Two equal hashes stand for unchanged bytes. A file that cannot be read hashes like an empty one,
// because bytesOf gives "" for it.
std::string fileHash(const std::string& path) {
    return sha256Hex(bytesOf(path));
}

// The error a call throws ("" when none), checked to name the file.
std::string errorOf(const std::function<void()>& call, const std::string& path) {
    // Only ArchiveError is caught. Any other exception goes on to GoogleTest and fails the test,
    // so a raw library error cannot pass for a proper refusal.
    try {
        call();
    } catch (const ArchiveError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find(path), std::string::npos) << text;
        return text;
    }
    return {};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each download starts at 9:00 a day after the one before and holds 399 samples ten minutes apart,
// nearly three days, so neighbours overlap. All values are 200, so the overlap merges as the same
// samples without conflicts: two downloads give 399 + 144 = 543 distinct minutes.
void addSomeDownloads(Archive& archive, int count) {
    for (int i = 0; i < count; ++i) {
        const auto transfer =
            transferFrom(3, 1 + i % 28, 9, 0, std::vector<std::int16_t>(399, 200));
        archive.addDownload(transfer, rawBytesOf(transfer), downloadedOn(2026, 3, 30));
    }
}

// The result is a valid SQLite file with a table of its own, so the refusal has to come from what
// the database holds and not from its format. Closing it here leaves the file complete before the
// test hashes it.
void makeForeignDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('zakupy');", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
}

// name becomes the end of the test's name, so it must be unique and hold letters, digits or
// underscores only. make writes the file at the given path, and messagePart is the Polish text
// expected in the error of both modes.
struct RefusedCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* messagePart;
};

class RefusedFile : public ::testing::TestWithParam<RefusedCase> {};

// The constructor itself has to throw. If it accepted the file, errorOf would return "" and the
// search for messagePart would fail.
TEST_P(RefusedFile, IsNamedAndLeftUnchangedInBothModes) {
    TempFolder folder("archive-refused");
    const std::string path = folder.path("archive.sqlite3");
    GetParam().make(path);
    const std::string before = fileHash(path);
    for (const auto mode : {Archive::Mode::ReadWrite, Archive::Mode::ReadOnly}) {
        const std::string error = errorOf([&] { Archive archive(path, mode); }, path);
        EXPECT_TRUE(contains(error, GetParam().messagePart)) << error;
    }
    EXPECT_EQ(fileHash(path), before);
    // SQLite names its write-ahead log after the database with -wal added; none may stay beside a
    // refused file.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFile,
    ::testing::Values(RefusedCase{"ForeignSqliteDatabase", makeForeignDatabase, "innego programu"},
                      RefusedCase{"TextFile",
                                  [](const std::string& path) {
                                      // The text is far longer than SQLite's 100-byte header, so
                                      // it is refused for its content and not for being short.
                                      std::string text(5000, 'x');
                                      text += "\n21,5 °C\n";
                                      writeBytes(path, text);
                                  },
                                  "nie jest archiwum"},
                      RefusedCase{"EmptyFile",
                                  [](const std::string& path) { writeBytes(path, ""); },
                                  "nie jest archiwum"},
                      RefusedCase{"TruncatedArchive",
                                  [](const std::string& path) {
                                      {
                                          // The inner scope closes the archive before the file is
                                          // cut, so no open connection can write to it afterwards.
                                          Archive archive(path);
                                          addSomeDownloads(archive, 20);
                                      }
                                      // Half the file still has its whole header, so it is
                                      // recognised as an archive and reported as damaged, not as
                                      // some other kind of file.
                                      std::filesystem::resize_file(
                                          path, std::filesystem::file_size(path) / 2);
                                  },
                                  "uszkodzone"},
                      RefusedCase{"ArchiveCutInsideItsHeader",
                                  [](const std::string& path) {
                                      { Archive archive(path); }
                                      // 60 bytes end inside the 100-byte header, so nothing
                                      // identifies the file any more and it gets the same message
                                      // as plain text.
                                      std::filesystem::resize_file(path, 60);
                                  },
                                  "nie jest archiwum"}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

TEST(DamagedArchive, IsNeverWrittenAndCheckReportsIt) {
    TempFolder folder("archive-damaged");
    const std::string path = folder.path("archive.sqlite3");
    {
        Archive archive(path);
        addSomeDownloads(archive, 20);
    }
    // Garbage over the middle of the file: pages of the tables, not the header.
    std::string bytes = bytesOf(path);
    // With more than 20000 bytes the overwritten stretch fits: for 20001 it runs from 6667 to
    // 14858, past the header and short of the end.
    ASSERT_GT(bytes.size(), 20000u);
    for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 8192; ++i) {
        // The cast keeps the low eight bits. As 131 is odd, 256 neighbouring positions get 256
        // different byte values, and the pattern needs no random source.
        bytes[i] = static_cast<char>(i * 131 + 7);
    }
    writeBytes(path, bytes);
    const std::string before = fileHash(path);

    // The error may come from opening, from check() or from the write. If the first two return
    // normally, the report must show the damage and the write must still throw.
    std::string error = errorOf(
        [&] {
            Archive archive(path);
            const IntegrityReport report = archive.check();
            EXPECT_FALSE(report.ok());
            addSomeDownloads(archive, 1);
        },
        path);
    EXPECT_TRUE(contains(error, "uszkodzone")) << error;
    EXPECT_EQ(fileHash(path), before);
}

TEST(ReadOnlyArchive, ReadsAndRefusesWritesClearly) {
    TempFolder folder("archive-read-only");
    const std::string path = folder.path("archive.sqlite3");
    std::size_t samples = 0;
    {
        Archive archive(path);
        addSomeDownloads(archive, 2);
        samples = archive.samples().size();
    }
    ::chmod(path.c_str(), 0444);
    const std::string before = fileHash(path);
    struct Opening {
        const char* name;
        Archive::Mode mode;
    };
    // Both openings meet a file without write permission: the first asks to write and has to fall
    // back to reading, the second asks only to read. Permission bits do not bind root, so the
    // first one depends on running as an ordinary user.
    for (const Opening opening : {Opening{"read-only file", Archive::Mode::ReadWrite},
                                  Opening{"read-only mode", Archive::Mode::ReadOnly}}) {
        SCOPED_TRACE(opening.name);
        Archive archive(path, opening.mode);
        EXPECT_EQ(archive.samples().size(), samples);
        EXPECT_TRUE(archive.check().ok());
        const std::string error = errorOf([&] { addSomeDownloads(archive, 1); }, path);
        EXPECT_TRUE(contains(error, "tylko do odczytu")) << error;
        EXPECT_TRUE(contains(errorOf([&] { archive.addAlarm({}); }, path), "tylko do odczytu"));
    }
    EXPECT_EQ(fileHash(path), before);
}

// SQLite puts its -wal and -shm files beside the database, which a folder with mode 0555 does not
// allow, so reading has to work without creating them. The folder gets its write permission back
// at the end because TempFolder must delete what is inside.
TEST(ReadOnlyArchive, InAReadOnlyFolderStillReads) {
    TempFolder folder("archive-read-only");
    const std::string inner = folder.path("dane");
    const std::string path = inner + "/archive.sqlite3";
    {
        Archive archive(path);
        addSomeDownloads(archive, 1);
    }
    ::chmod(inner.c_str(), 0555);
    {
        Archive archive(path);
        EXPECT_EQ(archive.samples().size(), 399u);
        EXPECT_TRUE(
            contains(errorOf([&] { addSomeDownloads(archive, 1); }, path), "tylko do odczytu"));
    }
    ::chmod(inner.c_str(), 0755);
}

// The folder "brak" is missing as well. Opening to write would create both, as the NewArchive test
// shows; opening to read must report the absence and create nothing.
TEST(ReadOnlyArchive, MissingFileIsNotCreatedForReading) {
    TempFolder folder("archive-missing");
    const std::string path = folder.path("brak/archive.sqlite3");
    EXPECT_TRUE(contains(errorOf([&] { Archive archive(path, Archive::Mode::ReadOnly); }, path),
                         "nie istnieje"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FullDisk, RollsBackTheWholeDownloadWithAClearError) {
    TempFolder folder("archive-full");
    const std::string path = folder.path("archive.sqlite3");
    Archive archive(path);
    addSomeDownloads(archive, 1);
    archive.limitPages(40);
    std::string error;
    std::size_t kept = 0;
    // The loop ends at the first error, and kept is the count from just before that attempt. Day,
    // hour, value and year vary with i so that the archive keeps growing: i = 30 gives 3 April
    // 2027, 6:00, value 30.
    for (int i = 0; i < 200 && error.empty(); ++i) {
        kept = archive.downloads().size();
        const auto transfer =
            transferFrom(4, 1 + i % 28, i % 24, 0, std::vector<std::int16_t>(399, std::int16_t(i)));
        error = errorOf(
            [&] {
                archive.addDownload(transfer, rawBytesOf(transfer),
                                    downloadedOn(2026 + i / 28, 4, 30));
            },
            path);
    }
    // If all 200 downloads fitted, error would still be empty and the test stops here.
    ASSERT_TRUE(contains(error, "Brak miejsca na dysku")) << error;
    EXPECT_EQ(archive.downloads().size(), kept);
    // Only added samples bring a new minute; conflicts do not. The sum therefore matches samples()
    // only if the failed download left no samples behind.
    std::size_t samples = 0;
    for (const DownloadRecord& d : archive.downloads()) samples += std::size_t(d.counts.added);
    EXPECT_EQ(archive.samples().size(), samples);
    EXPECT_TRUE(archive.check().ok());

    // After the failure the archive still takes what fits.
    EXPECT_NO_THROW(archive.addAcknowledgement({}));
}

TEST(NewArchive, IsCreatedWithItsFolderAndReopened) {
    TempFolder folder("archive-new");
    const std::string path = folder.path("x/y/archive.sqlite3");
    { Archive archive(path); }
    EXPECT_TRUE(std::filesystem::exists(path));
    Archive again(path);
    EXPECT_TRUE(again.samples().empty());
    EXPECT_TRUE(again.check().ok());
    // No temporary file left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(folder.path("x/y"))) {
        ++files;
    }
    EXPECT_LE(files, 3);  // the archive, and its -wal and -shm while open
}

TEST(DefaultPath, FollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The value is copied because the pointer from getenv may no longer hold it after setenv or
    // unsetenv.
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/srv/dane", 1);
    EXPECT_EQ(Archive::defaultPath(), "/srv/dane/kalorvis/archive.sqlite3");
    ::unsetenv("XDG_DATA_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : ".";
    EXPECT_EQ(Archive::defaultPath(), home + "/.local/share/kalorvis/archive.sqlite3");
    if (saved) ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
}

// The inputs cover different padding: an empty message, a short one, 56 bytes, where the padding
// spills into a second 64-byte block, and a million bytes, which fill exactly 15625 blocks and
// leave the padding a block of its own.
TEST(Sha256, MatchesTheStandardVectors) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace kalorvis
