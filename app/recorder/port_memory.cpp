#include "app/recorder/port_memory.h"

#include "platform/user_error.h"
#include "watch/program_settings.h"

namespace kalorvis {

SettingsPortMemory::SettingsPortMemory(QString filePath) : filePath_(std::move(filePath)) {}

QString SettingsPortMemory::defaultFilePath() {
    // The settings file. Works before the application object exists: the
    // command line needs it.
    return QString::fromStdString(defaultSettingsPath());
}

std::string SettingsPortMemory::load() const {
    // Read as the settings are: a FIFO, a folder or a device in the file's
    // place gives no port at once, never a wait before the first window.
    return rememberedPort(filePath_.toStdString());
}

void SettingsPortMemory::save(const std::string& port) {
    // Written as the settings are: the port's line changes, every comment,
    // group and key of the file stays as it was.
    try {
        rememberPort(filePath_.toStdString(), port);
        kept_ = true;
    } catch (const UserError&) {
        kept_ = false;
    }
}

}  // namespace kalorvis
