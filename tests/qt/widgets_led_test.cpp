/*
 * Checks the lamp through its state, the pixels it draws and the number of times it repaints. The
 * colour test grabs one lamp in both states at a fixed size, so the sampled points mean the same
 * in each image.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/widgets/vr_user_led.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

QImage render(VrUserLed& led) {
    led.resize(20, 10);
    return led.grab().toImage();
}

TEST(Led, StartsInactive) {
    EXPECT_FALSE(VrUserLed().active());
}

TEST(Led, ShadedFromItsColourAtTheTopToBlackAtTheBottom) {
    VrUserLed led;
    const QImage off = render(led);
    led.setActive(true);
    const QImage on = render(led);
    // One row inside the top and bottom edges of the 20 x 10 lamp, in the middle column.
    const QPoint top(10, 1), bottom(10, 8);
    for (const QImage* image : {&off, &on}) {
        const QColor t = image->pixelColor(top);
        const QColor b = image->pixelColor(bottom);
        EXPECT_EQ(t.red(), 0);
        EXPECT_EQ(t.blue(), 0);
        EXPECT_GT(t.green(), b.green());
        EXPECT_LT(b.green(), 60);
    }
    // Lime when on, the darker green when off.
    EXPECT_GT(on.pixelColor(top).green(), 220);
    EXPECT_LT(off.pixelColor(top).green(), 140);
    EXPECT_GT(off.pixelColor(top).green(), 100);
}

TEST(LedRepaint, OnlyWhenTheStateChanges) {
    using namespace widget_testing;
    VrUserLed led;
    led.resize(20, 10);
    PaintCounter paints(&led);
    // The count is expected to be 0 below without a reset, so the paints of the first showing must
    // be over by now.
    ASSERT_TRUE(showAndSettle(led, paints));

    led.setActive(false);
    pumpFor(100);
    EXPECT_EQ(paints.count, 0);
    led.setActive(true);
    EXPECT_TRUE(pumpUntil([&] { return paints.count > 0; }));
    paints.count = 0;
    led.setActive(true);
    pumpFor(100);
    EXPECT_EQ(paints.count, 0);
}

}  // namespace
}  // namespace kalorvis
