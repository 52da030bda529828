#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_types.h"
#include "watch/alarm_command.h"
#include "watch/excursions.h"
#include "watch/limits.h"

namespace kalorvis {

class Archive;

// What a download or an imported file brought that the alarm channels must
// hear of: an excursion found in the log that no live alarm saw
// (KALORVIS_EVENT=found), or samples lost between the archive's newest
// sample and the first one of a download (lost: the recorder's memory
// wrapped before it was read).
struct LogFinding {
    enum class Kind { Found, Lost } kind = Kind::Found;
    bool above = true;     // found: which limit
    WallMinute start = 0;  // found: its first sample; lost: the first missing minute
    WallMinute end = 0;    // found: its end; lost: the last missing minute
    std::optional<std::int32_t> extremeTenths;  // found: highest above, lowest below
    std::optional<std::int32_t> limitTenths;

    // How the archive keeps it, so that it is said once.
    RaisedFinding record(RoomId room, std::int64_t nowUtc) const;
};

// Whether a live alarm is the same excursion as one found in the samples:
// the same limit, and the alarm's time (start to end, or open while it
// lasts; as local minutes) meets the excursion's, give or take one sample's
// ten minutes (the live watch reads more often than the recorder logs).
bool sameExcursion(const AlarmRecord& alarm, const Excursion& excursion);
// The alarm's side and time as sameExcursion compares them, for holding one
// alarm against many excursions (its time is turned into local minutes
// once).
struct AlarmSpan {
    bool excursion = false;  // a silence is none
    bool above = true;
    WallMinute from = 0;
    std::optional<WallMinute> to;  // none while it lasts
};
AlarmSpan alarmSpanOf(const AlarmRecord& alarm);
bool sameExcursion(const AlarmSpan& alarm, const Excursion& excursion);
// Whether any of excursions is the same as the alarm. inTimeOrder: their
// starts and their ends both ascend (as found in samples), so only those
// near the alarm's time are looked at; else every one is.
bool sameAsAny(const AlarmSpan& alarm, std::span<const Excursion> excursions, bool inTimeOrder);

// Where a room of the archive stands before a merge (a download, or the
// files of one import): its newest source and its newest sample, what
// raiseMergeFindings judges the merge against. Taken before the first file
// or the download goes in.
struct MergePosition {
    std::int64_t sourceId = 0;
    std::optional<WallMinute> newestMinute;
};
MergePosition mergePositionOf(const Archive& archive, RoomId room);

// The archive's state of a room before and after one merge.
struct MergeView {
    std::vector<Excursion> before;  // the excursions of the merged minutes before the merge
    std::vector<Excursion> after;   // and after it
    std::optional<WallMinute> newestBefore;  // the room's newest sample before the merge
    std::optional<WallMinute> firstBrought;  // a download's first dated sample (none: a file)
};

// What to raise for a merge: each excursion after it that none before it
// meets on the same side, that no live alarm saw and that was not raised
// before (by side and first sample); then, for a download whose first
// sample lies more than ten minutes after the newest one before, the lost
// minutes between, where not raised before.
std::vector<LogFinding> findingsOfMerge(const MergeView& view, std::span<const AlarmRecord> alarms,
                                        std::span<const RaisedFinding> raised);

// The alarm command's environment for a finding: KALORVIS_EVENT found or
// lost, KALORVIS_SINCE and KALORVIS_UNTIL ("2026-03-09T09:40", the
// recorder's local time), KALORVIS_TEMPERATURE (the extreme) and
// KALORVIS_LIMIT (empty for lost), KALORVIS_ROOM.
AlarmCommandEnvironment findingEnvironment(const LogFinding& finding, const std::string& room);

// One line for the log and the user: "w dzienniku znaleziono przekroczenie
// powyżej 8 °C od 2026-03-09T09:20 do 2026-03-09T09:50 (najwyżej 9.5 °C)",
// "pomiary utracone od ... do ... (pamięć rejestratora zapełniła się przed
// pobraniem albo rejestracja zaczęła się od nowa)".
std::string findingText(const LogFinding& finding);

// The sources of room after sourceIdBefore (the room's newest source before
// a merge, Archive::sourcesSince) judged against the archive: every finding
// to raise, each recorded as raised and then given to the alarm command
// (empty: none run); returned in order. newestBefore: the room's newest
// sample before the merge; isDownload: lost samples are looked for.
std::vector<LogFinding> raiseMergeFindings(Archive& archive, RoomId room,
                                           std::int64_t sourceIdBefore,
                                           std::optional<WallMinute> newestBefore, bool isDownload,
                                           const Limits& limits, AlarmCommandRunner& runner,
                                           const std::string& command, const std::string& roomName,
                                           std::int64_t nowUtc);

}  // namespace kalorvis
