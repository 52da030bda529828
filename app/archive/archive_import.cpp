/*
 * Runs a batch of report files into the archive on a worker thread that opens its own Archive. The
 * worker touches the owner's callbacks and running_ only through calls queued on this object, so
 * they run on the owner's thread in the order they were posted: one result per file tried, then
 * the end. The flag stop_ is the one signal that goes the other way, and it is looked at between
 * files.
 */
#include "app/archive/archive_import.h"

#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "model/terms.h"
#include "platform/clock.h"
#include "report/bounded_file_reader.h"
#include "report/file_failure_text.h"
#include "report/report_file.h"

namespace kalorvis {

QString importResultText(const QString& fileName, const MergeCounts& counts) {
    return fileName + QStringLiteral(": ") + QString::fromStdString(mergeCountsText(counts));
}

ArchiveImport::ArchiveImport(std::string archivePath, FileResult fileResult, Finished finished,
                             QObject* parent)
    : QObject(parent),
      archivePath_(std::move(archivePath)),
      fileResult_(std::move(fileResult)),
      finished_(std::move(finished)) {}

// The join is needed because destroying a std::thread that is still joinable ends the program.
// Setting stop_ first limits the wait to the file under way.
ArchiveImport::~ArchiveImport() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

bool ArchiveImport::start(const QStringList& files, RoomId room) {
    // running_ falls only when the queued end call has been handled, so a worker that is done but
    // not yet announced still refuses a new start.
    if (running_) return false;
    if (worker_.joinable()) worker_.join();  // the last one has ended
    running_ = true;
    room_ = room;
    stop_ = false;
    worker_ = std::thread([this, files, room] { run(files, room); });
    return true;
}

void ArchiveImport::run(QStringList files, RoomId room) {
    // Results go to the owner's thread; queued on this object, they are
    // dropped if it is gone by then (the destructor waits for this thread).
    const auto report = [this](int index, QString text, bool ok) {
        QMetaObject::invokeMethod(
            this, [this, index, text, ok] { fileResult_(index, text, ok); }, Qt::QueuedConnection);
    };
    std::unique_ptr<Archive> archive;
    QString openError;
    std::optional<MergePosition> before;
    try {
        archive = std::make_unique<Archive>(archivePath_);
        before = mergePositionOf(*archive, room);
    } catch (const ArchiveError& e) {
        // With the archive open, the failure came from reading the position: the files still go
        // in, and before stays empty.
        if (!archive) openError = QString::fromStdString(e.what());
    }
    int i = 0;
    // After the loop, i is the number of files tried, failed ones included. With 5 files and a
    // cancel during the second, i ends at 2 and 3 are told as not imported.
    for (; i < files.size() && !stop_; ++i) {
        const QString name = QString::fromStdString(importedFileName(files[i].toStdString()));
        if (!archive) {
            report(i, name + QStringLiteral(": ") + openError, false);
            continue;
        }
        if (archive->isOwnFile(files[i].toStdString())) {
            report(i, name + QStringLiteral(": ") + QString::fromUtf8(kArchiveItselfText), false);
            continue;
        }
        // Only a regular file of a report's size: a FIFO or a device would
        // block this thread (and the window's closing, which waits for it) or
        // never end.
        BoundedRead read = readFileBounded(files[i].toStdString(), kPaneCapacity,
                                           BoundedRead::Accept::RegularFilesOnly);
        if (read.status != BoundedRead::Status::Ok) {
            const QString why = QString::fromStdString(importReadError(read).oneLine());
            report(i, name + QStringLiteral(": ") + why, false);
            continue;
        }
        const std::string& bytes = read.bytes;
        const std::int64_t now = SystemClock{}.utcSeconds();
        try {
            const auto counts = archive->importReportFile(name.toStdString(), bytes, now, room);
            if (counts) {
                report(i, importResultText(name, *counts), true);
            } else {
                // No counts means the archive already had this file; that is told as a success.
                report(i, name + QStringLiteral(": zaimportowany już wcześniej, pominięty"), true);
            }
        } catch (const ArchiveError& e) {
            report(i, name + QStringLiteral(": ") + QString::fromStdString(e.what()), false);
        } catch (const std::exception& e) {
            // Caught per file so the rest go on; an exception leaving the thread's function would
            // end the program.
            report(i, name + QStringLiteral(": ") + QString::fromStdString(e.what()), false);
        }
    }
    const int notImported = static_cast<int>(files.size()) - i;
    QMetaObject::invokeMethod(
        this,
        [this, notImported, before] {
            // Cleared before the callback, so finished_ may itself start the next import.
            running_ = false;
            finished_(notImported, before);
        },
        Qt::QueuedConnection);
}

}  // namespace kalorvis
