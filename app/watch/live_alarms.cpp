#include "app/watch/live_alarms.h"

#include <QTimer>

#include "app/shared/timing.h"
#include "app/watch/alarm_texts.h"
#include "app/watch/desktop_notifier.h"
#include "app/watch/tray_icon.h"
#include "archive/archive.h"
#include "model/tenths.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/process_probe.h"
#include "watch/log_findings.h"

namespace kalorvis {

namespace {

// Every alarm's notifications share one key, so a reminder or the end
// replaces the notification before it on the desktop.
constexpr int kExcursionKey = 1;
// Separate keys let a silence, a command failure and a temperature alarm stand on the desktop side
// by side without replacing one another.
constexpr int kSilenceKey = 2;
constexpr int kCommandKey = 3;

}  // namespace

LiveAlarms::LiveAlarms(const ProgramSettings& settings, std::string decimalSeparator,
                       Channels channels, std::size_t roomIndex, QObject* parent)
    : QObject(parent),
      room_(roomIndex),
      settings_(settings),
      separator_(std::move(decimalSeparator)),
      channels_(std::move(channels)) {
    watch_ = std::make_unique<LiveWatch>(room().limits, room().silentMinutes,
                                         [this](const AlarmEvent& event) { handle(event); });
    // The command's outcomes come from the runner's own thread; one line
    // each on stderr.
    runner_ = std::make_unique<AlarmCommandRunner>(
        [](const std::string& outcome) { logError("polecenie alarmowe: " + outcome); },
        channels_.commandTimeout,
        [this](const AlarmCommandOutcome& outcome) {
            QMetaObject::invokeMethod(
                this, [this, outcome] { commandEnded(outcome); }, Qt::QueuedConnection);
        });
    delivery_ = std::make_unique<AlarmDelivery>(
        *runner_,
        AlarmDelivery::Outlets{channels_.archive, channels_.archiveError,
                               [](const std::string& line) { logError(line); }},
        channels_.archiveRoom);
    tickTimer_ = new QTimer(this);
    tickTimer_->setInterval(kWatchTickMs);
    connect(tickTimer_, &QTimer::timeout, this, [this] { tick(); });
    if (channels_.tray) channels_.tray->setLimits(room().limits);
}

LiveAlarms::~LiveAlarms() {
    delivery_->endLasting(now());
    stopping_ = true;
    followWatchPeriod();
}

void LiveAlarms::logMerged(Archive& archive, RoomId archiveRoom, std::int64_t sourceBefore,
                           std::optional<WallMinute> newestBefore, bool isDownload) {
    const RoomSettings& watched = room();
    try {
        QStringList lines;
        for (const LogFinding& finding : raiseMergeFindings(
                 archive, archiveRoom, sourceBefore, newestBefore, isDownload, watched.limits,
                 *runner_, settings_.commandFor(watched), roomName(), now())) {
            const QString text = QString::fromStdString(findingText(finding));
            // Named where the room has a name, as the command line names it.
            const std::string name = roomName();
            lines << (name.empty()
                          ? QStringLiteral("Alarm: ")
                          : QStringLiteral("Alarm „%1”: ").arg(QString::fromStdString(name))) +
                         text;
            logError(text.toStdString());
            if (channels_.notifier)
                channels_.notifier->notify(QStringLiteral("Kalorvis"), text,
                                           finding.kind == LogFinding::Kind::Found
                                               ? DesktopNotifier::Urgency::Critical
                                               : DesktopNotifier::Urgency::Normal);
        }
        // A merge that brought nothing new leaves what the last one said.
        if (!lines.isEmpty()) findings_ = lines.join(QLatin1Char('\n'));
    } catch (const std::exception& e) {
        logError(e.what());
    }
}

const RoomSettings& LiveAlarms::room() const {
    // A room taken out of the settings while watched keeps the first's rules
    // until the program lets it go.
    return room_ < settings_.rooms.size() ? settings_.rooms[room_] : settings_.firstRoom();
}

std::string LiveAlarms::roomName() const {
    // One room: its own name as written (none: the site's alone).
    if (settings_.rooms.size() < 2) return room().name;
    return roomDisplayName(room(), room_);
}

std::int64_t LiveAlarms::now() const {
    return channels_.nowUtc ? channels_.nowUtc() : SystemClock{}.utcSeconds();
}

void LiveAlarms::reading(TempValue value) {
    // Tenths exactly: every live reading comes from a word.
    const auto tenths = static_cast<std::int32_t>(value / kTenThousandthsPerTenth);
    const std::int64_t at = now();
    if (channels_.tray) channels_.tray->showReading(value, momentText(at, at));
    watch_->reading(tenths, at);
    afterWatch();
}

void LiveAlarms::cyclic(bool on) {
    if (on == cyclicOn_) return;
    cyclicOn_ = on;
    if (channels_.tray) channels_.tray->setCyclic(on);
    watch_->cyclic(on, now());
    afterWatch();
}

void LiveAlarms::settingsChanged(const ProgramSettings& settings) {
    settings_ = settings;
    watch_->setLimits(room().limits, room().silentMinutes);
    if (channels_.tray) channels_.tray->setLimits(room().limits);
    afterWatch();
}

void LiveAlarms::stopWatch() {
    if (stopping_) return;
    stopping_ = true;
    // Every lasting alarm ends in the archive when the watch stopped; its
    // notifications leave the desktop with the program.
    watch_->stop(now());
    followWatchPeriod();
    tickTimer_->stop();
    if (channels_.notifier) channels_.notifier->withdraw({kExcursionKey, kSilenceKey});
}

void LiveAlarms::runSiteCommand(const AlarmCommandEnvironment& environment) {
    if (settings_.alarmCommand.empty()) return;
    try {
        runner_->run(settings_.alarmCommand, environment);
    } catch (const std::exception& e) {
        logError(std::string("polecenie alarmowe: ") + e.what());
    }
}

void LiveAlarms::tick() {
    watch_->tick(now());
    afterWatch();
}

bool LiveAlarms::commandsRunning() const {
    return runner_ && runner_->busy();
}

bool LiveAlarms::inAlarm() const {
    return watch_->inAlarm();
}

std::vector<AlarmEvent> LiveAlarms::lasting() const {
    return watch_->lasting();
}

bool LiveAlarms::ticking() const {
    return tickTimer_->isActive();
}

void LiveAlarms::commandEnded(const AlarmCommandOutcome& outcome) {
    if (outcome.succeeded) {
        if (commandFailure_.isEmpty()) return;
        commandFailure_.clear();
        emit commandStatusChanged();
        return;
    }
    // commandFailure_ is both the text shown and the mark of a running streak, so it relies on a
    // failure having some text. Failure, failure, success: the first signals and notifies, the
    // second only replaces the text, the third clears it and signals.
    const bool streakStarts = commandFailure_.isEmpty();
    commandFailure_ = QString::fromStdString(outcome.text);
    if (!streakStarts) return;
    emit commandStatusChanged();
    if (channels_.notifier)
        channels_.notifier->notify(
            QStringLiteral("Kalorvis: polecenie alarmowe nie działa"),
            commandFailure_ + QStringLiteral("\nSprawdź je w oknie „Ustawienia” (Wypróbuj)."),
            DesktopNotifier::Urgency::Normal, kCommandKey);
}

void LiveAlarms::afterWatch() {
    const bool alarm = watch_->inAlarm();
    // Every alarm that lasts, with the latest reading: the tooltip and the
    // main window never name an older temperature than their own first line.
    QStringList lasting;
    if (alarm) {
        const QString place = watchedPlace(settings_.siteName, roomName());
        for (AlarmEvent event : watch_->lasting()) {
            event.atUtc = now();
            lasting << alarmTexts(event, place, separator_, watch_->lastReadingUtc()).body;
        }
    }
    const QString shown = lasting.join(QLatin1Char('\n'));
    if (channels_.tray) channels_.tray->setAlarm(alarm, shown);
    if (shown != shownAlarmText_) {
        shownAlarmText_ = shown;
        emit alarmShown(shown);
    }
    followWatchPeriod();
    // Nothing can happen between readings unless cyclic reading waits for
    // the next one or an alarm lasts: then no timer runs at all.
    const bool needed = cyclicOn_ || alarm;
    if (needed && !tickTimer_->isActive())
        tickTimer_->start();
    else if (!needed && tickTimer_->isActive())
        tickTimer_->stop();
}

void LiveAlarms::handle(const AlarmEvent& event) {
    events_.push_back(event);
    const QString place = watchedPlace(settings_.siteName, roomName());
    // A reminder's reading may be old: it says when it was read.
    const AlarmTexts texts =
        alarmTexts(event, place, separator_,
                   event.kind == AlarmEvent::Kind::Reminder ? watch_->lastReadingUtc()
                                                            : std::optional<std::int64_t>());
    const bool silence = event.kind == AlarmEvent::Kind::Silent ||
                         event.kind == AlarmEvent::Kind::SilentEnd ||
                         (event.kind == AlarmEvent::Kind::WatchOff && event.ofSilence);
    const bool ending =
        event.kind == AlarmEvent::Kind::End || event.kind == AlarmEvent::Kind::SilentEnd;

    // Each channel on its own: none of them may keep the others from the alarm.
    // The program ending withdraws its notifications instead (stopWatch).
    if (channels_.notifier && !stopping_) {
        channels_.notifier->notify(
            texts.summary, texts.body,
            ending ? DesktopNotifier::Urgency::Normal : DesktopNotifier::Urgency::Critical,
            silence ? kSilenceKey : kExcursionKey);
    }
    // The command and the archive: watch/'s rule, the same for the service.
    // A program that ends runs no command it could not see through.
    delivery_->deliver(event, stopping_ ? std::string() : settings_.commandFor(room()), roomName());
}

void LiveAlarms::followWatchPeriod() {
    const bool watching = !stopping_ && cyclicOn_ && room().limits.any();
    if (watching == periods_.running() && !watching) return;
    Archive* archive = channels_.archive ? channels_.archive() : nullptr;
    if (!archive) return;
    const std::int64_t at = now();
    if (watching && !periods_.running()) {
        const std::optional<RoomId> room =
            channels_.archiveRoom ? channels_.archiveRoom(*archive) : std::optional(kFirstRoom);
        if (room)
            periods_.started(*archive, *room, at,
                             Watcher{Watcher::Kind::Window, ownProcessId(), kWatchTickMs / 1000});
    } else if (watching) {
        periods_.stillWatching(*archive, at);
    } else {
        periods_.stopped(*archive, at);
    }
}

}  // namespace kalorvis
