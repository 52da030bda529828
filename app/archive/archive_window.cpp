#include "app/archive/archive_window.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/archive/acknowledgement_dialog.h"
#include "app/archive/archive_access.h"
#include "app/archive/archive_chart_view.h"
#include "app/archive/archive_import.h"
#include "app/archive/archive_texts.h"
#include "app/shared/error_box.h"
#include "app/shared/file_dialog.h"
#include "app/shared/secondary_window.h"
#include "app/shared/window_layout.h"
#include "archive/analysis.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/csv_export.h"
#include "report/file_suffix.h"
#include "report/report_file.h"
#include "watch/excursions.h"

namespace kalorvis {

namespace {

// How long the span must rest before figures and lists follow it: a drag
// or a turn of the wheel redraws only the chart.
constexpr int kSettleMilliseconds = 120;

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

QTreeWidget* makeList(const QString& name, const QStringList& headers, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

QString utcText(std::int64_t secondsUtc) {
    return QDateTime::fromSecsSinceEpoch(secondsUtc).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// The samples of a span: a slice found by binary search.
std::span<const ArchivedSample> slice(const std::vector<ArchivedSample>& samples, WallMinute from,
                                      WallMinute to) {
    const auto byMinute = [](const ArchivedSample& s, WallMinute m) { return s.minute < m; };
    const auto first = std::lower_bound(samples.begin(), samples.end(), from, byMinute);
    const auto last = std::lower_bound(first, samples.end(), to + 1, byMinute);
    return {first, last};
}

QString acknowledgementText(const Acknowledgement& a) {
    QString text =
        QString::fromStdString(a.initials) + QStringLiteral(", ") + utcText(a.writtenAtUtc);
    if (!a.comment.empty()) text += QStringLiteral(": ") + QString::fromStdString(a.comment);
    if (!a.action.empty()) {
        text += QStringLiteral(" (działanie: ") + QString::fromStdString(a.action) +
                QStringLiteral(")");
    }
    return text;
}

}  // namespace

ArchiveWindow::ArchiveWindow(ArchiveAccess& access, ErrorBox& errorBox, LocaleInfo locale,
                             QWidget* parent)
    : QWidget(parent, Qt::Window),
      access_(access),
      errorBox_(errorBox),
      locale_(std::move(locale)),
      csvDialog_(QStringLiteral("ArchiveCsvSaveDialog"), QStringLiteral("Eksportuj do CSV"),
                 QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")) {
    setUpSecondaryWindow(this, QStringLiteral("ArchiveWindow"),
                         QStringLiteral("Archiwum pomiarów"));
    setFont(QFont());
    buildContent();
    resize(scaled(1100), scaled(640));

    askFiles_ = [this] { return askImportFiles(); };
    askCsvPath_ = [this](const QString& proposedName) {
        return csvDialog_.ask(this, proposedName);
    };
    askAck_ = [this](const Excursion& excursion) {
        return askAcknowledgement(this, excursion, locale_.decimalSeparator);
    };
    import_ = new ArchiveImport(
        access_.path(),
        [this](int index, const QString& text, bool ok) {
            auto* item = new QListWidgetItem((ok ? QString() : QStringLiteral("Błąd: ")) + text,
                                             importResults_);
            item->setData(Qt::UserRole, ok);
            progress_->setValue(index + 1);
        },
        [this] {
            setBusy(false);
            reload();
        },
        this);
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::buildContent() {
    chart_ = new ArchiveChartView(this);
    chart_->setContent({});
    chart_->onSpanChanged = [this] { settle_->start(); };
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMilliseconds);
    connect(settle_, &QTimer::timeout, this, [this] { refreshLists(); });

    auto* presets = new QHBoxLayout;
    for (const PresetButton& p : kPresets) {
        auto* button = new QPushButton(QString::fromUtf8(p.text), this);
        button->setObjectName(QString::fromLatin1(p.name));
        button->setAutoDefault(false);
        const Preset preset = p.preset;
        connect(button, &QPushButton::clicked, this, [this, preset] { showPreset(preset); });
        presets->addWidget(button);
    }
    presets->addStretch();
    auto* hint = new QLabel(
        QStringLiteral("Kółko: powiększ · przeciągnij: zakres · prawy przycisk: przesuń"), this);
    hint->setEnabled(false);
    presets->addWidget(hint);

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

    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("figures"));
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    autoStatus_ = new QLabel(this);
    autoStatus_->setObjectName(QStringLiteral("autoDownloadStatus"));
    autoStatus_->setWordWrap(true);
    autoStatus_->hide();

    excursions_ =
        makeList(QStringLiteral("excursions"),
                 {QStringLiteral("Początek"), QStringLiteral("Koniec"), QStringLiteral("Czas"),
                  QStringLiteral("Skrajna"), QStringLiteral("Potwierdzenie")},
                 this);
    excursions_->setRootIsDecorated(true);
    downloads_ =
        makeList(QStringLiteral("downloads"),
                 {QStringLiteral("Pobrano"), QStringLiteral("Port"), QStringLiteral("Rodzaj"),
                  QStringLiteral("Pomiary"), QStringLiteral("Nowe"), QStringLiteral("Sprzeczne")},
                 this);
    gaps_ = makeList(
        QStringLiteral("gaps"),
        {QStringLiteral("Ostatni przed"), QStringLiteral("Pierwszy po"), QStringLiteral("Przerwa")},
        this);
    importResults_ = new QListWidget(this);
    importResults_->setObjectName(QStringLiteral("importResults"));
    auto* tabs = new QTabWidget(this);
    tabs->addTab(excursions_, QStringLiteral("Przekroczenia"));
    tabs->addTab(downloads_, QStringLiteral("Pobrania"));
    tabs->addTab(gaps_, QStringLiteral("Przerwy"));
    tabs->addTab(importResults_, QStringLiteral("Import"));

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(figures_);
    rightLayout->addWidget(autoStatus_);
    rightLayout->addWidget(tabs, 1);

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
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("importProgress"));
    progress_->hide();
    connect(importButton_, &QPushButton::clicked, this, [this] {
        const QStringList files = askFiles_();
        if (!files.isEmpty()) importFiles(files);
    });
    connect(exportButton_, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(ackButton_, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* item = excursions_->currentItem();
        while (item && item->parent()) item = item->parent();
        if (item) acknowledgeExcursion(excursions_->indexOfTopLevelItem(item));
    });
    connect(excursions_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!item->parent()) acknowledgeExcursion(excursions_->indexOfTopLevelItem(item));
    });

    buttons_ = new QHBoxLayout;
    for (QPushButton* b : {importButton_, exportButton_, ackButton_}) {
        b->setAutoDefault(false);
        buttons_->addWidget(b);
    }
    buttons_->addWidget(progress_, 1);
    buttons_->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(6), scaled(6), scaled(6), scaled(6));
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons_);
}

void ArchiveWindow::addAction(const QString& text, std::function<void()> handler) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [handler = std::move(handler)] { handler(); });
    buttons_->addWidget(button);
}

void ArchiveWindow::setAutoDownloadStatus(const QString& text) {
    autoStatus_->setText(text);
    autoStatus_->setVisible(!text.isEmpty());
}

void ArchiveWindow::setLimits(const Limits& limits) {
    if (limits == limits_) return;
    limits_ = limits;
    ChartContent content = chart_->content();
    content.limits = limits;
    content.excursions = findExcursions(samples_, limits);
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

void ArchiveWindow::reload() {
    Archive* archive = access_.archive();
    const bool open = archive != nullptr;
    error_->setText(QString::fromStdString(access_.error()));
    error_->setVisible(!open);
    for (QPushButton* b : {importButton_, exportButton_, ackButton_}) b->setEnabled(open);
    if (!open) {
        samples_.clear();
        chart_->setContent({});
        refreshLists();
        return;
    }
    const bool first = samples_.empty();
    try {
        samples_ = archive->samples();
        conflictMinutes_.clear();
        for (const Conflict& c : archive->conflicts()) conflictMinutes_.push_back(c.minute);
        acknowledgements_ = archive->acknowledgements();
        showDownloads(*archive);
    } catch (const ArchiveError& e) {
        error_->setText(QString::fromStdString(e.what()));
        error_->show();
    }
    allGaps_ = findGaps(samples_);
    ChartContent content;
    content.samples = samples_;
    content.gaps = allGaps_;
    content.conflictMinutes = conflictMinutes_;
    content.limits = limits_;
    content.excursions = findExcursions(samples_, limits_);
    content.decimalSeparator = locale_.decimalSeparator;
    chart_->setContent(std::move(content));

    gaps_->clear();
    for (const Gap& gap : allGaps_) {
        new QTreeWidgetItem(gaps_,
                            {archiveMinuteText(gap.lastBefore), archiveMinuteText(gap.firstAfter),
                             durationText(gap.minutes())});
    }
    if (first) {
        showPreset(Preset::Month);
    } else {
        refreshLists();
    }
}

void ArchiveWindow::showDownloads(Archive& archive) {
    downloads_->clear();
    for (const DownloadRecord& d : archive.downloads()) {
        new QTreeWidgetItem(downloads_,
                            {utcText(d.takenAtUtc), QString::fromStdString(d.port),
                             d.automatic ? QStringLiteral("samoczynne") : QStringLiteral("ręczne"),
                             QString::number(d.sampleCount), QString::number(d.counts.added),
                             QString::number(d.counts.conflicting)});
    }
    for (const ImportRecord& i : archive.imports()) {
        new QTreeWidgetItem(
            downloads_, {utcText(i.importedAtUtc), QString::fromStdString(i.fileName),
                         QStringLiteral("import"), QString::number(i.sampleCount),
                         QString::number(i.counts.added), QString::number(i.counts.conflicting)});
    }
}

void ArchiveWindow::showPreset(Preset preset) {
    if (samples_.empty()) {
        // Nothing archived yet: the period up to now, by the local clock.
        const QDateTime local = QDateTime::currentDateTime();
        const WallMinute now =
            minutesSinceEpoch({local.date().year(), local.date().month(), local.date().day(),
                               local.time().hour(), local.time().minute()});
        chart_->showSpan(now - presetLength(preset == Preset::All ? Preset::Day : preset), now);
        return;
    }
    const WallMinute newest = samples_.back().minute;
    const WallMinute from =
        preset == Preset::All ? samples_.front().minute : newest - presetLength(preset);
    chart_->showSpan(from, newest);
    refreshNow();
}

void ArchiveWindow::refreshNow() {
    settle_->stop();
    refreshLists();
}

void ArchiveWindow::refreshLists() {
    const auto shown = slice(samples_, chart_->from(), chart_->to());
    figures_->setText(kalorvis::figuresText(periodFigures(shown), locale_.decimalSeparator));

    // The excursions that touch the span, each with its acknowledgements.
    shownExcursions_.clear();
    for (const Excursion& e : chart_->content().excursions) {
        if (e.end >= chart_->from() && e.start <= chart_->to()) shownExcursions_.push_back(e);
    }
    excursions_->clear();
    const std::string& separator = locale_.decimalSeparator;
    for (const Excursion& e : shownExcursions_) {
        std::vector<const Acknowledgement*> entries;
        for (const Acknowledgement& a : acknowledgements_) {
            if (a.excursionStart == e.start && a.above == e.above) entries.push_back(&a);
        }
        auto* item = new QTreeWidgetItem(
            excursions_,
            {archiveMinuteText(e.start), archiveMinuteText(e.end), durationText(e.minutes),
             tenthsDegreesText(e.extremeTenths, separator) + QStringLiteral(" (") +
                 excursionKindText(e, separator) + QStringLiteral(")"),
             entries.empty() ? QStringLiteral("niepotwierdzone")
                             : acknowledgementText(*entries.back())});
        // Every entry below, oldest first: a correction never hides the first.
        for (const Acknowledgement* a : entries) {
            auto* child = new QTreeWidgetItem(item);
            child->setText(4, acknowledgementText(*a));
        }
    }
}

void ArchiveWindow::acknowledgeExcursion(int row) {
    if (row < 0 || row >= static_cast<int>(shownExcursions_.size())) return;
    Archive* archive = access_.archive();
    if (!archive) return;
    const auto entry = askAck_(shownExcursions_[static_cast<std::size_t>(row)]);
    if (!entry) return;
    try {
        archive->addAcknowledgement(*entry);
        acknowledgements_ = archive->acknowledgements();
    } catch (const ArchiveError& e) {
        errorBox_.show(e.what());
    }
    refreshNow();
}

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
    importButton_->setEnabled(!busy);
    progress_->setVisible(busy);
}

void ArchiveWindow::importFiles(const QStringList& files) {
    if (files.isEmpty() || import_->running()) return;
    if (!access_.archive()) return;
    importResults_->clear();
    progress_->setRange(0, static_cast<int>(files.size()));
    progress_->setValue(0);
    setBusy(true);
    import_->start(files);
}

void ArchiveWindow::exportCsv() {
    const auto shown = slice(samples_, chart_->from(), chart_->to());
    if (shown.empty()) {
        errorBox_.show("W pokazanym okresie nie ma pomiarów.");
        return;
    }
    const SampleTime first = timeAtMinutes(shown.front().minute);
    char name[48];
    std::snprintf(name, sizeof name, "archiwum-%04d-%02d-%02d.csv", first.year, first.month,
                  first.day);
    const auto path = askCsvPath_(QString::fromLatin1(name));
    if (!path) return;
    std::vector<DatedSample> rows;
    rows.reserve(shown.size());
    for (const ArchivedSample& s : shown) {
        rows.push_back({timeAtMinutes(s.minute), tenthsToTemperature(s.tenths)});
    }
    try {
        saveCsvFile(withSuffixIfNone(*path, "csv"), rows);
    } catch (const ReportFileError& error) {
        errorBox_.show(error.what());
    }
}

}  // namespace kalorvis
