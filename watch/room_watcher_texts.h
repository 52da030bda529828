#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_types.h"

namespace kalorvis {

// What the window (its alarm line, "Pomieszczenia", the downloads' status)
// and `kalorvis-archive rooms` say of a room whose port the watch service
// holds: one sentence, the same in all.
std::string serviceWatchesRoomText(std::int64_t pid);
// What the watch service says of a room whose port the program's window
// holds while it watches the room.
std::string windowWatchesRoomText(std::int64_t pid);
// What `kalorvis-archive rooms` says of such a room: the window's process
// and since when it watches the room ("Port ma okno programu (proces 4242),
// które nadzoruje pomieszczenie od 01.01.2027 22:10.").
std::string windowHoldsRoomText(std::int64_t pid, std::int64_t sinceUtc);

// A room's latest live reading as the archive holds it: "4,5 °C
// (01.01.2027 22:10)", or "brak odczytu: rejestrator nie odpowiada
// (01.01.2027 22:10)" where it failed.
std::string latestReadingText(const LatestReading& reading, std::string_view decimalSeparator);

// Who took it: "usługa nadzoru, proces 1234" or "okno programu, proces 1234";
// a watch that no longer runs adds when it was last seen alive ("...,
// zakończony 01.01.2027 22:10").
std::string watcherText(const WatchPeriod& period, bool runs);

// The failure a watch records where the recorder gave no reading.
inline constexpr std::string_view kNoAnswerFailure = "rejestrator nie odpowiada";

}  // namespace kalorvis
