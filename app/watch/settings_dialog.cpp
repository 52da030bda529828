#include "app/watch/settings_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>

#include "app/shared/file_dialog.h"
#include "app/watch/settings_store.h"
#include "model/temperature.h"
#include "model/tenths.h"
#include "platform/clock.h"
#include "watch/alarm_command.h"
#include "watch/settings_ranges.h"

namespace kalorvis {

namespace {

// Index 0 of the list is "Własne": values typed by hand; the others are
// kLimitsPresets.
const auto& kPresets = kLimitsPresets;

// What a typed temperature may hold at most: a signed 16-bit count of
// tenths; the ranges of each setting are checked after (settings_ranges.h).
constexpr std::int32_t kLowestTenths = -32768;
constexpr std::int32_t kHighestTenths = 32767;

QString tenthsField(const std::optional<std::int32_t>& tenths) {
    if (!tenths) return {};
    return QString::fromStdString(temperatureText(tenthsToTemperature(*tenths), ","));
}

}  // namespace

std::optional<std::int32_t> parseTenths(const QString& text) {
    QString t = text.trimmed();
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression form(QStringLiteral("^(-?)(\\d{1,4})(?:\\.(\\d))?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) return std::nullopt;
    std::int32_t tenths = m.captured(2).toInt() * 10;
    if (!m.captured(3).isEmpty()) tenths += m.captured(3).toInt();
    if (!m.captured(1).isEmpty()) tenths = -tenths;
    if (tenths < kLowestTenths || tenths > kHighestTenths) return std::nullopt;
    return tenths;
}

SettingsDialog::SettingsDialog(SettingsStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Ustawienia"));

    auto* layout = new QVBoxLayout(this);
    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("problems"));
    problems_->setWordWrap(true);
    problems_->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(problems_);

    auto* limits = new QGroupBox(QStringLiteral("Granice temperatury"), this);
    auto* limitsForm = new QFormLayout(limits);
    preset_ = new QComboBox(limits);
    preset_->setObjectName(QStringLiteral("preset"));
    preset_->addItem(QStringLiteral("Własne"));
    for (const LimitsPreset& p : kPresets) preset_->addItem(QString::fromUtf8(p.name));
    limitsForm->addRow(QStringLiteral("Miejsce pomiaru:"), preset_);
    lower_ = new QLineEdit(limits);
    lower_->setObjectName(QStringLiteral("lower"));
    lower_->setPlaceholderText(QStringLiteral("brak"));
    limitsForm->addRow(QStringLiteral("Dolna granica (°C):"), lower_);
    upper_ = new QLineEdit(limits);
    upper_->setObjectName(QStringLiteral("upper"));
    upper_->setPlaceholderText(QStringLiteral("brak"));
    limitsForm->addRow(QStringLiteral("Górna granica (°C):"), upper_);
    delay_ = new QSpinBox(limits);
    delay_->setObjectName(QStringLiteral("delay"));
    delay_->setRange(0, kMaxDelayMinutes);
    delay_->setSuffix(QStringLiteral(" min"));
    limitsForm->addRow(QStringLiteral("Alarm po:"), delay_);
    hysteresis_ = new QLineEdit(limits);
    hysteresis_->setObjectName(QStringLiteral("hysteresis"));
    limitsForm->addRow(QStringLiteral("Histereza (°C):"), hysteresis_);
    layout->addWidget(limits);

    auto* watch = new QGroupBox(QStringLiteral("Miejsce i alarm"), this);
    auto* watchForm = new QFormLayout(watch);
    site_ = new QLineEdit(watch);
    site_->setObjectName(QStringLiteral("site"));
    watchForm->addRow(QStringLiteral("Nazwa zakładu:"), site_);
    room_ = new QLineEdit(watch);
    room_->setObjectName(QStringLiteral("room"));
    watchForm->addRow(QStringLiteral("Pomieszczenie:"), room_);
    command_ = new QLineEdit(watch);
    command_->setObjectName(QStringLiteral("command"));
    command_->setPlaceholderText(QStringLiteral("brak"));
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(command_);
    try_ = new QPushButton(QStringLiteral("Wypróbuj"), watch);
    try_->setObjectName(QStringLiteral("tryCommand"));
    connect(try_, &QPushButton::clicked, this, &SettingsDialog::tryCommand);
    commandRow->addWidget(try_);
    watchForm->addRow(QStringLiteral("Polecenie alarmowe:"), commandRow);
    tryResult_ = new QLabel(watch);
    tryResult_->setObjectName(QStringLiteral("tryResult"));
    tryResult_->setWordWrap(true);
    tryResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tryResult_->hide();
    watchForm->addRow(QString(), tryResult_);
    silent_ = new QSpinBox(watch);
    silent_->setObjectName(QStringLiteral("silent"));
    silent_->setRange(kMinSilentMinutes, kMaxSilentMinutes);
    silent_->setSuffix(QStringLiteral(" min"));
    watchForm->addRow(QStringLiteral("Brak odczytu po:"), silent_);
    layout->addWidget(watch);

    auto* archive = new QGroupBox(QStringLiteral("Archiwum"), this);
    auto* archiveForm = new QFormLayout(archive);
    downloadHours_ = new QSpinBox(archive);
    downloadHours_->setObjectName(QStringLiteral("downloadHours"));
    downloadHours_->setRange(0, kMaxDownloadEveryHours);
    downloadHours_->setSuffix(QStringLiteral(" h"));
    downloadHours_->setSpecialValueText(QStringLiteral("wyłączone"));
    archiveForm->addRow(QStringLiteral("Pobieranie automatyczne co:"), downloadHours_);
    auto* folderRow = new QHBoxLayout;
    backupFolder_ = new QLineEdit(archive);
    backupFolder_->setObjectName(QStringLiteral("backupFolder"));
    backupFolder_->setPlaceholderText(QStringLiteral("brak"));
    folderRow->addWidget(backupFolder_);
    auto* choose = new QPushButton(QStringLiteral("Wybierz..."), archive);
    choose->setObjectName(QStringLiteral("chooseBackupFolder"));
    connect(choose, &QPushButton::clicked, this, &SettingsDialog::chooseBackupFolder);
    folderRow->addWidget(choose);
    archiveForm->addRow(QStringLiteral("Kopia dzienna do folderu:"), folderRow);
    backupKeep_ = new QSpinBox(archive);
    backupKeep_->setObjectName(QStringLiteral("backupKeep"));
    backupKeep_->setRange(1, kMaxBackupKeep);
    archiveForm->addRow(QStringLiteral("Zachowywanych kopii:"), backupKeep_);
    layout->addWidget(archive);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("error"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00000;"));
    error_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its place is kept while it is hidden: the fields and the buttons stay
    // where they are when a refusal appears.
    error_->setMinimumHeight(3 * error_->fontMetrics().lineSpacing());
    QSizePolicy keep = error_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    error_->setSizePolicy(keep);
    error_->hide();
    layout->addWidget(error_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Zapisz"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    layout->addWidget(buttons);

    connect(preset_, &QComboBox::activated, this, [this](int index) { applyPreset(index); });
    for (QLineEdit* edit : {lower_, upper_})
        connect(edit, &QLineEdit::textEdited, this, [this] { matchPreset(); });
    load();
}

void SettingsDialog::load() {
    filling_ = true;
    const ProgramSettings& s = store_.settings();
    lower_->setText(tenthsField(s.firstRoom().limits.lowerTenths));
    upper_->setText(tenthsField(s.firstRoom().limits.upperTenths));
    delay_->setValue(s.firstRoom().limits.delayMinutes);
    hysteresis_->setText(tenthsField(s.firstRoom().limits.hysteresisTenths));
    downloadHours_->setValue(s.firstRoom().downloadEveryHours);
    site_->setText(QString::fromStdString(s.siteName));
    room_->setText(QString::fromStdString(s.firstRoom().name));
    command_->setText(QString::fromStdString(s.alarmCommand));
    silent_->setValue(s.firstRoom().silentMinutes);
    backupFolder_->setText(QString::fromStdString(s.backupFolder));
    backupKeep_->setValue(s.backupKeep);
    filling_ = false;
    matchPreset();

    QStringList problems;
    for (const std::string& p : store_.problems()) problems << QString::fromStdString(p);
    if (problems.isEmpty()) {
        problems_->hide();
    } else {
        problems_->setText(
            QStringLiteral("W pliku ustawień %1 są błędne wartości; do czasu zapisania obowiązują "
                           "domyślne:\n")
                .arg(QString::fromStdString(store_.path())) +
            problems.join('\n'));
        problems_->show();
    }
    error_->hide();
}

void SettingsDialog::applyPreset(int index) {
    if (index <= 0 || index > static_cast<int>(std::size(kPresets))) return;
    const LimitsPreset& p = kPresets[index - 1];
    lower_->setText(tenthsField(p.lowerTenths));
    upper_->setText(tenthsField(p.upperTenths));
}

void SettingsDialog::matchPreset() {
    if (filling_) return;
    const QString lower = lower_->text().trimmed();
    const QString upper = upper_->text().trimmed();
    auto same = [](const QString& text, const std::optional<std::int32_t>& tenths) {
        if (text.isEmpty()) return !tenths.has_value();
        const auto parsed = parseTenths(text);
        return parsed.has_value() && parsed == tenths;
    };
    int match = 0;
    for (std::size_t i = 0; i < std::size(kPresets); ++i)
        if (same(lower, kPresets[i].lowerTenths) && same(upper, kPresets[i].upperTenths))
            match = static_cast<int>(i) + 1;
    preset_->setCurrentIndex(match);
}

std::variant<ProgramSettings, QString> SettingsDialog::formSettings() const {
    ProgramSettings s = store_.settings();
    auto limit = [](const QLineEdit* edit, const QString& name,
                    std::optional<std::int32_t>& out) -> QString {
        const QString text = edit->text().trimmed();
        if (text.isEmpty()) {
            out.reset();
            return {};
        }
        out = parseTenths(text);
        if (!out)
            return QStringLiteral(
                       "%1: „%2” to nie temperatura. Wpisz stopnie z co najwyżej "
                       "jednym miejscem po przecinku, np. 8 lub -18,5, albo zostaw "
                       "puste.")
                .arg(name, text);
        if (!limitInRange(*out))
            return QStringLiteral("%1: „%2” leży poza zakresem granic, od %3 do %4 °C.")
                .arg(name, text, tenthsField(kLowestLimitTenths), tenthsField(kHighestLimitTenths));
        return {};
    };
    if (QString e =
            limit(lower_, QStringLiteral("Dolna granica"), s.firstRoom().limits.lowerTenths);
        !e.isEmpty())
        return e;
    if (QString e =
            limit(upper_, QStringLiteral("Górna granica"), s.firstRoom().limits.upperTenths);
        !e.isEmpty())
        return e;
    if (s.firstRoom().limits.lowerTenths && s.firstRoom().limits.upperTenths &&
        *s.firstRoom().limits.lowerTenths >= *s.firstRoom().limits.upperTenths)
        return QStringLiteral("Dolna granica musi być niższa od górnej.");
    const auto hysteresis = parseTenths(hysteresis_->text());
    if (!hysteresis || *hysteresis < 0)
        return QStringLiteral(
                   "Histereza: „%1” to nie liczba stopni nie mniejsza od zera, np. "
                   "0,5.")
            .arg(hysteresis_->text().trimmed());
    if (*hysteresis > widestHysteresisTenths(s.firstRoom().limits))
        return QStringLiteral(
                   "Histereza: „%1” to za dużo; najwyżej %2 °C (do 10 °C i nie więcej niż "
                   "połowa odstępu między granicami).")
            .arg(hysteresis_->text().trimmed(),
                 tenthsField(widestHysteresisTenths(s.firstRoom().limits)));
    s.firstRoom().limits.hysteresisTenths = *hysteresis;
    s.firstRoom().limits.delayMinutes = delay_->value();
    s.firstRoom().downloadEveryHours = downloadHours_->value();
    s.siteName = site_->text().trimmed().toStdString();
    s.firstRoom().name = room_->text().trimmed().toStdString();
    s.alarmCommand = command_->text().trimmed().toStdString();
    s.firstRoom().silentMinutes = silent_->value();
    const QString folder = backupFolder_->text().trimmed();
    if (!folder.isEmpty() && !folder.startsWith(QLatin1Char('/')))
        return QStringLiteral(
                   "Folder kopii: „%1” to nie pełna ścieżka. Wybierz folder przyciskiem "
                   "„Wybierz...” albo zostaw puste.")
            .arg(folder);
    s.backupFolder = folder.toStdString();
    s.backupKeep = backupKeep_->value();
    return s;
}

void SettingsDialog::chooseBackupFolder() {
    QFileDialog dialog(this);
    prepareFileDialog(dialog);
    dialog.setObjectName(QStringLiteral("BackupFolderDialog"));
    dialog.setWindowTitle(QStringLiteral("Folder kopii archiwum"));
    // Files stay listed, so the copies already there can be seen.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QString current = backupFolder_->text().trimmed();
    if (!current.isEmpty()) dialog.setDirectory(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    backupFolder_->setText(dialog.selectedFiles().front());
}

SettingsDialog::~SettingsDialog() = default;

QString tryOutText(const AlarmCommandOutcome& outcome) {
    QString text = QString::fromStdString(outcome.text);
    if (outcome.exitCode) text += QStringLiteral(" Kod wyjścia: %1.").arg(*outcome.exitCode);
    const QString output =
        QString::fromUtf8(outcome.output.data(), static_cast<qsizetype>(outcome.output.size()))
            .trimmed();
    if (output.isEmpty()) return text + QStringLiteral("\nBez wydruku.");
    QStringList lines = output.split(QLatin1Char('\n'));
    const bool more = lines.size() > kTryShownLines;
    if (more) lines = lines.mid(0, kTryShownLines);
    text += QStringLiteral("\nWydruk:\n") + lines.join(QLatin1Char('\n'));
    if (more) text += QStringLiteral("\n…");
    return text;
}

void SettingsDialog::tryCommand() {
    const std::string command = command_->text().trimmed().toStdString();
    if (command.empty()) {
        tryResult_->setText(QStringLiteral("Nie podano polecenia alarmowego."));
        tryResult_->show();
        return;
    }
    if (!tryRunner_)
        tryRunner_ = std::make_unique<AlarmCommandRunner>(AlarmCommandRunner::Log{}, tryTimeout_);
    try_->setEnabled(false);
    tryResult_->setText(QStringLiteral("Polecenie działa (najwyżej %1 s)…")
                            .arg(std::chrono::ceil<std::chrono::seconds>(tryTimeout_).count()));
    tryResult_->show();
    tryRunner_->tryOut(
        command,
        testAlarmEnvironment(room_->text().trimmed().toStdString(), SystemClock{}.utcSeconds()),
        [this](const AlarmCommandOutcome& outcome) {
            // From the runner's thread: shown on the window's.
            QMetaObject::invokeMethod(
                this,
                [this, outcome] {
                    tryResult_->setText(tryOutText(outcome));
                    try_->setEnabled(true);
                    emit tried();
                },
                Qt::QueuedConnection);
        });
}

void SettingsDialog::accept() {
    const auto form = formSettings();
    if (const QString* error = std::get_if<QString>(&form)) {
        error_->setText(*error);
        error_->show();
        return;
    }
    const std::string failure = store_.save(std::get<ProgramSettings>(form));
    if (!failure.empty()) {
        error_->setText(QString::fromStdString(failure));
        error_->show();
        return;
    }
    // Saved: the file's old bad values are gone.
    problems_->hide();
    error_->hide();
    QDialog::accept();
}

}  // namespace kalorvis
