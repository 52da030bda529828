#include "app/watch/settings_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "app/watch/settings_store.h"
#include "model/temperature.h"
#include "model/tenths.h"

namespace kalorvis {

namespace {

struct Preset {
    const char* name;  // UTF-8
    std::optional<std::int32_t> lower;
    std::optional<std::int32_t> upper;
};

// Index 0 of the list is "Własne": values typed by hand.
const Preset kPresets[] = {
    {"Chłodnia (do 8 °C)", std::nullopt, 80},
    {"Lodówka na leki (2–8 °C)", 20, 80},
    {"Mroźnia (do −18 °C)", std::nullopt, -180},
};

// The recorder's range: a signed 16-bit count of tenths.
constexpr std::int32_t kLowestTenths = -32768;
constexpr std::int32_t kHighestTenths = 32767;
constexpr int kLongestDelayMinutes = 24 * 60;
constexpr int kLongestSilenceMinutes = 24 * 60;
constexpr int kMostDownloadHours = 48;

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
    for (const Preset& p : kPresets) preset_->addItem(QString::fromUtf8(p.name));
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
    delay_->setRange(0, kLongestDelayMinutes);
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
    watchForm->addRow(QStringLiteral("Polecenie alarmowe:"), command_);
    silent_ = new QSpinBox(watch);
    silent_->setObjectName(QStringLiteral("silent"));
    silent_->setRange(1, kLongestSilenceMinutes);
    silent_->setSuffix(QStringLiteral(" min"));
    watchForm->addRow(QStringLiteral("Brak odczytu po:"), silent_);
    layout->addWidget(watch);

    auto* archive = new QGroupBox(QStringLiteral("Archiwum"), this);
    auto* archiveForm = new QFormLayout(archive);
    downloadHours_ = new QSpinBox(archive);
    downloadHours_->setObjectName(QStringLiteral("downloadHours"));
    downloadHours_->setRange(0, kMostDownloadHours);
    downloadHours_->setSuffix(QStringLiteral(" h"));
    downloadHours_->setSpecialValueText(QStringLiteral("wyłączone"));
    archiveForm->addRow(QStringLiteral("Pobieranie automatyczne co:"), downloadHours_);
    layout->addWidget(archive);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("error"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00000;"));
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
    lower_->setText(tenthsField(s.limits.lowerTenths));
    upper_->setText(tenthsField(s.limits.upperTenths));
    delay_->setValue(s.limits.delayMinutes);
    hysteresis_->setText(tenthsField(s.limits.hysteresisTenths));
    downloadHours_->setValue(s.downloadEveryHours);
    site_->setText(QString::fromStdString(s.siteName));
    room_->setText(QString::fromStdString(s.roomName));
    command_->setText(QString::fromStdString(s.alarmCommand));
    silent_->setValue(s.silentMinutes);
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
    const Preset& p = kPresets[index - 1];
    lower_->setText(tenthsField(p.lower));
    upper_->setText(tenthsField(p.upper));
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
        if (same(lower, kPresets[i].lower) && same(upper, kPresets[i].upper))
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
        return {};
    };
    if (QString e = limit(lower_, QStringLiteral("Dolna granica"), s.limits.lowerTenths);
        !e.isEmpty())
        return e;
    if (QString e = limit(upper_, QStringLiteral("Górna granica"), s.limits.upperTenths);
        !e.isEmpty())
        return e;
    if (s.limits.lowerTenths && s.limits.upperTenths &&
        *s.limits.lowerTenths >= *s.limits.upperTenths)
        return QStringLiteral("Dolna granica musi być niższa od górnej.");
    const auto hysteresis = parseTenths(hysteresis_->text());
    if (!hysteresis || *hysteresis < 0)
        return QStringLiteral(
                   "Histereza: „%1” to nie liczba stopni nie mniejsza od zera, np. "
                   "0,5.")
            .arg(hysteresis_->text().trimmed());
    s.limits.hysteresisTenths = *hysteresis;
    s.limits.delayMinutes = delay_->value();
    s.downloadEveryHours = downloadHours_->value();
    s.siteName = site_->text().trimmed().toStdString();
    s.roomName = room_->text().trimmed().toStdString();
    s.alarmCommand = command_->text().trimmed().toStdString();
    s.silentMinutes = silent_->value();
    return s;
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
