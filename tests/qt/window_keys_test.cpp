// The program's own windows and the keyboard: Escape closes the chart and the
// archive window, Enter on an excursion opens its acknowledgement, Tab leaves
// "Komentarz", "Potwierdź przekroczenie..." with nothing chosen says so; the
// archive window opens on the period that holds its data and its period
// buttons show the one shown; an import can be cancelled and stops with its
// window, every file in whole or not at all; the main window shows an alarm
// that is on; the report pane's menu offers "Ustawienia".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "app/archive/acknowledgement_dialog.h"
#include "app/archive/archive_access.h"
#include "app/archive/archive_chart_view.h"
#include "app/archive/archive_window.h"
#include "app/recorder/chart_window.h"
#include "app/recorder/form1_main_window.h"
#include "app/recorder/log_view_actions.h"
#include "app/recorder/report_pane.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/archive_fixtures.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpFor;
using widget_testing::pumpUntil;

// Archive times count minutes, so the last ten-minute row of a day, 23.50, lies at kDay - 10.
constexpr WallMinute kDay = 24 * 60;

// Focus checks need an active window. The ASSERT leaves only this helper, so a calling test
// records the failure but carries on.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A short write counts as failure too; the file is closed when the QFile goes out of scope.
bool writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// Ten-minute rows over days, a cold room with one warm half hour on the
// first day at 14.00.
std::vector<std::int32_t> days(int count) {
    // A day has 144 rows of ten minutes. Row 84 is minute 840, which is 14.00, so rows 84 to 86
    // hold 9.5 degrees and the others run from 4.0 to 4.4. The index runs on over the days, so
    // later days have no warm spell.
    std::vector<std::int32_t> tenths;
    for (int i = 0; i < count * 144; ++i) tenths.push_back(i >= 84 && i < 87 ? 95 : 40 + i % 5);
    return tenths;
}

// The member order matters: the path needs the directory, the access needs the path, and the
// window comes last so that it is destroyed before the access and the error box it was built with.
class ArchiveKeysTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The start line serves both as the file's name and as the date line of the report. The
    // Archive is local, so it is gone before the caller opens a window on the same database.
    void importDays(const char* startLine, int count) {
        Archive archive(path_.toStdString());
        archive.importReportFile(std::string(startLine) + ".txt",
                                 reportFileBytes(startLine, reportRows(0, 0, days(count))),
                                 1'730'000'000);
    }
    // The reference holds until the next open() or a reset of window_, since the fixture owns the
    // window. Data must be imported before this call for reload() to find it.
    ArchiveWindow& open() {
        window_ = std::make_unique<ArchiveWindow>(access_, errors_, LocaleInfo::polish());
        window_->reload();
        window_->resize(1100, 640);
        return *window_;
    }
    WallMinute minute(int year, int month, int day, int hour = 0, int min = 0) {
        return minutesSinceEpoch({year, month, day, hour, min});
    }

    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("archive.sqlite3"));
    ArchiveAccess access_{path_.toStdString()};
    RecordingErrorBox errors_;
    std::unique_ptr<ArchiveWindow> window_;
};

TEST_F(ArchiveKeysTest, OpensOnThePeriodThatHoldsTheData) {
    const struct {
        const char* what;
        int days;
        std::optional<ArchiveWindow::Preset> preset;
        WallMinute from;  // from the first day's 0.00
    } cases[] = {
        {"three days: all of them", 3, ArchiveWindow::Preset::All, 0},
        {"a month and a day: the last month", 31, ArchiveWindow::Preset::Month, kDay - 10},
    };
    for (const auto& c : cases) {
        // A directory for each case keeps the first case's days out of the second one's archive.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.sqlite3"));
        {
            Archive archive(path.toStdString());
            archive.importReportFile(
                "a.txt", reportFileBytes("1 marzec 2026", reportRows(0, 0, days(c.days))),
                1'730'000'000);
        }
        ArchiveAccess access(path.toStdString());
        ArchiveWindow window(access, errors_, LocaleInfo::polish());
        window.reload();
        const WallMinute first = minute(2026, 3, 1);
        EXPECT_EQ(window.shownPeriod().from, first + c.from) << c.what;
        EXPECT_EQ(window.shownPeriod().to, first + c.days * kDay - 10) << c.what;
        EXPECT_EQ(window.shownPreset(), c.preset) << c.what;
    }
}

TEST_F(ArchiveKeysTest, PeriodButtonsShowTheOneShownAndNoneAfterAZoom) {
    // Forty days are more than the 30-day month, so the window opens on the last month and the
    // week button has something to change.
    importDays("1 marzec 2026", 40);
    ArchiveWindow& window = open();
    EXPECT_EQ(window.shownPreset(), ArchiveWindow::Preset::Month);
    auto* week = window.findChild<QAbstractButton*>(QStringLiteral("weekButton"));
    auto* month = window.findChild<QAbstractButton*>(QStringLiteral("monthButton"));
    ASSERT_NE(week, nullptr);
    ASSERT_NE(month, nullptr);
    EXPECT_TRUE(week->isCheckable());
    EXPECT_TRUE(month->isChecked());
    week->click();
    EXPECT_TRUE(week->isChecked());
    EXPECT_FALSE(month->isChecked());
    EXPECT_EQ(window.shownPreset(), ArchiveWindow::Preset::Week);
    // A second click keeps it chosen.
    week->click();
    // A lone checkable button would switch itself off on a second click, leaving a period shown
    // with no button for it.
    EXPECT_TRUE(week->isChecked());
    // A zoom shows a span no button stands for.
    QTest::keyClick(&window.chart(), Qt::Key_Up);
    EXPECT_EQ(window.shownPreset(), std::nullopt);
    // Buttons that cannot be checked, such as the one that acknowledges, say nothing about the
    // period and are passed over.
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (b->isCheckable()) {
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
        }
    }
}

TEST_F(ArchiveKeysTest, EscapeClosesTheArchiveAndTheChartWindow) {
    importDays("1 marzec 2026", 2);
    ArchiveWindow& archive = open();
    showActive(archive);
    archive.excursionList().setFocus();
    // The key goes to the focused list and not to the window, so this also shows that a child
    // widget does not swallow Escape.
    QTest::keyClick(&archive.excursionList(), Qt::Key_Escape);
    EXPECT_FALSE(archive.isVisible());

    ChartWindow chart(errors_, LocaleInfo::polish());
    chart.showLog(makeLogChart({{{2026, 3, 9, 9, 40}, tenthsToTemperature(70)},
                                {{2026, 3, 9, 9, 50}, tenthsToTemperature(60)}},
                               ","));
    showActive(chart);
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_FALSE(chart.isVisible());
}

TEST_F(ArchiveKeysTest, AcknowledgeWithNothingChosenSaysSoAndEnterOnARowOpensTheForm) {
    importDays("1 marzec 2026", 2);
    ArchiveWindow& window = open();
    // Limits of 2.0 and 8.0 degrees leave only the three neighbouring rows at 9.5 outside, and
    // these join into one excursion.
    Limits limits;
    limits.lowerTenths = 20;
    limits.upperTenths = 80;
    window.setLimits(limits);
    window.showPreset(ArchiveWindow::Preset::All);
    ASSERT_EQ(window.shownExcursions().size(), 1u);
    int asked = 0;
    // Takes the place of the modal form, which would block the test. The empty answer stands for a
    // cancelled form, so the same excursion can be asked about again further down.
    window.setAcknowledgementAsker([&](const Excursion&) {
        ++asked;
        return std::optional<Acknowledgement>();
    });
    showActive(window);

    auto* button = window.findChild<QAbstractButton*>(QStringLiteral("acknowledgeButton"));
    ASSERT_NE(button, nullptr);
    // An invalid index clears the current row, so the test does not depend on whether the list
    // chose one by itself.
    window.excursionList().setCurrentIndex({});
    button->click();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(window.noteText().startsWith(QStringLiteral("Wybierz przekroczenie")))
        << window.noteText().toStdString();
    // Focus moves to the list, where the user can make the missing choice straight away.
    EXPECT_TRUE(window.excursionList().hasFocus());

    // Enter on the excursion: its form.
    const QModelIndex row = window.excursionList().model()->index(0, 0);
    window.excursionList().setCurrentIndex(row);
    EXPECT_TRUE(window.noteText().isEmpty()) << "a choice clears the note";
    QTest::keyClick(&window.excursionList(), Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    button->click();
    EXPECT_EQ(asked, 2);

    // No excursion in the period at all: said as such.
    window.setLimits({});
    // Brings the list up to date with the removed limits at once, so the click below sees a period
    // without excursions.
    window.refreshNow();
    button->click();
    EXPECT_EQ(window.noteText(),
              QStringLiteral("W pokazanym okresie nie ma przekroczeń do potwierdzenia."));
    EXPECT_EQ(asked, 2);
}

TEST(AcknowledgementKeys, TabLeavesTheCommentForTheNextField) {
    Excursion excursion;
    excursion.start = 29550800;
    excursion.end = 29550840;
    excursion.minutes = 40;
    excursion.extremeTenths = 95;
    excursion.limitTenths = 80;
    excursion.above = true;
    // Shows that the code below really ran to its end: an ASSERT inside the lambda leaves only the
    // lambda, not the test.
    bool checked = false;
    // Queued before the dialog exists, because askAcknowledgement blocks in an event loop of its
    // own; that loop then runs this code while the form is open.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* comment = dialog->findChild<QPlainTextEdit*>(QStringLiteral("comment"));
        auto* action = dialog->findChild<QLineEdit*>(QStringLiteral("action"));
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("drzwi"));
        QTest::keyClick(comment, Qt::Key_Tab);
        // A QPlainTextEdit takes Tab as a character by default, so unchanged text proves that the
        // key moved the focus instead.
        EXPECT_EQ(comment->toPlainText(), QStringLiteral("drzwi"));
        // The dialog's focus (the window need not be the active one).
        EXPECT_EQ(dialog->focusWidget(), action);
        QTest::keyClick(action, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(dialog->focusWidget(), comment);
        checked = true;
        // Ends the dialog's event loop, so askAcknowledgement returns, with no acknowledgement.
        dialog->reject();
    });
    EXPECT_FALSE(askAcknowledgement(nullptr, excursion, nullptr, ","));
    EXPECT_TRUE(checked);
}

TEST_F(ArchiveKeysTest, AnImportCancelledOrClosedLeavesEachFileWholeOrAbsent) {
    // A day in 2026, outside the range of the files below, so it cannot be mistaken for one of
    // theirs.
    importDays("1 marzec 2026", 1);
    // Many files, so the import is still running when it is cancelled.
    constexpr int kFiles = 60;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        // File i holds the single day i days after 1 January 2025, up to 1 March for file 59. No
        // two files share a day, so each day's sample count tells the fate of one file.
        const SampleTime day = timeAtMinutes(minute(2025, 1, 1) + i * kDay);
        const QString name = dir_.filePath(QStringLiteral("raport-%1.txt").arg(i));
        ASSERT_TRUE(writeFile(
            name, reportFileBytes(std::to_string(day.day) + " " + std::to_string(day.month) + " " +
                                      std::to_string(day.year),
                                  reportRows(0, 0, days(1)))));
        files << name;
    }
    // The second pass imports the same files into the same archive, where some may already be in
    // from the first. The count of 144 at the end therefore also shows that a repeated import does
    // not double a day.
    for (const bool byClosing : {false, true}) {
        ArchiveWindow& window = open();
        showActive(window);
        window.importFiles(files);
        auto* cancel = window.findChild<QAbstractButton*>(QStringLiteral("cancelImportButton"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isVisible());
        if (byClosing) {
            window.close();
        } else {
            cancel->click();
        }
        // Cancelling only asks the import to stop, so the test waits for it to end. The window
        // object outlives close(), as the fixture still owns it, and can be asked after closing
        // too.
        ASSERT_TRUE(pumpUntil([&] { return !window.importRunning(); }, 60000));
        pumpFor(20);
        EXPECT_FALSE(cancel->isVisible());
        // One line per file taken; the files left out are counted.
        QListWidget& results = window.importResults();
        // Counts the leading lines that name a file. If 7 files were taken, there are 8 lines, and
        // the last one says that 53 of 60 were not imported.
        int taken = 0;
        while (taken < results.count() &&
               results.item(taken)->text().contains(QStringLiteral("raport-"))) {
            ++taken;
        }
        // How far the import gets depends on the machine's speed, so any number of files is
        // accepted, even all of them; only the report has to agree with it.
        if (taken < kFiles) {
            ASSERT_EQ(results.count(), taken + 1);
            EXPECT_EQ(results.item(taken)->text(),
                      QStringLiteral("Import przerwany: nie zaimportowano plików: %1 z %2.")
                          .arg(kFiles - taken)
                          .arg(kFiles));
        } else {
            EXPECT_EQ(results.count(), kFiles) << "all in before the cancel came";
        }
        // Destroys this pass's window now, before the next pass or the check below opens the
        // archive.
        window_.reset();
    }
    // Each file's day is in whole (144 samples) or not at all.
    const Archive archive(path_.toStdString());
    for (int i = 0; i < kFiles; ++i) {
        const WallMinute first = minute(2025, 1, 1) + i * kDay;
        // The span includes both ends: 0.00 to 23.50 in steps of ten minutes is 1430 / 10 + 1 =
        // 144 samples.
        const auto samples = archive.samples({first, first + kDay - 10});
        EXPECT_TRUE(samples.empty() || samples.size() == 144u) << i << ": " << samples.size();
    }
}

class MainWindowKeysTest : public MainWindowTest {};

TEST_F(MainWindowKeysTest, AnAlarmShowsBesideTheLedAndGoes) {
    createWindows();
    EXPECT_TRUE(form1().alarmText().isEmpty());
    auto* line = form1().findChild<QLabel*>(QStringLiteral("alarmLine"));
    ASSERT_NE(line, nullptr);
    // isHidden() reads the label's own state, whereas isVisible() would also depend on its window
    // being shown.
    EXPECT_TRUE(line->isHidden());
    const QString text =
        QStringLiteral("Chłodnia: 9,1 °C, powyżej górnej granicy 8,0 °C od 05:30.");
    form1().showAlarm(text);
    EXPECT_EQ(form1().alarmText(), text);
    // In the window's free corner: right of Led1, under the meter, left of the pane.
    const QRect free = line->geometry();
    EXPECT_GE(free.left(), form1().findChild<QWidget*>(QStringLiteral("Led1"))->geometry().right());
    EXPECT_GE(free.top(),
              form1().findChild<QWidget*>(QStringLiteral("Meter"))->geometry().bottom());
    EXPECT_LT(free.right(), form1().reportPane().geometry().left());
    EXPECT_LE(free.bottom(), form1().height());
    // An empty text is the signal that the alarm is over; it hides the label as well as clearing
    // it.
    form1().showAlarm({});
    EXPECT_TRUE(form1().alarmText().isEmpty());
    EXPECT_TRUE(line->isHidden());
}

TEST_F(MainWindowKeysTest, ThePanesMenuOffersTheSettings) {
    createWindows();
    const QList<QAction*>& menu = form1().reportPane().contextActions();
    const auto found = std::find_if(menu.begin(), menu.end(), [](const QAction* a) {
        return a->text() == QStringLiteral("Ustawienia...");
    });
    // Must stop the test here, since the end iterator cannot be dereferenced below.
    ASSERT_NE(found, menu.end());
    (*found)->trigger();
    QWidget* settings = nullptr;
    // The action returns with its window still open, so the window is looked up by title; the
    // visibility check skips a hidden one of the same name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Ustawienia")) settings = w;
    }
    ASSERT_NE(settings, nullptr);
    // Left open, it would still be among the top-level windows when later tests run.
    settings->close();
}

}  // namespace
}  // namespace kalorvis::testing_support
