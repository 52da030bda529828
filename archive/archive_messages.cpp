/*
 * Builds the Polish sentences that tell the user what happened to an archive, a backup, a report
 * or a download. The functions only put text together from their arguments and touch no file. Most
 * go through joined, and many finish with one of two shared endings, which say either that the
 * file was left as it was or that nothing was written. A caller must therefore pick a message
 * whose ending is true at the point where it is raised.
 */
#include "archive/archive_messages.h"

#include "model/terms.h"

namespace kalorvis {
namespace {

// Both endings bring their own semicolon and full stop, so the text before them must stop without
// punctuation.
constexpr std::string_view kLeftAlone = "; plik pozostawiono bez zmian.";
constexpr std::string_view kNothingWritten = "; nic nie zapisano.";

// The parts are only views. Temporaries such as the std::to_string results in the callers live
// until the full expression ends, so they outlast this call; a list of views stored beforehand
// would not keep them alive.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const auto part : parts) text += part;
    return text;
}

}  // namespace

std::string archiveNotSqliteText(std::string_view path) {
    return joined(
        {"Plik ", path, " nie jest archiwum pomiarów (to nie jest baza SQLite)", kLeftAlone});
}

std::string archiveForeignText(std::string_view path) {
    return joined(
        {"Plik ", path, " jest bazą SQLite innego programu, nie archiwum pomiarów", kLeftAlone});
}

// With version 9 and known 8 the bracket reads "(format 9, ten program zna format 8)": the file's
// format comes first, then the program's.
std::string archiveNewerText(std::string_view path, int version, int known) {
    return joined({"Archiwum ", path, " zapisała nowsza wersja programu (format ",
                   std::to_string(version), ", ten program zna format ", std::to_string(known), ")",
                   kLeftAlone});
}

// copy is the name of the file kept from before the change; it closes the sentence so that the
// user can find it.
std::string archiveMigratedText(std::string_view path, int from, int to, std::string_view copy) {
    return joined({"Archiwum ", path, " zapisane przez wcześniejszą wersję programu (format ",
                   std::to_string(from), ") przeniesiono do formatu ", std::to_string(to),
                   "; wszystkie zapisy należą do pierwszego pomieszczenia. Kopia pliku sprzed "
                   "zmiany: ",
                   copy, "."});
}

std::string roomNameTakenText(std::string_view path, std::string_view name) {
    return joined(
        {"W archiwum ", path, " jest już pomieszczenie o nazwie „", name, "”", kNothingWritten});
}

std::string noSuchRoomText(std::string_view path, std::int64_t room) {
    return joined(
        {"W archiwum ", path, " nie ma pomieszczenia nr ", std::to_string(room), kNothingWritten});
}

std::string noHeldDownloadText(std::string_view path, std::int64_t sourceId) {
    return joined({"W archiwum ", path, " nie ma odłożonego pobrania nr ", std::to_string(sourceId),
                   kNothingWritten});
}

// detail stands between a colon and the semicolon of the ending, so it should be a phrase without
// a full stop.
std::string archiveDamagedText(std::string_view path, std::string_view detail) {
    return joined({"Archiwum ", path, " jest uszkodzone: ", detail, kLeftAlone});
}

std::string archiveMissingText(std::string_view path) {
    return joined({"Archiwum ", path, " nie istnieje."});
}

// The full stop is added here, so a reason that already ends in one would show two.
std::string archiveCannotCreateText(std::string_view path, std::string_view reason) {
    return joined({"Nie można utworzyć archiwum ", path, ": ", reason, "."});
}

std::string archiveCannotOpenText(std::string_view path, std::string_view reason) {
    return joined({"Nie można otworzyć archiwum ", path, ": ", reason, "."});
}

// Unlike the form with a reason, this one has no colon and no full stop: it is an open phrase, not
// a finished sentence.
std::string archiveCannotCreateText(std::string_view path) {
    return joined({"Nie można utworzyć archiwum ", path});
}

std::string archiveCannotOpenText(std::string_view path) {
    return joined({"Nie można otworzyć archiwum ", path});
}

// path is the link itself and target the missing file it points to; swapping them would still
// compile, as both are views.
std::string archiveDanglingLinkText(std::string_view path, std::string_view target) {
    return joined({"Nie można otworzyć archiwum ", path,
                   ": to dowiązanie symboliczne do pliku, którego nie ma (", target, ")."});
}

std::string archiveReadOnlyText(std::string_view path) {
    return joined({"Archiwum ", path, " jest tylko do odczytu", kNothingWritten});
}

std::string archiveFullText(std::string_view path) {
    return joined({"Brak miejsca na dysku dla archiwum ", path, kNothingWritten});
}

// The shared ending already closes its sentence, hence the leading space before the request to try
// again.
std::string archiveBusyText(std::string_view path) {
    return joined({"Archiwum ", path, " jest zajęte przez inny program", kNothingWritten,
                   " Spróbuj ponownie."});
}

// For a failure inside ArchiveFile::write the ending holds because transaction rolls back before
// the error leaves it.
std::string archiveFailureText(std::string_view path, std::string_view reason) {
    return joined({"Błąd archiwum ", path, ": ", reason, kNothingWritten});
}

std::string backupFailedText(std::string_view target, std::string_view reason) {
    return joined({"Nie zapisano kopii archiwum ", target, ": ", reason, "."});
}

std::string reportWithoutRowsText(std::string_view fileName) {
    return joined({"Plik ", fileName,
                   " nie zawiera pomiarów z datą (to nie jest zapisany raport z rejestratora); "
                   "nie dodano go do archiwum."});
}

// An empty optional means that no room matched. The first part and both branches end in a space,
// so the closing sentence can follow directly.
std::string heldAsideText(const std::optional<std::string>& seemsToBelongTo) {
    std::string text =
        "Pobranie nie zgadza się z większością pomiarów tego pomieszczenia z tych samych "
        "minut (rejestrator z innego pomieszczenia?): odłożono je z surowymi bajtami, bez "
        "łączenia z archiwum. ";
    // This tests whether a name is present, not whether it has text.
    if (seemsToBelongTo) {
        text += "Pasuje do pomiarów pomieszczenia „" + *seemsToBelongTo + "”. ";
    } else {
        text += "Nie pasuje do pomiarów żadnego pomieszczenia. ";
    }
    return text + "Przypisz je do właściwego pomieszczenia.";
}

// Counts of 12 added, 130 same and 2 conflicting give "nowe: 12, te same: 130, ", then the shared
// term and ": 2". There is no full stop, so it can stand inside a longer line.
std::string mergeCountsText(const MergeCounts& counts) {
    return "nowe: " + std::to_string(counts.added) + ", te same: " + std::to_string(counts.same) +
           ", " + std::string(terms::kConflicting) + ": " + std::to_string(counts.conflicting);
}

}  // namespace kalorvis
