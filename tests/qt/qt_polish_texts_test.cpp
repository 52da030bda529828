// Qt's own texts in Polish: the file dialogs, the report pane's context
// menu and the buttons of message boxes, from Qt's Polish translations.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTranslator>
#include <functional>

#include "app/recorder/report_file_dialogs.h"
#include "app/recorder/report_pane.h"
#include "app/shared/qt_polish_texts.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

using widget_testing::whenShown;

// Opens Qt's own dialogs, message box and context menu with the Polish translator installed and
// compares the texts they show. SetUp installs the translator on qApp and TearDown takes it off
// again, so each test starts from the same state. Dialogs and menus block their caller while open,
// so the checks are handed to whenShown before the opening call, and the callback must close the
// window for the test to go on.
class QtPolishTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        translator_ = installQtPolishTexts(*qApp);
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests may count
        // on the translator being there.
        ASSERT_NE(translator_, nullptr)
            << "Qt's Polish translations are missing from "
            << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()
            << " (Debian: qt6-translations-l10n, installed by scripts/setup.sh)";
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, and then there is no translator
        // to remove.
        if (!translator_) return;
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
    }
    QTranslator* translator_ = nullptr;
};

// A missing label gives a text such as "<no lookInLabel>", so the comparison fails with a readable
// message instead of a null pointer being followed.
QString labelText(QWidget& parent, const char* name) {
    auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Accepts a null box, as findChild returns when it finds nothing, and gives a placeholder text for
// it as for a missing button.
QString buttonText(QDialogButtonBox* box, QDialogButtonBox::StandardButton which) {
    QPushButton* button = box ? box->button(which) : nullptr;
    return button ? button->text() : QStringLiteral("<no button>");
}

TEST_F(QtPolishTexts, OpenDialog) {
    QtReportFileDialogs dialogs;
    whenShown<QFileDialog>([](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Otwórz");
        // These object names belong to Qt's own widget file dialog; a native dialog of the
        // platform would have no such children to find. The & in the expected texts marks the
        // keyboard mnemonic.
        EXPECT_EQ(labelText(d, "lookInLabel"), "Szukaj w:");
        EXPECT_EQ(labelText(d, "fileNameLabel"), "Nazwa &pliku:");
        auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        EXPECT_EQ(buttonText(buttons, QDialogButtonBox::Open), "&Otwórz");
        EXPECT_EQ(buttonText(buttons, QDialogButtonBox::Cancel), "Anuluj");
        // Ends the dialog's modal loop, without which askOpenPath below would not return.
        d.reject();
    });
    dialogs.askOpenPath();
}

TEST_F(QtPolishTexts, SaveDialog) {
    QtReportFileDialogs dialogs;
    whenShown<QFileDialog>([](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Zachowaj jako");
        EXPECT_EQ(labelText(d, "fileTypeLabel"), "Pliki rodzaju:");
        auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        EXPECT_EQ(buttonText(buttons, QDialogButtonBox::Save), "&Zachowaj");
        // The program's own type names stay as they are.
        EXPECT_EQ(d.nameFilters(), QStringList({"(*.txt)", "(*.*)"}));
        d.reject();
    });
    dialogs.askSavePath();
}

TEST_F(QtPolishTexts, MessageBoxButtons) {
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Tak");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Anuluj");
}

TEST_F(QtPolishTexts, ReportPaneContextMenuKeepsTheProgramsActionsLast) {
    ReportPane pane;
    pane.resize(185, 233);
    pane.show();
    QAction own(QStringLiteral("Wykres"));
    pane.addContextAction(&own);
    QStringList texts;
    whenShown<QMenu>([&texts](QMenu& menu) {
        // A menu text may carry its shortcut after a tab; only the part before it is kept, so
        // "&Cofnij" followed by a tab and a key compares as "&Cofnij".
        for (QAction* action : menu.actions())
            if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
        menu.close();
    });
    // The event goes to the viewport, the widget that receives mouse events in a scroll area, with
    // the same point given in local and in global coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            pane.viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(pane.viewport(), &event);
    EXPECT_TRUE(texts.contains("&Cofnij")) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains("S&kopiuj")) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains("Zaznacz wszystko")) << texts.join(", ").toStdString();
    // Calling last() on an empty list is not allowed, so the test must stop here if the menu gave
    // no texts.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), "Wykres");
}

// The print dialog's range of pages, which Qt's own Polish translation
// leaves in English ("Pages"), in Polish with the rest of it.
TEST_F(QtPolishTexts, PrintDialogsRange) {
    QPrinter printer;
    // PDF output lets the test run on a machine with no printer set up.
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, 3);
    QStringList radios;
    whenShown<QPrintDialog>([&radios](QPrintDialog& d) {
        for (QRadioButton* radio : d.findChildren<QRadioButton*>()) radios << radio->text();
        d.reject();
    });
    dialog.exec();
    const std::string all = radios.join(", ").toStdString();
    // On a list, contains compares whole entries, so "Pages" would not be found inside a longer
    // text.
    EXPECT_TRUE(radios.contains("Strony")) << all;
    EXPECT_FALSE(radios.contains("Pages")) << all;
    EXPECT_TRUE(radios.contains("Drukuj wszystko")) << all;
}

}  // namespace
}  // namespace kalorvis
