/*
 * Hands each alarm event first to the alarm command and then to the archive's alarm table,
 * catching standard exceptions in each half so that one cannot stop the other. What joins an
 * alarm's start to its end is lastingIds_: a start stores the id addAlarm returned under the
 * number of its record kind, and the closing event looks that id up to end the same record.
 */
#include "watch/alarm_delivery.h"

#include <exception>

#include "archive/archive.h"

namespace kalorvis {

namespace {

// A start and its closing event must give the same kind here, since toArchive uses the number as
// the map key. A watch-off takes the kind of the alarm it interrupts: with ofSilence it closes the
// silence, otherwise above picks the side.
AlarmRecord::Kind recordKind(const AlarmEvent& event) {
    if (event.kind == AlarmEvent::Kind::Silent || event.kind == AlarmEvent::Kind::SilentEnd ||
        (event.kind == AlarmEvent::Kind::WatchOff && event.ofSilence))
        return AlarmRecord::Kind::Silence;
    return event.above ? AlarmRecord::Kind::Above : AlarmRecord::Kind::Below;
}

}  // namespace

AlarmDelivery::AlarmDelivery(AlarmCommandRunner& runner, Outlets outlets, RoomId room)
    : runner_(runner), outlets_(std::move(outlets)), room_(room) {}

// With a lookup set, room_ is never read; an empty lookup makes toArchive fall back to it, so
// alarms then go to kFirstRoom.
AlarmDelivery::AlarmDelivery(AlarmCommandRunner& runner, Outlets outlets, RoomLookup lookup)
    : runner_(runner),
      outlets_(std::move(outlets)),
      room_(kFirstRoom),
      lookup_(std::move(lookup)) {}

void AlarmDelivery::log(const std::string& line) const {
    if (outlets_.log) outlets_.log(line);
}

void AlarmDelivery::deliver(const AlarmEvent& event, const std::string& command,
                            const std::string& room) {
    if (!command.empty()) {
        try {
            runner_.run(command, alarmEnvironment(event, room));
        } catch (const std::exception& e) {
            log(std::string("polecenie alarmowe: ") + e.what());
        }
    }
    toArchive(event);
}

int AlarmDelivery::endLasting(std::int64_t nowUtc) {
    if (lastingIds_.empty() || !outlets_.archive) return 0;
    int ended = 0;
    try {
        if (Archive* archive = outlets_.archive()) {
            for (const auto& [key, id] : lastingIds_) {
                archive->endAlarm(id, nowUtc, std::nullopt);
                ++ended;
            }
        }
    } catch (const std::exception& e) {
        log(std::string("koniec alarmu nie trafił do archiwum: ") + e.what());
    }
    lastingIds_.clear();
    return ended;
}

void AlarmDelivery::toArchive(const AlarmEvent& event) {
    if (event.kind == AlarmEvent::Kind::Reminder || !outlets_.archive) return;
    const int key = static_cast<int>(recordKind(event));
    const bool starting =
        event.kind == AlarmEvent::Kind::Start || event.kind == AlarmEvent::Kind::Silent;
    const auto lasting = lastingIds_.find(key);
    // Checked before the archive is asked for, so an end without a known start does not open it.
    if (!starting && lasting == lastingIds_.end()) return;  // its start never reached the archive
    try {
        Archive* archive = outlets_.archive();
        if (!archive) {
            log("alarm nie trafił do archiwum: " +
                (outlets_.archiveError ? outlets_.archiveError() : std::string()));
            // The id is dropped although the end was not written, so a later end of this kind does
            // nothing until a new start stores another.
            if (!starting) lastingIds_.erase(key);
            return;
        }
        if (starting) {
            AlarmRecord record;
            record.kind = recordKind(event);
            // Only a start needs the room; an end finds its record by id alone.
            const std::optional<RoomId> room = lookup_ ? lookup_(*archive) : room_;
            if (!room) {
                log("alarm nie trafił do archiwum: brak pomieszczenia w archiwum");
                return;
            }
            record.room = *room;
            record.startUtc = event.sinceUtc;
            record.extremeTenths = event.extremeTenths ? event.extremeTenths : event.tenths;
            record.limitTenths = event.limitTenths;
            lastingIds_[key] = archive->addAlarm(record);
        } else {
            // The id is copied out first because erase invalidates the iterator.
            const std::int64_t id = lasting->second;
            lastingIds_.erase(lasting);
            archive->endAlarm(id, event.atUtc, event.extremeTenths);
        }
    } catch (const std::exception& e) {
        log(std::string("alarm nie trafił do archiwum: ") + e.what());
        // Erased by key, not through lasting, which may already be invalid here; erasing an absent
        // key does nothing.
        if (!starting) lastingIds_.erase(key);
    }
}

}  // namespace kalorvis
