#include "watch/alarm_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

extern char** environ;

namespace kalorvis {

namespace {

constexpr const char* kShell = "/bin/sh";
constexpr int kCommandNotFound = 127;
constexpr int kCommandNotExecutable = 126;

int openPidFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

std::string timeoutText(std::chrono::milliseconds timeout) {
    if (timeout.count() % 1000 == 0) return std::to_string(timeout.count() / 1000) + " s";
    return std::to_string(timeout.count()) + " ms";
}

// How the shell ended: its exit code, or the signal that ended it.
struct Ending {
    bool signalled = false;
    int value = 0;
};

AlarmCommandOutcome outcomeOf(const std::string& command, Ending ending) {
    AlarmCommandOutcome outcome;
    outcome.command = command;
    const std::string name = "Polecenie alarmowe „" + command + "”";
    if (ending.signalled) {
        outcome.text = name + " przerwał sygnał " + std::to_string(ending.value) + ".";
        return outcome;
    }
    const int code = ending.value;
    outcome.exitCode = code;
    outcome.succeeded = code == 0;
    if (code == 0)
        outcome.text = name + " zakończyło się powodzeniem.";
    else if (code == kCommandNotFound)
        outcome.text = "Nie można uruchomić polecenia alarmowego „" + command +
                       "”: powłoka nie znalazła polecenia (kod 127).";
    else if (code == kCommandNotExecutable)
        outcome.text = "Nie można uruchomić polecenia alarmowego „" + command +
                       "”: brak prawa wykonania (kod 126).";
    else
        outcome.text = name + " zakończyło się błędem (kod " + std::to_string(code) + ").";
    return outcome;
}

AlarmCommandOutcome failure(const std::string& command, std::string text) {
    AlarmCommandOutcome outcome;
    outcome.command = command;
    outcome.text = std::move(text);
    return outcome;
}

// Whether a process other than the group's leader is still alive in the
// process group pgid (its leader, the shell, is a zombie kept unreaped, so
// the group's number cannot be taken by another process meanwhile).
bool othersInGroup(pid_t pgid) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return true;  // cannot tell: kept until its time is up
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == pgid) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char text[512];
        const ssize_t got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (got <= 0) continue;
        text[got] = '\0';
        // "pid (name) state ppid pgrp ...": the name may hold anything, so
        // from its last ")".
        const char* after = std::strrchr(text, ')');
        char state = 0;
        long parent = 0, group = 0;
        if (after && std::sscanf(after + 1, " %c %ld %ld", &state, &parent, &group) == 3 &&
            group == pgid && state != 'Z') {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

// The program's environment with the alarm's variables set over it.
std::vector<std::string> environmentFor(const AlarmCommandEnvironment& added) {
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const auto equals = entry.find('=');
        const std::string_view name = entry.substr(0, equals);
        const bool replaced = std::any_of(added.variables.begin(), added.variables.end(),
                                          [&](const auto& v) { return v.first == name; });
        if (!replaced) entries.emplace_back(entry);
    }
    for (const auto& [name, value] : added.variables) entries.push_back(name + "=" + value);
    return entries;
}

}  // namespace

struct AlarmCommandRunner::Impl {
    struct Request {
        std::string command;
        std::vector<std::string> environment;
        OutcomeHandler done;  // a try-out's: output captured, not logged
    };
    struct Child {
        std::string command;
        pid_t pid = -1;
        int pidFd = -1;
        int outFd = -1;  // a try-out's output, while open
        std::string output;
        OutcomeHandler done;
        std::chrono::steady_clock::time_point deadline;
        bool killed = false;
        // The shell has ended and its outcome was told; it is kept as a
        // zombie until what it left in its group is killed at the deadline.
        bool told = false;
    };

    Log log;
    OutcomeHandler outcome;
    std::chrono::milliseconds timeout;
    int wakeFd = -1;  // eventfd: a request came or the runner is going

    std::mutex mutex;
    std::deque<Request> requests;  // guarded by mutex
    bool stopping = false;         // guarded by mutex

    std::vector<Child> children;  // the watcher's own
    // Commands asked for whose outcome is not yet told: what an ending
    // program may wait a moment for.
    std::atomic<int> untold{0};
    std::thread watcher;

    void report(const std::string& text) {
        if (log) log(text);
    }

    void tell(const AlarmCommandOutcome& result, const OutcomeHandler& done) {
        if (done) {
            done(result);
        } else {
            report(result.text);
            if (outcome) outcome(result);
        }
        --untold;
    }

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }

    void start(Request& request) {
        std::vector<char*> argv = {const_cast<char*>(kShell), const_cast<char*>("-c"),
                                   const_cast<char*>(request.command.c_str()), nullptr};
        std::vector<char*> envp;
        for (const std::string& entry : request.environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);

        int pipeFds[2] = {-1, -1};
        const bool capture = static_cast<bool>(request.done);
        if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
            tell(failure(request.command, "Nie można uruchomić polecenia alarmowego „" +
                                              request.command + "”: " + std::strerror(errno) + "."),
                 request.done);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (capture) {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        }
        // Nothing of the program's (the serial port, the archive) reaches it.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A group of its own, so a kill reaches whatever the shell started;
        // signals as a fresh program has them.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int error =
            ::posix_spawn(&pid, kShell, &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (capture) {
            ::close(pipeFds[1]);
            ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        }
        if (error != 0) {
            if (capture) ::close(pipeFds[0]);
            tell(failure(request.command, "Nie można uruchomić polecenia alarmowego „" +
                                              request.command + "”: " + std::strerror(error) + "."),
                 request.done);
            return;
        }
        const int pidFd = openPidFd(pid);
        if (pidFd < 0) {
            // Without a descriptor to wait on, the command cannot be watched:
            // it is stopped and reaped rather than left to nobody.
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            if (capture) ::close(pipeFds[0]);
            tell(failure(request.command, "Nie można śledzić polecenia alarmowego „" +
                                              request.command + "”: " + std::strerror(errno) +
                                              "; zostało przerwane."),
                 request.done);
            return;
        }
        Child child;
        child.command = request.command;
        child.pid = pid;
        child.pidFd = pidFd;
        child.outFd = capture ? pipeFds[0] : -1;
        child.done = std::move(request.done);
        child.deadline = std::chrono::steady_clock::now() + timeout;
        children.push_back(std::move(child));
    }

    // Takes what the command wrote so far; the first bytes are kept, the
    // rest read and dropped so that it never blocks on a full pipe.
    static void drain(Child& child) {
        if (child.outFd < 0) return;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(child.outFd, buffer, sizeof buffer);
            if (got > 0) {
                const std::size_t room =
                    kTryOutputBytes - std::min(kTryOutputBytes, child.output.size());
                child.output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got == 0) {  // every writer gone
                ::close(child.outFd);
                child.outFd = -1;
            }
            return;
        }
    }

    static void closeOutput(Child& child) {
        if (child.outFd >= 0) ::close(child.outFd);
        child.outFd = -1;
    }

    // The shell has ended: says how, reaps it unless it left something
    // running in its group. Returns whether the child is done with.
    bool ended(Child& child) {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
        drain(child);
        closeOutput(child);
        AlarmCommandOutcome result;
        if (child.killed)
            result = failure(child.command, "Polecenie alarmowe „" + child.command +
                                                "” działało dłużej niż " + timeoutText(timeout) +
                                                " i zostało przerwane.");
        else
            result = outcomeOf(child.command, Ending{info.si_code != CLD_EXITED, info.si_status});
        result.output = std::move(child.output);
        tell(result, child.done);
        child.told = true;
        if (child.killed || !othersInGroup(child.pid)) {
            reap(child);
            return true;
        }
        return false;
    }

    static void reap(Child& child) {
        while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        ::close(child.pidFd);
        closeOutput(child);
    }

    void kill(Child& child) {
        ::kill(-child.pid, SIGKILL);
        child.killed = true;
    }

    void run() {
        for (;;) {
            std::deque<Request> taken;
            bool stop = false;
            {
                std::lock_guard lock(mutex);
                taken.swap(requests);
                stop = stopping;
            }
            if (stop) break;
            for (Request& r : taken) start(r);

            // Wait for a child to end or write, a request, or the nearest deadline.
            std::vector<pollfd> fds = {{wakeFd, POLLIN, 0}};
            for (const Child& c : children) {
                // A told shell stays readable (kept unreaped): not waited on.
                fds.push_back({c.told ? -1 : c.pidFd, POLLIN, 0});
                fds.push_back({c.outFd, POLLIN, 0});
            }
            int waitMs = -1;
            const auto now = std::chrono::steady_clock::now();
            for (const Child& c : children) {
                if (c.killed) continue;
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.deadline - now);
                const int ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
                waitMs = waitMs < 0 ? ms : std::min(waitMs, ms);
            }
            if (::poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) break;
            if (fds[0].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof count);
            }
            const auto after = std::chrono::steady_clock::now();
            std::vector<Child> still;
            for (std::size_t i = 0; i < children.size(); ++i) {
                Child& c = children[i];
                if (fds[2 * i + 2].revents & (POLLIN | POLLHUP | POLLERR)) drain(c);
                if (fds[2 * i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                    if (ended(c)) continue;
                }
                if (c.told && after >= c.deadline) {
                    // Its time is up: what the command left behind goes.
                    ::kill(-c.pid, SIGKILL);
                    reap(c);
                    continue;
                }
                if (!c.killed && !c.told && after >= c.deadline) kill(c);
                still.push_back(std::move(c));
            }
            children.swap(still);
        }
        // Going: what still runs is killed and reaped; what was asked for
        // and not yet started is not started; a try-out is not told.
        for (Child& c : children) {
            ::kill(-c.pid, SIGKILL);
            reap(c);
            if (!c.told && !c.done)
                report("Polecenie alarmowe „" + c.command + "” przerwano przy zamykaniu programu.");
        }
        children.clear();
    }
};

AlarmCommandRunner::AlarmCommandRunner(Log log, std::chrono::milliseconds timeout,
                                       OutcomeHandler outcome)
    : impl_(std::make_unique<Impl>()) {
    impl_->log = std::move(log);
    impl_->outcome = std::move(outcome);
    impl_->timeout = timeout;
    impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl_->wakeFd < 0) {
        impl_->report(std::string("Polecenia alarmowe nie będą uruchamiane: ") +
                      std::strerror(errno) + ".");
        return;
    }
    impl_->watcher = std::thread([impl = impl_.get()] { impl->run(); });
}

bool AlarmCommandRunner::busy() const {
    return impl_->untold.load() > 0;
}

AlarmCommandRunner::~AlarmCommandRunner() {
    if (impl_->watcher.joinable()) {
        {
            std::lock_guard lock(impl_->mutex);
            impl_->stopping = true;
        }
        impl_->wake();
        impl_->watcher.join();
    }
    if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

void AlarmCommandRunner::run(const std::string& command,
                             const AlarmCommandEnvironment& environment) {
    if (command.empty() || !impl_->watcher.joinable()) return;
    Impl::Request request{command, environmentFor(environment), {}};
    ++impl_->untold;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->requests.push_back(std::move(request));
    }
    impl_->wake();
}

void AlarmCommandRunner::tryOut(const std::string& command,
                                const AlarmCommandEnvironment& environment, OutcomeHandler done) {
    if (!done) return;
    if (command.empty() || !impl_->watcher.joinable()) {
        done(failure(command, "Nie podano polecenia alarmowego."));
        return;
    }
    Impl::Request request{command, environmentFor(environment), std::move(done)};
    ++impl_->untold;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->requests.push_back(std::move(request));
    }
    impl_->wake();
}

}  // namespace kalorvis
