/*
 * Loads the settings once at construction and replaces them in memory only after a write to the
 * file succeeds.
 */
#include "app/watch/settings_store.h"

#include <stdexcept>

namespace kalorvis {

SettingsStore::SettingsStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
    LoadedSettings loaded = loadSettings(path_);
    settings_ = std::move(loaded.settings);
    problems_ = std::move(loaded.problems);
}

std::string SettingsStore::save(const ProgramSettings& settings) {
    try {
        saveSettings(path_, settings);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    settings_ = settings;
    // The file now holds good values only.
    problems_.clear();
    // Emitted last, so a slot reading settings() or problems() sees the new state.
    emit changed();
    return {};
}

}  // namespace kalorvis
