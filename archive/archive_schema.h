#pragma once

#include <cstdint>

namespace kalorvis {

// Marks an SQLite file as this program's archive ("KLRV" in the header's
// application id) and gives its layout's version (the header's user version).
inline constexpr std::int32_t kArchiveApplicationId = 0x4B4C5256;
inline constexpr std::int32_t kArchiveSchemaVersion = 2;

// Source kinds as stored.
inline constexpr int kStoredDownload = 0;
inline constexpr int kStoredImport = 1;

// The tables of a new archive (see HACKING.md, "The archive file").
extern const char* const kArchiveSchema;

// What turns an archive of format 1 into format 2 (acknowledgements keep the
// excursion's end and the limits in force); run in one transaction with the
// new user_version.
extern const char* const kArchiveMigrationFrom1;

// The tables every archive of this version holds.
inline constexpr const char* kArchiveTables[] = {"sources", "raw_transfers", "readings",
                                                 "acknowledgements", "alarms"};

}  // namespace kalorvis
