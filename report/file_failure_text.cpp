/*
 * Turns failed file operations into Polish messages: a first line saying what failed and, where a
 * reason is known, a second saying why and what to do. fileFailureExplanation maps the error code
 * to that second line, and the functions building a UserError for writing or import choose the
 * first line and pass the code on. The code has to be captured straight after the failing call,
 * because errno is shared by later calls.
 */
#include "report/file_failure_text.h"

#include <cerrno>

namespace kalorvis {

namespace {

constexpr std::size_t kMiB = 1024u * 1024u;

}  // namespace

std::string fileFailureExplanation(FileAction action, int errorCode) {
    // Create and Write share the advice about choosing a place to save; only Open speaks of a file
    // to be read.
    const bool creating = action != FileAction::Open;
    switch (errorCode) {
        case 0:
            return {};
        // When creating, a missing file is no error, so ENOENT can only mean the path to it: the
        // advice is about the folder. When opening, either may be missing.
        case ENOENT:
        case ENOTDIR:
            return creating ? "Nie ma takiego folderu: wybierz folder, który istnieje."
                            : "Nie ma takiego pliku ani folderu: sprawdź nazwę.";
        case EACCES:
        case EPERM:
            return creating ? "Brak uprawnień do zapisu w tym miejscu: wybierz inny folder, "
                              "na przykład swój folder domowy."
                            : "Brak uprawnień do odczytu tego pliku.";
        case EROFS:
            return "System plików jest tylko do odczytu: zapisz plik w innym miejscu.";
        case ENOSPC:
        case EDQUOT:
            return "Brak miejsca na dysku: zwolnij miejsce albo zapisz plik na innym dysku.";
        case EISDIR:
            return creating ? "To jest folder, nie plik: podaj nazwę pliku."
                            : "To jest folder, nie plik: wybierz plik raportu.";
        case kNotRegularFile:
            return creating ? "To nie jest zwykły plik: podaj nazwę zwykłego pliku."
                            : "To nie jest zwykły plik (potok, urządzenie albo plik systemu z "
                              "/proc): wybierz plik raportu.";
        case EFBIG:
            return "Plik byłby większy, niż pozwala to miejsce: zapisz go w innym miejscu.";
        case ENAMETOOLONG:
            return "Nazwa pliku jest za długa: podaj krótszą.";
        case EIO:
            return "Błąd odczytu lub zapisu nośnika: sprawdź dysk albo wybierz inne miejsce.";
        case ETXTBSY:
        case EBUSY:
            return "Plik jest zajęty przez inny program: zamknij go albo wybierz inny plik.";
        default:
            return "Błąd systemu nr " + std::to_string(errorCode) + ".";
    }
}

// Any failure other than CannotCreate gets the "not written whole" text, so call this only after a
// real failure.
UserError writeFailureError(const std::string& path, WriteFailure failure, int errorCode) {
    if (failure == WriteFailure::CannotCreate)
        return UserError("Nie można utworzyć pliku " + path + ".",
                         fileFailureExplanation(FileAction::Create, errorCode));
    return UserError("Nie udało się zapisać całego pliku " + path + " (czy dysk nie jest pełny?).",
                     fileFailureExplanation(FileAction::Write, errorCode));
}

void writeWholeFileOrFail(const std::string& path, std::string_view bytes) {
    const WriteFailure failure = writeWholeFile(path, bytes);
    // Read before anything else runs: building the message allocates strings, which may change
    // errno. After a success the value is not used.
    const int error = errno;  // why, when it failed
    if (failure != WriteFailure::None) throw writeFailureError(path, failure, error);
}

UserError importReadError(const BoundedRead& read) {
    switch (read.status) {
        case BoundedRead::Status::TooLarge:
            return UserError("plik jest za duży na raport");
        case BoundedRead::Status::NotRegularFile:
            return UserError("nie można odczytać pliku",
                             fileFailureExplanation(FileAction::Open, kNotRegularFile));
        // CannotOpen carries the errno of the failed open or read. Ok is not expected here; its
        // error of 0 would give the general message without a reason.
        case BoundedRead::Status::Ok:
        case BoundedRead::Status::CannotOpen:
            break;
    }
    return UserError("nie można odczytać pliku",
                     fileFailureExplanation(FileAction::Open, read.error));
}

std::string paneCapacityExplanation(std::size_t capacityBytes) {
    // Whole mebibytes are shown as such, anything else in exact bytes: 2097152 gives "2 MiB",
    // 1500000 gives "1500000 B".
    const std::string limit = capacityBytes % kMiB == 0
                                  ? std::to_string(capacityBytes / kMiB) + " MiB"
                                  : std::to_string(capacityBytes) + " B";
    return "Okno raportu mieści najwyżej " + limit +
           " tekstu, a ten plik jest większy: to nie jest raport rejestratora.";
}

}  // namespace kalorvis
