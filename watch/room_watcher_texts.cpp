/*
 * Builds the Polish texts that tell who watches a room and what was last read there. Callers pass
 * in process ids, UTC seconds and archive records, and nothing is kept between calls, so the order
 * of calls does not matter. Moments go through one helper that turns them into local time.
 */
#include "watch/room_watcher_texts.h"

#include "model/tenths.h"
#include "model/terms.h"
#include "platform/clock.h"

namespace kalorvis {

namespace {

// Seconds are dropped: two moments within the same local minute give the same text.
std::string momentText(std::int64_t utcSeconds) {
    const LocalDateTime local = localDateTimeOf(utcSeconds);
    return listTimeText(SampleTime{local.year, local.month, local.day, local.hour, local.minute});
}

// The window that holds a room's port while it watches the room.
std::string watchingWindowText(std::int64_t pid) {
    return "okno programu (proces " + std::to_string(pid) + "), które nadzoruje pomieszczenie";
}

}  // namespace

std::string serviceWatchesRoomText(std::int64_t pid) {
    return "Port ma usługa nadzoru (proces " + std::to_string(pid) +
           "): pomiar i alarmy z archiwum.";
}

std::string windowWatchesRoomText(std::int64_t pid) {
    return "port ma " + watchingWindowText(pid) +
           ": usługa nie prowadzi tu własnego nadzoru i czeka, aż okno zwolni port";
}

std::string windowHoldsRoomText(std::int64_t pid, std::int64_t sinceUtc) {
    return "Port ma " + watchingWindowText(pid) + " od " + momentText(sinceUtc) + ".";
}

std::string latestReadingText(const LatestReading& reading, std::string_view decimalSeparator) {
    const std::string when = " (" + momentText(reading.readUtc) + ")";
    // The optional is tested, not its value, so a reading of 0 tenths is still shown as a
    // temperature.
    if (reading.tenths) return degreesTextOfTenths(*reading.tenths, decimalSeparator) + when;
    return "brak odczytu: " + reading.failure + when;
}

std::string watcherText(const WatchPeriod& period, bool runs) {
    std::string text;
    if (!period.watcher) {
        text = "nadzór bez nazwy";
    } else {
        text = period.watcher->kind == Watcher::Kind::Service ? "usługa nadzoru" : "okno programu";
        text += ", proces " + std::to_string(period.watcher->pid);
    }
    // Whether the watch runs is the caller's verdict, taken as given; a watch without a name gets
    // this ending too.
    if (!runs) text += ", zakończony " + momentText(period.lastKnownUtc());
    return text;
}

}  // namespace kalorvis
