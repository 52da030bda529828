#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

class QFileDialog;

namespace kalorvis {

// The two file dialogs of the main window. Each returns the chosen file's
// full name, or nothing when the user cancels.
class ReportFileDialogs {
  public:
    virtual ~ReportFileDialogs() = default;
    virtual std::optional<std::string> askSavePath() = 0;  // SaveDialog1
    virtual std::optional<std::string> askOpenPath() = 0;  // OpenDialog1
};

// The dialogs on screen: Qt's own (non-native) file dialogs, so that their
// settings hold on every desktop, run modal with exec() while timers go on.
//
// SaveDialog1: types "(*.txt)" and "(*.*)" (all files), the second selected
// at first; the name is used as typed (no suffix added); an existing file is
// replaced without a question. OpenDialog1: all files; a name that does not
// exist is accepted (opening it then fails). Both fill in the last chosen
// full name of this run, the save dialog also its last type; a cancel
// changes neither. Changing the save dialog's type changes only which files
// are listed, never the name typed. The dialogs list a folder without opening
// any file in it, so a file that blocks on reading cannot hang the program.
class QtReportFileDialogs final : public ReportFileDialogs {
  public:
    explicit QtReportFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    std::optional<std::string> askSavePath() override;
    std::optional<std::string> askOpenPath() override;
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    static const QString kTxtFilter;  // "(*.txt)"
    static const QString kAllFilter;  // "(*.*)"

  private:
    std::optional<std::string> run(QFileDialog& dialog, QString& lastName);

    QPointer<QWidget> parent_;
    QString lastSaveName_;
    QString lastSaveFilter_ = kAllFilter;
    QString lastOpenName_;
};

}  // namespace kalorvis
