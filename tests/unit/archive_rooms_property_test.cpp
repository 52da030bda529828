// Random downloads and report files into three rooms, some of them from
// another room's recorder, in random orders, then the downloads kept aside
// assigned and one room given to another: the archive gives what a plain
// model of rooms x minutes gives.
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

constexpr int kRooms = 3;
// The same day is written out in randomSources (the report's date) and in add (the transfer's
// month and day); the three have to agree, or the model's minutes would not match the archive's.
const WallMinute kBase = *parseIsoMinute("2026-03-09T00:00");

struct Source {
    int room = 0;  // index of the room it is offered to
    bool download = true;
    // Ten-minute slots after kBase: slot 17 is 02:50.
    int firstSlot = 0;
    std::vector<std::int16_t> values;
    // Filled for report files only; the model recognises a repeated file by these bytes.
    std::string fileBytes;
};

// A recorder's values are 100 times its room index plus 0 or 1. Two sources of one room therefore
// disagree in some minutes, while a source from another room's recorder disagrees in every minute
// it shares with values of the room itself. The draws come in a fixed order, so a seed gives the
// same sources again; an added draw changes all that follow.
std::vector<Source> randomSources(std::mt19937& random) {
    std::uniform_int_distribution<int> room(0, kRooms - 1), slot(0, 30), length(1, 14), noise(0, 1),
        kind(0, 2), swapped(0, 3);
    std::vector<Source> sources(14);
    for (Source& s : sources) {
        s.room = room(random);
        // One source in three is a report file.
        s.download = kind(random) != 0;
        s.firstSlot = slot(random);
        // A quarter of the downloads come from another room's recorder.
        const int recorder = s.download && swapped(random) == 0 ? (s.room + 1) % kRooms : s.room;
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            s.values.push_back(static_cast<std::int16_t>(100 * recorder + noise(random)));
        if (!s.download) {
            const std::vector<std::int32_t> tenths(s.values.begin(), s.values.end());
            // Slot 17 starts at hour 17 / 6 = 2 and minute 17 % 6 * 10 = 50.
            s.fileBytes = reportFileBytes(
                "9 3 2026", reportRows(s.firstSlot / 6, s.firstSlot % 6 * 10, tenths));
        }
    }
    return sources;
}

// Per room and minute, each value with the first and the latest source that
// brought it, as the archive keeps them.
struct Model {
    // Source ids only grow, so the greater last is the later source.
    struct Value {
        std::int64_t first = 0;
        std::int64_t last = 0;
    };
    using Minute = std::map<std::int32_t, Value>;
    // Minute, then tenths, then sources: two or more tenths under one minute are a conflict. A
    // minute is entered together with a value, so its inner map is not empty.
    std::map<WallMinute, Minute> rooms[kRooms];
    std::set<std::string> files;
    struct Held {
        std::int64_t id;
        int room;
        // Index of the room the values agree with; empty when no room fits.
        std::optional<int> seems;
        std::vector<std::pair<WallMinute, std::int32_t>> samples;
    };
    std::vector<Held> held;
    std::int64_t lastId = 0;

    // The value brought last is the one shown, even when it was first seen long before. Needs a
    // minute with at least one value. Two values of a minute cannot tie, as a source brings one
    // value a minute.
    static std::int32_t shown(const Minute& minute) {
        return std::max_element(
                   minute.begin(), minute.end(),
                   [](const auto& a, const auto& b) { return a.second.last < b.second.last; })
            ->first;
    }
    // Overlapping minutes and how many of them agree.
    std::pair<int, int> overlap(int room,
                                const std::vector<std::pair<WallMinute, std::int32_t>>& s) {
        int overlapping = 0, agreeing = 0;
        for (const auto& [minute, tenths] : s) {
            const auto found = rooms[room].find(minute);
            if (found == rooms[room].end()) continue;
            ++overlapping;
            // Compared with the shown value alone: agreeing with an older value of a conflict does
            // not count.
            agreeing += shown(found->second) == tenths;
        }
        return {overlapping, agreeing};
    }
    void merge(int room, std::int64_t id,
               const std::vector<std::pair<WallMinute, std::int32_t>>& s) {
        for (const auto& [minute, tenths] : s) {
            auto& values = rooms[room][minute];
            auto found = values.find(tenths);
            if (found == values.end()) {
                values[tenths] = {id, id};
            } else {
                // No maximum is needed, since the id passed in is newer than those already merged.
                found->second.last = id;
            }
        }
    }
    static std::vector<std::pair<WallMinute, std::int32_t>> samplesOf(const Source& s) {
        std::vector<std::pair<WallMinute, std::int32_t>> result;
        for (std::size_t i = 0; i < s.values.size(); ++i)
            result.push_back({kBase + 10 * (s.firstSlot + WallMinute(i)), s.values[i]});
        return result;
    }
    void add(const Source& s) {
        // The same bytes a second time change nothing and use up no id, even when offered to
        // another room. Downloads are not compared this way: a repeated one gets its own id.
        if (!s.download && !files.insert(s.fileBytes).second) return;
        const std::int64_t id = ++lastId;
        const auto samples = samplesOf(s);
        if (s.download) {
            const auto [overlapping, agreeing] = overlap(s.room, samples);
            // Kept aside when enough minutes overlap and more than half of them disagree. With six
            // overlapping, three disagreeing give 6 > 6 and it merges; four give 8 > 6 and it is
            // held.
            if (overlapping >= kWrongRoomOverlap && 2 * (overlapping - agreeing) > overlapping) {
                Held h{id, s.room, std::nullopt, samples};
                int best = 0;
                for (int other = 0; other < kRooms; ++other) {
                    if (other == s.room) continue;
                    const auto [o, a] = overlap(other, samples);
                    // The other room must pass the mirrored test, more than half agreeing. Among
                    // several the one with most agreeing minutes wins, and on a tie the lower
                    // index stays.
                    if (o >= kWrongRoomOverlap && 2 * a > o && a > best) {
                        best = a;
                        h.seems = other;
                    }
                }
                held.push_back(h);
                return;
            }
        }
        merge(s.room, id, samples);
    }
    // Merged without testing the overlap again. The new id makes these values the latest in their
    // minutes, over those merged while the download was waiting. Later held downloads move down
    // one index.
    void assign(std::size_t index, int room) {
        merge(room, ++lastId, held[index].samples);
        held.erase(held.begin() + std::ptrdiff_t(index));
    }
    // Values keep their own source ids, so the value shown in a shared minute is that of the later
    // source, whichever room it came from. from and to must differ, because from is emptied at the
    // end.
    void give(int from, int to) {
        ++lastId;  // the gift's own source
        for (const auto& [minute, values] : rooms[from]) {
            auto& into = rooms[to][minute];
            for (const auto& [tenths, value] : values) {
                auto found = into.find(tenths);
                if (found == into.end()) {
                    into[tenths] = value;
                } else {
                    found->second.first = std::min(found->second.first, value.first);
                    found->second.last = std::max(found->second.last, value.last);
                }
            }
        }
        rooms[from].clear();
        // Both references to the emptied room follow its records. After give(2, 1), a download
        // offered to room 2 that seemed to belong to room 1 has room 1 in both places, and the
        // hint is dropped.
        for (Held& h : held) {
            if (h.room == from) h.room = to;
            if (h.seems == from) h.seems = to;
            if (h.seems == h.room) h.seems.reset();
        }
    }
};

// Offers the real archive what Model::add gets. The returned counts are not looked at; expectModel
// compares the stored result instead.
void add(Archive& archive, const std::vector<RoomId>& rooms, const Source& s) {
    const RoomId room = rooms[std::size_t(s.room)];
    if (s.download) {
        const auto transfer = transferFrom(3, 9, s.firstSlot / 6, s.firstSlot % 6 * 10, s.values);
        DownloadContext context = downloadedOn(2026, 3, 12);
        context.room = room;
        archive.addDownload(transfer, rawBytesOf(transfer), context);
    } else {
        archive.importReportFile("raport.txt", s.fileBytes, 0, room);
    }
}

void expectModel(const Archive& archive, const std::vector<RoomId>& rooms, const Model& model) {
    for (int r = 0; r < kRooms; ++r) {
        SCOPED_TRACE("room " + std::to_string(r));
        std::vector<ArchivedSample> expected;
        std::vector<std::pair<WallMinute, std::vector<std::int32_t>>> expectedConflicts;
        for (const auto& [minute, values] : model.rooms[r]) {
            expected.push_back({minute, Model::shown(values)});
            if (values.size() < 2) continue;
            // Conflict values are expected from the oldest to the latest, with the shown one at
            // the end: 100 last brought by source 5 and 101 by source 3 give 101, 100.
            std::vector<std::pair<std::int64_t, std::int32_t>> ordered;
            for (const auto& [tenths, value] : values) ordered.push_back({value.last, tenths});
            std::sort(ordered.begin(), ordered.end());
            std::vector<std::int32_t> list;
            for (const auto& [last, tenths] : ordered) list.push_back(tenths);
            expectedConflicts.push_back({minute, list});
        }
        EXPECT_EQ(archive.samples({}, rooms[std::size_t(r)]), expected);
        std::vector<std::pair<WallMinute, std::vector<std::int32_t>>> conflicts;
        for (const Conflict& c : archive.conflicts({}, rooms[std::size_t(r)])) {
            std::vector<std::int32_t> list;
            for (const ConflictValue& v : c.values) list.push_back(v.tenths);
            conflicts.push_back({c.minute, list});
        }
        EXPECT_EQ(conflicts, expectedConflicts);
    }
    const auto held = archive.heldDownloads();
    // Asserted, as the loop below indexes both lists together; both are in the order in which the
    // downloads were kept aside.
    ASSERT_EQ(held.size(), model.held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i].room, rooms[std::size_t(model.held[i].room)]);
        EXPECT_EQ(held[i].seemsToBelongTo,
                  model.held[i].seems
                      ? std::optional<RoomId>(rooms[std::size_t(*model.held[i].seems)])
                      : std::nullopt);
    }
    const IntegrityReport report = archive.check();
    EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
}

TEST(ArchiveRoomsProperty, AnyOrderGivesTheModelsRooms) {
    TempFolder folder("archive-rooms-property");
    int archives = 0;
    int heldSeen = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        auto sources = randomSources(random);
        for (int order = 0; order < 3; ++order) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", order " + std::to_string(order));
            // Shuffles the order left by the turn before, with the same generator, so the seed
            // settles all three orders.
            std::shuffle(sources.begin(), sources.end(), random);
            // A new file for each of the 12 x 3 runs: ids and rooms start afresh, as the model's
            // do.
            Archive archive(folder.path("archive-" + std::to_string(archives++) + ".sqlite3"));
            std::vector<RoomId> rooms;
            for (int r = 0; r < kRooms; ++r)
                rooms.push_back(*archive.roomFor("Pomieszczenie " + std::to_string(r), r == 0));
            Model model;
            for (const Source& s : sources) {
                add(archive, rooms, s);
                model.add(s);
            }
            expectModel(archive, rooms, model);
            heldSeen += int(model.held.size());

            // Every other download kept aside assigned to a random room.
            std::uniform_int_distribution<int> room(0, kRooms - 1);
            // assign erases entry i, so the next one moves into its place and i += 1 steps over
            // it: of five, numbers 0, 2 and 4 are assigned.
            for (std::size_t i = 0; i < model.held.size();) {
                const int to = room(random);
                // The source id is looked up anew each time, because the archive's list shrinks
                // along with the model's.
                archive.assignHeldDownload(archive.heldDownloads()[i].sourceId,
                                           rooms[std::size_t(to)]);
                model.assign(i, to);
                i += 1;
            }
            expectModel(archive, rooms, model);

            archive.giveRecords(rooms[2], rooms[1]);
            model.give(2, 1);
            expectModel(archive, rooms, model);
        }
    }
    // Guards the test itself: without a single held download the comparisons would pass and say
    // nothing about the rule.
    EXPECT_GT(heldSeen, 0) << "the sources never tried the rule";
}

}  // namespace
}  // namespace kalorvis
