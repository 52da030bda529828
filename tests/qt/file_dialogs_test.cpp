// Every file dialog of the program, one row each: it lists a folder holding a
// file whose opening blocks without opening it (the program would freeze for
// good on /proc/kmsg otherwise), and it has the program's one Polish look.
// A new dialog is a new row: how to bring it up, and whether it saves.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <functional>

#include "app/recorder/chart_window.h"
#include "app/recorder/log_view_actions.h"
#include "app/recorder/report_file_dialogs.h"
#include "app/recorder/report_pane.h"
#include "app/shared/qt_polish_texts.h"
#include "report/chart_data.h"
#include "report/report_reader.h"
#include "tests/qt/blocking_file.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/cold_room_log.h"

namespace kalorvis::testing_support {
namespace {

using namespace std::chrono_literals;
using widget_testing::LeaseHolder;
using widget_testing::Watchdog;

// Opens the program's file dialogs one after another on a folder whose single file is held under a
// lease, and checks that the listing finishes without that file being opened. run() blocks in the
// dialog's own event loop, so a timer started beforehand does the work from inside it: it finds
// the dialog, points it at the folder, notes what it shows in Seen and rejects it. The assertions
// come after run() has returned. A Watchdog bounds the wait should a dialog open the file after
// all, and the fixture puts Qt's Polish texts in place around each case.
struct DialogCase {
    const char* name;
    // Chooses the button to look for, Save or Open, and the text expected on it.
    bool saves;
    // Brings the dialog up and returns once it has been closed.
    std::function<void()> run;
};

// What the dialog showed, noted while it was up.
struct Seen {
    // Stays false when the dialog has no QFileSystemModel or the model does not know the file, so
    // both end as a failed check.
    bool listed = false;
    QString type;
    QString lookIn, fileType, accept, reject;
};

// A missing label gives a text such as "<no lookInLabel>", so the comparison fails with the name
// of what was missing instead of following a null pointer.
QString labelText(QWidget& parent, const char* name) {
    auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// A missing box and a box without that button give the same marker text.
QString buttonText(QDialogButtonBox* box, QDialogButtonBox::StandardButton which) {
    QPushButton* button = box ? box->button(which) : nullptr;
    return button ? button->text() : QStringLiteral("<no button>");
}

class FileDialogs : public ::testing::TestWithParam<DialogCase> {
  protected:
    // A fatal failure here skips the test body, but TearDown() still runs, which is why it tests
    // the pointer first.
    void SetUp() override {
        translator_ = installQtPolishTexts(*qApp);
        ASSERT_NE(translator_, nullptr)
            << "Qt's Polish translations are missing from "
            << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
    }
    void TearDown() override {
        if (!translator_) return;
        // The translator is installed in the application shared by all tests of the process; left
        // there, it would turn later tests' Qt texts Polish.
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
    }
    QTranslator* translator_ = nullptr;
};

TEST_P(FileDialogs, ListTheBlockingFileWithoutOpeningItInTheOneLook) {
    const DialogCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocking = dir.filePath(QStringLiteral("kmsg"));  // no extension to go by
    {
        // The block closes the file before the lease is asked for: the system refuses a lease
        // while the file is still open for writing.
        QFile file(blocking);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<6>[    0.000000] kernel text, as the type guess would read it\n");
    }
    LeaseHolder holder(QFile::encodeName(blocking));
    // Without a lease an open would not block, and the test would pass without having shown
    // anything.
    if (!holder.holding()) GTEST_SKIP() << "this file system gives no file leases";

    // Must be running before c.run(), since a dialog stuck on the file would keep this thread from
    // doing anything about it.
    Watchdog watchdog(holder, 15s);
    Seen seen;
    bool shown = false;
    auto* poll = new QTimer;
    // The locals are captured by reference, which holds because the dialog is closed and c.run()
    // returns before they go out of scope.
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The dialog can be the modal widget a moment before it is visible; the next tick looks
        // again.
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the pumping below, which runs the event loop and would otherwise let this
        // timer fire again inside its own handler.
        poll->stop();
        poll->deleteLater();
        shown = true;
        dialog->setDirectory(dir.path());
        if (auto* model = dialog->findChild<QFileSystemModel*>()) {
            // The model collects file details on another thread, so an entry can be there before
            // its type is known. Waits for both, at most 5 seconds.
            widget_testing::pumpUntil(
                [&] {
                    const QModelIndex index = model->index(blocking);
                    return index.isValid() && !model->type(index).isEmpty();
                },
                5000);
            const QModelIndex index = model->index(blocking);
            seen.listed = index.isValid();
            seen.type = seen.listed ? model->type(index) : QString();
            widget_testing::pumpFor(200);  // anything queued for the listing runs too
        }
        // These are the object names inside Qt's own dialog. A dialog drawn by the platform would
        // not have them, so the marker text would show up in the checks.
        seen.lookIn = labelText(*dialog, "lookInLabel");
        seen.fileType = labelText(*dialog, "fileTypeLabel");
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        seen.accept =
            buttonText(buttons, c.saves ? QDialogButtonBox::Save : QDialogButtonBox::Open);
        seen.reject = buttonText(buttons, QDialogButtonBox::Cancel);
        // Ends the dialog's event loop; without it c.run() would not return. The cases below count
        // on the rejection: no path and no error message.
        dialog->reject();
    });
    poll->start(5);
    c.run();
    watchdog.stop();

    // Fatal, because without a dialog Seen holds nothing worth comparing.
    ASSERT_TRUE(shown) << "no file dialog came up";
    EXPECT_FALSE(watchdog.fired()) << "the dialog waited for the file until the lease was given up";
    EXPECT_TRUE(seen.listed);
    EXPECT_FALSE(seen.type.isEmpty());
    // The one look: Qt's own Polish texts, the same in every dialog.
    EXPECT_EQ(seen.lookIn, "Szukaj w:");
    EXPECT_EQ(seen.fileType, "Pliki rodzaju:");
    EXPECT_EQ(seen.accept, c.saves ? "&Zachowaj" : "&Otwórz");
    EXPECT_EQ(seen.reject, "Anuluj");
}

// The chart case draws the same log text that the CSV case puts in its pane, read with a comma as
// the decimal mark.
std::vector<DatedSample> coldRoomSamples() {
    return readLogReport(coldRoomPaneText(), ",");
}

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    EveryDialog, FileDialogs,
    ::testing::Values(DialogCase{"ReportSave", true,
                                 [] {
                                     QtReportFileDialogs dialogs;
                                     EXPECT_FALSE(dialogs.askSavePath().has_value());
                                 }},
                      DialogCase{"ReportOpen", false,
                                 [] {
                                     QtReportFileDialogs dialogs;
                                     EXPECT_FALSE(dialogs.askOpenPath().has_value());
                                 }},
                      DialogCase{"CsvExport", true,
                                 [] {
                                     QWidget window;
                                     // The pane is a child of window but lives on the stack.
                                     // Declared after window it is destroyed first and leaves the
                                     // parent; in the other order the parent would delete it.
                                     ReportPane pane(&window);
                                     pane.setPaneText(coldRoomPaneText());
                                     RecordingErrorBox errors;
                                     LogViewActions actions(pane, errors, LocaleInfo::polish(),
                                                            &window);
                                     actions.exportCsv();
                                     // Cancelling is a normal way out and must not be reported as
                                     // an error.
                                     EXPECT_TRUE(errors.texts.empty());
                                 }},
                      DialogCase{"ChartImage", true,
                                 [] {
                                     RecordingErrorBox errors;
                                     ChartWindow window(errors, LocaleInfo::polish());
                                     // The chart must hold samples before its image is saved, so
                                     // the log is shown first.
                                     window.showLog(makeLogChart(coldRoomSamples(), ","));
                                     window.saveImage();
                                     EXPECT_TRUE(errors.texts.empty());
                                 }}),
    [](const ::testing::TestParamInfo<DialogCase>& p) { return p.param.name; });

}  // namespace
}  // namespace kalorvis::testing_support
