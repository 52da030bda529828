#include "app/shared/save_as_dialog.h"

#include <QFileDialog>

#include "app/shared/file_dialog.h"
#include "report/file_suffix.h"

namespace kalorvis {

SaveAsDialog::SaveAsDialog(QString objectName, QString caption, QString typeFilter, QString suffix)
    : objectName_(std::move(objectName)),
      caption_(std::move(caption)),
      typeFilter_(std::move(typeFilter)),
      suffix_(std::move(suffix)) {}

std::optional<std::string> SaveAsDialog::ask(QWidget* parent, const QString& proposedName) {
    QFileDialog dialog(parent, caption_);
    prepareFileDialog(dialog);
    dialog.setObjectName(objectName_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(typeFilter_);
    dialog.setDefaultSuffix(suffix_);
    dialog.selectFile(lastName_.isEmpty() ? proposedName : lastName_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    lastName_ = files.first();
    // The dialog adds the suffix itself; this holds for every way of typing.
    return withSuffixIfNone(lastName_.toStdString(), suffix_.toStdString());
}

}  // namespace kalorvis
