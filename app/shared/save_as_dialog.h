#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

namespace kalorvis {

// The save dialog of the program's newer views (the CSV export, the chart's
// image): the program's file dialog (prepareFileDialog) with one file type. Its suffix is
// added to a name typed without one, and an existing file is replaced only
// after a question. The name chosen last in this run fills the name box the
// next time; before that, the proposed name does.
class SaveAsDialog {
  public:
    // typeFilter as "CSV (*.csv)"; suffix without the dot.
    SaveAsDialog(QString objectName, QString caption, QString typeFilter, QString suffix);

    // The chosen file's full name, or nothing when the user cancels.
    std::optional<std::string> ask(QWidget* parent, const QString& proposedName);

  private:
    QString objectName_;
    QString caption_;
    QString typeFilter_;
    QString suffix_;
    QString lastName_;
};

}  // namespace kalorvis
