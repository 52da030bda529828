/*
 * Stores one port name in an INI settings file and reads it back. Each call opens its own
 * QSettings on the path, so load sees what is in the file rather than a member's copy.
 */
#include "app/recorder/port_memory.h"

#include <QSettings>
#include <QStandardPaths>

namespace kalorvis {

namespace {
const QString kPortKey = QStringLiteral("port");
}

SettingsPortMemory::SettingsPortMemory(QString filePath) : filePath_(std::move(filePath)) {}

QString SettingsPortMemory::defaultFilePath() {
    // Works before the application object exists: the command line needs it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kalorvis/kalorvis.conf");
}

std::string SettingsPortMemory::load() const {
    const QSettings settings(filePath_, QSettings::IniFormat);
    // A missing file or key gives an empty string, which callers read as no port chosen.
    return settings.value(kPortKey).toString().toStdString();
}

void SettingsPortMemory::save(const std::string& port) {
    QSettings settings(filePath_, QSettings::IniFormat);
    settings.setValue(kPortKey, QString::fromStdString(port));
    settings.sync();
    // Counts as kept only if syncing left no error and the value reads back unchanged.
    kept_ = settings.status() == QSettings::NoError &&
            settings.value(kPortKey).toString().toStdString() == port;
}

}  // namespace kalorvis
