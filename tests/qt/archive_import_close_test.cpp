// The archive window closed while it imports a few hundred report files and
// a sqlite3 shell reads the archive all along: the archive stays sound, every
// file is in whole or not at all, and while the import runs another process
// sees this process's lock on the archive.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/archive/archive_access.h"
#include "app/archive/archive_window.h"
#include "report/chart_data.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/archive_locks.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

constexpr int kFiles = 300;
constexpr int kRowsPerFile = 36;  // six hours

// File i: its own day (from 1 January 2001 on), its own values.
SampleTime dayOf(int i) {
    return timeAtMinutes(minutesSinceEpoch({2001, 1, 1, 0, 0}) + std::int64_t(i) * 24 * 60);
}
std::vector<std::int32_t> valuesOf(int i) {
    std::vector<std::int32_t> values;
    for (int k = 0; k < kRowsPerFile; ++k) values.push_back((i * 7 + k * 3) % 200 - 50);
    return values;
}

TEST(ArchiveImportClosed, LeavesASoundArchiveOfWholeFilesWhileAShellReads) {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("archive.sqlite3")).toStdString();
    {
        Archive archive(path);
        const auto transfer = transferFrom(3, 1, 9, 0, std::vector<std::int16_t>(399, 40));
        archive.addDownload(transfer, rawBytesOf(transfer), downloadedOn(2026, 3, 20));
    }
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const SampleTime day = dayOf(i);
        const QString name = dir.filePath(QStringLiteral("raport-%1.txt").arg(i));
        QFile file(name);
        const std::string bytes =
            reportFileBytes(std::to_string(day.day) + " " + std::to_string(day.month) + " " +
                                std::to_string(day.year),
                            reportRows(9, 0, valuesOf(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        files << name;
    }

    // The reader: a shell reading the archive over and over until told to stop.
    const QString keepReading = dir.filePath(QStringLiteral("czytaj"));
    QFile(keepReading).open(QIODevice::WriteOnly);
    QProcess reader;
    reader.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("while [ -e \"$1\" ]; do \"$2\" \"$3\" 'SELECT count(*) FROM "
                                 "readings; SELECT count(*) FROM sources;' >/dev/null 2>&1; done"),
                  QStringLiteral("sh"), keepReading, shell, QString::fromStdString(path)});
    ASSERT_TRUE(reader.waitForStarted());

    ArchiveAccess access(path);
    RecordingErrorBox errors;
    auto window = std::make_unique<ArchiveWindow>(access, errors, LocaleInfo::polish());
    window->reload();
    window->importFiles(files);
    ASSERT_TRUE(window->importRunning());
    ASSERT_TRUE(pumpUntil([&] { return window->importResults().count() >= 20; }, 60000));
    // The window's connection keeps its lock while the import thread's
    // connection comes and goes beside it.
    EXPECT_TRUE(sharedLockSeenByOthers(path));
    const bool stillImporting = window->importRunning();
    window.reset();  // closed: stops after the file under way and waits for it

    QFile::remove(keepReading);
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_TRUE(stillImporting) << "the import ended before the window closed: more files";

    const Archive archive(path);
    const IntegrityReport report = archive.check();
    EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
    int whole = 0;
    for (int i = 0; i < kFiles; ++i) {
        const SampleTime day = dayOf(i);
        const WallMinute first = minutesSinceEpoch({day.year, day.month, day.day, 9, 0});
        const auto samples = archive.samples({first, first + 10 * (kRowsPerFile - 1)});
        if (samples.empty()) continue;
        ASSERT_EQ(samples.size(), std::size_t(kRowsPerFile)) << "file " << i;
        const auto values = valuesOf(i);
        for (int k = 0; k < kRowsPerFile; ++k)
            EXPECT_EQ(samples[std::size_t(k)].tenths, values[std::size_t(k)]) << i << " " << k;
        ++whole;
    }
    EXPECT_EQ(std::size_t(whole), archive.imports().size());
    EXPECT_GE(whole, 20);
    EXPECT_LT(whole, kFiles);
}

}  // namespace
}  // namespace kalorvis::testing_support
