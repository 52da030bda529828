#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

struct sqlite3;

namespace kalorvis {

// Archive::backupTo's copy of the archive at archivePath, read through the
// connection source (a snapshot in one read transaction of it).
void copyArchive(sqlite3* source, const std::string& archivePath, const std::string& target);

// The daily copies of the archive kept in a folder chosen by the user (a USB
// stick, a network share): one file a day, named by its local date, the
// newest `keep` of them kept.

// "kalorvis-archiwum-2026-12-16.sqlite3".
std::string dailyBackupName(int year, int month, int day);

// The local day (days since 1970-01-01) in a daily copy's name; nullopt for
// any other name, so no file the program did not name that way is touched.
std::optional<std::int64_t> dailyBackupDay(std::string_view name);

// The names among names to remove so that the newest keep daily copies stay
// (other names are never chosen), oldest first.
std::vector<std::string> dailyBackupsToRemove(std::vector<std::string> names, int keep);

struct DailyBackupResult {
    std::string file;                  // the copy written
    std::vector<std::string> removed;  // older copies removed (names)
};

// Writes today's copy into folder (replacing an earlier copy of the same
// day), then removes the oldest daily copies beyond keep. The folder is not
// created: a stick that is not plugged in is an error, not a new folder on
// the mount point. Throws ArchiveError (Polish, naming the copy or folder).
DailyBackupResult makeDailyBackup(const Archive& archive, const std::string& folder, int year,
                                  int month, int day, int keep);

}  // namespace kalorvis
