// The archive window from the main window: the report pane's context menu
// and Ctrl+H, also while the pane has the focus; the archive opened only
// then.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/archive_access.h"
#include "app/archive_window.h"
#include "app/log_view_actions.h"
#include "app/report_pane.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

class MainWindowArchiveTest : public MainWindowTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        createWindows();
        form1().logViewActions().setArchiveAccess(&access_);
    }
    LogViewActions& actions() { return form1().logViewActions(); }

    QTemporaryDir dir_;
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
    ASSERT_TRUE(pumpUntil([&] { return form1().isActiveWindow(); }));
    form1().reportPane().setFocus();
    ASSERT_TRUE(pumpUntil([&] { return form1().reportPane().hasFocus(); }));
    EXPECT_FALSE(QFile::exists(path_));

    QTest::keyClick(&form1().reportPane(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_NE(actions().archiveWindow(), nullptr);
    EXPECT_EQ(actions().archiveWindow()->windowTitle(), QStringLiteral("Archiwum pomiarów"));
    EXPECT_TRUE(actions().archiveWindow()->isVisible());
    EXPECT_TRUE(QFile::exists(path_));
    EXPECT_TRUE(actions().archiveWindow()->errorText().isEmpty());
    form1().hide();
}

}  // namespace
}  // namespace kalorvis::testing_support
