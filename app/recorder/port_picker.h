#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port_list.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kalorvis {

// Asks the user which serial port the recorder hangs on.
class PortPicker {
  public:
    virtual ~PortPicker() = default;
    // The chosen port's name, or nothing for a cancel. current is the device
    // the line uses now; it is selected when it is among the ports.
    virtual std::optional<std::string> pick(const SerialPortList& ports,
                                            const std::string& current) = 0;
    // The port the line has open and working right now, for the next pick
    // (empty when none): listed first and selected even when the search does
    // not find it (a link of the user's own), so that Enter keeps it.
    virtual void setPortInUse(const std::string& port) { portInUse_ = port; }
    const std::string& portInUse() const { return portInUse_; }

  private:
    std::string portInUse_;
};

// The port picker dialog "Port rejestratora": the serial ports present, each
// by its stable /dev/serial/by-id/ name with its device path where it has
// one, the port in use first; "Odśwież" lists them again (an adapter plugged
// in meanwhile), "Otwórz" or a double click chooses, "Anuluj" or the close
// box cancels. A path typed into the field "Inna ścieżka:" is chosen instead
// of the list.
class PortPickerDialog final : public QDialog {
    Q_OBJECT
  public:
    PortPickerDialog(const SerialPortList& ports, std::string current, QWidget* parent = nullptr,
                     std::string inUse = {});

    // The port chosen once the dialog was accepted.
    std::optional<std::string> chosen() const;
    const std::vector<SerialPort>& shownPorts() const { return shown_; }
    // Selects the port at row (tests).
    void selectRow(int row);
    // Types a path into the field (tests).
    void typePath(const QString& path);
    void refresh();

    // What the port in use reads as in the list when no search found it.
    static const QString kInUseMark;

  private:
    void updateButtons();

    const SerialPortList& ports_;
    std::string current_;
    std::string inUse_;
    std::vector<SerialPort> shown_;
    QListWidget* list_ = nullptr;
    QLineEdit* path_ = nullptr;
    QLabel* none_ = nullptr;
    QPushButton* open_ = nullptr;
};

// The picker as a modal PortPickerDialog.
class QtPortPicker final : public PortPicker {
  public:
    std::optional<std::string> pick(const SerialPortList& ports,
                                    const std::string& current) override;
    // The window the dialog belongs to (centred on it while it is shown).
    void setParentWindow(QWidget* parent) { parent_ = parent; }
    // Runs with each dialog once it is up; tests use it to choose or cancel.
    void setShownHook(std::function<void(PortPickerDialog&)> hook) { shownHook_ = std::move(hook); }

  private:
    QPointer<QWidget> parent_;
    std::function<void(PortPickerDialog&)> shownHook_;
};

// The text a port has in the list: its by-id name with the device path on a
// second line, or the device path alone.
QString portListText(const SerialPort& port);

}  // namespace kalorvis
