// An excursion is one thing however a period cuts it, and its
// acknowledgements stay with it when imports move it or the limits change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/acknowledgement_match.h"
#include "archive/analysis.h"
#include "watch/acknowledged_excursions.h"
#include "watch/excursions.h"

namespace kalorvis {
namespace {

// Puts a time of day on 9 March 2026. The parse result is dereferenced at once, so the text must
// be a valid HH:MM.
WallMinute at(const char* time) {
    return *parseIsoMinute(std::string("2026-03-09T") + time);
}

// 9:00 to 10:50 every ten minutes; above 8 °C from 9:20 to 9:50 (extreme
// 9,5 °C at 9:40), back inside at 10:00.
std::vector<ArchivedSample> morning() {
    const std::int32_t tenths[] = {50, 60, 85, 90, 95, 87, 70, 60, 55, 50, 52, 54};
    std::vector<ArchivedSample> samples;
    for (std::size_t i = 0; i < std::size(tenths); ++i)
        samples.push_back({at("09:00") + 10 * static_cast<WallMinute>(i), tenths[i]});
    return samples;
}

// A later import brought 8:50 and 9:10 outside too: the excursion now
// starts at 9:10.
std::vector<ArchivedSample> morningWithImport() {
    std::vector<ArchivedSample> samples = morning();
    // Index 1 is 09:10. At 8,3 °C it joins the run that began at 09:20, which grows from 40 to 50
    // minutes. This must come before the insert below, which shifts the indices.
    samples[1].tenths = 83;
    // Goes to the front to keep the samples in time order. At 4,0 °C it lies inside the limit, so
    // the excursion cannot start before 09:10.
    samples.insert(samples.begin(), {at("08:50"), 40});
    return samples;
}

// Limits with an upper bound and a delay; the other fields keep their defaults. With the default
// delay of 10 a single sample outside is enough, because one sample counts as ten minutes.
Limits upper(std::int32_t tenths, int delay = 10) {
    Limits l;
    l.upperTenths = tenths;
    l.delayMinutes = delay;
    return l;
}

// An entry as written for the excursion 9:20 to 10:00 above 8 °C.
Acknowledgement entry(std::int64_t id, const char* initials, std::int64_t writtenAt,
                      std::string comment = "drzwi otwarte") {
    // The span stays 09:20 to 10:00 in each case that uses this helper, even where an import or
    // another limit has moved the excursion, so the match cannot rest on equal start times.
    Acknowledgement a;
    a.id = id;
    a.excursionStart = at("09:20");
    a.above = true;
    a.excursionEnd = at("10:00");
    a.upperTenths = 80;
    a.initials = initials;
    a.comment = std::move(comment);
    a.writtenAtUtc = writtenAt;
    return a;
}

// The same entry as an archive of format 1 kept it: no end, no limits.
Acknowledgement oldEntry(std::int64_t id, const char* initials, std::int64_t writtenAt) {
    // Built from entry and then stripped, so that the two kinds differ in nothing but the missing
    // end and limit.
    Acknowledgement a = entry(id, initials, writtenAt);
    a.excursionEnd.reset();
    a.upperTenths.reset();
    return a;
}

// Has the same times as the excursion above the limit, so only the side can keep the two apart.
Acknowledgement belowEntry() {
    Acknowledgement a = entry(9, "ZZ", 1'000);
    a.above = false;
    return a;
}

// One row of the table: samples, limits, period and entries go in, and the remaining fields are
// what the listing must show.
struct CutCase {
    const char* name;
    std::vector<ArchivedSample> samples;
    Limits limits;
    Period period;
    std::vector<Acknowledgement> entries;
    // The one excursion expected, whole.
    WallMinute start;
    // Ten minutes after the last sample outside: 09:50 gives 10:00.
    WallMinute end;
    int minutes;
    std::int32_t extreme;
    // True when the excursion begins before the period; the next field is true when it goes on
    // after the period's end.
    bool before;
    bool after;
    std::string latest;  // initials of the entry that counts, "" for none
    bool corrected;
    // How many entries belong to no excursion found.
    std::size_t unmatched;
};

TEST(ExcursionAcknowledgements, CutAndMovedExcursionsKeepTheirEntries) {
    // The start, end, length and extreme must not depend on where the period cuts. With a delay of
    // 30 and a period from 09:40, only 20 minutes lie inside, yet the excursion counts because the
    // whole run lasts 40. With the limit at 9 °C the sample of 9,0 at 09:30 is no longer above it,
    // so 09:40 to 09:50 remains, which still overlaps the entry. When two entries have equal
    // writing times, the one with the higher id, listed later, counts.
    const std::vector<CutCase> cases = {
        {"inside the period",
         morning(),
         upper(80),
         {at("09:00"), at("10:50")},
         {entry(1, "AB", 100)},
         at("09:20"),
         at("10:00"),
         40,
         95,
         false,
         false,
         "AB",
         false,
         0},
        {"cut at the start",
         morning(),
         upper(80),
         {at("09:30"), at("10:50")},
         {entry(1, "AB", 100)},
         at("09:20"),
         at("10:00"),
         40,
         95,
         true,
         false,
         "AB",
         false,
         0},
        {"cut at the end",
         morning(),
         upper(80),
         {at("09:00"), at("09:35")},
         {entry(1, "AB", 100)},
         at("09:20"),
         at("10:00"),
         40,
         95,
         false,
         true,
         "AB",
         false,
         0},
        {"cut at both ends",
         morning(),
         upper(80),
         {at("09:30"), at("09:35")},
         {entry(1, "AB", 100)},
         at("09:20"),
         at("10:00"),
         40,
         95,
         true,
         true,
         "AB",
         false,
         0},
        {"a period between two samples of the run",
         morning(),
         upper(80),
         {at("09:31"), at("09:35")},
         {},
         at("09:20"),
         at("10:00"),
         40,
         95,
         true,
         true,
         "",
         false,
         0},
        {"delay longer than the part inside",
         morning(),
         upper(80, 30),
         {at("09:40"), at("10:50")},
         {entry(1, "AB", 100)},
         at("09:20"),
         at("10:00"),
         40,
         95,
         true,
         false,
         "AB",
         false,
         0},
        {"an import moved the start",
         morningWithImport(),
         upper(80),
         {at("09:00"), at("10:50")},
         {entry(1, "AB", 100)},
         at("09:10"),
         at("10:00"),
         50,
         95,
         false,
         false,
         "AB",
         false,
         0},
        {"an entry of format 1 after the start moved",
         morningWithImport(),
         upper(80),
         {at("09:00"), at("10:50")},
         {oldEntry(1, "AB", 100)},
         at("09:10"),
         at("10:00"),
         50,
         95,
         false,
         false,
         "AB",
         false,
         0},
        {"upper limit 8 -> 9",
         morning(),
         upper(90),
         {at("09:00"), at("10:50")},
         {entry(1, "AB", 100)},
         at("09:40"),
         at("09:50"),
         10,
         95,
         false,
         false,
         "AB",
         false,
         0},
        {"an entry of the other side matches nothing",
         morning(),
         upper(80),
         {at("09:00"), at("10:50")},
         {belowEntry()},
         at("09:20"),
         at("10:00"),
         40,
         95,
         false,
         false,
         "",
         false,
         1},
        {"a correction counts, the first stays",
         morning(),
         upper(80),
         {at("09:00"), at("10:50")},
         {entry(1, "AB", 100), entry(2, "KW", 200, "poprawka")},
         at("09:20"),
         at("10:00"),
         40,
         95,
         false,
         false,
         "KW",
         true,
         0},
        {"equal times: the later entry counts",
         morning(),
         upper(80),
         {at("09:00"), at("10:50")},
         {entry(1, "AB", 100), entry(2, "KW", 100)},
         at("09:20"),
         at("10:00"),
         40,
         95,
         false,
         false,
         "KW",
         true,
         0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Plays the archive: it returns the samples of whatever period is asked for, not just of
        // c.period. That lets excursionsOfPeriod look past the edges and find the whole run, even
        // from 09:31 to 09:35, where no sample lies.
        const auto fetch = [&](const Period& p) {
            std::vector<ArchivedSample> part;
            for (const ArchivedSample& s : c.samples)
                if (p.contains(s.minute)) part.push_back(s);
            return part;
        };
        const std::vector<Excursion> found = excursionsOfPeriod(fetch, c.period, c.limits);
        const ExcursionListing listing = listExcursions(found, c.entries, c.period);
        // Has to stop the test on failure, since the next line reads element 0.
        ASSERT_EQ(listing.excursions.size(), 1u);
        const AcknowledgedExcursion& row = listing.excursions[0];
        EXPECT_EQ(row.excursion.start, c.start);
        EXPECT_EQ(row.excursion.end, c.end);
        EXPECT_EQ(row.excursion.minutes, c.minutes);
        EXPECT_EQ(row.excursion.extremeTenths, c.extreme);
        EXPECT_EQ(row.beyond.before, c.before);
        EXPECT_EQ(row.beyond.after, c.after);
        // An excursion without an entry has no latest one; it is compared as empty initials.
        EXPECT_EQ(row.latest ? row.latest->initials : std::string(), c.latest);
        EXPECT_EQ(row.corrected(), c.corrected);
        EXPECT_EQ(listing.unmatched.size(), c.unmatched);
        // Each entry must end up either with the excursion or among the unmatched, so the two
        // sizes add up to the number given. With two entries on one excursion that is 2 + 0, with
        // one of the other side 0 + 1.
        EXPECT_EQ(row.entries.size() + listing.unmatched.size(), c.entries.size())
            << "no entry dropped";
    }
}

// A run outside for three days is found whole from a period of one hour in
// its middle, however many steps back and forward that takes.
TEST(ExcursionAcknowledgements, ARunLongerThanOneReachIsFoundWhole) {
    std::vector<ArchivedSample> samples;
    const WallMinute first = at("00:00");
    // Five days of samples, of which the second, third and fourth are outside. The last one
    // outside is ten minutes before the fifth day, so the run ends exactly at 4 * 1440.
    for (WallMinute m = 0; m < 5 * 1440; m += 10) {
        const bool outside = m >= 1440 && m < 4 * 1440;
        samples.push_back({first + m, outside ? 100 : 50});
    }
    int fetches = 0;
    const auto fetch = [&](const Period& p) {
        ++fetches;
        std::vector<ArchivedSample> part;
        for (const ArchivedSample& s : samples)
            if (p.contains(s.minute)) part.push_back(s);
        return part;
    };
    // 10:00 to 11:00 on the third day. The run began 34 hours before this hour and goes on for 37
    // hours after it, so both searches have to cross more than a day.
    const Period hour{first + 2 * 1440 + 600, first + 2 * 1440 + 660};
    const std::vector<Excursion> found = excursionsOfPeriod(fetch, hour, upper(80));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].start, first + 1440);
    EXPECT_EQ(found[0].end, first + 4 * 1440);
    EXPECT_EQ(found[0].minutes, 3 * 1440);
    // Bounds the cost of the search. Going outwards sample by sample would take hundreds of
    // fetches for the 432 samples of this run.
    EXPECT_LE(fetches, 8);
    EXPECT_EQ(excursionBeyond(found[0], hour).before, true);
    EXPECT_EQ(excursionBeyond(found[0], hour).after, true);
}

// Entries are matched by how much of their time they share with an
// excursion of their side: one written for two excursions that the limits
// now find as one goes with it; one that overlaps two goes with the larger
// overlap.
TEST(ExcursionAcknowledgements, AnEntryGoesWithTheExcursionItOverlapsMost) {
    // The position in this list is the index into ofExcursion below.
    const std::vector<ExcursionSpan> spans = {
        {at("09:00"), at("09:30"), true},
        {at("09:40"), at("10:40"), true},
        {at("11:00"), at("11:30"), false},
    };
    Acknowledgement both = entry(1, "AB", 100);
    both.excursionStart = at("09:20");
    both.excursionEnd = at("10:00");  // 10 min with the first, 20 with the second
    // Shares ten minutes, 11:20 to 11:30, with the third span, the only one below the limit.
    Acknowledgement below = entry(2, "CD", 100);
    below.above = false;
    below.excursionStart = at("11:20");
    below.excursionEnd = at("12:00");
    // Starts after the last span has ended, so it has no overlap and must be reported as
    // unmatched.
    Acknowledgement nowhere = entry(3, "EF", 100);
    nowhere.excursionStart = at("12:00");
    nowhere.excursionEnd = at("12:30");
    const std::vector<Acknowledgement> entries = {both, below, nowhere};
    const AcknowledgementMatch match = matchAcknowledgements(spans, entries);
    // The first excursion gets nothing although it shares ten minutes with the entry: an entry
    // goes to one excursion, not to each it overlaps.
    EXPECT_TRUE(match.ofExcursion[0].empty());
    ASSERT_EQ(match.ofExcursion[1].size(), 1u);
    EXPECT_EQ(match.ofExcursion[1][0]->initials, "AB");
    ASSERT_EQ(match.ofExcursion[2].size(), 1u);
    EXPECT_EQ(match.ofExcursion[2][0]->initials, "CD");
    ASSERT_EQ(match.unmatched.size(), 1u);
    EXPECT_EQ(match.unmatched[0]->initials, "EF");
    EXPECT_TRUE(acknowledgementTouches(nowhere, at("12:10"), at("13:00")));
    // The entry ends at 12:30, just where this range begins. A shared border is no shared time, so
    // the two do not touch.
    EXPECT_FALSE(acknowledgementTouches(nowhere, at("12:30"), at("13:00")));
}

}  // namespace
}  // namespace kalorvis
