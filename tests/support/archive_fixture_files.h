#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace kalorvis::testing_support {

// A fixture archive (a file an earlier program wrote) copied into folder as
// archive.sqlite3, writable: opening it may migrate it, the fixture stays.
inline std::string copyOfFixture(const TempFolder& folder, const std::string& fixturesDir,
                                 const std::string& fixtureName) {
    const std::string copy = folder.path("archive.sqlite3");
    std::filesystem::copy_file(std::filesystem::path(fixturesDir) / fixtureName, copy);
    std::filesystem::permissions(
        copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return copy;
}

// A pragma's value, read through SQLite once no Archive has the file open;
// -1 where it cannot be read.
inline std::int64_t pragmaOf(const std::string& path, const char* pragma) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &query, nullptr);
    std::int64_t value = -1;
    if (sqlite3_step(query) == SQLITE_ROW) value = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return value;
}

inline std::int64_t userVersionOf(const std::string& path) {
    return pragmaOf(path, "PRAGMA user_version");
}

}  // namespace kalorvis::testing_support
