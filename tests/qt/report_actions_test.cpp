// The archive window's report actions: which period and data they take from
// the archive, and what they say when there is nothing to report.
#include <gtest/gtest.h>

#include <vector>

#include "app/archive/report_actions.h"
#include "graphics/report_texts.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "report/cp1250.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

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
    testing_support::TempFolder folder{"kalorvis-report-actions"};
    ArchiveAccess access{folder.path("archive.sqlite3")};
    RecordingErrorBox errors;
    ReportActions actions{access, errors, [] {
                              ReportSurroundings around;
                              around.settings.roomName = "Chłodnia";
                              around.settings.limits.upperTenths = 80;
                              around.port = "/dev/ttyS0";
                              return around;
                          }};
};

WallMinute at(int y, int mo, int d, int h = 0, int mi = 0) {
    return minutesSinceEpoch(SampleTime{y, mo, d, h, mi});
}

TEST(ReportActions, TakeTheShownPeriodsDataWithTheSettingsAndPort) {
    ActionsFixture f;
    ASSERT_NE(f.access.archive(), nullptr);
    f.access.archive()->importReportFile("raport.txt", savedReport(), 1728288000);
    const std::optional<ReportData> data = f.actions.dataFor(Period{});
    ASSERT_TRUE(data.has_value());
    // An open period runs from the first sample to the last.
    EXPECT_EQ(data->from, at(2024, 10, 6, 9, 40));
    EXPECT_EQ(data->to, at(2024, 10, 6, 10, 0));
    EXPECT_EQ(data->samples.size(), 3u);
    EXPECT_EQ(data->settings.roomName, "Chłodnia");
    EXPECT_EQ(data->port, "/dev/ttyS0");
    ASSERT_EQ(data->excursions.size(), 1u);  // 8.4 and 9: twenty minutes above 8
    EXPECT_EQ(data->excursions[0].start, at(2024, 10, 6, 9, 50));
    EXPECT_TRUE(f.errors.messages.empty());
}

TEST(ReportActions, SayWhyThereIsNoReport) {
    ActionsFixture f;
    ASSERT_NE(f.access.archive(), nullptr);
    f.access.archive()->importReportFile("raport.txt", savedReport(), 1728288000);
    const Period empty{at(2025, 1, 1), at(2025, 1, 8) - 1};
    EXPECT_FALSE(f.actions.dataFor(empty).has_value());
    ASSERT_EQ(f.errors.messages.size(), 1u);
    EXPECT_EQ(f.errors.messages[0], reportNoSamplesMessage(*empty.from, *empty.to));
}

}  // namespace
}  // namespace kalorvis
