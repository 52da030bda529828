#include "app/recorder/report_file_dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>

#include "app/shared/file_dialog.h"

namespace kalorvis {

const QString QtReportFileDialogs::kTxtFilter = QStringLiteral("(*.txt)");
const QString QtReportFileDialogs::kAllFilter = QStringLiteral("(*.*)");

namespace {

// Lists the files of the chosen type. "(*.*)" stands for every file, as it
// always has on the recorder's home platform; Qt would read it as "names with
// a dot" and hide "report" or "README", so the list is told "*" for it.
void listFilesOfType(QFileDialog& dialog, const QString& filter) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return;
    if (filter == QtReportFileDialogs::kAllFilter)
        model->setNameFilters({QStringLiteral("*")});
    else if (filter == QtReportFileDialogs::kTxtFilter)
        model->setNameFilters({QStringLiteral("*.txt")});
}

// Qt's save dialog answers a change of type by rewriting the extension of
// the name typed so far ("raport.txt" becomes "raport.*" under "(*.*)",
// "raport.dat" becomes "raport.txt" under "(*.txt)"). Here the name stays as
// typed: Qt's answer to the type box is replaced by one that only changes
// which files are listed.
void keepTypedNameOnTypeChange(QFileDialog& dialog) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!types) return;
    QObject::disconnect(types, &QComboBox::activated, &dialog, nullptr);
    QObject::connect(types, &QComboBox::activated, &dialog, [&dialog, types](int index) {
        listFilesOfType(dialog, types->itemText(index));
    });
}

}  // namespace

std::optional<std::string> QtReportFileDialogs::askSavePath() {
    QFileDialog dialog(parent_);
    prepareFileDialog(dialog);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString());  // the name stays exactly as typed
    dialog.setNameFilters({kTxtFilter, kAllFilter});
    dialog.selectNameFilter(lastSaveFilter_);
    listFilesOfType(dialog, lastSaveFilter_);
    keepTypedNameOnTypeChange(dialog);

    auto chosen = run(dialog, lastSaveName_);
    if (chosen) lastSaveFilter_ = dialog.selectedNameFilter();
    return chosen;
}

std::optional<std::string> QtReportFileDialogs::askOpenPath() {
    QFileDialog dialog(parent_);
    prepareFileDialog(dialog);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is accepted; a missing file fails when it is opened.
    dialog.setFileMode(QFileDialog::AnyFile);
    return run(dialog, lastOpenName_);
}

std::optional<std::string> QtReportFileDialogs::run(QFileDialog& dialog, QString& lastName) {
    if (!lastName.isEmpty()) dialog.selectFile(lastName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    lastName = files.first();
    return lastName.toStdString();
}

}  // namespace kalorvis
