// The inspector's report read back from its PDF with pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/analysis.h"
#include "graphics/report_document.h"
#include "graphics/report_texts.h"
#include "graphics/report_writing.h"
#include "model/tenths.h"
#include "report/chart_data.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/report_fixture.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::reportFixture;
using testing_support::TempFolder;

bool havePdfToText() {
    return std::system("command -v pdftotext >/dev/null 2>&1") == 0;
}

#define SKIP_WITHOUT_PDFTOTEXT() \
    if (!havePdfToText())        \
    GTEST_SKIP() << "pdftotext (Debian's poppler-utils, scripts/setup.sh) is not installed"

// The text of a PDF in reading order, pages separated by form feeds, runs of
// spaces made one.
std::string textOf(const std::string& pdfBytes) {
    TempFolder folder("kalorvis-report-text");
    const std::string pdf = folder.path("r.pdf"), text = folder.path("r.txt");
    std::ofstream(pdf, std::ios::binary) << pdfBytes;
    const std::string command = "pdftotext -layout '" + pdf + "' '" + text + "'";
    if (std::system(command.c_str()) != 0) return "pdftotext failed";
    // Runs of spaces (the layout's columns) as one.
    std::string squeezed;
    for (const char c : bytesOf(text)) {
        if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
        squeezed += c;
    }
    return squeezed;
}

// Whether text holds piece, spaces aside: pdftotext may drop a narrow space
// ("2 h" comes back "2h") or widen one into a column gap.
bool holds(const std::string& text, const std::string& piece) {
    const auto squeeze = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return s;
    };
    return squeeze(text).find(squeeze(piece)) != std::string::npos;
}

std::vector<std::string> pagesOf(const std::string& text) {
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(text.substr(start, ff - start));
    if (start < text.size() && text.find_first_not_of("\n ", start) != std::string::npos)
        pages.push_back(text.substr(start));
    return pages;
}

std::string reportText(const ReportData& data) {
    const ReportPdf pdf = renderReportPdf(data);
    EXPECT_EQ(pdf.error, "");
    return textOf(pdf.bytes);
}

TEST(ReportDocument, ShowsTheHeaderAndThePeriodsFigures) {
    SKIP_WITHOUT_PDFTOTEXT();
    const ReportData data = reportFixture();
    const PeriodFigures& f = data.figures;
    const std::string text = reportText(data);
    std::string mean = tenthsText(f.meanTenths);
    if (mean.find('.') != std::string::npos) mean[mean.find('.')] = ',';
    const std::vector<std::string> expected = {
        "Miejsce: Apteka Pod Lipami",
        "Pomieszczenie: Lodówka na leki 2",
        "Rejestrator (port): /dev/ttyUSB0",
        "Okres: 07.12.2026 0:00 – 13.12.2026 23:59",
        "Sporządzono: 14.12.2026 8:05",
        "Granice: od 2,0 °C do 8,0 °C",
        "Liczba pomiarów: 1002",
        "Pierwszy pomiar: 07.12.2026 0:00",
        "Ostatni pomiar: 13.12.2026 23:50",
        "Pokrycie: " + coverageText(*f.coverageHundredths, ",") + " %",
        "Przerwy (ponad 10 min): 1",
        "Wartości spoza zakresu czujnika: 0",
        "Minuty ze sprzecznymi wartościami źródeł: 0",
        "Maksymalna: 9,6 °C (08.12.2026 20:50)",
        "Minimalna: 1,5 °C (09.12.2026 3:00)",
        "Średnia: " + mean + " °C",
        "Średnia temperatura kinetyczna (MKT): " + mktText(f.mktCelsius, ",") + " °C",
        "Czas powyżej górnej granicy: 2 h",
        "Czas poniżej dolnej granicy: 30 min",
    };
    EXPECT_EQ(coverageText(*f.coverageHundredths, ","), "99,40");
    for (const std::string& line : expected) EXPECT_TRUE(holds(text, line)) << line;
}

TEST(ReportDocument, ListsEachExcursionWithItsLatestAcknowledgement) {
    SKIP_WITHOUT_PDFTOTEXT();
    const std::string text = reportText(reportFixture());
    for (const char* piece : {"08.12.2026", "19:00", "> 8,0 °C", "9,6 °C", "Awaria sprężarki",
                              "Wezwano serwis", "09.12.2026", "3:00", "< 2,0 °C", "1,5 °C"}) {
        EXPECT_TRUE(holds(text, piece)) << piece;
    }
    // The corrected entry is not the one shown.
    EXPECT_EQ(text.find("Drzwi niedomknięte"), std::string::npos);
    EXPECT_EQ(text.find("Brak przekroczeń"), std::string::npos);
}

TEST(ReportDocument, SaysSoWhenThePeriodHadNoExcursion) {
    SKIP_WITHOUT_PDFTOTEXT();
    ReportData data = reportFixture();
    data.excursions.clear();
    // Entries without their excursion are listed as such (a test below).
    data.acknowledgements.clear();
    const std::string text = reportText(data);
    EXPECT_NE(text.find("Brak przekroczeń"), std::string::npos);
    EXPECT_EQ(text.find("Awaria sprężarki"), std::string::npos);
}

// A period that begins inside an excursion: it is listed whole, its start
// marked as lying outside the period, with its corrected entry.
TEST(ReportDocument, MarksACutExcursionAndACorrectedEntry) {
    SKIP_WITHOUT_PDFTOTEXT();
    ReportData data = reportFixture();
    const Excursion first = data.excursions.at(0);
    ASSERT_GT(first.last, first.start);
    data.from = first.last;
    const std::string text = reportText(data);
    // Its true start, before the period's (the cell wraps date and time).
    EXPECT_EQ(reportMinuteText(first.start), "08.12.2026 19:00");
    EXPECT_TRUE(holds(text, "19:00")) << text;
    // Narrow cells wrap the marks: "(poza" / "okresem)".
    EXPECT_EQ(excursionBeyondPeriodMark(), "poza okresem");
    EXPECT_TRUE(holds(text, "(poza")) << text;
    EXPECT_TRUE(holds(text, "okresem)")) << text;
    EXPECT_EQ(acknowledgementCorrectedMark(2), "poprawione (wpisów: 2)");
    EXPECT_TRUE(holds(text, "poprawione")) << text;
    EXPECT_TRUE(holds(text, "(wpisów: 2)")) << text;
    EXPECT_TRUE(holds(text, "Awaria sprężarki"));
}

TEST(ReportDocument, WithoutLimitsSaysExcursionsWereNotJudged) {
    SKIP_WITHOUT_PDFTOTEXT();
    ReportData data = reportFixture();
    data.settings.limits = Limits{};
    data.excursions.clear();
    data.settingsProblems = {
        "Nie można odczytać pliku ustawień „/home/ala/kalorvis.conf”; "
        "przyjęto ustawienia domyślne."};
    const std::string text = reportText(data);
    EXPECT_TRUE(holds(text, excursionsNotJudgedText())) << text;
    EXPECT_EQ(text.find("Brak przekroczeń"), std::string::npos);
    EXPECT_TRUE(holds(text, "Uwagi do pliku")) << text;  // the label wraps
    EXPECT_TRUE(holds(text, "Nie można odczytać pliku ustawień")) << text;
}

TEST(ReportDocument, ListsEntriesThatMatchNoExcursion) {
    SKIP_WITHOUT_PDFTOTEXT();
    ReportData data = reportFixture();
    Acknowledgement lost;
    lost.id = 3;
    lost.excursionStart = data.from + 60;
    lost.excursionEnd = data.from + 90;
    lost.above = false;
    lost.lowerTenths = 30;
    lost.initials = "ZN";
    lost.comment = "Wpis bez przekroczenia";
    lost.writtenAtUtc = 1800001200;
    data.acknowledgements.push_back(lost);
    const std::string text = reportText(data);
    EXPECT_TRUE(holds(text, unmatchedAcknowledgementsTitle())) << text;
    EXPECT_TRUE(holds(text, "Wpis bez")) << text;  // the cell wraps
    EXPECT_TRUE(holds(text, "granice przy wpisie:")) << text;
    EXPECT_TRUE(holds(text, "od 3,0 °C")) << text;
}

TEST(ReportDocument, EndsWithTheSignatureBlockAndDailyExtremes) {
    SKIP_WITHOUT_PDFTOTEXT();
    const ReportData data = reportFixture();
    const std::string text = reportText(data);
    const auto signature = text.find("Sprawdził(a)");
    ASSERT_NE(signature, std::string::npos);
    EXPECT_NE(text.find("Data", signature), std::string::npos);
    EXPECT_NE(text.find("Podpis", signature), std::string::npos);
    for (const DayExtremes& day : data.days) {
        const std::string row = reportDateText(day.year, day.month, day.day) + " " +
                                reportDegreesText(day.minTenths, ",") + " " +
                                reportDegreesText(day.maxTenths, ",") + " " +
                                std::to_string(day.samples);
        EXPECT_TRUE(holds(text, row)) << row;
    }
}

// A period running past the data and past the archive's last reception,
// with sensor faults and a minute whose sources disagree.
TEST(ReportDocument, ListsEveryDayTheGapsConflictsAndValuesOutOfRange) {
    SKIP_WITHOUT_PDFTOTEXT();
    ReportData data = reportFixture(4);  // samples 7 to 10 December
    data.to += 2 * 1440;                 // the period: 7 to 12 December
    data.samples[10].tenths = 32767;     // 07.12.2026 1:40
    data.samples[20].tenths = -32768;    // 07.12.2026 3:20
    data.conflicts = {Conflict{data.samples[150].minute,
                               {{44, SourceKind::Download, 1, "/dev/ttyUSB0", 0},
                                {45, SourceKind::ImportedFile, 2, "raport.txt", 0}}}};
    // Last received on 11 December at noon: later is not known yet.
    const WallMinute received = minutesSinceEpoch(SampleTime{2026, 12, 11, 12, 0});
    data.figures = periodFigures(data.samples, {data.from, data.to}, received);
    data.gaps = data.figures.gaps;
    data.days = dailyExtremes(data.samples, data.from, data.to);
    const std::string text = reportText(data);
    for (const std::string& piece : {
             // Every day of the period, those without samples said so.
             std::string("10.12.2026 3,6 °C 4,5 °C 138"),
             std::string("11.12.2026 brak pomiarów brak pomiarów 0"),
             std::string("12.12.2026 brak pomiarów brak pomiarów 0"),
             // Gaps: the hour on the fourth day, and from the last sample to
             // the last reception.
             std::string("Pokrycie i przerwy liczone do: 11.12.2026 12:00"),
             std::string("Pokrycie: 87,94 %"),  // 5700 of 6481 minutes, cut down
             std::string("Przerwy (ponad 10 min): 2"),
             std::string("Przerwy w pomiarach"),
             std::string("10.12.2026 9:50 10.12.2026 11:00 1 h 10 min"),
             std::string("10.12.2026 23:50 11.12.2026 12:00 (dalej jeszcze nieznane) 12 h 10 min"),
             // The faults, counted and listed, and not taken as temperatures.
             std::string("Wartości spoza zakresu czujnika: 2"),
             std::string("07.12.2026 1:40 3276,7 °C"),
             std::string("07.12.2026 3:20 -3276,8 °C"),
             std::string("Maksymalna: 9,6 °C"),
             std::string("Minimalna: 1,5 °C"),
             // The minute in conflict with every value.
             std::string("Minuty ze sprzecznymi wartościami źródeł: 1"),
             std::string("08.12.2026 1:00 4,4 °C (/dev/ttyUSB0); 4,5 °C (raport.txt) 4,5 °C"),
         }) {
        EXPECT_TRUE(holds(text, piece)) << piece << "\n" << text;
    }
    EXPECT_EQ(data.figures.outOfRange.size(), 2u);
    EXPECT_EQ(text.find("13319"), std::string::npos);  // no MKT from the faults
}

TEST(ReportDocument, NumbersEveryPageAndRepeatsTheTablesHeading) {
    SKIP_WITHOUT_PDFTOTEXT();
    const ReportData data = reportFixture(120);  // 120 daily rows run over several pages
    const ReportPdf pdf = renderReportPdf(data);
    const std::vector<std::string> pages = pagesOf(textOf(pdf.bytes));
    ASSERT_GE(pdf.pages, 3);
    ASSERT_EQ(pages.size(), std::size_t(pdf.pages));
    const std::string period = "Okres: " + reportPeriodText(data.from, data.to);
    for (int i = 0; i < pdf.pages; ++i) {
        const std::string number =
            "Strona " + std::to_string(i + 1) + " z " + std::to_string(pdf.pages);
        EXPECT_TRUE(holds(pages[i], number)) << number;
        EXPECT_TRUE(holds(pages[i], period)) << "page " << i + 1;
    }
    // A page that goes on with a table starts with its title and headings.
    int continued = 0;
    for (const std::string& page : pages) {
        if (!holds(page, "Dzienne minimum i maksimum (cd.)")) continue;
        ++continued;
        EXPECT_TRUE(holds(page, "Dzień Minimalna Maksymalna Pomiarów"));
    }
    EXPECT_GE(continued, 1);
    EXPECT_NE(pages.back().find("Sprawdził(a)"), std::string::npos);
}

TEST(ReportDocument, APeriodWithoutSamplesGivesAMessageAndNoFile) {
    TempFolder folder("kalorvis-report");
    ReportData data = reportFixture();
    data.samples.clear();
    const ReportWritten written = writeReportPdf(folder.path("tydzien"), data);
    EXPECT_EQ(written.error,
              "Archiwum nie ma żadnego pomiaru z okresu 07.12.2026 0:00 – 13.12.2026 23:59. "
              "Raport nie został utworzony.");
    EXPECT_TRUE(std::filesystem::is_empty(folder.dir()));
}

TEST(ReportDocument, IsWrittenWholeWithItsSuffixAdded) {
    TempFolder folder("kalorvis-report");
    const ReportWritten written = writeReportPdf(folder.path("tydzien"), reportFixture());
    EXPECT_EQ(written.error, "");
    EXPECT_EQ(written.path, folder.path("tydzien.pdf"));
    const std::string bytes = bytesOf(written.path);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
    // The fonts go into the file.
    EXPECT_NE(bytes.find("/FontFile2"), std::string::npos);
}

TEST(ReportDocument, AFailingWriteKeepsTheOldFile) {
    TempFolder folder("kalorvis-report");
    const std::string path = folder.path("raport.pdf");
    std::ofstream(path) << "the old report";
    ReportWritten written;
    {
        testing_support::FileSizeLimit limit(1024);  // as a disk that fills up
        ASSERT_TRUE(limit.ok());
        written = writeReportPdf(path, reportFixture());
    }
    EXPECT_EQ(written.error,
              "Nie udało się zapisać całego pliku " + path + " (czy dysk nie jest pełny?).");
    EXPECT_EQ(bytesOf(path), "the old report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.dir()), {}), 1);
}

}  // namespace
}  // namespace kalorvis
