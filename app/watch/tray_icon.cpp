/*
 * Keeps one tray icon's picture and tooltip in step with the program's state. The setters for
 * readings, limits, alarm and rooms store what they are given and end in refresh(), which rebuilds
 * both from the stored state; a non-empty room list takes precedence over the one-room values.
 * Picture and tooltip are made whether or not a tray exists, and only the last step of refresh()
 * touches the desktop. The constructor builds the whole menu first, because the tray icon is given
 * that menu as soon as lookForTray() finds a tray.
 */
#include "app/watch/tray_icon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/watch/alarm_texts.h"
#include "model/tenths.h"

namespace kalorvis {

namespace {
// The sizes desktops ask a tray icon for; the picture is drawn for each, so
// none is scaled down from a larger one.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48};

}  // namespace

TrayIcon::TrayIcon(TrayHandlers handlers, std::string decimalSeparator, QObject* parent,
                   std::function<bool()> trayPresent)
    : QObject(parent),
      handlers_(std::move(handlers)),
      separator_(std::move(decimalSeparator)),
      trayPresent_(std::move(trayPresent)) {
    if (!trayPresent_) trayPresent_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // No parent is possible here: a QMenu takes a QWidget as parent and this class is a plain
    // QObject. The destructor deletes it instead.
    menu_ = new QMenu();
    // Each entry keeps its own copy of the handler, and an empty one is caught at the click, so
    // the menu looks the same whichever handlers were given.
    auto add = [this](const QString& text, const std::function<void()>& handler) {
        QAction* action = menu_->addAction(text);
        connect(action, &QAction::triggered, this, [handler] {
            if (handler) handler();
        });
        return action;
    };
    add(QStringLiteral("Pokaż okno"), handlers_.showWindow);
    add(QStringLiteral("Odczytaj teraz"), handlers_.readNow);
    cyclic_ = menu_->addAction(QStringLiteral("Odczyt cykliczny"));
    cyclic_->setCheckable(true);
    // triggered comes from the user's click and not from setChecked(), so setCyclic() can move the
    // mark without starting the handler again. From unchecked, a click checks the entry, the
    // lambda unchecks it, and a setCyclic(true) made during the handler then has the last word.
    connect(cyclic_, &QAction::triggered, this, [this] {
        // The check mark follows Led1 (setCyclic), not the click: undo Qt's
        // own toggle before the switch reports what it did.
        cyclic_->setChecked(!cyclic_->isChecked());
        if (handlers_.toggleCyclic) handlers_.toggleCyclic();
    });
    // A child of menu_, so it goes when menu_ is deleted.
    roomMenu_ = new QMenu(QStringLiteral("Pokaż pomieszczenie"), menu_);
    roomMenu_->menuAction()->setVisible(false);
    menu_->addMenu(roomMenu_);
    menu_->addSeparator();
    roomsAction_ = add(QStringLiteral("Pomieszczenia..."), handlers_.showRooms);
    roomsAction_->setVisible(false);
    add(QStringLiteral("Archiwum pomiarów..."), handlers_.showArchive);
    add(QStringLiteral("Ustawienia..."), handlers_.showSettings);
    menu_->addSeparator();
    add(QStringLiteral("Zakończ"), handlers_.quit);

    // Run before the tray is looked for, so that picture() and toolTip() have content even where
    // no tray is found.
    refresh();
    lookForTray();
}

void TrayIcon::lookForTray() {
    // Once an icon exists, further calls change nothing, so the timer and outside callers may both
    // call this freely.
    if (tray_) return;
    if (!trayPresent_()) {
        // A tray may start after the program (a panel restarted, a session
        // still coming up): looked for again until one is there.
        if (!look_) {
            look_ = new QTimer(this);
            look_->setInterval(kTrayLookMs);
            connect(look_, &QTimer::timeout, this, &TrayIcon::lookForTray);
        }
        // Starting a running QTimer begins its interval anew; without the test, frequent outside
        // calls would keep putting off the next look.
        if (!look_->isActive()) look_->start();
        return;
    }
    if (look_) look_->stop();
    tray_ = new QSystemTrayIcon(this);
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only the plain click opens the window; Qt opens the context menu by itself.
                if (reason == QSystemTrayIcon::Trigger && handlers_.showWindow)
                    handlers_.showWindow();
            });
    // tray_ is set by now, so this refresh gives it its icon and tooltip. It has to come before
    // show(), or the entry would appear without a picture.
    refresh();
    tray_->show();
}

TrayIcon::~TrayIcon() {
    // The tray icon does not own its context menu, so both are deleted here, the icon first
    // because it still refers to the menu.
    delete tray_;
    delete menu_;
}

void TrayIcon::showReading(std::optional<TempValue> value, const QString& at) {
    value_ = value;
    at_ = at;
    refresh();
}

void TrayIcon::setLimits(const Limits& limits) {
    limits_ = limits;
    refresh();
}

void TrayIcon::setAlarm(bool on, const QString& what) {
    alarm_ = on;
    // The text is dropped with the alarm, so an old message cannot turn up in a later tooltip.
    alarmText_ = on ? what : QString();
    refresh();
}

void TrayIcon::setCyclic(bool on) {
    cyclic_->setChecked(on);
}

void TrayIcon::showRooms(std::span<const RoomStatus> rooms, std::int64_t nowUtc) {
    rooms_.assign(rooms.begin(), rooms.end());
    // One room is shown so only while another program watches it: its
    // reading comes from the archive, not through the one-room calls.
    const bool watchedElsewhere = rooms_.size() == 1 && !rooms_.front().watchedBy.empty();
    // An empty list is the signal refresh() uses to go back to the one-room values. Those were
    // still being stored meanwhile, so the latest of them appear at once.
    if (rooms_.size() < 2 && !watchedElsewhere) rooms_.clear();
    roomsAt_ = nowUtc;
    refresh();
}

void TrayIcon::setRoomChoice(const QStringList& names, std::size_t shown) {
    const bool several = names.size() > 1;
    roomMenu_->menuAction()->setVisible(several);
    roomsAction_->setVisible(several);
    // Deletes the old room actions, which the menu owns, together with their connections. It runs
    // before the early return too, so no old rooms stay behind in the hidden submenu.
    roomMenu_->clear();
    if (!several) return;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QAction* action = roomMenu_->addAction(names[i]);
        action->setCheckable(true);
        action->setChecked(static_cast<std::size_t>(i) == shown);
        // The handler gets the position in names, captured by value, so names must be in the order
        // the handler counts rooms in.
        connect(action, &QAction::triggered, this, [this, i] {
            if (handlers_.showRoom) handlers_.showRoom(static_cast<std::size_t>(i));
        });
    }
}

void TrayIcon::refreshRooms(std::string& text, TrayLook& look) {
    // Needs at least one room, which refresh() checks before calling; the fallback index 0 would
    // otherwise point at nothing.
    const RoomStatus& worst = rooms_[worstRoom(rooms_).value_or(0)];
    const std::optional<TempValue> value =
        worst.latestTenths ? std::optional<TempValue>(tenthsToTemperature(*worst.latestTenths))
                           : std::nullopt;
    text = trayText(value);
    const bool alarm =
        worst.condition == RoomCondition::Alarm || worst.condition == RoomCondition::Silent;
    // The alarm is tested before the value, so a silent room with no reading at all still gets the
    // alarm look rather than the unknown one.
    look = alarm ? TrayLook::Alarm : value ? TrayLook::Normal : TrayLook::Unknown;
    QString tip = QStringLiteral("Kalorvis");
    for (const RoomStatus& room : rooms_) {
        tip += QStringLiteral("\n");
        // The only room of a site may have no name: its line without one.
        if (!room.name.empty()) tip += QString::fromStdString(room.name) + QStringLiteral(": ");
        if (room.latestTenths)
            tip +=
                QString::fromStdString(degreesTextOfTenths(*room.latestTenths, separator_)) +
                (room.latestAtUtc ? QStringLiteral(" o ") + momentText(*room.latestAtUtc, roomsAt_)
                                  : QString()) +
                QStringLiteral(", ");
        tip += QString::fromStdString(roomConditionText(room));
    }
    toolTip_ = tip;
}

void TrayIcon::refresh() {
    std::string text;
    TrayLook look = TrayLook::Unknown;
    if (!rooms_.empty()) {
        refreshRooms(text, look);
    } else {
        text = trayText(value_);
        look = alarm_ ? TrayLook::Alarm : value_ ? TrayLook::Normal : TrayLook::Unknown;
        QString tip = QStringLiteral("Kalorvis\n");
        if (value_)
            tip += QStringLiteral("Temperatura: ") +
                   QString::fromStdString(temperatureText(*value_, separator_)) +
                   QStringLiteral(" °C o ") + at_;
        else
            tip += QStringLiteral("Brak odczytu");
        tip += QStringLiteral("\nGranice: ") + limitsRangeText(limits_, separator_);
        if (alarm_ && !alarmText_.isEmpty()) tip += QStringLiteral("\n") + alarmText_;
        toolTip_ = tip;
    }
    picture_ = trayPicture(text, look, 22);

    // Everything above works without a tray; what follows needs one.
    if (!tray_) return;
    QIcon icon;
    for (int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(trayPicture(text, look, size)));
    tray_->setIcon(icon);
    tray_->setToolTip(toolTip_);
}

}  // namespace kalorvis
