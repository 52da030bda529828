// The statistics window's figures.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>

#include "app/recorder/form3_statistics.h"
#include "platform/widgets/vr_matrix.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

using widget_testing::pumpUntil;

// Creates a new TForm3 in each test and reads its displays, boxes and button directly. The figures
// go in as maximum, minimum, mean, while the boxes stand as minimum, maximum, mean from top to
// bottom, and the tests pin both orders. The rest covers hiding, new figures on a shown window and
// text outside ASCII.
TEST(StatisticsWindow, DisplaysStartEmptyTopToBottomMinMaxMean) {
    TForm3 form;
    EXPECT_TRUE(form.Wyswmin->text().isEmpty());
    EXPECT_TRUE(form.Wyswmax->text().isEmpty());
    EXPECT_TRUE(form.Wyswavr->text().isEmpty());
    EXPECT_EQ(form.Wyswmin->parentWidget(), form.GroupBox1);
    EXPECT_EQ(form.Wyswmax->parentWidget(), form.GroupBox2);
    EXPECT_EQ(form.Wyswavr->parentWidget(), form.GroupBox3);
    EXPECT_LT(form.GroupBox1->y(), form.GroupBox2->y());
    EXPECT_LT(form.GroupBox2->y(), form.GroupBox3->y());
    EXPECT_EQ(form.GroupBox1->title(), QStringLiteral("Temperatura minimalna"));
    EXPECT_EQ(form.GroupBox2->title(), QStringLiteral("Tempearatura maksymalna"));
    EXPECT_EQ(form.GroupBox3->title(), QStringLiteral("Temperatura średnia"));
    for (const VrMatrix* display : {form.Wyswmin, form.Wyswmax, form.Wyswavr})
        EXPECT_EQ(display->leds(), 8);
}

TEST(StatisticsWindow, ShowFiguresShowsTheWindowWithEachFigureOnItsDisplay) {
    TForm3 form;
    // Three different texts, so a swapped display shows.
    form.showFigures({" 24,1 C", " -3,5 C", " 10,2 C"});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Wyswmax->text(), QStringLiteral(" 24,1 C"));
    EXPECT_EQ(form.Wyswmin->text(), QStringLiteral(" -3,5 C"));
    EXPECT_EQ(form.Wyswavr->text(), QStringLiteral(" 10,2 C"));
    form.hide();
}

TEST(StatisticsWindow, OkHidesAndTheFiguresStay) {
    TForm3 form;
    form.showFigures({" 21,3 C", " 21,2 C", " 21,2 C"});
    form.Button1->click();
    // Polling lets the window hide at once or on a later event.
    EXPECT_TRUE(pumpUntil([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.Wyswmax->text(), QStringLiteral(" 21,3 C"));
    EXPECT_EQ(form.Wyswmin->text(), QStringLiteral(" 21,2 C"));
    EXPECT_EQ(form.Wyswavr->text(), QStringLiteral(" 21,2 C"));
}

TEST(StatisticsWindow, NewFiguresOnAShownWindowLeaveItInPlace) {
    TForm3 form;
    form.showFigures({" 1 C", " 0 C", " 0,5 C"});
    // The position read next is the starting point of the move, so the window must already be
    // shown.
    ASSERT_TRUE(pumpUntil([&] { return form.isVisible(); }));
    const QPoint movedTo = form.pos() + QPoint(40, 30);
    // The offset changes both coordinates, so a return to the opening place would show in either
    // one.
    form.move(movedTo);  // the user moved it
    form.showFigures({" 24 C", " 22 C", " 23 C"});
    EXPECT_EQ(form.pos(), movedTo);
    EXPECT_EQ(form.Wyswavr->text(), QStringLiteral(" 23 C"));
    form.hide();
}

TEST(StatisticsWindow, UnicodeTextsArriveIntact) {
    // The locale's separator comes as UTF-8 and may be more than one byte.
    TForm3 form;
    // The literal is split after the third byte because a hex escape takes in every hex digit that
    // follows, and the 5 would become part of it. The bytes E2 80 A4 encode one character.
    form.showFigures(
        {" 1\xE2\x80\xA4"
         "5 C",
         " 0 C", " 0 C"});
    EXPECT_EQ(form.Wyswmax->text(), QString::fromUtf8(" 1\xE2\x80\xA4"
                                                      "5 C"));
    form.hide();
}

}  // namespace
}  // namespace kalorvis
