// The two file dialogs on screen: their settings, and what they remember
// between runs of the same program session.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>

#include "app/recorder/report_file_dialogs.h"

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

// Picks a type from the dialog's type box as the user does: opens its list,
// moves to the entry and confirms it with Enter.
void chooseType(QFileDialog& dialog, const QString& type) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    const int row = types->findText(type);
    ASSERT_GE(row, 0) << type.toStdString();
    types->showPopup();
    QAbstractItemView* list = types->view();
    list->setCurrentIndex(types->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(types->currentText(), type);
}

struct TypeChangeCase {
    const char* typed;
    const char* typeBefore;
    const char* typeChosen;
    const char* listed;  // the file list's pattern afterwards
};

void PrintTo(const TypeChangeCase& c, std::ostream* os) {
    *os << c.typed << " under " << c.typeBefore << ", then " << c.typeChosen;
}

class SaveDialogTypeChange : public ::testing::TestWithParam<TypeChangeCase> {};

// The name is used exactly as typed, whatever type is chosen after typing it;
// the type changes only which files are listed.
TEST_P(SaveDialogTypeChange, KeepsTheTypedName) {
    const TypeChangeCase& c = GetParam();
    QTemporaryDir dir;
    QtReportFileDialogs dialogs;
    // The dialog starts with the type of the last save.
    whenDialogShown([&](QFileDialog& d) {
        d.selectNameFilter(c.typeBefore);
        d.selectFile(dir.filePath("earlier"));
        static_cast<QDialog&>(d).accept();
    });
    ASSERT_TRUE(dialogs.askSavePath().has_value());

    QString nameAfterChange;
    QStringList listed;
    whenDialogShown([&](QFileDialog& d) {
        d.setDirectory(dir.path());
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Typed into the name box, which has the keyboard focus.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, c.typed);
        chooseType(d, c.typeChosen);
        nameAfterChange = name->text();
        if (auto* model = d.findChild<QFileSystemModel*>()) listed = model->nameFilters();
        auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        if (d.isVisible()) d.reject();
    });
    const auto chosen = dialogs.askSavePath();
    EXPECT_EQ(nameAfterChange.toStdString(), c.typed);
    EXPECT_EQ(listed, QStringList({c.listed}));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.filePath(c.typed).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveDialogTypeChange,
    ::testing::Values(TypeChangeCase{"raport.txt", "(*.txt)", "(*.*)", "*"},
                      TypeChangeCase{"raport.dat", "(*.*)", "(*.txt)", "*.txt"},
                      TypeChangeCase{"raport.dat", "(*.txt)", "(*.txt)", "*.txt"},
                      TypeChangeCase{"raport", "(*.*)", "(*.txt)", "*.txt"},
                      TypeChangeCase{"raport.txt.bak", "(*.*)", "(*.txt)", "*.txt"}));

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
