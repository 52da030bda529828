/*
 * Maps an SQLite result code to a short Polish reason through one stateless switch, for the caller
 * to place in its own sentence.
 */
#include "archive/sqlite_reason.h"

#include <sqlite3.h>

namespace kalorvis {

std::string sqliteReasonText(int code) {
    // The low byte of an extended code is its primary code, so one case covers a family:
    // SQLITE_IOERR_READ is 266, and 266 & 0xff gives 10, SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_FULL:
            return "brak miejsca na dysku";
        case SQLITE_READONLY:
            return "plik jest tylko do odczytu";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "plik jest zajęty przez inny program";
        case SQLITE_CORRUPT:
            return "plik jest uszkodzony";
        case SQLITE_NOTADB:
            return "to nie jest plik bazy danych";
        case SQLITE_CANTOPEN:
            return "nie można otworzyć pliku";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "brak uprawnień";
        case SQLITE_IOERR:
            return "błąd odczytu lub zapisu na dysku";
        case SQLITE_NOMEM:
            return "brak pamięci";
        case SQLITE_NOLFS:
            return "plik jest zbyt duży dla tego systemu plików";
        case SQLITE_PROTOCOL:
            return "blokada pliku nie działa (system plików sieciowy?)";
        case SQLITE_TOOBIG:
            return "zapis jest zbyt duży";
        case SQLITE_CONSTRAINT:
            return "zapis narusza zasady archiwum";
        default:
            // Prints the unmasked code, so the extended detail survives: 257 shows as 257, not as
            // 1.
            return "błąd biblioteki SQLite nr " + std::to_string(code);
    }
}

}  // namespace kalorvis
