#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_types.h"
#include "device/log_transfer.h"
#include "model/wall_time.h"
#include "platform/user_error.h"

namespace kalorvis {

// An archive operation that failed. what() is a Polish sentence for the user
// that names the file ("Archiwum /home/ala/.local/share/kalorvis/archive.sqlite3
// jest uszkodzone: ..."); nothing was written by the failed operation.
class ArchiveError : public UserError {
  public:
    using UserError::UserError;
};

// Where a download came from and when it was taken.
struct DownloadContext {
    std::int64_t takenAtUtc = 0;  // seconds since the Unix epoch
    // The local date of the download: the year of a log's start date is the
    // download's, or the year before when the start date lies after it.
    int localYear = 1970;
    int localMonth = 1;
    int localDay = 1;
    std::string port;
    bool automatic = false;
    RoomId room = kFirstRoom;  // the room of the port it came from
};

// The result of an integrity check: empty problems means sound.
struct IntegrityReport {
    std::vector<std::string> problems;  // Polish, one per finding
    bool ok() const { return problems.empty(); }
};

// Every sample the recorder ever gave, in one SQLite file.
//
// Each download or imported file goes in whole in one transaction or not at
// all. The same minute with the same value is the same sample; the same
// minute with another value is a conflict, and every value is kept. Two
// programs may use one file at once (SQLite's locking, with a busy timeout).
// A file that is not an archive, or a damaged one, is reported and never
// written. All calls from one thread per Archive object.
//
// Every sample, source, alarm and acknowledgement belongs to a room; the
// calls that take one default to the first room, which is the whole archive
// of a site with one recorder.
class Archive {
  public:
    enum class Mode { ReadWrite, ReadOnly };

    // Opens the archive at path, creating it (and its folder) when missing in
    // ReadWrite mode. Throws ArchiveError.
    // An archive of an earlier format opened for writing is first copied
    // beside itself (migrationNote names the copy) and then brought to this
    // format in one transaction, its contents in the first room.
    explicit Archive(const std::string& path, Mode mode = Mode::ReadWrite);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // $XDG_DATA_HOME/kalorvis/archive.sqlite3 (~/.local/share/kalorvis/...).
    static std::string defaultPath();
    const std::string& path() const;
    // Whether path names this archive's file or its -wal or -shm file (by
    // device and inode, looked up with stat alone). Such a file must never be
    // opened outside SQLite: closing any descriptor of it would drop the
    // locks this process holds on the archive.
    bool isOwnFile(const std::string& path) const;

    // The Polish sentence saying this object brought the archive from an
    // earlier format and where the copy of the old file lies; empty when
    // nothing was migrated. Shown to the user once.
    const std::string& migrationNote() const;

    // The archive room a settings room is bound to (one rule for every
    // caller): the room of that name; else, for the first settings room, the
    // unnamed room of an archive written before rooms (named name here when
    // name is not empty); else a new room of that name. Nullopt on a
    // read-only archive where none fits. Throws ArchiveError.
    std::optional<RoomId> roomFor(const std::string& name, bool firstRoom);
    // Every room, in the order made (ids only grow).
    std::vector<RoomRecord> rooms() const;
    // Throws ArchiveError (also when another room has that name).
    void renameRoom(RoomId room, const std::string& name);
    // Gives every record of room from (samples, sources, held downloads,
    // alarms, acknowledgements) to room to, its samples merged as a download
    // merges (what they brought is returned); from is then empty. Nothing is
    // deleted. Throws ArchiveError.
    MergeCounts giveRecords(RoomId from, RoomId to);

    // Keeps a downloaded log: its raw bytes, and its samples dated by the
    // download's local date, in the context's room. A log that overlaps the
    // room's archived minutes on at least kWrongRoomOverlap samples and
    // disagrees on more than half of them is kept aside instead (heldAside
    // in the counts, with the room it seems to belong to), where the archive
    // has more than one room. Throws ArchiveError.
    MergeCounts addDownload(const LogTransfer& transfer, std::span<const std::uint8_t> rawBytes,
                            const DownloadContext& context);

    // Keeps a saved report file (its bytes as saved, Windows-1250). A file
    // whose bytes were imported before is skipped: nullopt. Throws
    // ArchiveError (also for a file that holds no dated rows).
    std::optional<MergeCounts> importReportFile(const std::string& fileName,
                                                std::string_view fileBytes,
                                                std::int64_t importedAtUtc,
                                                RoomId room = kFirstRoom);

    // Several saved report files in one transaction (one wait for the disk
    // instead of one per file): all of them go in or, on an error of the
    // archive (ArchiveError thrown), none. Per file, in the given order: its
    // counts; nullopt counts for a file imported before; or the Polish error
    // of a file that holds no dated rows (that file alone is left out).
    struct ReportFileInput {
        std::string fileName;
        std::string_view bytes;
    };
    struct ImportResult {
        std::optional<MergeCounts> counts;
        std::string error;  // empty unless the file was refused
    };
    std::vector<ImportResult> importReportFiles(std::span<const ReportFileInput> files,
                                                std::int64_t importedAtUtc,
                                                RoomId room = kFirstRoom);

    // One sample per minute in time order; where a minute is in conflict,
    // the value added last.
    std::vector<ArchivedSample> samples(const Period& period = {}, RoomId room = kFirstRoom) const;
    std::vector<Conflict> conflicts(const Period& period = {}, RoomId room = kFirstRoom) const;
    std::optional<WallMinute> newestMinute(RoomId room = kFirstRoom) const;
    std::optional<WallMinute> oldestMinute(RoomId room = kFirstRoom) const;
    // When the room last received a download or a file (UTC seconds, the
    // computer's clock); nullopt when it never did.
    std::optional<std::int64_t> lastReceivedUtc(RoomId room = kFirstRoom) const;
    // Merged downloads and files of the room, newest first.
    std::vector<DownloadRecord> downloads(RoomId room = kFirstRoom) const;
    std::vector<ImportRecord> imports(RoomId room = kFirstRoom) const;

    // Downloads kept aside in any room, oldest first.
    std::vector<HeldDownload> heldDownloads() const;
    // Merges a download kept aside into room (dated as when it was taken),
    // as a download taken now merges. Throws ArchiveError (also for an id
    // that is no download kept aside).
    MergeCounts assignHeldDownload(std::int64_t sourceId, RoomId room);

    // Changes whenever anything may have been committed since it was last
    // asked, by this object or by any other connection or program: SQLite's
    // data version (other connections) with this object's own commits. Cheap
    // (no disk read): for a window that follows the archive.
    ArchiveVersion dataVersion() const;
    // What the sources added after sourceId brought: the newest source's id
    // and the range of minutes whose samples or conflicts may have changed
    // (sources only add, so nothing outside it changed).
    SourcesSince sourcesSince(std::int64_t sourceId, RoomId room = kFirstRoom) const;

    void addAcknowledgement(const Acknowledgement& entry);  // into entry.room
    // Every entry of the room, oldest first.
    std::vector<Acknowledgement> acknowledgements(RoomId room = kFirstRoom) const;

    // Live alarms: a new one returns its id; ending it sets its end.
    std::int64_t addAlarm(const AlarmRecord& alarm);  // into alarm.room
    void endAlarm(std::int64_t id, std::int64_t endUtc, std::optional<std::int32_t> extremeTenths);
    std::vector<AlarmRecord> alarms(RoomId room = kFirstRoom) const;

    // Ends every alarm of the room that is still open at endUtc: a watch
    // that stops during an alarm keeps it open until it stopped, never
    // without an end. The number ended.
    int endOpenAlarms(RoomId room, std::int64_t endUtc);

    // Live watches (archive/archive_watch.cpp): a run of a room's watch
    // begins, is seen alive as it goes, and ends. Throws ArchiveError.
    // watcher: who keeps it (nullopt: nobody says, as in format 4).
    std::int64_t startWatchPeriod(RoomId room, std::int64_t nowUtc,
                                  const std::optional<Watcher>& watcher = std::nullopt);
    void watchAlive(std::int64_t periodId, std::int64_t nowUtc);
    // The watch now says it is alive every that many seconds (new settings).
    void setAliveEvery(std::int64_t periodId, int aliveEverySeconds);
    void endWatchPeriod(std::int64_t periodId, std::int64_t nowUtc);
    // Every run of the room's watch, oldest first.
    std::vector<WatchPeriod> watchPeriods(RoomId room = kFirstRoom) const;
    // The room's latest live reading, taken by the watch of periodId (its
    // room is the period's): replaces the one before and marks the period
    // alive at nowUtc, in one write. Throws ArchiveError.
    void recordLatestReading(std::int64_t periodId, const LatestReading& reading,
                             std::int64_t nowUtc);
    // The room's latest live reading with the watch that took it; nullopt
    // when no watch recorded one.
    std::optional<LatestReading> latestReading(RoomId room = kFirstRoom) const;

    // The room's samples as they were before the sources after sourceId
    // came (a minute's value is the one added last by then): what a merge
    // found before it.
    std::vector<ArchivedSample> samplesUpTo(std::int64_t sourceId, const Period& period,
                                            RoomId room = kFirstRoom) const;
    // What the alarm channels were told of (RaisedFinding); recording one
    // told before changes nothing and returns false.
    bool recordRaised(const RaisedFinding& finding);
    std::vector<RaisedFinding> raisedFindings(RoomId room = kFirstRoom) const;

    // SQLite's own check and ours (every sample's source exists, every
    // download's counts match, no minute off the ten-minute grid of its
    // source...).
    IntegrityReport check() const;

    // Writes a consistent copy of the whole archive to target while other
    // programs may go on writing (SQLite's online backup, one read
    // transaction): under a temporary name in target's folder, synced, checked
    // and then renamed, so target is the whole copy or what it was before. An
    // existing target is replaced only when it is an archive of ours that no
    // program has open (no -wal beside it), never the archive itself. The copy
    // is one file: it needs no -wal or -shm beside it. Throws ArchiveError
    // naming target.
    void backupTo(const std::string& target) const;

    // Caps the file at that many pages for the rest of this object's life, as
    // a full disk would (SQLite's max_page_count): for tests of a full disk.
    void limitPages(std::int64_t pages);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kalorvis
