#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "watch/program_settings.h"

namespace kalorvis {

// The rules a site's rooms keep, the one place the settings file's reader,
// "Ustawienia" and kalorvis-archive's rooms command check them.

// Whether two rooms are called the same: their display names are equal (so
// a further room cannot take the name an unnamed first room is shown by).
bool sameRoomName(const RoomSettings& a, std::size_t indexA, const RoomSettings& b,
                  std::size_t indexB);

// Two rooms on one recorder's port, the later refused: one Polish sentence
// naming both rooms and the port; none where every room has a port of its
// own (rooms without a port share nothing). Ports are the same when they
// lead to the same device (samePort).
std::optional<std::string> roomsSharingPort(std::span<const RoomSettings> rooms);

// Why rooms cannot be kept as they are (a further room without a name, two
// rooms of one name, two rooms on one port): one Polish sentence, the first
// found; none when they can.
std::optional<std::string> roomsRefusal(std::span<const RoomSettings> rooms);

// The first words of the sentence about two rooms on one port, shared by
// the refusal and the settings file's problem.
std::string sharedPortText(const std::string& earlierRoom, const std::string& laterRoom,
                           const std::string& port);

// The index of the room that watches port (samePort), if any.
std::optional<std::size_t> roomOfPort(std::span<const RoomSettings> rooms, const std::string& port);

// The index of the room called name: its own name, or the display name of
// a room without one.
std::optional<std::size_t> roomNamed(std::span<const RoomSettings> rooms, const std::string& name);

}  // namespace kalorvis
