// The report pane's chart and CSV export, from the main window: the context
// menu's actions and their shortcuts, the notice for a pane without samples,
// the chart following the pane, the CSV file written.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/recorder/chart_widget.h"
#include "app/recorder/chart_window.h"
#include "app/recorder/log_view_actions.h"
#include "app/recorder/report_pane.h"
#include "app/shared/timing.h"
#include "report/report_file.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/cold_room_log.h"
#include "tests/support/log_state.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

// The worked example of the report: 6 October, four rows from 9.40.
const std::string kExampleHeader =
    "Data pobrania: \r\n07 październik 2024\r\n  \r\nData rozpoczecia rejestracji: \r\n"
    "6 październik 2024\r\n  \r\n"
    "    ----------------------------------------------\r\n"
    "    |  Godzina   |   Temperatura   |\r\n"
    "    ----------------------------------------------\r\n";
// The rows cover hours of one and two digits, a whole number without decimals and a value below
// zero. Later checks count on these four samples and on their order.
const std::string kExampleReport = kExampleHeader +
                                   "         9.40                 21,5 °C\r\n"
                                   "         9.50                 21,4 °C\r\n"
                                   "         10.00               21 °C\r\n"
                                   "         10.10               -0,5 °C\r\n";

// The file is opened without text mode, so line ends come back as written. The marker for a
// missing file matches no expected CSV and shows up in the failure message.
std::string fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

// One call of the notice callback, kept so that a test can compare both parts.
struct Notice {
    QString caption;
    QString text;
};

// Replaces the notice and the CSV file dialog with callbacks that record what they were given, so
// no test waits for a user. Tests fill the pane, trigger an action and then read the recorded
// notices, the proposed names, the chart window or the written file.
class MainWindowChartTest : public MainWindowTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        createWindows();
        actions().setNotice([this](const QString& caption, const QString& text) {
            notices_.push_back({caption, text});
        });
        actions().setCsvPathAsker([this](const QString& proposed) {
            proposedNames_.push_back(proposed);
            // The answer is read when the export asks for it, so a test can set it after SetUp.
            return csvAnswer_;
        });
    }
    void TearDown() override {
        // The pointer is null in tests that never opened a chart.
        if (ChartWindow* chart = actions().chartWindow()) chart->close();
    }

    ReportPane& pane() { return form1().reportPane(); }
    LogViewActions& actions() { return form1().logViewActions(); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    std::vector<Notice> notices_;
    std::vector<QString> proposedNames_;
    // No value means the dialog was cancelled, which is also the state at the start of each test.
    std::optional<std::string> csvAnswer_;
};

TEST_F(MainWindowChartTest, ContextMenuOffersBothWithTheirShortcuts) {
    const QList<QAction*>& menu = pane().contextActions();
    const struct {
        const char16_t* text;
        const char* shortcut;
    } expected[] = {{u"Wykres temperatury...", "Ctrl+G"}, {u"Eksportuj do CSV...", "Ctrl+E"}};
    for (const auto& e : expected) {
        const QString text = QString::fromUtf16(e.text);
        const auto found = std::find_if(menu.begin(), menu.end(),
                                        [&](const QAction* a) { return a->text() == text; });
        ASSERT_NE(found, menu.end()) << text.toStdString();
        EXPECT_EQ((*found)->shortcut(), QKeySequence(QString::fromLatin1(e.shortcut)));
        // Held by the window as well, so the shortcuts work wherever the focus is.
        EXPECT_TRUE(form1().actions().contains(*found));
    }
}

TEST_F(MainWindowChartTest, ChartOfThePanesReport) {
    pane().setPaneText(coldRoomPaneText());
    actions().chartAction()->trigger();
    ChartWindow* chart = actions().chartWindow();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    // One curve point for each of the cold room's 399 samples.
    EXPECT_EQ(chart->chart().curvePoints().size(), 399);
    EXPECT_TRUE(notices_.empty());
}

TEST_F(MainWindowChartTest, OpenedAgainItShowsThePanesCurrentReport) {
    pane().setPaneText(coldRoomPaneText());
    actions().showChart();
    ChartWindow* first = actions().chartWindow();
    ASSERT_NE(first, nullptr);

    pane().setPaneText(kExampleReport);
    actions().showChart();
    // The second call reuses the window instead of opening another beside it.
    EXPECT_EQ(actions().chartWindow(), first);
    ASSERT_EQ(first->chart().log().samples.size(), 4u);
    // An exact comparison works here because -0.5 has an exact binary form.
    EXPECT_EQ(first->chart().log().degrees[3], -0.5);
}

TEST_F(MainWindowChartTest, ShortcutsWorkWhileThePaneHasTheFocus) {
    form1().show();
    QApplication::setActiveWindow(&form1());
    ASSERT_TRUE(pumpUntil([&] { return form1().isActiveWindow(); }));
    pane().setFocus();
    // The keys are sent to the pane itself, so the test means something only once the pane really
    // has the focus.
    ASSERT_TRUE(pumpUntil([&] { return pane().hasFocus(); }));
    pane().setPaneText(kExampleReport);

    QTest::keyClick(&pane(), Qt::Key_E, Qt::ControlModifier);
    // No answer is set, so the export stops after proposing a name. That is enough to show that
    // the shortcut arrived.
    EXPECT_EQ(proposedNames_.size(), 1u);

    QTest::keyClick(&pane(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(actions().chartWindow(), nullptr);
    EXPECT_EQ(actions().chartWindow()->chart().log().samples.size(), 4u);
    // The keys did not reach the pane's text.
    EXPECT_EQ(pane().paneText(), kExampleReport);
    form1().hide();
}

// A pane text that yields no samples; the name becomes part of the test's name.
struct EmptyPaneCase {
    const char* name;
    std::string paneText;
};

// TEST_P needs a class that is both a test fixture and a source of parameters, so the chart
// fixture gains the second base here.
class NothingToShow : public MainWindowChartTest,
                      public ::testing::WithParamInterface<EmptyPaneCase> {};

TEST_P(NothingToShow, GivesTheNoticeAndNoWindowNorFile) {
    pane().setPaneText(GetParam().paneText);
    // A usable path is ready, so a missing file cannot be put down to a cancelled dialog.
    csvAnswer_ = path("never.csv").toStdString();

    actions().showChart();
    actions().exportCsv();

    // One notice from each call, in the order of the calls: the chart first, then the export.
    ASSERT_EQ(notices_.size(), 2u);
    EXPECT_EQ(notices_[0].caption, QStringLiteral("Wykres temperatury"));
    EXPECT_EQ(notices_[1].caption, QStringLiteral("Eksportuj do CSV"));
    for (const Notice& notice : notices_) EXPECT_EQ(notice.text, LogViewActions::kNoSamplesNotice);
    EXPECT_EQ(actions().chartWindow(), nullptr);
    EXPECT_TRUE(proposedNames_.empty());  // no dialog either
    EXPECT_FALSE(QFile::exists(path("never.csv")));
}

// The harder cases look partly like a report. StartMonthUnknown has a proper temperature row, but
// 13 names no month, so the row has no date to belong to. SomeoneElsesText contains a number with
// a decimal comma but no log.
INSTANTIATE_TEST_SUITE_P(
    Panes, NothingToShow,
    ::testing::Values(EmptyPaneCase{"Cleared", ""}, EmptyPaneCase{"Fresh", "\r\n"},
                      EmptyPaneCase{"OnlyTheHeader", kExampleHeader},
                      EmptyPaneCase{"StartMonthUnknown",
                                    "Data rozpoczecia rejestracji: \r\n6 13 2024\r\n"
                                    "         9.40                 21,5 °C\r\n"},
                      EmptyPaneCase{"SomeoneElsesText", "Lista zakupów:\r\nmleko 2,5 l\r\n"}),
    [](const ::testing::TestParamInfo<EmptyPaneCase>& p) { return p.param.name; });

TEST_F(MainWindowChartTest, ExportsThePanesLogAsCsv) {
    pane().setPaneText(kExampleReport);
    csvAnswer_ = path("pomiary.csv").toStdString();
    actions().exportCsv();
    ASSERT_EQ(proposedNames_.size(), 1u);
    // The name takes the day the recording started, 6 October, not the download date of 7 October
    // in the same header.
    EXPECT_EQ(proposedNames_[0], QStringLiteral("temperatura-2024-10-06.csv"));
    // 9.40 becomes 09:40 with the start date in front, decimal commas become points and the whole
    // number 21 gains no decimals.
    EXPECT_EQ(fileBytes(path("pomiary.csv")),
              "time,temperature_c\r\n"
              "2024-10-06T09:40,21.5\r\n"
              "2024-10-06T09:50,21.4\r\n"
              "2024-10-06T10:00,21\r\n"
              "2024-10-06T10:10,-0.5\r\n");
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(MainWindowChartTest, NameWithoutASuffixGetsCsv) {
    pane().setPaneText(kExampleReport);
    csvAnswer_ = path("pomiary").toStdString();
    actions().exportCsv();
    // The suffix is added before the file is created, so nothing is left under the bare name.
    EXPECT_FALSE(QFile::exists(path("pomiary")));
    EXPECT_TRUE(fileBytes(path("pomiary.csv")).starts_with("time,temperature_c\r\n"));
}

TEST_F(MainWindowChartTest, CancelledExportWritesNothing) {
    pane().setPaneText(kExampleReport);
    csvAnswer_.reset();
    actions().exportCsv();
    EXPECT_EQ(proposedNames_.size(), 1u);
    // The whole folder is checked, so a file under any other name would be noticed as well.
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(MainWindowChartTest, ExportThatCannotBeWrittenShowsTheErrorBox) {
    pane().setPaneText(kExampleReport);
    // The folder "missing" is never created, so creating the file must fail.
    csvAnswer_ = path("missing/pomiary.csv").toStdString();
    actions().exportCsv();
    ASSERT_EQ(errors_.texts.size(), 1u);
    // The message names the full path the user chose, then gives the reason on a second line.
    EXPECT_EQ(errors_.texts[0], "Cannot create file " + *csvAnswer_ + ".\n" +
                                    "Nie ma takiego folderu: wybierz folder, który istnieje.");
}

// A log downloaded while the dialog is open is the one written, as with the
// report's own save.
TEST_F(MainWindowChartTest, ExportWritesThePaneAsItIsWhenTheDialogIsConfirmed) {
    pane().setPaneText(kExampleReport);
    // Replaces the callback from SetUp with one that changes the pane before answering, as a
    // download would while the dialog is open.
    actions().setCsvPathAsker([this](const QString&) {
        pane().setPaneText(coldRoomPaneText());
        return std::optional<std::string>(path("latest.csv").toStdString());
    });
    actions().exportCsv();
    const std::string csv = fileBytes(path("latest.csv"));
    // One header line and 399 samples make 400 line ends. The four-row example present when the
    // export began would give five.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 400);
    EXPECT_TRUE(csv.starts_with("time,temperature_c\r\n2026-03-09T09:40,"));
}

// An open chart follows the pane: whatever puts another log into the pane
// redraws it, and a pane left without samples says so in its place.
TEST_F(MainWindowChartTest, AnOpenChartFollowsThePane) {
    pane().setPaneText(kExampleReport);
    actions().showChart();
    ChartWindow* window = actions().chartWindow();
    ASSERT_NE(window, nullptr);
    // The window must be visible, because a closed chart does not follow the pane.
    ASSERT_TRUE(pumpUntil([&] { return window->isVisible(); }));
    ASSERT_EQ(window->chart().log().samples.size(), 4u);

    // A new download: the cold room's 399 samples.
    DeviceState downloaded =
        logState(kColdRoomStartDay, 3, 9, 40, std::vector<std::int16_t>(399, 41));
    form1().showLogReport(downloaded);
    // The chart redraws some time after the pane changes, so the test waits for the new sample
    // count. The steps alternate between 399 and 4 samples, so an old chart cannot pass for the
    // new one.
    EXPECT_TRUE(pumpUntil([&] { return window->chart().log().samples.size() == 399u; }));
    EXPECT_TRUE(window->showsLog());

    // An opened file: the worked example again.
    saveReportFile(path("opened.txt").toStdString(), kExampleReport);  // as Windows-1250
    dialogs_.openAnswer = path("opened.txt").toStdString();
    form1().BitBtn5Click();
    EXPECT_TRUE(pumpUntil([&] { return window->chart().log().samples.size() == 4u; }));

    // A cleared pane: no chart of a log that is gone, and nothing to save.
    form1().BitBtn9Click();
    EXPECT_TRUE(pumpUntil([&] { return !window->showsLog(); }));
    auto* saveButton = window->findChild<QPushButton*>(QStringLiteral("saveImageButton"));
    ASSERT_NE(saveButton, nullptr);
    EXPECT_FALSE(saveButton->isEnabled());
    auto* noLog = window->findChild<QLabel*>(QStringLiteral("noLogLabel"));
    ASSERT_NE(noLog, nullptr);
    // isVisibleTo asks whether the label would show whenever its window does, so the window's own
    // state does not matter.
    EXPECT_TRUE(noLog->isVisibleTo(window));
    EXPECT_EQ(noLog->text(), ChartWindow::kNoLogText);

    // And back once the pane holds a log again.
    pane().setPaneText(kExampleReport);
    // The pane is filled directly this time, without a download or a file, and the chart still has
    // to follow.
    EXPECT_TRUE(pumpUntil([&] { return window->showsLog(); }));
    EXPECT_TRUE(saveButton->isEnabled());
    EXPECT_EQ(window->chart().log().samples.size(), 4u);
    EXPECT_TRUE(notices_.empty());
}

TEST_F(MainWindowChartTest, AClosedChartIsNotRedrawnBehindTheUsersBack) {
    pane().setPaneText(kExampleReport);
    actions().showChart();
    ChartWindow* window = actions().chartWindow();
    ASSERT_NE(window, nullptr);
    window->close();
    form1().BitBtn9Click();
    // That nothing happens cannot be polled for, so the test waits twice the chart's follow delay,
    // long enough for a pending redraw to run.
    widget_testing::pumpFor(2 * kChartFollowMs);
    EXPECT_FALSE(window->isVisible());
    // The closed window still holds the old log although the pane is now empty, which shows that
    // the change was not passed on.
    EXPECT_TRUE(window->showsLog());
    EXPECT_TRUE(notices_.empty());
}

}  // namespace
}  // namespace kalorvis::testing_support
