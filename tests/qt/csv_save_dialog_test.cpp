// The CSV export's save dialog: the standard form and the form for Polish
// spreadsheets in its type list, the chosen one remembered.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/shared/save_as_dialog.h"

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

TEST(CsvSaveDialog, OffersBothFormsAndRemembersTheChosenOne) {
    QTemporaryDir dir;
    SaveAsDialog dialog =
        csvSaveDialog(QStringLiteral("CsvSaveDialog"), QStringLiteral("Eksportuj do CSV"));
    const QString polish =
        QStringLiteral("CSV dla arkusza w języku polskim: średniki, przecinek dziesiętny (*.csv)");
    whenDialogShown([&](QFileDialog& d) {
        EXPECT_EQ(d.nameFilters(), QStringList({QStringLiteral("CSV (*.csv)"), polish}));
        EXPECT_EQ(d.selectedNameFilter(), QStringLiteral("CSV (*.csv)"));
        d.selectNameFilter(polish);
        d.selectFile(dir.filePath(QStringLiteral("marzec")));
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(dialog.ask(nullptr, QStringLiteral("a.csv")),
              dir.filePath(QStringLiteral("marzec.csv")).toStdString());
    EXPECT_EQ(chosenCsvForm(dialog), CsvForm::PolishSpreadsheet);

    // The next export offers the form chosen last.
    whenDialogShown([&](QFileDialog& d) {
        EXPECT_EQ(d.selectedNameFilter(), polish);
        d.selectNameFilter(QStringLiteral("CSV (*.csv)"));
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_TRUE(dialog.ask(nullptr, QStringLiteral("a.csv")).has_value());
    EXPECT_EQ(chosenCsvForm(dialog), CsvForm::Standard);
}

}  // namespace
}  // namespace kalorvis
