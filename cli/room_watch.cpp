#include "cli/room_watch.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "device/quiet_failure_text.h"
#include "device/recorder_link.h"
#include "device/timing.h"
#include "model/tenths.h"
#include "platform/com_error.h"
#include "platform/line_failure_text.h"
#include "platform/process_probe.h"
#include "watch/alarm_texts.h"
#include "watch/log_findings.h"
#include "watch/room_watcher_texts.h"
#include "watch/watch_liveness.h"

namespace kalorvis {

RoomWatchSettings roomWatchSettings(const ProgramSettings& settings, const RoomSettings& room,
                                    const std::string& port) {
    RoomWatchSettings watched;
    watched.port = port;
    watched.roomName = room.name;
    watched.siteName = settings.siteName;
    watched.limits = room.limits;
    watched.silentMinutes = room.silentMinutes;
    watched.downloadEveryHours = room.downloadEveryHours;
    watched.alarmCommand = settings.commandFor(room);
    watched.readEverySeconds = settings.readEverySeconds;
    return watched;
}

namespace {
constexpr const char* kNoArchiveRoomText =
    "archiwum nie ma tego pomieszczenia: alarmy idą tylko do polecenia alarmowego, a dziennik "
    "nie jest pobierany";
constexpr const char* kWindowLeftRoomText =
    "okno programu nie nadzoruje już pomieszczenia; usługa znów czyta rejestrator";
}  // namespace

int effectiveSilentMinutes(int silentMinutes, int readEverySeconds) {
    const int twoReadings = (2 * readEverySeconds + 59) / 60;
    return std::max(silentMinutes, twoReadings);
}

RoomWatch::RoomWatch(EventLoop& loop, Archive& archive, std::optional<RoomId> room,
                     AlarmCommandRunner& runner, const Clock& clock, LocaleInfo locale,
                     RoomWatchSettings settings, Log log)
    : loop_(loop),
      archive_(archive),
      room_(room),
      clock_(clock),
      locale_(std::move(locale)),
      settings_(std::move(settings)),
      log_(std::move(log)),
      line_(settings_.port, loop),
      timer2_(loop, settings_.readEverySeconds * 1000),
      timer4_(loop, kFirstAckWaitMs),
      downloadTimer_(loop, 0),
      runner_(runner),
      delivery_(runner,
                AlarmDelivery::Outlets{[this] { return room_ ? &archive_ : nullptr; },
                                       [] { return std::string(kNoArchiveRoomText); },
                                       [this](const std::string& line) { say(line); }},
                room.value_or(kFirstRoom)),
      schedule_(settings_.downloadEveryHours) {
    link_ = std::make_unique<RecorderLink>(state_, line_, timer2_, timer4_, *this, *this, clock_,
                                           locale_);
    watch_ = std::make_unique<LiveWatch>(
        settings_.limits,
        effectiveSilentMinutes(settings_.silentMinutes, settings_.readEverySeconds),
        [this](const AlarmEvent& event) { alarm(event); });
    timer2_.setTick([this] { readingTick(); });
    timer4_.setTick([this] { guarded([this] { link_->Timer4Timer(); }); });
    downloadTimer_.setSingleShot(true);
    downloadTimer_.setTick([this] { downloadDue(); });
    line_.setRxFlagHandler([this] { guarded([this] { link_->ComPort1RxFlag(); }); });
}

RoomWatch::~RoomWatch() {
    stop();
}

void RoomWatch::say(const std::string& text) const {
    if (log_) log_(settings_.logPrefix + text);
}

void RoomWatch::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ComError& e) {
        // Held by the window that watches the room: not a failure of this watch.
        if (openRefusedAsHeld(e) && giveWayToWindow()) return;
        const std::string failure = lineFailureText(e, settings_.port);
        say(failure);
        noteReading(std::nullopt, failure);
        stillWatching();
    } catch (const std::exception& e) {
        say(e.what());
    }
}

void RoomWatch::start() {
    say("nadzór portu " + settings_.port + ": odczyt co " +
        std::to_string(settings_.readEverySeconds) + " s");
    const int silent = effectiveSilentMinutes(settings_.silentMinutes, settings_.readEverySeconds);
    if (silent != settings_.silentMinutes)
        say("brak odczytu liczony po " + std::to_string(silent) +
            " min (dwa odstępy odczytu), nie po [alarm] silent_minutes = " +
            std::to_string(settings_.silentMinutes));
    // The watch runs from now, whether or not the recorder answers; where
    // the window watches the room, only once its port proves not the window's.
    const bool windowWatches = windowWatch().has_value();
    if (room_ && !windowWatches) watchStarted();
    guarded([this] { link_->FormCreate(); });
    if (room_ && windowWatches && !windowPid_) watchStarted();
    // Cyclic reading on whether or not the recorder answered: its silence is an alarm.
    link_->BitBtn8Click();
    if (!room_) {
        say(kNoArchiveRoomText);
        return;
    }
    std::optional<WallMinute> newest;
    try {
        newest = archive_.newestMinute(*room_);
    } catch (const std::exception& e) {
        say(e.what());
    }
    schedule_.startAfterNewestMinute(clock_.utcSeconds(), newest);
    armDownload();
}

void RoomWatch::reload(RoomWatchSettings settings) {
    const bool portChanged = settings.port != settings_.port;
    settings_ = std::move(settings);
    watch_->setLimits(settings_.limits,
                      effectiveSilentMinutes(settings_.silentMinutes, settings_.readEverySeconds));
    if (timer2_.interval() != settings_.readEverySeconds * 1000) {
        timer2_.setInterval(settings_.readEverySeconds * 1000);
        // Whoever judges whether this watch still runs waits as long as it now reads.
        if (room_) periods_.aliveEveryChanged(archive_, settings_.readEverySeconds);
    }
    schedule_.setIntervalHours(settings_.downloadEveryHours);
    if (portChanged) {
        say("nowy port: " + settings_.port);
        guarded([this] {
            line_.close();
            line_.setPortName(settings_.port);
            link_->FormCreate();
        });
        if (windowPid_ && !link_->portHeldByAnother()) takeRoomBack();
    }
    armDownload();
}

void RoomWatch::watchStarted() {
    periods_.started(archive_, *room_, clock_.utcSeconds(),
                     Watcher{Watcher::Kind::Service, ownProcessId(), settings_.readEverySeconds});
}

void RoomWatch::noteReading(std::optional<std::int32_t> tenths, const std::string& failure) {
    if (!room_) return;
    LatestReading reading;
    reading.room = *room_;
    reading.readUtc = clock_.utcSeconds();
    reading.tenths = tenths;
    reading.failure = failure;
    periods_.noteReading(reading);
}

void RoomWatch::stillWatching() {
    periods_.stillWatching(archive_, clock_.utcSeconds());
}

void RoomWatch::watchStopped() {
    periods_.stopped(archive_, clock_.utcSeconds());
}

void RoomWatch::stop() {
    timer2_.setEnabled(false);
    timer4_.setEnabled(false);
    downloadTimer_.setEnabled(false);
    try {
        line_.close();
    } catch (const std::exception& e) {
        say(e.what());
    }
    // The port is free before the archive says the watch ended: a window
    // that sees the end takes the port at once.
    watchStopped();
}

void RoomWatch::readingTick() {
    if (windowPid_) {
        followWindow();
        return;
    }
    // Reminders and silence are judged at each reading's tick: the watch
    // wakes once per interval, not more.
    watch_->tick(clock_.utcSeconds());
    stillWatching();
    guarded([this] { link_->Timer2Timer(); });
    // The same refusal kept quiet (a tick's after the first) asks too: the
    // window may have begun its watch on the port it held.
    if (link_->portHeldByAnother()) giveWayToWindow();
}

std::optional<WatchPeriod> RoomWatch::windowWatch() const {
    if (!room_) return std::nullopt;
    try {
        return runningWindowWatch(archive_.watchPeriods(*room_), clock_.utcSeconds(), &processRuns);
    } catch (const std::exception& e) {
        say(e.what());
        return std::nullopt;
    }
}

bool RoomWatch::giveWayToWindow() {
    if (windowPid_) return true;
    const std::optional<WatchPeriod> window = windowWatch();
    if (!window) return false;
    windowPid_ = window->watcher->pid;
    say(windowWatchesRoomText(*windowPid_));
    const std::int64_t now = clock_.utcSeconds();
    // The window judges the room's silence; an alarm of this watch that
    // lasts ends here as no longer watched.
    watch_->cyclic(false, now);
    // The window's period covers the room from now: this run ends, and the
    // room's open alarms, the window's too, stay open.
    periods_.gaveWay(archive_, now);
    downloadTimer_.setEnabled(false);
    return true;
}

void RoomWatch::followWindow() {
    const bool windowRuns = windowWatch().has_value();
    if (windowRuns) {
        // The port tried again: it may be free while the archive still
        // shows the window's watch (a window killed leaves its port).
        guarded([this] { link_->Timer2Timer(); });
        if (link_->portHeldByAnother()) return;
    }
    takeRoomBack();
    if (!windowRuns) guarded([this] { link_->Timer2Timer(); });
}

void RoomWatch::takeRoomBack() {
    windowPid_.reset();
    say(kWindowLeftRoomText);
    if (room_) watchStarted();
    // Silence counts from now, as at the start.
    watch_->cyclic(cyclicOn_, clock_.utcSeconds());
    armDownload();
}

void RoomWatch::setCyclicLed(bool on) {
    cyclicOn_ = on;
    if (!windowPid_) watch_->cyclic(on, clock_.utcSeconds());
}

void RoomWatch::showNoDeviceNotice() {
    noteReading(std::nullopt, std::string(kNoAnswerFailure));
    stillWatching();
    exchanged();
    if (!answering_) return;
    answering_ = false;
    say("rejestrator na porcie " + settings_.port + " nie odpowiada");
}

void RoomWatch::hideNoDeviceNotice() {
    exchanged();
    if (answering_) return;
    answering_ = true;
    say("rejestrator na porcie " + settings_.port + " odpowiada");
}

void RoomWatch::temperatureRead(TempValue value) {
    // Tenths exactly: every live reading comes from a word.
    const auto tenths = static_cast<std::int32_t>(value / kTenThousandthsPerTenth);
    latestTenths_ = tenths;
    latestAtUtc_ = clock_.utcSeconds();
    // Noted first: an alarm this reading raises writes it at once.
    noteReading(tenths, {});
    watch_->reading(tenths, *latestAtUtc_);
    stillWatching();
}

void RoomWatch::alarm(const AlarmEvent& event) {
    const std::string place = alarmPlace(settings_.siteName, settings_.roomName);
    const AlarmMessage message =
        alarmMessage(event, place, locale_.decimalSeparator,
                     event.kind == AlarmEvent::Kind::Reminder ? watch_->lastReadingUtc()
                                                              : std::optional<std::int64_t>());
    say(message.summary + " — " + message.body);
    delivery_.deliver(event, settings_.alarmCommand, settings_.roomName);
    // Whoever shows the room from the archive sees an alarm begin or end with
    // the reading that made it, not up to a minute later.
    if (room_ && event.kind != AlarmEvent::Kind::Reminder)
        periods_.flush(archive_, clock_.utcSeconds());
}

void RoomWatch::exchanged() {
    if (exchangedOnce_) return;
    exchangedOnce_ = true;
    // After the stack of this exchange: the link is free then.
    armLater();
}

void RoomWatch::armLater() {
    // After the handler under way, when the link is free; not at all when
    // this room's watch is gone by then (a reload took the room away).
    loop_.post([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) armDownload();
    });
}

void RoomWatch::armDownload() {
    downloadTimer_.setEnabled(false);
    if (!room_ || windowPid_) return;
    // Not before the recorder was greeted once: a download asks whether it answers.
    if (!exchangedOnce_) return;
    // While a quiet download runs, its end arms the timer.
    if (link_->quietDownloadInProgress()) return;
    const std::optional<std::int64_t> due = schedule_.nextDue();
    if (!due) return;
    const std::int64_t waitMs = std::max<std::int64_t>(*due - clock_.utcSeconds(), 0) * 1000;
    // A longer wait is cut and simply re-armed when it fires.
    downloadTimer_.setInterval(
        static_cast<int>(std::min<std::int64_t>(waitMs, std::numeric_limits<int>::max())));
    downloadTimer_.setEnabled(true);
}

void RoomWatch::downloadDue() {
    if (windowPid_) return;  // the window downloads; armed again when the room comes back
    const std::optional<std::int64_t> due = schedule_.nextDue();
    if (!due) return;
    if (*due > clock_.utcSeconds()) {  // a cut wait, or the clock was set back
        armDownload();
        return;
    }
    if (!link_->fetchLogQuietly()) {
        schedule_.failed(clock_.utcSeconds());
        armDownload();
    }
}

void RoomWatch::logTransferArrived(const LogTransfer& transfer,
                                   std::span<const std::uint8_t> rawBytes, bool /*quiet*/) {
    DownloadContext context;
    const LocalDateTime local = clock_.localNow();
    context.takenAtUtc = clock_.utcSeconds();
    context.localYear = local.year;
    context.localMonth = local.month;
    context.localDay = local.day;
    context.port = settings_.port;
    context.automatic = true;
    context.room = room_.value_or(kFirstRoom);
    try {
        const RoomId room = context.room;
        const std::int64_t sourceBefore = archive_.sourcesSince(0, room).newestId;
        const std::optional<WallMinute> newestBefore = archive_.newestMinute(room);
        const MergeCounts counts = archive_.addDownload(transfer, rawBytes, context);
        if (counts.heldAside) {
            // Not this room's samples: kept aside whole, for the user to assign.
            say("dziennik z portu " + settings_.port +
                " nie zgadza się z pomiarami pomieszczenia, więc go odłożono (kalorvis-archive "
                "held)");
            schedule_.succeeded(clock_.utcSeconds());
            armLater();
            return;
        }
        say("pobrano dziennik z portu " + settings_.port + " (pomiarów: " +
            std::to_string(transfer.samples.size()) + "): " + mergeCountsText(counts));
        schedule_.succeeded(clock_.utcSeconds());
        try {
            for (const LogFinding& finding : raiseMergeFindings(
                     archive_, room, sourceBefore, newestBefore, true, settings_.limits, runner_,
                     settings_.alarmCommand, settings_.roomName, clock_.utcSeconds()))
                say(findingText(finding));
        } catch (const std::exception& e) {
            say(std::string("nie sprawdzono, czy dziennik pokazuje coś nowego: ") + e.what());
        }
    } catch (const std::exception& e) {
        say(std::string("dziennik nie trafił do archiwum: ") + e.what());
        schedule_.failed(clock_.utcSeconds());
    }
    // The download's end comes after this: arm once the link is free.
    armLater();
}

void RoomWatch::quietDownloadFailed(QuietDownloadFailure why, const std::string& detail) {
    say("automatyczne pobieranie nie powiodło się: " + quietFailureText(why, detail));
    schedule_.failed(clock_.utcSeconds());
    armLater();
}

}  // namespace kalorvis
