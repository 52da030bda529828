#pragma once

#include <QDialog>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "watch/program_settings.h"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class QCheckBox;

namespace kalorvis {

class AlarmCommandRunner;
class Archive;
struct AlarmCommandOutcome;
class SettingsStore;

// What "Wypróbuj" shows of a run: the outcome's sentence, then the first
// kTryShownLines lines of the output (or that there was none).
QString tryOutText(const AlarmCommandOutcome& outcome);
inline constexpr int kTryShownLines = 5;

// A temperature typed by the user: "8", "-18", "2,5", "2.5", "−18" (a true
// minus sign too); at most one decimal. nullopt for anything else.
std::optional<std::int32_t> parseTenths(const QString& text);

// "Ustawienia": the limits (with presets), the automatic download's
// interval, the daily copy's folder and how many copies stay, the site's and the room's names, the
// alarm command and when a silent recorder counts. Saved through the SettingsStore on "Zapisz";
// refused with a Polish message while a value is wrong, shown below the
// fields in a place kept for it, so that nothing moves under the pointer.
// Bad values the store found in the file are named at the top. "Wypróbuj"
// runs the command in the field once with the test event
// (KALORVIS_EVENT=test) and shows how it ended, without blocking the window.
class SettingsDialog final : public QDialog {
    Q_OBJECT
  public:
    explicit SettingsDialog(SettingsStore& store, QWidget* parent = nullptr);

    // Fills the fields from the store's settings (done on every opening).
    void load();
    // The settings the fields hold, or why they cannot be taken.
    std::variant<ProgramSettings, QString> formSettings() const;

    void accept() override;
    // The folder chooser of the daily copy's folder (the "Wybierz..." button).
    void chooseBackupFolder();
    // "Wypróbuj": the command in the field, run once (tests: a shorter timeout).
    void tryCommand();
    void setTryTimeout(std::chrono::milliseconds timeout) { tryTimeout_ = timeout; }
    ~SettingsDialog() override;

    // The port picker: the port chosen for the room, nothing for a cancel.
    using PortChooser = std::function<std::optional<std::string>(const std::string& current)>;
    void setPortChooser(PortChooser chooser) { choosePort_ = std::move(chooser); }
    // The program's archive (null: cannot be opened), so that a renamed
    // room's records follow it.
    void setArchive(std::function<Archive*()> archive) { archive_ = std::move(archive); }
    // "Uruchamiaj przy logowaniu": the autostart entry kept at path, starting
    // program; startedForTray: how this program was started (what closing
    // the window does while the settings do not say).
    void setAutostart(std::string path, std::string program, bool startedForTray = false) {
        autostartPath_ = std::move(path);
        autostartProgram_ = std::move(program);
        startedForTray_ = startedForTray;
    }

    // The rooms' list and its buttons (also for tests).
    int roomCount() const;
    int currentRoom() const { return current_; }
    // Shows room index in the fields, once the fields of the room shown are
    // taken; false (the refusal shown) while they hold a wrong value.
    bool chooseRoom(int index);
    // "Dodaj": a new room with the defaults, shown for its name.
    void addRoom();
    // "Usuń": the room shown leaves the list (never the last one).
    void removeRoom();
    // "Wybierz..." beside the port: the port picker for the room shown.
    void pickPort();

  protected:
    void showEvent(QShowEvent* event) override;

  signals:
    // A try-out's outcome is shown.
    void tried();

  private:
    void applyPreset(int index);
    void matchPreset();
    // The room's fields <-> a room's settings.
    void showRoom(const RoomSettings& room);
    std::variant<RoomSettings, QString> roomFromFields() const;
    void fillRoomList();
    void fitToScreen();
    void refuse(const QString& why);
    // Renames the archive rooms of the renamed rooms; a Polish refusal, or
    // empty when done. undo renames them back (a save that failed).
    QString renameArchiveRooms(const ProgramSettings& s, bool undo);

    SettingsStore& store_;
    QLabel* problems_ = nullptr;
    QComboBox* preset_ = nullptr;
    QLineEdit* lower_ = nullptr;
    QLineEdit* upper_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QLineEdit* hysteresis_ = nullptr;
    QSpinBox* downloadHours_ = nullptr;
    QLineEdit* site_ = nullptr;
    QLineEdit* room_ = nullptr;
    QLineEdit* command_ = nullptr;
    QSpinBox* silent_ = nullptr;
    QLineEdit* backupFolder_ = nullptr;
    QSpinBox* backupKeep_ = nullptr;
    QCheckBox* startAtLogin_ = nullptr;
    QCheckBox* closeToTray_ = nullptr;
    QCheckBox* readAtStart_ = nullptr;
    std::string autostartPath_;
    std::string autostartProgram_;
    bool startedForTray_ = false;
    QGroupBox* roomsGroup_ = nullptr;
    QGroupBox* limitsGroup_ = nullptr;
    QListWidget* roomList_ = nullptr;
    QPushButton* addRoom_ = nullptr;
    QPushButton* addFirstRoom_ = nullptr;  // beside the name while there is one room
    QPushButton* removeRoom_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* roomCommand_ = nullptr;
    QLabel* roomCommandLabel_ = nullptr;
    QFormLayout* roomForm_ = nullptr;
    QLabel* removedNote_ = nullptr;
    QLabel* roomsHint_ = nullptr;
    QWidget* fields_ = nullptr;      // the groups, in fieldsArea_
    QWidget* fieldsArea_ = nullptr;  // scrolls them on a low screen
    QLabel* error_ = nullptr;
    QPushButton* try_ = nullptr;
    QLabel* tryResult_ = nullptr;
    std::unique_ptr<AlarmCommandRunner> tryRunner_;
    std::chrono::milliseconds tryTimeout_ = std::chrono::seconds(30);
    bool filling_ = false;

    // The rooms as edited; loadedNames_[i] the name room i had in the file
    // (nullopt: added here), so that a renamed room is known on saving.
    std::vector<RoomSettings> rooms_;
    std::vector<std::optional<std::string>> loadedNames_;
    int current_ = 0;
    std::vector<std::string> removedNames_;  // the file's names of rooms removed here
    PortChooser choosePort_;
    std::function<Archive*()> archive_;
};

}  // namespace kalorvis
