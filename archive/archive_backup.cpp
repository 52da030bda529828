// A consistent copy of the archive, written whole or not at all; the daily
// copies in a folder.
#include "archive/archive_backup.h"
#include "archive/sqlite_reason.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "archive/archive_files.h"
#include "archive/archive_impl.h"
#include "archive/archive_messages.h"
#include "archive/archive_schema.h"
#include "report/chart_data.h"
#include "report/file_failure_text.h"

namespace kalorvis {
namespace {

constexpr std::string_view kDailyPrefix = "kalorvis-archiwum-";
constexpr std::string_view kDailySuffix = ".sqlite3";
// How long a copy waits for a lock it cannot get at once (a recovery after a
// crash of another program), in steps.
constexpr int kBusyRetries = 50;
constexpr int kBusyPauseMs = 100;
// A copy is written under the target's name, ".kopia-" and mkstemp's six
// letters or digits, and renamed when whole.
constexpr std::string_view kTemporaryInfix = ".kopia-";
constexpr std::size_t kTemporaryTailLength = 6;
// A temporary of ours this much older than the one a new copy just made was
// left by a copy that was killed: no copy runs that long. Both times are the
// folder's file system's own, so a share's clock that differs from ours does
// not matter.
constexpr std::int64_t kStaleTemporarySeconds = 60 * 60;

// The name the temporary called name was to get; empty when name is no
// temporary of ours.
std::string_view temporaryTarget(std::string_view name) {
    if (name.size() <= kTemporaryInfix.size() + kTemporaryTailLength) return {};
    const std::size_t infixAt = name.size() - kTemporaryTailLength - kTemporaryInfix.size();
    if (name.substr(infixAt, kTemporaryInfix.size()) != kTemporaryInfix) return {};
    for (const char c : name.substr(name.size() - kTemporaryTailLength)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return {};
    }
    return name.substr(0, infixAt);
}

// Removes the temporaries that copies to target (and, for a daily copy, to
// any daily copy) killed mid-copy left beside it, when older than fresh (the
// temporary of the copy starting now) by kStaleTemporarySeconds.
void removeStaleTemporaries(const std::string& target, const struct stat& fresh) {
    const std::string folder = folderOf(target);
    const std::string targetName = std::filesystem::path(target).filename().string();
    const bool daily = dailyBackupDay(targetName).has_value();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const std::string_view wouldBe = temporaryTarget(name);
        if (wouldBe.empty() || !(wouldBe == targetName || (daily && dailyBackupDay(wouldBe))))
            continue;
        const std::string path = entry.path().string();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (info.st_mtim.tv_sec + kStaleTemporarySeconds < fresh.st_mtim.tv_sec)
            removeWithSideFiles(path);
    }
}

// Whether the file at path starts like an archive of ours. The file is not
// the archive this process has open (checked before), so reading it through
// a descriptor of our own drops no lock.
bool looksLikeOurArchive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::array<unsigned char, 100> header{};
    const ssize_t got = ::read(fd, header.data(), header.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(header.size())) return false;
    if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) return false;
    std::int32_t id = 0;
    for (int i = 68; i < 72; ++i)
        id = static_cast<std::int32_t>(std::uint32_t(id) << 8 | header[std::size_t(i)]);
    return id == kArchiveApplicationId;
}

// Why an existing target may not be replaced; empty when it may.
std::string refusalOf(const std::string& archivePath, const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) return {};
    if (isFileOfArchive(archivePath, target)) return "to jest samo archiwum";
    if (!S_ISREG(info.st_mode)) return "to nie jest zwykły plik";
    if (!looksLikeOurArchive(target))
        return "plik istnieje i nie jest kopią archiwum pomiarów; pozostawiono go bez zmian";
    struct stat wal {};
    if (::stat((target + "-wal").c_str(), &wal) == 0)
        return "istniejąca kopia jest otwarta przez inny program; pozostawiono ją bez zmian";
    return {};
}

// Why the system refused, as the program's file errors say it ("brak
// miejsca na dysku: ...").
std::string systemReason(int error) {
    std::string text = fileFailureExplanation(FileAction::Create, error);
    if (text.empty()) return std::strerror(error);
    if (text.front() >= 'A' && text.front() <= 'Z') text.front() = char(text.front() - 'A' + 'a');
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string sqliteReason(sqlite3* db, int rc) {
    // The connection's own code where there is one: it may be more precise.
    return sqliteReasonText(db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errcode(db) : rc);
}

}  // namespace

void Archive::backupTo(const std::string& target) const {
    copyArchive(impl_->db, impl_->path, target);
}

void copyArchive(sqlite3* source, const std::string& archivePath, const std::string& target) {
    if (const std::string why = refusalOf(archivePath, target); !why.empty())
        throw ArchiveError(backupFailedText(target, why));

    std::string temporary = target + std::string(kTemporaryInfix) + "XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw ArchiveError(backupFailedText(target, systemReason(errno)));
    struct stat fresh {};
    const bool stamped = ::fstat(fd, &fresh) == 0;
    ::close(fd);
    // Before the copy: a stick filled by a killed copy's leftovers has room again.
    if (stamped) removeStaleTemporaries(target, fresh);

    sqlite3* copy = nullptr;
    std::string failure;
    int rc = sqlite3_open_v2(temporary.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // FULL: the copy's pages are on the disk before it gets its name.
        rc = sqlite3_exec(copy, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // One step copies every page inside one read transaction of the
        // archive: a consistent snapshot, while WAL lets writers go on.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            for (int attempt = 0;; ++attempt) {
                rc = sqlite3_backup_step(backup, -1);
                if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || attempt >= kBusyRetries) break;
                sqlite3_sleep(kBusyPauseMs);
            }
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    if (rc == SQLITE_OK) {
        // The copy read back before it gets its name.
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(copy, "PRAGMA quick_check", -1, &check, nullptr);
        while (rc == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW) {
            const auto* finding = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (!finding || std::strcmp(finding, "ok") != 0) {
                failure =
                    std::string("kopia nie przeszła sprawdzenia: ") + (finding ? finding : "?");
                break;
            }
        }
        sqlite3_finalize(check);
    }
    if (rc != SQLITE_OK && failure.empty()) failure = sqliteReason(copy, rc);
    if (sqlite3_close(copy) != SQLITE_OK && failure.empty()) failure = "nie można zamknąć kopii";
    if (failure.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
        failure = systemReason(errno);
    if (!failure.empty()) {
        removeWithSideFiles(temporary);
        throw ArchiveError(backupFailedText(target, failure));
    }
    syncFolder(folderOf(target));
}

std::string dailyBackupName(int year, int month, int day) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    return std::string(kDailyPrefix) + date + std::string(kDailySuffix);
}

std::optional<std::int64_t> dailyBackupDay(std::string_view name) {
    constexpr std::size_t kDateLength = 10;  // 2026-12-16
    if (name.size() != kDailyPrefix.size() + kDateLength + kDailySuffix.size() ||
        !name.starts_with(kDailyPrefix) || !name.ends_with(kDailySuffix))
        return std::nullopt;
    const std::string_view date = name.substr(kDailyPrefix.size(), kDateLength);
    int fields[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int f = 0; f < 3; ++f) {
        const std::size_t width = f == 0 ? 4 : 2;
        for (std::size_t i = 0; i < width; ++i, ++at) {
            const char c = date[at];
            if (c < '0' || c > '9') return std::nullopt;
            fields[f] = fields[f] * 10 + (c - '0');
        }
        if (f < 2 && date[at++] != '-') return std::nullopt;
    }
    const SampleTime day{fields[0], fields[1], fields[2], 0, 0};
    if (day.month < 1 || day.month > 12 || day.day < 1) return std::nullopt;
    const std::int64_t minutes = minutesSinceEpoch(day);
    // A day the month does not have (2026-02-30) comes back as another date.
    const SampleTime back = timeAtMinutes(minutes);
    if (back.year != day.year || back.month != day.month || back.day != day.day)
        return std::nullopt;
    return minutes / (24 * 60);
}

std::vector<std::string> dailyBackupsToRemove(std::vector<std::string> names, int keep) {
    std::vector<std::pair<std::int64_t, std::string>> copies;
    for (std::string& name : names)
        if (const auto day = dailyBackupDay(name)) copies.emplace_back(*day, std::move(name));
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> remove;
    const std::size_t kept = static_cast<std::size_t>(std::max(keep, 1));
    for (std::size_t i = 0; i + kept < copies.size(); ++i) remove.push_back(copies[i].second);
    return remove;
}

DailyBackupResult makeDailyBackup(const Archive& archive, const std::string& folder, int year,
                                  int month, int day, int keep) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        const int error = errno;
        throw ArchiveError(backupFailedText(
            folder, error == ENOENT ? "nie ma takiego folderu" : systemReason(error)));
    }
    if (!S_ISDIR(info.st_mode)) throw ArchiveError(backupFailedText(folder, "to nie jest folder"));
    DailyBackupResult result;
    result.file = (std::filesystem::path(folder) / dailyBackupName(year, month, day)).string();
    archive.backupTo(result.file);

    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kindError;
        // Only regular files, never a link followed to somewhere else.
        if (entry.is_regular_file(kindError) && !entry.is_symlink(kindError))
            names.push_back(entry.path().filename().string());
    }
    for (const std::string& name : dailyBackupsToRemove(std::move(names), keep)) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        if (archive.isOwnFile(path)) continue;
        if (::unlink(path.c_str()) == 0) result.removed.push_back(name);
    }
    syncFolder(folder);
    return result;
}

}  // namespace kalorvis
