/*
 * Wraps one SQLite statement from preparation to finalizing, and sends failed result codes to the
 * caller's handler. A caller binds values, calls step until it returns false, and reads the
 * columns while a row is current. To run the statement again it must call reset first, because
 * SQLite refuses new bindings on a statement that is still running.
 */
#include "archive/sqlite_statement.h"

namespace kalorvis {

// The handler is kept by reference, so it must outlive the statement.
SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql, const SqliteFailure& fail)
    : db_(db), fail_(fail) {
    const int rc =
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (rc != SQLITE_OK) {
        // A throwing handler leaves the constructor, and then the destructor does not run: release
        // the statement here.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        fail_(rc);
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::check(int rc) const {
    if (rc != SQLITE_OK) fail_(rc);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::optional<std::int64_t> value) {
    check(value ? sqlite3_bind_int64(statement_, index, *value)
                : sqlite3_bind_null(statement_, index));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go right after the
    // call.
    check(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    // A zero-length blob still binds as a blob, not as NULL.
    static const std::uint8_t kNothing = 0;
    check(sqlite3_bind_blob64(statement_, index, bytes.empty() ? &kNothing : bytes.data(),
                              bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The code is already in rc, so resetting first loses nothing and ends the failed run before
    // the handler throws.
    sqlite3_reset(statement_);
    fail_(rc);
    return false;
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> SqliteStatement::optionalInteger(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const {
    const auto* chars = sqlite3_column_text(statement_, column);
    // Asked after the text, since fetching it may convert the value and change its length.
    const int size = sqlite3_column_bytes(statement_, column);
    return chars ? std::string(reinterpret_cast<const char*>(chars), std::size_t(size))
                 : std::string();
}

}  // namespace kalorvis
