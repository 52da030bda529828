#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/wall_time.h"

namespace kalorvis {

// WallMinute, the recorder's wall-clock minute, is in model/wall_time.h.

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

// More than ten minutes between two consecutive samples.
struct Gap {
    WallMinute lastBefore = 0;  // the sample before the hole
    WallMinute firstAfter = 0;  // the sample after it
    std::int64_t minutes() const { return firstAfter - lastBefore; }
};

// What merging one download or one file did.
struct MergeCounts {
    int added = 0;        // minutes the archive did not have
    int same = 0;         // minutes it had with the same value
    int conflicting = 0;  // minutes it had with another value
    // Samples of a download kept only in its raw bytes: its start date or
    // time is not a real one (month 13, hour 24...), so they cannot be dated.
    int undated = 0;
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

// An acknowledgement of an excursion: never edited, a correction is a new
// entry; the latest entry of an excursion is the one shown.
struct Acknowledgement {
    std::int64_t id = 0;
    WallMinute excursionStart = 0;
    bool above = true;  // which limit was crossed
    std::string initials;
    std::string comment;
    std::string action;
    std::int64_t writtenAtUtc = 0;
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
};

}  // namespace kalorvis
