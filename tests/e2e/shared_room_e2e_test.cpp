// End to end: the watch service (the real binary) watches a room; the
// window started on the same port finds it held, says once that the service
// has it, shows the service's reading and alarm from the archive, raises no
// box and keeps no watch period of its own, and takes the room back once the
// service ends. The archive is sound afterwards. Another port chosen in the
// window there is the window's own, and the service's watch is left alone.
// The other way round: the service started while the window watches the room
// on its port says so once, raises no silence, and reads the room itself
// once the window ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <QMessageBox>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/recorder/form1_main_window.h"
#include "app/recorder/port_memory.h"
#include "app/recorder/port_picker.h"
#include "app/shell/program.h"
#include "archive/archive.h"
#include "platform/com_port.h"
#include "tests/e2e/run_until.h"
#include "tests/support/temp_folder.h"
#include "tools/recorder_emulator.h"
#include "watch/room_watcher_texts.h"

extern char** environ;

namespace kalorvis {
namespace {

using namespace std::chrono_literals;
using testing_support::bytesOf;
using testing_support::runUntil;
using testing_support::TempFolder;

// The real kalorvis-archive with its arguments, the environment given on top
// of this process's, its standard error into a file.
pid_t spawnArchiveCommand(const std::vector<std::string>& args, const std::string& configHome,
                          const std::string& errFile) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {KALORVIS_ARCHIVE_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + configHome};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? pid : -1;
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The recorder's emulator, unpaced, at tenths.
emu::EmulatorOptions recorderAt(std::int16_t tenths) {
    emu::EmulatorOptions options;
    options.temperatureTenths = tenths;
    options.paced = false;
    return options;
}

// The one room's settings under configHome (its port, an upper limit, a
// reading every 5 s) and any groups more; returns the file's path.
std::string writeRoomSettings(const std::string& configHome, const std::string& port,
                              const std::string& more = {}) {
    std::filesystem::create_directories(configHome + "/kalorvis");
    const std::string settingsPath = configHome + "/kalorvis/kalorvis.conf";
    std::ofstream(settingsPath) << "[General]\nport=" << port << "\n"
                                << "[site]\nroom=Lodówka\n"
                                << "[limits]\nupper=8\ndelay_minutes=0\n"
                                << "[watch]\nread_every_seconds=5\n"
                                << more;
    return settingsPath;
}

// A service still running at the end of a test is ended (and reaped).
struct EndService {
    pid_t pid = -1;
    ~EndService() {
        if (pid > 0 && ::kill(pid, SIGTERM) == 0) ::waitpid(pid, nullptr, 0);
    }
};

// The window's program on the recorder's port, over the archive and the settings.
Program::Options windowOptions(const emu::RecorderEmulator& recorder,
                               const std::string& archivePath, const std::string& settingsPath) {
    Program::Options options;
    options.locale = LocaleInfo::polish();
    options.makeLine = [&recorder](UiDispatcher& ui) -> std::unique_ptr<SerialLine> {
        return std::make_unique<ComPort>(recorder.slavePath(), ui);
    };
    options.useArchive = true;
    options.archivePath = archivePath;
    options.settingsPath = settingsPath;
    return options;
}

// Every box the program shows is kept in boxes and answered.
void keepBoxes(Program& program, std::vector<std::string>& boxes) {
    program.qtErrorBox().setShownHook([&boxes](QMessageBox& box) {
        boxes.push_back(box.text().toStdString());
        box.accept();
    });
}

// kalorvis-archive check passes on the archive.
void expectArchiveChecks(const TempFolder& folder, const std::string& archivePath,
                         const std::string& configHome) {
    const pid_t check = spawnArchiveCommand({"--archive", archivePath, "check"}, configHome,
                                            folder.path("check.txt"));
    ASSERT_GT(check, 0);
    EXPECT_EQ(exitCodeOf(check), 0) << bytesOf(folder.path("check.txt"));
}

// This process's standard error into a file while it lives (the window's
// log lines), put back at the end.
class StandardErrorToFile {
  public:
    explicit StandardErrorToFile(const std::string& path) : saved_(::dup(2)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StandardErrorToFile() {
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

  private:
    int saved_;
};

TEST(SharedRoomEndToEnd, TheWindowShowsTheServicesRoomAndTakesItBackWhenTheServiceEnds) {
    TempFolder folder("kalorvis-shared-room");
    emu::RecorderEmulator recorder(recorderAt(45));
    recorder.start();

    const std::string configHome = folder.path("config");
    const std::string settingsPath = writeRoomSettings(configHome, recorder.slavePath());
    const std::string archivePath = folder.path("archive.sqlite3");
    const std::string serviceLog = folder.path("service.txt");
    const pid_t service =
        spawnArchiveCommand({"--archive", archivePath, "watch"}, configHome, serviceLog);
    ASSERT_GT(service, 0);
    EndService endService{service};

    // The service reads the room and says so in the archive.
    const auto latestTenths = [&]() -> std::optional<std::int32_t> {
        try {
            const Archive archive(archivePath, Archive::Mode::ReadOnly);
            const auto latest = archive.latestReading();
            return latest ? latest->tenths : std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    ASSERT_TRUE(runUntil([&] { return latestTenths() == 45; }, 60s)) << bytesOf(serviceLog);

    const std::string windowLog = folder.path("window.txt");
    std::vector<std::string> boxes;
    std::int64_t servicePeriods = 0;
    {
        const StandardErrorToFile windowErrors(windowLog);
        Program::Options options = windowOptions(recorder, archivePath, settingsPath);
        options.serviceFollowInterval = 500ms;
        Program program(std::move(options));
        keepBoxes(program, boxes);
        program.createWindows();
        // The port is there, only the service has it: no port to choose instead.
        EXPECT_FALSE(program.offerPortChoice());
        program.showMainWindow();
        program.startWatch();

        const QString sentence = QString::fromStdString(serviceWatchesRoomText(service));
        ASSERT_TRUE(runUntil(
            [&] {
                return program.form1().alarmText().contains(sentence) &&
                       program.title().text() == "T: 4,5 °C";
            },
            30s))
            << program.form1().alarmText().toStdString() << " | " << program.title().text();
        EXPECT_TRUE(program.form1().alarmText().contains(QStringLiteral("Stan: w normie")))
            << program.form1().alarmText().toStdString();

        // Warmer than the limit: the service's alarm and reading, shown from the archive.
        recorder.setTemperatureTenths(123);
        ASSERT_TRUE(runUntil(
            [&] {
                return program.title().text() == "T: 12,3 °C" &&
                       program.form1().alarmText().contains(QStringLiteral("Stan: alarm od"));
            },
            60s))
            << program.form1().alarmText().toStdString() << " | " << bytesOf(serviceLog);
        {
            const Archive archive(archivePath, Archive::Mode::ReadOnly);
            const std::vector<WatchPeriod> periods = archive.watchPeriods();
            ASSERT_EQ(periods.size(), 1u) << "the window kept a watch period of its own";
            ASSERT_TRUE(periods[0].watcher.has_value());
            EXPECT_EQ(periods[0].watcher->kind, Watcher::Kind::Service);
            EXPECT_EQ(periods[0].watcher->pid, service);
            servicePeriods = std::int64_t(periods.size());
        }
        EXPECT_TRUE(boxes.empty()) << boxes.front();

        // The service ends: the window takes the port back and reads the recorder itself.
        ASSERT_EQ(::kill(service, SIGTERM), 0);
        EXPECT_EQ(exitCodeOf(service), 0) << bytesOf(serviceLog);
        endService.pid = -1;
        const int measuredBefore = recorder.counters().measures;
        ASSERT_TRUE(runUntil(
            [&] {
                return !program.form1().alarmText().contains(sentence) &&
                       program.session().line().connected() &&
                       recorder.counters().measures > measuredBefore + 1;
            },
            60s))
            << program.form1().alarmText().toStdString();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
    const std::string logged = bytesOf(windowLog);
    EXPECT_EQ(occurrences(logged, serviceWatchesRoomText(service)), 1u) << logged;

    {
        const Archive archive(archivePath, Archive::Mode::ReadOnly);
        const std::vector<WatchPeriod> periods = archive.watchPeriods();
        ASSERT_EQ(std::int64_t(periods.size()), servicePeriods + 1) << "the window's own, after";
        EXPECT_TRUE(periods[0].endUtc.has_value());
        EXPECT_EQ(periods[1].watcher->kind, Watcher::Kind::Window);
    }
    expectArchiveChecks(folder, archivePath, configHome);
}

class PickerAnswering final : public PortPicker {
  public:
    explicit PickerAnswering(std::string port) : port_(std::move(port)) {}
    std::optional<std::string> pick(const SerialPortList&, const std::string&) override {
        return port_;
    }

  private:
    std::string port_;
};

class MemoryAside final : public PortMemory {
  public:
    std::string load() const override { return {}; }
    void save(const std::string&) override {}
};

TEST(SharedRoomEndToEnd, AnotherPortChosenInTheWindowIsReadThereAndLeavesTheServiceAlone) {
    TempFolder folder("kalorvis-shared-room-port");
    emu::RecorderEmulator serviced(recorderAt(45));
    serviced.start();
    emu::RecorderEmulator other(recorderAt(61));
    other.start();

    const std::string configHome = folder.path("config");
    const std::string settingsPath = writeRoomSettings(configHome, serviced.slavePath());
    const std::string archivePath = folder.path("archive.sqlite3");
    const std::string serviceLog = folder.path("service.txt");
    const pid_t service =
        spawnArchiveCommand({"--archive", archivePath, "watch"}, configHome, serviceLog);
    ASSERT_GT(service, 0);
    EndService endService{service};
    ASSERT_TRUE(runUntil(
        [&] {
            try {
                const Archive archive(archivePath, Archive::Mode::ReadOnly);
                return archive.latestReading().has_value();
            } catch (const std::exception&) {
                return false;
            }
        },
        60s))
        << bytesOf(serviceLog);

    std::vector<std::string> boxes;
    PickerAnswering picker(other.slavePath());
    MemoryAside memory;
    Program::Options options = windowOptions(serviced, archivePath, settingsPath);
    options.serviceFollowInterval = 500ms;
    options.portPicker = &picker;
    options.portMemory = &memory;
    Program program(std::move(options));
    keepBoxes(program, boxes);
    program.createWindows();
    program.showMainWindow();
    program.startWatch();
    const QString sentence = QString::fromStdString(serviceWatchesRoomText(service));
    ASSERT_TRUE(runUntil([&] { return program.form1().alarmText().contains(sentence); }, 30s));

    program.choosePort();
    ASSERT_TRUE(runUntil(
        [&] {
            return program.title().text() == "T: 6,1 °C" &&
                   !program.form1().alarmText().contains(sentence) && program.session().cyclicOn();
        },
        30s))
        << program.title().text() << " | " << program.form1().alarmText().toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // Two watches of one room now, each on its port: the window's start closed
    // nothing of the service's, which still runs.
    const Archive archive(archivePath, Archive::Mode::ReadOnly);
    const std::vector<WatchPeriod> periods = archive.watchPeriods();
    ASSERT_FALSE(periods.empty());
    EXPECT_EQ(periods[0].watcher->pid, service);
    EXPECT_FALSE(periods[0].endUtc.has_value());
    EXPECT_EQ(::kill(service, 0), 0) << bytesOf(serviceLog);
}

TEST(SharedRoomEndToEnd, TheServiceLeavesTheWindowsRoomAloneAndTakesItBackWhenTheWindowEnds) {
    TempFolder folder("kalorvis-window-room");
    emu::RecorderEmulator recorder(recorderAt(45));
    recorder.start();

    const std::string configHome = folder.path("config");
    const std::string alarms = folder.path("alarms.txt");
    const std::string settingsPath = writeRoomSettings(
        configHome, recorder.slavePath(),
        "[alarm]\nsilent_minutes=1\ncommand=echo \"$KALORVIS_EVENT\" >> '" + alarms + "'\n");
    const std::string archivePath = folder.path("archive.sqlite3");
    const std::string serviceLog = folder.path("service.txt");
    const std::string windowLog = folder.path("window.txt");
    const std::string sentence = windowWatchesRoomText(::getpid());
    EndService endService;
    pid_t& service = endService.pid;
    std::vector<std::string> boxes;
    {
        const StandardErrorToFile windowErrors(windowLog);
        Program::Options options = windowOptions(recorder, archivePath, settingsPath);
        Program program(std::move(options));
        keepBoxes(program, boxes);
        program.createWindows();
        program.showMainWindow();
        program.startWatch();
        // The window reads with its watch on, and the archive says so.
        const auto windowWatches = [&] {
            try {
                const Archive archive(archivePath, Archive::Mode::ReadOnly);
                const std::vector<WatchPeriod> periods = archive.watchPeriods();
                return !periods.empty() && periods.back().watcher &&
                       periods.back().watcher->kind == Watcher::Kind::Window &&
                       !periods.back().endUtc;
            } catch (const std::exception&) {
                return false;
            }
        };
        ASSERT_TRUE(runUntil(
            [&] {
                return program.session().cyclicOn() && program.title().text() == "T: 4,5 °C" &&
                       windowWatches();
            },
            30s))
            << program.title().text() << " | " << bytesOf(windowLog);

        service = spawnArchiveCommand({"--archive", archivePath, "watch"}, configHome, serviceLog);
        ASSERT_GT(service, 0);
        ASSERT_TRUE(
            runUntil([&] { return bytesOf(serviceLog).find(sentence) != std::string::npos; }, 30s))
            << bytesOf(serviceLog);
        // Past the service's silence (a minute, at 5 s a reading) and some
        // more: no silence alarm, while the window goes on reading.
        const int measuredBefore = recorder.counters().measures;
        EXPECT_FALSE(
            runUntil([&] { return bytesOf(alarms).find("silent") != std::string::npos; }, 80s))
            << bytesOf(alarms) << " | " << bytesOf(serviceLog);
        EXPECT_GT(recorder.counters().measures, measuredBefore + 1);
        EXPECT_EQ(::kill(service, 0), 0) << bytesOf(serviceLog);
        EXPECT_EQ(occurrences(bytesOf(serviceLog), sentence), 1u) << bytesOf(serviceLog);
        {
            const Archive archive(archivePath, Archive::Mode::ReadOnly);
            for (const WatchPeriod& period : archive.watchPeriods()) {
                ASSERT_TRUE(period.watcher.has_value());
                EXPECT_EQ(period.watcher->kind, Watcher::Kind::Window)
                    << "the service kept a watch period while the window watched";
            }
        }
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }

    // The window ended: the service takes the port and reads the room itself.
    const auto serviceRead = [&] {
        try {
            const Archive archive(archivePath, Archive::Mode::ReadOnly);
            const auto latest = archive.latestReading();
            return latest && latest->tenths == 45 && latest->period.watcher &&
                   latest->period.watcher->kind == Watcher::Kind::Service &&
                   latest->period.watcher->pid == service && !latest->period.endUtc;
        } catch (const std::exception&) {
            return false;
        }
    };
    ASSERT_TRUE(runUntil(serviceRead, 60s)) << bytesOf(serviceLog);
    ASSERT_EQ(::kill(service, SIGTERM), 0);
    EXPECT_EQ(exitCodeOf(service), 0) << bytesOf(serviceLog);
    service = -1;
    EXPECT_EQ(bytesOf(alarms).find("silent"), std::string::npos) << bytesOf(alarms);
    EXPECT_EQ(occurrences(bytesOf(serviceLog), sentence), 1u) << bytesOf(serviceLog);
    {
        const Archive archive(archivePath, Archive::Mode::ReadOnly);
        const std::vector<WatchPeriod> periods = archive.watchPeriods();
        ASSERT_EQ(periods.size(), 2u);
        EXPECT_EQ(periods[0].watcher->kind, Watcher::Kind::Window);
        EXPECT_EQ(periods[1].watcher->kind, Watcher::Kind::Service);
        EXPECT_TRUE(periods[1].endUtc.has_value());
    }
    expectArchiveChecks(folder, archivePath, configHome);
}

}  // namespace
}  // namespace kalorvis
