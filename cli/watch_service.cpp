#include "cli/watch_service.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "archive/archive.h"
#include "cli/command_context.h"
#include "cli/room_watch.h"
#include "cli/service_manager.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/error_log.h"
#include "platform/event_loop.h"
#include "platform/locale_info.h"
#include "watch/heartbeat.h"
#include "watch/program_settings.h"
#include "watch/room_rules.h"

namespace kalorvis {

namespace {

constexpr std::string_view kLogName = "kalorvis-archive watch";

// One line per event on standard error, from any thread (the alarm
// command's watcher logs too); journald keeps each as one entry.
void logLine(const std::string& text) {
    logError(text, kLogName);
}

std::string environmentPort() {
    const char* value = std::getenv("KALORVIS_COM1");
    return value ? value : "";
}

// The settings, the problems of the file logged.
ProgramSettings readSettingsLogged() {
    LoadedSettings loaded = loadSettings(defaultSettingsPath());
    for (const std::string& problem : loaded.problems) logLine(problem);
    return std::move(loaded.settings);
}

// A room to watch: its name as the log and the alarms give it, its settings
// as its watch takes them.
struct WatchedRoom {
    std::size_t index = 0;
    std::string shown;
    RoomWatchSettings settings;
};

// The rooms to watch: the one named, or every room with a port (the first
// room's chosen as the window chooses it). A room without one is said.
std::vector<WatchedRoom> roomsToWatch(const ProgramSettings& settings,
                                      const std::optional<std::string>& only) {
    std::vector<WatchedRoom> rooms;
    const bool several = settings.rooms.size() > 1;
    for (std::size_t i = 0; i < settings.rooms.size(); ++i) {
        const RoomSettings& room = settings.rooms[i];
        const std::string shown = roomDisplayName(room, i);
        if (only && roomNamed(settings.rooms, *only) != i) continue;
        const std::string port =
            i == 0 ? choosePort("", environmentPort(), room.port).name : room.port;
        if (port.empty()) {
            logLine("pomieszczenie „" + shown + "” nie ma portu: bez nadzoru");
            continue;
        }
        WatchedRoom watched{i, shown, roomWatchSettings(settings, room, port)};
        // Several rooms: each named in its lines and alarms, an unnamed first
        // room by the name it is shown by.
        if (several) {
            watched.settings.roomName = shown;
            watched.settings.logPrefix = shown + ": ";
        }
        rooms.push_back(std::move(watched));
    }
    if (only && rooms.empty() && !roomNamed(settings.rooms, *only))
        logLine("nie ma pomieszczenia „" + *only + "”: bez nadzoru");
    return rooms;
}

// SIGTERM, SIGINT and SIGHUP arrive as a readable descriptor, not as a
// handler at a random point: blocked in every thread (they inherit the mask
// of the thread that makes them, so this comes first), read by the loop.
class SignalDescriptor {
  public:
    SignalDescriptor() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGTERM);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &set_, &previous_);
        fd_ = ::signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
        if (fd_ < 0)
            throw CommandError("Nie można odebrać sygnałów: " + std::string(std::strerror(errno)));
    }
    ~SignalDescriptor() {
        ::close(fd_);
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SignalDescriptor(const SignalDescriptor&) = delete;
    SignalDescriptor& operator=(const SignalDescriptor&) = delete;

    int fd() const { return fd_; }
    // The next signal waiting, 0 when none.
    int take() const {
        signalfd_siginfo info{};
        if (::read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
        return static_cast<int>(info.ssi_signo);
    }

  private:
    sigset_t set_{};
    sigset_t previous_{};
    int fd_ = -1;
};

// How long an hour of [alarm] heartbeat_hours lasts: an hour, or in the
// end-to-end test of the service the seconds KALORVIS_HEARTBEAT_HOUR_SECONDS
// gives (1 to 3600), as the window's tests shorten its intervals.
std::int64_t heartbeatHourMs() {
    const char* value = std::getenv("KALORVIS_HEARTBEAT_HOUR_SECONDS");
    if (!value || !*value) return kMsPerHour;
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    if (*end != '\0' || seconds < 1 || seconds > 3600) return kMsPerHour;
    return static_cast<std::int64_t>(seconds) * 1000;
}

// The heartbeat's rooms: every room of the settings this watch is for (all,
// or the one named), in their order and by the names the window gives them,
// each with its watch's latest reading (none where it has no watch or no
// reading yet).
std::vector<HeartbeatRoom> heartbeatRooms(
    const ProgramSettings& settings, const std::optional<std::string>& only,
    const std::map<std::string, std::unique_ptr<RoomWatch>>& watches) {
    std::vector<HeartbeatRoom> rooms;
    for (std::size_t i = 0; i < settings.rooms.size(); ++i) {
        if (only && roomNamed(settings.rooms, *only) != i) continue;
        HeartbeatRoom room{siteRoomName(settings, i), std::nullopt, std::nullopt};
        // The watches go by the shown name (what a reload matches).
        const auto found = watches.find(roomDisplayName(settings.rooms[i], i));
        if (found != watches.end()) {
            room.tenths = found->second->latestTenths();
            room.atUtc = found->second->latestAtUtc();
        }
        rooms.push_back(std::move(room));
    }
    return rooms;
}

// The user's locale's texts (the decimal separator of the alarms' degrees),
// read without leaving the rest of the program in that locale.
LocaleInfo userLocale() {
    const std::string kept = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "");
    LocaleInfo locale = LocaleInfo::fromCurrentLocale();
    std::setlocale(LC_ALL, kept.c_str());
    return locale;
}

}  // namespace

std::string watchServiceProgram() {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    const std::string path(self, static_cast<std::size_t>(length));
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    for (const std::string& candidate : {folder + "kalorvis-watch-service",
                                         folder + "../libexec/kalorvis/kalorvis-watch-service"}) {
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

int runWatchService(const std::string& archivePath, const std::optional<std::string>& only) {
    SignalDescriptor signals;
    ProgramSettings settings = readSettingsLogged();
    // The archive is opened first and held until the end: a watch that
    // could not keep what it sees does not start (systemd tries again).
    Archive archive(archivePath);

    const LocaleInfo locale = userLocale();
    SystemClock clock;
    EventLoop loop;
    AlarmCommandRunner runner(
        [](const std::string& outcome) { logLine("polecenie alarmowe: " + outcome); });

    // Each room on its own port, by its shown name (what a reload matches).
    std::map<std::string, std::unique_ptr<RoomWatch>> watches;
    auto follow = [&](const ProgramSettings& now) {
        std::vector<WatchedRoom> wanted = roomsToWatch(now, only);
        for (auto it = watches.begin(); it != watches.end();) {
            const bool kept = std::any_of(wanted.begin(), wanted.end(), [&](const WatchedRoom& w) {
                return w.shown == it->first;
            });
            if (kept) {
                ++it;
                continue;
            }
            logLine("pomieszczenie „" + it->first + "” bez nadzoru");
            it->second->stop();
            it = watches.erase(it);
        }
        for (WatchedRoom& room : wanted) {
            const std::optional<RoomId> id =
                archive.roomFor(now.rooms[room.index].name, room.index == 0);
            if (const auto found = watches.find(room.shown); found != watches.end()) {
                found->second->reload(std::move(room.settings));
                continue;
            }
            auto watch = std::make_unique<RoomWatch>(loop, archive, id, runner, clock, locale,
                                                     std::move(room.settings), logLine);
            watch->start();
            watches.emplace(room.shown, std::move(watch));
        }
    };

    // The heartbeat: the site's alarm command through the alarms' runner
    // (its own process group, killed after 30 s, never waited for here).
    const std::int64_t hourMs = heartbeatHourMs();
    LoopTimer heartbeatTimer(loop, 0);
    Heartbeat heartbeat(heartbeatTimer, clock, [&] {
        if (settings.alarmCommand.empty()) return;
        const std::vector<HeartbeatRoom> rooms = heartbeatRooms(settings, only, watches);
        try {
            runner.run(settings.alarmCommand, heartbeatEnvironment(rooms, clock.utcSeconds()));
            logLine("sygnał życia (heartbeat) wysłany poleceniem alarmowym, pomieszczeń: " +
                    std::to_string(rooms.size()));
        } catch (const std::exception& e) {
            logLine(std::string("polecenie alarmowe: ") + e.what());
        }
    });
    heartbeatTimer.setTick([&] { heartbeat.tick(); });

    bool ending = false;
    loop.watchReadable(signals.fd(), [&] {
        while (const int signal = signals.take()) {
            if (signal == SIGHUP) {
                tellServiceManager("RELOADING=1");
                logLine("ustawienia wczytane ponownie");
                settings = readSettingsLogged();
                follow(settings);
                heartbeat.follow(heartbeatIntervalMs(settings.heartbeatHours, hourMs));
                tellServiceManager("READY=1");
            } else {
                ending = true;
                loop.quit();
            }
        }
    });

    // systemd's watchdog: told at half its time that the loop still turns.
    std::unique_ptr<LoopTimer> watchdog;
    if (const auto usec = serviceWatchdogMicroseconds()) {
        watchdog = std::make_unique<LoopTimer>(loop, static_cast<int>(*usec / 2000),
                                               [] { tellServiceManager("WATCHDOG=1"); });
        watchdog->setEnabled(true);
    }

    follow(settings);
    heartbeat.follow(heartbeatIntervalMs(settings.heartbeatHours, hourMs));
    tellServiceManager("READY=1");
    loop.run();

    tellServiceManager("STOPPING=1");
    heartbeatTimer.setEnabled(false);
    for (auto& [name, watch] : watches) watch->stop();
    watches.clear();
    logLine(ending ? "nadzór zakończony" : "nadzór przerwany");
    return kExitOk;
}

}  // namespace kalorvis
