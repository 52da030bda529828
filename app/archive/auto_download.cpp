#include "app/archive/auto_download.h"

#include <algorithm>
#include <limits>

#include "app/archive/archive_access.h"
#include "archive/analysis.h"
#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "device/quiet_failure_text.h"
#include "model/wall_time.h"
#include "watch/log_findings.h"
#include "watch/program_settings.h"
#include "watch/recorder_clock.h"

namespace kalorvis {

// Whole minutes only: the division drops the seconds, so 21:30:59 still reads 21:30.
QString wallSecondsText(std::int64_t wallSeconds) {
    const SampleTime t = timeAtMinutes(wallSeconds / 60);
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(t.day, 2, 10, QLatin1Char('0'))
        .arg(t.month, 2, 10, QLatin1Char('0'))
        .arg(t.year)
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'));
}

namespace {

// A download whose room the archive cannot give: kept nowhere rather than in
// another room's place.
std::string noRoomText(const std::string& path) {
    return "Archiwum " + path +
           " nie ma miejsca na pomiary tego pomieszczenia; pobrany dziennik "
           "nie został zapisany.";
}

QString failureText(QuietDownloadFailure why, const std::string& detail) {
    return QString::fromStdString(quietFailureText(why, detail));
}

// The archive's sentence on a download kept aside, naming the room whose
// minutes it matches, where there is one with a name.
std::string heldAsideNote(const Archive& archive, const MergeCounts& counts) {
    std::optional<std::string> belongs;
    if (counts.seemsToBelongTo) {
        const std::vector<RoomRecord> rooms = archive.rooms();
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            // The unnamed first room by the name the windows give it.
            if (rooms[i].id == *counts.seemsToBelongTo)
                belongs = roomDisplayName(RoomSettings{rooms[i].name, {}, {}, 5, 12, {}}, i);
        }
    }
    return heldAsideText(belongs);
}

}  // namespace

// Nothing is timed yet: the timer stays idle until start(). The archive access and the clock are
// held by reference and must outlive this object.
AutoDownload::AutoDownload(ArchiveAccess& archive, const Clock& clock, std::function<bool()> fetch,
                           std::function<std::string()> portName, int intervalHours,
                           QObject* parent)
    : QObject(parent),
      archive_(archive),
      clock_(clock),
      fetch_(std::move(fetch)),
      portName_(std::move(portName)),
      schedule_(intervalHours) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { due(); });
}

std::optional<RoomId> AutoDownload::room(Archive& archive) const {
    return roomOf_ ? roomOf_(archive) : std::optional<RoomId>(kFirstRoom);
}

std::int64_t AutoDownload::wallNow() const {
    return wallSecondsNow(clock_);
}

std::int64_t AutoDownload::nowUtc() const {
    return clock_.utcSeconds();
}

void AutoDownload::start() {
    started_ = true;
    std::optional<WallMinute> newestMinute;
    if (Archive* archive = archive_.archive()) {
        try {
            if (const std::optional<RoomId> ours = room(*archive)) {
                newestMinute = archive->newestMinute(*ours);
                if (newestMinute) newestSample_ = *newestMinute * 60;
                lastDownloadUtc_ = archive->lastReceivedUtc(*ours);
            }
        } catch (const ArchiveError& e) {
            lastFailure_ = QString::fromUtf8(e.what());
            lastFailureAt_ = wallNow();
        }
    } else {
        lastFailure_ = QString::fromStdString(archive_.error());
        lastFailureAt_ = wallNow();
    }
    schedule_.startAfterNewestMinute(nowUtc(), newestMinute);
    arm();
    emit statusChanged();
}

// May be called before start(): the schedule takes the new interval, while arm() leaves the timer
// stopped.
void AutoDownload::setIntervalHours(int hours) {
    schedule_.setIntervalHours(hours);
    arm();
    emit statusChanged();
}

void AutoDownload::setIntervalSeconds(std::int64_t seconds) {
    schedule_.setIntervalSeconds(seconds);
    arm();
    emit statusChanged();
}

void AutoDownload::arm() {
    timer_.stop();
    // While a quiet download runs, its end arms the timer.
    if (!started_ || fetching_) return;
    const std::optional<std::int64_t> due = schedule_.nextDue();
    if (!due) return;
    const std::int64_t waitMs = std::max<std::int64_t>(*due - nowUtc(), 0) * 1000;
    // QTimer takes an int: a longer wait is cut and simply re-armed when it fires.
    timer_.start(static_cast<int>(std::min<std::int64_t>(waitMs, std::numeric_limits<int>::max())));
}

void AutoDownload::due() {
    const std::optional<std::int64_t> dueAt = schedule_.nextDue();
    if (!dueAt) return;
    if (*dueAt > nowUtc()) {  // a cut wait, or the clock was set back
        arm();
        return;
    }
    if (downloadsElsewhere()) {
        // The service downloads it into the same archive meanwhile.
        schedule_.failed(nowUtc());
        arm();
        return;
    }
    if (!archive_.archive()) {
        // Nowhere to keep the log: no point in fetching it.
        noteFailure(QString::fromStdString(archive_.error()));
        return;
    }
    fetching_ = true;
    if (!fetch_()) {
        // The user's download has the line and brings the log itself; if it
        // fails, this one is tried again after the usual pause.
        fetching_ = false;
        schedule_.failed(nowUtc());
        arm();
        emit statusChanged();
    }
}

bool AutoDownload::fetchBeforeEnd() {
    if (!started_ || schedule_.off()) return false;
    // The service holds the port and downloads the room into the archive.
    if (downloadsElsewhere()) return false;
    // The one under way finishes first; no second is asked for.
    if (fetching_) {
        lastFetch_ = true;
        return true;
    }
    Archive* archive = archive_.archive();
    if (!archive) return false;  // nowhere to keep the log
    std::optional<WallMinute> newest;
    try {
        const std::optional<RoomId> ours = room(*archive);
        if (!ours) return false;
        // Read again: another program may have archived since.
        newest = archive->newestMinute(*ours);
    } catch (const ArchiveError&) {
        return false;
    }
    if (!schedule_.dueAtClose(nowUtc(), newest, recorderAhead_)) return false;
    timer_.stop();
    fetching_ = true;
    if (!fetch_()) {
        // The user's download has the line: its log, when it comes, is kept
        // as every clicked one is, and ends the wait.
        fetching_ = false;
        lastFetch_ = true;
        return true;
    }
    // Refused at once (the line, the recorder): told already, nothing to await.
    if (!fetching_) return false;
    lastFetch_ = true;
    return true;
}

void AutoDownload::endLastFetch() {
    if (!lastFetch_) return;
    lastFetch_ = false;
    emit lastFetchEnded();
}

std::string AutoDownload::keep(const LogTransfer& transfer, std::span<const std::uint8_t> rawBytes,
                               bool quiet) {
    std::string error = keepInArchive(transfer, rawBytes, quiet);
    endLastFetch();
    return error;
}

std::string AutoDownload::keepInArchive(const LogTransfer& transfer,
                                        std::span<const std::uint8_t> rawBytes, bool quiet) {
    // The line carries one download at a time: whatever transfer arrives ends
    // the quiet one asked for, also when a click made it the user's (it then
    // arrives as not quiet), so the schedule is armed again.
    fetching_ = false;
    std::string error;
    Archive* archive = archive_.archive();
    if (!archive) {
        error = archive_.error();
    } else {
        const LocalDateTime now = clock_.localNow();
        DownloadContext context;
        context.takenAtUtc = clock_.utcSeconds();
        context.localYear = now.year;
        context.localMonth = now.month;
        context.localDay = now.day;
        context.port = portName_ ? portName_() : std::string();
        context.automatic = quiet;
        try {
            const std::optional<RoomId> ours = room(*archive);
            if (!ours) throw ArchiveError(noRoomText(archive_.path()));
            context.room = *ours;
            const MergePosition before = mergePositionOf(*archive, context.room);
            const MergeCounts counts = archive->addDownload(transfer, rawBytes, context);
            lastSuccess_ =
                Success{wallNow(), static_cast<int>(transfer.samples.size()), counts, quiet, {}};
            if (counts.heldAside) lastSuccess_->heldAside = heldAsideNote(*archive, counts);
            if (const auto newest = archive->newestMinute(context.room)) {
                newestSample_ = *newest * 60;
                // The recorder's clock against the computer's, at this download.
                const std::int64_t at = wallNow();
                recorderAhead_ = kalorvis::recorderAheadSeconds(*newestSample_, at);
                if (const auto text = recorderClockText(roomName_, *newestSample_, at);
                    text && !clockTold_) {
                    clockTold_ = true;
                    emit clockDiffers(QString::fromStdString(*text));
                }
            }
            lastDownloadUtc_ = context.takenAtUtc;
            schedule_.succeeded(nowUtc());
            arm();
            emit statusChanged();
            if (!counts.heldAside)
                emit merged(context.room, before.sourceId, before.newestMinute.has_value(),
                            before.newestMinute.value_or(0));
            // Downloaded, but not in this room: the user who asked is told.
            return lastSuccess_->heldAside;
        } catch (const ArchiveError& e) {
            error = e.what();
        }
    }
    noteFailure(QString::fromStdString(error));
    return error;
}

void AutoDownload::quietFailed(QuietDownloadFailure why, const std::string& detail) {
    fetching_ = false;
    noteFailure(failureText(why, detail));
    endLastFetch();
}

void AutoDownload::noteFailure(const QString& why) {
    lastFailure_ = why;
    lastFailureAt_ = wallNow();
    schedule_.failed(nowUtc());
    arm();
    emit statusChanged();
}

std::optional<AutoDownload::DownloadsElsewhere> AutoDownload::downloadsElsewhere() const {
    return elsewhere_ ? elsewhere_() : std::nullopt;
}

std::optional<std::int64_t> AutoDownload::newestSample() const {
    if (const std::optional<DownloadsElsewhere> elsewhere = downloadsElsewhere())
        return elsewhere->newestSample;
    return newestSample_;
}

void AutoDownload::keepNewestSample(std::optional<std::int64_t> newestSample) {
    if (!newestSample || (newestSample_ && *newestSample_ >= *newestSample)) return;
    newestSample_ = newestSample;
    emit statusChanged();
}

std::optional<std::int64_t> AutoDownload::lastDownloadUtc() const {
    if (const std::optional<DownloadsElsewhere> elsewhere = downloadsElsewhere())
        return elsewhere->lastDownloadUtc;
    return lastDownloadUtc_;
}

QString AutoDownload::statusText() const {
    QStringList lines;
    if (schedule_.off()) {
        lines << QStringLiteral("Automatyczne pobieranie: wyłączone.");
    } else if (schedule_.intervalSeconds() % 3600 == 0) {
        lines << QStringLiteral("Automatyczne pobieranie: co %1 h.")
                     .arg(schedule_.intervalSeconds() / 3600);
    } else {
        lines
            << QStringLiteral("Automatyczne pobieranie: co %1 s.").arg(schedule_.intervalSeconds());
    }
    const std::optional<DownloadsElsewhere> elsewhere = downloadsElsewhere();
    if (elsewhere) {
        // The other program's downloads are the room's now, not this run's.
        lines << QStringLiteral("Ostatnie pobranie w archiwum: %1. %2")
                     .arg(elsewhere->lastDownloadUtc
                              ? wallSecondsText(localMinuteOfUtc(*elsewhere->lastDownloadUtc) * 60)
                              : QStringLiteral("brak"),
                          QString::fromStdString(elsewhere->who));
    } else if (lastSuccess_ && !lastSuccess_->heldAside.empty()) {
        lines << QStringLiteral("Ostatnie pobranie%1: %2, %3")
                     .arg(lastSuccess_->automatic ? QStringLiteral(" automatyczne") : QString())
                     .arg(wallSecondsText(lastSuccess_->at))
                     .arg(QString::fromStdString(lastSuccess_->heldAside));
    } else if (lastSuccess_) {
        lines << QStringLiteral(
                     "Ostatnie pobranie%1: %2, pomiarów %3 (nowych %4, tych samych %5, "
                     "sprzecznych %6).")
                     .arg(lastSuccess_->automatic ? QStringLiteral(" automatyczne") : QString())
                     .arg(wallSecondsText(lastSuccess_->at))
                     .arg(lastSuccess_->samples)
                     .arg(lastSuccess_->counts.added)
                     .arg(lastSuccess_->counts.same)
                     .arg(lastSuccess_->counts.conflicting);
    } else {
        lines << QStringLiteral("Ostatnie pobranie: brak w tym uruchomieniu.");
    }
    if (lastFailureAt_) {
        lines << QStringLiteral("Ostatni błąd: %1, %2.")
                     .arg(wallSecondsText(*lastFailureAt_), lastFailure_);
    }
    if (fetching_) {
        lines << QStringLiteral("Pobieranie w toku.");
    } else if (const auto next = schedule_.nextDue(); next && !elsewhere) {
        // While the other program downloads, this one only puts its own off:
        // no time of its own is told.
        lines << QStringLiteral("Następne pobranie: %1.")
                     .arg(wallSecondsText(localMinuteOfUtc(std::max(*next, nowUtc())) * 60));
    }
    if (const std::optional<std::int64_t> newest = newestSample()) {
        // The recorder's own time: its samples are dated by it.
        const std::int64_t now = wallNow() + recorderAhead_;
        if (const auto left = hoursUntilMemoryFull(now, *newest)) {
            const qint64 age = (now - *newest) / 3600;
            lines << (*left > 0
                          ? QStringLiteral("Uwaga: najnowszy pomiar w archiwum ma %1 h; pamięć "
                                           "rejestratora zapełni się za %2 h.")
                                .arg(age)
                                .arg(*left)
                          : QStringLiteral("Uwaga: najnowszy pomiar w archiwum ma %1 h; pamięć "
                                           "rejestratora jest pełna, najstarsze pomiary są "
                                           "tracone.")
                                .arg(age));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kalorvis
