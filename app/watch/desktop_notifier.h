#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace kalorvis {

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Every call is sent
// asynchronously and never waited for: a service that is absent, slow or
// refusing costs nothing but the notification, and each failure is logged
// once on stderr. The session bus is connected on the first notification,
// never at start-up.
//
// The body is plain text to the program. A server that reads markup in it
// (its capability "body-markup") gets "&", "<" and ">" escaped, so a room
// called "Chłodnia <1> & 2" reaches the desktop as written. The first
// notification asks the server once (GetCapabilities) and waits for that
// answer (at most kCapabilitiesTimeoutMs) before it goes.
class DesktopNotifier final : public QObject {
    Q_OBJECT
  public:
    // bus: the connection to use (tests: a private bus); empty: the session bus.
    explicit DesktopNotifier(std::optional<QDBusConnection> bus = std::nullopt,
                             QObject* parent = nullptr);

    enum class Urgency { Low = 0, Normal = 1, Critical = 2 };
    // Sends one notification. A key that a notification was already sent
    // under replaces that one on the desktop (a reminder replaces the start),
    // once the service has told its number; 0 always makes a new one.
    void notify(const QString& summary, const QString& body, Urgency urgency, int key = 0);

    // Takes the latest notification of each key off the desktop
    // (CloseNotification), waiting at most kWithdrawTimeoutMs for each: the
    // program is ending and would otherwise leave them there.
    void withdraw(const QList<int>& keys);
    static constexpr int kWithdrawTimeoutMs = 500;

    // Sent so far, and answered with a failure (absent, refusing, timed out).
    int sent() const { return sent_; }
    int failed() const { return failed_; }
    // What the server said of markup: none until it answered.
    std::optional<bool> bodyMarkup() const { return bodyMarkup_; }

    static constexpr int kCapabilitiesTimeoutMs = 2000;

  signals:
    // The service answered a notification (its number) or failed it.
    void answered(std::uint32_t id);
    void failedOnce(const QString& error);

  private:
    struct Waiting {
        QString summary;
        QString body;
        Urgency urgency;
        int key;
    };
    QDBusConnection connection();
    void askCapabilities(QDBusConnection& bus);
    void send(QDBusConnection& bus, const Waiting& notification);
    void failed(const QString& error);

    std::optional<QDBusConnection> bus_;
    int sent_ = 0;
    int failed_ = 0;
    bool failureLogged_ = false;
    // The service's number for the latest notification of each key.
    QHash<int, std::uint32_t> ids_;
    std::optional<bool> bodyMarkup_;
    bool asking_ = false;
    QList<Waiting> waiting_;  // until the server's capabilities are known
};

}  // namespace kalorvis
