#include "app/watch/settings_store.h"

#include "platform/user_error.h"

namespace kalorvis {

SettingsStore::SettingsStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
    LoadedSettings loaded = loadSettings(path_);
    settings_ = std::move(loaded.settings);
    problems_ = std::move(loaded.problems);
}

std::string SettingsStore::save(const ProgramSettings& settings) {
    // The port picker writes the first room's port into the file itself: a
    // port left as it was read is not written back over its choice.
    ProgramSettings written = settings;
    const bool portKept = written.firstRoom().port == settings_.firstRoom().port;
    if (portKept) written.firstRoom().port.clear();
    try {
        // A first-room port the caller changed is written, an empty one too
        // (a room without a port took the first place).
        saveSettings(path_, written,
                     portKept ? EmptyFirstPort::KeepsTheFiles : EmptyFirstPort::IsWritten);
    } catch (const UserError& e) {
        return e.boxMessage();
    }
    if (portKept) written.firstRoom().port = rememberedPort(path_);
    settings_ = std::move(written);
    // The file now holds good values only.
    problems_.clear();
    emit changed();
    return {};
}

}  // namespace kalorvis
