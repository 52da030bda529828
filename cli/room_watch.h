#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_types.h"
#include "archive/download_schedule.h"
#include "device/device_view.h"
#include "device/recorder_events.h"
#include "model/device_state.h"
#include "platform/clock.h"
#include "platform/com_port.h"
#include "platform/event_loop.h"
#include "platform/locale_info.h"
#include "watch/alarm_command.h"
#include "watch/alarm_delivery.h"
#include "watch/live_watch.h"
#include "watch/program_settings.h"
#include "watch/watch_period_keeper.h"

namespace kalorvis {

class Archive;
class RecorderLink;

// What one room's watch needs to know: its recorder's port, its limits and
// silence, its downloads, its command and how often it reads.
struct RoomWatchSettings {
    std::string port;
    std::string roomName;
    std::string siteName;
    Limits limits;
    int silentMinutes = 5;
    int downloadEveryHours = 12;
    std::string alarmCommand;
    int readEverySeconds = 60;
    std::string logPrefix;  // before each line: the room, where there are several
};
// The room's settings as its watch takes them (its own command, else the site's).
RoomWatchSettings roomWatchSettings(const ProgramSettings& settings, const RoomSettings& room,
                                    const std::string& port);

// The silence the watch waits for before it calls the recorder silent: the
// room's silent_minutes, but never less than two reading intervals, or a
// recorder read less often than that would be silent between every reading.
int effectiveSilentMinutes(int silentMinutes, int readEverySeconds);

// One room watched without a window, on an EventLoop: the recorder read
// every read_every_seconds (cyclic reading with Timer2 at that interval),
// each reading judged by the live watch, each alarm delivered (command,
// archive) and logged, the log downloaded into the archive on the schedule.
// Lives on the loop's thread; the line's monitor thread posts to the loop.
class RoomWatch final : public DeviceView, public RecorderEvents {
  public:
    using Log = std::function<void(const std::string&)>;
    // room: the archive's room it keeps the room's records in; none where the
    // archive has none for it (its alarms then go to the command alone, and
    // its log is not downloaded: there is nowhere to keep it).
    RoomWatch(EventLoop& loop, Archive& archive, std::optional<RoomId> room,
              AlarmCommandRunner& runner, const Clock& clock, LocaleInfo locale,
              RoomWatchSettings settings, Log log);
    ~RoomWatch() override;

    // Opens the line, greets the recorder, switches cyclic reading on and
    // arms the download. A recorder that does not answer now is only logged:
    // the silence alarm takes over if it stays away. A port the program's
    // window holds while it watches the room is the window's: no watch of
    // this room here (no period, no silence, no download) until the window's
    // watch no longer runs; the port is tried again at each reading tick.
    void start();
    // New settings (SIGHUP): limits, silence, reading interval, downloads,
    // command; a new port is opened at once.
    void reload(RoomWatchSettings settings);
    // Timers stopped and the line let go (its settings put back); the
    // archive records that the watch stopped, and every alarm of the room
    // still open as lasting until then.
    void stop();

    const LiveWatch& watch() const { return *watch_; }
    // The window whose watch has the room's port, while it has it.
    std::optional<std::int64_t> windowPid() const { return windowPid_; }
    // The latest reading (tenths) and when it came; none before the first.
    std::optional<std::int32_t> latestTenths() const { return latestTenths_; }
    std::optional<std::int64_t> latestAtUtc() const { return latestAtUtc_; }

  private:
    // DeviceView: nobody looks; the cyclic LED tells the watch.
    void setTemperatureText(const std::string&) override {}
    void setMeterPosition(int) override {}
    void setApplicationTitle(const std::string&) override {}
    void setCyclicLed(bool on) override;
    void showNoDeviceNotice() override;
    void hideNoDeviceNotice() override;
    void showBusyWindow() override {}
    void hideBusyWindow() override {}
    void showLogReport(DeviceState&) override {}
    // RecorderEvents
    void logTransferArrived(const LogTransfer& transfer, std::span<const std::uint8_t> rawBytes,
                            bool quiet) override;
    void quietDownloadFailed(QuietDownloadFailure why, const std::string& detail) override;
    void temperatureRead(TempValue value) override;

    void guarded(const std::function<void()>& handler);
    void alarm(const AlarmEvent& event);
    void readingTick();
    void exchanged();
    void armDownload();
    void armLater();
    void downloadDue();
    void say(const std::string& text) const;
    void watchStarted();
    // The room's latest reading (tenths, or why there is none) for the archive.
    void noteReading(std::optional<std::int32_t> tenths, const std::string& failure);
    void stillWatching();
    void watchStopped();
    // The archive's running window watch of the room, if any.
    std::optional<WatchPeriod> windowWatch() const;
    // The port was refused as held: whether the window's watch has it (and
    // the room is left to it from now on).
    bool giveWayToWindow();
    // A reading tick while the window has the room.
    void followWindow();
    void takeRoomBack();

    EventLoop& loop_;
    Archive& archive_;
    std::optional<RoomId> room_;
    const Clock& clock_;
    LocaleInfo locale_;
    RoomWatchSettings settings_;
    Log log_;
    DeviceState state_;
    ComPort line_;
    LoopTimer timer2_;
    LoopTimer timer4_;
    LoopTimer downloadTimer_;
    std::unique_ptr<RecorderLink> link_;
    std::unique_ptr<LiveWatch> watch_;
    AlarmCommandRunner& runner_;
    AlarmDelivery delivery_;
    // The archive's record of this run of the watch, while it runs.
    WatchPeriodKeeper periods_{[this](const std::string& text) { say(text); }};
    DownloadSchedule schedule_;
    bool answering_ = true;  // the recorder answered the latest request
    std::optional<std::int32_t> latestTenths_;
    std::optional<std::int64_t> latestAtUtc_;
    bool exchangedOnce_ = false;  // a reading request ended, answered or not
    bool cyclicOn_ = false;       // the link's cyclic reading
    std::optional<std::int64_t> windowPid_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // while this watch lives
};

}  // namespace kalorvis
