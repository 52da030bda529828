#pragma once

#include <QDBusConnection>
#include <QHash>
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

    // Sent so far, and answered with a failure (absent, refusing, timed out).
    int sent() const { return sent_; }
    int failed() const { return failed_; }

  signals:
    // The service answered a notification (its number) or failed it.
    void answered(std::uint32_t id);
    void failedOnce(const QString& error);

  private:
    QDBusConnection connection();
    void failed(const QString& error);

    std::optional<QDBusConnection> bus_;
    int sent_ = 0;
    int failed_ = 0;
    bool failureLogged_ = false;
    // The service's number for the latest notification of each key.
    QHash<int, std::uint32_t> ids_;
};

}  // namespace kalorvis
