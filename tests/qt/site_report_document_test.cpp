// The site's report read back from its PDF with pdftotext: the first page's
// line per room, each room's own report from a new page, the pages numbered
// through the whole, and every word inside the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "graphics/report_inputs.h"
#include "graphics/report_texts.h"
#include "graphics/report_writing.h"
#include "graphics/site_report_document.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/pdf_text.h"
#include "tests/support/report_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/recorder_model.h"

namespace kalorvis {
namespace {

using testing_support::holds;
using testing_support::kPointsPerMm;
using testing_support::pagesOf;
using testing_support::siteReportFixture;
using testing_support::TempFolder;
using testing_support::textOf;
using testing_support::Word;
using testing_support::wordsOf;

std::vector<std::string> linesOf(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A page without its footer (the one line with "Strona n z N") and without
// blank lines: what a room's page shows whatever document it stands in.
std::string bodyOf(const std::string& page) {
    std::string body;
    for (const std::string& line : linesOf(page)) {
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        if (line.find("Strona ") != std::string::npos && line.find(" z ") != std::string::npos)
            continue;
        body += line + "\n";
    }
    return body;
}

// The first page's line of a room: the line that starts with its name.
std::string lineOf(const std::string& page, const std::string& name) {
    for (const std::string& line : linesOf(page)) {
        if (line.rfind(name + " ", 0) == 0) return line;
    }
    return "no line for " + name;
}

TEST(SiteReport, FirstPageHasALinePerRoomWithItsFigures) {
    SKIP_WITHOUT_PDFTOTEXT();
    const SiteReportData site = siteReportFixture();
    const ReportPdf pdf = renderSiteReportPdf(site);
    ASSERT_EQ(pdf.error, "");
    const std::vector<std::string> pages = pagesOf(textOf(pdf.bytes));
    ASSERT_EQ(pages.size(), 7u);
    const std::string& first = pages.front();
    EXPECT_TRUE(holds(first, "Raport temperatur"));
    EXPECT_TRUE(holds(first, "Miejsce: Apteka Pod Lipami"));
    EXPECT_TRUE(holds(first, "Pomieszczenia: 3"));
    EXPECT_TRUE(holds(first, "Okres: 07.12.2026 0:00 – 13.12.2026 23:59"));
    EXPECT_TRUE(holds(first, "Sporządzono: 14.12.2026 8:05"));
    EXPECT_TRUE(holds(first,
                      "Pomieszczenie Pomiarów Pokrycie Minimalna Maksymalna MKT "
                      "Przekroczenia Strona"));
    EXPECT_TRUE(holds(first, "(potwierdzone)"));
    // Samples, coverage, lowest, highest, MKT, excursions (acknowledged), the
    // room's first page. The fridge: an hour's gap, the warm spell and the
    // dip, the first acknowledged; the freezer's defrost not; the cold room
    // without limits.
    EXPECT_EQ(lineOf(first, "Lodówka na leki 2"),
              "Lodówka na leki 2 1002 99,40 % 1,5 °C 9,6 °C 4,11 °C 2 (1) 2");
    EXPECT_EQ(lineOf(first, "Zamrażarka"),
              "Zamrażarka 1008 100,00 % -20,4 °C -12,0 °C -19,91 °C 1 (0) 4");
    EXPECT_EQ(lineOf(first, "Chłodnia"),
              "Chłodnia 1008 100,00 % 2,5 °C 3,5 °C 3,00 °C nie oceniano 6");
    // The same figure as the room's own pages give it, by the same rule.
    EXPECT_TRUE(holds(pages[1], "Pokrycie: 99,40 %"));
    EXPECT_TRUE(holds(pages[1], "Średnia temperatura kinetyczna (MKT): 4,11 °C"));
    EXPECT_TRUE(holds(pages[1], "Minimalna: 1,5 °C"));
    EXPECT_TRUE(holds(pages[3], "Maksymalna: -12,0 °C"));
    EXPECT_TRUE(holds(pages[5], excursionsNotJudgedText()));
}

// Each room's pages are its own report's, from a new page: the same text
// page by page, only the footer numbered through the whole and naming the
// room.
TEST(SiteReport, EachRoomIsItsOwnReportFromANewPageNumberedThroughTheWhole) {
    SKIP_WITHOUT_PDFTOTEXT();
    const SiteReportData site = siteReportFixture();
    const ReportPdf pdf = renderSiteReportPdf(site);
    const std::vector<std::string> pages = pagesOf(textOf(pdf.bytes));
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(pdf.pages));
    std::size_t next = 1;  // after the first page
    for (const SiteRoomReport& room : site.rooms) {
        const ReportPdf own = renderReportPdf(room.data);
        const std::vector<std::string> ownPages = pagesOf(textOf(own.bytes));
        ASSERT_EQ(ownPages.size(), static_cast<std::size_t>(own.pages));
        EXPECT_EQ(lineOf(pages.front(), room.name)
                      .substr(lineOf(pages.front(), room.name).rfind(' ') + 1),
                  std::to_string(next + 1))
            << room.name;
        ASSERT_LE(next + ownPages.size(), pages.size());
        EXPECT_EQ(linesOf(pages[next]).front().find("Raport temperatur"), 0u) << room.name;
        for (std::size_t k = 0; k < ownPages.size(); ++k, ++next) {
            EXPECT_EQ(bodyOf(pages[next]), bodyOf(ownPages[k])) << room.name << ", page " << k + 1;
            EXPECT_TRUE(holds(pages[next], "Pomieszczenie: " + room.name + "; Okres: "))
                << room.name << ", page " << k + 1;
        }
    }
    EXPECT_EQ(next, pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(holds(
            pages[i], "Strona " + std::to_string(i + 1) + " z " + std::to_string(pages.size())));
    }
    EXPECT_FALSE(holds(pages.front(), "Pomieszczenie: Lodówka"));  // the first page is the site's
}

TEST(SiteReport, WithOneRoomIsThatRoomsReportAsItWas) {
    SKIP_WITHOUT_PDFTOTEXT();
    SiteReportData site = siteReportFixture();
    site.rooms.resize(1);
    const ReportPdf pdf = renderSiteReportPdf(site);
    const ReportPdf own = renderReportPdf(site.rooms.front().data);
    EXPECT_EQ(pdf.error, "");
    EXPECT_EQ(pdf.pages, own.pages);
    EXPECT_EQ(textOf(pdf.bytes), textOf(own.bytes));
    EXPECT_FALSE(holds(textOf(pdf.bytes), "Pomieszczenie: Lodówka na leki 2;"));
}

// A room with no sample in the period keeps its line (0 samples, no
// figures) and its pages; a site with none at all makes no file.
TEST(SiteReport, ARoomWithoutSamplesKeepsItsLineAndNoneAtAllGivesNoFile) {
    SKIP_WITHOUT_PDFTOTEXT();
    SiteReportData site = siteReportFixture();
    ReportData& freezer = site.rooms[1].data;
    freezer.samples.clear();
    freezer.figures = periodFigures({}, {site.from, site.to}, site.to + 60);
    freezer.gaps = freezer.figures.gaps;
    freezer.days = dailyExtremes({}, site.from, site.to);
    freezer.excursions.clear();
    freezer.outside = {};
    const ReportPdf pdf = renderSiteReportPdf(site);
    ASSERT_EQ(pdf.error, "");
    const std::vector<std::string> pages = pagesOf(textOf(pdf.bytes));
    EXPECT_EQ(lineOf(pages.front(), "Zamrażarka"), "Zamrażarka 0 0,00 % — — — 0 (0) 4");
    EXPECT_TRUE(holds(pages[3], "Liczba pomiarów: 0"));
    EXPECT_TRUE(holds(pages[3], "Pomieszczenie: Zamrażarka; Okres:"));

    for (SiteRoomReport& room : site.rooms) room.data.samples.clear();
    TempFolder folder("kalorvis-site-report");
    const ReportWritten written = writeSiteReportPdf(folder.path("miejsce"), site);
    EXPECT_EQ(written.error,
              "Archiwum nie ma żadnego pomiaru z okresu 07.12.2026 0:00 – 13.12.2026 23:59. "
              "Raport nie został utworzony.");
    EXPECT_TRUE(std::filesystem::is_empty(folder.dir()));
}

TEST(SiteReport, IsWrittenWholeWithItsSuffixAdded) {
    TempFolder folder("kalorvis-site-report");
    const ReportWritten written = writeSiteReportPdf(folder.path("miejsce"), siteReportFixture());
    EXPECT_EQ(written.error, "");
    EXPECT_EQ(written.path, folder.path("miejsce.pdf"));
    EXPECT_EQ(written.pages, 7);
    EXPECT_EQ(testing_support::bytesOf(written.path).substr(0, 5), "%PDF-");
}

// Many rooms run the first page's table onto a second page, its heading
// repeated, and the rooms' page numbers count both.
TEST(SiteReport, ManyRoomsCarryTheTableOverAndCountItsPages) {
    SKIP_WITHOUT_PDFTOTEXT();
    const SiteReportData three = siteReportFixture(2);
    SiteReportData site = three;
    site.rooms.clear();
    for (int i = 1; i <= 45; ++i) {
        SiteRoomReport room = three.rooms[static_cast<std::size_t>(i % 3)];
        room.name = "Pomieszczenie nr " + std::to_string(i);
        site.rooms.push_back(room);
    }
    const ReportPdf pdf = renderSiteReportPdf(site);
    const std::vector<std::string> pages = pagesOf(textOf(pdf.bytes));
    ASSERT_GE(pages.size(), 2u);
    EXPECT_TRUE(holds(pages[1], "Pomieszczenia (cd.)"));
    EXPECT_TRUE(holds(pages[1], "Pomieszczenie Pomiarów Pokrycie"));
    const std::string firstLine = lineOf(pages[0], "Pomieszczenie nr 1");
    EXPECT_EQ(firstLine.substr(firstLine.rfind(' ') + 1), "3");
    EXPECT_TRUE(holds(pages[2], "Pomieszczenie: Pomieszczenie nr 1; Okres:"));
    EXPECT_TRUE(holds(pages.back(), "Pomieszczenie: Pomieszczenie nr 45; Okres:"));
}

// Every word of every page inside the margins and none over the footer, a
// room's name of 120 letters without a space on the first page and in its
// footers included.
TEST(SiteReport, KeepsEveryWordInsideThePageAndOffTheFooter) {
    SKIP_WITHOUT_PDFTOTEXT();
    SiteReportData longNames = siteReportFixture(2);
    longNames.siteName = "Apteka" + std::string(180, 'X') + " filia";
    longNames.rooms[1].name = std::string(120, 'Y');
    longNames.rooms[1].data.settings.firstRoom().name = longNames.rooms[1].name;
    const std::vector<std::pair<std::string, SiteReportData>> cases = {
        {"three rooms", siteReportFixture()},
        {"long names", longNames},
    };
    const double left = 15 * kPointsPerMm - 0.5;
    const double right = (210 - 15) * kPointsPerMm + 0.5;
    const double bodyEnd = (297 - 20) * kPointsPerMm + 0.5;
    const double footerLine = (297 - 12) * kPointsPerMm;
    for (const auto& [name, site] : cases) {
        const ReportPdf pdf = renderSiteReportPdf(site);
        const std::vector<Word> words = wordsOf(pdf.bytes);
        ASSERT_FALSE(words.empty()) << name;
        std::vector<int> footers(static_cast<std::size_t>(pdf.pages) + 1, 0);
        for (const Word& w : words) {
            EXPECT_GE(w.xMin, left) << name << ": " << w.text << " on page " << w.page;
            EXPECT_LE(w.xMax, right) << name << ": " << w.text << " on page " << w.page;
            const bool inBody = w.yMax <= bodyEnd;
            const bool inFooter = w.yMin >= footerLine;
            EXPECT_TRUE(inBody || inFooter) << name << ": " << w.text << " on page " << w.page;
            if (inFooter && w.text == "Strona") ++footers[static_cast<std::size_t>(w.page)];
        }
        for (int page = 1; page <= pdf.pages; ++page)
            EXPECT_EQ(footers[static_cast<std::size_t>(page)], 1) << name << ", page " << page;
    }
}

// Each room's report gathered from its own room of the archive: three
// recorders' days (a fridge, a freezer, a cold room, as the emulator logs
// them) downloaded into three rooms come back apart, each under its name and
// limits, and a room the archive keeps nothing of has no samples.
TEST(SiteReport, GathersEachRoomFromItsOwnRoomOfTheArchive) {
    SKIP_WITHOUT_PDFTOTEXT();
    TempFolder folder("kalorvis-site-report");
    Archive archive(folder.path("archive.sqlite3"));
    const emu::LogStart start{12, 7, 0, 0};
    const emu::Curve curves[] = {emu::Curve::Fridge, emu::Curve::Freezer, emu::Curve::ColdRoom};
    const char* names[] = {"Lodówka", "Zamrażarka", "Chłodnia"};
    ProgramSettings settings;
    settings.siteName = "Apteka Pod Lipami";
    settings.rooms.clear();
    std::vector<SiteRoom> rooms;
    for (std::size_t r = 0; r < 3; ++r) {
        RoomSettings room;
        room.name = names[r];
        room.port = "/dev/ttyUSB" + std::to_string(r);
        const emu::CurveBand band = emu::curveBand(curves[r]);
        room.limits.lowerTenths = band.lowestTenths - 10;
        room.limits.upperTenths = band.highestTenths + 10;
        settings.rooms.push_back(room);
        const RoomId id = *archive.roomFor(room.name, r == 0);
        const LogTransfer transfer =
            testing_support::transferFrom(start.month, start.day, start.hour, start.minute,
                                          emu::dailyCurve(144, start, curves[r]));
        DownloadContext context = testing_support::downloadedOn(2026, 12, 8);
        context.port = room.port;
        context.room = id;
        archive.addDownload(transfer, testing_support::rawBytesOf(transfer), context);
        rooms.push_back({room.name, room, room.port, id});
    }
    rooms.push_back({"Magazyn", RoomSettings{}, "", 999});
    const WallMinute from = minutesSinceEpoch(SampleTime{2026, 12, 7, 0, 0});
    const SiteReportData site = gatherSiteReportData(archive, from, from + kMinutesPerDay - 1,
                                                     settings, rooms, from + kMinutesPerDay);
    ASSERT_EQ(site.rooms.size(), 4u);
    EXPECT_EQ(site.siteName, "Apteka Pod Lipami");
    for (std::size_t r = 0; r < 3; ++r) {
        const ReportData& data = site.rooms[r].data;
        EXPECT_EQ(site.rooms[r].name, names[r]);
        EXPECT_EQ(data.settings.firstRoom().name, names[r]);
        EXPECT_EQ(data.settings.firstRoom().limits, settings.rooms[r].limits);
        EXPECT_EQ(data.port, settings.rooms[r].port);
        ASSERT_EQ(data.samples.size(), 144u) << names[r];
        const std::vector<std::int16_t> logged = emu::dailyCurve(144, start, curves[r]);
        for (std::size_t k = 0; k < 144; ++k) EXPECT_EQ(data.samples[k].tenths, logged[k]);
    }
    EXPECT_TRUE(site.rooms[3].data.samples.empty());

    // The first page's lowest and highest tell the rooms apart.
    const std::string first = pagesOf(textOf(renderSiteReportPdf(site).bytes)).front();
    for (std::size_t r = 0; r < 3; ++r) {
        const PeriodFigures& f = site.rooms[r].data.figures;
        const emu::CurveBand band = emu::curveBand(curves[r]);
        EXPECT_GE(f.minTenths, band.lowestTenths);
        EXPECT_LE(f.maxTenths, band.highestTenths);
        EXPECT_TRUE(holds(lineOf(first, names[r]), "144 100,00 % " +
                                                       reportDegreesText(f.minTenths, ",") + " " +
                                                       reportDegreesText(f.maxTenths, ",")))
            << lineOf(first, names[r]);
    }
    EXPECT_TRUE(holds(lineOf(first, "Magazyn"), "Magazyn 0"));

    // A site of one room: the room's report, its name as the settings have it.
    rooms.resize(1);
    rooms.front().shown = "Pomieszczenie 1";
    const SiteReportData one = gatherSiteReportData(archive, from, from + kMinutesPerDay - 1,
                                                    settings, rooms, from + kMinutesPerDay);
    EXPECT_EQ(one.rooms.front().data.settings.firstRoom().name, "Lodówka");
}

}  // namespace
}  // namespace kalorvis
