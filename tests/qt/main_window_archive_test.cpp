// The archive window from the main window: the report pane's context menu
// and Ctrl+H, also while the pane has the focus; the archive opened only
// then.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/archive/archive_access.h"
#include "app/archive/archive_window.h"
#include "app/archive/archive_window_host.h"
#include "app/recorder/log_view_actions.h"
#include "app/recorder/report_pane.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

// Gives the program's archive host an access object pointing into a temporary folder, then reaches
// the archive window through the report pane. One test looks for the action in the context menu
// and in the main window's own actions. The other presses Ctrl+H in the focused pane and checks
// that the database file appears only then.
class MainWindowArchiveTest : public MainWindowTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        createWindows();
        program_->archiveWindows().setArchiveAccess(&access_);
    }
    ArchiveWindowHost& actions() { return program_->archiveWindows(); }

    QTemporaryDir dir_;
    // The subfolder does not exist in the new temporary folder, so opening the archive has to
    // create it too. The members are initialized in the order they are declared, and each one uses
    // the one before.
    QString path_ = dir_.filePath(QStringLiteral("kalorvis/archive.sqlite3"));
    ArchiveAccess access_{path_.toStdString()};
};

TEST_F(MainWindowArchiveTest, ContextMenuOffersTheArchiveWithCtrlH) {
    const QList<QAction*>& menu = form1().reportPane().contextActions();
    const auto found = std::find_if(menu.begin(), menu.end(), [](const QAction* a) {
        return a->text() == QStringLiteral("Archiwum pomiarów...");
    });
    ASSERT_NE(found, menu.end());
    EXPECT_EQ((*found)->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    EXPECT_TRUE(form1().actions().contains(*found));
}

TEST_F(MainWindowArchiveTest, CtrlHOpensTheWindowAndOnlyThenTheArchive) {
    form1().show();
    QApplication::setActiveWindow(&form1());
    // A widget has the keyboard focus only in an active window, so activation must come before the
    // focus check.
    ASSERT_TRUE(pumpUntil([&] { return form1().isActiveWindow(); }));
    form1().reportPane().setFocus();
    ASSERT_TRUE(pumpUntil([&] { return form1().reportPane().hasFocus(); }));
    // Handing over the access and showing the main window must not have created the file.
    EXPECT_FALSE(QFile::exists(path_));

    QTest::keyClick(&form1().reportPane(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_NE(actions().window(), nullptr);
    EXPECT_EQ(actions().window()->windowTitle(), QStringLiteral("Archiwum pomiarów"));
    EXPECT_TRUE(actions().window()->isVisible());
    EXPECT_TRUE(QFile::exists(path_));
    EXPECT_TRUE(actions().window()->errorText().isEmpty());
    form1().hide();
}

}  // namespace
}  // namespace kalorvis::testing_support
