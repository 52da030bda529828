#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "archive/archive_types.h"
#include "watch/alarm_command.h"
#include "watch/live_watch.h"

namespace kalorvis {

class Archive;

// The part of an alarm every watch delivers the same way, the window's and
// the service's: the alarm command with the event in its environment, and
// the archive's alarm table (a start adds the alarm, its end closes it; a
// reminder is no new alarm). Each on its own: a command that cannot start
// never keeps the alarm from the archive, nor an archive that cannot be
// opened the command. Failures go to the log, one line each.
class AlarmDelivery {
  public:
    struct Outlets {
        // The archive, opened on first use; nullptr when it cannot be opened.
        std::function<Archive*()> archive;
        // What the archive says when it cannot be opened (for the log).
        std::function<std::string()> archiveError;
        // One line to the log.
        std::function<void(const std::string&)> log;
    };
    // The archive's room looked up when an alarm starts (the room may be
    // added after the watch began); nullopt: no such room, the alarm is
    // logged. Unset: the room given at construction.
    using RoomLookup = std::function<std::optional<RoomId>(Archive&)>;

    // room: the archive's room the alarms are kept for.
    AlarmDelivery(AlarmCommandRunner& runner, Outlets outlets, RoomId room = kFirstRoom);
    AlarmDelivery(AlarmCommandRunner& runner, Outlets outlets, RoomLookup lookup);

    // command empty: no command is run.
    void deliver(const AlarmEvent& event, const std::string& command, const std::string& room);

  private:
    void toArchive(const AlarmEvent& event);
    void log(const std::string& line) const;

    AlarmCommandRunner& runner_;
    Outlets outlets_;
    RoomId room_;
    RoomLookup lookup_;
    // The archive's id of each lasting alarm, by what it is (above, below,
    // silence): each limit's excursion and the silence end on their own.
    std::map<int, std::int64_t> lastingIds_;
};

}  // namespace kalorvis
