// The program's words: each thing under one name and each figure in one form,
// as the windows, the command line and the printed report all give them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "model/tenths.h"
#include "model/terms.h"
#include "report/chart_data.h"
#include "tests/support/archive_fixtures.h"

namespace kalorvis {
namespace {

TEST(Terms, EachTextInItsPolishForm) {
    // Three different counts, so that two of them swapped in the text would show.
    MergeCounts counts;
    counts.added = 12;
    counts.same = 387;
    counts.conflicting = 2;
    // The functions under test run while this table is built; the loop below only compares. Both
    // texts are std::string so that each row owns its result. Unlike temperatureText, which gives
    // "21" for a whole value, the degree texts keep one decimal: 70 tenths is "7,0 °C".
    // degreesText takes the finer TempValue and rounds it: 214999 is 214.999 tenths, hence 215 and
    // "21,5 °C".
    const struct {
        const char* what;
        std::string text;
        std::string polish;
    } cases[] = {
        // One decimal for degrees, whole ones included, negatives and the
        // extremes of the recorder's word.
        {"whole degrees", degreesTextOfTenths(70, ","), "7,0 °C"},
        {"tenths", degreesTextOfTenths(67, ","), "6,7 °C"},
        {"below zero", degreesTextOfTenths(-5, ","), "-0,5 °C"},
        {"whole below zero", degreesTextOfTenths(-180, ","), "-18,0 °C"},
        {"zero", degreesTextOfTenths(0, ","), "0,0 °C"},
        {"lowest word", degreesTextOfTenths(-32768, ","), "-3276,8 °C"},
        {"highest word", degreesTextOfTenths(32767, ","), "3276,7 °C"},
        {"full stop", degreesTextOfTenths(215, "."), "21.5 °C"},
        {"value", degreesText(tenthsToTemperature(80), ","), "8,0 °C"},
        {"finer value rounds half away", degreesText(-2150, ","), "-0,2 °C"},
        {"finer value rounds", degreesText(214'999, ","), "21,5 °C"},
        // A moment in a window's lists and figures.
        {"list time", listTimeText({2026, 12, 16, 5, 30}), "16.12.2026 5:30"},
        {"list time, evening", listTimeText({2026, 1, 2, 19, 31}), "02.01.2026 19:31"},
        // The same thing, the same word.
        {"merge counts", mergeCountsText(counts), "nowe: 12, te same: 387, sprzeczne: 2"},
        {"conflicts label", std::string(kConflictsLabel),
         "Minuty ze sprzecznymi wartościami źródeł"},
        {"lowest", std::string(terms::kLowest), "Minimalna"},
        {"highest", std::string(terms::kHighest), "Maksymalna"},
        {"samples", std::string(terms::kSamples), "Pomiary"},
        {"back below the upper limit", std::string(terms::kBackBelowUpper),
         "znów poniżej górnej granicy"},
        {"back above the lower limit", std::string(terms::kBackAboveLower),
         "znów powyżej dolnej granicy"},
        // An imported report's name, however it was given.
        {"bare name", importedFileName("12.txt"), "12.txt"},
        {"relative path", importedFileName("raporty/12.txt"), "12.txt"},
        {"absolute path", importedFileName("/home/apteka/raporty/12.txt"), "12.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.polish) << c.what;
}

// Whole-degree samples are chosen because their ",0" is what a shortest-form text would drop. The
// mean is (7.0 + 6.0) / 2 = 6.5, exact to one decimal, so no rounding is involved.
TEST(Terms, TheChartWindowsFiguresGiveOneDecimal) {
    std::vector<DatedSample> samples = {
        {{2026, 3, 9, 9, 40}, tenthsToTemperature(70)},
        {{2026, 3, 9, 9, 50}, tenthsToTemperature(60)},
    };
    const LogChart chart = makeLogChart(samples, ",");
    EXPECT_EQ(chart.highestName, "Maksymalna: 7,0 °C");
    EXPECT_EQ(chart.lowestName, "Minimalna: 6,0 °C");
    EXPECT_EQ(chart.meanName, "Średnia: 6,5 °C");
}

// The content is handed over as bytes and the test creates no file at either path, so the path
// matters only for the name. One path is relative and the other absolute; both must lose their
// folders.
TEST(Terms, AnImportKeepsTheFilesOwnNameFromAPathOrAName) {
    const std::string path = ::testing::TempDir() + "terms-import.sqlite3";
    // A failed ASSERT leaves the test before the removal at its end, and an archive left by such a
    // run would add its imports to the two counted here.
    std::remove(path.c_str());
    {
        // The inner block destroys the Archive, and with it its use of the file, before the file
        // is removed below.
        Archive archive(path);
        archive.importReportFile("raporty/marzec.txt",
                                 testing_support::reportFileBytes(
                                     "9 marzec 2026", testing_support::reportRows(9, 40, {70, 60})),
                                 1'773'000'000);
        // Imported second and with the greater last argument, so it must come back as imports[0].
        archive.importReportFile("/tmp/kwiecien.txt",
                                 testing_support::reportFileBytes(
                                     "9 kwiecień 2026", testing_support::reportRows(9, 40, {70})),
                                 1'773'000'100);
        const auto imports = archive.imports();
        // An ASSERT, because the lines below index both entries.
        ASSERT_EQ(imports.size(), 2u);  // newest first
        EXPECT_EQ(imports[0].fileName, "kwiecien.txt");
        EXPECT_EQ(imports[1].fileName, "marzec.txt");
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace kalorvis
