#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/archive/archive_lists.h"
#include "archive/archive.h"
#include "watch/program_settings.h"

namespace kalorvis {

// A room the archive window offers: a room of the settings, bound to its
// archive room, or an archive room no settings room has any more (a removed
// room: its records stay, shown without a recorder).
struct RoomChoice {
    RoomId id = kFirstRoom;
    QString name;                              // as the chooser shows it
    std::string reportName;                    // as a report names it
    std::optional<RoomSettings> settings;      // none: a room without a recorder
    std::optional<std::size_t> settingsIndex;  // its place among the settings' rooms
    std::int64_t sampleCount = 0;
};

// The rooms in the settings' order (each bound by Archive::roomFor), then the
// archive's rooms without a recorder that hold records. On a read-only
// archive a settings room not in it yet is left out.
std::vector<RoomChoice> roomChoices(Archive& archive, const std::vector<RoomSettings>& rooms);

// The choice of the archive room id, or null.
const RoomChoice* roomChoiceOf(const std::vector<RoomChoice>& choices, RoomId id);

// The downloads held aside, newest first: when, port, the room it came into,
// samples, first and last minute, the room it seems to belong to.
std::vector<ArchiveListModel::Row> heldRows(const std::vector<HeldDownload>& held,
                                            const std::vector<RoomChoice>& choices);
QStringList heldHeaders();

// The sentence above the held downloads: how many, and what to do.
QString heldNoteText(const std::vector<HeldDownload>& held, const std::vector<RoomChoice>& choices);

}  // namespace kalorvis
