#pragma once

#include <QString>
#include <string>

namespace kalorvis {

// The port the user chose in the port picker, kept for the next start.
class PortMemory {
  public:
    virtual ~PortMemory() = default;
    // The remembered port; empty when none was ever chosen.
    virtual std::string load() const = 0;
    virtual void save(const std::string& port) = 0;
};

// Kept as the key "port" of a Qt settings file (INI format), by default
// $XDG_CONFIG_HOME/kalorvis/kalorvis.conf, i.e. ~/.config/kalorvis/kalorvis.conf.
// Nothing is written until a port is saved.
class SettingsPortMemory final : public PortMemory {
  public:
    explicit SettingsPortMemory(QString filePath = defaultFilePath());

    std::string load() const override;
    void save(const std::string& port) override;

    static QString defaultFilePath();
    const QString& filePath() const { return filePath_; }

  private:
    QString filePath_;
};

}  // namespace kalorvis
