/*
 * Turns the report pane's text into a chart window or a CSV file, and makes the actions that start
 * these and those that call openers set by the program. Samples are read afresh from the pane for
 * each chart or export, so hand edits count. While the chart is visible, an edit starts a one-shot
 * timer, and its timeout redraws the chart. The pane comes through a function called only when its
 * text is needed, so it can be made late; followEditsOf must then be called for it, or the chart
 * ignores its edits.
 */
#include "app/recorder/log_view_actions.h"

#include <QAction>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "app/recorder/chart_widget.h"
#include "app/recorder/chart_window.h"
#include "app/recorder/report_pane.h"
#include "app/shared/error_box.h"
#include "app/shared/screen_fit.h"
#include "app/shared/timing.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "report/csv_export.h"
#include "report/file_suffix.h"
#include "report/report_file.h"

namespace kalorvis {

const QString LogViewActions::kNoSamplesNotice =
    QStringLiteral("Brak danych: w raporcie nie ma pomiarów z datą i godziną.");

namespace {

const QString kChartCaption = QStringLiteral("Wykres temperatury");
const QString kCsvCaption = QStringLiteral("Eksportuj do CSV");

QAction* makeAction(const QString& text, const QKeySequence& shortcut, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setShortcut(shortcut);
    // Works wherever the focus is in the main window, the report pane included.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// "temperatura-2026-03-09.csv": the day the log starts.
QString proposedCsvName(const std::vector<DatedSample>& samples) {
    // The list must not be empty, as front() would then be undefined; exportCsv returns before
    // calling this when there are no samples.
    const SampleTime& t = samples.front().time;
    // A name with a four-digit year takes 26 characters and the closing zero.
    char name[48];
    std::snprintf(name, sizeof name, "temperatura-%04d-%02d-%02d.csv", t.year, t.month, t.day);
    return QString::fromLatin1(name);
}

}  // namespace

// The pane function is only stored here, not called, so making the actions does not make the pane.
LogViewActions::LogViewActions(std::function<ReportPane&()> pane, ErrorBox& errorBox,
                               LocaleInfo locale, QWidget* window)
    : QObject(window),
      pane_(std::move(pane)),
      errorBox_(errorBox),
      locale_(std::move(locale)),
      window_(window),
      csvDialog_(csvSaveDialog(QStringLiteral("CsvSaveDialog"), kCsvCaption)) {
    chartAction_ = makeAction(QStringLiteral("Wykres temperatury..."),
                              QKeySequence(Qt::CTRL | Qt::Key_G), this);
    chartAction_->setObjectName(QStringLiteral("chartAction"));
    csvAction_ =
        makeAction(QStringLiteral("Eksportuj do CSV..."), QKeySequence(Qt::CTRL | Qt::Key_E), this);
    csvAction_->setObjectName(QStringLiteral("csvAction"));
    archiveAction_ = makeAction(QStringLiteral("Archiwum pomiarów..."),
                                QKeySequence(Qt::CTRL | Qt::Key_H), this);
    archiveAction_->setObjectName(QStringLiteral("archiveAction"));
    connect(archiveAction_, &QAction::triggered, this, [this] {
        // Tested at each trigger, so the opener may be set after construction; until then the
        // action does nothing.
        if (openArchive_) openArchive_();
    });
    settingsAction_ = new QAction(QStringLiteral("Ustawienia..."), this);
    settingsAction_->setObjectName(QStringLiteral("settingsAction"));
    connect(settingsAction_, &QAction::triggered, this, [this] {
        if (openSettings_) openSettings_();
    });
    roomsAction_ = new QAction(QStringLiteral("Pomieszczenia..."), this);
    roomsAction_->setObjectName(QStringLiteral("roomsAction"));
    // Stays hidden until setRoomsOpener is given a function.
    roomsAction_->setVisible(false);
    connect(roomsAction_, &QAction::triggered, this, [this] {
        if (openRooms_) openRooms_();
    });
    connect(chartAction_, &QAction::triggered, this, [this] { showChart(); });
    connect(csvAction_, &QAction::triggered, this, [this] { exportCsv(); });

    follow_ = new QTimer(this);
    // Starting a running timer begins its wait again, so a burst of edits leads to one redraw,
    // kChartFollowMs after the last edit.
    follow_->setSingleShot(true);
    follow_->setInterval(kChartFollowMs);
    connect(follow_, &QTimer::timeout, this, [this] { followPane(); });

    askCsvPath_ = [this](const QString& proposedName) {
        return csvDialog_.ask(window_, proposedName);
    };
    notice_ = [this](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, window_);
        // Blocks the caller but keeps handling events, so the pane may change before this returns.
        box.exec();
    };
}

// For a pane that exists already: its edits are followed at once, and it must outlive every use of
// the stored reference.
LogViewActions::LogViewActions(ReportPane& pane, ErrorBox& errorBox, LocaleInfo locale,
                               QWidget* window)
    : LogViewActions([&pane]() -> ReportPane& { return pane; }, errorBox, std::move(locale),
                     window) {
    followEditsOf(pane);
}

LogViewActions::~LogViewActions() = default;

void LogViewActions::followEditsOf(ReportPane& pane) {
    connect(&pane, &QPlainTextEdit::textChanged, this, [this] {
        // A hidden chart needs no redraw, because showChart reads the pane again.
        if (chartWindow_ && chartWindow_->isVisible()) follow_->start();
    });
}

ChartWindow* LogViewActions::chartWindow() const {
    return chartWindow_;
}

std::vector<DatedSample> LogViewActions::samplesOrNotice(const QString& caption) {
    std::vector<DatedSample> samples = readLogReport(pane_().paneText(), locale_.decimalSeparator);
    // The user has been told by the time an empty list is returned, so callers just stop.
    if (samples.empty()) notice_(caption, kNoSamplesNotice);
    return samples;
}

void LogViewActions::setRoomsOpener(std::function<void()> open) {
    openRooms_ = std::move(open);
    // An empty function hides the action again.
    roomsAction_->setVisible(static_cast<bool>(openRooms_));
}

void LogViewActions::showChart() {
    std::vector<DatedSample> samples = samplesOrNotice(kChartCaption);
    if (samples.empty()) return;
    // Made for the first log charted, then reused; until then the pointer is null, which the edit
    // handlers check.
    if (!chartWindow_) chartWindow_ = new ChartWindow(errorBox_, locale_, window_);
    // Filled before it is shown, so it does not first appear with an earlier log.
    chartWindow_->showLog(makeLogChart(std::move(samples), locale_.decimalSeparator));
    fitWithinScreen(*chartWindow_);
    chartWindow_->show();
    // Once shown, the window manager's frame is known: fit with it too.
    fitWithinScreen(*chartWindow_);
    chartWindow_->raise();
    chartWindow_->activateWindow();
}

void LogViewActions::followPane() {
    // The chart may have been closed between the edit and the timeout.
    if (!chartWindow_ || !chartWindow_->isVisible()) return;
    // A file still being taken in is followed once it is whole.
    if (pane_().isLoading()) {
        // Tries again after another interval, until loading has ended.
        follow_->start();
        return;
    }
    std::vector<DatedSample> samples = readLogReport(pane_().paneText(), locale_.decimalSeparator);
    if (samples.empty()) {
        // Shown in the chart window rather than as a notice, since a message box would interrupt
        // someone still editing the pane.
        chartWindow_->showNoLog();
        return;
    }
    // The same log (an edit elsewhere in the pane): the chart stays as it is.
    if (chartWindow_->showsLog() && chartWindow_->chart().log().samples == samples) return;
    chartWindow_->showLog(makeLogChart(std::move(samples), locale_.decimalSeparator));
}

void LogViewActions::exportCsv() {
    const std::vector<DatedSample> samples = samplesOrNotice(kCsvCaption);
    if (samples.empty()) return;
    const auto path = askCsvPath_(proposedCsvName(samples));
    // No path means no file was chosen, so nothing is written.
    if (!path) return;
    // The pane as it is once the dialog is confirmed: a log downloaded while
    // the dialog was open is the one written.
    const std::vector<DatedSample> latest = samplesOrNotice(kCsvCaption);
    // The pane may have been cleared while the dialog was open; the notice is then shown and no
    // file is written.
    if (latest.empty()) return;
    try {
        saveCsvFile(withSuffixIfNone(*path, "csv"), latest, chosenCsvForm(csvDialog_));
    } catch (const ReportFileError& error) {
        showError(errorBox_, error);
    }
}

}  // namespace kalorvis
