// Random overlapping downloads and report files, added in random orders, give
// what a plain model gives: every value of every minute kept, the one brought
// last shown, every minute with more than one value listed as a conflict.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "model/wall_time.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// For a report file both values and fileBytes are filled: the archive reads the bytes while the
// model works from the values, so the two must describe the same rows. A download leaves fileBytes
// empty.
struct Source {
    bool download = true;
    int firstSlot = 0;  // ten-minute slots from 9 March 2026, 0:00
    std::vector<std::int16_t> values;
    std::string fileBytes;  // for a report file
};

// Midnight from which the model counts. The report header "9 3 2026" and the date parts given for
// a download in add() must name the same day, or every expected minute is shifted.
const WallMinute kBase = *parseIsoMinute("2026-03-09T00:00");

// Starts of 0 to 30 and lengths of 1 to 12 keep the sources within slots 0 to 41, and the values
// are 200, 201 or 202. So crowded a range makes overlaps frequent, some with equal and some with
// differing values.
std::vector<Source> randomSources(std::mt19937& random) {
    std::uniform_int_distribution<int> slot(0, 30), length(1, 12), value(0, 2), kind(0, 1);
    std::vector<Source> sources(10);
    for (Source& s : sources) {
        s.download = kind(random) == 0;
        s.firstSlot = slot(random);
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            s.values.push_back(static_cast<std::int16_t>(200 + value(random)));
        if (!s.download) {
            const std::vector<std::int32_t> tenths(s.values.begin(), s.values.end());
            // Slot 20 gives hour 20 / 6 = 3 and minute 20 % 6 * 10 = 20, so the rows start at
            // 3:20.
            s.fileBytes = reportFileBytes(
                "9 3 2026", reportRows(s.firstSlot / 6, s.firstSlot % 6 * 10, tenths));
        }
    }
    // The same file twice: the second is skipped.
    sources.push_back(sources.front().download ? sources.back() : sources.front());
    return sources;
}

// The model: per minute its values, the one brought last at the back.
struct Model {
    // A minute's list holds no value twice, so a size above one means that sources disagree about
    // it.
    std::map<WallMinute, std::vector<std::int32_t>> values;
    std::set<std::string> files;

    void add(const Source& s) {
        // A file whose bytes were seen before is left out whole, so it doesn't make its values the
        // latest again. Downloads pass this check: a repeated one does move its values to the
        // back.
        if (!s.download && !files.insert(s.fileBytes).second) return;
        for (std::size_t i = 0; i < s.values.size(); ++i) {
            auto& list = values[kBase + 10 * (s.firstSlot + WallMinute(i))];
            // Erasing first moves a known value instead of doubling it: 200 arriving at [200, 201]
            // leaves [201, 200], so 200 is shown and the conflict stays.
            std::erase(list, s.values[i]);
            list.push_back(s.values[i]);
        }
    }
};

void add(Archive& archive, const Source& s) {
    if (s.download) {
        const auto transfer = transferFrom(3, 9, s.firstSlot / 6, s.firstSlot % 6 * 10, s.values);
        archive.addDownload(transfer, rawBytesOf(transfer), downloadedOn(2026, 3, 12));
    } else {
        archive.importReportFile("raport.txt", s.fileBytes, 0);
    }
}

// The shuffles draw from the same seeded generator as the sources, so a failing seed and order can
// be repeated. Each order gets a new archive file, as rows left from an earlier order would mix
// with its own.
TEST(ArchiveProperty, AnyOrderGivesTheModelsSamplesAndConflicts) {
    TempFolder folder("archive-property");
    int archives = 0;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 random(seed);
        auto sources = randomSources(random);
        std::set<std::pair<WallMinute, std::int32_t>> firstUnion;
        for (int order = 0; order < 3; ++order) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", order " + std::to_string(order));
            std::shuffle(sources.begin(), sources.end(), random);
            Archive archive(folder.path("archive-" + std::to_string(archives++) + ".sqlite3"));
            Model model;
            for (const Source& s : sources) {
                add(archive, s);
                // The model must take the sources in the archive's order, since the last one
                // decides the value shown.
                model.add(s);
            }

            std::vector<ArchivedSample> expected;
            std::vector<Conflict> expectedConflicts;
            std::set<std::pair<WallMinute, std::int32_t>> all;
            for (const auto& [minute, values] : model.values) {
                // The map runs through the minutes in ascending order, which is also the order
                // samples() has to give.
                expected.push_back({minute, values.back()});
                for (const auto v : values) all.insert({minute, v});
                if (values.size() > 1) {
                    Conflict c;
                    c.minute = minute;
                    // Only the tenths matter here; the remaining fields are filler and are not
                    // compared below.
                    for (const auto v : values) c.values.push_back({v, {}, 0, {}, 0});
                    expectedConflicts.push_back(c);
                }
            }
            EXPECT_EQ(archive.samples(), expected);
            const auto conflicts = archive.conflicts();
            ASSERT_EQ(conflicts.size(), expectedConflicts.size());
            for (std::size_t i = 0; i < conflicts.size(); ++i) {
                EXPECT_EQ(conflicts[i].minute, expectedConflicts[i].minute);
                std::vector<std::int32_t> got, want;
                for (const auto& v : conflicts[i].values) got.push_back(v.tenths);
                for (const auto& v : expectedConflicts[i].values) want.push_back(v.tenths);
                // Compared as sequences, so the order of a conflict's values counts too, with the
                // one brought last at the end.
                EXPECT_EQ(got, want) << isoMinute(conflicts[i].minute);
            }
            EXPECT_TRUE(archive.check().ok());
            // Every order keeps the same values: the union of all sources.
            if (order == 0) firstUnion = all;
            EXPECT_EQ(all, firstUnion);
        }
    }
}

}  // namespace
}  // namespace kalorvis
