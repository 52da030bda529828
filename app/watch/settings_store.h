#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "watch/program_settings.h"

namespace kalorvis {

// The program's settings for the windows: read once at start-up, written by
// "Ustawienia", announced to whoever follows them (the automatic download,
// the live watch, the tray).
class SettingsStore final : public QObject {
    Q_OBJECT
  public:
    explicit SettingsStore(std::string path = defaultSettingsPath(), QObject* parent = nullptr);

    const ProgramSettings& settings() const { return settings_; }
    // The bad values found when the file was read (Polish sentences).
    const std::vector<std::string>& problems() const { return problems_; }
    const std::string& path() const { return path_; }

    // Writes and announces the new settings. Returns a Polish error naming
    // the file, or an empty text on success (then changed() was emitted).
    std::string save(const ProgramSettings& settings);

  signals:
    void changed();

  private:
    std::string path_;
    ProgramSettings settings_;
    std::vector<std::string> problems_;
};

}  // namespace kalorvis
