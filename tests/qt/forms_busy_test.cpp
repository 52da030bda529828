// The busy window's dot animation, tick by tick.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <array>

#include "app/recorder/form2_busy.h"
#include "app/shared/framed_panel.h"
#include "platform/widgets/qt_timer.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/virtual_time.h"

namespace kalorvis {
namespace {

// How many dots the stacked labels show: the labels shown, as a bit mask
// Label2 = bit 0 ... Label6 = bit 4.
int shownDots(const TForm2& form) {
    int mask = 0;
    const std::array<QLabel*, 5> labels{form.Label2, form.Label3, form.Label4, form.Label5,
                                        form.Label6};
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (!labels[i]->isHidden()) mask |= 1 << i;
    return mask;
}

TEST(BusyWindow, StartsWithNoDotsAtPhaseZero) {
    TForm2 form;
    EXPECT_EQ(form.DotPhase(), 0);
    EXPECT_EQ(shownDots(form), 0);
    EXPECT_FALSE(form.Label1->isHidden());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Ładowanie danych"));
    EXPECT_TRUE(form.Timer1()->enabled());
    EXPECT_EQ(form.Timer1()->interval(), 100);
}

TEST(BusyWindow, FifteenTicksFollowThePhaseTable) {
    TForm2 form;
    form.Timer1()->setEnabled(false);  // step by hand only

    struct Step {
        int phaseAfter;
        int dots;  // mask of Label2..Label6 shown after the tick
    };
    // Tick 1 does nothing; from tick 2 on the pattern repeats every seven
    // ticks: clear, 1..5 dots, five dots once more.
    const Step steps[15] = {
        {1, 0x00},                                                                    // tick 1
        {2, 0x00}, {3, 0x01}, {4, 0x03}, {5, 0x07}, {6, 0x0F}, {7, 0x1F}, {1, 0x1F},  // 2..8
        {2, 0x00}, {3, 0x01}, {4, 0x03}, {5, 0x07}, {6, 0x0F}, {7, 0x1F}, {1, 0x1F},  // 9..15
    };
    for (int tick = 0; tick < 15; ++tick) {
        form.Timer1Timer();
        EXPECT_EQ(form.DotPhase(), steps[tick].phaseAfter) << "tick " << tick + 1;
        EXPECT_EQ(shownDots(form), steps[tick].dots) << "tick " << tick + 1;
    }
}

TEST(BusyWindow, DotLabelsShareOnePlaceEachOneDotLonger) {
    TForm2 form;
    const std::array<QLabel*, 5> labels{form.Label2, form.Label3, form.Label4, form.Label5,
                                        form.Label6};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->text(), QString(static_cast<qsizetype>(i + 1), QLatin1Char('.')));
        EXPECT_EQ(labels[i]->pos(), labels[0]->pos());
        EXPECT_TRUE(labels[i]->font().bold());
        if (i > 0) {
            EXPECT_GT(labels[i]->width(), labels[i - 1]->width());
        }
    }
    // Later labels lie above the earlier ones.
    const QObjectList& stack = form.Panel1->children();
    EXPECT_LT(stack.indexOf(form.Label2), stack.indexOf(form.Label6));
}

// The QTimer that wakes the program for the animation.
const QTimer* wakingTimer(const TForm2& form) {
    return form.Timer1()->findChild<QTimer*>();
}

// While hidden the window's timer does not wake the program; shown after
// ticks x 100 ms (and a little), it comes up as a window whose timer ticked
// all along, stepped here by hand the same number of times.
class BusyWindowHiddenForTest : public ::testing::TestWithParam<int> {};

TEST_P(BusyWindowHiddenForTest, ShowsTheStepsItSleptThroughAndTicksOnTheSameBeat) {
    const int ticks = GetParam();
    testing_support::VirtualTime time;
    testing_support::VirtualClock clock{time};
    TForm2 form(nullptr, &clock);
    ASSERT_NE(wakingTimer(form), nullptr);
    EXPECT_TRUE(form.Timer1()->enabled());
    EXPECT_FALSE(wakingTimer(form)->isActive());

    TForm2 byHand;
    byHand.Timer1()->setEnabled(false);
    for (int i = 0; i < ticks; ++i) byHand.Timer1Timer();

    time.advanceBy(std::int64_t{ticks} * 100 + 37);
    form.show();
    EXPECT_EQ(form.DotPhase(), byHand.DotPhase());
    EXPECT_EQ(shownDots(form), shownDots(byHand));
    // The next step falls on the 100 ms beat kept since creation.
    EXPECT_TRUE(wakingTimer(form)->isActive());
    EXPECT_EQ(wakingTimer(form)->interval(), 63);

    form.hide();
    EXPECT_FALSE(wakingTimer(form)->isActive());
    EXPECT_TRUE(form.Timer1()->enabled());
}

INSTANTIATE_TEST_SUITE_P(Ticks, BusyWindowHiddenForTest,
                         ::testing::Values(0, 1, 2, 3, 7, 8, 9, 10, 15, 16, 100, 36'001));

TEST(BusyWindow, ShownItStepsEveryHundredMilliseconds) {
    TForm2 form;
    form.show();
    const int start = form.DotPhase();
    int steps = 0;
    int last = start;
    EXPECT_TRUE(widget_testing::pumpUntil([&] {
        if (form.DotPhase() != last) {
            last = form.DotPhase();
            ++steps;
        }
        return steps >= 3;
    }));
    EXPECT_EQ(wakingTimer(form)->interval(), 100);
    EXPECT_EQ(form.Timer1()->interval(), 100);
}

}  // namespace
}  // namespace kalorvis
