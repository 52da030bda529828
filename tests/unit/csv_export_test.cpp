/*
 * Checks the export of a temperature log to CSV, from the text to the file on disk. The text is
 * compared byte for byte in its plain and Polish spreadsheet forms, including one made from a
 * report that was rendered and read back. File names get a suffix only when they lack one. Saving
 * must replace an old file completely or, on failure, leave it untouched and say why.
 */
#include "report/csv_export.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/file_suffix.h"
#include "report/report_file.h"
#include "report/report_renderer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

namespace fs = std::filesystem;

// A tenth of a degree is 1000 units of the stored temperature, so -5 gives -5000, or -0.5 degrees.
DatedSample at(int year, int month, int day, int hour, int minute, int tenthsOfDegree) {
    return {{year, month, day, hour, minute}, static_cast<TempValue>(tenthsOfDegree) * 1000};
}

TEST(CsvText, IsTheHeaderAndOneRecordPerSampleWithCrLf) {
    const std::vector<DatedSample> samples = {
        at(2026, 3, 9, 9, 40, 215),
        at(2026, 3, 9, 23, 50, 210),
        at(2026, 3, 10, 0, 0, -5),
    };
    // Every record ends with CR LF, the last one too, and a whole number is written without
    // decimals: 210 tenths give "21".
    EXPECT_EQ(csvText(samples),
              "time,temperature_c\r\n"
              "2026-03-09T09:40,21.5\r\n"
              "2026-03-09T23:50,21\r\n"
              "2026-03-10T00:00,-0.5\r\n");
}

// The form for a spreadsheet in the Polish locale: a byte order mark,
// semicolons, a decimal comma, a date and time it reads as one, a Polish
// header; negative values stay numbers.
TEST(CsvText, ForAPolishSpreadsheet) {
    const std::vector<DatedSample> samples = {
        at(2026, 3, 9, 9, 40, 215),
        at(2026, 3, 9, 23, 50, 210),
        at(2026, 3, 10, 0, 0, -5),
    };
    EXPECT_EQ(csvText(samples, CsvForm::PolishSpreadsheet),
              "\xEF\xBB\xBF"
              "Czas;Temperatura (°C)\r\n"
              "2026-03-09 09:40;21,5\r\n"
              "2026-03-09 23:50;21\r\n"
              "2026-03-10 00:00;-0,5\r\n");
    // Even with no samples the byte order mark and the header are written.
    EXPECT_EQ(csvText({}, CsvForm::PolishSpreadsheet),
              "\xEF\xBB\xBF"
              "Czas;Temperatura (°C)\r\n");
}

TEST(CsvText, OfNoSampleIsTheHeaderAlone) {
    EXPECT_EQ(csvText({}), "time,temperature_c\r\n");
}

struct ValueCase {
    int tenthsOfDegree;
    const char* field;
};

// The rows cover zero, both signs and the ends of the 16-bit range. For -5 the whole part is 0,
// which has no sign of its own, so the minus has to be kept separately.
TEST(CsvText, WritesTemperaturesWithAFullStopAndTheReportsDigits) {
    const ValueCase cases[] = {
        {-5, "-0.5"}, {0, "0"},     {-242, "-24.2"},     {500, "50"},
        {1, "0.1"},   {-1, "-0.1"}, {-32768, "-3276.8"}, {32767, "3276.7"},
    };
    for (const ValueCase& c : cases) {
        const std::vector<DatedSample> samples = {at(2026, 3, 9, 9, 40, c.tenthsOfDegree)};
        EXPECT_EQ(csvText(samples),
                  std::string("time,temperature_c\r\n2026-03-09T09:40,") + c.field + "\r\n");
    }
}

// The log starts at 23:50 on 31 December, and the next sample, ten minutes later, belongs to the
// new year. The state set here holds a day and a month but no year; 2025 stands in the time given
// to the renderer.
TEST(CsvText, OfAReportReadBackKeepsTheReportsDatesAndValues) {
    DeviceState state;
    state.StartDay = 31, state.StartMonth = 12, state.LogHour = 23, state.LogMinute = 50;
    state.Samples[1] = wordToTemperature(-242);
    state.Samples[2] = wordToTemperature(500);
    // The terminator follows the two samples, and SampleEnd is its index. It must not come out as
    // a third record.
    state.Samples[3] = wordToTemperature(LogTerminator);
    state.SampleEnd = 3;
    std::string pane;
    for (const auto& line : RenderLogReport(state, {2025, 12, 31, 23, 59, 0}, LocaleInfo::polish()))
        pane += line + "\r\n";

    // The comma is the decimal separator of the Polish report; the CSV text has a full stop again.
    EXPECT_EQ(csvText(readLogReport(pane, ",")),
              "time,temperature_c\r\n"
              "2025-12-31T23:50,-24.2\r\n"
              "2026-01-01T00:00,50\r\n");
}

struct SuffixCase {
    const char* typed;
    const char* saved;
};

// Only the part after the last slash counts, so the dot in "ola.kowalska" is no suffix. A leading
// dot marks a hidden file, and a dot at the end is completed, not doubled. A different suffix such
// as .txt is kept.
TEST(WithSuffixIfNone, AddsTheSuffixOnlyToANameWithoutOne) {
    const SuffixCase cases[] = {
        {"/home/ola/pomiary", "/home/ola/pomiary.csv"},
        {"pomiary", "pomiary.csv"},
        {"/home/ola/pomiary.csv", "/home/ola/pomiary.csv"},
        {"/home/ola/pomiary.txt", "/home/ola/pomiary.txt"},
        {"/home/ola/pomiary.", "/home/ola/pomiary.csv"},
        {"/home/ola/.pomiary", "/home/ola/.pomiary.csv"},
        {"/home/ola.kowalska/pomiary", "/home/ola.kowalska/pomiary.csv"},
    };
    for (const SuffixCase& c : cases)
        EXPECT_EQ(withSuffixIfNone(c.typed, "csv"), c.saved) << c.typed;
}

class SaveCsvFileTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return folder_.path(name); }
    static std::string bytesOf(const std::string& file) { return testing_support::bytesOf(file); }

    // Must stay above dir_, which is initialised from it; members are set up in the order they are
    // declared.
    testing_support::TempFolder folder_{"kalorvis-csv"};
    const fs::path& dir_ = folder_.dir();
    const std::vector<DatedSample> samples_ = {at(2026, 3, 9, 9, 40, 215)};
};

TEST_F(SaveCsvFileTest, WritesTheTextAndReplacesAnOlderFile) {
    // The temporary stream is destroyed at the end of this statement, so the old file is written
    // and closed before the export starts.
    std::ofstream(path("log.csv"), std::ios::binary) << "old,csv\r\n";
    saveCsvFile(path("log.csv"), samples_);
    EXPECT_EQ(bytesOf(path("log.csv")), "time,temperature_c\r\n2026-03-09T09:40,21.5\r\n");
}

// A full disk while exporting over an older export leaves it as it was, and
// no half-written file is left behind.
TEST_F(SaveCsvFileTest, FailedWriteKeepsTheOldFile) {
    const std::string old = "time,temperature_c\r\n2020-01-01T00:00,1\r\n";
    std::ofstream(path("log.csv"), std::ios::binary) << old;
    // 399 records of 24 bytes and a header of 20 make 9596 bytes, well over the limit below, so
    // the write is sure to be cut off.
    const std::vector<DatedSample> longLog(399, at(2026, 3, 9, 9, 40, -242));
    std::string message;
    {
        // Lives just inside these braces, so it is gone before the results are compared.
        testing_support::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.ok());
        try {
            saveCsvFile(path("log.csv"), longLog);
        } catch (const ReportFileError& e) {
            message = e.what();
        }
    }
    // The message stays empty if nothing was thrown, so this line also catches a failure that went
    // unreported.
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(bytesOf(path("log.csv")), old);
    // One entry in the folder is the old file itself; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);
}

TEST_F(SaveCsvFileTest, MissingFolderIsNamedInTheError) {
    try {
        saveCsvFile(path("missing/log.csv"), samples_);
        // Reached only if saving succeeded; it ends the test without throwing, so the handler
        // below doesn't see it.
        FAIL() << "no error";
    } catch (const ReportFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + path("missing/log.csv"));
    }
}

}  // namespace
}  // namespace kalorvis
