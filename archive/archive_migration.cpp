// Bringing an archive of an earlier format to this one: a copy of the old
// file beside it first, then every step in one transaction.
#include "archive/archive_migration.h"

#include <atomic>

#include "archive/archive_backup.h"
#include "archive/archive_impl.h"
#include "archive/archive_messages.h"
#include "archive/archive_schema.h"

namespace kalorvis {
namespace {

std::atomic<MigrationStepHook> stepHook{nullptr};

void reached(const char* step) {
    if (const MigrationStepHook hook = stepHook.load()) hook(step);
}

// ALTER TABLE ... RENAME rewrites the references of other tables unless
// legacy_alter_table is on; raw_transfers must keep naming "sources".
class LegacyRenames {
  public:
    explicit LegacyRenames(const ArchiveFile& file) : file_(file) {
        file_.exec("PRAGMA legacy_alter_table=ON");
    }
    ~LegacyRenames() {
        sqlite3_exec(file_.db, "PRAGMA legacy_alter_table=OFF", nullptr, nullptr, nullptr);
    }
    LegacyRenames(const LegacyRenames&) = delete;
    LegacyRenames& operator=(const LegacyRenames&) = delete;

  private:
    const ArchiveFile& file_;
};

}  // namespace

std::string migrationCopyPath(const std::string& archivePath, int version) {
    constexpr std::string_view kEnding = ".sqlite3";
    const std::string tail = ".format-" + std::to_string(version) + std::string(kEnding);
    if (archivePath.size() > kEnding.size() && archivePath.ends_with(kEnding))
        return archivePath.substr(0, archivePath.size() - kEnding.size()) + tail;
    return archivePath + tail;
}

void setMigrationStepHook(MigrationStepHook hook) {
    stepHook.store(hook);
}

// The old format is copied while this connection holds the write lock, so
// the copy is exactly what is migrated: read by a second connection of this
// process (SQLite's own, which keeps the locks of the first), as WAL lets a
// reader read beside a writer. The steps run in one transaction: a kill at
// any moment leaves the old archive whole or the new one. An archive another
// program migrated meanwhile leaves nothing to do.
void ArchiveFile::migrate() {
    if (formatVersion >= kArchiveSchemaVersion) return;
    exec(kDropOlderFormatViews);
    std::string note;
    migrating = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{migrating};
    try {
        transaction([&] {
            const auto version = std::int32_t(scalar("PRAGMA main.user_version"));
            if (version >= kArchiveSchemaVersion) return;
            const std::string copy = migrationCopyPath(path, version);
            copyThroughSecondConnection(copy);
            reached("copied");
            const LegacyRenames legacy(*this);
            if (version < 2) {
                exec(kArchiveMigrationFrom1);
                reached("format 2");
            }
            const auto run = [&](std::span<const MigrationStep> steps) {
                for (const MigrationStep& step : steps) {
                    exec(step.sql.c_str());
                    if (!step.rowsLostQuery.empty() && scalar(step.rowsLostQuery) != 0) {
                        throw ArchiveError(archiveFailureText(
                            path, std::string("przy zmianie formatu zginęłyby wiersze (") +
                                      step.name + ")"));
                    }
                    reached(step.name);
                }
            };
            if (version < 3) run(archiveMigrationFrom2());
            if (version < 4) run(archiveMigrationFrom3());
            run(archiveMigrationFrom4());
            note = archiveMigratedText(path, version, kArchiveSchemaVersion, copy);
        });
    } catch (...) {
        sqlite3_exec(db, olderFormatViews(formatVersion).c_str(), nullptr, nullptr, nullptr);
        throw;
    }
    formatVersion = kArchiveSchemaVersion;
    migrationNote = note;
    reached("committed");
}

void ArchiveFile::followFormat() const {
    sqlite3_stmt* query = nullptr;
    std::int64_t version = formatVersion;
    if (sqlite3_prepare_v2(db, "PRAGMA main.user_version", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        version = sqlite3_column_int64(query, 0);
    }
    sqlite3_finalize(query);
    if (version != kArchiveSchemaVersion) return;
    // Dropping a temporary view is no write to the file; query_only would
    // refuse it all the same.
    sqlite3_exec(db, "PRAGMA query_only=0", nullptr, nullptr, nullptr);
    sqlite3_exec(db, kDropOlderFormatViews, nullptr, nullptr, nullptr);
    if (readOnly) sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    formatVersion = kArchiveSchemaVersion;
}

void ArchiveFile::copyThroughSecondConnection(const std::string& copy) const {
    sqlite3* reader = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &reader,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(reader);
        raise(rc);
    }
    sqlite3_busy_timeout(reader, kBusyTimeoutMs);
    try {
        copyArchive(reader, path, copy);
    } catch (...) {
        sqlite3_close(reader);
        throw;
    }
    sqlite3_close(reader);
}

}  // namespace kalorvis
