#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shared/save_as_dialog.h"
#include "platform/locale_info.h"
#include "report/report_reader.h"

class QAction;
class QTimer;
class QWidget;

namespace kalorvis {

class ChartWindow;
class ErrorBox;
class ReportPane;

// What the report pane's log can also be shown as: the temperature chart and
// a CSV file. Both read the samples from the pane's text as it is at that
// moment, so a report opened from a file works as well as one just
// downloaded. Each has an action for the pane's context menu and a shortcut.
class LogViewActions final : public QObject {
    Q_OBJECT
  public:
    // window: the main window, which the dialogs and the chart belong to;
    // pane gives its report pane, made when first asked for.
    LogViewActions(std::function<ReportPane&()> pane, ErrorBox& errorBox, LocaleInfo locale,
                   QWidget* window);
    // A pane made already, followed from the start.
    LogViewActions(ReportPane& pane, ErrorBox& errorBox, LocaleInfo locale, QWidget* window);
    // The pane once made: an open chart follows its edits (followPane).
    void followEditsOf(ReportPane& pane);
    ~LogViewActions() override;

    // "Wykres temperatury..." (Ctrl+G) and "Eksportuj do CSV..." (Ctrl+E).
    QAction* chartAction() const { return chartAction_; }
    QAction* csvAction() const { return csvAction_; }
    // "Archiwum pomiarów..." (Ctrl+H).
    QAction* archiveAction() const { return archiveAction_; }
    // "Ustawienia..." (no shortcut): the program's settings.
    QAction* settingsAction() const { return settingsAction_; }
    // "Pomieszczenia..." (no shortcut): shown only once it opens something.
    QAction* roomsAction() const { return roomsAction_; }

    // Opens the chart of the pane's log, or brings it up to date and to the
    // front when it is open already.
    void showChart();
    // Asks for a file name and writes the pane's log there as CSV.
    void exportCsv();
    // What "Archiwum pomiarów..." opens (the program's archive window).
    void setArchiveOpener(std::function<void()> open) { openArchive_ = std::move(open); }
    // What "Ustawienia..." opens (the program's settings dialog).
    void setSettingsOpener(std::function<void()> open) { openSettings_ = std::move(open); }
    // What "Pomieszczenia..." opens (a site of several rooms); empty: hidden.
    void setRoomsOpener(std::function<void()> open);

    // The notice shown when the pane holds no sample, in place of the chart
    // or the dialog.
    static const QString kNoSamplesNotice;

    // Stand-ins for tests: the CSV save dialog (given the proposed name) and
    // the notice (given its caption and text).
    using PathAsker = std::function<std::optional<std::string>(const QString& proposedName)>;
    using Notice = std::function<void(const QString& caption, const QString& text)>;
    void setCsvPathAsker(PathAsker asker) { askCsvPath_ = std::move(asker); }
    void setNotice(Notice notice) { notice_ = std::move(notice); }

    // The chart window once it has been opened, else null.
    ChartWindow* chartWindow() const;

    // An open chart follows the pane: a new download, an opened file, a
    // cleared or edited pane redraw it (kChartFollowMs after the last change),
    // and a pane with no sample leaves it saying so. Runs that now (tests).
    void followPane();

  private:
    // The pane's samples; with none, the notice under caption and nothing.
    std::vector<DatedSample> samplesOrNotice(const QString& caption);

    std::function<ReportPane&()> pane_;
    ErrorBox& errorBox_;
    LocaleInfo locale_;
    QPointer<QWidget> window_;
    QAction* chartAction_ = nullptr;
    QAction* csvAction_ = nullptr;
    QAction* archiveAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* roomsAction_ = nullptr;
    std::function<void()> openArchive_;
    std::function<void()> openRooms_;
    std::function<void()> openSettings_;
    QPointer<ChartWindow> chartWindow_;
    QTimer* follow_ = nullptr;
    SaveAsDialog csvDialog_;
    PathAsker askCsvPath_;
    Notice notice_;
};

}  // namespace kalorvis
