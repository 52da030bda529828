// The busy window's dot animation, tick by tick.
#include <gtest/gtest.h>

#include <QLabel>
#include <array>

#include "app/form2_busy.h"
#include "app/framed_panel.h"
#include "platform/widgets/qt_timer.h"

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

}  // namespace
}  // namespace kalorvis
