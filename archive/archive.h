#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_types.h"
#include "device/log_transfer.h"
#include "model/wall_time.h"

namespace kalorvis {

// An archive operation that failed. what() is a Polish sentence for the user
// that names the file ("Archiwum /home/ala/.local/share/kalorvis/archive.sqlite3
// jest uszkodzone: ..."); nothing was written by the failed operation.
class ArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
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
class Archive {
  public:
    enum class Mode { ReadWrite, ReadOnly };

    // Opens the archive at path, creating it (and its folder) when missing in
    // ReadWrite mode. Throws ArchiveError.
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

    // Keeps a downloaded log: its raw bytes, and its samples dated by the
    // download's local date. Throws ArchiveError.
    MergeCounts addDownload(const LogTransfer& transfer, std::span<const std::uint8_t> rawBytes,
                            const DownloadContext& context);

    // Keeps a saved report file (its bytes as saved, Windows-1250). A file
    // whose bytes were imported before is skipped: nullopt. Throws
    // ArchiveError (also for a file that holds no dated rows).
    std::optional<MergeCounts> importReportFile(const std::string& fileName,
                                                std::string_view fileBytes,
                                                std::int64_t importedAtUtc);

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
                                                std::int64_t importedAtUtc);

    // One sample per minute in time order; where a minute is in conflict,
    // the value added last.
    std::vector<ArchivedSample> samples(const Period& period = {}) const;
    std::vector<Conflict> conflicts(const Period& period = {}) const;
    std::optional<WallMinute> newestMinute() const;
    std::optional<WallMinute> oldestMinute() const;
    std::vector<DownloadRecord> downloads() const;  // newest first
    std::vector<ImportRecord> imports() const;      // newest first

    void addAcknowledgement(const Acknowledgement& entry);
    std::vector<Acknowledgement> acknowledgements() const;  // every entry, oldest first

    // Live alarms: a new one returns its id; ending it sets its end.
    std::int64_t addAlarm(const AlarmRecord& alarm);
    void endAlarm(std::int64_t id, std::int64_t endUtc, std::optional<std::int32_t> extremeTenths);
    std::vector<AlarmRecord> alarms() const;

    // SQLite's own check and ours (every sample's source exists, every
    // download's counts match, no minute off the ten-minute grid of its
    // source...).
    IntegrityReport check() const;

    // Caps the file at that many pages for the rest of this object's life, as
    // a full disk would (SQLite's max_page_count): for tests of a full disk.
    void limitPages(std::int64_t pages);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kalorvis
