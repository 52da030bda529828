#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_types.h"

namespace kalorvis {

// The Polish sentences of archive errors, each naming the file.
std::string archiveNotSqliteText(std::string_view path);
std::string archiveForeignText(std::string_view path);
std::string archiveNewerText(std::string_view path, int version, int known);
// An archive brought from an earlier format, and the copy of its old file.
std::string archiveMigratedText(std::string_view path, int from, int to, std::string_view copy);
// Another room of the archive has that name.
std::string roomNameTakenText(std::string_view path, std::string_view name);
// No room of that number, or no download kept aside of that number.
std::string noSuchRoomText(std::string_view path, std::int64_t room);
std::string noHeldDownloadText(std::string_view path, std::int64_t sourceId);
std::string archiveDamagedText(std::string_view path, std::string_view detail);
std::string archiveMissingText(std::string_view path);
std::string archiveCannotCreateText(std::string_view path, std::string_view reason);
std::string archiveCannotOpenText(std::string_view path, std::string_view reason);
// Without a reason: the explanation below it says why.
std::string archiveCannotCreateText(std::string_view path);
std::string archiveCannotOpenText(std::string_view path);
std::string archiveDanglingLinkText(std::string_view path, std::string_view target);
std::string archiveReadOnlyText(std::string_view path);
std::string archiveFullText(std::string_view path);
std::string archiveBusyText(std::string_view path);
std::string archiveFailureText(std::string_view path, std::string_view reason);
std::string backupFailedText(std::string_view target, std::string_view reason);
std::string reportWithoutRowsText(std::string_view fileName);

// What merging one download or file did, the same on the command line and in
// the window: "nowe: 12, te same: 387, sprzeczne: 0".
std::string mergeCountsText(const MergeCounts& counts);

// A download kept aside (MergeCounts::heldAside), the same on the command
// line and in the window: why, and the room it seems to belong to (its
// display name) when one matches.
std::string heldAsideText(const std::optional<std::string>& seemsToBelongTo);

// A file offered for import that is the archive itself (or its side file).
inline constexpr const char* kArchiveItselfText = "to jest plik archiwum, nie raport";

}  // namespace kalorvis
