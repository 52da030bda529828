// The two file dialogs on screen: their settings, and what they remember
// between runs of the same program session.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/report_file_dialogs.h"

namespace kalorvis {
namespace {

// Once the dialog is up, lets answer look at it and accept or reject it.
void whenDialogShown(std::function<void(QFileDialog&)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start(5);
}

TEST(MainWindowDialogs, SaveDialogSettingsAndTheTypedNameKeptAsIs) {
    QTemporaryDir dir;
    QtReportFileDialogs dialogs;
    const QString typed = dir.filePath("report");  // no extension
    whenDialogShown([&](QFileDialog& d) {
        EXPECT_EQ(d.objectName(), "SaveDialog1");
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(d.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d.nameFilters(), QStringList({"(*.txt)", "(*.*)"}));
        EXPECT_EQ(d.selectedNameFilter(), "(*.*)");
        EXPECT_TRUE(d.defaultSuffix().isEmpty());
        // "(*.*)" lists every file, also names without a dot.
        auto* model = d.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->nameFilters(), QStringList({"*"}));
        d.selectNameFilter("(*.txt)");
        d.selectFile(typed);
        static_cast<QDialog&>(d).accept();  // as the dialog's own Save/Open button does
    });
    const auto chosen = dialogs.askSavePath();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, typed.toStdString());

    // The next run fills in the last name and type; a cancel keeps them.
    whenDialogShown([&](QFileDialog& d) {
        EXPECT_EQ(d.selectedNameFilter(), "(*.txt)");
        EXPECT_EQ(d.selectedFiles().value(0), typed);
        d.reject();
    });
    EXPECT_FALSE(dialogs.askSavePath().has_value());
    whenDialogShown([&](QFileDialog& d) {
        EXPECT_EQ(d.selectedNameFilter(), "(*.txt)");
        EXPECT_EQ(d.selectedFiles().value(0), typed);
        d.reject();
    });
    EXPECT_FALSE(dialogs.askSavePath().has_value());
}

TEST(MainWindowDialogs, OpenDialogAcceptsANameThatDoesNotExist) {
    QTemporaryDir dir;
    QtReportFileDialogs dialogs;
    const QString missing = dir.filePath("not there.txt");
    whenDialogShown([&](QFileDialog& d) {
        EXPECT_EQ(d.objectName(), "OpenDialog1");
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d.fileMode(), QFileDialog::AnyFile);
        d.selectFile(missing);
        static_cast<QDialog&>(d).accept();  // as the dialog's own Save/Open button does
    });
    const auto chosen = dialogs.askOpenPath();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, missing.toStdString());
    whenDialogShown([&](QFileDialog& d) {
        EXPECT_EQ(d.selectedFiles().value(0), missing);
        d.reject();
    });
    EXPECT_FALSE(dialogs.askOpenPath().has_value());
}

}  // namespace
}  // namespace kalorvis
