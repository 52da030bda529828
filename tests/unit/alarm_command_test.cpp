/*
 * Runs real shell commands through AlarmCommandRunner and checks what reaches them, what is told
 * about their end and which processes are left. LogLines gathers the lines from the runner's
 * thread, and a test waits for a line before it looks at the files a command wrote. LogLines is
 * declared before the runner, so it still exists when the runner's destructor logs. Some tests
 * read /proc and call waitpid for any child, so they need Linux and a process without other
 * children.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/poll_until.h"
#include "tests/support/temp_folder.h"
#include "watch/alarm_command.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::TempFolder;

// What the runner logged, from its thread.
class LogLines {
  public:
    // The returned function refers to this object, which must outlive the runner it is given to.
    AlarmCommandRunner::Log sink() {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            changed_.notify_all();
        };
    }
    // The first n lines, once there (a generous bound only so that a
    // broken runner fails instead of hanging the suite).
    std::vector<std::string> waitFor(std::size_t n) {
        // After a timeout this returns whatever has come, so callers check the size themselves.
        // waitFor(0) does not wait and gives a snapshot of the lines so far.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return lines_.size() >= n; });
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// 95 and 80 tenths should reach the command as 9.5 and 8: a whole degree is written without a
// decimal part.
AlarmCommandEnvironment environmentWithRoom(const std::string& room) {
    AlarmEvent event;
    event.kind = AlarmEvent::Kind::Start;
    event.tenths = 95;
    event.limitTenths = 80;
    event.sinceUtc = 0;
    return alarmEnvironment(event, room);
}

TEST(AlarmCommand, TheValuesReachTheCommandThroughItsEnvironment) {
    TempFolder folder("kalorvis-alarm");
    const std::string out = folder.path("env.txt");
    ::setenv("KALORVIS_TEST_INHERITED", "tak", 1);
    LogLines log;
    {
        AlarmCommandRunner runner(log.sink());
        // The read shows what standard input gives: it must end at once and leave the line empty,
        // or the command would hang until its time limit.
        runner.run("env > '" + out + "'; read line; echo \"stdin:$line\" >> '" + out + "'",
                   environmentWithRoom("Chłodnia 1"));
        // The outcome is told after the command has ended, so from here on the file is complete.
        const auto lines = log.waitFor(1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("zakończyło się powodzeniem"), std::string::npos) << lines[0];
    }
    ::unsetenv("KALORVIS_TEST_INHERITED");
    const std::string env = bytesOf(out);
    for (const char* line :
         {"KALORVIS_EVENT=start\n", "KALORVIS_TEMPERATURE=9.5\n", "KALORVIS_LIMIT=8\n",
          "KALORVIS_ROOM=Chłodnia 1\n", "KALORVIS_TEST_INHERITED=tak\n", "stdin:\n"})
        EXPECT_NE(env.find(line), std::string::npos) << line << " in\n" << env;
    EXPECT_NE(env.find("KALORVIS_SINCE=19"), std::string::npos)
        << env;  // 1970, or 1969 west of UTC
}

TEST(AlarmCommand, ARoomNameStaysAValue) {
    TempFolder folder("kalorvis-alarm");
    const std::string out = folder.path("room.txt");
    const std::string canary = folder.path("canary");
    // The name holds quotes, separators and command substitutions. Were it pasted into the command
    // text, the shell could run one of the touch parts and the canary file would appear.
    const std::string room =
        "\"; rm -rf ~ #'; touch '" + canary + "'; $(touch " + canary + ") `touch " + canary + "`";
    LogLines log;
    {
        AlarmCommandRunner runner(log.sink());
        // printf '%s' adds no line end and interprets nothing in the value, so the file can be
        // compared with the name as a whole.
        runner.run("printf '%s' \"$KALORVIS_ROOM\" > '" + out + "'", environmentWithRoom(room));
        log.waitFor(1);
    }
    EXPECT_EQ(bytesOf(out), room);
    EXPECT_FALSE(std::filesystem::exists(canary));
}

TEST(AlarmCommand, EveryOutcomeIsLogged) {
    struct Row {
        const char* command;
        const char* logged;
    };
    // These are different ways to end: an ordinary exit code, a path that does not exist, a file
    // that exists but may not be executed (126 in the shell), a shell that sends itself signal 15,
    // and success.
    const Row rows[] = {
        {"exit 3", "zakończyło się błędem (kod 3)"},
        {"/nonexistent/kalorvis-alarm", "Nie można uruchomić polecenia alarmowego"},
        {"/dev/null", "brak prawa wykonania (kod 126)"},
        {"kill -TERM $$", "przerwał sygnał 15"},
        {"true", "zakończyło się powodzeniem"},
    };
    LogLines log;
    {
        AlarmCommandRunner runner(log.sink());
        for (const Row& row : rows) runner.run(row.command, environmentWithRoom("r"));
        log.waitFor(std::size(rows));
    }
    const auto lines = log.waitFor(std::size(rows));
    ASSERT_EQ(lines.size(), std::size(rows));
    for (const Row& row : rows) {
        // The five lines are searched for in any order, as the commands need not finish in the
        // order they were given. A line must hold both the command and its outcome, so one
        // command's result cannot pass for another's.
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(row.command) != std::string::npos &&
                   l.find(row.logged) != std::string::npos;
        });
        EXPECT_TRUE(found) << row.command;
    }
}

TEST(AlarmCommand, AHangingCommandIsKilledWithWhatItStarted) {
    TempFolder folder("kalorvis-alarm");
    const std::string pidFile = folder.path("child.pid");
    LogLines log;
    {
        // The shell's wait lasts as long as the sleep of 1000 seconds, so the command is still
        // running when 1500 ms are over.
        AlarmCommandRunner runner(log.sink(), std::chrono::milliseconds(1500));
        // The shell waits for a child of its own: both must go.
        runner.run("sleep 1000 & echo $! > '" + pidFile + "'; wait", environmentWithRoom("r"));
        const auto lines = log.waitFor(1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("działało dłużej niż 1500 ms i zostało przerwane"),
                  std::string::npos)
            << lines[0];
    }
    // The sleep was in the killed group: it goes too (the kill takes a moment
    // to land; it may linger as a zombie of init, never as a running process).
    const std::string pid = bytesOf(pidFile);
    if (pid.empty()) return;  // killed before it could say which it was
    // echo ends the pid with a line end, which is cut off here: "123\n" gives /proc/123/stat.
    const std::string stat = "/proc/" + pid.substr(0, pid.find('\n')) + "/stat";
    EXPECT_TRUE(testing_support::pollUntil(
        [&] {
            const std::string state = bytesOf(stat);
            // An empty text means that the process is gone. In the stat line the state letter
            // follows the name in parentheses, so ") Z" marks a zombie.
            return state.empty() || state.find(") Z") != std::string::npos;
        },
        std::chrono::seconds(30)))
        << bytesOf(stat);
}

TEST(AlarmCommand, DestroyingTheRunnerKillsAndReapsWhatRuns) {
    TempFolder folder("kalorvis-alarm");
    const std::string first = folder.path("first"), second = folder.path("second");
    LogLines log;
    {
        // With a limit of an hour, the end of the commands within this test can come from the
        // destructor alone.
        AlarmCommandRunner runner(log.sink(), std::chrono::hours(1));
        // The file is made before the sleep begins, as a sign that the command has started. exec
        // puts sleep in the shell's own process, so there is no second process to account for.
        runner.run("touch '" + first + "'; exec sleep 1000", environmentWithRoom("r"));
        runner.run("touch '" + second + "'; exec sleep 1000", environmentWithRoom("r"));
        // Both surely started by the runner's thread.
        for (int i = 0;
             i < 6000 && !(std::filesystem::exists(first) && std::filesystem::exists(second)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop above gives up after 6000 rounds of 10 ms, about a minute; without this check a
        // command that did not start would be taken for one that was killed.
        ASSERT_TRUE(std::filesystem::exists(first) && std::filesystem::exists(second));
    }
    const auto lines = log.waitFor(2);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines)
        EXPECT_NE(line.find("przerwano przy zamykaniu"), std::string::npos) << line;
    // Nothing left to reap: no zombie of ours.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    // ECHILD says that the process has no children at all. A child still running would have made
    // waitpid return 0, and a zombie would have given its pid.
    EXPECT_EQ(errno, ECHILD);
}

// Whether the process of the pid in the file runs (a zombie does not).
bool runs(const std::string& pidFile) {
    const std::string pid = bytesOf(pidFile);
    // The file may not be written yet, so an empty one counts as not running and a caller can poll
    // until the pid appears.
    if (pid.empty()) return false;
    const std::string state = bytesOf("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
    return !state.empty() && state.find(") Z") == std::string::npos;
}

// A command that ends at once but leaves a child behind in its group
// ("sleep 300 &"): its outcome is told at once, and the child goes with the
// group at the time limit, or when the runner goes, whichever comes first.
TEST(AlarmCommand, WhatACommandLeavesBehindGoesAtTheLimitOrWithTheRunner) {
    struct Row {
        const char* name;
        std::chrono::milliseconds timeout;
        bool destroyFirst;
    };
    const Row rows[] = {
        {"at the limit", std::chrono::milliseconds(1500), false},
        {"with the runner", std::chrono::hours(1), true},
    };
    for (const Row& row : rows) {
        TempFolder folder("kalorvis-alarm");
        const std::string pidFile = folder.path("child.pid");
        LogLines log;
        {
            AlarmCommandRunner runner(log.sink(), row.timeout);
            runner.run("sleep 300 & echo $! > '" + pidFile + "'", environmentWithRoom("r"));
            const auto lines = log.waitFor(1);
            ASSERT_EQ(lines.size(), 1u) << row.name;
            EXPECT_NE(lines[0].find("zakończyło się powodzeniem"), std::string::npos) << lines[0];
            // The child must be seen running first, or the later checks for its end would also
            // pass if it had not started.
            ASSERT_TRUE(
                testing_support::pollUntil([&] { return runs(pidFile); }, std::chrono::seconds(30)))
                << row.name;
            // Waiting inside the runner's scope shows that the time limit ended the child and not
            // the destructor. The sleep lasts 300 seconds and the poll 30, so the child cannot
            // have ended by itself.
            if (!row.destroyFirst) {
                EXPECT_TRUE(testing_support::pollUntil([&] { return !runs(pidFile); },
                                                       std::chrono::seconds(30)))
                    << row.name;
            }
        }
        EXPECT_TRUE(
            testing_support::pollUntil([&] { return !runs(pidFile); }, std::chrono::seconds(30)))
            << row.name;
        // Nothing told twice, and nothing of ours left to reap.
        EXPECT_EQ(log.waitFor(0).size(), 1u) << row.name;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << row.name;
    }
}

// "Wypróbuj": the output and the exit status come back, to the caller's
// handler only (the log hears nothing of a try-out).
TEST(AlarmCommand, ATryOutTellsItsExitStatusAndItsOutput) {
    struct Row {
        std::string command;
        bool succeeded;
        std::optional<int> exitCode;
        std::string output;  // its beginning
    };
    // The rows cover error output caught along with normal output, the shell's 127 for an unknown
    // command, output of 100000 bytes, a background child that still holds the output open, and a
    // command stopped at the limit, which has no exit code.
    const Row rows[] = {
        {"echo \"$KALORVIS_EVENT $KALORVIS_TEMPERATURE\"; echo błąd >&2", true, 0,
         "test 9.5\nbłąd\n"},
        {"echo nie wyszło; exit 3", false, 3, "nie wyszło\n"},
        {"kalorvis-no-such-command", false, 127, "/bin/sh"},
        {"yes | head -c 100000", true, 0, "y\ny\n"},
        {"sleep 300 & echo w tle", true, 0, "w tle\n"},
        {"exec sleep 300", false, std::nullopt, ""},
    };
    LogLines log;
    AlarmCommandRunner runner(log.sink(), std::chrono::milliseconds(1500));
    for (const Row& row : rows) {
        std::mutex mutex;
        std::condition_variable told;
        std::optional<AlarmCommandOutcome> outcome;
        // The handler refers to variables of this round and runs while the test waits, so the
        // round has to last until the handler has been called.
        runner.tryOut(row.command, testAlarmEnvironment("r", 0), [&](const AlarmCommandOutcome& o) {
            std::lock_guard lock(mutex);
            outcome = o;
            told.notify_all();
        });
        std::unique_lock lock(mutex);
        told.wait_for(lock, std::chrono::seconds(60), [&] { return outcome.has_value(); });
        ASSERT_TRUE(outcome) << row.command;
        EXPECT_EQ(outcome->succeeded, row.succeeded) << row.command;
        EXPECT_EQ(outcome->exitCode, row.exitCode) << row.command;
        // rfind from position 0 is a test of the beginning: what follows the expected text, such
        // as the rest of the shell's message, does not matter.
        EXPECT_EQ(outcome->output.rfind(row.output, 0), 0u)
            << row.command << ": " << outcome->output;
        EXPECT_LE(outcome->output.size(), AlarmCommandRunner::kTryOutputBytes);
        EXPECT_FALSE(outcome->text.empty());
    }
    EXPECT_TRUE(log.waitFor(0).empty());
}

TEST(AlarmCommand, AnEmptyCommandRunsNothing) {
    LogLines log;
    {
        AlarmCommandRunner runner(log.sink());
        runner.run("", environmentWithRoom("r"));
    }
    // Looked at after the runner is gone, so a line logged during its shutdown would be seen too.
    EXPECT_TRUE(log.waitFor(0).empty());
}

}  // namespace
}  // namespace kalorvis
