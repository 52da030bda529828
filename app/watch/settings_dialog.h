#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <variant>

#include "watch/program_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kalorvis {

class SettingsStore;

// A temperature typed by the user: "8", "-18", "2,5", "2.5", "−18" (a true
// minus sign too); at most one decimal. nullopt for anything else.
std::optional<std::int32_t> parseTenths(const QString& text);

// "Ustawienia": the limits (with presets), the automatic download's
// interval, the site's and the room's names, the alarm command and when a
// silent recorder counts. Saved through the SettingsStore on "Zapisz";
// refused with a Polish message while a value is wrong. Bad values the
// store found in the file are named at the top.
class SettingsDialog final : public QDialog {
    Q_OBJECT
  public:
    explicit SettingsDialog(SettingsStore& store, QWidget* parent = nullptr);

    // Fills the fields from the store's settings (done on every opening).
    void load();
    // The settings the fields hold, or why they cannot be taken.
    std::variant<ProgramSettings, QString> formSettings() const;

    void accept() override;

  private:
    void applyPreset(int index);
    void matchPreset();

    SettingsStore& store_;
    QLabel* problems_ = nullptr;
    QComboBox* preset_ = nullptr;
    QLineEdit* lower_ = nullptr;
    QLineEdit* upper_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QLineEdit* hysteresis_ = nullptr;
    QSpinBox* downloadHours_ = nullptr;
    QLineEdit* site_ = nullptr;
    QLineEdit* room_ = nullptr;
    QLineEdit* command_ = nullptr;
    QSpinBox* silent_ = nullptr;
    QLabel* error_ = nullptr;
    bool filling_ = false;
};

}  // namespace kalorvis
