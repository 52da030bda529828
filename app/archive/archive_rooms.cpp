/*
 * Joins the rooms of the settings with the rooms the archive knows into one list of choices, and
 * describes held downloads in terms of it. roomChoices builds the list from the settings first,
 * then fills in sample counts and appends archive rooms that have samples but no settings. The
 * table rows and the note for held downloads look their room names up in that list by id, so it
 * has to be built before them.
 */
#include "app/archive/archive_rooms.h"

#include <algorithm>

#include "app/archive/archive_texts.h"

namespace kalorvis {

namespace {

// A room left out of the choices, such as an empty one without a recorder, shows as a question
// mark.
QString roomName(const std::vector<RoomChoice>& choices, RoomId id) {
    if (const RoomChoice* choice = roomChoiceOf(choices, id)) return choice->name;
    return QStringLiteral("?");
}

}  // namespace

std::vector<RoomChoice> roomChoices(Archive& archive, const std::vector<RoomSettings>& rooms) {
    std::vector<RoomChoice> choices;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        // The flag marks the first room of the settings. A room that gets no id here is left out
        // of the choices.
        const std::optional<RoomId> id = archive.roomFor(rooms[i].name, i == 0);
        if (!id) continue;
        RoomChoice choice;
        choice.id = *id;
        // Named as the user calls it where there are several rooms; one room:
        // as it is named (a report of one room looks as it always did).
        choice.reportName = rooms.size() > 1 ? roomDisplayName(rooms[i], i) : rooms[i].name;
        choice.name = QString::fromStdString(roomDisplayName(rooms[i], i));
        choice.settings = rooms[i];
        // The place in the settings, which can differ from the place in choices: if the second of
        // three rooms is skipped, the third is choices[1] with settingsIndex 2.
        choice.settingsIndex = i;
        choices.push_back(std::move(choice));
    }
    for (const RoomRecord& record : archive.rooms()) {
        const auto bound = std::find_if(choices.begin(), choices.end(),
                                        [&](const RoomChoice& c) { return c.id == record.id; });
        // Already listed from the settings: only the count is missing, and the room stays listed
        // even when that count is zero.
        if (bound != choices.end()) {
            bound->sampleCount = record.sampleCount;
            continue;
        }
        // An empty room without a recorder is nothing to show.
        if (record.sampleCount == 0) continue;
        // There are no settings to copy for such a room, so settings and settingsIndex keep the
        // values RoomChoice starts with.
        RoomChoice choice;
        choice.id = record.id;
        choice.reportName = record.name.empty() ? "Pomieszczenie bez nazwy" : record.name;
        choice.name =
            QString::fromStdString(choice.reportName) + QStringLiteral(" (bez rejestratora)");
        choice.sampleCount = record.sampleCount;
        choices.push_back(std::move(choice));
    }
    return choices;
}

// The pointer leads into choices and is good only until that vector changes or goes away; null
// when no choice has the id.
const RoomChoice* roomChoiceOf(const std::vector<RoomChoice>& choices, RoomId id) {
    const auto it = std::find_if(choices.begin(), choices.end(),
                                 [id](const RoomChoice& c) { return c.id == id; });
    return it == choices.end() ? nullptr : &*it;
}

QStringList heldHeaders() {
    return {
        QStringLiteral("Pobrano"),           QStringLiteral("Port"), QStringLiteral("Pobrane do"),
        QStringLiteral("Pomiarów"),          QStringLiteral("Od"),   QStringLiteral("Do"),
        QStringLiteral("Wygląda na pomiary")};
}

std::vector<ArchiveListModel::Row> heldRows(const std::vector<HeldDownload>& held,
                                            const std::vector<RoomChoice>& choices) {
    // Sorts pointers rather than copies of the records; held must stay unchanged until the rows
    // are built.
    std::vector<const HeldDownload*> newestFirst;
    for (const HeldDownload& h : held) newestFirst.push_back(&h);
    std::sort(newestFirst.begin(), newestFirst.end(), [](const auto* a, const auto* b) {
        // Of two taken in the same second, the one with the higher source id comes first.
        return a->takenAtUtc != b->takenAtUtc ? a->takenAtUtc > b->takenAtUtc
                                              : a->sourceId > b->sourceId;
    });
    std::vector<ArchiveListModel::Row> rows;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        const HeldDownload& h = *newestFirst[i];
        ArchiveListModel::Row row;
        // The place in the sorted list leads the key, so keys ascend although times and ids run
        // downwards. The second part carries the source id of the row's download.
        row.key = {static_cast<std::int64_t>(i), h.sourceId};
        row.cells = {archiveUtcText(h.takenAtUtc),
                     QString::fromStdString(h.port),
                     roomName(choices, h.room),
                     QString::number(h.sampleCount),
                     h.first ? archiveMinuteText(*h.first) : QString(),
                     h.last ? archiveMinuteText(*h.last) : QString(),
                     h.seemsToBelongTo ? roomName(choices, *h.seemsToBelongTo)
                                       : QStringLiteral("żadnego pomieszczenia")};
        rows.push_back(std::move(row));
    }
    return rows;
}

QString heldNoteText(const std::vector<HeldDownload>& held,
                     const std::vector<RoomChoice>& choices) {
    // No text when nothing is held. One download is described in full; from two on, only their
    // number is given.
    if (held.empty()) return {};
    if (held.size() == 1) {
        const HeldDownload& h = held.front();
        // All three values go in with one arg call, so a percent sign inside a port or room name
        // is not taken for a place to fill.
        QString text = QStringLiteral(
                           "Pobranie z %1 (port %2) nie zgadza się z pomiarami pomieszczenia "
                           "„%3” i zostało odłożone, nie dołączone.")
                           .arg(archiveUtcText(h.takenAtUtc), QString::fromStdString(h.port),
                                roomName(choices, h.room));
        // With no likely room the sentence is left out, and the advice to assign the download
        // follows directly.
        if (h.seemsToBelongTo)
            text += QStringLiteral(" Wygląda na pomiary pomieszczenia „%1”.")
                        .arg(roomName(choices, *h.seemsToBelongTo));
        return text + QStringLiteral(" Przypisz je na karcie „Odłożone pobrania”.");
    }
    return QStringLiteral(
               "Odłożone pobrania, niezgodne z pomiarami swojego pomieszczenia: %1. "
               "Przypisz je na karcie „Odłożone pobrania”.")
        .arg(held.size());
}

}  // namespace kalorvis
