/*
 * Shows the program's settings as one form, checks what is typed and stores it when the user
 * saves. load() copies the store's settings into the fields and into rooms_, a working copy of the
 * rooms; the fields show one room at a time, the one at current_, and roomFromFields() reads them
 * back before another room is shown. loadedNames_ runs in step with rooms_ and holds the name each
 * room was loaded with, so that accept() can rename the archive's rooms before it saves the store.
 * While filling_ is set, the room list's handler and matchPreset() do nothing, so the code can
 * change fields without answering itself.
 */
#include "app/watch/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/shared/file_dialog.h"
#include "app/shared/screen_fit.h"
#include "app/watch/settings_store.h"
#include "archive/archive.h"
#include "model/temperature.h"
#include "model/tenths.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/serial_port_list.h"
#include "watch/alarm_command.h"
#include "watch/autostart_entry.h"
#include "watch/room_rules.h"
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

// The reverse of parseTenths, with a decimal comma: -185 is shown as -18,5. An unset limit gives
// an empty text, which lets the field's placeholder show and which roomFromFields reads back as
// unset.
QString tenthsField(const std::optional<std::int32_t>& tenths) {
    if (!tenths) return {};
    return QString::fromStdString(temperatureText(tenthsToTemperature(*tenths), ","));
}

// What an unnamed first room is called where several rooms are shown.
std::string unnamedFirstRoomName() {
    // Asked of the same function that names the rooms in the list, so that the archive gets the
    // name the user saw there.
    return roomDisplayName(RoomSettings{}, 0);
}

// A scroll area as large as what it holds, shrinking only when the window
// must (fitWithinScreen); no frame, so that it looks like no area at all.
class FieldsArea final : public QScrollArea {
  public:
    // The fields are stretched to the area's width and there is no horizontal bar, so
    // minimumSizeHint has to keep the area wide enough for them.
    explicit FieldsArea(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Without a widget the area falls back on Qt's own hint, as there is nothing yet to measure.
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        const QSize inner = widget()->sizeHint();
        return {inner.width(), fieldsHeight(inner.width())};
    }
    // As tall as the fields wherever the screen has room for them, so that
    // the dialog looks as if there were no area; on a lower screen a few
    // lines, the rest scrolled to.
    QSize minimumSizeHint() const override {
        if (!widget()) return QScrollArea::minimumSizeHint();
        const QSize inner = sizeHint();
        // Beside the fields: the problems, the refusal's place, the buttons
        // and the window's caption.
        constexpr int kCaption = 40;
        // Adds up the height that the dialog needs besides this area, to learn whether the fields
        // would fit on the screen with it.
        int around = kCaption;
        if (const QLayout* outer = parentWidget() ? parentWidget()->layout() : nullptr) {
            const QMargins margins = outer->contentsMargins();
            around += margins.top() + margins.bottom();
            for (int i = 0; i < outer->count(); ++i) {
                const QLayoutItem* item = outer->itemAt(i);
                // A hidden label counts as empty and takes no height, but one that retains its
                // size when hidden, as the error label does, is counted even while it is not seen.
                if (item->widget() == this || item->isEmpty()) continue;
                around += item->sizeHint().height() + outer->spacing();
            }
        }
        const QScreen* on = screen();
        // With 728 pixels available and 200 around, fields up to 528 pixels high fit and their
        // whole height is the minimum. Taller ones drop the minimum to four lines of text, which
        // lets the window shrink and the area scroll. Where no screen is known, they are taken to
        // fit.
        const bool fits = !on || inner.height() <= on->availableGeometry().height() - around;
        // Room for the vertical bar beside the fields' narrowest.
        return {widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width(),
                fits ? inner.height() : 4 * fontMetrics().lineSpacing()};
    }

  private:
    // The fields' height at a width: their wrapped texts take more lines
    // where the width is smaller than they would like.
    int fieldsHeight(int width) const {
        // The hint's height is the floor: the height for a width can raise it when labels wrap
        // into more lines, but not lower it.
        const int natural = widget()->sizeHint().height();
        if (!widget()->hasHeightForWidth()) return natural;
        const int shown = std::max(width, viewport()->width());
        return std::max(natural, widget()->heightForWidth(std::min(width, shown)));
    }
};

}  // namespace

// Reads degrees with at most one decimal into tenths: "8" gives 80, and "-18,5" gives 180 + 5 =
// 185, then -185. Empty text, "8,25" and "8," give nullopt. Callers that allow an empty field must
// test for that first.
std::optional<std::int32_t> parseTenths(const QString& text) {
    QString t = text.trimmed();
    // The typographic minus sign, which pasted text may hold, and the decimal comma are brought to
    // the one form that the pattern knows.
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression form(QStringLiteral("^(-?)(\\d{1,4})(?:\\.(\\d))?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) return std::nullopt;
    std::int32_t tenths = m.captured(2).toInt() * 10;
    if (!m.captured(3).isEmpty()) tenths += m.captured(3).toInt();
    // The sign is a group of its own and is applied last, so that "-0,5" becomes -5; read as part
    // of the whole degrees, it would be lost with the zero.
    if (!m.captured(1).isEmpty()) tenths = -tenths;
    // Four digits pass the pattern but not always this check: "9999" makes 99990 tenths and is
    // refused, while "3276,7" is the highest text accepted.
    if (tenths < kLowestTenths || tenths > kHighestTenths) return std::nullopt;
    return tenths;
}

// Builds the widgets, connects them and ends with load(), which fills them. The object names are
// how the widgets can be found from outside, with findChild for instance, so renaming one can
// break whoever looks it up.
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

    // The groups scroll on a screen lower than the dialog (several rooms on
    // a small laptop); where they fit, nothing shows that they could.
    auto* fields = new QWidget(this);
    fields_ = fields;
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);

    // The rooms come first: the fields below show the room chosen here.
    roomsGroup_ = new QGroupBox(QStringLiteral("Pomieszczenia"), this);
    roomsGroup_->setObjectName(QStringLiteral("roomsGroup"));
    auto* roomsLayout = new QVBoxLayout(roomsGroup_);
    roomList_ = new QListWidget(roomsGroup_);
    roomList_->setObjectName(QStringLiteral("rooms"));
    roomList_->setMaximumHeight(4 * roomList_->fontMetrics().lineSpacing());
    // A long port name is cut, never scrolled to: the field below shows it whole.
    roomList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    roomList_->setTextElideMode(Qt::ElideRight);
    roomsLayout->addWidget(roomList_);
    auto* roomButtons = new QHBoxLayout;
    addRoom_ = new QPushButton(QStringLiteral("Dodaj pomieszczenie"), roomsGroup_);
    addRoom_->setObjectName(QStringLiteral("addAnotherRoom"));
    // A push button in a QDialog is auto-default unless told otherwise and can then take over the
    // Enter key.
    addRoom_->setAutoDefault(false);
    removeRoom_ = new QPushButton(QStringLiteral("Usuń pomieszczenie"), roomsGroup_);
    removeRoom_->setObjectName(QStringLiteral("removeRoom"));
    removeRoom_->setAutoDefault(false);
    roomButtons->addWidget(addRoom_);
    roomButtons->addWidget(removeRoom_);
    roomButtons->addStretch();
    roomsLayout->addLayout(roomButtons);
    roomForm_ = new QFormLayout;
    auto* roomForm = roomForm_;
    port_ = new QLineEdit(roomsGroup_);
    port_->setObjectName(QStringLiteral("port"));
    port_->setPlaceholderText(QStringLiteral("brak rejestratora"));
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(port_);
    auto* pick = new QPushButton(QStringLiteral("Wybierz..."), roomsGroup_);
    pick->setObjectName(QStringLiteral("choosePort"));
    pick->setAutoDefault(false);
    connect(pick, &QPushButton::clicked, this, &SettingsDialog::pickPort);
    portRow->addWidget(pick);
    roomForm->addRow(QStringLiteral("Port rejestratora:"), portRow);
    roomCommand_ = new QLineEdit(roomsGroup_);
    roomCommand_->setObjectName(QStringLiteral("roomCommand"));
    roomCommand_->setPlaceholderText(QStringLiteral("jak dla zakładu"));
    roomCommandLabel_ = new QLabel(QStringLiteral("Własne polecenie alarmowe:"), roomsGroup_);
    roomForm->addRow(roomCommandLabel_, roomCommand_);
    roomsLayout->addLayout(roomForm);
    roomsHint_ = new QLabel(
        QStringLiteral(
            "Nazwa, granice, „Brak odczytu po” i pobieranie: dla wybranego pomieszczenia."),
        roomsGroup_);
    roomsHint_->setObjectName(QStringLiteral("roomsHint"));
    roomsHint_->setWordWrap(true);
    // Disabled to be drawn greyed, as a hint; a label has no input to lose.
    roomsHint_->setEnabled(false);
    roomsLayout->addWidget(roomsHint_);
    removedNote_ = new QLabel(
        QStringLiteral("Pomiary usuniętego pomieszczenia zostają w archiwum; w oknie „Archiwum "
                       "pomiarów” można je przekazać innemu pomieszczeniu."),
        this);
    removedNote_->setObjectName(QStringLiteral("removedNote"));
    removedNote_->setWordWrap(true);
    removedNote_->hide();
    // Outside the rooms' group, which goes when one room is left.
    layout->addWidget(removedNote_);
    fieldsLayout->addWidget(roomsGroup_);
    connect(addRoom_, &QPushButton::clicked, this, &SettingsDialog::addRoom);
    connect(removeRoom_, &QPushButton::clicked, this, &SettingsDialog::removeRoom);
    connect(roomList_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Rebuilding the list moves its current row too: clear() reports -1 and setCurrentRow the
        // row set. Without this check those moves would be taken for the user's choice of another
        // room.
        if (filling_ || row < 0 || row == current_) return;
        if (!chooseRoom(row)) {
            // The room shown keeps the list's mark until its fields are right.
            const bool was = filling_;
            filling_ = true;
            roomList_->setCurrentRow(current_);
            filling_ = was;
        }
    });

    limitsGroup_ = new QGroupBox(QStringLiteral("Granice temperatury"), this);
    auto* limits = limitsGroup_;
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
    fieldsLayout->addWidget(limits);

    auto* watch = new QGroupBox(QStringLiteral("Miejsce i alarm"), this);
    auto* watchForm = new QFormLayout(watch);
    site_ = new QLineEdit(watch);
    site_->setObjectName(QStringLiteral("site"));
    watchForm->addRow(QStringLiteral("Nazwa zakładu:"), site_);
    room_ = new QLineEdit(watch);
    room_->setObjectName(QStringLiteral("room"));
    // One room: the way to a second one beside its name, nothing else.
    auto* roomRow = new QHBoxLayout;
    roomRow->addWidget(room_);
    addFirstRoom_ = new QPushButton(QStringLiteral("Dodaj pomieszczenie"), watch);
    addFirstRoom_->setObjectName(QStringLiteral("addRoom"));
    addFirstRoom_->setAutoDefault(false);
    connect(addFirstRoom_, &QPushButton::clicked, this, &SettingsDialog::addRoom);
    roomRow->addWidget(addFirstRoom_);
    watchForm->addRow(QStringLiteral("Pomieszczenie:"), roomRow);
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
    // Selectable, so that an error message of the command can be copied out.
    tryResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tryResult_->hide();
    watchForm->addRow(QString(), tryResult_);
    silent_ = new QSpinBox(watch);
    silent_->setObjectName(QStringLiteral("silent"));
    silent_->setRange(kMinSilentMinutes, kMaxSilentMinutes);
    silent_->setSuffix(QStringLiteral(" min"));
    watchForm->addRow(QStringLiteral("Brak odczytu po:"), silent_);
    fieldsLayout->addWidget(watch);

    auto* archive = new QGroupBox(QStringLiteral("Archiwum"), this);
    auto* archiveForm = new QFormLayout(archive);
    downloadHours_ = new QSpinBox(archive);
    downloadHours_->setObjectName(QStringLiteral("downloadHours"));
    downloadHours_->setRange(0, kMaxDownloadEveryHours);
    downloadHours_->setSuffix(QStringLiteral(" h"));
    // A spin box shows this text at its minimum, here 0, so zero hours reads as switched off.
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
    fieldsLayout->addWidget(archive);
    auto* start = new QGroupBox(QStringLiteral("Uruchamianie"), fields);
    auto* startLayout = new QVBoxLayout(start);
    startAtLogin_ = new QCheckBox(QStringLiteral("Uruchamiaj przy logowaniu"), start);
    startAtLogin_->setObjectName(QStringLiteral("startAtLogin"));
    startLayout->addWidget(startAtLogin_);
    closeToTray_ =
        new QCheckBox(QStringLiteral("Zamknięcie okna chowa program do zasobnika"), start);
    closeToTray_->setObjectName(QStringLiteral("closeToTray"));
    startLayout->addWidget(closeToTray_);
    readAtStart_ = new QCheckBox(
        QStringLiteral("Odczyt cykliczny od uruchomienia (gdzie ustawiono granice)"), start);
    readAtStart_->setObjectName(QStringLiteral("readAtStart"));
    startLayout->addWidget(readAtStart_);
    fieldsLayout->addWidget(start);
    auto* area = new FieldsArea(this);
    fieldsArea_ = area;
    area->setObjectName(QStringLiteral("fieldsArea"));
    // The scroll area takes ownership of the fields' widget; the groups are already in its layout
    // and move with it.
    area->setWidget(fields);
    layout->addWidget(area, 1);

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

    // activated comes from the user's choice alone, not from setCurrentIndex, and textEdited from
    // typing alone, not from setText. So applyPreset and matchPreset can each write the other's
    // widget without a loop; with currentIndexChanged, matchPreset could rewrite a limit while it
    // is being typed.
    connect(preset_, &QComboBox::activated, this, [this](int index) { applyPreset(index); });
    for (QLineEdit* edit : {lower_, upper_})
        connect(edit, &QLineEdit::textEdited, this, [this] { matchPreset(); });
    // The list and the limits' title follow the name and the port as typed.
    for (QLineEdit* edit : {room_, port_})
        connect(edit, &QLineEdit::textEdited, this, [this] { fillRoomList(); });
    // Last, because load() writes to nearly every widget made above and measures the finished
    // layouts.
    load();
}

// Starts the form afresh from the store: what was typed, added or removed since the last load is
// dropped. The store itself is not changed here.
void SettingsDialog::load() {
    filling_ = true;
    const ProgramSettings& s = store_.settings();
    rooms_ = s.rooms;
    loadedNames_.clear();
    // One entry for each room, at the same index as in rooms_. A room added in the dialog gets an
    // empty optional instead, which marks it as having no earlier name to rename from.
    for (const RoomSettings& room : rooms_) loadedNames_.emplace_back(room.name);
    removedNames_.clear();
    current_ = 0;
    site_->setText(QString::fromStdString(s.siteName));
    command_->setText(QString::fromStdString(s.alarmCommand));
    backupFolder_->setText(QString::fromStdString(s.backupFolder));
    backupKeep_->setValue(s.backupKeep);
    // The box tells whether the autostart entry is there now, not what the settings say. Without a
    // path for the entry it is unchecked and cannot be used.
    startAtLogin_->setChecked(!autostartPath_.empty() && autostartEntryPresent(autostartPath_));
    startAtLogin_->setEnabled(!autostartPath_.empty());
    // An unset choice is shown as the way the program was started. formSettings() leaves it unset
    // as long as the box still agrees with that.
    closeToTray_->setChecked(s.closeToTray.value_or(startedForTray_));
    readAtStart_->setChecked(s.readAtStart);
    // Relies on the settings holding at least one room, a rule that removeRoom() keeps as well.
    showRoom(rooms_[0]);
    fillRoomList();
    filling_ = false;
    // Called again here because the call inside showRoom() did nothing while filling_ was set.
    matchPreset();
    removedNote_->hide();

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
    fitToScreen();
}

// Called when the dialog loads, when the room list is rebuilt and once more after showing, so it
// has to bear being run repeatedly.
void SettingsDialog::fitToScreen() {
    // As tall as the fields, within the screen: several rooms on a small
    // laptop scroll (Qt's own first size would stop at two thirds of it). A
    // dialog already up only grows, as a room's fields come up.
    constexpr int kCaption = 40;
    const QScreen* on = screen();
    if (!on) return;
    // Layouts keep the hints they worked out earlier. Dropping them all makes sizeHint() below
    // count rows that have just been shown or hidden.
    for (QLayout* each : findChildren<QLayout*>()) each->invalidate();
    // The area's sizes follow the fields' without Qt knowing: asked anew.
    fieldsArea_->updateGeometry();
    layout()->activate();
    const QSize wanted = sizeHint();
    // Fields that want 900 pixels on a screen with 768 available get 768 - 40 = 728, the 40 being
    // left for the caption. On a screen with 1040 available they get the full 900.
    const int height = std::min(wanted.height(), on->availableGeometry().height() - kCaption);
    if (!isVisible()) {
        resize(wanted.width(), height);
    } else if (this->height() < height) {
        resize(width(), height);
        fitWithinScreen(*this);
    }
}

// The timer of zero length fires after the events already waiting. The dialog is its context
// object, so nothing runs if the dialog is gone by then.
void SettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once the layouts have settled with the rooms shown, the size is
    // looked at again (it only grows).
    QTimer::singleShot(0, this, [this] { fitToScreen(); });
}

// Signed, to be compared with current_ and with the list's rows without a cast at each place.
int SettingsDialog::roomCount() const {
    return static_cast<int>(rooms_.size());
}

// Rebuilds the list from rooms_ and then shows or hides what depends on how many rooms there are
// and which is chosen. filling_ is put back to what it was rather than to false, since load()
// calls this with it already set.
void SettingsDialog::fillRoomList() {
    const bool was = filling_;
    filling_ = true;
    roomList_->clear();
    for (std::size_t i = 0; i < rooms_.size(); ++i) {
        // The name typed so far for the room shown.
        RoomSettings room = rooms_[i];
        if (static_cast<int>(i) == current_) {
            room.name = room_->text().trimmed().toStdString();
            room.port = port_->text().trimmed().toStdString();
        }
        // A room without a name gets one from its place in the list. Of a port such as
        // /dev/ttyUSB0 the list shows ttyUSB0, and the tooltip set below has the whole path.
        QString text = QString::fromStdString(roomDisplayName(room, i));
        // The port by its last part: the by-id name or the device.
        if (!room.port.empty())
            text +=
                QStringLiteral("  —  ") + QFileInfo(QString::fromStdString(room.port)).fileName();
        roomList_->addItem(text);
        roomList_->item(static_cast<int>(i))->setToolTip(QString::fromStdString(room.port));
    }
    roomList_->setCurrentRow(current_);
    const bool several = rooms_.size() > 1;
    // One room: the dialog as it always was, and "Dodaj pomieszczenie".
    // (and the group for a first room that still holds a command of its own,
    // until it is moved or cleared).
    const bool ownCommandOfFirst = current_ == 0 && !roomCommand_->text().trimmed().isEmpty();
    roomsGroup_->setVisible(several || ownCommandOfFirst);
    addFirstRoom_->setVisible(!several);
    // The field may be too narrow for a long port name, so its tooltip carries it in full.
    port_->setToolTip(port_->text());
    // The first room without a port of its own opens the program's default.
    port_->setPlaceholderText(current_ == 0 ? QStringLiteral("%1 (domyślny)").arg(kDefaultPort)
                                            : QStringLiteral("brak rejestratora"));
    // The first room's command is the site's, in its own field below.
    // A hidden row of a form keeps its spacing unless hidden as a row.
    // (shown for it only while it holds one: a further room that became first).
    roomForm_->setRowVisible(roomCommand_, (several && current_ > 0) || ownCommandOfFirst);
    // The fields' height follows the rooms' list.
    fieldsArea_->updateGeometry();
    // Rows may have come up or gone since the last call, so the dialog's height is looked at
    // again.
    fitToScreen();
    limitsGroup_->setTitle(several ? QStringLiteral("Granice temperatury: %1")
                                         .arg(QString::fromStdString(roomDisplayName(
                                             rooms_[static_cast<std::size_t>(current_)],
                                             static_cast<std::size_t>(current_))))
                                   : QStringLiteral("Granice temperatury"));
    filling_ = was;
}

// Puts a room into the fields without moving current_ or storing what the fields held. Callers
// must have kept or given up the old contents and set current_ themselves; otherwise the next
// roomFromFields() would read one room's fields on top of another's copy.
void SettingsDialog::showRoom(const RoomSettings& room) {
    const bool was = filling_;
    filling_ = true;
    lower_->setText(tenthsField(room.limits.lowerTenths));
    upper_->setText(tenthsField(room.limits.upperTenths));
    delay_->setValue(room.limits.delayMinutes);
    hysteresis_->setText(tenthsField(room.limits.hysteresisTenths));
    downloadHours_->setValue(room.downloadEveryHours);
    room_->setText(QString::fromStdString(room.name));
    silent_->setValue(room.silentMinutes);
    port_->setText(QString::fromStdString(room.port));
    roomCommand_->setText(QString::fromStdString(room.alarmCommand));
    filling_ = was;
    // After filling_ is restored, so that the preset follows the new limits when a room is chosen,
    // while in the middle of load() the call does nothing.
    matchPreset();
}

// Shows the reason and leaves the dialog as it is; callers return right after it. The text stays
// until a later step succeeds and hides it.
void SettingsDialog::refuse(const QString& why) {
    error_->setText(why);
    error_->show();
}

// Returns whether the room asked for is now the one shown. The fields are checked and stored
// before the switch, so a wrong value keeps the user at the room it belongs to. The list's handler
// puts the mark back on a false.
bool SettingsDialog::chooseRoom(int index) {
    if (index < 0 || index >= roomCount()) return false;
    if (index == current_) return true;
    auto room = roomFromFields();
    if (const QString* error = std::get_if<QString>(&room)) {
        refuse(*error);
        return false;
    }
    // Stored while current_ still points at the room being left.
    rooms_[static_cast<std::size_t>(current_)] = std::get<RoomSettings>(room);
    current_ = index;
    showRoom(rooms_[static_cast<std::size_t>(index)]);
    // After showRoom(), because the list takes the current room's name and port from the fields;
    // the other way round, the new room would be listed under the old one's name.
    fillRoomList();
    error_->hide();
    return true;
}

// The room shown is left for the new one, so its fields must pass the same checks as in
// chooseRoom(); if they do not, nothing is added.
void SettingsDialog::addRoom() {
    auto room = roomFromFields();
    if (const QString* error = std::get_if<QString>(&room)) {
        refuse(*error);
        return;
    }
    rooms_[static_cast<std::size_t>(current_)] = std::get<RoomSettings>(room);
    // A name no room has yet, to be typed over.
    RoomSettings added;
    // Starts from the new room's own number: with two rooms it tries "Pomieszczenie 3", and goes
    // on to 4 if that is taken. The rooms are finite in number, so a free one is found. The
    // indices go along because the name of an unnamed room depends on its place.
    for (std::size_t n = rooms_.size() + 1;; ++n) {
        added.name = "Pomieszczenie " + std::to_string(n);
        bool taken = false;
        for (std::size_t i = 0; i < rooms_.size(); ++i)
            taken = taken || sameRoomName(rooms_[i], i, added, rooms_.size());
        if (!taken) break;
    }
    rooms_.push_back(added);
    // Keeps loadedNames_ in step with rooms_. Empty, since no archive room was loaded under this
    // name and a later change of it must not rename one.
    loadedNames_.emplace_back(std::nullopt);
    current_ = roomCount() - 1;
    showRoom(added);
    fillRoomList();
    error_->hide();
    room_->setFocus(Qt::OtherFocusReason);
    // Selected whole, so that the first key typed replaces the proposed name.
    room_->selectAll();
}

// Drops the room shown. Its fields are not checked first, so a room with a wrong value in them can
// still be removed. The settings file keeps it until the dialog is saved.
void SettingsDialog::removeRoom() {
    // At least one room stays, as current_ must point at one.
    if (roomCount() <= 1) return;
    const auto index = static_cast<std::size_t>(current_);
    rooms_.erase(rooms_.begin() + static_cast<std::ptrdiff_t>(index));
    const bool recorded = loadedNames_[index].has_value();
    // Remembered for renameArchiveRooms(), which has to act on an unnamed first room that was
    // removed. A room added in this dialog and removed again leaves no trace.
    if (recorded) removedNames_.push_back(*loadedNames_[index]);
    loadedNames_.erase(loadedNames_.begin() + static_cast<std::ptrdiff_t>(index));
    // The room that moves up into the gap is shown next. With three rooms, removing index 1 stays
    // at 1, the former third, while removing index 2 goes back to 1.
    current_ = std::min(current_, roomCount() - 1);
    showRoom(rooms_[static_cast<std::size_t>(current_)]);
    fillRoomList();
    error_->hide();
    // A room of the file may have records: they stay, and the user is told.
    if (recorded) removedNote_->show();
}

// Offers the port typed so far to the chooser that was set, if there is one. No answer leaves the
// field as it was.
void SettingsDialog::pickPort() {
    if (!choosePort_) return;
    const std::optional<std::string> chosen = choosePort_(port_->text().trimmed().toStdString());
    if (!chosen) return;
    port_->setText(QString::fromStdString(*chosen));
    // Called by hand, as setText does not send the textEdited that refreshes the list while
    // typing.
    fillRoomList();
}

// Index 0 is the entry for values typed by hand and leaves the fields alone, so index 2 takes
// kPresets[1]. A preset sets the two limits; the delay and the hysteresis stay as they are.
void SettingsDialog::applyPreset(int index) {
    if (index <= 0 || index > static_cast<int>(std::size(kPresets))) return;
    const LimitsPreset& p = kPresets[index - 1];
    lower_->setText(tenthsField(p.lowerTenths));
    upper_->setText(tenthsField(p.upperTenths));
}

// Sets the preset box to the entry whose two limits equal those typed, or to index 0 when there is
// none. Values are compared, not texts, so "8" and "8,0" both match a limit of 80 tenths. A
// half-typed "-" cannot be parsed and matches nothing.
void SettingsDialog::matchPreset() {
    if (filling_) return;
    const QString lower = lower_->text().trimmed();
    const QString upper = upper_->text().trimmed();
    auto same = [](const QString& text, const std::optional<std::int32_t>& tenths) {
        // Empty means no limit and matches a preset that has none on that side. It is tested
        // before parsing, which would take it for a mistake.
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

// Reads the fields into a copy of the current room, so whatever the form does not show is carried
// over. The result is the room or the text of the first refusal, in the order of the checks.
// rooms_ is left alone, and callers decide whether to store the room.
std::variant<RoomSettings, QString> SettingsDialog::roomFromFields() const {
    RoomSettings r = rooms_[static_cast<std::size_t>(current_)];
    // Fills one limit and returns an empty text when it is right. An empty field clears the limit
    // and is no error.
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
    if (QString e = limit(lower_, QStringLiteral("Dolna granica"), r.limits.lowerTenths);
        !e.isEmpty())
        return e;
    if (QString e = limit(upper_, QStringLiteral("Górna granica"), r.limits.upperTenths);
        !e.isEmpty())
        return e;
    // Equal limits are refused too, so 8 and 8 do not pass. With one side empty there is nothing
    // to compare.
    if (r.limits.lowerTenths && r.limits.upperTenths &&
        *r.limits.lowerTenths >= *r.limits.upperTenths)
        return QStringLiteral("Dolna granica musi być niższa od górnej.");
    // Unlike a limit, the hysteresis may not be left empty: an empty text does not parse and is
    // refused here. Zero is accepted.
    const auto hysteresis = parseTenths(hysteresis_->text());
    if (!hysteresis || *hysteresis < 0)
        return QStringLiteral(
                   "Histereza: „%1” to nie liczba stopni nie mniejsza od zera, np. "
                   "0,5.")
            .arg(hysteresis_->text().trimmed());
    // Checked after the limits, since they decide how wide it may be. By the rule in the message,
    // limits of 2 and 8 °C are 60 tenths apart and allow 3 °C, while 0 and 30 °C would allow 15 by
    // their gap but stop at 10.
    if (*hysteresis > widestHysteresisTenths(r.limits))
        return QStringLiteral(
                   "Histereza: „%1” to za dużo; najwyżej %2 °C (do 10 °C i nie więcej niż "
                   "połowa odstępu między granicami).")
            .arg(hysteresis_->text().trimmed(), tenthsField(widestHysteresisTenths(r.limits)));
    r.limits.hysteresisTenths = *hysteresis;
    // The spin boxes keep their numbers within the ranges set in the constructor, so they need no
    // check here.
    r.limits.delayMinutes = delay_->value();
    r.downloadEveryHours = downloadHours_->value();
    r.name = room_->text().trimmed().toStdString();
    r.silentMinutes = silent_->value();
    r.port = port_->text().trimmed().toStdString();
    r.alarmCommand = roomCommand_->text().trimmed().toStdString();
    return r;
}

// Builds the whole settings from a copy of the store's, so that a setting without a field here is
// not lost by saving. It changes neither rooms_ nor the store, and a refusal leaves both as they
// were.
std::variant<ProgramSettings, QString> SettingsDialog::formSettings() const {
    ProgramSettings s = store_.settings();
    auto room = roomFromFields();
    if (const QString* error = std::get_if<QString>(&room)) return *error;
    s.rooms = rooms_;
    // The room shown is taken from the fields, because rooms_ may hold an older state of it until
    // another room is chosen.
    s.rooms[static_cast<std::size_t>(current_)] = std::get<RoomSettings>(room);
    // Names and ports by the rules the settings file's reader keeps.
    for (RoomSettings& r : s.rooms)
        if (!r.port.empty()) r.port = stablePortName(r.port);
    // Looks at all the rooms together, which roomFromFields(), seeing one room at a time, cannot
    // do.
    if (const std::optional<std::string> refusal = roomsRefusal(s.rooms))
        return QString::fromStdString(*refusal);
    // The file keeps no command of the first room's own: the site's is its.
    if (!s.rooms[0].alarmCommand.empty())
        return QStringLiteral(
                   "„%1” jest teraz pierwszym pomieszczeniem, a ono używa polecenia alarmowego "
                   "zakładu: przenieś jego własne polecenie do pola „Polecenie alarmowe” albo "
                   "zostaw je puste.")
            .arg(QString::fromStdString(roomDisplayName(s.rooms[0], 0)));
    s.siteName = site_->text().trimmed().toStdString();
    s.alarmCommand = command_->text().trimmed().toStdString();
    const QString folder = backupFolder_->text().trimmed();
    // A relative path would depend on the directory the program happens to be started from, so a
    // folder must begin with a slash. An empty field is let through.
    if (!folder.isEmpty() && !folder.startsWith(QLatin1Char('/')))
        return QStringLiteral(
                   "Folder kopii: „%1” to nie pełna ścieżka. Wybierz folder przyciskiem "
                   "„Wybierz...” albo zostaw puste.")
            .arg(folder);
    s.backupFolder = folder.toStdString();
    s.backupKeep = backupKeep_->value();
    // Written once it says other than the way the program was started.
    if (closeToTray_->isChecked() != s.closeToTray.value_or(startedForTray_))
        s.closeToTray = closeToTray_->isChecked();
    s.readAtStart = readAtStart_->isChecked();
    return s;
}

// Makes the archive's rooms follow the names in s, or with undo goes back from those to the loaded
// ones. Returns an empty text when done or when there was nothing to do, and otherwise the reason.
// s.rooms must have the length and order of loadedNames_, which holds for what formSettings()
// returns.
QString SettingsDialog::renameArchiveRooms(const ProgramSettings& s, bool undo) {
    struct Rename {
        std::string from, to;
    };
    std::vector<Rename> renames;
    for (std::size_t i = 0; i < s.rooms.size(); ++i) {
        const std::optional<std::string>& loaded = loadedNames_[i];
        // A room added here has no loaded name, and an unchanged name needs no work.
        if (!loaded || *loaded == s.rooms[i].name) continue;
        renames.push_back({*loaded, s.rooms[i].name});
    }
    // A removed unnamed first room gets its shown name in the archive, so
    // that the next first room never takes up its records as its own.
    for (const std::string& removed : removedNames_)
        if (removed.empty()) renames.push_back({removed, unnamedFirstRoomName()});
    // Each pair is turned round: a change from "Lodówka" to "Apteka" becomes one from "Apteka" to
    // "Lodówka".
    if (undo)
        for (Rename& r : renames) std::swap(r.from, r.to);
    // Tested before archive_() is called, so that saving without a change of name does not depend
    // on the archive being there.
    if (renames.empty() || !archive_) return {};
    Archive* archive = archive_();
    if (!archive)
        return QStringLiteral(
            "Nie zmieniono nazwy pomieszczenia, bo archiwum nie daje się otworzyć; "
            "jego pomiary muszą pójść za nową nazwą.");
    try {
        // Read once, before any change, so every lookup below sees the names as they were. That is
        // also why two rooms cannot swap names in one go: each new name is still held by the other
        // room and is refused.
        const std::vector<RoomRecord> present = archive->rooms();
        auto find = [&](const std::string& name) -> std::optional<RoomId> {
            for (const RoomRecord& r : present)
                if (r.name == name) return r.id;
            return std::nullopt;
        };
        // Every new name is checked before any room is renamed.
        std::vector<std::pair<RoomId, std::string>> todo;
        for (const Rename& r : renames) {
            const std::optional<RoomId> id = find(r.from);
            // The archive knows no room of that name, so there are no records to carry over. This
            // also happens when Save is pressed again after the autostart entry failed, as the
            // rooms have their new names by then.
            if (!id) continue;
            if (find(r.to))
                return QStringLiteral(
                           "W archiwum jest już pomieszczenie „%1” z własnymi pomiarami; wybierz "
                           "dla „%2” inną nazwę.")
                    .arg(QString::fromStdString(r.to), QString::fromStdString(r.from));
            // Put aside instead of renamed at once, so that a clash found for a later room leaves
            // the earlier ones untouched.
            todo.emplace_back(*id, r.to);
        }
        for (const auto& [id, name] : todo) archive->renameRoom(id, name);
    } catch (const ArchiveError& e) {
        // Turned into a text, so that accept() can show it like any other refusal.
        return QString::fromStdString(e.what());
    }
    return {};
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
    // Opens at the folder already in the field, if there is one.
    if (!current.isEmpty()) dialog.setDirectory(current);
    // Cancelling leaves the field as it was. A folder chosen here is only put into the field, and
    // is stored with the rest on saving.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    backupFolder_->setText(dialog.selectedFiles().front());
}

// Defaulted here, where the header of AlarmCommandRunner is included, because destroying the owner
// tryRunner_ needs the complete type.
SettingsDialog::~SettingsDialog() = default;

// Puts together what the user sees after a try: the outcome's own text, the exit code if there is
// one, then what the command printed.
QString tryOutText(const AlarmCommandOutcome& outcome) {
    QString text = QString::fromStdString(outcome.text);
    if (outcome.exitCode) text += QStringLiteral(" Kod wyjścia: %1.").arg(*outcome.exitCode);
    // The size is passed along with the data, so a zero byte in the output does not cut it short.
    // Trimming makes an output of mere blank lines count as none.
    const QString output =
        QString::fromUtf8(outcome.output.data(), static_cast<qsizetype>(outcome.output.size()))
            .trimmed();
    if (output.isEmpty()) return text + QStringLiteral("\nBez wydruku.");
    QStringList lines = output.split(QLatin1Char('\n'));
    // Exactly kTryShownLines lines are shown whole; one more and the rest is cut, with an ellipsis
    // on a line of its own to say so.
    const bool more = lines.size() > kTryShownLines;
    if (more) lines = lines.mid(0, kTryShownLines);
    text += QStringLiteral("\nWydruk:\n") + lines.join(QLatin1Char('\n'));
    if (more) text += QStringLiteral("\n…");
    return text;
}

// Runs the command as it stands in the field, before anything is saved, in the environment of a
// test alarm that carries the room name typed so far.
void SettingsDialog::tryCommand() {
    const std::string command = command_->text().trimmed().toStdString();
    if (command.empty()) {
        tryResult_->setText(QStringLiteral("Nie podano polecenia alarmowego."));
        tryResult_->show();
        return;
    }
    // Made at the first try and kept for later ones, so a dialog in which nothing is tried has no
    // runner. It is given an empty log function, as the result is shown in the dialog.
    if (!tryRunner_)
        tryRunner_ = std::make_unique<AlarmCommandRunner>(AlarmCommandRunner::Log{}, tryTimeout_);
    // Disabled until the outcome comes back, so that two tries do not run side by side and write
    // over each other's result.
    try_->setEnabled(false);
    // Rounded up, so that a time limit of 1500 ms is announced as 2 s and not as less than it is.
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
                    // Widgets may be touched on the user-interface thread alone, which is why this
                    // runs from the queued call. The outcome was captured by value, as the
                    // runner's reference need not last until then.
                    tryResult_->setText(tryOutText(outcome));
                    try_->setEnabled(true);
                    emit tried();
                },
                Qt::QueuedConnection);
        });
}

// Saves in a fixed order: check the form, rename in the archive, write the settings, then the
// autostart entry. A refusal at any step returns before QDialog::accept(), so the dialog stays
// open with its fields and the reason.
void SettingsDialog::accept() {
    const auto form = formSettings();
    if (const QString* error = std::get_if<QString>(&form)) {
        refuse(*error);
        return;
    }
    const ProgramSettings& settings = std::get<ProgramSettings>(form);
    // The records go with a renamed room: its archive room first, so that a
    // refusal there leaves the file as it was.
    if (const QString refusal = renameArchiveRooms(settings, false); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    // An empty text means that the settings were saved.
    const std::string failure = store_.save(settings);
    if (!failure.empty()) {
        // The archive's rooms already have their new names here. They are turned back, because the
        // settings with those names were not saved and the records would otherwise be under names
        // the settings do not know.
        renameArchiveRooms(settings, true);
        refuse(QString::fromStdString(failure));
        return;
    }
    // The autostart entry last: the settings are kept whatever it says.
    if (!autostartPath_.empty() &&
        startAtLogin_->isChecked() != autostartEntryPresent(autostartPath_)) {
        // Reached when the box differs from what is on disk, so an entry that already agrees is
        // not written again. An error is shown and keeps the dialog open, although the settings
        // are saved by then.
        try {
            if (startAtLogin_->isChecked())
                writeAutostartEntry(autostartPath_, autostartProgram_);
            else
                removeAutostartEntry(autostartPath_);
        } catch (const std::exception& e) {
            refuse(QString::fromStdString(e.what()));
            return;
        }
    }
    // Saved: the file's old bad values are gone.
    problems_->hide();
    error_->hide();
    // Closes the dialog with the Accepted result, which tells the opener that the new settings are
    // in the store.
    QDialog::accept();
}

}  // namespace kalorvis
