// kalorvis-archive report on a site of three rooms, each downloaded from its
// own emulator (a fridge, a freezer and a cold room): without --room the
// site's report, its first page telling the rooms apart and each room's
// report after it; with --room one room's report alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/cli/cli_fixture.h"
#include "tests/support/pdf_text.h"
#include "tools/emulator_cli.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using testing_support::CliHome;
using testing_support::CliRun;
using testing_support::holds;
using testing_support::pagesOf;
using testing_support::runCli;
using testing_support::textOf;

// Finds the first line of the page that starts with the name and a space; a name met in mid-line
// is passed over. With no such line it returns a sentence naming what is missing, which then shows
// up in the failed expectation's message.
std::string lineOf(const std::string& page, const std::string& name) {
    std::size_t at = 0;
    while ((at = page.find(name + " ", at)) != std::string::npos) {
        // On a page's last line the inner find gives npos, and substr then simply takes the rest
        // of the page.
        if (at == 0 || page[at - 1] == '\n') return page.substr(at, page.find('\n', at) - at);
        ++at;
    }
    return "no line for " + name;
}

TEST(CliSiteReport, ThreeRecordersInThreeRoomsGiveOneReportThatTellsThemApart) {
    SKIP_WITHOUT_PDFTOTEXT();
    CliHome home;
    const std::time_t now = std::time(nullptr);
    // All three logs share this start, so a single --from fits every room.
    const emu::LogStart start = emu::defaultLogStart(now);
    // The order matters: the index r ties each curve to its port in the settings and to its entry
    // in names below.
    const emu::Curve curves[] = {emu::Curve::Fridge, emu::Curve::Freezer, emu::Curve::ColdRoom};
    std::array<std::unique_ptr<emu::RecorderEmulator>, 3> recorders;
    for (std::size_t r = 0; r < 3; ++r) {
        emu::EmulatorOptions options;
        options.logStart = start;
        options.paced = false;
        emu::useCurve(options, curves[r], 144);
        recorders[r] = std::make_unique<emu::RecorderEmulator>(options);
        recorders[r]->start();
    }
    std::filesystem::create_directories(home.path("config/kalorvis"));
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the first command runs. Room 3 gets no limits, which the "nie oceniano" check relies on.
    std::ofstream(home.settingsFile())
        << "[General]\nport=" << recorders[0]->slavePath() << "\n"
        << "[site]\nname=Apteka Pod Lipami\nroom=Lodówka\n"
        << "[limits]\nlower=2\nupper=8\n"
        << "[room 2]\nname=Zamrażarka\nport=" << recorders[1]->slavePath()
        << "\nlower=-25\nupper=-15\n"
        << "[room 3]\nname=Chłodnia\nport=" << recorders[2]->slavePath() << "\n";
    const std::string archive = home.path("archive.sqlite3");
    for (const auto& recorder : recorders) {
        // Only the port is given, so the per-room checks below also depend on each port leading to
        // its own room.
        const CliRun run = runCli({"--archive", archive, "download", recorder->slavePath()});
        ASSERT_EQ(run.code, 0) << run.err;
    }

    char from[32];
    // The log start carries no year, so it is worked out from now: 7 March 2024, 9:05 becomes
    // "2024-03-07T09:05". Beginning at the first sample lets each room reach 144 samples and
    // 100,00 %.
    std::snprintf(from, sizeof from, "%04d-%02d-%02dT%02d:%02d", emu::logStartYear(start, now),
                  start.month, start.day, start.hour, start.minute);
    const std::string pdf = home.path("miejsce.pdf");
    const CliRun run = runCli({"--archive", archive, "report", "--from", from, "-o", pdf});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> pages = pagesOf(textOf(testing_support::bytesOf(pdf)));
    // One page for the site and at least one for each room.
    ASSERT_GE(pages.size(), 4u);
    EXPECT_TRUE(holds(pages.front(), "Pomieszczenia: 3"));
    // Each room's line: its 144 samples, its lowest and highest in its band.
    const char* names[] = {"Lodówka", "Zamrażarka", "Chłodnia"};
    for (std::size_t r = 0; r < 3; ++r) {
        const std::string line = lineOf(pages.front(), names[r]);
        EXPECT_TRUE(holds(line, std::string(names[r]) + " 144 100,00 %")) << line;
    }
    EXPECT_TRUE(holds(lineOf(pages.front(), "Zamrażarka"), "-2")) << "the freezer below zero";
    EXPECT_TRUE(holds(lineOf(pages.front(), "Lodówka"), "0 (0)"));
    EXPECT_TRUE(holds(lineOf(pages.front(), "Chłodnia"), "nie oceniano"));
    for (const char* name : names) {
        bool found = false;
        // Page 0 is skipped because it lists every room; the line break in the searched text
        // demands the recorder's line directly under the room's name.
        for (std::size_t p = 1; p < pages.size(); ++p)
            found = found || holds(pages[p],
                                   std::string("Pomieszczenie: ") + name + "\nRejestrator (port):");
        EXPECT_TRUE(found) << name << "'s own pages";
    }

    // One room alone: its report, no first page of the site.
    const std::string one = home.path("zamrazarka.pdf");
    const CliRun room =
        runCli({"--archive", archive, "--room", "Zamrażarka", "report", "--from", from, "-o", one});
    ASSERT_EQ(room.code, 0) << room.err;
    const std::string text = textOf(testing_support::bytesOf(one));
    EXPECT_TRUE(holds(text, "Pomieszczenie: Zamrażarka"));
    EXPECT_FALSE(holds(text, "Pomieszczenia: 3"));
    // The archive still holds the fridge's samples, so its absence here comes from --room.
    EXPECT_FALSE(holds(text, "Lodówka"));
}

}  // namespace
}  // namespace kalorvis
