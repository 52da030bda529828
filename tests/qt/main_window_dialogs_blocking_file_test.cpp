// A file dialog lists a folder that holds a file whose opening blocks: for
// root, /proc/kmsg blocks on reading; here another process holds a lease on
// a file, so that opening it waits until the lease is given up. The dialog
// must list the folder without opening the file, and the program's event
// loop must keep running. A watchdog gives the lease up after a while, so
// that a dialog that does open the file makes the test fail, not hang.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/recorder/report_file_dialogs.h"
#include "tests/qt/blocking_file.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

using namespace std::chrono_literals;
using widget_testing::LeaseHolder;
using widget_testing::Watchdog;

// The longest time the event loop went without running a 20 ms timer.
class LoopStallMeter {
  public:
    LoopStallMeter() {
        clock_.start();
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        tick_.start(20);
    }
    qint64 longestMs() const { return std::max(longest_, clock_.elapsed() - last_); }

  private:
    QElapsedTimer clock_;
    QTimer tick_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

TEST(FileDialogOnABlockingFile, ListsTheFolderAndNeverStopsTheProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocking = dir.filePath(QStringLiteral("kmsg"));  // no extension to go by
    {
        QFile file(blocking);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<6>[    0.000000] kernel text, as the type guess would read it\n");
    }
    LeaseHolder holder(QFile::encodeName(blocking));
    if (!holder.holding()) GTEST_SKIP() << "this file system gives no file leases";
    // The lease holds: an open that may not wait is refused.
    const int probe = ::open(QFile::encodeName(blocking).constData(), O_RDONLY | O_NONBLOCK);
    if (probe >= 0) ::close(probe);
    ASSERT_LT(probe, 0) << "the lease does not hold off an open";

    Watchdog watchdog(holder, 15s);
    LoopStallMeter stalls;
    bool listed = false;
    QString type;
    QtReportFileDialogs dialogs;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        dialog->setDirectory(dir.path());
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // Listed with its type, which the name alone gives.
        widget_testing::pumpUntil(
            [&] {
                const QModelIndex index = model->index(blocking);
                return index.isValid() && !model->type(index).isEmpty();
            },
            5000);
        const QModelIndex index = model->index(blocking);
        listed = index.isValid();
        type = listed ? model->type(index) : QString();
        widget_testing::pumpFor(300);  // anything queued for the listing runs too
        dialog->reject();
    });
    poll->start(5);
    EXPECT_FALSE(dialogs.askOpenPath().has_value());
    watchdog.stop();

    EXPECT_FALSE(watchdog.fired()) << "the dialog waited for the file until the lease was given up";
    EXPECT_LT(stalls.longestMs(), 5000) << "the event loop stood still";
    EXPECT_TRUE(listed);
    EXPECT_FALSE(type.isEmpty());
}

}  // namespace
}  // namespace kalorvis
