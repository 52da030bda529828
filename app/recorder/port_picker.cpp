/*
 * Lets the user choose a serial port from a list or by typing a path, and returns the choice. The
 * row numbers of the list widget are indexes into shown_, so refresh rebuilds the two together and
 * chosen relies on their match. Changes of row or text lead to updateButtons, which decides
 * whether the dialog can be confirmed. QtPortPicker::pick runs the dialog modally and asks it for
 * the result before it goes out of scope.
 */
#include "app/recorder/port_picker.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shared/screen_fit.h"
#include "app/shared/window_layout.h"

namespace kalorvis {

// Takes two lines when the name differs from the device path: the last part of the name, then the
// indented device. When both are /dev/ttyUSB0, that path stands alone.
QString portListText(const SerialPort& port) {
    const QString device = QString::fromStdString(port.devicePath);
    if (port.name == port.devicePath) return device;
    // The stable name is long; the device goes on a line of its own under it.
    return QFileInfo(QString::fromStdString(port.name)).fileName() + QStringLiteral("\n    ") +
           device;
}

const QString PortPickerDialog::kInUseMark = QStringLiteral("  (w użyciu)");

PortPickerDialog::PortPickerDialog(const SerialPortList& ports, std::string current,
                                   QWidget* parent, std::string inUse)
    : QDialog(parent),
      ports_(ports),
      current_(inUse.empty() ? std::move(current) : inUse),
      inUse_(std::move(inUse)) {
    setObjectName(QStringLiteral("PortPicker"));
    setWindowTitle(QStringLiteral("Port rejestratora"));
    setFont(windowFont(13));

    auto* intro = new QLabel(
        QStringLiteral("Wybierz port szeregowy, do którego podłączony jest rejestrator:"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("PortList"));
    list_->setMinimumSize(scaled(380), scaled(110));
    none_ = new QLabel(QStringLiteral("Nie znaleziono żadnego portu szeregowego. Podłącz "
                                      "rejestrator i kliknij „Odśwież”."),
                       this);
    none_->setObjectName(QStringLiteral("NoPorts"));
    none_->setWordWrap(true);
    // Any device path: a link of the user's own, a port the search cannot see.
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("PortPath"));
    path_->setPlaceholderText(QStringLiteral("np. /dev/ttyUSB0"));
    auto* pathRow = new QFormLayout;
    pathRow->addRow(QStringLiteral("Inna ścieżka:"), path_);
    auto* note = new QLabel(QStringLiteral("Wybrany port będzie otwierany także przy następnych "
                                           "uruchomieniach programu."),
                            this);
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    // The reset role neither accepts nor rejects, so the dialog stays open while the ports are
    // searched again.
    auto* refreshButton =
        buttons->addButton(QStringLiteral("Odśwież"), QDialogButtonBox::ResetRole);
    refreshButton->setObjectName(QStringLiteral("Refresh"));
    open_ = buttons->addButton(QStringLiteral("Otwórz"), QDialogButtonBox::AcceptRole);
    open_->setObjectName(QStringLiteral("Open"));
    auto* cancel = buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(list_);
    layout->addWidget(none_);
    layout->addLayout(pathRow);
    layout->addWidget(note);
    layout->addWidget(buttons);

    connect(refreshButton, &QPushButton::clicked, this, &PortPickerDialog::refresh);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, [this] {
        if (list_->currentRow() >= 0) accept();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(path_, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    // Comes last because it fills the list and sets the state of widgets made above.
    refresh();
}

void PortPickerDialog::refresh() {
    // Keep the selection on the same port when it is still there.
    const std::string selected = list_->currentRow() >= 0
                                     ? shown_[static_cast<std::size_t>(list_->currentRow())].name
                                     : current_;
    shown_ = ports_.ports();
    // The port in use comes first, found or not.
    bool inUseFound = false;
    if (!inUse_.empty()) {
        const auto it = std::find_if(shown_.begin(), shown_.end(), [this](const SerialPort& p) {
            return p.name == inUse_ || p.devicePath == inUse_;
        });
        inUseFound = it != shown_.end();
        // A copy, because the erase below invalidates the iterator. With ports A, B and B in use
        // the list becomes B, A; if B was not found, an entry with B as both name and path is put
        // in front.
        const SerialPort port = inUseFound ? *it : SerialPort{inUse_, inUse_};
        if (inUseFound) shown_.erase(it);
        shown_.insert(shown_.begin(), port);
    }
    list_->clear();
    // Falls back to the first row when no port matches the selection, and to -1 when there are no
    // ports.
    int row = shown_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const SerialPort& port = shown_[i];
        QString text = portListText(port);
        if (i == 0 && !inUse_.empty()) text += kInUseMark;
        auto* item = new QListWidgetItem(text, list_);
        item->setToolTip(QString::fromStdString(port.name));
        // Either spelling matches, as a remembered port may be a stable name or a plain device
        // path.
        if (port.name == selected || port.devicePath == selected) row = static_cast<int>(i);
    }
    list_->setCurrentRow(row);
    // Wide enough for the longest name, within reason.
    const int widest = list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + scaled(24);
    list_->setMinimumWidth(std::clamp(widest, scaled(380), scaled(640)));
    none_->setVisible(shown_.empty());
    updateButtons();
}

void PortPickerDialog::updateButtons() {
    // Blanks alone do not count as a path, in line with the trimming in chosen.
    open_->setEnabled(list_->currentRow() >= 0 || !path_->text().trimmed().isEmpty());
    open_->setDefault(true);
}

void PortPickerDialog::typePath(const QString& path) {
    path_->setText(path);
}

void PortPickerDialog::selectRow(int row) {
    // Goes through the widget, so the row change updates the Open button as a click would.
    list_->setCurrentRow(row);
}

std::optional<std::string> PortPickerDialog::chosen() const {
    // Before the dialog has been accepted, or after it was cancelled, there is no choice, whatever
    // is selected or typed.
    if (result() != QDialog::Accepted) return std::nullopt;
    // A typed path wins over the list: the user wrote it on purpose.
    const QString typed = path_->text().trimmed();
    if (!typed.isEmpty()) return typed.toStdString();
    const int row = list_->currentRow();
    if (row < 0) return std::nullopt;
    // Returns the port's name rather than its device path, so a stable name is passed on where
    // there is one.
    return shown_[static_cast<std::size_t>(row)].name;
}

std::optional<std::string> QtPortPicker::pick(const SerialPortList& ports,
                                              const std::string& current) {
    // A hidden parent (the main window during start-up) would misplace it.
    QWidget* parent = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
    PortPickerDialog dialog(ports, current, parent, portInUse());
    // Set before exec so that input to the program's other windows is blocked while the dialog is
    // up.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.adjustSize();
    fitWithinScreen(dialog);
    // Again once shown, with the window manager's frame known.
    QTimer::singleShot(0, &dialog, [&dialog] { fitWithinScreen(dialog); });
    // The hook runs from the event loop that exec starts, so it meets a dialog already on screen.
    // Both the dialog and the hook are checked again then, since either may be gone by that time.
    if (shownHook_) {
        QPointer<PortPickerDialog> guard(&dialog);
        QTimer::singleShot(0, &dialog, [this, guard] {
            if (guard && shownHook_) shownHook_(*guard);
        });
    }
    dialog.exec();
    // The dialog is a local object, so its answer is taken before it is destroyed on return.
    return dialog.chosen();
}

}  // namespace kalorvis
