// The report actions on a site of several rooms: the report of the room
// chosen holds its samples, its limits, its name and its port; the site's
// report holds every room offered, the first room's recorder on the line the
// program has open.
#include <gtest/gtest.h>

#include <vector>

#include "app/archive/report_actions.h"
#include "graphics/site_report_document.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// Reports are built here from a temporary archive that holds imported samples of two rooms.
// RoomsFixture fills the archive and the room settings and then derives the room choices, which
// the tests hand to ReportActions for one room's report or the whole site's. The settings and the
// open port reach the actions through a callback, while errors are collected as text, so a test
// can show that a report raised none.
class RecordingErrorBox final : public ErrorBox {
  public:
    void show(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

struct RoomsFixture {
    RoomsFixture() {
        Archive& archive = *access.archive();
        fridge = *archive.roomFor("Lodówka", true);
        freezer = *archive.roomFor("Mroźnia", false);
        archive.importReportFile("l.txt",
                                 reportFileBytes("6 październik 2024", reportRows(9, 40, {50, 60})),
                                 1728288000, fridge);
        archive.importReportFile(
            "m.txt", reportFileBytes("6 październik 2024", reportRows(9, 40, {-200, -150, -210})),
            1728288000, freezer);
        RoomSettings first;
        // This room gets no port of its own, so its report is expected to name the surroundings'
        // port, /dev/ttyUSB0.
        first.name = "Lodówka";
        // Limits are in tenths of a degree: 80 is 8,0 °C, above both fridge samples (50 and 60),
        // so this room must have no excursion.
        first.limits.upperTenths = 80;
        RoomSettings second;
        second.name = "Mroźnia";
        second.port = "/dev/ttyUSB1";
        second.limits.upperTenths = -180;
        rooms = {first, second};
        // Comes last because it needs the archive's rooms and the finished settings. The tests
        // rely on the order: index 0 is the fridge, index 1 the freezer.
        choices = roomChoices(archive, rooms);
    }
    // Members are built in the order declared: access needs the folder's path, and actions needs
    // access, errors and clock.
    TempFolder folder{"kalorvis-report-rooms"};
    ArchiveAccess access{folder.path("archive.sqlite3")};
    RecordingErrorBox errors;
    SystemClock clock;
    std::vector<RoomSettings> rooms;
    // The callback captures this and reads rooms when it is called, so it sees the settings the
    // constructor's body adds after actions is built. A copied fixture would still refer to the
    // original's rooms.
    ReportActions actions{access, errors, clock, [this] {
                              ReportSurroundings around;
                              around.settings.rooms = rooms;
                              around.settings.siteName = "Apteka";
                              around.port = "/dev/ttyUSB0";
                              return around;
                          }};
    RoomId fridge = 0, freezer = 0;
    std::vector<RoomChoice> choices;
};

TEST(ReportActionsOfRooms, TheRoomChosenWithItsOwnSamplesLimitsNameAndPort) {
    RoomsFixture f;
    ASSERT_EQ(f.choices.size(), 2u);
    const std::optional<ReportData> data = f.actions.dataFor(Period{}, &f.choices[1]);
    ASSERT_TRUE(data.has_value());
    ASSERT_EQ(data->samples.size(), 3u);
    EXPECT_EQ(data->samples[0].tenths, -200);
    // The chosen room stands as firstRoom() in its own report, although it is second in the site's
    // settings.
    EXPECT_EQ(data->settings.firstRoom().name, "Mroźnia");
    EXPECT_EQ(data->port, "/dev/ttyUSB1");
    // -15,0 °C for ten minutes above the freezer's -18 °C.
    EXPECT_EQ(data->excursions.size(), 1u);

    const std::optional<ReportData> first = f.actions.dataFor(Period{}, &f.choices[0]);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->samples.size(), 2u);
    EXPECT_EQ(first->port, "/dev/ttyUSB0");
    EXPECT_TRUE(first->excursions.empty());
    EXPECT_TRUE(f.errors.messages.empty());
}

TEST(ReportActionsOfRooms, TheSitesReportHoldsEveryRoomOffered) {
    RoomsFixture f;
    const std::optional<SiteReportData> site = f.actions.siteDataFor(Period{}, f.choices);
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->siteName, "Apteka");
    ASSERT_EQ(site->rooms.size(), 2u);
    EXPECT_EQ(site->rooms[0].name, "Lodówka");
    EXPECT_EQ(site->rooms[0].data.samples.size(), 2u);
    EXPECT_EQ(site->rooms[1].name, "Mroźnia");
    // The freezer's third sample, at 10.00, is what stretches the site's period: the fridge's two
    // end at 9.50.
    EXPECT_EQ(site->rooms[1].data.samples.size(), 3u);
    // The period spans the rooms' samples: 9.40 to 10.00.
    EXPECT_EQ(site->to - site->from, 20);
    EXPECT_TRUE(f.errors.messages.empty());
}

}  // namespace
}  // namespace kalorvis
