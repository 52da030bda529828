// The inspector's report read back from its PDF with pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "archive/analysis.h"
#include "graphics/report_document.h"
#include "graphics/report_texts.h"
#include "graphics/report_writing.h"
#include "model/tenths.h"
#include "report/chart_data.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/pdf_text.h"
#include "tests/support/report_fixture.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::holds;
using testing_support::kPointsPerMm;
using testing_support::pagesOf;
using testing_support::reportFixture;
using testing_support::TempFolder;
using testing_support::textOf;
using testing_support::Word;
using testing_support::wordsOf;

constexpr double kMarginMmForTests = 15;  // the report's margins, left and right

// "-12", "3,5": a number as the chart's axis writes it.
bool isDecimalNumber(const std::string& text) {
    std::size_t i = text.rfind('-', 0) == 0 ? 1 : 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > from;
    };
    if (!digits()) return false;
    if (i < text.size() && text[i] == ',') {
        ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

// The chart's first time, "0:00" at the foot of its left edge: the leftmost
// of the first page's (the header's period and the footer have one too).
const Word* chartsFirstTime(const std::vector<Word>& words) {
    const Word* first = nullptr;
    for (const Word& w : words) {
        if (w.page == 1 && w.text == "0:00" && (!first || w.xMin < first->xMin)) first = &w;
    }
    return first;
}

// Reports whose pages hold long texts, for the checks of every page.
ReportData withLongAcknowledgement(const std::string& comment, const std::string& initials) {
    ReportData data = reportFixture();
    data.acknowledgements.back().comment = comment;
    data.acknowledgements.back().initials = initials;
    return data;
}

// "słowo0001 słowo0002 ...": words that show their order.
std::string numberedWords(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "słowo%04d ", i);
        text += word;
    }
    text.pop_back();
    return text;
}

// 300 letters without a space, as someone leaning on a key writes them.
std::string longInitials() {
    std::string text;
    while (text.size() < 300) text += "KLMNOPQRST";
    return text;
}

// One day of the four samples a saved report holds, with no limits: the day's
// gaps at both its edges.
ReportData oneDayReport() {
    ReportData data;
    const WallMinute day = minutesSinceEpoch(SampleTime{2024, 10, 6, 0, 0});
    data.from = day;
    data.to = day + kMinutesPerDay - 1;
    data.madeAt = day + kMinutesPerDay + 560;
    data.port = "/dev/ttyUSB0";
    data.samples = {{day + 580, 55}, {day + 590, 84}, {day + 600, 90}, {day + 610, 40}};
    data.figures = periodFigures(data.samples, {data.from, data.to}, data.to + 60);
    data.gaps = data.figures.gaps;
    data.days = dailyExtremes(data.samples, data.from, data.to);
    return data;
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
    data.settings.firstRoom().limits = Limits{};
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

// Every word of every page inside the margins, and none over the footer:
// the body ends 20 mm above the paper's edge, the footer's line is 12 mm
// above it.
TEST(ReportDocument, KeepsEveryWordInsideThePageAndOffTheFooter) {
    SKIP_WITHOUT_PDFTOTEXT();
    ReportData longSite = reportFixture();
    longSite.settings.siteName = "Apteka" + std::string(180, 'X') + " filia";
    longSite.settings.firstRoom().name = std::string(120, 'Y');
    const std::vector<std::pair<std::string, ReportData>> cases = {
        {"a week", reportFixture()},
        {"a 7,000-character comment", withLongAcknowledgement(numberedWords(700), "JK")},
        {"300-character initials", withLongAcknowledgement("Awaria", longInitials())},
        {"a site's name without spaces", longSite},
        {"49 days", reportFixture(49)},
        {"one day", oneDayReport()},
    };
    const double left = kMarginMmForTests * kPointsPerMm - 0.5;
    const double right = (210 - kMarginMmForTests) * kPointsPerMm + 0.5;
    const double bodyEnd = (297 - 20) * kPointsPerMm + 0.5;
    const double footerLine = (297 - 12) * kPointsPerMm;
    for (const auto& [name, data] : cases) {
        const ReportPdf pdf = renderReportPdf(data);
        const std::vector<Word> words = wordsOf(pdf.bytes);
        ASSERT_FALSE(words.empty()) << name;
        std::vector<int> footers(static_cast<std::size_t>(pdf.pages) + 1, 0);
        for (const Word& w : words) {
            EXPECT_GE(w.xMin, left) << name << ": " << w.text << " on page " << w.page;
            EXPECT_LE(w.xMax, right) << name << ": " << w.text << " on page " << w.page;
            const bool inBody = w.yMax <= bodyEnd;
            const bool inFooter = w.yMin >= footerLine;
            EXPECT_TRUE(inBody || inFooter) << name << ": " << w.text << " on page " << w.page
                                            << " at " << w.yMin << ".." << w.yMax;
            if (inFooter && w.text == "Strona") ++footers[static_cast<std::size_t>(w.page)];
        }
        for (int page = 1; page <= pdf.pages; ++page)
            EXPECT_EQ(footers[static_cast<std::size_t>(page)], 1) << name << ", page " << page;
    }
}

// A comment of 7,000 characters and initials of 300 without a space: wrapped
// in their cells, the row carried over pages, not a word lost.
TEST(ReportDocument, CarriesALongAcknowledgementOverPagesWholly) {
    SKIP_WITHOUT_PDFTOTEXT();
    const std::string comment = numberedWords(700);
    ASSERT_GE(comment.size(), 7000u);
    const ReportData data = withLongAcknowledgement(comment, longInitials());
    const ReportPdf pdf = renderReportPdf(data);
    const std::vector<Word> words = wordsOf(pdf.bytes);
    // Each cell's lines in page order, top down.
    std::vector<Word> commentWords, initialsWords;
    for (const Word& w : words) {
        if (w.text.rfind("słowo", 0) == 0) commentWords.push_back(w);
        if (!w.text.empty() && w.text.find_first_not_of("KLMNOPQRST") == std::string::npos)
            initialsWords.push_back(w);
    }
    const auto byPlace = [](const Word& a, const Word& b) {
        return std::tie(a.page, a.yMin, a.xMin) < std::tie(b.page, b.yMin, b.xMin);
    };
    std::sort(commentWords.begin(), commentWords.end(), byPlace);
    std::sort(initialsWords.begin(), initialsWords.end(), byPlace);
    std::string commentBack, initialsBack;
    for (const Word& w : commentWords) commentBack += (commentBack.empty() ? "" : " ") + w.text;
    for (const Word& w : initialsWords) initialsBack += w.text;
    EXPECT_EQ(commentBack, comment);
    EXPECT_EQ(initialsBack, longInitials());
    // Over several pages, each going on under the table's title and headings.
    ASSERT_GE(commentWords.size(), 2u);
    EXPECT_GE(commentWords.back().page - commentWords.front().page, 2);
    const std::vector<std::string> pages = pagesOf(textOf(pdf.bytes));
    for (int page = commentWords.front().page + 1; page <= commentWords.back().page; ++page) {
        EXPECT_TRUE(
            holds(pages.at(static_cast<std::size_t>(page - 1)), "Przekroczenia granic (cd.)"))
            << "page " << page;
    }
}

// The signature block ends the report with the last day's row beside it,
// never alone on a page.
TEST(ReportDocument, KeepsTheSignatureBlockWithTheLastDay) {
    SKIP_WITHOUT_PDFTOTEXT();
    const std::vector<std::pair<std::string, ReportData>> cases = {
        {"one day", oneDayReport()},
        {"a week", reportFixture()},
        {"49 days", reportFixture(49)},
        {"120 days", reportFixture(120)},
    };
    for (const auto& [name, data] : cases) {
        const ReportPdf pdf = renderReportPdf(data);
        const std::vector<std::string> pages = pagesOf(textOf(pdf.bytes));
        ASSERT_EQ(pages.size(), std::size_t(pdf.pages)) << name;
        const DayExtremes& last = data.days.back();
        const std::string lastRow = reportDateText(last.year, last.month, last.day) + " " +
                                    reportDegreesText(last.minTenths, ",");
        EXPECT_TRUE(holds(pages.back(), "Sprawdził(a)")) << name;
        EXPECT_TRUE(holds(pages.back(), lastRow)) << name << "\n" << pages.back();
    }
}

// The limits' lines carry their names, and a key under the chart says what
// each hatching and mark is.
TEST(ReportDocument, NamesTheLimitLinesAndExplainsTheMarks) {
    SKIP_WITHOUT_PDFTOTEXT();
    ReportData data = reportFixture();
    data.conflicts = {Conflict{data.samples[150].minute,
                               {{44, SourceKind::Download, 1, "/dev/ttyUSB0", 0},
                                {45, SourceKind::ImportedFile, 2, "raport.txt", 0}}}};
    const std::string text = reportText(data);
    for (const std::string& piece :
         {"górna granica " + reportDegreesText(80, ","),
          "dolna granica " + reportDegreesText(20, ","), std::string("powyżej górnej granicy"),
          std::string("poniżej dolnej granicy"), std::string("przerwa w pomiarach"),
          std::string("minuta ze sprzecznymi wartościami źródeł")}) {
        EXPECT_TRUE(holds(text, piece)) << piece;
    }
    // The figures say "Czas powyżej górnej granicy:" as well: the key is the
    // second time.
    const auto times = [](const std::string& all, const std::string& piece) {
        int count = 0;
        for (std::size_t at = all.find(piece); at != std::string::npos;
             at = all.find(piece, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(times(text, "powyżej górnej granicy"), 2);
    // Without limits nothing was judged: no limit to name, no excursion to key.
    data.settings.firstRoom().limits = Limits{};
    data.excursions.clear();
    data.acknowledgements.clear();
    const std::string unjudged = reportText(data);
    EXPECT_FALSE(holds(unjudged, "górna granica"));
    EXPECT_EQ(times(unjudged, "powyżej górnej granicy"), 1);
    EXPECT_TRUE(holds(unjudged, "przerwa w pomiarach"));
}

// A label and its value on one line, a long label included; a long label
// that must wrap has its value beside its last line.
TEST(ReportDocument, KeepsEachValueOnItsLabelsLine) {
    SKIP_WITHOUT_PDFTOTEXT();
    const std::vector<Word> words = wordsOf(renderReportPdf(reportFixture()).bytes);
    for (const auto& [labelEnd, value] : std::vector<std::pair<std::string, std::string>>{
             {"źródeł:", "0"},
             {"(MKT):", mktText(reportFixture().figures.mktCelsius, ",")},
             {"pomiarów:", "1002"}}) {
        const auto label = std::find_if(words.begin(), words.end(),
                                        [&](const Word& w) { return w.text == labelEnd; });
        ASSERT_NE(label, words.end()) << labelEnd;
        const bool beside = std::any_of(words.begin(), words.end(), [&](const Word& w) {
            return w.page == label->page && std::abs(w.yMin - label->yMin) < 0.5 &&
                   w.xMin > label->xMax && w.text == value;
        });
        EXPECT_TRUE(beside) << labelEnd << " " << value;
    }
}

// Searching the PDF finds the words as typed: no ligature ("ﬁ") stands for
// two letters.
TEST(ReportDocument, GivesItsTextBackWithoutLigatures) {
    SKIP_WITHOUT_PDFTOTEXT();
    ReportData data = reportFixture();
    data.settings.siteName = "Apteka, filia nr 2, oficyna";
    data.acknowledgements.back().comment = "Zgłoszono w biurze: efekt fluktuacji";
    const std::string text = reportText(data);
    for (const char* piece : {"filia", "oficyna", "efekt", "fluktuacji"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    for (const char* ligature : {"\uFB00", "\uFB01", "\uFB02", "\uFB03", "\uFB04"})
        EXPECT_EQ(text.find(ligature), std::string::npos) << ligature;
}

// The temperature axis's lowest text stands above the time axis's first one
// ("0:00"), their boxes apart.
TEST(ReportDocument, KeepsTheLowestTemperatureClearOfTheFirstTime) {
    SKIP_WITHOUT_PDFTOTEXT();
    for (const ReportData& data : {reportFixture(), oneDayReport()}) {
        const std::vector<Word> words = wordsOf(renderReportPdf(data).bytes);
        const Word* zero = chartsFirstTime(words);
        ASSERT_NE(zero, nullptr);
        const Word* lowest = nullptr;
        for (const Word& w : words) {
            if (w.page != 1 || w.yMax > zero->yMax || w.xMin > zero->xMax) continue;
            if (!isDecimalNumber(w.text)) continue;
            if (!lowest || w.yMax > lowest->yMax) lowest = &w;
        }
        ASSERT_NE(lowest, nullptr);
        const bool apart = lowest->yMax <= zero->yMin || lowest->xMax <= zero->xMin;
        EXPECT_TRUE(apart) << lowest->text << " " << lowest->yMin << ".." << lowest->yMax
                           << " over 0:00 " << zero->yMin << ".." << zero->yMax;
    }
}

// Printed at a printer's resolution, a gap's hatching is lines with paper
// between them, not a grey: along a row of the chart, mostly white with
// many dark strokes.
TEST(ReportDocument, HatchesAGapWithLinesThatPrintAsLines) {
    SKIP_WITHOUT_PDFTOTEXT();
    ReportData data = oneDayReport();
    const WallMinute day = data.from;
    data.samples = {{day, 40}, {day + 10, 41}, {day + 1430, 42}};  // a gap almost all day
    data.figures = periodFigures(data.samples, {data.from, data.to}, data.to + 60);
    data.gaps = data.figures.gaps;
    data.days = dailyExtremes(data.samples, data.from, data.to);
    const ReportPdf pdf = renderReportPdf(data);
    const std::vector<Word> words = wordsOf(pdf.bytes);
    const Word* zero = chartsFirstTime(words);
    ASSERT_NE(zero, nullptr);
    TempFolder folder("kalorvis-report-raster");
    const std::string file = folder.path("r.pdf");
    std::ofstream(file, std::ios::binary) << pdf.bytes;
    for (const int dpi : {300, 600}) {
        const std::string stem = folder.path("page" + std::to_string(dpi));
        const std::string command = "pdftoppm -gray -r " + std::to_string(dpi) +
                                    " -f 1 -l 1 -singlefile '" + file + "' '" + stem + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::istringstream pgm(bytesOf(stem + ".pgm"));
        std::string magic;
        int width = 0, height = 0, maxValue = 0;
        pgm >> magic >> width >> height >> maxValue;
        pgm.get();
        ASSERT_EQ(magic, "P5");
        std::string pixels((std::istreambuf_iterator<char>(pgm)), {});
        ASSERT_EQ(pixels.size(), std::size_t(width) * std::size_t(height));
        const double perPoint = dpi / 72.0;
        // 20 mm above the time axis's texts, from 80 to 140 mm across.
        const int y = static_cast<int>((zero->yMin - 20 * kPointsPerMm) * perPoint);
        int white = 0, strokes = 0, samples = 0;
        bool inStroke = false;
        for (int x = static_cast<int>(80 * kPointsPerMm * perPoint);
             x < static_cast<int>(140 * kPointsPerMm * perPoint); ++x, ++samples) {
            const auto v = static_cast<unsigned char>(pixels[std::size_t(y) * width + x]);
            if (v > 240) ++white;
            const bool dark = v < 160;
            if (dark && !inStroke) ++strokes;
            inStroke = dark;
        }
        EXPECT_GT(white, samples / 2) << dpi << " dpi";
        EXPECT_GE(strokes, 20) << dpi << " dpi";
    }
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
