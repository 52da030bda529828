/*
 * Names a site's rooms, finds them by name or port, and words the reason a set of rooms cannot be
 * kept. A room without a name is known by its position, so indexes must count from the first room
 * of the whole list. The checks and lookups stop at the first match and change nothing.
 */
#include "watch/room_rules.h"

#include "platform/serial_port_list.h"

namespace kalorvis {

std::string roomDisplayName(const RoomSettings& room, std::size_t index) {
    if (!room.name.empty()) return room.name;
    return "Pomieszczenie " + std::to_string(index + 1);
}

std::string siteRoomName(const ProgramSettings& settings, std::size_t index) {
    if (index >= settings.rooms.size()) return {};
    const RoomSettings& room = settings.rooms[index];
    return settings.rooms.size() > 1 ? roomDisplayName(room, index) : room.name;
}

bool sameRoomName(const RoomSettings& a, std::size_t indexA, const RoomSettings& b,
                  std::size_t indexB) {
    return roomDisplayName(a, indexA) == roomDisplayName(b, indexB);
}

std::string sharedPortText(const std::string& earlierRoom, const std::string& laterRoom,
                           const std::string& port) {
    return "Pomieszczenia „" + earlierRoom + "” i „" + laterRoom + "” mają ten sam port " + port;
}

std::optional<std::string> roomsSharingPort(std::span<const RoomSettings> rooms) {
    // The clash with the lowest later index is told first: with ports A, B, B, A it is rooms 2 and
    // 3, not 1 and 4.
    for (std::size_t later = 1; later < rooms.size(); ++later) {
        if (rooms[later].port.empty()) continue;
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (rooms[earlier].port.empty() || !samePort(rooms[earlier].port, rooms[later].port))
                continue;
            return sharedPortText(roomDisplayName(rooms[earlier], earlier),
                                  roomDisplayName(rooms[later], later), rooms[later].port) +
                   "; każde pomieszczenie potrzebuje własnego rejestratora.";
        }
    }
    return std::nullopt;
}

std::optional<std::string> roomsRefusal(std::span<const RoomSettings> rooms) {
    for (std::size_t i = 1; i < rooms.size(); ++i) {
        // The loop starts at 1 because the first room may stay unnamed.
        if (rooms[i].name.empty())
            return "Pomieszczenie " + std::to_string(i + 1) +
                   " nie ma nazwy; bez nazwy może być tylko pierwsze pomieszczenie.";
    }
    for (std::size_t later = 1; later < rooms.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            // Display names are compared, so a second room named "Pomieszczenie 1" clashes with an
            // unnamed first one.
            if (sameRoomName(rooms[earlier], earlier, rooms[later], later))
                return "Dwa pomieszczenia noszą tę samą nazwę „" +
                       roomDisplayName(rooms[later], later) + "”.";
        }
    }
    return roomsSharingPort(rooms);
}

std::optional<std::size_t> roomOfPort(std::span<const RoomSettings> rooms,
                                      const std::string& port) {
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (!rooms[i].port.empty() && samePort(rooms[i].port, port)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> roomNamed(std::span<const RoomSettings> rooms, const std::string& name) {
    // An empty name would otherwise match the first unnamed room below.
    if (name.empty()) return std::nullopt;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i].name == name) return i;
    }
    // Display names are tried only after every room's own name, so a room really named
    // "Pomieszczenie 1" wins over an unnamed first room.
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i].name.empty() && roomDisplayName(rooms[i], i) == name) return i;
    }
    return std::nullopt;
}

}  // namespace kalorvis
