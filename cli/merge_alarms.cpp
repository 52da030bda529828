/*
 * Remembers where a room's records stood before a merge and afterwards raises what the merge
 * brought, on err and through the room's alarm command. beforeMerge has to run before the merge,
 * because its source id and newest minute are the mark that raiseMergeFindings is given. Outcomes
 * of the commands come in through a callback, are collected under a mutex and are told once the
 * runner is gone.
 */
#include "cli/merge_alarms.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "cli/archive_command.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "watch/alarm_command.h"
#include "watch/log_findings.h"

namespace kalorvis {

BeforeMerge beforeMerge(const Archive& archive, RoomId room) {
    const MergePosition position = mergePositionOf(archive, room);
    return {room, position.sourceId, position.newestMinute};
}

void raiseAfterMerge(const CommandContext& context, const ProgramSettings& settings,
                     const ChosenRoom& chosen, Archive& archive, const BeforeMerge& before,
                     bool isDownload) {
    // These four are declared outside the runner's block so that they outlive it: its callback
    // holds references to them.
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t ended = 0;
    std::vector<AlarmCommandOutcome> outcomes;
    {
        AlarmCommandRunner runner([](const std::string&) {}, std::chrono::seconds(30),
                                  [&](const AlarmCommandOutcome& outcome) {
                                      const std::lock_guard lock(mutex);
                                      outcomes.push_back(outcome);
                                      ++ended;
                                      changed.notify_all();
                                  });
        const std::string& command = settings.commandFor(chosen.settings);
        std::vector<LogFinding> raised;
        // If this throws, raised stays empty: no finding is printed, and the wait below ends at
        // once since ended >= 0 holds.
        try {
            raised = raiseMergeFindings(archive, before.room, before.sourceId, before.newestMinute,
                                        isDownload, chosen.settings.limits, runner, command,
                                        chosen.settings.name, SystemClock{}.utcSeconds());
        } catch (const std::exception& e) {
            context.err << errorLine(kArchiveProgramName, e.what());
        }
        for (const LogFinding& finding : raised)
            context.err << errorLine(kArchiveProgramName,
                                     "„" + chosen.shown + "”: " + findingText(finding));
        // With no command set there is no outcome to wait for.
        if (!command.empty()) {
            // Each run ends within the runner's timeout; the bound only
            // keeps a stuck runner from holding the command line for ever.
            std::unique_lock lock(mutex);
            // The condition is tested before sleeping, so outcomes that came early are not missed:
            // with two findings and ended already 2, this returns immediately. When the 40 s run
            // out, the outcomes gathered so far are told.
            changed.wait_for(lock, std::chrono::seconds(40),
                             [&] { return ended >= raised.size(); });
        }
    }
    // A command that failed is told as the watch tells it; one that went well only with -v.
    for (const AlarmCommandOutcome& outcome : outcomes) {
        if (outcome.succeeded)
            context.say(outcome.text);
        else
            context.err << errorLine(kArchiveProgramName, outcome.text);
    }
}

}  // namespace kalorvis
