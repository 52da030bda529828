#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "watch/live_watch.h"

namespace kalorvis {

// The environment an alarm command gets: KALORVIS_EVENT (start, reminder,
// end, silent, silent-end, watch-off), KALORVIS_TEMPERATURE and KALORVIS_LIMIT (degrees
// with a full stop, empty when not known), KALORVIS_SINCE
// ("2026-03-09T09:40", local time), KALORVIS_ROOM.
struct AlarmCommandEnvironment {
    std::vector<std::pair<std::string, std::string>> variables;
};
AlarmCommandEnvironment alarmEnvironment(const AlarmEvent& event, const std::string& room);

// The test event "Wypróbuj" runs the command with (KALORVIS_EVENT=test), the
// other values as an alarm of 9,5 °C above 8 °C would give them.
AlarmCommandEnvironment testAlarmEnvironment(const std::string& room, std::int64_t nowUtc);

// A moment as the command is given it: "2026-03-09T09:40", local time.
std::string alarmCommandMinute(std::int64_t utcSeconds);

// How one run of the command ended.
struct AlarmCommandOutcome {
    std::string command;
    bool succeeded = false;       // exit status 0
    std::optional<int> exitCode;  // none when it was killed or could not start
    std::string text;             // one Polish sentence, as logged
    std::string output;           // what it wrote (captured runs only), first bytes
};

// Runs the user's alarm command through /bin/sh -c with the values only in
// its environment, never in the command text. Never blocks the caller: the
// command runs in a child process, watched from a thread of its own; one
// still running after the timeout is killed. Each outcome (exit status,
// killed, could not start) is reported to the log function, from that thread.
//
// The command runs in a process group of its own. Whatever the command
// leaves behind in that group ("sleep 300 &") is killed with the group when
// the timeout has passed since its start, and when the runner goes.
class AlarmCommandRunner {
  public:
    using Log = std::function<void(const std::string&)>;
    using OutcomeHandler = std::function<void(const AlarmCommandOutcome&)>;
    // outcome, when given, hears of every run() as well, after log.
    explicit AlarmCommandRunner(Log log,
                                std::chrono::milliseconds timeout = std::chrono::seconds(30),
                                OutcomeHandler outcome = {});
    ~AlarmCommandRunner();  // kills and reaps what still runs
    void run(const std::string& command, const AlarmCommandEnvironment& environment);
    // Runs the command once with its standard output and error captured
    // (the first kTryOutputBytes kept); done hears the outcome, from the
    // runner's thread, instead of the log. Not called when the runner goes first.
    void tryOut(const std::string& command, const AlarmCommandEnvironment& environment,
                OutcomeHandler done);
    static constexpr std::size_t kTryOutputBytes = 4096;
    // Whether a command asked for has not yet ended (or failed to start):
    // from any thread.
    bool busy() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kalorvis
