#include <gtest/gtest.h>

#include <ostream>

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <cmath>

#include "platform/widgets/vr_meter.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

// The needle is the only green thing on the face; its drawing is smoothed, so
// take every clearly green pixel, weighted by how green it is.
bool isNeedle(const QColor& c) {
    return c.green() > 60 && c.green() > 2 * std::max(c.red(), c.blue());
}

struct NeedleFit {
    int pixels = 0;
    double degreesFromVertical = 0;  // clockwise, as the scale runs
    double length = 0;
};

// Fits a line through the needle's pixels (principal axis) and returns its
// direction, pointing upwards, as an angle from the vertical.
NeedleFit fitNeedle(const QImage& image) {
    double w = 0, sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); isNeedle(c)) {
                const double weight = c.green();
                w += weight;
                sx += weight * x;
                sy += weight * y;
            }
    NeedleFit fit;
    if (w == 0) return fit;
    const double mx = sx / w, my = sy / w;
    double cxx = 0, cyy = 0, cxy = 0, minProj = 0, maxProj = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); isNeedle(c)) {
                const double weight = c.green();
                cxx += weight * (x - mx) * (x - mx);
                cyy += weight * (y - my) * (y - my);
                cxy += weight * (x - mx) * (y - my);
                ++fit.pixels;
            }
    const double axis = 0.5 * std::atan2(2 * cxy, cxx - cyy);
    double dx = std::cos(axis), dy = std::sin(axis);
    if (dy > 0) dx = -dx, dy = -dy;  // point up the screen
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isNeedle(image.pixelColor(x, y))) {
                const double t = (x - mx) * dx + (y - my) * dy;
                minProj = std::min(minProj, t);
                maxProj = std::max(maxProj, t);
            }
    fit.degreesFromVertical = qRadiansToDegrees(std::atan2(dx, -dy));
    fit.length = maxProj - minProj;
    return fit;
}

struct ClampCase {
    int set;
    int held;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.set << " -> " << c.held;
}

class MeterClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(MeterClamp, HoldsThePositionWithinTheScale) {
    VrMeter meter;
    meter.setPosition(GetParam().set);
    EXPECT_EQ(meter.position(), GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(Positions, MeterClamp,
                         ::testing::Values(ClampCase{-45, -30}, ClampCase{-31, -30},
                                           ClampCase{-30, -30}, ClampCase{0, 0}, ClampCase{21, 21},
                                           ClampCase{50, 50}, ClampCase{51, 50}, ClampCase{60, 50},
                                           ClampCase{INT_MIN, -30}, ClampCase{INT_MAX, 50}));

TEST(Meter, StartsAtZero) {
    EXPECT_EQ(VrMeter().position(), 0);
}

struct NeedleCase {
    int position;
    double degrees;  // expected angle from the vertical, clockwise
    QSize size;
};

void PrintTo(const NeedleCase& c, std::ostream* os) {
    *os << c.position << " at " << c.size.width() << "x" << c.size.height();
}

class MeterNeedle : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(MeterNeedle, PointsAtItsPlaceOnTheArc) {
    const NeedleCase& c = GetParam();
    VrMeter meter;
    meter.resize(c.size);
    meter.setPosition(c.position);
    const NeedleFit fit = fitNeedle(meter.grab().toImage());
    ASSERT_GT(fit.pixels, 0) << "no needle drawn";
    // Long enough to read: most of the face's height.
    EXPECT_GT(fit.length, 0.4 * c.size.height());
    EXPECT_NEAR(fit.degreesFromVertical, c.degrees, 3.0);
}

// The arc spans 120 degrees: -30 at its lower left end, 50 at its lower
// right end, 10 straight up, 1.5 degrees of arc per degree of temperature.
INSTANTIATE_TEST_SUITE_P(
    Positions, MeterNeedle,
    ::testing::Values(NeedleCase{-30, -60, {249, 97}}, NeedleCase{50, 60, {249, 97}},
                      NeedleCase{-45, -60, {249, 97}}, NeedleCase{60, 60, {249, 97}},
                      NeedleCase{10, 0, {249, 97}}, NeedleCase{0, -15, {249, 97}},
                      NeedleCase{30, 30, {249, 97}}, NeedleCase{-30, -60, {498, 194}},
                      NeedleCase{50, 60, {600, 150}}));

TEST(Meter, ScaleIsBlueBelowZeroAndRedFromZero) {
    VrMeter meter;
    meter.resize(249, 97);
    meter.setPosition(10);  // needle straight up, out of the way
    const QImage image = meter.grab().toImage();
    int blueLeft = 0, blueRight = 0, redLeft = 0, redRight = 0;
    const int middle = image.width() / 2;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool blue = c.blue() > 120 && c.red() < 60 && c.green() < 60;
            const bool red = c.red() > 120 && c.blue() < 60 && c.green() < 60;
            (x < middle ? blueLeft : blueRight) += blue;
            (x < middle ? redLeft : redRight) += red;
        }
    // Ticks -30..-1 lie left of the 10 mark, and so do 0..9 (red, fewer).
    EXPECT_GT(blueLeft, 50);
    EXPECT_EQ(blueRight, 0);
    EXPECT_GT(redRight, redLeft);
    EXPECT_GT(redLeft, 0);
}

// Pixels of the silver labels when the meter, laid out at 1.5 times its
// 96-dpi size, is drawn on a device of the given density.
int labelPixelsAt(int dpi) {
    VrMeter meter;
    meter.resize(374, 146);
    meter.setPosition(10);  // needle straight up, between the labels
    QImage image(meter.size(), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        meter.paint(painter);
    }
    int count = 0;
    const int border = 12;  // the frame's bevels are grey too
    for (int y = border; y < image.height() - border; ++y)
        for (int x = border; x < image.width() - border; ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool grey =
                std::abs(c.red() - c.green()) < 24 && std::abs(c.green() - c.blue()) < 24;
            count += grey && c.green() > 100;
        }
    return count;
}

// The labels grow with the layout (the meter's size), not once more with
// the density a point size is converted at.
TEST(MeterLabels, ScaleOnceAtAnyDensity) {
    const int at96 = labelPixelsAt(96);
    const int at144 = labelPixelsAt(144);
    ASSERT_GT(at96, 100) << "no labels found";
    EXPECT_NEAR(static_cast<double>(at144) / at96, 1.0, 0.15) << at96 << " vs " << at144;
}

TEST(MeterRepaint, OnlyWhenTheHeldPositionChanges) {
    using namespace widget_testing;
    VrMeter meter;
    meter.resize(249, 97);
    PaintCounter paints(&meter);
    ASSERT_TRUE(showAndSettle(meter, paints));

    meter.setPosition(0);
    pumpFor(100);
    EXPECT_EQ(paints.count, 0);

    meter.setPosition(60);
    EXPECT_TRUE(pumpUntil([&] { return paints.count > 0; }));
    paints.count = 0;
    meter.setPosition(75);  // still held at 50
    meter.setPosition(50);
    pumpFor(100);
    EXPECT_EQ(paints.count, 0);
}

}  // namespace
}  // namespace kalorvis
