#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shared/save_as_dialog.h"
#include "archive/archive.h"
#include "graphics/temperature_chart.h"
#include "model/wall_time.h"
#include "platform/locale_info.h"
#include "watch/limits.h"

class QHBoxLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace kalorvis {

class ArchiveAccess;
class ArchiveChartView;
class ArchiveImport;
class ErrorBox;

// The window "Archiwum pomiarów": the chart of any period of the archive
// (zoom, pan, presets), beside it the period's figures, the excursions with
// their acknowledgements, the downloads, the gaps, the imports' results and
// the automatic download's status; below, the buttons.
//
// The archive's samples are loaded once when the window opens and again
// after an import; zooming and panning only move the span shown. Figures and
// lists follow the span a moment after it settles.
class ArchiveWindow final : public QWidget {
    Q_OBJECT
  public:
    enum class Preset { Day, Week, Month, Year, All };

    ArchiveWindow(ArchiveAccess& access, ErrorBox& errorBox, LocaleInfo locale,
                  QWidget* parent = nullptr);
    ~ArchiveWindow() override;

    // Reads the archive again (opening it on the first call) and shows the
    // last month, or the error when it cannot be opened.
    void reload();

    void setAutoDownloadStatus(const QString& text);
    void setLimits(const Limits& limits);
    // A further button in the button row.
    void addAction(const QString& text, std::function<void()> handler);
    // The minutes shown (from and to both set once anything is shown).
    Period shownPeriod() const;

    void showPreset(Preset preset);
    void importFiles(const QStringList& files);
    void exportCsv();
    // Asks for an acknowledgement of the excursion listed at row and adds it.
    void acknowledgeExcursion(int row);

    // The period's figures, lists and parts, for tests.
    ArchiveChartView& chart() const { return *chart_; }
    QString figuresText() const;
    QString errorText() const;
    QTreeWidget& excursionList() const { return *excursions_; }
    QTreeWidget& downloadList() const { return *downloads_; }
    QTreeWidget& gapList() const { return *gaps_; }
    QListWidget& importResults() const { return *importResults_; }
    bool importRunning() const;
    // The excursions of the span shown, in the list's order.
    const std::vector<Excursion>& shownExcursions() const { return shownExcursions_; }
    // Brings figures and lists up to date with the span at once.
    void refreshNow();

    // Stand-ins for tests: the file choice of the import, the CSV file name,
    // the acknowledgement's form (nothing: cancelled).
    using FilesAsker = std::function<QStringList()>;
    using PathAsker = std::function<std::optional<std::string>(const QString& proposedName)>;
    using AcknowledgementAsker = std::function<std::optional<Acknowledgement>(const Excursion&)>;
    void setFilesAsker(FilesAsker asker) { askFiles_ = std::move(asker); }
    void setCsvPathAsker(PathAsker asker) { askCsvPath_ = std::move(asker); }
    void setAcknowledgementAsker(AcknowledgementAsker asker) { askAck_ = std::move(asker); }

  private:
    void buildContent();
    void refreshLists();
    void showDownloads(Archive& archive);
    void setBusy(bool busy);
    QStringList askImportFiles();

    ArchiveAccess& access_;
    ErrorBox& errorBox_;
    LocaleInfo locale_;
    Limits limits_;

    // All the archive's samples and what follows from them.
    std::vector<ArchivedSample> samples_;
    std::vector<Gap> allGaps_;
    std::vector<WallMinute> conflictMinutes_;
    std::vector<Acknowledgement> acknowledgements_;
    std::vector<Excursion> shownExcursions_;

    ArchiveChartView* chart_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* autoStatus_ = nullptr;
    QTreeWidget* excursions_ = nullptr;
    QTreeWidget* downloads_ = nullptr;
    QTreeWidget* gaps_ = nullptr;
    QListWidget* importResults_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* ackButton_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QTimer* settle_ = nullptr;
    ArchiveImport* import_ = nullptr;

    SaveAsDialog csvDialog_;
    FilesAsker askFiles_;
    PathAsker askCsvPath_;
    AcknowledgementAsker askAck_;
};

}  // namespace kalorvis
