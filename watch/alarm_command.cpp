#include "watch/alarm_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

std::string outcomeText(const std::string& command, int status) {
    const std::string name = "Polecenie alarmowe „" + command + "”";
    if (WIFSIGNALED(status))
        return name + " przerwał sygnał " + std::to_string(WTERMSIG(status)) + ".";
    const int code = WEXITSTATUS(status);
    if (code == 0) return name + " zakończyło się powodzeniem.";
    if (code == kCommandNotFound)
        return "Nie można uruchomić polecenia alarmowego „" + command +
               "”: powłoka nie znalazła polecenia (kod 127).";
    if (code == kCommandNotExecutable)
        return "Nie można uruchomić polecenia alarmowego „" + command +
               "”: brak prawa wykonania (kod 126).";
    return name + " zakończyło się błędem (kod " + std::to_string(code) + ").";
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
    };
    struct Child {
        std::string command;
        pid_t pid = -1;
        int pidFd = -1;
        std::chrono::steady_clock::time_point deadline;
        bool killed = false;
    };

    Log log;
    std::chrono::milliseconds timeout;
    int wakeFd = -1;  // eventfd: a request came or the runner is going

    std::mutex mutex;
    std::deque<Request> requests;  // guarded by mutex
    bool stopping = false;         // guarded by mutex

    std::vector<Child> children;  // the watcher's own
    std::thread watcher;

    void report(const std::string& text) {
        if (log) log(text);
    }

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }

    void start(const Request& request) {
        std::vector<char*> argv = {const_cast<char*>(kShell), const_cast<char*>("-c"),
                                   const_cast<char*>(request.command.c_str()), nullptr};
        std::vector<char*> envp;
        for (const std::string& entry : request.environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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
        if (error != 0) {
            report("Nie można uruchomić polecenia alarmowego „" + request.command +
                   "”: " + std::strerror(error) + ".");
            return;
        }
        const int pidFd = openPidFd(pid);
        if (pidFd < 0) {
            // Without a descriptor to wait on, the command cannot be watched:
            // it is stopped and reaped rather than left to nobody.
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            report("Nie można śledzić polecenia alarmowego „" + request.command +
                   "”: " + std::strerror(errno) + "; zostało przerwane.");
            return;
        }
        children.push_back(
            Child{request.command, pid, pidFd, std::chrono::steady_clock::now() + timeout, false});
    }

    // Reaps the child and says how it went.
    void finish(Child& child, bool closing) {
        int status = 0;
        while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(child.pidFd);
        if (closing)
            report("Polecenie alarmowe „" + child.command + "” przerwano przy zamykaniu programu.");
        else if (child.killed)
            report("Polecenie alarmowe „" + child.command + "” działało dłużej niż " +
                   timeoutText(timeout) + " i zostało przerwane.");
        else
            report(outcomeText(child.command, status));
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
            for (const Request& r : taken) start(r);

            // Wait for a child to end, a request, or the nearest deadline.
            std::vector<pollfd> fds = {{wakeFd, POLLIN, 0}};
            for (const Child& c : children) fds.push_back({c.pidFd, POLLIN, 0});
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
                if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                    finish(c, false);
                    continue;
                }
                if (!c.killed && after >= c.deadline) kill(c);
                still.push_back(c);
            }
            children.swap(still);
        }
        // Going: what still runs is killed and reaped; what was asked for
        // and not yet started is not started.
        for (Child& c : children) {
            ::kill(-c.pid, SIGKILL);
            finish(c, true);
        }
        children.clear();
    }
};

AlarmCommandRunner::AlarmCommandRunner(Log log, std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>()) {
    impl_->log = std::move(log);
    impl_->timeout = timeout;
    impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl_->wakeFd < 0) {
        impl_->report(std::string("Polecenia alarmowe nie będą uruchamiane: ") +
                      std::strerror(errno) + ".");
        return;
    }
    impl_->watcher = std::thread([impl = impl_.get()] { impl->run(); });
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
    Impl::Request request{command, environmentFor(environment)};
    {
        std::lock_guard lock(impl_->mutex);
        impl_->requests.push_back(std::move(request));
    }
    impl_->wake();
}

}  // namespace kalorvis
