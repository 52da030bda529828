// Work handed to afterFirstPaint() runs once, from the event loop, after the
// window's first paint; a window that never paints gets it after the bound.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/widgets/after_first_paint.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

using widget_testing::PaintCounter;
using widget_testing::pumpFor;
using widget_testing::pumpUntil;

TEST(AfterFirstPaint, RunsOnceAfterTheFirstPaintHasBeenDone) {
    QWidget window;
    window.resize(120, 80);
    PaintCounter paints(&window);
    int runs = 0;
    // Stays at -1 until the work runs, then holds the number of paints seen at that moment; 1 or
    // more proves that a paint came first.
    int paintsBeforeRun = -1;
    // The bound of 60000 ms is far longer than the 20 ms pumped before show(), so it cannot be
    // what starts the work there.
    afterFirstPaint(
        window,
        [&] {
            ++runs;
            paintsBeforeRun = paints.count;
        },
        60000);
    pumpFor(20);
    EXPECT_EQ(runs, 0) << "ran before the window was shown";
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return runs > 0; }));
    EXPECT_GE(paintsBeforeRun, 1);
    // Asks for a further paint, which must not run the work a second time.
    window.update();
    pumpUntil([&] { return paints.count > paintsBeforeRun; });
    pumpFor(50);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, AWindowThatNeverPaintsGetsItAfterTheBound) {
    QWidget window;
    int runs = 0;
    afterFirstPaint(
        window, [&] { ++runs; }, 30);
    ASSERT_TRUE(pumpUntil([&] { return runs > 0; }));
    // The work has already run on the 30 ms bound; this late first paint must not trigger it
    // again.
    window.show();
    pumpFor(100);
    EXPECT_EQ(runs, 1) << "ran again on the paint after the bound";
}

TEST(AfterFirstPaint, NothingRunsWhenTheWindowGoesFirst) {
    // Declared outside the block so the callback's reference would still be valid after the window
    // is gone; pumping 100 ms then passes the 30 ms bound.
    int runs = 0;
    {
        QWidget window;
        afterFirstPaint(
            window, [&] { ++runs; }, 30);
    }
    pumpFor(100);
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace kalorvis
