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
    // Whether the last save reached the place it is kept (a settings folder
    // that cannot be written keeps nothing).
    virtual bool lastSaveKept() const { return true; }
    // Where the port is kept, for the user.
    virtual std::string place() const { return {}; }
};

// Kept as the key "port" of a Qt settings file (INI format), by default
// $XDG_CONFIG_HOME/kalorvis/kalorvis.conf, i.e. ~/.config/kalorvis/kalorvis.conf.
// Nothing is written until a port is saved.
class SettingsPortMemory final : public PortMemory {
  public:
    explicit SettingsPortMemory(QString filePath = defaultFilePath());

    std::string load() const override;
    void save(const std::string& port) override;
    bool lastSaveKept() const override { return kept_; }
    std::string place() const override { return filePath_.toStdString(); }

    static QString defaultFilePath();
    const QString& filePath() const { return filePath_; }

  private:
    QString filePath_;
    bool kept_ = true;
};

}  // namespace kalorvis
