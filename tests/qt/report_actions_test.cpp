// The archive window's report actions: which period and data they take from
// the archive, and what they say when there is nothing to report.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPrintDialog>
#include <QPrinter>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/archive/report_actions.h"
#include "app/archive/report_printing.h"
#include "graphics/report_document.h"
#include "graphics/report_texts.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "report/cp1250.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/report_fixture.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

// These tests follow a saved report from its import into a temporary archive to the data, the
// printed pages and the print dialog that ReportActions and printReport make of it. ActionsFixture
// supplies the archive, fixed settings and a box that collects error messages. Printing is checked
// by writing a PDF and reading its page footers back with pdftotext, the dialog by a callback that
// inspects and dismisses it.
class RecordingErrorBox final : public ErrorBox {
  public:
    void show(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// A saved report of three samples from 6 October 2024, 9.40.
std::string savedReport() {
    return utf8ToCp1250(
        "Data pobrania: \r\n07 październik 2024\r\n  \r\nData rozpoczecia rejestracji: \r\n"
        "6 październik 2024\r\n  \r\n    ----------------------------------------------\r\n"
        "    |  Godzina   |   Temperatura   |\r\n"
        "    ----------------------------------------------\r\n"
        "         9.40                 5,5 \u00B0C\r\n"
        "         9.50                 8,4 \u00B0C\r\n"
        "         10.00               9 \u00B0C\r\n");
}

struct ActionsFixture {
    // The folder is declared first because access opens its file inside it; destruction runs the
    // other way round, so access goes before the folder.
    testing_support::TempFolder folder{"kalorvis-report-actions"};
    ArchiveAccess access{folder.path("archive.sqlite3")};
    RecordingErrorBox errors;
    SystemClock clock;
    ReportActions actions{access, errors, clock, [] {
                              ReportSurroundings around;
                              around.settings.firstRoom().name = "Chłodnia";
                              // 80 tenths is 8,0 °C: of the saved samples 5,5, 8,4 and 9, the last
                              // two lie above it.
                              around.settings.firstRoom().limits.upperTenths = 80;
                              around.port = "/dev/ttyS0";
                              return around;
                          }};
};

// Without an hour and minute this gives midnight, the first minute of the day.
WallMinute at(int y, int mo, int d, int h = 0, int mi = 0) {
    return minutesSinceEpoch(SampleTime{y, mo, d, h, mi});
}

TEST(ReportActions, TakeTheShownPeriodsDataWithTheSettingsAndPort) {
    ActionsFixture f;
    // Stops the test here if the archive did not open, as the next line uses the pointer.
    ASSERT_NE(f.access.archive(), nullptr);
    f.access.archive()->importReportFile("raport.txt", savedReport(), 1728288000);
    const std::optional<ReportData> data = f.actions.dataFor(Period{});
    ASSERT_TRUE(data.has_value());
    // An open period runs from the first sample to the last.
    EXPECT_EQ(data->from, at(2024, 10, 6, 9, 40));
    EXPECT_EQ(data->to, at(2024, 10, 6, 10, 0));
    EXPECT_EQ(data->samples.size(), 3u);
    EXPECT_EQ(data->settings.firstRoom().name, "Chłodnia");
    EXPECT_EQ(data->port, "/dev/ttyS0");
    ASSERT_EQ(data->excursions.size(), 1u);  // 8.4 and 9: twenty minutes above 8
    // The excursion starts at its first sample above the limit, 84 at 9.50, not at the 55 of 9.40.
    EXPECT_EQ(data->excursions[0].start, at(2024, 10, 6, 9, 50));
    EXPECT_TRUE(f.errors.messages.empty());
}

TEST(ReportActions, SayWhyThereIsNoReport) {
    ActionsFixture f;
    ASSERT_NE(f.access.archive(), nullptr);
    f.access.archive()->importReportFile("raport.txt", savedReport(), 1728288000);
    // A period includes its last minute, so one is taken off midnight of 8 January: the week ends
    // on 7 January at 23:59. The archive's only samples are from October 2024.
    const Period empty{at(2025, 1, 1), at(2025, 1, 8) - 1};
    EXPECT_FALSE(f.actions.dataFor(empty).has_value());
    ASSERT_EQ(f.errors.messages.size(), 1u);
    EXPECT_EQ(f.errors.messages[0], reportNoSamplesMessage(*empty.from, *empty.to));
}

// The pages a PDF printer wrote, read back: each page's "Strona n z N".
std::vector<std::string> footersPrinted(const std::string& pdf) {
    const std::string text = pdf + ".txt";
    std::vector<std::string> footers;
    // The quotes keep file names with spaces, such as "pages 1 and 3.pdf", as one argument; a path
    // with a single quote in it would break the command. If pdftotext fails the list stays empty,
    // which cannot equal the caller's expected footers, as there is at least one in each case.
    if (std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()) != 0)
        return footers;
    std::ifstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("Strona ");
        if (at != std::string::npos) footers.push_back(line.substr(at));
    }
    return footers;
}

// The print dialog's range reaches the printer: only its pages are printed,
// each numbered as in the whole report.
TEST(ReportActions, PrintThePagesOfTheDialogsRange) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (Debian's poppler-utils) is not installed";
    testing_support::TempFolder folder("kalorvis-report-print");
    const ReportData data = testing_support::reportFixture(120);  // several pages
    struct Case {
        const char* name;
        // Without a value the printer's range is left untouched; the empty pages list beside it
        // then stands for every page.
        std::optional<QPageRanges> range;
        std::vector<int> pages;
    };
    QPageRanges second, firstAndThird;
    second.addPage(2);
    firstAndThird.addPage(1);
    firstAndThird.addPage(3);
    // The cases copy the ranges, so the pages must have been added before this point.
    const std::vector<Case> cases = {
        {"every page", std::nullopt, {}},
        {"page 2", second, {2}},
        {"pages 1 and 3", firstAndThird, {1, 3}},
    };
    int count = 0;
    for (const Case& c : cases) {
        const std::string file = folder.path(std::string(c.name) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Puts the painter's origin at the paper's corner instead of the printable area's, so the
        // report's own margins are not added to the printer's.
        printer.setFullPage(true);
        if (c.range) {
            // The range travels on the printer alone: printReport gets no other word of it, so it
            // must be set before the call.
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(*c.range);
        }
        // The count is of the whole report's pages, even when fewer are printed: with the range
        // "page 2" of a five-page report the only footer would be "Strona 2 z 5".
        count = printReport(printer, data);
        // The third case asks for page 3, so a shorter report would make it meaningless.
        ASSERT_GE(count, 3) << c.name;
        std::vector<std::string> expected;
        std::vector<int> pages = c.pages;
        if (pages.empty())
            for (int i = 1; i <= count; ++i) pages.push_back(i);
        for (const int page : pages)
            expected.push_back("Strona " + std::to_string(page) + " z " + std::to_string(count));
        EXPECT_EQ(footersPrinted(file), expected) << c.name;
    }
}

// "Drukuj..." offers the report's pages as the range to choose from, the
// dialog's texts in Polish as the program's.
TEST(ReportActions, OfferTheReportsPagesAsThePrintRange) {
    ActionsFixture f;
    ASSERT_NE(f.access.archive(), nullptr);
    f.access.archive()->importReportFile("raport.txt", savedReport(), 1728288000);
    // The same data is rendered separately to learn how many pages the dialog should offer.
    const int pages = renderReportPdf(*f.actions.dataFor(Period{})).pages;
    bool shown = false;
    // Must be set up before print() is called: the dialog opens and closes within that call, and
    // the checks run while it is up.
    widget_testing::whenShown<QPrintDialog>([&](QPrintDialog& dialog) {
        shown = true;
        EXPECT_TRUE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_EQ(dialog.minPage(), 1);
        EXPECT_EQ(dialog.maxPage(), pages);
        // Cancels the dialog, so nothing reaches a printer; the empty error list below shows that
        // cancelling is not reported as a failure.
        dialog.reject();
    });
    f.actions.print(nullptr, Period{});
    // Had no dialog appeared, the checks inside the callback would have been skipped without a
    // word; this makes that a failure.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(f.errors.messages.empty());
}

}  // namespace
}  // namespace kalorvis
