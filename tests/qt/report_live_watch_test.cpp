// The report of an archive with a live watch: the share of the period it
// covered beside coverage, and a live alarm no sample shows printed as an
// excursion with its acknowledgement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "graphics/report_document.h"
#include "graphics/report_inputs.h"
#include "model/wall_time.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"
#include "watch/excursions.h"
#include "watch/live_excursions.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// pdftotext's text of the PDF, one space for each run of white space;
// with layout each label stands on its value's line, without it a table's
// cell reads whole.
std::string textOf(const TempFolder& folder, const std::string& pdfBytes, bool layout) {
    const std::string pdf = folder.path("report.pdf");
    const std::string text = folder.path("report.txt");
    std::ofstream(pdf, std::ios::binary) << pdfBytes;
    const std::string options = layout ? "-layout " : "";
    if (std::system(("pdftotext " + options + "'" + pdf + "' '" + text + "'").c_str()) != 0)
        return "pdftotext failed";
    std::ifstream in(text);
    std::ostringstream all;
    all << in.rdbuf();
    std::string squeezed;
    for (const char c : all.str()) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f';
        if (space && (squeezed.empty() || squeezed.back() == ' ')) continue;
        squeezed += space ? ' ' : c;
    }
    return squeezed;
}

class ReportLiveWatch : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "pdftotext (Debian's poppler-utils, scripts/setup.sh) is not installed";
        const char* zone = std::getenv("TZ");
        saved_ = zone ? std::optional<std::string>(zone) : std::nullopt;
        ::setenv("TZ", "UTC", 1);  // local minutes are UTC's: the times read plainly
        ::tzset();
    }
    void TearDown() override {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(ReportLiveWatch, PrintsTheWatchsShareAndALiveAlarmWithItsAcknowledgement) {
    TempFolder folder("report-live-watch");
    Archive archive(folder.path("archive.sqlite3"));
    const WallMinute nine = minutesSinceEpoch(SampleTime{2026, 3, 9, 9, 0});
    // Two hours of samples inside the limits, taken at noon.
    const auto log = transferFrom(3, 9, 9, 0, std::vector<std::int16_t>(12, 50));
    archive.addDownload(log, rawBytesOf(log), downloadedOn(2026, 3, 9, 1773057600));
    // The live watch ran from 9:00 to 10:00 and saw 9,3 °C from 9:31 to 9:47,
    // between two samples.
    const std::int64_t watch = archive.startWatchPeriod(kFirstRoom, nine * 60);
    archive.endWatchPeriod(watch, (nine + 60) * 60);
    AlarmRecord alarm;
    alarm.kind = AlarmRecord::Kind::Above;
    alarm.startUtc = (nine + 31) * 60;
    alarm.endUtc = (nine + 47) * 60;
    alarm.extremeTenths = 93;
    alarm.limitTenths = 80;
    archive.addAlarm(alarm);

    ProgramSettings settings;
    settings.firstRoom().limits.lowerTenths = 20;
    settings.firstRoom().limits.upperTenths = 80;
    ReportData data =
        gatherReportData(archive, nine, nine + 119, settings, "/dev/ttyUSB0", nine + 200);
    ASSERT_EQ(data.excursions.size(), 1u);
    const Excursion& live = data.excursions.front();
    EXPECT_TRUE(live.liveOnly);
    EXPECT_EQ(live.start, nine + 31);
    EXPECT_EQ(live.end, nine + 47);
    // Acknowledged as any excursion is.
    Acknowledgement ack = acknowledgementOf(live, settings.firstRoom().limits, 1773060000);
    ack.initials = "KW";
    ack.comment = "drzwi otwarte przy dostawie";
    ack.action = "zamknięto drzwi";
    archive.addAcknowledgement(ack);

    data = gatherReportData(archive, nine, nine + 119, settings, "/dev/ttyUSB0", nine + 200);
    EXPECT_EQ(data.liveWatchHundredths, 5000);
    const ReportPdf pdf = renderReportPdf(data);
    ASSERT_EQ(pdf.error, "");
    const std::string figures = textOf(folder, pdf.bytes, true);
    for (const char* piece : {"Nadzór na żywo: 50,00 % okresu", "Pokrycie: 100,00 %"})
        EXPECT_NE(figures.find(piece), std::string::npos) << piece << "\n" << figures;
    const std::string table = textOf(folder, pdf.bytes, false);
    std::string row = "09.03.2026 9:31 (";
    row += kLiveOnlyMark;
    row += ") 09.03.2026 9:47 16 min 9,3 °C";
    for (const std::string& piece :
         {row, std::string("KW"), std::string("drzwi otwarte przy dostawie"),
          std::string("zamknięto drzwi")}) {
        EXPECT_NE(table.find(piece), std::string::npos) << piece << "\n" << table;
    }
}

}  // namespace
}  // namespace kalorvis
