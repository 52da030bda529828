/*
 * Shows one room's archived samples as a chart with figures and lists beside it, and lets the user
 * import, export, acknowledge excursions and move records between rooms. reload() reads the room
 * whole, while followArchive(), run by a timer as long as the window is shown, takes in only what
 * newer sources brought. Both go through showSamples(), which derives gaps and excursions for the
 * chart; the chart's span then decides what refreshLists() puts beside it. samples_ and
 * conflictMinutes_ must stay in order of minutes, because slices and replacements are found by
 * binary search.
 */
#include "app/archive/archive_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/archive/acknowledgement_dialog.h"
#include "app/archive/archive_access.h"
#include "app/archive/archive_chart_view.h"
#include "app/archive/archive_import.h"
#include "app/archive/archive_lists.h"
#include "app/archive/archive_texts.h"
#include "app/shared/error_box.h"
#include "app/shared/file_dialog.h"
#include "app/shared/secondary_window.h"
#include "app/shared/timing.h"
#include "app/shared/window_keys.h"
#include "app/shared/window_layout.h"
#include "archive/analysis.h"
#include "archive/archive_messages.h"
#include "graphics/report_period.h"
#include "graphics/report_texts.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "platform/clock.h"
#include "report/chart_data.h"
#include "report/csv_export.h"
#include "report/file_suffix.h"
#include "report/report_file.h"
#include "watch/acknowledged_excursions.h"
#include "watch/excursions.h"
#include "watch/live_excursions.h"

namespace kalorvis {

namespace {

// How long the span must rest before figures and lists follow it: a drag
// or a turn of the wheel redraws only the chart.
constexpr int kSettleMilliseconds = 120;

// text is read as UTF-8 for its Polish letters, name as Latin-1 for the widget's object name. The
// preset's number becomes the button's id in the group, and shownPreset() casts it back.
struct PresetButton {
    ArchiveWindow::Preset preset;
    const char* text;
    const char* name;
};
constexpr PresetButton kPresets[] = {
    {ArchiveWindow::Preset::Day, "Dzień", "dayButton"},
    {ArchiveWindow::Preset::Week, "Tydzień", "weekButton"},
    {ArchiveWindow::Preset::Month, "Miesiąc", "monthButton"},
    {ArchiveWindow::Preset::Year, "Rok", "yearButton"},
    {ArchiveWindow::Preset::All, "Wszystko", "allButton"},
};

// Lengths are flat: a month is 30 days and a year 365, whatever the calendar says. All has no
// length of its own and gives 0, so showPreset() handles it apart.
WallMinute presetLength(ArchiveWindow::Preset preset) {
    switch (preset) {
        case ArchiveWindow::Preset::Day:
            return kMinutesPerDay;
        case ArchiveWindow::Preset::Week:
            return 7 * kMinutesPerDay;
        case ArchiveWindow::Preset::Month:
            return 30 * kMinutesPerDay;
        case ArchiveWindow::Preset::Year:
            return 365 * kMinutesPerDay;
        case ArchiveWindow::Preset::All:
            break;
    }
    return 0;
}

// Gives the lists one look, without arrows for expanding rows. Uniform row heights spare the view
// measuring each row, which counts in long lists, but oblige every row to be equally high.
QTreeView* makeList(const QString& name, ArchiveListModel* model, QWidget* parent) {
    auto* list = new QTreeView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

// The samples of a span: a slice found by binary search.
std::span<const ArchivedSample> slice(const std::vector<ArchivedSample>& samples, WallMinute from,
                                      WallMinute to) {
    const auto byMinute = [](const ArchivedSample& s, WallMinute m) { return s.minute < m; };
    const auto first = std::lower_bound(samples.begin(), samples.end(), from, byMinute);
    // Both ends belong to the span, hence the search for to + 1. With samples at 9, 10, 12 and 13,
    // a span from 10 to 12 gives those at 10 and 12. Searching on from first keeps the range
    // valid, and empty when nothing lies in the span.
    const auto last = std::lower_bound(first, samples.end(), to + 1, byMinute);
    return {first, last};
}

}  // namespace

ArchiveWindow::ArchiveWindow(ArchiveAccess& access, ErrorBox& errorBox, LocaleInfo locale,
                             QWidget* parent)
    : QWidget(parent, Qt::Window),
      access_(access),
      errorBox_(errorBox),
      locale_(std::move(locale)),
      csvDialog_(csvSaveDialog(QStringLiteral("ArchiveCsvSaveDialog"),
                               QStringLiteral("Eksportuj do CSV"))) {
    setUpSecondaryWindow(this, QStringLiteral("ArchiveWindow"),
                         QStringLiteral("Archiwum pomiarów"));
    setFont(QFont());
    buildContent();
    resize(scaled(1100), scaled(640));

    askFiles_ = [this] { return askImportFiles(); };
    askCsvPath_ = [this](const QString& proposedName) {
        return csvDialog_.ask(this, proposedName);
    };
    // correcting_ holds a value only while acknowledgeExcursion() is asking. It is the latest
    // entry of that excursion; without one the dialog gets a null.
    askAck_ = [this](const Excursion& excursion) {
        return askAcknowledgement(this, excursion, correcting_ ? &*correcting_ : nullptr,
                                  locale_.decimalSeparator);
    };
    // The import reports back through two functions: the first is handed the result of one file,
    // the second the end of the run. Both write to widgets that buildContent() has made by now.
    import_ = new ArchiveImport(
        access_.path(),
        [this](int index, const QString& text, bool ok) {
            auto* item = new QListWidgetItem((ok ? QString() : QStringLiteral("Błąd: ")) + text,
                                             importResults_);
            // The role keeps success apart from the text, so that a reader of the list need not
            // look for the word put before a failure.
            item->setData(Qt::UserRole, ok);
            // The index counts from 0: the first of five files moves the bar to 1 of 5.
            progress_->setValue(index + 1);
        },
        [this](int notImported, std::optional<MergePosition> before) {
            // The count of files left out is set against the bar's maximum, which importFiles()
            // set to the number of files chosen. Two left of five reads "2 z 5".
            if (notImported > 0) {
                auto* item = new QListWidgetItem(
                    QStringLiteral("Import przerwany: nie zaimportowano plików: %1 z %2.")
                        .arg(notImported)
                        .arg(progress_->maximum()),
                    importResults_);
                item->setData(Qt::UserRole, false);
            }
            setBusy(false);
            // What the files brought is judged once for all of them, as
            // the command line's import judges it.
            if (before)
                emit filesMerged(import_->room(), before->sourceId,
                                 before->newestMinute.has_value(),
                                 before->newestMinute.value_or(0));
            // Takes in what the files brought at once, without waiting for the timer's next turn.
            followArchive();
        },
        this);
    answerWindowKeys(this);
}

ArchiveWindow::~ArchiveWindow() = default;

// Builds the widgets and connects them; no archive is read here. Widgets are children of the
// window or of a page in it, so Qt deletes them with it. What depends on the rooms or on held
// downloads starts hidden, and refreshRooms() and showHeld() bring it out.
void ArchiveWindow::buildContent() {
    chart_ = new ArchiveChartView(this);
    chart_->setContent({});
    // From here on a change of span needs settle_, which is made just below, before anything moves
    // the chart.
    chart_->onSpanChanged = [this] {
        // Moved by the user: no period button stands for it any more.
        if (!settingSpan_) markPreset(std::nullopt);
        // Starting a running QTimer begins its wait anew, so a drag of many small steps ends in a
        // single refreshLists() after the last of them.
        settle_->start();
    };
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMilliseconds);
    connect(settle_, &QTimer::timeout, this, [this] { refreshLists(); });
    follow_ = new QTimer(this);
    follow_->setInterval(kArchiveFollowMs);
    connect(follow_, &QTimer::timeout, this, [this] { followArchive(); });

    // The room first: the period buttons and everything below are its.
    auto* presets = new QHBoxLayout;
    roomLabel_ = new QLabel(QStringLiteral("Pomieszczenie:"), this);
    roomChooser_ = new QComboBox(this);
    roomChooser_->setObjectName(QStringLiteral("roomChooser"));
    roomChooser_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    roomLabel_->setBuddy(roomChooser_);
    presets->addWidget(roomLabel_);
    presets->addWidget(roomChooser_);
    presets->addSpacing(scaled(12));
    roomLabel_->hide();
    roomChooser_->hide();
    // Qt sends activated only for a choice by the user, not for setCurrentIndex(). So
    // refreshRooms() can refill the chooser and set its entry without starting another
    // chooseRoom().
    connect(roomChooser_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(choices_.size()))
            chooseRoom(choices_[static_cast<std::size_t>(index)].id);
    });
    // The period buttons show which one is shown; a zoom or a pan leaves none.
    presetButtons_ = new QButtonGroup(this);
    presetButtons_->setExclusive(true);
    for (const PresetButton& p : kPresets) {
        auto* button = new QPushButton(QString::fromUtf8(p.text), this);
        button->setObjectName(QString::fromLatin1(p.name));
        button->setAutoDefault(false);
        button->setCheckable(true);
        presetButtons_->addButton(button, static_cast<int>(p.preset));
        const Preset preset = p.preset;
        connect(button, &QPushButton::clicked, this, [this, preset] { showPreset(preset); });
        presets->addWidget(button);
    }
    presets->addStretch();
    // Under the chart, wrapped: it never pushes the window wider nor is cut.
    hint_ = new QLabel(
        QStringLiteral("Kółko: powiększ · przeciągnij: zakres · prawy przycisk: przesuń"), this);
    hint_->setObjectName(QStringLiteral("chartHint"));
    hint_->setWordWrap(true);
    hint_->setEnabled(false);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("archiveError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00000;"));
    error_->hide();

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(presets);
    leftLayout->addWidget(error_);
    leftLayout->addWidget(chart_, 1);
    leftLayout->addWidget(hint_);

    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("figures"));
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    autoStatus_ = new QLabel(this);
    autoStatus_->setObjectName(QStringLiteral("autoDownloadStatus"));
    autoStatus_->setWordWrap(true);
    autoStatus_->hide();

    excursionModel_ = new ArchiveListModel(excursionHeaders(), this);
    downloadModel_ = new ArchiveListModel(sourceHeaders(), this);
    gapModel_ = new ArchiveListModel(gapHeaders(), this);
    excursions_ = makeList(QStringLiteral("excursions"), excursionModel_, this);
    // Excursions carry their acknowledgements as rows beneath them, so this list needs the arrows
    // that makeList() leaves out.
    excursions_->setRootIsDecorated(true);
    downloads_ = makeList(QStringLiteral("downloads"), downloadModel_, this);
    gaps_ = makeList(QStringLiteral("gaps"), gapModel_, this);
    importResults_ = new QListWidget(this);
    importResults_->setObjectName(QStringLiteral("importResults"));
    heldModel_ = new ArchiveListModel(heldHeaders(), this);
    heldPage_ = new QWidget(this);
    auto* heldLayout = new QVBoxLayout(heldPage_);
    heldLayout->setContentsMargins(0, 0, 0, 0);
    held_ = makeList(QStringLiteral("heldDownloads"), heldModel_, heldPage_);
    heldLayout->addWidget(held_, 1);
    auto* assign = new QPushButton(QStringLiteral("Przypisz do pomieszczenia..."), heldPage_);
    assign->setObjectName(QStringLiteral("assignHeldButton"));
    assign->setAutoDefault(false);
    auto* assignRow = new QHBoxLayout;
    assignRow->addWidget(assign);
    assignRow->addStretch();
    heldLayout->addLayout(assignRow);
    connect(assign, &QPushButton::clicked, this, [this] {
        const QModelIndex index = held_->currentIndex();
        // With no row chosen, a single held download is taken as the one meant. With several, or
        // none, the -1 makes assignHeld() show its note on how to choose.
        assignHeld(index.isValid() ? index.row() : (heldModel_->rowCount() == 1 ? 0 : -1));
    });
    connect(held_, &QTreeView::activated, this,
            [this](const QModelIndex& index) { assignHeld(index.row()); });
    heldNote_ = new QLabel(this);
    heldNote_->setObjectName(QStringLiteral("heldNote"));
    heldNote_->setWordWrap(true);
    heldNote_->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Rich text is needed for the link, which is why showHeld() must escape the sentence it puts
    // here.
    heldNote_->setTextFormat(Qt::RichText);
    heldNote_->hide();
    // The tab may be scrolled out of sight: the note's link brings it up.
    connect(heldNote_, &QLabel::linkActivated, this, [this] {
        tabs_->setCurrentWidget(heldPage_);
        held_->setFocus(Qt::OtherFocusReason);
    });
    tabs_ = new QTabWidget(this);
    tabs_->addTab(excursions_, QStringLiteral("Przekroczenia"));
    tabs_->addTab(downloads_, QStringLiteral("Pobrania i importy"));
    tabs_->addTab(gaps_, QStringLiteral("Przerwy"));
    tabs_->addTab(importResults_, QStringLiteral("Import"));
    tabs_->addTab(heldPage_, QStringLiteral("Odłożone pobrania"));
    // The tab appears only once showHeld() finds something held. Its index is looked up from the
    // page, so adding or moving tabs does not break this.
    tabs_->setTabVisible(tabs_->indexOf(heldPage_), false);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(figures_);
    rightLayout->addWidget(autoStatus_);
    rightLayout->addWidget(heldNote_);
    rightLayout->addWidget(tabs_, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({scaled(680), scaled(420)});

    importButton_ = new QPushButton(QStringLiteral("Importuj raporty..."), this);
    importButton_->setObjectName(QStringLiteral("importButton"));
    exportButton_ = new QPushButton(QStringLiteral("Eksportuj do CSV..."), this);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    ackButton_ = new QPushButton(QStringLiteral("Potwierdź przekroczenie..."), this);
    ackButton_->setObjectName(QStringLiteral("acknowledgeButton"));
    cancelImportButton_ = new QPushButton(QStringLiteral("Przerwij import"), this);
    cancelImportButton_->setObjectName(QStringLiteral("cancelImportButton"));
    cancelImportButton_->setToolTip(
        QStringLiteral("Plik importowany w tej chwili zostanie dodany w całości, pozostałe nie."));
    cancelImportButton_->hide();
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("buttonNote"));
    note_->setWordWrap(true);
    note_->hide();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("importProgress"));
    progress_->hide();
    giveButton_ = new QPushButton(QStringLiteral("Przekaż pomiary..."), this);
    giveButton_->setObjectName(QStringLiteral("giveRecordsButton"));
    giveButton_->setToolTip(QStringLiteral(
        "Pomiary pomieszczenia bez rejestratora przechodzą do wybranego pomieszczenia."));
    giveButton_->hide();
    connect(giveButton_, &QPushButton::clicked, this, [this] { giveShownRecords(); });
    auto* overview = new QPushButton(QStringLiteral("Pomieszczenia..."), this);
    overview->setObjectName(QStringLiteral("roomsOverviewButton"));
    connect(overview, &QPushButton::clicked, this, [this] { emit roomsOverviewRequested(); });
    // One room: the window as it always was.
    overview->hide();
    // refreshRooms() shows and hides all the buttons in this list together, by the number of rooms
    // on offer. addAction() adds to it as well.
    severalRoomsButtons_.push_back(overview);
    connect(importButton_, &QPushButton::clicked, this, [this] {
        // An empty answer means the user chose no file, so nothing is started.
        const QStringList files = askFiles_();
        if (!files.isEmpty()) importFiles(files);
    });
    connect(exportButton_, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(cancelImportButton_, &QPushButton::clicked, this, [this] { cancelImport(); });
    connect(ackButton_, &QPushButton::clicked, this, [this] { acknowledgeChosen(); });
    // A double click or Enter on an excursion (or on an entry under it).
    connect(excursions_, &QTreeView::activated, this, [this](QModelIndex index) {
        while (index.parent().isValid()) index = index.parent();
        // Only top-level rows match the places in shownExcursions_, hence the climb to the topmost
        // parent. A row beyond them, such as an entry tied to no excursion, is turned down by
        // acknowledgeExcursion().
        if (index.isValid()) acknowledgeExcursion(index.row());
    });
    // A note asking the user to choose an excursion has done its work once the choice moves. The
    // list must already have its model here: setting another one would bring a new selection
    // model, and this connection would stay with the old one.
    connect(excursions_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { note_->hide(); });

    buttons_ = new QHBoxLayout;
    for (QPushButton* b : {importButton_, cancelImportButton_, exportButton_, ackButton_}) {
        b->setAutoDefault(false);
        buttons_->addWidget(b);
    }
    buttons_->addWidget(progress_, 1);
    buttons_->addStretch();
    // The rooms' buttons in a row of their own, there only with several
    // rooms: the window gets no wider than with one.
    roomButtons_ = new QHBoxLayout;
    for (QPushButton* b : {overview, giveButton_}) {
        b->setAutoDefault(false);
        roomButtons_->addWidget(b);
    }
    roomButtons_->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(6), scaled(6), scaled(6), scaled(6));
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons_);
    layout->addLayout(roomButtons_);
    layout->addWidget(note_);
}

// Adds a button whose work is done by the caller's handler; the connection keeps the handler as
// long as the button lives. buildContent() must have run, since the rows of buttons are made
// there.
void ArchiveWindow::addAction(const QString& text, std::function<void()> handler,
                              bool severalRoomsOnly) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);
    if (severalRoomsOnly) {
        severalRoomsButtons_.push_back(button);
        // Right for the rooms known now, and hidden as long as none are read. From then on
        // refreshRooms() keeps it up to date.
        button->setVisible(choices_.size() > 1);
    }
    connect(button, &QPushButton::clicked, this, [handler = std::move(handler)] { handler(); });
    if (severalRoomsOnly) {
        // Before the row's stretch.
        roomButtons_->insertWidget(roomButtons_->count() - 1, button);
    } else {
        // This lands after the row's stretch, so an added button stands at the right end, apart
        // from the window's own.
        buttons_->addWidget(button);
    }
}

void ArchiveWindow::setAutoDownloadStatus(const QString& text) {
    autoStatus_->setText(text);
    autoStatus_->setVisible(!text.isEmpty());
}

QString ArchiveWindow::statusText() const {
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the whole window is closed, and the text would be lost to the caller.
    return autoStatus_->isHidden() ? QString() : autoStatus_->text();
}

// Judges the temperatures in memory again, without reading the archive. The chart's content is
// taken out, given the new limits and excursions, and set back, so its samples, gaps and conflicts
// stay as they are. Equal limits end here, which makes repeated calls cheap.
void ArchiveWindow::setLimits(const Limits& limits) {
    if (limits == limits_) return;
    limits_ = limits;
    sampleExcursions_ = findExcursions(temperatures_, limits);
    ChartContent content = chart_->content();
    content.limits = limits;
    content.excursions = judgedExcursions();
    chart_->setContent(std::move(content));
    refreshLists();
}

// Joins the excursions found in the samples with the live watch's alarms. It also sets
// lastingUntil_: the minute a lasting alarm was drawn up to, or none when no alarm lasts.
// followArchive() relies on that to know when to draw again, so any excursions given to the chart
// must come from here.
std::vector<Excursion> ArchiveWindow::judgedExcursions() {
    lastingUntil_.reset();
    // Without limits nothing is judged, as in the report.
    if (!limits_.any()) return sampleExcursions_;
    // An alarm without an end still lasts and has to grow with the clock. A silence without an end
    // does not count for this.
    const bool lasting = std::any_of(alarms_.begin(), alarms_.end(), [](const AlarmRecord& a) {
        return a.kind != AlarmRecord::Kind::Silence && !a.endUtc;
    });
    // The clock is read once: the minute noted in lastingUntil_ must be the one the alarms are
    // drawn up to, or followArchive() would compare against something that was not shown.
    const WallMinute now = localMinuteOfUtc(SystemClock{}.utcSeconds());
    if (lasting) lastingUntil_ = now;
    return withLiveAlarms(sampleExcursions_, alarms_, Period{}, now);
}

// The minutes from the oldest to the newest thing listed. Excursions known only from the live
// watch can lie outside the samples: with samples from 100 to 200 and such an excursion from 195
// to 230, the span is 100 to 230. samples_ must not be empty; callers check that first.
std::pair<WallMinute, WallMinute> ArchiveWindow::listedSpan() const {
    std::pair<WallMinute, WallMinute> span{samples_.front().minute, samples_.back().minute};
    for (const Excursion& e : chart_->content().excursions) {
        if (!e.liveOnly) continue;
        span.first = std::min(span.first, e.start);
        span.second = std::max(span.second, e.end);
    }
    return span;
}

// Redraws the excursions alone, for a lasting alarm that has grown by a minute. Samples, gaps and
// conflicts are kept from the chart's present content.
void ArchiveWindow::showExcursions() {
    ChartContent content = chart_->content();
    content.excursions = judgedExcursions();
    chart_->setContent(std::move(content));
    refreshLists();
}

Period ArchiveWindow::shownPeriod() const {
    return {chart_->from(), chart_->to()};
}

QString ArchiveWindow::figuresText() const {
    return figures_->text();
}

QString ArchiveWindow::errorText() const {
    return error_->isHidden() ? QString() : error_->text();
}

bool ArchiveWindow::importRunning() const {
    return import_->running();
}

// Reads the shown room from the start. Without an open archive everything shown is emptied and the
// reason is displayed; when a read fails midway, what is in memory by then is still drawn below
// the error.
void ArchiveWindow::reload() {
    Archive* archive = access_.archive();
    const bool open = archive != nullptr;
    error_->setText(QString::fromStdString(access_.error()));
    error_->setVisible(!open);
    for (QPushButton* b : {importButton_, exportButton_, ackButton_}) b->setEnabled(open);
    // Set again only after the last read has succeeded. After a failure it stays empty, so
    // followArchive() leaves the window alone until the next reload().
    version_.reset();
    if (!open) {
        samples_.clear();
        temperatures_.clear();
        alarms_.clear();
        sampleExcursions_.clear();
        lastingUntil_.reset();
        knownUntil_.reset();
        chart_->setContent({});
        refreshLists();
        return;
    }
    // No samples so far counts as opening, and the initial period is shown at the end. readRoom()
    // and setRooms() empty samples_ beforehand to get just that; otherwise the span on the chart
    // stays.
    const bool first = samples_.empty();
    try {
        // The version and the newest source before the samples: whatever is
        // committed meanwhile is read again on the next look, never missed.
        const ArchiveVersion version = archive->dataVersion();
        refreshRooms(*archive);
        // Until setRooms() has been called, the limits given through setLimits() stay in force.
        // They are assigned directly here because showSamples() judges everything anew further
        // down.
        if (roomsGiven_) limits_ = shownLimits();
        newestSource_ = archive->sourcesSince(0, room_).newestId;
        samples_ = archive->samples({}, room_);
        knownUntil_ = knownUntilMinute(archive->lastReceivedUtc(room_));
        // Emptied before filling, since the loop only appends and a second reload() would list
        // each minute twice.
        conflictMinutes_.clear();
        for (const Conflict& c : archive->conflicts({}, room_))
            conflictMinutes_.push_back(c.minute);
        acknowledgements_ = archive->acknowledgements(room_);
        watchPeriods_ = archive->watchPeriods(room_);
        alarms_ = archive->alarms(room_);
        showDownloads(*archive);
        showHeld(*archive);
        version_ = version;
    } catch (const ArchiveError& e) {
        error_->setText(QString::fromStdString(e.what()));
        error_->show();
    }
    showSamples();
    if (first) {
        showInitialPeriod();
    } else {
        refreshLists();
    }
}

// Brings the window up to date at little cost: when the archive's version is unchanged, at most a
// lasting alarm is drawn on. Otherwise it replaces only the minutes that new sources touched,
// reads the short lists again and moves the shown span along if it stood at the end. It is called
// by the timer, on showing the window and after an import or an assignment.
void ArchiveWindow::followArchive() {
    // Only an archive read before is followed: opening one is reload's.
    if (!version_) return;
    Archive* archive = access_.archive();
    if (!archive) return;
    const bool hadSamples = !samples_.empty();
    // Noted before anything is read, because the question further down is whether the span reached
    // the end as it was until now.
    const WallMinute newestBefore = hadSamples ? listedSpan().second : 0;
    try {
        const ArchiveVersion version = archive->dataVersion();
        if (version == *version_) {
            // A live alarm that lasts reaches to now: drawn on as the
            // minutes pass.
            if (lastingUntil_ && localMinuteOfUtc(SystemClock{}.utcSeconds()) != *lastingUntil_)
                showExcursions();
            return;
        }
        // refreshRooms() may change room_ when its room is no longer on offer, so the old id is
        // kept for comparison.
        const RoomId shown = room_;
        refreshRooms(*archive);
        // The room shown went away (its records given to another): read
        // the one shown now from the start.
        if (room_ != shown) {
            readRoom(room_);
            emit roomChosen(room_);
            return;
        }
        const SourcesSince added = archive->sourcesSince(newestSource_, room_);
        if (added.firstMinute && added.lastMinute) {
            // Sources only add: the minutes they brought are all that changed.
            const Period changed{added.firstMinute, added.lastMinute};
            const auto byMinute = [](const ArchivedSample& s, WallMinute m) {
                return s.minute < m;
            };
            // The samples of the changed minutes are cut out and the archive's put in their place,
            // both ends included. With samples at 10, 11 and 15 and a source covering 11 to 13,
            // the 11 goes, the archive's 11, 12 and 13 come in, and 15 stays. Minutes held before
            // are not lost, as the archive gives back all it has for that period. The order by
            // minute is kept.
            const auto from =
                std::lower_bound(samples_.begin(), samples_.end(), *changed.from, byMinute);
            const auto to = std::lower_bound(from, samples_.end(), *changed.to + 1, byMinute);
            const std::vector<ArchivedSample> fresh = archive->samples(changed, room_);
            samples_.insert(samples_.erase(from, to), fresh.begin(), fresh.end());

            // The conflicts of the same minutes are replaced in the same way. upper_bound takes in
            // the last changed minute itself, as the search for one minute later does for the
            // samples.
            const auto firstConflict =
                std::lower_bound(conflictMinutes_.begin(), conflictMinutes_.end(), *changed.from);
            const auto lastConflict =
                std::upper_bound(firstConflict, conflictMinutes_.end(), *changed.to);
            std::vector<WallMinute> conflicts;
            for (const Conflict& c : archive->conflicts(changed, room_))
                conflicts.push_back(c.minute);
            conflictMinutes_.insert(conflictMinutes_.erase(firstConflict, lastConflict),
                                    conflicts.begin(), conflicts.end());
        }
        // Moved on only after the minutes are in place. If a read throws before this, the old id
        // and version remain and the next look asks for the same sources again; replacing the same
        // minutes twice gives the same result.
        newestSource_ = added.newestId;
        acknowledgements_ = archive->acknowledgements(room_);
        watchPeriods_ = archive->watchPeriods(room_);
        alarms_ = archive->alarms(room_);
        showDownloads(*archive);
        showHeld(*archive);
        // Last of all, so that a failure in any read above leaves the old version and the next
        // look tries again.
        version_ = version;
    } catch (const ArchiveError& e) {
        error_->setText(QString::fromStdString(e.what()));
        error_->show();
        return;
    }
    error_->hide();
    // Taken before showSamples() hands the chart new content, so the decision below rests on the
    // span the user was looking at.
    const WallMinute from = chart_->from(), to = chart_->to();
    showSamples();
    // A span that reached the newest minute listed moves on with it; the first
    // samples of an empty archive are shown as on opening.
    if (!hadSamples && !samples_.empty()) {
        showInitialPeriod();
        return;
    }
    if (hadSamples && !samples_.empty() && listedSpan().second > newestBefore &&
        to >= newestBefore) {
        const WallMinute newest = listedSpan().second;
        // The same period moved on: the button that stood for it still does,
        // except "Wszystko", which now holds a new minute.
        std::optional<Preset> kept = shownPreset();
        // Keeps the length of the span and puts its end on the newest minute. With 1000 as the
        // newest minute before and 1005 now, a span of 800 to 1000 becomes 805 to 1005. One that
        // ended at 900 was looking at the past and is left alone by the condition above.
        WallMinute start = from + (newest - to);
        // "Wszystko" grows instead of moving: its start stays at the oldest minute listed.
        if (kept == Preset::All) start = listedSpan().first;
        showSpanAs(start, newest, kept);
    }
    // Needed even when the span did not move: acknowledgements, alarms or samples within it may
    // have changed.
    refreshNow();
}

// Works out everything that follows from samples_ and gives the chart its whole content. Gaps are
// sought in all samples, excursions only in temperatures_. It must run after each change to
// samples_, conflictMinutes_ or alarms_, but does not touch the figures or the excursion list;
// callers refresh those.
void ArchiveWindow::showSamples() {
    allGaps_ = findGaps(samples_);
    temperatures_ = temperaturesOnly(samples_);
    ChartContent content;
    content.samples = temperatures_;
    content.gaps = allGaps_;
    content.conflictMinutes = conflictMinutes_;
    content.limits = limits_;
    // Must come before judgedExcursions(), which starts from this list and adds the live alarms to
    // it.
    sampleExcursions_ = findExcursions(temperatures_, limits_);
    content.excursions = judgedExcursions();
    content.decimalSeparator = locale_.decimalSeparator;
    chart_->setContent(std::move(content));
    gapModel_->setRows(gapRows(allGaps_));
}

void ArchiveWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up at once with what was archived while the window was hidden; the timer alone would
    // let its first interval pass before that.
    followArchive();
    follow_->start();
}

void ArchiveWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden window asks the archive nothing on its own.
    follow_->stop();
}

void ArchiveWindow::showDownloads(Archive& archive) {
    downloadModel_->setRows(sourceRows(archive.downloads(room_), archive.imports(room_)));
}

// Takes over the rooms of the settings. An empty list becomes one default room, so there is always
// at least one. The same rooms given again change nothing, but the first call goes through even if
// they equal what is already held.
void ArchiveWindow::setRooms(std::vector<RoomSettings> rooms) {
    if (rooms.empty()) rooms.emplace_back();
    const bool changed = !roomsGiven_ || rooms != roomSettings_;
    roomSettings_ = std::move(rooms);
    roomsGiven_ = true;
    if (!changed) return;
    if (Archive* archive = access_.archive()) {
        const RoomId before = room_;
        try {
            refreshRooms(*archive);
        } catch (const ArchiveError& e) {
            error_->setText(QString::fromStdString(e.what()));
            error_->show();
        }
        // A room that went away: the window shows the first one, read anew.
        if (room_ != before && version_) {
            // Without samples reload() treats this as opening and shows the initial period, not
            // the span of the room that went away.
            samples_.clear();
            reload();
        }
    }
    // Called even when the room shown is still the same, as its limits may be what changed in the
    // settings.
    setLimits(shownLimits());
}

Limits ArchiveWindow::shownLimits() const {
    // A room without a recorder has no limits any more: nothing is judged.
    const RoomChoice* shown = shownRoomChoice();
    // As long as the rooms are not read, the limits already held are kept.
    if (!shown) return limits_;
    return shown->settings ? shown->settings->limits : Limits{};
}

const RoomChoice* ArchiveWindow::shownRoomChoice() const {
    return roomChoiceOf(choices_, room_);
}

// Makes the list of rooms anew and brings the chooser and the rooms' buttons in line with it. It
// may change room_, and it replaces choices_, so a pointer from shownRoomChoice() or
// roomChoiceOf() must not be used after it. Callers that care compare room_ before and after, and
// read the new room themselves.
void ArchiveWindow::refreshRooms(Archive& archive) {
    choices_ = roomChoices(archive, roomSettings_);
    // A shown room that is no longer on offer gives way to the first one. With an empty list room_
    // is left as it was.
    if (!choices_.empty() && !roomChoiceOf(choices_, room_)) room_ = choices_.front().id;
    // Filled again only when the rooms changed: an open list stays open.
    QStringList names;
    for (const RoomChoice& choice : choices_) names << choice.name;
    QStringList shownNames;
    for (int i = 0; i < roomChooser_->count(); ++i) shownNames << roomChooser_->itemText(i);
    if (names != shownNames) {
        roomChooser_->clear();
        // In the order of choices_: the chooser's index is used directly as a place in that list.
        roomChooser_->addItems(names);
    }
    for (std::size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i].id == room_) roomChooser_->setCurrentIndex(static_cast<int>(i));
    // One room: the window as it always was.
    const bool several = choices_.size() > 1;
    roomLabel_->setVisible(several);
    roomChooser_->setVisible(several);
    for (QPushButton* b : severalRoomsButtons_) b->setVisible(several);
    const RoomChoice* shown = shownRoomChoice();
    // Records can be handed on only from a room without a recorder, the same condition
    // giveShownRecords() checks.
    giveButton_->setVisible(shown && !shown->settings);
}

// An id not on offer is ignored. Choosing the room already shown reads nothing, but roomChosen is
// still sent, so a listener must cope with hearing the same room twice.
void ArchiveWindow::chooseRoom(RoomId id) {
    if (!roomChoiceOf(choices_, id)) return;
    if (id != room_) readRoom(id);
    if (roomsGiven_) setLimits(shownLimits());
    emit roomChosen(room_);
}

// Switches to a room and reads it whole. Emptying samples_ makes reload() show the initial period
// and not keep the former room's span; resetting version_ stops followArchive() from adding to a
// room that was not read.
void ArchiveWindow::readRoom(RoomId id) {
    room_ = id;
    // The room's samples from the start, shown as on opening.
    samples_.clear();
    conflictMinutes_.clear();
    acknowledgements_.clear();
    version_.reset();
    reload();
}

// Held downloads are read for all rooms together, so the list and the note do not depend on the
// room shown. choices_ must be up to date first, because the rooms are looked up there.
void ArchiveWindow::showHeld(Archive& archive) {
    heldDownloads_ = archive.heldDownloads();
    heldModel_->setRows(heldRows(heldDownloads_, choices_));
    const QString note = kalorvis::heldNoteText(heldDownloads_, choices_);
    // Escaped because the label reads rich text: a "<" in the sentence would otherwise start a
    // tag. The link is added afterwards and stays a link.
    heldNote_->setText(note.toHtmlEscaped() +
                       QStringLiteral(" <a href=\"held\">Pokaż odłożone pobrania</a>"));
    heldNote_->setVisible(!note.isEmpty());
    tabs_->setTabVisible(tabs_->indexOf(heldPage_), !heldDownloads_.empty());
}

QString ArchiveWindow::heldNoteText() const {
    // Built again from the data, since the label's own text holds the escaped form and the link.
    return heldNote_->isHidden() ? QString() : kalorvis::heldNoteText(heldDownloads_, choices_);
}

// Gives the id of the room picked, or none when the dialog is cancelled. A proposed room that is
// not among those offered leaves the first one selected.
std::optional<RoomId> ArchiveWindow::askRoomDialog(const QString& question,
                                                   const std::vector<RoomChoice>& offered,
                                                   std::optional<RoomId> proposed) {
    QStringList names;
    int current = 0;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        names << offered[i].name;
        if (proposed && offered[i].id == *proposed) current = static_cast<int>(i);
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("Wybierz pomieszczenie"),
                                                 question, names, current, false, &ok);
    if (!ok) return std::nullopt;
    const auto at = names.indexOf(chosen);
    if (at < 0) return std::nullopt;
    return offered[static_cast<std::size_t>(at)].id;
}

// Asks for a room and moves one held download into it. A row outside the list, such as the -1 for
// nothing chosen, leads to the tab and a note on what to do.
void ArchiveWindow::assignHeld(int row) {
    if (row < 0 || row >= heldModel_->rowCount()) {
        tabs_->setCurrentWidget(heldPage_);
        note_->setText(
            QStringLiteral("Wybierz pobranie na liście „Odłożone pobrania”, potem "
                           "kliknij „Przypisz do pomieszczenia...”."));
        note_->show();
        return;
    }
    Archive* archive = access_.archive();
    if (!archive) return;
    // The row's key carries the download's id. It is copied here and used for both the lookup and
    // the assignment, so neither depends on the row keeping its place while the question is open.
    const std::int64_t sourceId = heldModel_->row(row).key.second;
    const auto held = std::find_if(heldDownloads_.begin(), heldDownloads_.end(),
                                   [&](const HeldDownload& h) { return h.sourceId == sourceId; });
    if (held == heldDownloads_.end()) return;
    // Only the rooms with a recorder take a download.
    std::vector<RoomChoice> offered;
    for (const RoomChoice& c : choices_)
        if (c.settings) offered.push_back(c);
    // When askRoom_ is set it answers in place of the dialog; both take the same question, rooms
    // and proposal.
    const auto askRoom = askRoom_
                             ? askRoom_
                             : [this](const QString& q, const std::vector<RoomChoice>& o,
                                      std::optional<RoomId> p) { return askRoomDialog(q, o, p); };
    // The proposal is the room the download seems to belong to, and failing that the room it came
    // into.
    const std::optional<RoomId> to =
        askRoom(QStringLiteral("Do którego pomieszczenia należy pobranie z %1 (port %2)?")
                    .arg(archiveUtcText(held->takenAtUtc), QString::fromStdString(held->port)),
                offered, held->seemsToBelongTo ? held->seemsToBelongTo : std::optional(held->room));
    if (!to) return;
    try {
        const MergeCounts counts = archive->assignHeldDownload(sourceId, *to);
        const RoomChoice* target = roomChoiceOf(choices_, *to);
        note_->setText(QStringLiteral("Pobranie przypisano do pomieszczenia „%1”: %2")
                           .arg(target ? target->name : QString(),
                                QString::fromStdString(mergeCountsText(counts))));
        note_->show();
    } catch (const ArchiveError& e) {
        showError(errorBox_, e);
    }
    followArchive();
    // followArchive() may return before it gets to the held downloads, for instance when no
    // version was read yet. This call brings their list up to date in any case, after a failed
    // assignment too.
    showHeld(*archive);
}

// Hands all records of a room without a recorder to one that has a recorder, then shows the
// receiving room. It does nothing for a room that still has settings, or when no room is there to
// receive.
void ArchiveWindow::giveShownRecords() {
    const RoomChoice* shown = shownRoomChoice();
    Archive* archive = access_.archive();
    if (!shown || shown->settings || !archive) return;
    // Id and name are copied because shown points into choices_, which refreshRooms() replaces;
    // the timer can bring that about while the question is open.
    const RoomId from = shown->id;
    const QString fromName = shown->name;
    std::vector<RoomChoice> offered;
    for (const RoomChoice& c : choices_)
        if (c.settings && c.id != from) offered.push_back(c);
    if (offered.empty()) return;
    const auto askRoom = askRoom_
                             ? askRoom_
                             : [this](const QString& q, const std::vector<RoomChoice>& o,
                                      std::optional<RoomId> p) { return askRoomDialog(q, o, p); };
    const std::optional<RoomId> to =
        askRoom(QStringLiteral("Któremu pomieszczeniu przekazać pomiary „%1”?").arg(fromName),
                offered, std::nullopt);
    if (!to) return;
    try {
        const MergeCounts counts = archive->giveRecords(from, *to);
        const RoomChoice* target = roomChoiceOf(choices_, *to);
        // Copied before readRoom(), which makes choices_ anew and leaves target pointing at
        // nothing.
        const QString targetName = target ? target->name : QString();
        readRoom(*to);
        emit roomChosen(room_);
        note_->setText(
            QStringLiteral("Pomiary „%1” przekazano pomieszczeniu „%2”: %3")
                .arg(fromName, targetName, QString::fromStdString(mergeCountsText(counts))));
        note_->show();
    } catch (const ArchiveError& e) {
        showError(errorBox_, e);
    }
}

// The period is counted back from the newest minute listed, not from the clock, so an archive that
// ended long ago still fills the chart. For a day with the newest minute at 10000 the span starts
// at 8560. This also includes live excursions that reach past the last sample.
void ArchiveWindow::showPreset(Preset preset) {
    if (samples_.empty()) {
        // Nothing archived yet: the period up to now, by the local clock.
        const WallMinute now = localWallMinuteNow(SystemClock{});
        // All has a length of 0, which would make an empty span here, so a day stands in for it.
        // The button marked is still the one pressed.
        showSpanAs(now - presetLength(preset == Preset::All ? Preset::Day : preset), now, preset);
        return;
    }
    const auto [oldest, newest] = listedSpan();
    const WallMinute from = preset == Preset::All ? oldest : newest - presetLength(preset);
    showSpanAs(from, newest, preset);
    refreshNow();
}

void ArchiveWindow::showInitialPeriod() {
    // All the data when it fits in a month (a new archive fills the chart),
    // else the last month.
    const bool fits = !samples_.empty() &&
                      listedSpan().second - listedSpan().first <= presetLength(Preset::Month);
    // With twelve days of samples all of them are shown and "Wszystko" is marked; with a year of
    // them, the last 30 days and "Miesiąc".
    showPreset(fits ? Preset::All : Preset::Month);
}

// Moves the chart on the program's behalf. While settingSpan_ is set, the chart's onSpanChanged
// does not take the move for the user's and leaves the buttons alone; the mark is set afterwards.
// Calling the chart's showSpan() directly would clear it.
void ArchiveWindow::showSpanAs(WallMinute from, WallMinute to, std::optional<Preset> preset) {
    settingSpan_ = true;
    chart_->showSpan(from, to);
    settingSpan_ = false;
    markPreset(preset);
}

void ArchiveWindow::markPreset(std::optional<Preset> preset) {
    if (!presetButtons_) return;
    if (preset) {
        // setChecked() sends no clicked signal, so marking a button does not call showPreset()
        // again.
        presetButtons_->button(static_cast<int>(*preset))->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: let go of it for a moment.
    presetButtons_->setExclusive(false);
    for (QAbstractButton* button : presetButtons_->buttons()) button->setChecked(false);
    presetButtons_->setExclusive(true);
}

std::optional<ArchiveWindow::Preset> ArchiveWindow::shownPreset() const {
    // QButtonGroup gives -1 when no button is checked, as after a zoom or a pan. Any other id is
    // the preset's number set in buildContent().
    const int id = presetButtons_->checkedId();
    if (id < 0) return std::nullopt;
    return static_cast<Preset>(id);
}

void ArchiveWindow::acknowledgeChosen() {
    QModelIndex index = excursions_->currentIndex();
    while (index.parent().isValid()) index = index.parent();
    // The list may go on past the excursions with entries tied to none of them. Their rows have no
    // place in shownExcursions_ and count as nothing chosen.
    if (index.isValid() && index.row() < static_cast<int>(shownExcursions_.size())) {
        note_->hide();
        acknowledgeExcursion(index.row());
        return;
    }
    // Nothing chosen: say what to do rather than nothing at all.
    tabs_->setCurrentWidget(excursions_);
    // Two cases: no excursion in the shown period, where another period has to be picked, or some
    // there but none chosen, where the note tells how to choose.
    note_->setText(shownExcursions_.empty()
                       ? QStringLiteral("W pokazanym okresie nie ma przekroczeń do potwierdzenia.")
                       : QStringLiteral("Wybierz przekroczenie na liście „Przekroczenia”, potem "
                                        "kliknij „Potwierdź przekroczenie...” (albo kliknij je "
                                        "dwukrotnie lub naciśnij Enter)."));
    note_->show();
    excursions_->setFocus(Qt::OtherFocusReason);
}

QString ArchiveWindow::noteText() const {
    return note_->isHidden() ? QString() : note_->text();
}

void ArchiveWindow::cancelImport() {
    // Only asks the import to stop. The buttons come back when the import reports its end, through
    // the second function given to it in the constructor.
    if (import_->running()) import_->cancel();
}

void ArchiveWindow::closeEvent(QCloseEvent* event) {
    // Nothing goes on unseen behind a closed window: an import stops after
    // the file under way, which goes in whole.
    cancelImport();
    QWidget::closeEvent(event);
}

// For changes that should show at once. Stopping settle_ first avoids filling the same lists a
// second time when a change of span is still waiting.
void ArchiveWindow::refreshNow() {
    settle_->stop();
    refreshLists();
}

// Fills the figures and the excursion list for the chart's span. The downloads, gaps and held
// lists are not tied to the span and are filled elsewhere.
void ArchiveWindow::refreshLists() {
    const auto shown = slice(samples_, chart_->from(), chart_->to());
    const Period period{chart_->from(), chart_->to()};
    const PeriodFigures figures = periodFigures(shown, period, knownUntil_);
    // The live watch's share is taken over the span the figures really cover, which can end before
    // the chart's does; both lines then speak of the same minutes.
    figures_->setText(kalorvis::figuresText(figures, locale_.decimalSeparator, chart_->to(),
                                            liveWatchHundredths(watchPeriods_, figures.span)));

    // The excursions that touch the span, each whole with its
    // acknowledgements; then the entries that belong to no excursion.
    const ExcursionListing listing = listExcursions(chart_->content().excursions, acknowledgements_,
                                                    Period{chart_->from(), chart_->to()});
    // shownExcursions_ and shownLatest_ are filled in step: the same row number leads to an
    // excursion in one and to its latest entry in the other. They must follow the order of the
    // listing given to the model, or a click would acknowledge a different excursion.
    shownExcursions_.clear();
    shownLatest_.clear();
    for (const AcknowledgedExcursion& row : listing.excursions) {
        shownExcursions_.push_back(row.excursion);
        // The latest entry is copied out, because the listing is gone when this method ends.
        shownLatest_.push_back(row.latest ? std::optional(*row.latest) : std::nullopt);
    }
    excursionModel_->setRows(excursionRows(listing, locale_.decimalSeparator));
}

void ArchiveWindow::acknowledgeExcursion(int row) {
    if (row < 0 || row >= static_cast<int>(shownExcursions_.size())) return;
    Archive* archive = access_.archive();
    if (!archive) return;
    const Excursion& excursion = shownExcursions_[static_cast<std::size_t>(row)];
    // The latest entry, if there is one, is offered to the dialog for correcting. It is set just
    // for the question and cleared right after, even when the user cancels, so that it cannot
    // reach the next one.
    correcting_ = shownLatest_[static_cast<std::size_t>(row)];
    auto entry = askAck_(excursion);
    correcting_.reset();
    if (!entry) return;
    // The entry keeps the excursion as it is now and the limits in force.
    const Acknowledgement tied = acknowledgementOf(excursion, limits_, entry->writtenAtUtc);
    entry->excursionStart = tied.excursionStart;
    entry->above = tied.above;
    entry->excursionEnd = tied.excursionEnd;
    entry->lowerTenths = tied.lowerTenths;
    entry->upperTenths = tied.upperTenths;
    // The dialog is told nothing of the room; without this line the entry would not be tied to the
    // room shown.
    entry->room = room_;
    try {
        archive->addAcknowledgement(*entry);
        // Read back so that the refresh below lists the new entry at once. When adding fails, the
        // former entries stay and the error is shown.
        acknowledgements_ = archive->acknowledgements(room_);
    } catch (const ArchiveError& e) {
        showError(errorBox_, e);
    }
    refreshNow();
}

// Lets the user pick several files at once. Cancelling gives an empty list, which the caller takes
// as nothing to do.
QStringList ArchiveWindow::askImportFiles() {
    QFileDialog dialog(this);
    prepareFileDialog(dialog);
    dialog.setObjectName(QStringLiteral("ImportDialog"));
    dialog.setWindowTitle(QStringLiteral("Importuj raporty"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(
        {QStringLiteral("Raporty (*.txt)"), QStringLiteral("Wszystkie pliki (*)")});
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

void ArchiveWindow::setBusy(bool busy) {
    // Only a second import is barred while one runs; export and acknowledging stay usable.
    importButton_->setEnabled(!busy);
    cancelImportButton_->setVisible(busy);
    progress_->setVisible(busy);
}

// Starts importing the files into the room shown now. A call during a running import is ignored,
// as the results list and the bar serve one import at a time. The user may switch rooms meanwhile:
// what is reported at the end uses the import's own room, not room_.
void ArchiveWindow::importFiles(const QStringList& files) {
    if (files.isEmpty() || import_->running()) return;
    if (!access_.archive()) return;
    importResults_->clear();
    // One step a file. The maximum is also read back as the total when an import is cut short.
    progress_->setRange(0, static_cast<int>(files.size()));
    progress_->setValue(0);
    // Before start(), because it is the import's end that sets the window free again.
    setBusy(true);
    import_->start(files, room_);
}

// Writes the samples of the chart's span, not the whole archive, to a CSV file the user names. An
// empty span is refused with a message before any dialog opens.
void ArchiveWindow::exportCsv() {
    const auto shown = slice(samples_, chart_->from(), chart_->to());
    if (shown.empty()) {
        errorBox_.show("W pokazanym okresie nie ma pomiarów.");
        return;
    }
    // The proposed name carries the date of the first sample exported, which can be later than the
    // start of the span. A first sample on 9 March 2026 gives "archiwum-2026-03-09.csv".
    const SampleTime first = timeAtMinutes(shown.front().minute);
    char name[48];
    std::snprintf(name, sizeof name, "archiwum-%04d-%02d-%02d.csv", first.year, first.month,
                  first.day);
    QString proposed = QString::fromLatin1(name);
    // Several rooms: the room's name in the file's, so that exports of two
    // rooms do not take each other's place.
    if (const RoomChoice* shownRoom = shownRoomChoice(); shownRoom && choices_.size() > 1) {
        QString room = QString::fromStdString(shownRoom->reportName);
        // A slash in a room's name would be read as a folder in the path.
        room.replace(QLatin1Char('/'), QLatin1Char('-'));
        // Goes in right after the fixed beginning: a room named "Magazyn" gives
        // "archiwum-Magazyn-2026-03-09.csv".
        proposed.insert(static_cast<qsizetype>(std::strlen("archiwum-")), room + QLatin1Char('-'));
    }
    const auto path = askCsvPath_(proposed);
    // The user cancelled, so nothing is written.
    if (!path) return;
    std::vector<DatedSample> rows;
    rows.reserve(shown.size());
    for (const ArchivedSample& s : shown) {
        rows.push_back({timeAtMinutes(s.minute), tenthsToTemperature(s.tenths)});
    }
    try {
        // The suffix is added only where the name has none, and the form of the CSV is the one
        // chosen in the same dialog.
        saveCsvFile(withSuffixIfNone(*path, "csv"), rows, chosenCsvForm(csvDialog_));
    } catch (const ReportFileError& error) {
        // Why the file could not be written goes on the second line.
        showError(errorBox_, error);
    }
}

}  // namespace kalorvis
