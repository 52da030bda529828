/*
 * Delivers notifications over D-Bus without holding up the event loop. A notification is held in a
 * queue until the server has been asked about markup, then the whole queue is sent in order; once
 * the answer is known, later ones go out directly. Each successful reply records the server's
 * number under the caller's key, which lets a later notification replace that one and lets
 * withdrawal close it. Failures from every path meet in one place that counts them and limits the
 * logging.
 */
#include "app/watch/desktop_notifier.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QVariantMap>
#include <utility>

#include "platform/error_log.h"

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

// The three characters the servers' markup reads.
QString markupEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    // One pass over the input never meets its own output, so the ampersand that begins a
    // replacement is not escaped a second time.
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}
}  // namespace

DesktopNotifier::DesktopNotifier(std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

QDBusConnection DesktopNotifier::connection() {
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    return *bus_;
}

void DesktopNotifier::notify(const QString& summary, const QString& body, Urgency urgency,
                             int key) {
    // Counted before the connection is checked, so the total includes notifications that fail at
    // once or are still queued.
    ++sent_;
    QDBusConnection bus = connection();
    if (!bus.isConnected()) {
        // No session bus at all: nothing to wait for.
        failed(bus.lastError().message());
        return;
    }
    const Waiting notification{summary, body, urgency, key};
    // Tests whether an answer is known, not what it says: a server known to lack markup is also
    // sent to directly.
    if (bodyMarkup_) {
        send(bus, notification);
        return;
    }
    waiting_.append(notification);
    askCapabilities(bus);
}

void DesktopNotifier::askCapabilities(QDBusConnection& bus) {
    // Three notifications raised before the answer comes cause one query; all three wait in the
    // queue and leave together from its handler.
    if (asking_) return;
    asking_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCapabilitiesTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        w->deleteLater();
        asking_ = false;
        // No answer: the notifications go as plain text, and the next one
        // asks again.
        const bool markup =
            !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
        // An unknown method is an answer too: the server cannot report capabilities, so plain text
        // is settled and not asked about again. Other errors leave the value empty.
        if (!reply.isError() || reply.error().type() == QDBusError::UnknownMethod)
            bodyMarkup_ = markup;
        // The queue is emptied before the loop because a failure emits a signal, and a receiver
        // that calls notify could otherwise append to the list being walked.
        const QList<Waiting> waiting = std::exchange(waiting_, {});
        QDBusConnection now = connection();
        for (const Waiting& n : waiting) {
            if (now.isConnected())
                send(now, n);
            else
                failed(now.lastError().message());
        }
    });
}

void DesktopNotifier::send(QDBusConnection& bus, const Waiting& notification) {
    const int key = notification.key;
    // Zero asks the service for a new notification, which is what key 0 gets, and also a key whose
    // first number has not come back yet.
    const std::uint32_t replaces = key != 0 ? ids_.value(key, 0) : 0;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    // The notification specification wants the urgency as a D-Bus byte; a plain int would be
    // marshalled as a 32-bit integer.
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(static_cast<uchar>(static_cast<int>(notification.urgency))));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kalorvis"));
    // Only the body is escaped, since the specification allows markup there and not in the
    // summary.
    const QString body =
        bodyMarkup_.value_or(false) ? markupEscaped(notification.body) : notification.body;
    call << kAppName << static_cast<uint>(replaces) << kAppIcon << notification.summary << body
         << QStringList() << hints << kDefaultExpiry;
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
                // Stored on every reply, so the key follows the number the service gave last.
                if (key != 0) ids_.insert(key, id);
                emit answered(id);
            });
}

void DesktopNotifier::withdraw(const QList<int>& keys) {
    for (int key : keys) {
        const auto id = ids_.constFind(key);
        if (id == ids_.constEnd()) continue;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("CloseNotification"));
        call << static_cast<uint>(*id);
        // Erased only after the number is in the message, as erasing invalidates the iterator. The
        // key is forgotten even if the call fails, so a later notification under it starts afresh.
        ids_.erase(id);
        // Blocking, briefly: the loop that would see an answer is ending.
        const QDBusMessage reply = connection().call(call, QDBus::Block, kWithdrawTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage) failed(reply.errorMessage());
    }
}

void DesktopNotifier::failed(const QString& error) {
    ++failed_;
    // Three failures in a row raise the count by three but give one log line and one signal.
    if (failureLogged_) return;
    // Once per outage: the next notification that arrives logs again.
    failureLogged_ = true;
    logError("powiadomienie nie dotarło: " + error.toStdString());
    emit failedOnce(error);
}

}  // namespace kalorvis
