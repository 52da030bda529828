/*
 * Runs a modal save dialog and remembers its last accepted name and file type for the next call.
 * The CSV variant is the same class filled with two fixed types, and the index of the chosen one
 * is turned into a CsvForm. Read that form after ask has returned a name, since a cancelled dialog
 * leaves the earlier choice in place.
 */
#include "app/shared/save_as_dialog.h"

#include <QFileDialog>
#include <algorithm>

#include "app/shared/file_dialog.h"
#include "report/file_suffix.h"

namespace kalorvis {

namespace {

// The types of the CSV dialog, in the order of CsvForm.
const QStringList& csvTypes() {
    // chosenCsvForm relies on these positions: index 1 must stay the Polish spreadsheet type.
    static const QStringList types = {
        QStringLiteral("CSV (*.csv)"),
        QStringLiteral("CSV dla arkusza w języku polskim: średniki, przecinek dziesiętny (*.csv)"),
    };
    return types;
}

}  // namespace

SaveAsDialog::SaveAsDialog(QString objectName, QString caption, QString typeFilter, QString suffix)
    : SaveAsDialog(std::move(objectName), std::move(caption), QStringList{std::move(typeFilter)},
                   std::move(suffix)) {}

SaveAsDialog::SaveAsDialog(QString objectName, QString caption, QStringList typeFilters,
                           QString suffix)
    : objectName_(std::move(objectName)),
      caption_(std::move(caption)),
      typeFilters_(std::move(typeFilters)),
      suffix_(std::move(suffix)) {}

SaveAsDialog csvSaveDialog(QString objectName, QString caption) {
    return SaveAsDialog(std::move(objectName), std::move(caption), csvTypes(),
                        QStringLiteral("csv"));
}

CsvForm chosenCsvForm(const SaveAsDialog& dialog) {
    return dialog.chosenType() == 1 ? CsvForm::PolishSpreadsheet : CsvForm::Standard;
}

std::optional<std::string> SaveAsDialog::ask(QWidget* parent, const QString& proposedName) {
    QFileDialog dialog(parent, caption_);
    prepareFileDialog(dialog);
    dialog.setObjectName(objectName_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(typeFilters_);
    dialog.selectNameFilter(typeFilters_.value(chosenType_));
    dialog.setDefaultSuffix(suffix_);
    // lastName_ is a full path, so a later dialog also reopens in the folder used last.
    dialog.selectFile(lastName_.isEmpty() ? proposedName : lastName_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    lastName_ = files.first();
    // indexOf gives -1 for a filter not in the list, which becomes 0, the first type. Picking the
    // second CSV type stores 1, which chosenCsvForm maps to PolishSpreadsheet.
    chosenType_ = std::max(0, static_cast<int>(typeFilters_.indexOf(dialog.selectedNameFilter())));
    // The dialog adds the suffix itself; this holds for every way of typing.
    return withSuffixIfNone(lastName_.toStdString(), suffix_.toStdString());
}

}  // namespace kalorvis
