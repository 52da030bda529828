#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/archive/archive_rooms.h"
#include "app/shared/save_as_dialog.h"
#include "archive/archive.h"
#include "graphics/temperature_chart.h"
#include "model/wall_time.h"
#include "platform/locale_info.h"
#include "watch/limits.h"
#include "watch/program_settings.h"

class QButtonGroup;
class QCloseEvent;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeView;

namespace kalorvis {

class ArchiveAccess;
class ArchiveChartView;
class ArchiveImport;
class ArchiveListModel;
class ErrorBox;

// The window "Archiwum pomiarów": the chart of any period of the archive
// (zoom, pan, presets), beside it the period's figures, the excursions with
// their acknowledgements, the downloads, the gaps, the imports' results and
// the automatic download's status; below, the buttons.
//
// The archive's samples are loaded once when the window opens; zooming and
// panning only move the span shown. Figures and lists follow the span a
// moment after it settles. While the window is shown it follows the archive:
// once a second it asks whether anything was committed (by this program, an
// import, the command line or another program) and reads again only the
// minutes the new sources brought. A span that ended at the newest sample
// moves on with it.
//
// Rooms: the window shows one room at a time, chosen above the chart among
// the site's rooms and the archive's rooms without a recorder (the chooser
// is hidden while there is one room). Downloads held aside as from another
// room get a tab of their own, shown while there are any, and a line saying
// which room each seems to belong to; each can be assigned to a room. A
// room without a recorder can give its records to another room.
class ArchiveWindow final : public QWidget {
    Q_OBJECT
  public:
    enum class Preset { Day, Week, Month, Year, All };

    ArchiveWindow(ArchiveAccess& access, ErrorBox& errorBox, LocaleInfo locale,
                  QWidget* parent = nullptr);
    ~ArchiveWindow() override;

    // Reads the archive again (opening it on the first call) and shows, the
    // first time, all of it when it spans at most a month, else the last
    // month; or the error when it cannot be opened.
    void reload();
    // Shows what was committed to the archive since it was last read, if
    // anything: the samples and conflicts of the new sources' minutes, the
    // downloads, imports and acknowledgements. What the window's timer runs.
    void followArchive();

    void setAutoDownloadStatus(const QString& text);
    // The status shown (the automatic download's, the alarms'), for tests.
    QString statusText() const;
    // The limits the excursions are found by (the room's, once setRooms was
    // given the rooms).
    void setLimits(const Limits& limits);
    // A further button in the button row; severalRoomsOnly: shown only while
    // the site has more than one room.
    void addAction(const QString& text, std::function<void()> handler,
                   bool severalRoomsOnly = false);

    // The site's rooms, as the settings hold them.
    void setRooms(std::vector<RoomSettings> rooms);
    // Shows the records of the archive room id.
    void chooseRoom(RoomId id);
    RoomId shownRoom() const { return room_; }
    // The rooms offered, in the chooser's order, and the one shown.
    const std::vector<RoomChoice>& rooms() const { return choices_; }
    const RoomChoice* shownRoomChoice() const;
    // "Przekaż pomiary...": the records of the room shown (one without a
    // recorder) given to another room, asked for.
    void giveShownRecords();
    // The download held aside at row of its list, assigned to a room asked
    // for (the one it seems to belong to proposed).
    void assignHeld(int row);
    QTreeView& heldList() const { return *held_; }
    QString heldNoteText() const;
    // The minutes shown (from and to both set once anything is shown).
    Period shownPeriod() const;

    void showPreset(Preset preset);
    // The period button that stands for the span shown; none after a zoom or
    // a pan.
    std::optional<Preset> shownPreset() const;
    void importFiles(const QStringList& files);
    void exportCsv();
    // Asks for an acknowledgement of the excursion listed at row and adds it.
    void acknowledgeExcursion(int row);
    // "Potwierdź przekroczenie...": the excursion chosen in the list; with
    // none chosen, a line under the buttons says what to do.
    void acknowledgeChosen();
    QString noteText() const;
    // "Przerwij import": stops after the file under way (closing the window
    // does the same).
    void cancelImport();

    // The period's figures, lists and parts, for tests.
    ArchiveChartView& chart() const { return *chart_; }
    QString figuresText() const;
    QString errorText() const;
    QTreeView& excursionList() const { return *excursions_; }
    QTreeView& downloadList() const { return *downloads_; }
    QTreeView& gapList() const { return *gaps_; }
    QListWidget& importResults() const { return *importResults_; }
    bool importRunning() const;
    // The excursions of the span shown, in the list's order: those the
    // samples show by the limits, with the room's live alarms
    // (withLiveAlarms: one entry where both show the same one).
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
    // The room a held download or the records go to (nothing: cancelled).
    using RoomAsker = std::function<std::optional<RoomId>(const QString& question,
                                                          const std::vector<RoomChoice>& offered,
                                                          std::optional<RoomId> proposed)>;
    void setRoomAsker(RoomAsker asker) { askRoom_ = std::move(asker); }

  signals:
    // "Pomieszczenia...": the rooms' overview is asked for.
    void roomsOverviewRequested();
    // Another room is shown (the report's room follows it).
    void roomChosen(RoomId room);
    // An import put files into room: where the room stood before the first
    // of them (MergePosition), for what they brought to be raised once.
    void filesMerged(qint64 room, qint64 sourceBefore, bool hasNewest, qint64 newestBefore);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildContent();
    void refreshLists();
    void showDownloads(Archive& archive);
    // The chart's content, the gaps and the lists from samples_ and the rest.
    void showSamples();
    // The excursions the chart shades and the lists show, from
    // sampleExcursions_ and alarms_ as of now.
    std::vector<Excursion> judgedExcursions();
    // Shades and lists them anew (the limits, the alarms or the time
    // changed).
    void showExcursions();
    // From the oldest to the newest minute of what the window lists: the
    // samples and the live alarms no sample shows (a live watch often saw
    // what no download has brought yet). Samples must be there.
    std::pair<WallMinute, WallMinute> listedSpan() const;
    void setBusy(bool busy);
    void showInitialPeriod();
    // Shows the span from..to, with the period button that stands for it.
    void showSpanAs(WallMinute from, WallMinute to, std::optional<Preset> preset);
    void markPreset(std::optional<Preset> preset);
    QStringList askImportFiles();
    // The rooms offered and the chooser, from the archive; the room shown
    // stays where it still is offered.
    void refreshRooms(Archive& archive);
    // The limits of the room shown (setRooms').
    Limits shownLimits() const;
    // Reads the records of room id from the start.
    void readRoom(RoomId id);
    void showHeld(Archive& archive);
    std::optional<RoomId> askRoomDialog(const QString& question,
                                        const std::vector<RoomChoice>& offered,
                                        std::optional<RoomId> proposed);

    ArchiveAccess& access_;
    ErrorBox& errorBox_;
    LocaleInfo locale_;
    Limits limits_;

    // All the archive's samples and what follows from them.
    std::vector<ArchivedSample> samples_;
    std::vector<ArchivedSample> temperatures_;  // within the sensor's range: chart, excursions
    std::optional<WallMinute> knownUntil_;      // the archive's last reception, local
    std::vector<Gap> allGaps_;
    std::vector<WallMinute> conflictMinutes_;
    std::vector<Acknowledgement> acknowledgements_;
    std::vector<WatchPeriod> watchPeriods_;    // for the live watch's share
    std::vector<AlarmRecord> alarms_;          // the room's live alarms
    std::vector<Excursion> sampleExcursions_;  // found in temperatures_ by limits_
    // The minute a lasting live alarm was last drawn up to: it grows with
    // the time, not with the archive.
    std::optional<WallMinute> lastingUntil_;
    std::vector<Excursion> shownExcursions_;
    // The entry that counts of each shown excursion; the one being corrected
    // while the form is open.
    std::vector<std::optional<Acknowledgement>> shownLatest_;
    std::optional<Acknowledgement> correcting_;
    // What was read last: the archive's version then and its newest source.
    std::optional<ArchiveVersion> version_;
    std::int64_t newestSource_ = 0;

    ArchiveChartView* chart_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* autoStatus_ = nullptr;
    QTreeView* excursions_ = nullptr;
    QTreeView* downloads_ = nullptr;
    QTreeView* gaps_ = nullptr;
    ArchiveListModel* excursionModel_ = nullptr;
    ArchiveListModel* downloadModel_ = nullptr;
    ArchiveListModel* gapModel_ = nullptr;
    QListWidget* importResults_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* ackButton_ = nullptr;
    QPushButton* cancelImportButton_ = nullptr;
    QButtonGroup* presetButtons_ = nullptr;
    QLabel* hint_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* note_ = nullptr;
    bool settingSpan_ = false;  // the window moves the span, not the user
    QHBoxLayout* buttons_ = nullptr;
    QHBoxLayout* roomButtons_ = nullptr;  // shown with several rooms
    QTimer* settle_ = nullptr;
    QTimer* follow_ = nullptr;
    ArchiveImport* import_ = nullptr;

    std::vector<RoomSettings> roomSettings_{RoomSettings{}};
    bool roomsGiven_ = false;  // setRooms was called: the limits are the room's
    std::vector<RoomChoice> choices_;
    RoomId room_ = kFirstRoom;
    std::vector<HeldDownload> heldDownloads_;
    QComboBox* roomChooser_ = nullptr;
    QLabel* roomLabel_ = nullptr;
    QTreeView* held_ = nullptr;
    ArchiveListModel* heldModel_ = nullptr;
    QWidget* heldPage_ = nullptr;
    QLabel* heldNote_ = nullptr;
    QPushButton* giveButton_ = nullptr;
    std::vector<QPushButton*> severalRoomsButtons_;
    RoomAsker askRoom_;

    SaveAsDialog csvDialog_;
    FilesAsker askFiles_;
    PathAsker askCsvPath_;
    AcknowledgementAsker askAck_;
};

}  // namespace kalorvis
