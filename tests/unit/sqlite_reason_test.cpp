#include "archive/sqlite_reason.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kalorvis {
namespace {

// SQLite's reasons reach the user in Polish, extended codes by their
// primary one; an unknown code is named by its number, never in English.
TEST(SqliteReasonText, SaysEachRefusalInPolish) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {SQLITE_FULL, "brak miejsca na dysku"},
        {SQLITE_IOERR_WRITE, "błąd odczytu lub zapisu na dysku"},
        {SQLITE_CANTOPEN_ISDIR, "nie można otworzyć pliku"},
        {SQLITE_BUSY_SNAPSHOT, "plik jest zajęty przez inny program"},
        {SQLITE_READONLY_DBMOVED, "plik jest tylko do odczytu"},
        {SQLITE_NOTADB, "to nie jest plik bazy danych"},
        {SQLITE_CORRUPT, "plik jest uszkodzony"},
        {SQLITE_PERM, "brak uprawnień"},
        {SQLITE_ERROR, "błąd biblioteki SQLite nr 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(sqliteReasonText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace kalorvis
