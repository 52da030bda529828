#pragma once

// A private D-Bus bus daemon for a test, and a notification server on it
// that catches what the program sends. The daemon runs with a minimal
// configuration of its own, so no notification daemon installed on the
// machine is ever activated on it.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

namespace kalorvis::testing_support {

class PrivateBus {
  public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !dir_.isValid()) return;
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                                  "Configuration 1.0//EN\" "
                                  "\"http://www.freedesktop.org/standards/dbus/1.0/"
                                  "busconfig.dtd\">\n"
                                  "<busconfig><type>session</type>"
                                  "<listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                  "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                                  "</busconfig>\n")
                       .arg(dir_.path())
                       .toUtf8());
        file.close();
        process_.start(daemon, {QStringLiteral("--config-file=") + config,
                                QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!process_.waitForStarted(5000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when dbus-daemon is missing or did not start.
    const QString& address() const { return address_; }
    // A new connection of its own on this bus.
    QDBusConnection connect(const QString& name) {
        names_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

  private:
    QTemporaryDir dir_;
    QProcess process_;
    QString address_;
    std::vector<QString> names_;
};

// One Notify call as the server received it.
struct CaughtNotification {
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
    QVariantMap hints;
};

// org.freedesktop.Notifications answering Notify with increasing numbers,
// or (silent) never answering at all.
class FakeNotificationServer final : public QDBusVirtualObject {
  public:
    explicit FakeNotificationServer(bool answers = true) : answers_(answers) {}

    // Registers the service on the connection; false when it could not.
    bool registerOn(QDBusConnection connection) {
        return connection.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                                this) &&
               connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QStringLiteral("GetCapabilities") && capabilities) {
            connection.send(message.createReply(QVariant(*capabilities)));
            return true;
        }
        if (message.member() == QStringLiteral("CloseNotification")) {
            const QList<QVariant> args = message.arguments();
            if (args.size() != 1) return false;
            closed.push_back(args[0].toUInt());
            connection.send(message.createReply());
            return true;
        }
        if (message.member() != QStringLiteral("Notify")) return false;
        const QList<QVariant> args = message.arguments();
        if (args.size() != 8) return false;
        CaughtNotification n;
        n.appName = args[0].toString();
        n.replacesId = args[1].toUInt();
        n.summary = args[3].toString();
        n.body = args[4].toString();
        n.hints = qdbus_cast<QVariantMap>(args[6]);
        caught.push_back(n);
        if (answers_) connection.send(message.createReply(QVariant::fromValue(++lastId_)));
        return true;
    }

    std::vector<CaughtNotification> caught;
    // The numbers CloseNotification was asked to withdraw, in turn.
    std::vector<uint> closed;
    // What GetCapabilities answers; none: the call is not known.
    std::optional<QStringList> capabilities;

  private:
    bool answers_;
    uint lastId_ = 0;
};

}  // namespace kalorvis::testing_support
