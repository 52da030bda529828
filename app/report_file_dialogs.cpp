#include "app/report_file_dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>

namespace kalorvis {

const QString QtReportFileDialogs::kTxtFilter = QStringLiteral("(*.txt)");
const QString QtReportFileDialogs::kAllFilter = QStringLiteral("(*.*)");

namespace {

// "(*.*)" stands for every file, as it always has on the recorder's home
// platform; Qt would read it as "names with a dot" and hide "report" or
// "README". The dialog's file list is therefore told "*" for that entry.
void listEveryFileFor(QFileDialog& dialog, const QString& filter) {
    if (filter != QtReportFileDialogs::kAllFilter) return;
    if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({"*"});
}

}  // namespace

std::optional<std::string> QtReportFileDialogs::askSavePath() {
    QFileDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString());  // the name stays exactly as typed
    dialog.setNameFilters({kTxtFilter, kAllFilter});
    dialog.selectNameFilter(lastSaveFilter_);
    listEveryFileFor(dialog, lastSaveFilter_);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { listEveryFileFor(dialog, filter); });

    auto chosen = run(dialog, lastSaveName_);
    if (chosen) lastSaveFilter_ = dialog.selectedNameFilter();
    return chosen;
}

std::optional<std::string> QtReportFileDialogs::askOpenPath() {
    QFileDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is accepted; a missing file fails when it is opened.
    dialog.setFileMode(QFileDialog::AnyFile);
    return run(dialog, lastOpenName_);
}

std::optional<std::string> QtReportFileDialogs::run(QFileDialog& dialog, QString& lastName) {
    dialog.setSizeGripEnabled(true);
    if (!lastName.isEmpty()) dialog.selectFile(lastName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    lastName = files.first();
    return lastName.toStdString();
}

}  // namespace kalorvis
