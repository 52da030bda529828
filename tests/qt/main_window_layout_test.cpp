// The window set and the main window's fixed layout: captions, places,
// controls with their hints, tab order and what a resize moves.

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

#include "app/recorder/form2_busy.h"
#include "app/recorder/form3_statistics.h"
#include "app/recorder/form4_no_data.h"
#include "app/recorder/form5_about.h"
#include "app/recorder/form6_no_device.h"
#include "app/recorder/form7_help.h"
#include "app/recorder/report_pane.h"
#include "app/shared/window_layout.h"
#include "platform/widgets/vr_matrix.h"
#include "platform/widgets/vr_meter.h"
#include "platform/widgets/vr_user_led.h"
#include "tests/qt/main_window_fixture.h"

namespace kalorvis::testing_support {
namespace {

// Tests reach the controls through control(), which searches below form1 by object name, at any
// depth, so a button on Panel1 is found as readily as one placed directly on the form. Expected
// places are written in 96-dpi pixels and pass through scaled() or scaledRect() before they are
// compared.
class MainWindowLayoutTest : public MainWindowTest {
  protected:
    void SetUp() override { createWindows(); }

    // T narrows the search: with the default QWidget the name alone decides, while with ReportPane
    // or VrMeter a widget of another class under that name counts as missing. A miss records a
    // failure without ending the test, and the caller then gets null.
    template <typename T = QWidget>
    T* control(const char* name) {
        T* found = form1().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(MainWindowLayoutTest, SevenWindowsStartHiddenWithTheirCaptions) {
    // Captions are compared as UTF-8 bytes, the encoding toStdString() gives, so the Polish
    // letters in these literals have to match exactly.
    const struct {
        QWidget* window;
        const char* caption;
    } windows[] = {
        {&form1(), "Kalorvis v1.2"},         {&program_->form2(), "Info"},
        {&program_->form3(), "Dodatkowe"},   {&program_->form4(), "Ostrzeżenie"},
        {&program_->form5(), "O programie"}, {&program_->form6(), "Ostrzeżenie"},
        {&program_->form7(), "Pomoc"},
    };
    for (const auto& w : windows) {
        EXPECT_EQ(w.window->windowTitle().toStdString(), w.caption);
        EXPECT_FALSE(w.window->isVisible()) << w.caption;
        // Holds only for a top-level widget; a form embedded in another window would fail here
        // even though it is hidden.
        EXPECT_TRUE(w.window->isWindow()) << w.caption;
    }
    // The program's title is a text separate from form1's caption, so it is still empty while the
    // caption is already set.
    EXPECT_EQ(program_->title().text(), "");
}

TEST_F(MainWindowLayoutTest, MainWindowClientAreaAndPlace) {
    // size() leaves out the window frame. The window is not shown in this test, so no window
    // manager has had the chance to move or resize it.
    EXPECT_EQ(form1().size(), QSize(scaled(475), scaled(281)));
    EXPECT_EQ(form1().pos(), QPoint(scaled(183), scaled(156)));
}

TEST_F(MainWindowLayoutTest, ControlsAtTheirPlacesWithTheirHints) {
    // Places in 96-dpi pixels, relative to the named parent.
    const struct {
        const char* name;
        // Checked because the place only has meaning within the direct parent: BitBtn8 belongs to
        // Form1, although at x 120 it stands between BitBtn1 (96) and BitBtn2 (144), which are on
        // Panel1.
        const char* parent;
        QRect place;
        // Compared to the last space: the trailing blank in "Zapisz raport " and the double one in
        // "Odczytaj  temperaturę" are part of the expected text.
        const char* hint;
    } controls[] = {
        {"BitBtn5", "Panel1", {8, 8, 25, 25}, "Otwórz raport"},
        {"BitBtn4", "Panel1", {32, 8, 25, 25}, "Zapisz raport "},
        {"BitBtn9", "Panel1", {56, 8, 25, 25}, "Wyczyść ekran"},
        {"BitBtn1", "Panel1", {96, 8, 25, 25}, "Odczytaj  temperaturę"},
        {"BitBtn8", "Form1", {120, 8, 25, 25}, "Odczytaj temperaturę cyklicznie"},
        {"BitBtn2", "Panel1", {144, 8, 25, 25}, "Pobierz dane z rejestratora "},
        {"BitBtn10", "Panel1", {168, 8, 25, 25}, "Dodatkowe"},
        {"BitBtn7", "Panel1", {208, 8, 25, 25}, "O programie"},
        {"BitBtn6", "Panel1", {232, 8, 25, 25}, "Pomoc"},
        {"BitBtn3", "Panel1", {280, 8, 25, 25}, "Zamknij"},
        {"Wyswgodz", "Panel1", {312, 8, 136, 30}, ""},
        {"GroupBox1", "Form1", {8, 48, 249, 73}, ""},
        {"Wysw", "GroupBox1", {32, 24, 184, 30}, ""},
        {"Meter", "Form1", {8, 136, 249, 97}, ""},
        {"Led1", "Form1", {8, 248, 20, 10}, "Cykliczny odczyt temperatury"},
        {"Memo1", "Form1", {280, 48, 185, 233}, "Zapisane przez rejestrator temperatury"},
    };
    for (const auto& c : controls) {
        QWidget* widget = control(c.name);
        // control() has already recorded the failure; going on lets the remaining rows be checked
        // in the same run.
        if (!widget) continue;
        EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), c.parent) << c.name;
        EXPECT_EQ(widget->geometry(),
                  scaledRect(c.place.x(), c.place.y(), c.place.width(), c.place.height()))
            << c.name;
        EXPECT_EQ(widget->toolTip().toStdString(), c.hint) << c.name;
        // The buttons show an icon and no words, which leaves the hint as their only text.
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_TRUE(button->text().isEmpty()) << c.name;
            EXPECT_FALSE(button->icon().isNull()) << c.name;
        }
    }
    auto* panel = control("Panel1");
    ASSERT_NE(panel, nullptr);
    // The strip spans the whole form, so its width is taken from the form and not from a number of
    // its own.
    EXPECT_EQ(panel->geometry(), QRect(0, 0, form1().width(), scaled(41)));
    EXPECT_TRUE(control<QGroupBox>("GroupBox1")->title().isEmpty());
}

TEST_F(MainWindowLayoutTest, DisplaysStartDarkAndThePaneHoldsOneEmptyLine) {
    auto* pane = control<ReportPane>("Memo1");
    ASSERT_NE(pane, nullptr);
    // An untouched pane reads back as one line ending, not as an empty string.
    EXPECT_EQ(pane->paneText(), "\r\n");
    EXPECT_FALSE(pane->isReadOnly());
    EXPECT_EQ(pane->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(control<VrMatrix>("Wysw")->text().isEmpty());
    EXPECT_TRUE(control<VrMatrix>("Wyswgodz")->text().isEmpty());
    EXPECT_EQ(control<VrMeter>("Meter")->position(), 0);
    EXPECT_FALSE(control<VrUserLed>("Led1")->active());
}

TEST_F(MainWindowLayoutTest, TabGoesThroughThePaneAndTheButtonsInOrder) {
    // Memo1 stands at both ends so that the last pair, BitBtn8 to Memo1, checks the wrap-around:
    // 12 names give 11 steps.
    const char* order[] = {"Memo1",   "BitBtn1", "BitBtn2", "BitBtn3",  "BitBtn4", "BitBtn5",
                           "BitBtn6", "BitBtn7", "BitBtn9", "BitBtn10", "BitBtn8", "Memo1"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget* from = control(order[i]);
        ASSERT_NE(from, nullptr);
        // nextInFocusChain may pass widgets that take no focus; skip them.
        QWidget* next = from->nextInFocusChain();
        // The focus chain is a ring, so coming back to the start ends the walk when nothing else
        // takes Tab. Testing the TabFocus bit also accepts StrongFocus and passes over widgets
        // that take focus by click alone.
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next->objectName().toStdString(), order[i + 1]) << "after " << order[i];
    }
}

TEST_F(MainWindowLayoutTest, FocusStartsOnTheReportPane) {
    form1().show();
    QApplication::setActiveWindow(&form1());
    QCoreApplication::processEvents();
    // The window's own focusWidget() names the child that holds or will get the focus, so the
    // check does not depend on the desktop really activating the window.
    EXPECT_EQ(form1().focusWidget(), control("Memo1"));
    form1().hide();
}

TEST_F(MainWindowLayoutTest, ResizingMovesOnlyTheToolbarStripsWidth) {
    form1().show();
    QCoreApplication::processEvents();
    const char* fixed[] = {"BitBtn5",  "BitBtn4", "BitBtn9", "BitBtn1", "BitBtn8",  "BitBtn2",
                           "BitBtn10", "BitBtn7", "BitBtn6", "BitBtn3", "Wyswgodz", "GroupBox1",
                           "Wysw",     "Meter",   "Led1",    "Memo1"};
    // Taken after the first show, so the rectangles already include whatever showing the window
    // does to the layout.
    std::vector<std::pair<QWidget*, QRect>> before;
    for (const char* name : fixed) before.emplace_back(control(name), control(name)->geometry());

    // One size above the normal 475 by 281 and one below it. At 300 wide, Memo1, which ends at 280
    // + 185 = 465, reaches past the edge and must still keep its place.
    for (QSize size : {QSize(700, 500), QSize(300, 200)}) {
        form1().resize(scaled(size.width()), scaled(size.height()));
        QCoreApplication::processEvents();
        EXPECT_EQ(control("Panel1")->geometry(), QRect(0, 0, form1().width(), scaled(41)));
        for (const auto& [widget, rect] : before)
            EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();
    }
    form1().hide();
}

}  // namespace
}  // namespace kalorvis::testing_support
