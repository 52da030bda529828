#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "archive/archive.h"
#include "archive/archive_schema.h"
#include "archive/sqlite_statement.h"

namespace kalorvis {

// Another program held the archive for longer than the busy timeout.
class ArchiveBusyError : public ArchiveError {
  public:
    using ArchiveError::ArchiveError;
};

// The open file behind an Archive (its Impl). Every SQLite failure becomes the Polish
// ArchiveError that names the file.
struct ArchiveFile {
    ArchiveFile(std::string path, Archive::Mode mode);
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    [[noreturn]] void raise(int code) const;
    void exec(const char* sql) const;
    SqliteStatement statement(std::string_view sql) const {
        if (formatVersion < kArchiveSchemaVersion && !migrating) followFormat();
        return {db, sql, fail};
    }
    std::int64_t scalar(std::string_view sql) const;

    // Runs fn in one BEGIN IMMEDIATE transaction: committed whole, or rolled
    // back and the error thrown. A busy archive is tried again a few times.
    // An archive of an earlier format is migrated first.
    template <class Fn>
    auto write(Fn&& fn) -> decltype(fn());

    std::string path;
    sqlite3* db = nullptr;
    bool readOnly = false;
    // The file's format as this connection reads it, after any migration.
    mutable std::int32_t formatVersion = 0;
    SqliteFailure fail;
    // Transactions this connection committed (SQLite's data version leaves
    // out a connection's own).
    std::int64_t commits = 0;
    // The sentence naming the copy of the file this object migrated.
    std::string migrationNote;

    // Brings an archive of an earlier format to this one (nothing when it
    // is), after a copy of it beside it. Throws ArchiveError.
    void migrate();

  private:
    // An archive read in an earlier format that another connection has
    // migrated meanwhile is read in the new layout from now on (the views
    // would show every room's readings as the first room's).
    void followFormat() const;
    bool migrating = false;

    template <class Fn>
    auto transaction(Fn&& fn) -> decltype(fn());
    void copyThroughSecondConnection(const std::string& copy) const;
    void begin();
    void commit();
    void rollback() noexcept;
    void requireWritable();

    bool checkedForWriting = false;
};

inline constexpr int kBusyAttempts = 3;
// How long a call waits for another program's transaction before giving up.
inline constexpr int kBusyTimeoutMs = 5000;

template <class Fn>
auto ArchiveFile::write(Fn&& fn) -> decltype(fn()) {
    requireWritable();
    migrate();
    return transaction(std::forward<Fn>(fn));
}

template <class Fn>
auto ArchiveFile::transaction(Fn&& fn) -> decltype(fn()) {
    for (int attempt = 1;; ++attempt) {
        try {
            begin();
        } catch (const ArchiveBusyError&) {
            if (attempt < kBusyAttempts) continue;
            throw;
        }
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                commit();
                return;
            } else {
                auto result = fn();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
}

struct Archive::Impl : ArchiveFile {
    using ArchiveFile::ArchiveFile;
};

}  // namespace kalorvis
