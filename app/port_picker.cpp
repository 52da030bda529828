/*
 * Lets the user choose a serial port from a list that can be read again while the dialog is open.
 * refresh fills shown_ and the list row for row, so a row number is also an index into shown_, and
 * chosen relies on that after the dialog closes. QtPortPicker runs the dialog modally and hands
 * back the chosen port's name, or nothing when the user cancels.
 */
#include "app/port_picker.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/window_layout.h"

namespace kalorvis {

// A port named /dev/serial/by-id/usb-X on /dev/ttyUSB0 gives "usb-X" with "/dev/ttyUSB0" indented
// below; a port whose name is its device path gives one line.
QString portListText(const SerialPort& port) {
    const QString device = QString::fromStdString(port.devicePath);
    if (port.name == port.devicePath) return device;
    // The stable name is long; the device goes on a line of its own under it.
    return QFileInfo(QString::fromStdString(port.name)).fileName() + QStringLiteral("\n    ") +
           device;
}

PortPickerDialog::PortPickerDialog(const SerialPortList& ports, std::string current,
                                   QWidget* parent)
    : QDialog(parent), ports_(ports), current_(std::move(current)) {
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
    auto* note = new QLabel(QStringLiteral("Wybrany port będzie otwierany także przy następnych "
                                           "uruchomieniach programu."),
                            this);
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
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
    layout->addWidget(note);
    layout->addWidget(buttons);

    connect(refreshButton, &QPushButton::clicked, this, &PortPickerDialog::refresh);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating a row, as by a double click, chooses it at once, like the Open button.
    connect(list_, &QListWidget::itemActivated, this, [this] {
        if (list_->currentRow() >= 0) accept();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    // Last, because it uses the list, the empty notice and the Open button made above.
    refresh();
}

void PortPickerDialog::refresh() {
    // Keep the selection on the same port when it is still there.
    const std::string selected = list_->currentRow() >= 0
                                     ? shown_[static_cast<std::size_t>(list_->currentRow())].name
                                     : current_;
    // The selected name was copied before this, as the old entries are replaced here. With no
    // current row, as on the first call, the port given to the constructor is looked for instead.
    shown_ = ports_.ports();
    list_->clear();
    // The first port is preselected when the wanted one is gone; -1 means no row at all.
    int row = shown_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const SerialPort& port = shown_[i];
        auto* item = new QListWidgetItem(portListText(port), list_);
        item->setToolTip(QString::fromStdString(port.name));
        // The wanted port may be given by its stable name or by its device path, so both are
        // compared.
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
    // Without a current row there is nothing to open. This also runs from the list's signal, so it
    // must work while refresh is rebuilding the rows.
    open_->setEnabled(list_->currentRow() >= 0);
    open_->setDefault(true);
}

void PortPickerDialog::selectRow(int row) {
    list_->setCurrentRow(row);
}

std::optional<std::string> PortPickerDialog::chosen() const {
    const int row = list_->currentRow();
    // A row stays current after a cancel too, so the dialog's result is checked before the row.
    if (result() != QDialog::Accepted || row < 0) return std::nullopt;
    return shown_[static_cast<std::size_t>(row)].name;
}

std::optional<std::string> QtPortPicker::pick(const SerialPortList& ports,
                                              const std::string& current) {
    // A hidden parent (the main window during start-up) would misplace it.
    QWidget* parent = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
    PortPickerDialog dialog(ports, current, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    // exec blocks, so the hook is queued with a zero timer and runs once the dialog's event loop
    // turns. The dialog is the timer's context, so nothing fires after it is destroyed.
    if (shownHook_) {
        QPointer<PortPickerDialog> guard(&dialog);
        QTimer::singleShot(0, &dialog, [this, guard] {
            if (guard && shownHook_) shownHook_(*guard);
        });
    }
    dialog.exec();
    return dialog.chosen();
}

}  // namespace kalorvis
