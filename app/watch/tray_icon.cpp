/*
 * Turns the last reading, the limits and the alarm into a tray picture and a tooltip. The setters
 * for these three each store their part and call refresh(), which rebuilds both from the whole
 * state, so they may come in any order. The icon itself is made by lookForTray(), at construction
 * or on a later timer tick; until then refresh() only updates the stored picture and tooltip. Menu
 * clicks go out through the handlers, and the cyclic check mark comes back through setCyclic().
 */
#include "app/watch/tray_icon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include "model/tenths.h"

namespace kalorvis {

namespace {
// The sizes desktops ask a tray icon for; the picture is drawn for each, so
// none is scaled down from a larger one.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48};

// A side without a limit is left out: with only an upper limit the text has just the "do" part.
QString limitsText(const Limits& limits, const std::string& separator) {
    if (!limits.any()) return QStringLiteral("Granice: nie ustawiono");
    QString text = QStringLiteral("Granice:");
    if (limits.lowerTenths)
        text += QStringLiteral(" od ") +
                QString::fromStdString(degreesTextOfTenths(*limits.lowerTenths, separator));
    if (limits.upperTenths)
        text += QStringLiteral(" do ") +
                QString::fromStdString(degreesTextOfTenths(*limits.upperTenths, separator));
    return text;
}
}  // namespace

TrayIcon::TrayIcon(TrayHandlers handlers, std::string decimalSeparator, QObject* parent,
                   std::function<bool()> trayPresent)
    : QObject(parent),
      handlers_(std::move(handlers)),
      separator_(std::move(decimalSeparator)),
      trayPresent_(std::move(trayPresent)) {
    if (!trayPresent_) trayPresent_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    menu_ = new QMenu();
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
    connect(cyclic_, &QAction::triggered, this, [this] {
        // The check mark follows Led1 (setCyclic), not the click: undo Qt's
        // own toggle before the switch reports what it did.
        cyclic_->setChecked(!cyclic_->isChecked());
        if (handlers_.toggleCyclic) handlers_.toggleCyclic();
    });
    menu_->addSeparator();
    add(QStringLiteral("Archiwum pomiarów..."), handlers_.showArchive);
    add(QStringLiteral("Ustawienia..."), handlers_.showSettings);
    menu_->addSeparator();
    add(QStringLiteral("Zakończ"), handlers_.quit);

    // Fills picture_ and toolTip_ even when no tray is found below.
    refresh();
    lookForTray();
}

void TrayIcon::lookForTray() {
    // Once the icon exists further calls do nothing, so its signal is connected only once.
    if (tray_) return;
    if (!trayPresent_()) {
        // A tray may start after the program (a panel restarted, a session
        // still coming up): looked for again until one is there.
        if (!look_) {
            look_ = new QTimer(this);
            look_->setInterval(kTrayLookMs);
            connect(look_, &QTimer::timeout, this, &TrayIcon::lookForTray);
        }
        if (!look_->isActive()) look_->start();
        return;
    }
    if (look_) look_->stop();
    tray_ = new QSystemTrayIcon(this);
    tray_->setContextMenu(menu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is a plain click; a request for the context menu is left to the menu set
                // above.
                if (reason == QSystemTrayIcon::Trigger && handlers_.showWindow)
                    handlers_.showWindow();
            });
    refresh();
    tray_->show();
}

TrayIcon::~TrayIcon() {
    // The icon goes first because it still refers to the menu. The menu has no parent and
    // setContextMenu() takes no ownership, so it is deleted here.
    delete tray_;
    delete menu_;
}

// Nothing clears value_ again, so after the first reading the tooltip keeps showing the latest one
// with its time.
void TrayIcon::showReading(TempValue value, const QString& at) {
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
    alarmText_ = on ? what : QString();
    refresh();
}

void TrayIcon::setCyclic(bool on) {
    // setChecked() does not emit triggered, so this never calls toggleCyclic back.
    cyclic_->setChecked(on);
}

void TrayIcon::refresh() {
    const std::string text = trayText(value_);
    // An alarm wins even before the first reading. value_ is tested for being present, so a
    // reading of zero still gives Normal.
    const TrayLook look = alarm_ ? TrayLook::Alarm : value_ ? TrayLook::Normal : TrayLook::Unknown;
    picture_ = trayPicture(text, look, 22);

    QString tip = QStringLiteral("Kalorvis\n");
    if (value_)
        tip += QStringLiteral("Temperatura: ") +
               QString::fromStdString(temperatureText(*value_, separator_)) +
               QStringLiteral(" °C o ") + at_;
    else
        tip += QStringLiteral("Brak odczytu");
    tip += QStringLiteral("\n") + limitsText(limits_, separator_);
    if (alarm_ && !alarmText_.isEmpty()) tip += QStringLiteral("\n") + alarmText_;
    toolTip_ = tip;

    if (!tray_) return;
    QIcon icon;
    for (int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(trayPicture(text, look, size)));
    tray_->setIcon(icon);
    tray_->setToolTip(toolTip_);
}

}  // namespace kalorvis
