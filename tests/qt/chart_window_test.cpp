// The temperature chart window, on its own: what it draws for a log, what
// pointing at it tells, saving its picture. Also writes docs/chart.png when
// KALORVIS_SCREENSHOT_DIR names a directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "app/recorder/chart_widget.h"
#include "app/recorder/chart_window.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/report_reader.h"
#include "report/statistics.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/cold_room_log.h"
#include "tests/support/dated_sample_printing.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpFor;
using widget_testing::pumpUntil;

// TempValue counts ten-thousandths of a degree: 40000 gives 4.0, 215000 gives 21.5 and -5000 gives
// -0.5.
double degreesOf(TempValue value) {
    return static_cast<double>(value) / 10000.0;
}

// Each test starts with a shown window already holding the cold room's log. errors_ is declared
// before window_, which is built with it, so it exists first and is destroyed last.
class ChartWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        samples_ = readLogReport(coldRoomPaneText(), ",");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use indexes
        // up to 398 without checking them again.
        ASSERT_EQ(samples_.size(), 399u);
        window_.showLog(makeLogChart(samples_, ","));
        window_.resize(900, 560);
        window_.show();
        ASSERT_TRUE(pumpUntil([&] { return window_.isVisible(); }));
        pumpFor(30);
    }

    ChartWidget& chart() { return window_.chart(); }
    // The index of the sample taken at that time.
    std::size_t sampleTakenAt(const SampleTime& time) const {
        // The time must be one in the log: for any other the search ends at samples_.end() and the
        // result is samples_.size(), which is no valid index into the samples or the curve.
        const auto it = std::find_if(samples_.begin(), samples_.end(),
                                     [&](const DatedSample& s) { return s.time == time; });
        return static_cast<std::size_t>(it - samples_.begin());
    }

    RecordingErrorBox errors_;
    ChartWindow window_{errors_, LocaleInfo::polish()};
    std::vector<DatedSample> samples_;
};

TEST_F(ChartWindowTest, CurveHoldsEverySampleAtItsTime) {
    const LogChart& log = chart().log();
    ASSERT_EQ(log.samples, samples_);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        // Exact comparison is sound here: whole minutes fit a double without rounding, and the
        // degrees below are expected to come out equal to the same division by 10000.
        ASSERT_EQ(log.minutes[i], static_cast<double>(minutesSinceEpoch(samples_[i].time))) << i;
        ASSERT_EQ(log.degrees[i], degreesOf(samples_[i].temperature)) << i;
    }
    // One corner per sample, ten minutes apart, in the plot area.
    const QPolygonF curve = chart().curvePoints();
    ASSERT_EQ(curve.size(), 399);
    const QRectF area = chart().plotArea();
    const double step = curve[1].x() - curve[0].x();
    // Without this bound a curve squeezed onto a single x would pass the loop below, since a step
    // of zero is even as well.
    EXPECT_GT(step, 0.5);
    for (qsizetype k = 0; k < curve.size(); ++k) {
        // Each corner is measured from the first one, not from its neighbour, so a small error in
        // spacing cannot build up unseen along the curve.
        ASSERT_NEAR(curve[k].x() - curve[0].x(), step * static_cast<double>(k), 1e-6) << k;
        ASSERT_TRUE(area.contains(curve[k])) << k;
    }
}

TEST_F(ChartWindowTest, CurveMeetsTheAxesWhereTheyNameItsTimesAndTemperatures) {
    const QPolygonF curve = chart().curvePoints();
    // The sample taken at midnight sits on the tick that names the new day.
    const ChartAxis time = chart().timeTicks();
    const auto midnight = std::find_if(time.ticks.begin(), time.ticks.end(),
                                       [](auto& t) { return t.text == "0:00\n10.03.2026"; });
    ASSERT_NE(midnight, time.ticks.end());
    // The log starts on 9 March at 9:40, so midnight comes 860 minutes later, which at one sample
    // in ten minutes is index 86.
    const auto k = static_cast<qsizetype>(sampleTakenAt({2026, 3, 10, 0, 0}));
    // Only x is compared, so the temperature given to positionOf does not matter; for the
    // temperature tick further down it is the time that does not.
    EXPECT_NEAR(curve[k].x(), chart().positionOf(midnight->value, 0).x(), 1e-6);

    // A sample of 4 °C lies level with the tick written "4".
    const ChartAxis degrees = chart().temperatureTicks();
    const auto four = std::find_if(degrees.ticks.begin(), degrees.ticks.end(),
                                   [](auto& t) { return t.text == "4"; });
    ASSERT_NE(four, degrees.ticks.end());
    const auto at4 = std::find_if(samples_.begin(), samples_.end(),
                                  [](auto& s) { return s.temperature == 40000; });
    ASSERT_NE(at4, samples_.end());
    // The curve has one corner per sample in the same order, so an offset into samples_ is also an
    // index into the curve.
    EXPECT_NEAR(curve[at4 - samples_.begin()].y(), chart().positionOf(0, four->value).y(), 1e-6);
    // Warmer is higher.
    EXPECT_LT(chart().positionOf(0, 10).y(), chart().positionOf(0, 5).y());
}

TEST_F(ChartWindowTest, MarksSitOnTheHighestLowestAndMean) {
    // The same figures the statistics window shows for the downloaded log.
    DeviceState state = coldRoomState();
    // This fills MaxTemp, MinTemp and AvgTemp in state, so it has to run before they are read
    // below.
    ASSERT_TRUE(computeStatistics(state));
    const QPolygonF curve = chart().curvePoints();
    // Finds the earliest sample with the value: when several share the highest or lowest
    // temperature, the mark is expected on the first of them. The value must occur in samples_, or
    // the index would run past the curve.
    const auto first = [&](TempValue value) {
        const auto it = std::find_if(samples_.begin(), samples_.end(),
                                     [&](auto& s) { return s.temperature == value; });
        return curve[it - samples_.begin()];
    };

    EXPECT_EQ(chart().highestMarkPosition(), first(state.MaxTemp));
    EXPECT_EQ(chart().lowestMarkPosition(), first(state.MinTemp));
    // Widget y grows downwards, so no corner may have a smaller y than the highest mark or a
    // larger one than the lowest mark.
    for (const QPointF& corner : curve) {
        ASSERT_GE(corner.y(), chart().highestMarkPosition().y());
        ASSERT_LE(corner.y(), chart().lowestMarkPosition().y());
    }
    EXPECT_DOUBLE_EQ(chart().meanLineY(), chart().positionOf(0, degreesOf(state.AvgTemp)).y());

    const StatisticsTexts texts = statisticsTexts(state, ",");
    // " 13,2 C" on the statistics window is "13,2 °C" on the chart.
    const auto value = [](const std::string& text) { return text.substr(1, text.size() - 3); };
    // From " 13,2 C", seven characters, value() takes four starting at index 1, leaving "13,2";
    // the degree sign and unit are then added as the chart writes them.
    EXPECT_EQ(chart().log().highestName, "Maksymalna: " + value(texts.max) + " °C");
    EXPECT_EQ(chart().log().lowestName, "Minimalna: " + value(texts.min) + " °C");
    EXPECT_EQ(chart().log().meanName, "Średnia: " + value(texts.avg) + " °C");
}

// The marks are drawn where they are said to be: red on the highest, blue on
// the lowest.
TEST_F(ChartWindowTest, MarksAreDrawnInTheirColours) {
    const QImage picture = chart().grab().toImage();
    // Mark positions are in widget coordinates while the image is in device pixels: at a ratio of
    // 2, x 10.5 is pixel column 21. Without the scaling a high-density screen would be sampled in
    // the wrong place.
    const qreal ratio = picture.devicePixelRatio();
    const auto colourAt = [&](QPointF at) {
        return picture.pixelColor(static_cast<int>(at.x() * ratio),
                                  static_cast<int>(at.y() * ratio));
    };
    const QColor high = colourAt(chart().highestMarkPosition());
    const QColor low = colourAt(chart().lowestMarkPosition());
    EXPECT_GT(high.red(), 150);
    EXPECT_LT(high.blue(), 100);
    EXPECT_GT(low.blue(), 150);
    EXPECT_LT(low.red(), 100);
}

TEST_F(ChartWindowTest, AxesSpeakPolish) {
    std::vector<std::string> dated;
    // A line break in a tick's text separates the time from the date, so it tells the dated ticks
    // from the plain ones.
    for (const ChartTick& tick : chart().timeTicks().ticks)
        if (tick.text.find('\n') != std::string::npos) dated.push_back(tick.text);
    // The first tick and each midnight carry the date.
    ASSERT_EQ(dated.size(), 4u);
    // Only the date part is compared, leaving the time of the first tick open. The 399 samples run
    // from 9 March 9:40 to 12 March 4:00, so three midnights follow it.
    EXPECT_EQ(dated[0].substr(dated[0].find('\n')), "\n9.03.2026");
    EXPECT_EQ(dated[1], "0:00\n10.03.2026");
    EXPECT_EQ(dated[3], "0:00\n12.03.2026");
    for (const ChartTick& tick : chart().temperatureTicks().ticks)
        EXPECT_EQ(tick.text.find('.'), std::string::npos) << tick.text;
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Wykres temperatury"));
}

TEST_F(ChartWindowTest, TicksFollowTheSize) {
    window_.resize(1400, 800);
    pumpFor(30);
    // The counts are taken before the second resize because the ticks are worked out for the size
    // the chart has when asked.
    const auto wideTime = chart().timeTicks().ticks.size();
    const auto tallDegrees = chart().temperatureTicks().ticks.size();
    window_.resize(460, 320);
    pumpFor(30);
    EXPECT_GT(wideTime, chart().timeTicks().ticks.size());
    EXPECT_GT(tallDegrees, chart().temperatureTicks().ticks.size());
    EXPECT_GE(chart().timeTicks().ticks.size(), 2u);
}

TEST_F(ChartWindowTest, PointingAtTheCurveTellsTheSample) {
    const QPolygonF curve = chart().curvePoints();
    // 0 and 398 are the two ends of the log, where a search for the nearest sample has a neighbour
    // on one side only.
    for (std::size_t k : {0u, 37u, 200u, 398u}) {
        EXPECT_EQ(chart().pointedText(curve[static_cast<qsizetype>(k)]).toStdString(),
                  sampleDescription(samples_[k], ","))
            << k;
    }
    EXPECT_EQ(chart().pointedText(curve[0]).toStdString(),
              "9 marca 2026, 9:40: " + degreesText(samples_[0].temperature, ","));
    // Half-way between two samples in time, the nearer one; above the curve too.
    const QPointF between((curve[10].x() * 3 + curve[11].x()) / 4, chart().plotArea().top() + 3);
    // The point is a quarter of a step past sample 10: with corners at x 100 and 102 it would be
    // at 100.5. Its y is just under the top of the plot area, so the time alone decides.
    EXPECT_EQ(chart().sampleAt(between), 10u);
    // Outside the plot area nothing is told.
    EXPECT_TRUE(chart().pointedText(QPointF(1, 1)).isEmpty());
}

TEST_F(ChartWindowTest, SavesThePictureAsPng) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString proposed;
    const QString file = dir.filePath(QStringLiteral("wykres.png"));
    // The asker stands in for the file dialog and refers to locals of this test, so the window
    // must not ask for a path once the test body has ended.
    window_.setImagePathAsker([&](const QString& name) {
        proposed = name;
        // Typed without a suffix: ".png" is added.
        return std::optional<std::string>(dir.filePath(QStringLiteral("wykres")).toStdString());
    });
    window_.saveImage();
    // The proposed name carries the date of the log's first sample, 9 March 2026.
    EXPECT_EQ(proposed, QStringLiteral("wykres-2026-03-09.png"));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // These eight bytes are the PNG signature, so the content is checked and not just the name.
    // The escape \x89 ends before the P, which is no hex digit.
    EXPECT_TRUE(saved.readAll().startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(ChartWindowTest, PictureThatCannotBeSavedIsAnError) {
    QTemporaryDir dir;
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString file = dir.filePath(QStringLiteral("missing/wykres.png"));
    window_.setImagePathAsker(
        [&](const QString&) { return std::optional<std::string>(file.toStdString()); });
    window_.saveImage();
    ASSERT_EQ(errors_.texts.size(), 1u);
    // One message holds both lines: the failure with the full path, then a hint on what to do
    // about it.
    EXPECT_EQ(errors_.texts[0], "Cannot create file " + file.toStdString() + ".\n" +
                                    "Nie ma takiego folderu: wybierz folder, który istnieje.");
}

TEST_F(ChartWindowTest, CancelledSaveWritesNothing) {
    QTemporaryDir dir;
    // An empty optional is the answer of a cancelled dialog; it must leave neither a file nor an
    // error message.
    window_.setImagePathAsker([](const QString&) { return std::optional<std::string>(); });
    window_.saveImage();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(ChartWindowTest, AnotherLogReplacesTheFirst) {
    // 21.5 °C and then -0.5 °C ten minutes later, so the highest mark belongs on the first corner
    // and the lowest on the second.
    const std::vector<DatedSample> two = {{{2024, 10, 6, 9, 40}, 215000},
                                          {{2024, 10, 6, 9, 50}, -5000}};
    // SetUp has already shown 399 samples in this window, so a curve of exactly two corners proves
    // that nothing of the first log is left.
    window_.showLog(makeLogChart(two, ","));
    const QPolygonF curve = chart().curvePoints();
    ASSERT_EQ(curve.size(), 2);
    EXPECT_EQ(chart().highestMarkPosition(), curve[0]);
    EXPECT_EQ(chart().lowestMarkPosition(), curve[1]);
    const std::string firstTick = chart().timeTicks().ticks.front().text;
    EXPECT_EQ(firstTick.substr(firstTick.find('\n')), "\n6.10.2024");
}

// The picture in the documentation: a cold room's full log.
TEST(ScreenshotsOfTheChart, Window) {
    const QString dir = qEnvironmentVariable("KALORVIS_SCREENSHOT_DIR");
    // The skip returns from the test here, so an ordinary run opens no window and writes no file.
    if (dir.isEmpty()) GTEST_SKIP() << "KALORVIS_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    RecordingErrorBox errors;
    ChartWindow window(errors, LocaleInfo::polish());
    window.showLog(makeLogChart(readLogReport(coldRoomPaneText(), ","), ","));
    window.resize(900, 540);
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }));
    pumpFor(100);
    const QString path = QDir(dir).filePath(QStringLiteral("chart.png"));
    // The image format follows from the .png suffix, and a picture already at that path is
    // overwritten.
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
}

}  // namespace
}  // namespace kalorvis::testing_support
