#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "watch/live_watch.h"

namespace kalorvis {

// The environment an alarm command gets: KALORVIS_EVENT (start, reminder,
// end, silent, silent-end), KALORVIS_TEMPERATURE and KALORVIS_LIMIT (degrees
// with a full stop, empty when not known), KALORVIS_SINCE
// ("2026-03-09T09:40", local time), KALORVIS_ROOM.
struct AlarmCommandEnvironment {
    std::vector<std::pair<std::string, std::string>> variables;
};
AlarmCommandEnvironment alarmEnvironment(const AlarmEvent& event, const std::string& room);

// Runs the user's alarm command through /bin/sh -c with the values only in
// its environment, never in the command text. Never blocks the caller: the
// command runs in a child process, watched from a thread of its own; one
// still running after the timeout is killed. Each outcome (exit status,
// killed, could not start) is reported to the log function, from that thread.
class AlarmCommandRunner {
  public:
    using Log = std::function<void(const std::string&)>;
    explicit AlarmCommandRunner(Log log,
                                std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~AlarmCommandRunner();  // kills and reaps what still runs
    void run(const std::string& command, const AlarmCommandEnvironment& environment);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kalorvis
