// The shared temperature chart drawn into a picture: peaks of a dense period
// survive, the curve breaks at gaps, excursions are shaded, and print stays
// black and white.
#include "graphics/temperature_chart.h"
#include "model/wall_time.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace kalorvis {
namespace {

// Paints charts into an image in memory and judges them by reading pixels back. draw() renders the
// chart, while plotOf() or temperatureChartFrame() gives the plot area that turns minutes into
// pixel columns. The two agree only while they are given the same rectangle and font, so a change
// of size or font has to reach both. The curve is recognised by colour thresholds, because blended
// pixels at its edges would not equal one exact colour.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

QImage draw(const ChartContent& content, WallMinute from, WallMinute to, ChartMedium medium) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Starting from transparent also means that an opaque white
    // pixel was painted by the chart.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawTemperatureChart(painter, QRectF(0, 0, kWidth, kHeight), content, from, to, medium);
    return image;
}

// The one-pixel image is there only to give a painter, whose default font is passed on as the one
// draw() uses.
QRectF plotOf() {
    QImage image(1, 1, QImage::Format_ARGB32);
    QPainter painter(&image);
    return temperatureChartPlotArea(QRectF(0, 0, kWidth, kHeight), painter.font());
}

// Whether any pixel of a column inside the plot has the curve's blue.
bool curveInColumn(const QImage& image, int x, const QRectF& plot) {
    for (int y = static_cast<int>(plot.top()) + 2; y < static_cast<int>(plot.bottom()) - 2; ++y) {
        const QColor c = image.pixelColor(x, y);
        // Grey has equal red and blue, so the difference rules it out at any brightness; white
        // fails on its red.
        if (c.blue() > 120 && c.red() < 120 && c.blue() - c.red() > 60) return true;
    }
    return false;
}

// The topmost row of a column where the curve is drawn.
int topOfCurve(const QImage& image, int x, const QRectF& plot) {
    // Rows count downwards, so the first hit is the warmest point of the column. A column without
    // a curve gives -1, which callers must not take for a height.
    for (int y = static_cast<int>(plot.top()); y < static_cast<int>(plot.bottom()); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 120 && c.red() < 120 && c.blue() - c.red() > 60) return y;
    }
    return -1;
}

// A year, a sample every ten minutes, 4 degrees, with a single hot sample.
ChartContent yearWithOneSpike(WallMinute spikeAt) {
    ChartContent content;
    for (WallMinute m = 0; m < 365 * 24 * 60; m += 10) content.samples.push_back({m, 40});
    // Samples start at minute 0 and come every ten minutes, so minute 288000 (day 200) is at index
    // 28800. The spike must lie within the year.
    content.samples[static_cast<std::size_t>(spikeAt / 10)].tenths = 120;
    return content;
}

// The year has 52560 samples for at most 640 columns, over 80 to a column, so drawing one of them
// or their average would lose the spike.
TEST(TemperatureChart, SingleSampleSpikeOfAYearIsDrawn) {
    const WallMinute spike = 200 * 24 * 60;
    const ChartContent content = yearWithOneSpike(spike);
    const QImage image = draw(content, 0, 365 * 24 * 60, ChartMedium::Screen);
    const QRectF plot = plotOf();
    const int x = static_cast<int>(plot.left() + plot.width() * 200.0 / 365.0);
    int highest = kHeight;
    // Two columns to each side allow for rounding. Columns without a curve are skipped, since -1
    // would win the minimum; if none has one, highest stays at kHeight and the check fails.
    for (int dx = -2; dx <= 2; ++dx) {
        const int top = topOfCurve(image, x + dx, plot);
        if (top >= 0) highest = std::min(highest, top);
    }
    // 12 degrees is near the top of the plot, 4 degrees far below.
    EXPECT_LT(highest, plot.top() + plot.height() * 0.25);
    EXPECT_GT(topOfCurve(image, static_cast<int>(plot.left() + plot.width() / 4), plot),
              plot.top() + plot.height() * 0.5);
}

TEST(TemperatureChart, CurveBreaksAtAGapAndTheGapIsShaded) {
    ChartContent content;
    for (WallMinute m = 0; m <= 600; m += 10)
        content.samples.push_back({m, static_cast<std::int32_t>(40 + (m / 10) % 3)});
    for (WallMinute m = 1800; m <= 2400; m += 10) content.samples.push_back({m, 41});
    // The gap begins and ends on the samples at its two sides, minutes 600 and 1800.
    content.gaps = {{600, 1800}};
    const QImage image = draw(content, 0, 2400, ChartMedium::Screen);
    const QRectF plot = plotOf();
    const auto xAt = [&](double minute) {
        return static_cast<int>(plot.left() + plot.width() * minute / 2400.0);
    };
    EXPECT_TRUE(curveInColumn(image, xAt(300), plot));
    EXPECT_TRUE(curveInColumn(image, xAt(2100), plot));
    // Minute 1200 is the middle of the gap, where a line joining the two runs would have to pass.
    EXPECT_FALSE(curveInColumn(image, xAt(1200), plot));
    // The gap is greyed: no longer white halfway up.
    const QColor middle = image.pixelColor(xAt(1200), static_cast<int>(plot.center().y()) + 7);
    EXPECT_NE(middle, QColor(Qt::white));
}

TEST(TemperatureChart, ExcursionsAreShadedAndLimitsDrawn) {
    ChartContent content;
    for (WallMinute m = 0; m <= 1440; m += 10)
        content.samples.push_back({m, m >= 600 && m < 700 ? 95 : 40});
    content.limits.lowerTenths = 20;
    content.limits.upperTenths = 80;
    // Agrees with the samples above: from 600 to 700 is 100 minutes, 95 is the warmest reading and
    // 80 the upper limit.
    content.excursions = {{true, 600, 700, 100, 95, 80}};
    const QImage image = draw(content, 0, 1440, ChartMedium::Screen);
    const QRectF plot = plotOf();
    const int inside = static_cast<int>(plot.left() + plot.width() * 650 / 1440.0);
    const int outside = static_cast<int>(plot.left() + plot.width() * 300 / 1440.0);
    // Close under the plot's top the background is bare at minute 300, so a red tint at minute 650
    // comes from the shading.
    const int y = static_cast<int>(plot.top() + 3);
    const QColor shaded = image.pixelColor(inside, y);
    EXPECT_GT(shaded.red(), shaded.blue()) << "reddish over an excursion above";
    EXPECT_EQ(image.pixelColor(outside, y), QColor(Qt::white));
}

TEST(TemperatureChart, PrintUsesNoColour) {
    // The content has a curve, a limit, an excursion, a gap and a conflict, so that each kind of
    // mark has a chance to bring colour in.
    ChartContent content = yearWithOneSpike(100 * 24 * 60);
    content.limits.upperTenths = 80;
    content.excursions = {{true, 100 * 24 * 60, 100 * 24 * 60 + 10, 10, 120, 80}};
    content.gaps = {{10, 20}};
    content.conflictMinutes = {50 * 24 * 60};
    const QImage image = draw(content, 0, 365 * 24 * 60, ChartMedium::Print);
    // Every second pixel in both directions is looked at. Equal red, green and blue mean a grey,
    // and ASSERT stops at the first pixel that is not.
    for (int y = 0; y < kHeight; y += 2) {
        for (int x = 0; x < kWidth; x += 2) {
            const QColor c = image.pixelColor(x, y);
            ASSERT_EQ(c.red(), c.green()) << x << "," << y;
            ASSERT_EQ(c.green(), c.blue()) << x << "," << y;
        }
    }
}

// A sample alone, the period's only one or one between gaps, is a dot that
// shows, on the screen and on paper; a period of one minute has it in the
// middle.
TEST(TemperatureChart, ASampleAloneIsADot) {
    struct Case {
        const char* name;
        WallMinute from, to;
        ChartMedium medium;
    };
    const WallMinute at = 600;
    // The last two cases have a period of no length, where placing a minute by its share of the
    // period would divide by zero.
    for (const Case& c : {Case{"a day, screen", 0, 1439, ChartMedium::Screen},
                          Case{"a day, paper", 0, 1439, ChartMedium::Print},
                          Case{"its minute, screen", at, at, ChartMedium::Screen},
                          Case{"its minute, paper", at, at, ChartMedium::Print}}) {
        ChartContent content;
        content.samples = {{at, 45}};
        // Both gaps touch the sample, which leaves it no neighbour to be joined to.
        content.gaps = {{0, at}, {at, 1439}};
        const QImage image = draw(content, c.from, c.to, c.medium);
        QImage probe(1, 1, QImage::Format_ARGB32);
        QPainter painter(&probe);
        // Built from the same inputs as the picture, so its at() gives the dot's place; it takes
        // degrees, hence 4.5 for 45 tenths.
        const ChartFrame frame = temperatureChartFrame(QRectF(0, 0, kWidth, kHeight),
                                                       painter.font(), content, c.from, c.to);
        const QPointF dot = frame.at(static_cast<double>(at), 4.5);
        EXPECT_GT(dot.x(), frame.plot.left() + 2) << c.name;
        // Six dark pixels of the nine around the centre are asked for; a line one pixel wide would
        // give only three.
        int inked = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor colour = image.pixelColor(static_cast<int>(dot.x()) + dx,
                                                       static_cast<int>(dot.y()) + dy);
                if (colour.lightness() < 140) ++inked;
            }
        }
        EXPECT_GE(inked, 6) << c.name;
        if (c.from == c.to) {
            EXPECT_NEAR(dot.x(), frame.plot.center().x(), 2) << c.name;
        }
    }
}

TEST(TemperatureChart, EmptyPeriodDrawsAxesOnly) {
    const QImage image = draw(ChartContent{}, 1000, 2000, ChartMedium::Screen);
    const QRectF plot = plotOf();
    EXPECT_FALSE(curveInColumn(image, static_cast<int>(plot.center().x()), plot));
    // The far corner was transparent before drawing, so white here shows that the background
    // covers the whole rectangle.
    EXPECT_EQ(image.pixelColor(kWidth - 1, kHeight - 1), QColor(Qt::white));
}

}  // namespace
}  // namespace kalorvis
