#include "app/watch/desktop_notifier.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QVariantMap>
#include <cstdio>

namespace kalorvis {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kAppName = QStringLiteral("Kalorvis");
const QString kAppIcon = QStringLiteral("kalorvis");
// How long a call may stay unanswered before it counts as failed; the
// program never waits for it.
constexpr int kCallTimeoutMs = 10000;
// Expiry: the server's default.
constexpr int kDefaultExpiry = -1;
}  // namespace

DesktopNotifier::DesktopNotifier(std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

QDBusConnection DesktopNotifier::connection() {
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    return *bus_;
}

void DesktopNotifier::notify(const QString& summary, const QString& body, Urgency urgency,
                             int key) {
    ++sent_;
    QDBusConnection bus = connection();
    if (!bus.isConnected()) {
        // No session bus at all: nothing to wait for.
        failed(bus.lastError().message());
        return;
    }
    const std::uint32_t replaces = key != 0 ? ids_.value(key, 0) : 0;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(static_cast<uchar>(static_cast<int>(urgency))));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kalorvis"));
    call << kAppName << static_cast<uint>(replaces) << kAppIcon << summary << body << QStringList()
         << hints << kDefaultExpiry;
    // Not connected (no session bus): asyncCall fails at once, through the
    // same watcher, without blocking.
    QDBusPendingCall pending = bus.asyncCall(call, kCallTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                if (reply.isError()) {
                    failed(reply.error().message());
                    return;
                }
                failureLogged_ = false;
                const std::uint32_t id = reply.value();
                if (key != 0) ids_.insert(key, id);
                emit answered(id);
            });
}

void DesktopNotifier::failed(const QString& error) {
    ++failed_;
    if (failureLogged_) return;
    // Once per outage: the next notification that arrives logs again.
    failureLogged_ = true;
    std::fprintf(stderr, "kalorvis: powiadomienie nie dotarło: %s\n",
                 error.toLocal8Bit().constData());
    emit failedOnce(error);
}

}  // namespace kalorvis
