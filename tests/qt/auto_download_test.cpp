// The automatic download's schedule around the downloads it asked for: a
// click that takes a quiet download over must not leave it waiting for ever.

#include "app/archive/auto_download.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/archive/archive_access.h"
#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_zone.h"
#include "tests/support/virtual_time.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

// A transfer of three samples from 9.40 on 17 May 2024.
LogTransfer threeSamples() {
    LogTransfer transfer;
    transfer.month = 5;
    transfer.day = 17;
    transfer.hour = 9;
    transfer.minute = 40;
    transfer.samples = {215, 216, 217};
    return transfer;
}

// Which way the transfer asked for arrives: as the quiet one, or as the
// user's when a click took it over while it was on its way.
TEST(AutoDownloadSchedule, TheNextFetchIsDueAnIntervalAfterTheTransferAskedFor) {
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "taken over by a click");
        TempFolder folder("kalorvis-schedule");
        ArchiveAccess access(folder.path("archive.sqlite3"));
        VirtualTime time;
        VirtualClock clock(time);
        clock.local = {2024, 5, 17, 10, 30, 0};
        int fetches = 0;
        AutoDownload download(
            access, clock,
            [&fetches] {
                ++fetches;
                return true;
            },
            [] { return std::string("/dev/ttyS0"); }, 1);
        download.start();  // an empty archive: due at once
        const std::optional<std::int64_t> startedAt = download.nextDue();
        ASSERT_TRUE(startedAt.has_value());
        ASSERT_TRUE(pumpUntil([&] { return fetches == 1; }));
        ASSERT_TRUE(download.fetching());

        const std::vector<std::uint8_t> raw{1, 2, 3};
        EXPECT_EQ(download.keep(threeSamples(), raw, quiet), "");
        EXPECT_FALSE(download.fetching());
        EXPECT_EQ(download.nextDue(), *startedAt + 3600);
        EXPECT_NE(download.statusText().toStdString().find("Następne pobranie"), std::string::npos);

        // An hour later, on the wall clock and in real time, the schedule
        // fetches again.
        clock.local.hour = 11;
        clock.utc += 3600;
        download.setIntervalHours(1);  // arms the timer against the new time
        EXPECT_TRUE(pumpUntil([&] { return fetches == 2; }));
    }
}

// A download due while another program downloads the room is put off by the
// retry's pause in real time, whatever the local clock's offset from UTC:
// nothing is fetched, and west of UTC the timer does not fire again at once.
TEST(AutoDownloadSchedule, ADownloadDueWhileAnotherProgramDownloadsIsPutOffInRealTime) {
    for (const int offsetHours : {2, -5}) {
        SCOPED_TRACE(offsetHours);
        TempFolder folder("kalorvis-elsewhere");
        ArchiveAccess access(folder.path("archive.sqlite3"));
        VirtualTime time;
        VirtualClock clock(time);
        clock.utc = 1715941800;  // 2024-05-17 10:30 UTC
        clock.local = {2024, 5, 17, 10 + offsetHours, 30, 0};
        int fetches = 0;
        int asked = 0;
        AutoDownload download(
            access, clock,
            [&fetches] {
                ++fetches;
                return true;
            },
            [] { return std::string("/dev/ttyS0"); }, 1);
        download.setDownloadedElsewhere([&asked] {
            ++asked;
            return std::optional<AutoDownload::DownloadsElsewhere>(
                AutoDownload::DownloadsElsewhere{"Port ma usługa nadzoru (proces 4242).", {}});
        });
        download.start();  // an empty archive: due at once
        ASSERT_TRUE(pumpUntil([&] { return download.nextDue() != clock.utc; }));
        EXPECT_EQ(download.nextDue(), clock.utc + DownloadSchedule::kRetryAfterFailureSeconds);
        const int askedThen = asked;
        widget_testing::pumpFor(200);
        EXPECT_EQ(asked, askedThen) << "the put-off download came due again at once";
        EXPECT_EQ(fetches, 0);
    }
}

// A download that disagrees with most of the room's archived minutes (another
// room's recorder on this port) is kept aside: the status says so in the
// archive's words, and the user who clicked for it is told the same.
TEST(AutoDownloadSchedule, ADownloadKeptAsideIsToldNotCountedAsMerged) {
    TempFolder folder("kalorvis-held");
    ArchiveAccess access(folder.path("archive.sqlite3"));
    VirtualTime time;
    VirtualClock clock(time);
    clock.local = {2024, 5, 17, 12, 0, 0};
    AutoDownload download(
        access, clock, [] { return true; }, [] { return std::string("/dev/ttyS0"); }, 1);
    LogTransfer fridge = threeSamples();
    fridge.samples = {50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    LogTransfer freezer = fridge;
    freezer.samples = {-200, -201, -202, -203, -204, -205, -206, -207, -208, -209};
    const std::vector<std::uint8_t> raw{1, 2, 3};
    ASSERT_EQ(download.keep(fridge, raw, true), "");
    // The freezer's own room already holds its minutes.
    Archive* archive = access.archive();
    ASSERT_NE(archive, nullptr);
    const std::optional<RoomId> freezerRoom = archive->roomFor("Zamrażarka", false);
    ASSERT_TRUE(freezerRoom.has_value());
    DownloadContext context;
    context.takenAtUtc = 1715940000;
    context.localYear = 2024;
    context.localMonth = 5;
    context.localDay = 17;
    context.room = *freezerRoom;
    archive->addDownload(freezer, raw, context);

    // The freezer's log arriving on the fridge's port.
    const std::string told = heldAsideText(std::string("Zamrażarka"));
    EXPECT_EQ(download.keep(freezer, raw, false), told);
    EXPECT_NE(download.statusText().toStdString().find(told), std::string::npos)
        << download.statusText().toStdString();
    EXPECT_EQ(archive->heldDownloads().size(), 1u);
    EXPECT_EQ(archive->samples().size(), 10u);
    EXPECT_EQ(archive->samples().front().tenths, 50);
}

// The window's schedule counts real time from the newest sample's moment:
// a sample at 02:30 on the night the clocks go back, the program started at
// 02:10 of the second pass (winter time), is due an hour after the sample's
// first moment (00:30 UTC), at 01:30 UTC, not an hour later by the wall clock.
class AutoDownloadInWarsaw : public InTimeZone {
  protected:
    AutoDownloadInWarsaw() : InTimeZone("Europe/Warsaw") {}
};

TEST_F(AutoDownloadInWarsaw, ASampleInTheRepeatedHourIsDueAnIntervalAfterItsFirstMoment) {
    constexpr std::int64_t kOctober25 = 1792886400;  // 2026-10-25 00:00 UTC
    TempFolder folder("kalorvis-october");
    ArchiveAccess access(folder.path("archive.sqlite3"));
    LogTransfer transfer;
    transfer.month = 10;
    transfer.day = 25;
    transfer.hour = 2;
    transfer.minute = 10;
    transfer.samples = {40, 41, 42};  // 02:10, 02:20, 02:30
    DownloadContext context;
    context.takenAtUtc = kOctober25 + 40 * 60;
    context.localYear = 2026;
    context.localMonth = 10;
    context.localDay = 25;
    ASSERT_NE(access.archive(), nullptr);
    access.archive()->addDownload(transfer, std::vector<std::uint8_t>{1}, context);

    VirtualTime time;
    VirtualClock clock(time);
    clock.utc = kOctober25 + 70 * 60;
    clock.local = localDateTimeOf(clock.utc);
    ASSERT_EQ(clock.local.hour, 2);
    ASSERT_EQ(clock.local.minute, 10);
    int fetches = 0;
    AutoDownload download(
        access, clock,
        [&fetches] {
            ++fetches;
            return true;
        },
        [] { return std::string("/dev/ttyS0"); }, 1);
    download.start();
    EXPECT_EQ(download.nextDue(), kOctober25 + 90 * 60);
    EXPECT_EQ(fetches, 0);
}

}  // namespace
}  // namespace kalorvis::testing_support
