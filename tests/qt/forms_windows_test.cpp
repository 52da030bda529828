// What the six secondary windows have in common: caption, place and size,
// border, hidden at creation, and closing only hides them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <functional>
#include <memory>

#include "app/recorder/form2_busy.h"
#include "app/recorder/form3_statistics.h"
#include "app/recorder/form4_no_data.h"
#include "app/recorder/form5_about.h"
#include "app/recorder/form6_no_device.h"
#include "app/recorder/form7_help.h"
#include "app/shared/framed_panel.h"
#include "app/shared/window_layout.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

using widget_testing::pumpUntil;

// Runs the same checks over a table of six windows, then looks at details of the two notices and
// the about window. Each table row carries a factory and the expected values, and a parameterized
// test makes its own window from it, so no state passes between tests. Positions and sizes are
// written for 96 dpi and go through scaled() before they are compared. The moving tests show a
// window, move it as a user would and check that showWindow respects the new place.
struct WindowCase {
    const char* name;
    // A factory and not a widget, because the table is filled before main runs, and a QWidget may
    // only be created once a QApplication exists.
    std::function<std::unique_ptr<QWidget>()> make;
    const char* caption;
    int left, top, width, height;  // client size in 96-dpi pixels
    bool fixedSize;
    Qt::WindowType kind;
};

// Gives all the forms one function type that fits WindowCase::make. Deleting through QWidget works
// because its destructor is virtual.
template <class Form>
std::unique_ptr<QWidget> make() {
    return std::make_unique<Form>();
}

// Form4's size is given for the whole window; its client is what is left
// inside a sizeable tool-window frame.
const WindowCase kWindows[] = {
    {"Form2", make<TForm2>, "Info", 306, 265, 252, 48, true, Qt::Tool},
    {"Form3", make<TForm3>, "Dodatkowe", 281, 162, 276, 318, true, Qt::Window},
    {"Form4", make<TForm4>, "Ostrzeżenie", 332, 265, 188, 60, false, Qt::Tool},
    {"Form5", make<TForm5>, "O programie", 272, 208, 289, 151, true, Qt::Dialog},
    {"Form6", make<TForm6>, "Ostrzeżenie", 329, 270, 192, 60, true, Qt::Tool},
    {"Form7", make<TForm7>, "Pomoc", 297, 201, 247, 251, true, Qt::Tool},
};

// The result becomes part of the test's name, so the table's names must be unique and hold only
// letters, digits or underscores.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

class SecondaryWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SecondaryWindow, CreatedHiddenWithItsCaptionSizeAndBorder) {
    const WindowCase& c = GetParam();
    auto window = c.make();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->objectName(), QString::fromLatin1(c.name));
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
    // QWidget::size() leaves out the frame, so this compares the client area.
    EXPECT_EQ(window->size(), QSize(scaled(c.width), scaled(c.height)));
    EXPECT_EQ(window->windowType(), c.kind);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // A window is fixed when its minimum and maximum size are equal. Form4 is the one row that
    // expects them to differ.
    EXPECT_EQ(window->minimumSize() == window->maximumSize(), c.fixedSize);
    // A secondary window never keeps the program alive by itself.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    // With this attribute set, close() would delete a window that the unique_ptr still owns.
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_P(SecondaryWindow, OpensAtItsPlace) {
    const WindowCase& c = GetParam();
    auto window = c.make();
    window->show();
    ASSERT_TRUE(pumpUntil([&] { return window->isVisible(); }));
    // frameGeometry() includes the title bar and border, so left and top in the table mean the
    // outer corner, unlike width and height.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(scaled(c.left), scaled(c.top)));
    window->hide();
}

TEST_P(SecondaryWindow, CloseHidesAndShowingAgainKeepsThePlace) {
    auto window = GetParam().make();
    // A QPointer turns null when its object is destroyed, so the test can ask whether the window
    // survived without touching a dangling pointer.
    QPointer<QWidget> alive(window.get());
    window->show();
    ASSERT_TRUE(pumpUntil([&] { return window->isVisible(); }));
    const QPoint movedTo = window->pos() + QPoint(17, 23);
    window->move(movedTo);  // the user moved it
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(pumpUntil([&] { return !window->isVisible(); }));
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());  // hidden, not destroyed
    showWindow(window.get());
    ASSERT_TRUE(pumpUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->pos(), movedTo);
    window->hide();
}

TEST_P(SecondaryWindow, ShowingAVisibleWindowLeavesItAlone) {
    auto window = GetParam().make();
    auto other = std::make_unique<QWidget>();
    showWindow(window.get());
    ASSERT_TRUE(pumpUntil([&] { return window->isVisible(); }));
    const QPoint movedTo = window->pos() + QPoint(-11, 9);
    window->move(movedTo);
    other->show();
    other->activateWindow();
    // The result is not checked here. If the other window never becomes active, the comparison at
    // the end fails.
    pumpUntil([&] { return QApplication::activeWindow() == other.get(); }, 2000);
    showWindow(window.get());
    QApplication::processEvents();
    EXPECT_EQ(window->pos(), movedTo);
    EXPECT_EQ(QApplication::activeWindow(), other.get());  // not brought forward
    window->hide();
    other->hide();
}

// Four tests over six rows give 24 cases, named like Forms/SecondaryWindow.OpensAtItsPlace/Form3.
INSTANTIATE_TEST_SUITE_P(Forms, SecondaryWindow, ::testing::ValuesIn(kWindows),
                         caseName<WindowCase>);

// The notices centre captions whose leading blanks push the words right of
// the exclamation picture; the blanks must reach the panel untouched.
TEST(Notices, PanelCaptionsKeepTheirBlanks) {
    TForm4 noData;
    TForm6 noDevice;
    EXPECT_EQ(noData.Panel1->caption(), QStringLiteral("      Brak danych "));
    EXPECT_EQ(noDevice.Panel1->caption(), QStringLiteral("        Brak układu"));
    for (const FramedPanel* panel : {noData.Panel1, noDevice.Panel1}) {
        EXPECT_EQ(panel->faceColor(), QColor(192, 192, 192));
        EXPECT_EQ(panel->frameWidth(), 4);
        EXPECT_TRUE(panel->font().bold());
    }
    EXPECT_EQ(noData.Image1->geometry(), scaledRect(24, 8, 33, 33));
    EXPECT_EQ(noDevice.Image1->geometry(), scaledRect(32, 16, 33, 33));
    EXPECT_FALSE(noData.Image1->pixmap().isNull());
    // The picture is drawn at its own size and not stretched to the label.
    EXPECT_FALSE(noData.Image1->hasScaledContents());
}

TEST(Notices, CaptionDrawnRightOfThePicture) {
    // Paint the notice and find the first dark text pixel: the words must
    // start to the right of the picture, which the blanks ensure.
    TForm6 noDevice;
    // Hidden so that its own dark pixels do not count as text. Its geometry stays readable.
    noDevice.Image1->hide();
    const QImage image = noDevice.Panel1->grab().toImage();
    const int pictureRight = noDevice.Image1->geometry().right();
    // The image width stands for no ink found. If nothing dark is drawn, the last check fails
    // instead of the test passing on a blank panel.
    int firstInk = image.width();
    // Six columns are skipped at either side to keep the panel's border out of the search. The
    // face is grey 192, far above the threshold of 60.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 6; x < image.width() - 6; ++x)
            if (qGray(image.pixel(x, y)) < 60) firstInk = std::min(firstInk, x);
    EXPECT_GT(firstInk, pictureRight);
    EXPECT_LT(firstInk, image.width());
}

TEST(AboutWindow, ShowsNameAndVersionRightOfThePicture) {
    TForm5 about;
    EXPECT_EQ(about.Label1->text(), QStringLiteral("Velquist"));
    EXPECT_EQ(about.Label2->text(), QStringLiteral("v 2.5.22.03.04"));
    EXPECT_FALSE(about.Label3->text().isEmpty());
    EXPECT_FALSE(about.Label4->text().isEmpty());
    EXPECT_EQ(about.Label4->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_GT(about.Label1->x(), about.Image1->geometry().right());
    EXPECT_LT(about.Label1->y(), about.Label2->y());
    // Every label fits inside the window.
    for (const QLabel* label : {about.Label1, about.Label2, about.Label3, about.Label4})
        EXPECT_LE(label->geometry().right(), about.width() - 2)
            << label->objectName().toStdString();
    EXPECT_EQ(about.Panel1->frameWidth(), 2);
}

}  // namespace
}  // namespace kalorvis
