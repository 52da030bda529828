#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/wall_time.h"

namespace kalorvis {

// WallMinute, the recorder's wall-clock minute, is in model/wall_time.h.

// A room of the site: one recorder's place, with its own samples, downloads,
// files, alarms and acknowledgements. An archive written before rooms holds
// everything in the first one.
using RoomId = std::int64_t;
inline constexpr RoomId kFirstRoom = 1;

// One archived sample: its time and its value in tenths of a degree, exact.
struct ArchivedSample {
    WallMinute minute = 0;
    std::int32_t tenths = 0;

    bool operator==(const ArchivedSample&) const = default;
};

// A closed range of wall-clock minutes; an absent end is open.
struct Period {
    std::optional<WallMinute> from;
    std::optional<WallMinute> to;

    bool contains(WallMinute m) const { return (!from || m >= *from) && (!to || m <= *to); }
};

// Where samples came from.
enum class SourceKind { Download, ImportedFile };

// One value a source brought for a minute that other sources disagree on.
struct ConflictValue {
    std::int32_t tenths = 0;
    SourceKind kind = SourceKind::Download;
    std::int64_t sourceId = 0;
    std::string sourceName;       // the port of a download, the file name of an import
    std::int64_t addedAtUtc = 0;  // seconds since the Unix epoch
};

// A minute for which sources brought different values. Every value is kept;
// the one added last is the one exports and figures use.
struct Conflict {
    WallMinute minute = 0;
    std::vector<ConflictValue> values;  // in the order they were added
};

// More than ten minutes between two consecutive samples; or, at an edge of
// the span figures are counted over, a sample missing there.
struct Gap {
    WallMinute lastBefore = 0;   // the sample before the hole, or the span's first minute
    WallMinute firstAfter = 0;   // the sample after it, or the span's last minute
    bool fromSpanStart = false;  // lastBefore is the span's first minute, not a sample
    bool toSpanEnd = false;      // firstAfter is the span's last minute, not a sample
    std::int64_t minutes() const { return firstAfter - lastBefore; }
};

// A download overlapping a room's archived minutes on at least this many
// samples (an hour) and disagreeing on more than half of them came from
// another room's recorder: it is kept aside, not merged. Fewer minutes in
// conflict merge as ever (a recorder's clock set again, an edited file).
inline constexpr int kWrongRoomOverlap = 6;

// What merging one download or one file did.
struct MergeCounts {
    int added = 0;        // minutes the archive did not have
    int same = 0;         // minutes it had with the same value
    int conflicting = 0;  // minutes it had with another value
    // Samples of a download kept only in its raw bytes: its start date or
    // time is not a real one (month 13, hour 24...), so they cannot be dated.
    int undated = 0;
    // A download that disagrees with most of the room's archived minutes it
    // overlaps (a recorder on another room's port) is not merged but kept
    // aside with its raw bytes (Archive::heldDownloads); the room whose
    // archived minutes it matches, when one does.
    bool heldAside = false;
    std::optional<RoomId> seemsToBelongTo;
    bool operator==(const MergeCounts&) const = default;
};

// A download as kept: when (UTC), from which port, its raw transfer bytes
// and which samples it brought.
struct DownloadRecord {
    std::int64_t id = 0;
    std::int64_t takenAtUtc = 0;
    std::string port;
    bool automatic = false;
    std::int64_t byteCount = 0;
    int sampleCount = 0;
    std::optional<WallMinute> firstMinute;
    std::optional<WallMinute> lastMinute;
    MergeCounts counts;
};

// An imported report file as kept: its name and the hash of its bytes.
struct ImportRecord {
    std::int64_t id = 0;
    std::int64_t importedAtUtc = 0;
    std::string fileName;
    std::string sha256;  // lower-case hex
    int sampleCount = 0;
    MergeCounts counts;
};

// Compared with an earlier value: equal means nothing was committed between.
struct ArchiveVersion {
    std::int64_t shared = 0;  // SQLite's data version: commits by other connections
    std::int64_t own = 0;     // commits by this connection
    bool operator==(const ArchiveVersion&) const = default;
};

// The sources added after a known one: the newest id (the known one when
// none was added) and the minutes they brought, absent when none were dated.
struct SourcesSince {
    std::int64_t newestId = 0;
    std::optional<WallMinute> firstMinute;
    std::optional<WallMinute> lastMinute;
};

// An acknowledgement of an excursion: never edited, a correction is a new
// entry; the latest entry of an excursion is the one shown
// (archive/acknowledgement_match.h finds an entry's excursion).
struct Acknowledgement {
    std::int64_t id = 0;
    WallMinute excursionStart = 0;
    bool above = true;  // which limit was crossed
    std::string initials;
    std::string comment;
    std::string action;
    std::int64_t writtenAtUtc = 0;
    // The excursion's end as it was acknowledged and the limits in force
    // then; absent for entries written before the archive kept them.
    std::optional<WallMinute> excursionEnd = std::nullopt;
    std::optional<std::int32_t> lowerTenths = std::nullopt;
    std::optional<std::int32_t> upperTenths = std::nullopt;
    RoomId room = kFirstRoom;
};

// A live alarm as it happened: an excursion seen by the live readings, or a
// silence of the recorder.
struct AlarmRecord {
    std::int64_t id = 0;
    enum class Kind { Above, Below, Silence } kind = Kind::Above;
    std::int64_t startUtc = 0;
    std::optional<std::int64_t> endUtc;  // absent while it lasts
    std::optional<std::int32_t> extremeTenths;
    std::optional<std::int32_t> limitTenths;
    RoomId room = kFirstRoom;
};

// Who keeps a run of a live watch: the window or the watch service, its
// process, and how often at most it says that it is alive (its ticks).
struct Watcher {
    enum class Kind { Window = 0, Service = 1 } kind = Kind::Window;
    std::int64_t pid = 0;
    int aliveEverySeconds = 60;
    friend bool operator==(const Watcher&, const Watcher&) = default;
};

// One run of a room's live watch (UTC seconds). A watch records that it is
// alive as it goes; one killed never ends: its end is when it was last seen
// alive, and the time after it is time without a watch.
struct WatchPeriod {
    std::int64_t id = 0;
    RoomId room = kFirstRoom;
    std::int64_t startUtc = 0;
    std::int64_t aliveUtc = 0;
    std::optional<std::int64_t> endUtc;  // absent: still watching, or killed
    std::optional<Watcher> watcher;      // absent: kept by a program of format 4
    std::int64_t lastKnownUtc() const { return endUtc ? *endUtc : aliveUtc; }
};

// A room's latest live reading as a watch took it: its time and value, or
// why it failed, and the run of the watch that took it (who, seen alive
// when).
struct LatestReading {
    RoomId room = kFirstRoom;
    std::int64_t readUtc = 0;
    std::optional<std::int32_t> tenths;  // absent: the reading failed
    std::string failure;                 // why, where it failed
    WatchPeriod period;
};

// What a download or an imported file brought that the alarm channels were
// told of, kept so that it is told once: an excursion found in the log (by
// its side and its first sample) or samples lost before it (the hole's first
// and last minute).
struct RaisedFinding {
    enum class Kind { FoundAbove = 0, FoundBelow = 1, Lost = 2 } kind = Kind::FoundAbove;
    RoomId room = kFirstRoom;
    WallMinute start = 0;
    WallMinute end = 0;
    std::int64_t raisedAtUtc = 0;
};

// A room as the archive keeps it. The first room of an archive written
// before rooms has the empty name until the settings name it.
struct RoomRecord {
    RoomId id = kFirstRoom;
    std::string name;
    std::int64_t sampleCount = 0;  // minutes with a sample
    std::optional<WallMinute> newestMinute;
};

// A download kept aside, not merged: it disagreed with most of the minutes
// the room it was offered to already had.
struct HeldDownload {
    std::int64_t sourceId = 0;
    RoomId room = kFirstRoom;  // the room it was offered to
    std::int64_t takenAtUtc = 0;
    std::string port;
    int sampleCount = 0;
    std::optional<WallMinute> first;
    std::optional<WallMinute> last;
    std::optional<RoomId> seemsToBelongTo;
};

}  // namespace kalorvis
