// Opening, creating and refusing archive files; the transaction frame.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "archive/archive_files.h"
#include "archive/archive_impl.h"
#include "archive/archive_messages.h"
#include "archive/archive_schema.h"
#include "archive/sqlite_reason.h"
#include "report/file_failure_text.h"

namespace kalorvis {
namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

std::uint32_t bigEndian(const std::array<unsigned char, kHeaderSize>& h, std::size_t at,
                        int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | h[at + std::size_t(i)];
    return value;
}

// "file:" URI of a path, for SQLite's URI parameters.
std::string fileUri(const std::string& path, std::string_view parameters) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789abcdef";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    uri += parameters;
    return uri;
}

// Reads the file's first bytes and refuses anything that is not a whole
// archive of ours, before anything is read or written through SQLite. The
// bytes are read through SQLite's own descriptor of the file: opening and
// closing another one would drop every POSIX lock this process holds on the
// file (a second connection's), letting another program write over them.
// Returns the archive's format (the header's user version).
std::int32_t checkHeader(sqlite3* db, const std::string& path) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        throw ArchiveError(archiveCannotOpenText(path, "brak dostępu do pliku"));
    }
    std::array<unsigned char, kHeaderSize> header{};
    // SQLITE_IOERR_SHORT_READ fills the rest with zeros: a short file then
    // fails the magic or the size check below.
    const int readRc = file->pMethods->xRead(file, header.data(), int(kHeaderSize), 0);
    sqlite3_int64 fileSize = 0;
    const bool sizeOk = file->pMethods->xFileSize(file, &fileSize) == SQLITE_OK;
    if ((readRc != SQLITE_OK && readRc != SQLITE_IOERR_SHORT_READ) ||
        (sizeOk && fileSize < sqlite3_int64(kHeaderSize)) ||
        std::string_view(reinterpret_cast<const char*>(header.data()), kSqliteMagic.size()) !=
            kSqliteMagic) {
        throw ArchiveError(archiveNotSqliteText(path));
    }
    if (std::int32_t(bigEndian(header, 68, 4)) != kArchiveApplicationId) {
        throw ArchiveError(archiveForeignText(path));
    }
    const auto version = std::int32_t(bigEndian(header, 60, 4));
    if (version > kArchiveSchemaVersion) {
        throw ArchiveError(archiveNewerText(path, version, kArchiveSchemaVersion));
    }
    if (version < 1) throw ArchiveError(archiveDamagedText(path, "brak numeru formatu"));

    // A file shorter than its header says was cut off. Only while no
    // write-ahead log lies beside it: a checkpoint in progress may lengthen
    // the file after its header.
    std::uint64_t pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    const std::uint32_t changeCounter = bigEndian(header, 24, 4);
    const std::uint64_t pageCount = bigEndian(header, 28, 4);
    const std::uint32_t validFor = bigEndian(header, 92, 4);
    struct stat walInfo {};
    const bool walBeside = ::stat((path + "-wal").c_str(), &walInfo) == 0;
    if (sizeOk && !walBeside && validFor == changeCounter &&
        pageCount * pageSize > std::uint64_t(fileSize)) {
        throw ArchiveError(archiveDamagedText(path, "plik jest krótszy niż zapisana w nim baza"));
    }
    return version;
}

// A new archive is made whole under a temporary name and only then given its
// name, so that no other program ever sees half an archive.
void createArchive(const std::string& path) {
    const std::string folder = folderOf(path);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw ArchiveError(archiveCannotCreateText(path),
                           fileFailureExplanation(FileAction::Create, error.value()));
    }

    std::string temporary = path + ".nowe-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        throw ArchiveError(archiveCannotCreateText(path),
                           fileFailureExplanation(FileAction::Create, errno));
    }
    ::close(fd);

    auto removeTemporary = [&] { removeWithSideFiles(temporary); };
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::string setUp = "PRAGMA synchronous=FULL; BEGIN; PRAGMA application_id=" +
                              std::to_string(kArchiveApplicationId) +
                              "; PRAGMA user_version=" + std::to_string(kArchiveSchemaVersion) +
                              ";" + archiveSchema() + "COMMIT; PRAGMA journal_mode=WAL;";
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, setUp.c_str(), nullptr, nullptr, nullptr);
    const std::string reason = sqliteReasonText(rc);
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_ERROR;
    if (rc != SQLITE_OK) {
        removeTemporary();
        throw ArchiveError(archiveCannotCreateText(path, reason));
    }
    // link() never replaces: an archive another program made meanwhile wins.
    if (::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        const int linkError = errno;
        removeTemporary();
        throw ArchiveError(archiveCannotCreateText(path),
                           fileFailureExplanation(FileAction::Create, linkError));
    }
    removeTemporary();
    syncFolder(folder);
}

// Writable for us, and not marked read-only for everyone: a file or folder
// without any write permission is left alone even by root.
bool writable(const std::string& path) {
    struct stat info {};
    return ::access(path.c_str(), W_OK) == 0 && ::stat(path.c_str(), &info) == 0 &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool folderWritable(const std::string& path) {
    return writable(folderOf(path));
}

// No write permission for anyone on the file itself.
bool writeProtected(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

ArchiveFile::ArchiveFile(std::string p, Archive::Mode mode) : path(std::move(p)) {
    fail = [this](int code) { raise(code); };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // Neither read nor made through a link to nowhere: the user
            // meant a file that is not there.
            std::error_code ignored;
            const auto target = std::filesystem::read_symlink(path, ignored);
            throw ArchiveError(archiveDanglingLinkText(path, target.string()));
        }
        if (error != ENOENT) {
            throw ArchiveError(archiveCannotOpenText(path),
                               fileFailureExplanation(FileAction::Open, error));
        }
        if (mode == Archive::Mode::ReadOnly) throw ArchiveError(archiveMissingText(path));
        createArchive(path);
    } else if (!S_ISREG(info.st_mode)) {
        // A folder, a FIFO or a device is no archive (and a FIFO would block).
        throw ArchiveError(
            archiveCannotOpenText(path),
            fileFailureExplanation(FileAction::Create,
                                   S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile));
    }

    // Where we may write the file and its folder, the connection is opened
    // for writing even in ReadOnly mode (which then only refuses writes,
    // with query_only besides): a read-only connection to a WAL archive
    // leaves -wal and -shm files behind that it cannot remove, while one
    // that may write takes part in SQLite's housekeeping, so the last
    // connection to close removes them as it does for any writer.
    const bool connectionMayWrite = writable(path) && folderWritable(path);
    readOnly = mode == Archive::Mode::ReadOnly || !connectionMayWrite;
    const bool walMissing = ::access((path + "-wal").c_str(), F_OK) != 0;
    // With no write-ahead log beside it, nobody has the archive open. Where
    // nobody may write it again (a folder nobody may write, so no log can
    // appear; or a file without any write permission, which no program of
    // ours writes) the file is read as it lies, and no side file is made.
    // Anywhere else a writer may come, and reading goes through SQLite's
    // shared memory beside the file as usual.
    const bool immutable = readOnly && !connectionMayWrite && walMissing &&
                           (!folderWritable(path) || writeProtected(path));
    const std::string name = fileUri(path, immutable ? "?immutable=1" : "");
    const int flags = (connectionMayWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string reason = sqliteReasonText(rc);
        sqlite3_close(db);
        db = nullptr;
        throw ArchiveError(archiveCannotOpenText(path, reason));
    }
    try {
        formatVersion = checkHeader(db, path);
        sqlite3_extended_result_codes(db, 0);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // FULL: a commit returns only once its write-ahead log frames are on
        // the disk, so a committed download survives a power cut too.
        if (connectionMayWrite) exec("PRAGMA synchronous=FULL");
        std::string names;
        std::int64_t expected = 0;
        for (const char* table : kArchiveTables) {
            names += names.empty() ? "'" : ",'";
            names += table;
            names += "'";
            ++expected;
        }
        if (formatVersion >= 3) {
            names += ",'rooms','held_samples'";
            expected += 2;
        }
        if (formatVersion >= 4) {
            names += ",'watch_periods','raised_findings'";
            expected += 2;
        }
        if (formatVersion >= 5) {
            names += ",'latest_readings'";
            expected += 1;
        }
        const auto found =
            scalar("SELECT count(*) FROM main.sqlite_master WHERE type='table' AND name IN (" +
                   names + ")");
        if (found != expected) {
            throw ArchiveError(archiveDamagedText(path, "brakuje tabel archiwum"));
        }
        // An archive of an earlier format opened for writing is migrated
        // now. A damaged or busy one stays in its format and is read as it
        // is, through views in this connection's temporary schema; what
        // writes migrates first (and fails with the reason).
        if (formatVersion < kArchiveSchemaVersion && !readOnly) {
            try {
                requireWritable();
                migrate();
            } catch (const ArchiveError&) {
            }
        }
        if (formatVersion < kArchiveSchemaVersion) exec(olderFormatViews(formatVersion).c_str());
        if (readOnly && connectionMayWrite) exec("PRAGMA query_only=1");
    } catch (...) {
        sqlite3_close(db);
        db = nullptr;
        throw;
    }
}

ArchiveFile::~ArchiveFile() {
    sqlite3_close(db);
}

void ArchiveFile::raise(int code) const {
    const std::string reason = sqliteReasonText(code);
    switch (code & 0xff) {
        case SQLITE_FULL:
            throw ArchiveError(archiveFullText(path));
        case SQLITE_READONLY:
            throw ArchiveError(archiveReadOnlyText(path));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw ArchiveBusyError(archiveBusyText(path));
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            throw ArchiveError(
                archiveDamagedText(path, "SQLite nie może go odczytać (" + reason + ")"));
        default:
            throw ArchiveError(archiveFailureText(path, reason));
    }
}

void ArchiveFile::exec(const char* sql) const {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) raise(rc);
}

std::int64_t ArchiveFile::scalar(std::string_view sql) const {
    auto query = statement(sql);
    return query.step() ? query.integer(0) : 0;
}

void ArchiveFile::requireWritable() {
    if (readOnly) throw ArchiveError(archiveReadOnlyText(path));
    if (checkedForWriting) return;
    // A damaged file is never written: SQLite's quick check before the first
    // write of this object (reading alone does not need it).
    auto quickCheck = statement("PRAGMA quick_check");
    while (quickCheck.step()) {
        const std::string finding = quickCheck.text(0);
        if (finding != "ok") throw ArchiveError(archiveDamagedText(path, "SQLite: " + finding));
    }
    checkedForWriting = true;
}

void ArchiveFile::begin() {
    exec("BEGIN IMMEDIATE");
}

void ArchiveFile::commit() {
    exec("COMMIT");
    ++commits;
}

void ArchiveFile::rollback() noexcept {
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

Archive::Archive(const std::string& path, Mode mode) : impl_(std::make_unique<Impl>(path, mode)) {}

Archive::~Archive() = default;

const std::string& Archive::path() const {
    return impl_->path;
}

bool Archive::isOwnFile(const std::string& candidate) const {
    return isFileOfArchive(impl_->path, candidate);
}

void Archive::limitPages(std::int64_t pages) {
    impl_->exec(("PRAGMA max_page_count=" + std::to_string(pages)).c_str());
}

std::string Archive::defaultPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (dataHome && *dataHome && std::filesystem::path(dataHome).is_absolute()) {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
    }
    return (base / "kalorvis" / "archive.sqlite3").string();
}

}  // namespace kalorvis
