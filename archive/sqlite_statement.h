#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kalorvis {

// What to do with a failed SQLite call: throw the archive's Polish error for
// that result code (never returns).
using SqliteFailure = std::function<void(int code)>;

// One prepared statement, finalized when it goes. Bind indexes start at 1,
// column indexes at 0. A failing call goes to the failure handler.
class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, std::string_view sql, const SqliteFailure& fail);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::optional<std::int64_t> value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindBlob(int index, std::span<const std::uint8_t> bytes);

    // Runs on: true while a row is there.
    bool step();
    // Ready to run again with new bindings.
    void reset();

    std::int64_t integer(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::string text(int column) const;

  private:
    void check(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    const SqliteFailure& fail_;
};

}  // namespace kalorvis
