#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kalorvis {

// Marks an SQLite file as this program's archive ("KLRV" in the header's
// application id) and gives its layout's version (the header's user version).
inline constexpr std::int32_t kArchiveApplicationId = 0x4B4C5256;
inline constexpr std::int32_t kArchiveSchemaVersion = 5;

// Source kinds as stored: a download, an imported file, and the records of
// one room given to another (Archive::giveRecords).
inline constexpr int kStoredDownload = 0;
inline constexpr int kStoredImport = 1;
inline constexpr int kStoredGift = 2;

// The tables of a new archive, with its first room (see HACKING.md, "The
// archive file").
std::string archiveSchema();

// What turns an archive of format 1 into format 2 (acknowledgements keep the
// excursion's end and the limits in force); run in one transaction with the
// new user_version.
extern const char* const kArchiveMigrationFrom1;

// One named step of a migration (the name is what a test may stop at) and,
// where it copies rows, a query counting the rows it lost: anything but 0
// undoes the migration.
struct MigrationStep {
    const char* name;
    std::string sql;
    std::string rowsLostQuery;
};
// What turns an archive of format 2 into format 3 (rooms; everything into
// the first one), in steps run in order inside one transaction, the last
// one setting the new user_version. Needs legacy_alter_table on, so that
// renaming the old tables leaves the references of raw_transfers alone.
std::span<const MigrationStep> archiveMigrationFrom2();

// What turns an archive of format 3 into format 4 (watch periods and the
// alarms raised for what logs brought: new tables, nothing copied), run
// after the steps above in the same transaction.
std::span<const MigrationStep> archiveMigrationFrom3();

// What turns an archive of format 4 into format 5 (who keeps each watch
// period, and each room's latest live reading), run after the steps above
// in the same transaction.
std::span<const MigrationStep> archiveMigrationFrom4();

// Views that show an archive of format 1 to 4 in the layout of this one (all
// in the first room; format 3 only lacks the tables of format 4, shown
// empty; format 4 the watchers of its watch periods and the latest readings), in the connection's
// temporary schema: an archive that is only read is read as it lies, by the same queries.
// formatVersion 1 lacks the acknowledgements' end and limits.
std::string olderFormatViews(std::int32_t formatVersion);
extern const char* const kDropOlderFormatViews;

// The tables every archive of this version holds (format 1 and 2 lack the
// last ones).
inline constexpr const char* kArchiveTables[] = {"sources", "raw_transfers", "readings",
                                                 "acknowledgements", "alarms"};

}  // namespace kalorvis
