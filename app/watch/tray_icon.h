#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "graphics/tray_picture.h"
#include "model/temperature.h"
#include "watch/limits.h"
#include "watch/room_status.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace kalorvis {

// What the tray menu's entries do; each may be empty (the entry then does
// nothing).
struct TrayHandlers {
    std::function<void()> showWindow;    // "Pokaż okno"
    std::function<void()> readNow;       // "Odczytaj teraz" (BitBtn1)
    std::function<void()> toggleCyclic;  // "Odczyt cykliczny" (BitBtn8)
    std::function<void()> showArchive;   // "Archiwum pomiarów..."
    std::function<void()> showSettings;  // "Ustawienia..."
    std::function<void()> showRooms;     // "Pomieszczenia..." (several rooms)
    // "Pokaż pomieszczenie": the room the main window is to show (several rooms).
    std::function<void(std::size_t)> showRoom;
    std::function<void()> quit;  // "Zakończ"
};

// The program in the system tray: the last temperature drawn as digits
// (red while an alarm lasts), a tooltip with the reading, its time and the
// limits, and a menu. Where the desktop has no tray, nothing is shown and
// every call still works; the tray is looked for again every
// kTrayLookMs, and the icon appears once one has started.
class TrayIcon final : public QObject {
    Q_OBJECT
  public:
    // trayPresent: whether the desktop has a tray now (tests: their own);
    // empty: QSystemTrayIcon::isSystemTrayAvailable.
    TrayIcon(TrayHandlers handlers, std::string decimalSeparator, QObject* parent = nullptr,
             std::function<bool()> trayPresent = {});
    static constexpr int kTrayLookMs = 5000;
    ~TrayIcon() override;

    // A reading and the local time it came ("09:40"; none: no reading to
    // show); the limits it is compared with; whether an alarm lasts (and
    // what it says, for the tooltip).
    void showReading(std::optional<TempValue> value, const QString& at);
    void setLimits(const Limits& limits);
    void setAlarm(bool on, const QString& what = {});
    // In step with Led1.
    void setCyclic(bool on);
    // A site of several rooms: the icon shows the worst room (worstRoom) and
    // the tooltip every room, one line each; the one-room calls above are then
    // left aside. One room another program watches (its watchedBy set) is
    // shown the same way, from its status. Otherwise, with fewer than two
    // rooms: back to the one-room calls' picture.
    void showRooms(std::span<const RoomStatus> rooms, std::int64_t nowUtc);
    // The rooms the main window can show, the one it shows checked; the menu
    // offers them (and "Pomieszczenia...") only where there are two or more.
    void setRoomChoice(const QStringList& names, std::size_t shown);
    QMenu* roomMenu() const { return roomMenu_; }
    QAction* roomsAction() const { return roomsAction_; }

    // The tray exists on this desktop (else nothing is shown).
    bool available() const { return tray_ != nullptr; }
    // What is shown: for tests and the benchmark, whether a tray exists or not.
    const QImage& picture() const { return picture_; }
    const QString& toolTip() const { return toolTip_; }
    QMenu* menu() const { return menu_; }
    QAction* cyclicAction() const { return cyclic_; }

    // Looks for a tray now (the timer does it while there is none).
    void lookForTray();

  private:
    void refresh();
    // What the icon draws and says for a site of several rooms.
    void refreshRooms(std::string& text, TrayLook& look);

    TrayHandlers handlers_;
    std::string separator_;
    std::optional<TempValue> value_;
    QString at_;
    Limits limits_;
    bool alarm_ = false;
    QString alarmText_;
    std::vector<RoomStatus> rooms_;
    std::int64_t roomsAt_ = 0;
    QImage picture_;
    QString toolTip_;
    QMenu* menu_ = nullptr;
    QAction* cyclic_ = nullptr;
    QAction* roomsAction_ = nullptr;
    QMenu* roomMenu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    std::function<bool()> trayPresent_;
    QTimer* look_ = nullptr;
};

}  // namespace kalorvis
