#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <string>

#include "report/csv_export.h"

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
    // Several types of the same suffix, the first offered first.
    SaveAsDialog(QString objectName, QString caption, QStringList typeFilters, QString suffix);

    // The chosen file's full name, or nothing when the user cancels.
    std::optional<std::string> ask(QWidget* parent, const QString& proposedName);
    // The index of the type chosen with the last name (0 before any); the
    // next dialog offers it first.
    int chosenType() const { return chosenType_; }

  private:
    QString objectName_;
    QString caption_;
    QStringList typeFilters_;
    QString suffix_;
    QString lastName_;
    int chosenType_ = 0;
};

// The CSV export's dialog: two types of .csv, one per CsvForm, the standard
// form first.
SaveAsDialog csvSaveDialog(QString objectName, QString caption);
// The form of the type chosen in it.
CsvForm chosenCsvForm(const SaveAsDialog& dialog);

}  // namespace kalorvis
