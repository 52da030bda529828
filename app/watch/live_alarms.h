#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_types.h"
#include "model/temperature.h"
#include "model/wall_time.h"
#include "platform/error_log.h"
#include "watch/alarm_command.h"
#include "watch/alarm_delivery.h"
#include "watch/live_watch.h"
#include "watch/program_settings.h"
#include "watch/watch_period_keeper.h"

class QTimer;

namespace kalorvis {

class Archive;
class DesktopNotifier;
class TrayIcon;

// The live watch wired to the windows: every completed reading and every
// switch of cyclic reading goes to a LiveWatch, and each alarm it raises goes
// to every channel on its own, none waiting for another: a desktop
// notification, the tray icon (red while it lasts), the alarm command and the
// archive. A channel that fails (no notification service, an archive that
// cannot be opened, a command that fails) is logged on stderr; the others go
// on. A failing alarm command is told once per streak of failures, until it
// runs well again: as a notification and in commandStatusText() (the
// archive window's status). Runs on the user-interface thread.
//
// The watch is ticked (reminders, silence) by a timer of its own that runs
// only while cyclic reading is on or an alarm lasts.
class LiveAlarms final : public QObject {
    Q_OBJECT
  public:
    struct Channels {
        DesktopNotifier* notifier = nullptr;
        TrayIcon* tray = nullptr;
        // The archive, opened on first use; nullptr when it cannot be opened.
        std::function<Archive*()> archive;
        // What the archive says when it cannot be opened (for the log).
        std::function<std::string()> archiveError;
        // The archive room the alarms belong to; unset: the first room.
        std::function<std::optional<RoomId>(Archive&)> archiveRoom;
        // UTC seconds; the system's clock when empty.
        std::function<std::int64_t()> nowUtc;
        // How long the alarm command may run (tests: shorter).
        std::chrono::milliseconds commandTimeout = std::chrono::seconds(30);
    };

    // room: which of the settings' rooms is watched (its limits, silent
    // minutes, name and command; the site's command where it has none).
    LiveAlarms(const ProgramSettings& settings, std::string decimalSeparator, Channels channels,
               std::size_t room = 0, QObject* parent = nullptr);
    // The program ends: an alarm that lasts is kept in the archive as open
    // until now (AlarmDelivery::endLasting), never without an end.
    ~LiveAlarms() override;

    void reading(TempValue value);
    void cyclic(bool on);
    void settingsChanged(const ProgramSettings& settings);
    // The room watched is now at this place of the settings' rooms (before
    // settingsChanged with the settings that moved it).
    void setRoomIndex(std::size_t index) { room_ = index; }
    // Ticks the watch now (the timer calls it).
    void tick();
    // The program ends: every lasting alarm is kept in the archive as ended
    // now (a watch-off, no all-clear), no command is run, and the alarms'
    // desktop notifications are withdrawn. Nothing is watched after it.
    void stopWatch();
    // The site's alarm command with this environment (the heartbeat); no
    // command set: nothing.
    void runSiteCommand(const AlarmCommandEnvironment& environment);

    // Whether an alarm command it started has not yet ended.
    bool commandsRunning() const;
    bool inAlarm() const;
    bool ticking() const;
    // Every alarm that lasts (excursions, then a silence), and what the
    // main window shows of them (alarmShown's latest text).
    std::vector<AlarmEvent> lasting() const;
    const QString& shownAlarmText() const { return shownAlarmText_; }
    bool cyclicOn() const { return cyclicOn_; }

    // After a download or an import merged into the room's archive room:
    // what it showed that no live alarm saw is raised once
    // (raiseMergeFindings: the alarm command, and a notification each).
    // sourceBefore and newestBefore: mergePositionOf taken before the merge
    // (an import: before its first file). isDownload: samples lost before
    // it are looked for too (a file has no such hole).
    void logMerged(Archive& archive, RoomId archiveRoom, std::int64_t sourceBefore,
                   std::optional<WallMinute> newestBefore, bool isDownload);
    // What the latest merge that raised anything raised, a line each
    // ("Alarm „Lodówka”: " and findingText), for the archive window's
    // status; "" before any.
    QString findingsText() const { return findings_; }

    // While the alarm command fails: what its latest failure was ("" when
    // it ran well last, or has not run).
    QString commandStatusText() const { return commandFailure_; }

    // Every event as it was handled, for tests.
    const std::vector<AlarmEvent>& events() const { return events_; }

  signals:
    // The alarm that is on, as its notification says it; empty once over.
    // Sent when it changes.
    void alarmShown(const QString& text);
    void commandStatusChanged();

  private:
    const RoomSettings& room() const;
    // The room as notifications and the alarm command name it.
    std::string roomName() const;
    void commandEnded(const AlarmCommandOutcome& outcome);
    void handle(const AlarmEvent& event);
    void afterWatch();
    // The archive's record of the live watch: it runs while cyclic reading
    // is on for a room with limits, until the program stops watching.
    void followWatchPeriod();
    std::int64_t now() const;

    std::size_t room_ = 0;
    ProgramSettings settings_;
    std::string separator_;
    Channels channels_;
    std::unique_ptr<LiveWatch> watch_;
    std::unique_ptr<AlarmCommandRunner> runner_;
    QTimer* tickTimer_ = nullptr;
    bool cyclicOn_ = false;
    bool stopping_ = false;
    std::unique_ptr<AlarmDelivery> delivery_;
    WatchPeriodKeeper periods_{[](const std::string& text) { logError(text); }};
    std::vector<AlarmEvent> events_;
    QString shownAlarmText_;
    QString commandFailure_;
    QString findings_;
};

}  // namespace kalorvis
