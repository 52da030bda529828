/*
 * Compares a room's samples before and after a merge and reports what the merge revealed:
 * excursions not known until then, and a stretch of minutes a download could not fill.
 * mergePositionOf is taken before the merge; raiseMergeFindings runs after it, builds a MergeView
 * from the archive and passes it to findingsOfMerge, which decides without touching the archive.
 * Each finding is then recorded and handed to the alarm command. Live alarms are kept in UTC and
 * samples in local minutes, so alarmSpanOf converts an alarm before sameExcursion compares the
 * two.
 */
#include "watch/log_findings.h"

#include <algorithm>
#include <exception>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "model/tenths.h"

namespace kalorvis {

namespace {

// The recorder logs every ten minutes: a live alarm and a logged excursion
// of the same event may miss each other by that much.
constexpr WallMinute kSampleMinutes = 10;

// The side is folded into the kind, so a record needs no separate flag; for Lost, above is
// ignored.
RaisedFinding::Kind recordKind(const LogFinding& finding) {
    if (finding.kind == LogFinding::Kind::Lost) return RaisedFinding::Kind::Lost;
    return finding.above ? RaisedFinding::Kind::FoundAbove : RaisedFinding::Kind::FoundBelow;
}

// Both ends count, so 09:20 to 09:50 meets 09:50 to 10:10. No ten-minute allowance is needed, as
// both sides come from logged samples.
bool meets(const Excursion& a, const Excursion& b) {
    return a.above == b.above && a.start <= b.end && b.start <= a.end;
}

// The end is not compared: an excursion that later samples lengthen still matches its earlier
// record.
bool raisedBefore(const LogFinding& finding, std::span<const RaisedFinding> raised) {
    const RaisedFinding::Kind kind = recordKind(finding);
    return std::any_of(raised.begin(), raised.end(), [&](const RaisedFinding& r) {
        return r.kind == kind && r.start == finding.start;
    });
}

std::string optionalTenths(const std::optional<std::int32_t>& tenths) {
    return tenths ? tenthsText(*tenths) : std::string();
}

}  // namespace

RaisedFinding LogFinding::record(RoomId room, std::int64_t nowUtc) const {
    RaisedFinding raised;
    raised.kind = recordKind(*this);
    raised.room = room;
    raised.start = start;
    raised.end = end;
    raised.raisedAtUtc = nowUtc;
    return raised;
}

MergePosition mergePositionOf(const Archive& archive, RoomId room) {
    return {archive.sourcesSince(0, room).newestId, archive.newestMinute(room)};
}

AlarmSpan alarmSpanOf(const AlarmRecord& alarm) {
    AlarmSpan span;
    span.excursion = alarm.kind != AlarmRecord::Kind::Silence;
    span.above = alarm.kind == AlarmRecord::Kind::Above;
    span.from = localMinuteOfUtc(alarm.startUtc);
    // With no end, span.to stays empty, and sameExcursion then matches excursions however long
    // after the alarm's start.
    if (alarm.endUtc) span.to = localMinuteOfUtc(*alarm.endUtc);
    return span;
}

// For an excursion from 09:20 to 09:50, an alarm that began at 10:00 still matches and one that
// began at 10:01 does not; one that ended at 09:10 matches, one that ended at 09:09 does not.
bool sameExcursion(const AlarmSpan& alarm, const Excursion& excursion) {
    if (!alarm.excursion || alarm.above != excursion.above) return false;
    return alarm.from <= excursion.end + kSampleMinutes &&
           (!alarm.to || *alarm.to >= excursion.start - kSampleMinutes);
}

bool sameExcursion(const AlarmRecord& alarm, const Excursion& excursion) {
    return sameExcursion(alarmSpanOf(alarm), excursion);
}

bool sameAsAny(const AlarmSpan& alarm, std::span<const Excursion> excursions, bool inTimeOrder) {
    const auto same = [&](const Excursion& e) { return sameExcursion(alarm, e); };
    if (!inTimeOrder) return std::any_of(excursions.begin(), excursions.end(), same);
    // Those ending too early for sameExcursion's first condition come first,
    // those starting too late for its second come last.
    auto e = std::partition_point(excursions.begin(), excursions.end(), [&](const Excursion& x) {
        // The exact opposite of sameExcursion's first condition, so the binary search skips
        // nothing that could match. It relies on ascending ends.
        return x.end + kSampleMinutes < alarm.from;
    });
    // Ascending starts let the scan stop at the first excursion that begins too late; an alarm
    // that still lasts is held against all the remaining ones. The call to same is still needed
    // for the side.
    for (; e != excursions.end() && (!alarm.to || e->start - kSampleMinutes <= *alarm.to); ++e)
        if (same(*e)) return true;
    return false;
}

std::vector<LogFinding> findingsOfMerge(const MergeView& view, std::span<const AlarmRecord> alarms,
                                        std::span<const RaisedFinding> raised) {
    std::vector<LogFinding> result;
    for (const Excursion& excursion : view.after) {
        // An excursion the merge merely lengthened, or joined from two earlier ones, meets its old
        // self and is not raised again.
        const bool known = std::any_of(view.before.begin(), view.before.end(),
                                       [&](const Excursion& old) { return meets(old, excursion); });
        const bool seen = std::any_of(alarms.begin(), alarms.end(), [&](const AlarmRecord& alarm) {
            return sameExcursion(alarm, excursion);
        });
        if (known || seen) continue;
        LogFinding finding;
        finding.kind = LogFinding::Kind::Found;
        finding.above = excursion.above;
        finding.start = excursion.start;
        finding.end = excursion.end;
        finding.extremeTenths = excursion.extremeTenths;
        finding.limitTenths = excursion.limitTenths;
        if (!raisedBefore(finding, raised)) result.push_back(finding);
    }
    // Both minutes must be known, so a first download into an empty room loses nothing. With the
    // newest sample at 09:00, a first one at 09:10 simply follows on, while one at 09:40 gives
    // lost minutes from 09:10 to 09:30.
    if (view.newestBefore && view.firstBrought &&
        *view.firstBrought > *view.newestBefore + kSampleMinutes) {
        LogFinding lost;
        lost.kind = LogFinding::Kind::Lost;
        lost.start = *view.newestBefore + kSampleMinutes;
        lost.end = *view.firstBrought - kSampleMinutes;
        if (!raisedBefore(lost, raised)) result.push_back(lost);
    }
    return result;
}

AlarmCommandEnvironment findingEnvironment(const LogFinding& finding, const std::string& room) {
    const bool found = finding.kind == LogFinding::Kind::Found;
    return {{
        {"KALORVIS_EVENT", found ? "found" : "lost"},
        {"KALORVIS_TEMPERATURE", optionalTenths(finding.extremeTenths)},
        {"KALORVIS_LIMIT", optionalTenths(finding.limitTenths)},
        {"KALORVIS_SINCE", isoMinute(finding.start)},
        {"KALORVIS_UNTIL", isoMinute(finding.end)},
        {"KALORVIS_ROOM", room},
    }};
}

std::string findingText(const LogFinding& finding) {
    const std::string span = "od " + isoMinute(finding.start) + " do " + isoMinute(finding.end);
    if (finding.kind == LogFinding::Kind::Lost)
        return "pomiary utracone " + span +
               " (pamięć rejestratora zapełniła się przed pobraniem albo rejestracja zaczęła "
               "się od nowa)";
    return std::string("w dzienniku znaleziono przekroczenie ") +
           (finding.above ? "powyżej " : "poniżej ") + optionalTenths(finding.limitTenths) +
           " °C " + span + " (" + (finding.above ? "najwyżej " : "najniżej ") +
           optionalTenths(finding.extremeTenths) + " °C)";
}

std::vector<LogFinding> raiseMergeFindings(Archive& archive, RoomId room,
                                           std::int64_t sourceIdBefore,
                                           std::optional<WallMinute> newestBefore, bool isDownload,
                                           const Limits& limits, AlarmCommandRunner& runner,
                                           const std::string& command, const std::string& roomName,
                                           std::int64_t nowUtc) {
    // Works only once the merge is in the archive: the sources newer than sourceIdBefore define
    // the period to judge.
    const SourcesSince since = archive.sourcesSince(sourceIdBefore, room);
    if (!since.firstMinute || !since.lastMinute) return {};
    const Period brought{since.firstMinute, since.lastMinute};
    MergeView view;
    // Without limits both lists stay empty, but lost samples are still looked for.
    if (limits.any()) {
        view.after = excursionsOfPeriod(
            [&](const Period& p) { return temperaturesOnly(archive.samples(p, room)); }, brought,
            limits);
        // Same period and same limits as above, with only the older sources: a difference comes
        // from the merged samples, not from limits changed in the meantime.
        view.before = excursionsOfPeriod(
            [&](const Period& p) {
                return temperaturesOnly(archive.samplesUpTo(sourceIdBefore, p, room));
            },
            brought, limits);
    }
    view.newestBefore = newestBefore;
    if (isDownload) view.firstBrought = since.firstMinute;
    std::vector<LogFinding> raised;
    for (const LogFinding& finding :
         findingsOfMerge(view, archive.alarms(room), archive.raisedFindings(room))) {
        // Recorded first: a restart never says it again. An archive that
        // cannot record it still lets the command say it.
        bool first = true;
        try {
            first = archive.recordRaised(finding.record(room, nowUtc));
        } catch (const std::exception&) {
        }
        // False means the archive did not take it as new, so it is neither sent to the command nor
        // returned. After an exception first is still true and the finding goes out.
        if (!first) continue;
        if (!command.empty()) runner.run(command, findingEnvironment(finding, roomName));
        raised.push_back(finding);
    }
    return raised;
}

}  // namespace kalorvis
