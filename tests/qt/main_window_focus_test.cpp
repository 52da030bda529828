// Keyboard focus in the main window: the report pane first, then the buttons
// in their order, with Tab forward and Shift+Tab back. Tab in the pane moves
// the focus on and types nothing into the report.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "app/recorder/report_pane.h"
#include "tests/qt/main_window_fixture.h"

namespace kalorvis::testing_support {
namespace {

const char* const kTabOrder[] = {"Memo1",   "BitBtn1", "BitBtn2", "BitBtn3",  "BitBtn4", "BitBtn5",
                                 "BitBtn6", "BitBtn7", "BitBtn9", "BitBtn10", "BitBtn8"};

class MainWindowFocusTest : public MainWindowTest {
  protected:
    void SetUp() override {
        createWindows();
        form1().show();
        form1().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form1()));
    }
    QString focused() const {
        QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("<none>");
    }
    // Presses the key where the focus is, as the keyboard does.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
};

TEST_F(MainWindowFocusTest, TabGoesRoundTheWindowInItsOrderAndTypesNothing) {
    form1().reportPane().setPaneText("report\r\n");
    ASSERT_EQ(focused(), "Memo1");  // the first in the order when the window opens
    const int count = static_cast<int>(std::size(kTabOrder));
    for (int step = 1; step <= count; ++step) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), kTabOrder[step % count]) << "after " << step << " Tab presses";
    }
    EXPECT_EQ(form1().reportPane().paneText(), "report\r\n");
}

TEST_F(MainWindowFocusTest, ShiftTabGoesBack) {
    ASSERT_EQ(focused(), "Memo1");
    const int count = static_cast<int>(std::size(kTabOrder));
    for (int step = 1; step <= count; ++step) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), kTabOrder[(count - step) % count])
            << "after " << step << " Shift+Tab presses";
    }
    EXPECT_EQ(form1().reportPane().paneText(), "\r\n");
}

}  // namespace
}  // namespace kalorvis::testing_support
