#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "archive/archive_types.h"
#include "archive/download_schedule.h"
#include "device/log_transfer.h"
#include "device/recorder_events.h"
#include "platform/clock.h"

namespace kalorvis {

class Archive;
class ArchiveAccess;

// "16.12.2026 21:30": the moments the archive window's status names.
QString wallSecondsText(std::int64_t wallSeconds);

// Fetches the recorder's log into the archive by itself, every N hours and
// once at start-up when the archive's newest sample is older than that
// (DownloadSchedule), and keeps every download, clicked or quiet, in the
// archive. One single-shot timer armed to the next due time; no polling.
// Runs on the user-interface thread.
class AutoDownload final : public QObject {
    Q_OBJECT
  public:
    // fetch asks the link for a quiet download and returns false when a
    // download of the user's is under way (see RecorderLink::fetchLogQuietly).
    AutoDownload(ArchiveAccess& archive, const Clock& clock, std::function<bool()> fetch,
                 std::function<std::string()> portName, int intervalHours,
                 QObject* parent = nullptr);

    // After the main window is shown: opens the archive, reads its newest
    // sample and arms the timer.
    void start();
    void setIntervalHours(int hours);
    // Tests and end-to-end runs: an interval in seconds.
    void setIntervalSeconds(std::int64_t seconds);
    // The archive room this recorder's downloads go to, asked for when the
    // archive is first needed (a site of several rooms); unset: the first
    // room. None: the download is not kept (never in another room's place).
    void setRoom(std::function<std::optional<RoomId>(Archive&)> room) { roomOf_ = std::move(room); }

    // Every whole transfer, before its report is shown: into the archive.
    // Returns the archive's error (Polish, naming the file) when it could
    // not be kept; empty on success.
    std::string keep(const LogTransfer& transfer, std::span<const std::uint8_t> rawBytes,
                     bool quiet);
    // A quiet download ended without its log.
    void quietFailed(QuietDownloadFailure why, const std::string& detail);

    // Before the program ends: once started and not off, a quiet download
    // now when the archive of the room waits for one by the close's rule
    // (DownloadSchedule::dueAtClose), or the download already under way.
    // Returns whether one is then awaited; lastFetchEnded() tells its end
    // (a log kept or not, or the quiet download failed), once.
    bool fetchBeforeEnd();

    // Polish, several lines: the interval, the last success with its time and
    // counts, the last failure and why, the next due time (none while another
    // program downloads the room), the memory warning.
    QString statusText() const;
    // The next due time (UTC seconds), for tests.
    std::optional<std::int64_t> nextDue() const { return schedule_.nextDue(); }
    bool fetching() const { return fetching_; }
    bool started() const { return started_; }
    // When a download was last kept (UTC seconds; the archive's last one
    // until one is kept in this run, or while another program downloads the
    // room), and the newest archived sample (local wall seconds):
    // "Pomieszczenia" shows them.
    std::optional<std::int64_t> lastDownloadUtc() const;
    // The newest sample is the archive's as last read while another program
    // downloads the room.
    std::optional<std::int64_t> newestSample() const;

    // How far the recorder's clock was ahead of the computer's at the latest
    // download (recorderAheadSeconds; 0 before any).
    std::int64_t recorderAheadSeconds() const { return recorderAhead_; }
    // The room named in the clock's sentence.
    void setRoomName(std::string name) { roomName_ = std::move(name); }
    // Another program that downloads the room's log now (the watch service
    // holds its port): who, in the sentence the windows say of it, the
    // archive's newest download of the room (UTC seconds) and its newest
    // sample (local wall seconds), as last read.
    struct DownloadsElsewhere {
        std::string who;
        std::optional<std::int64_t> lastDownloadUtc;
        std::optional<std::int64_t> newestSample = std::nullopt;
    };
    // Whether another program downloads the room's log now (none: this one
    // does): a download due then is put off, as after a failure, nothing is
    // fetched, and the status names that program's newest download.
    void setDownloadedElsewhere(std::function<std::optional<DownloadsElsewhere>()> elsewhere) {
        elsewhere_ = std::move(elsewhere);
    }
    // Once this program downloads the room again: the newest sample the
    // other program left in the archive (local wall seconds), kept where it
    // is newer than this run's.
    void keepNewestSample(std::optional<std::int64_t> newestSample);

  signals:
    void statusChanged();
    // A download merged into its archive room: that room, its newest source
    // and newest minute before it (hasNewest false: none), for
    // LiveAlarms::logMerged.
    void merged(qint64 archiveRoom, qint64 sourceBefore, bool hasNewest, qint64 newestBefore);
    // The recorder's clock differs from the computer's by more than
    // kClockDifferenceSeconds: said once per run.
    void clockDiffers(const QString& text);
    // The download fetchBeforeEnd awaited has ended.
    void lastFetchEnded();

  private:
    void due();
    void arm();
    void noteFailure(const QString& why);
    // The local wall clock (the recorder's samples, the status's times) and
    // real time (the schedule).
    std::string keepInArchive(const LogTransfer& transfer, std::span<const std::uint8_t> rawBytes,
                              bool quiet);
    // The download awaited before the end has ended: told once.
    void endLastFetch();
    std::int64_t wallNow() const;
    std::int64_t nowUtc() const;
    std::optional<RoomId> room(Archive& archive) const;

    ArchiveAccess& archive_;
    const Clock& clock_;
    std::function<bool()> fetch_;
    std::function<std::string()> portName_;
    std::function<std::optional<RoomId>(Archive&)> roomOf_;
    DownloadSchedule schedule_;
    QTimer timer_;
    bool started_ = false;
    bool fetching_ = false;   // a quiet download asked for, its end not yet told
    bool lastFetch_ = false;  // fetchBeforeEnd awaits a download's end

    struct Success {
        std::int64_t at = 0;  // wall seconds
        int samples = 0;
        MergeCounts counts;
        bool automatic = false;
        // Kept aside, not merged (another room's recorder on this port):
        // what the archive says of it.
        std::string heldAside;
    };
    std::optional<Success> lastSuccess_;
    std::optional<std::int64_t> lastFailureAt_;
    QString lastFailure_;
    std::optional<std::int64_t> newestSample_;  // wall seconds
    std::optional<std::int64_t> lastDownloadUtc_;
    std::int64_t recorderAhead_ = 0;
    bool clockTold_ = false;
    std::string roomName_;
    std::optional<DownloadsElsewhere> downloadsElsewhere() const;

    std::function<std::optional<DownloadsElsewhere>()> elsewhere_;
};

}  // namespace kalorvis
