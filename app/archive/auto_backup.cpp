#include "app/archive/auto_backup.h"

#include <QMetaObject>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/archive/auto_download.h"
#include "archive/archive.h"
#include "archive/archive_backup.h"

namespace kalorvis {

AutoBackup::AutoBackup(std::string archivePath, const Clock& clock,
                       std::function<void(const QString&, const QString&)> notify, QObject* parent)
    : QObject(parent),
      archivePath_(std::move(archivePath)),
      clock_(clock),
      notify_(std::move(notify)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { due(); });
}

AutoBackup::~AutoBackup() {
    // A copy under way is finished, not cut: its temporary file is either
    // renamed or removed by the copy itself.
    if (worker_.joinable()) worker_.join();
}

std::int64_t AutoBackup::wallNow() const {
    return wallSecondsNow(clock_);
}

void AutoBackup::setFolder(const std::string& folder, int keep) {
    if (folder != folder_) {
        // Another folder: its own last copy and failures.
        lastCopyAt_.reset();
        lastFailureAt_.reset();
        failureNotified_ = false;
        if (started_) schedule_.start(wallNow());
    }
    folder_ = folder;
    keep_ = keep;
    schedule_.setOn(!folder_.empty());
    arm();
    emit statusChanged();
}

void AutoBackup::start() {
    started_ = true;
    schedule_.start(wallNow());
    arm();
    emit statusChanged();
}

void AutoBackup::arm() {
    timer_.stop();
    // While a copy runs, its end arms the timer.
    if (!started_ || copying_) return;
    const std::optional<std::int64_t> dueAt = schedule_.nextDue();
    if (!dueAt) return;
    const std::int64_t waitMs = std::max<std::int64_t>(*dueAt - wallNow(), 0) * 1000;
    // QTimer takes an int: a longer wait is cut and re-armed when it fires.
    timer_.start(static_cast<int>(std::min<std::int64_t>(waitMs, std::numeric_limits<int>::max())));
}

void AutoBackup::due() {
    const std::optional<std::int64_t> dueAt = schedule_.nextDue();
    if (!dueAt || copying_) return;
    if (*dueAt > wallNow()) {  // a cut wait, or the wall clock was set back
        arm();
        return;
    }
    if (worker_.joinable()) worker_.join();  // the last copy's thread, already done
    copying_ = true;
    const LocalDateTime today = clock_.localNow();
    worker_ = std::thread([this, path = archivePath_, folder = folder_, keep = keep_, today] {
        Outcome outcome;
        try {
            const Archive archive(path, Archive::Mode::ReadOnly);
            outcome.file =
                makeDailyBackup(archive, folder, today.year, today.month, today.day, keep).file;
        } catch (const std::exception& e) {
            outcome.error = e.what();
        }
        // Dropped by Qt if this object is gone by then (its destructor joins
        // this thread first).
        QMetaObject::invokeMethod(
            this, [this, outcome] { ended(outcome); }, Qt::QueuedConnection);
    });
    emit statusChanged();
}

void AutoBackup::ended(const Outcome& outcome) {
    copying_ = false;
    if (outcome.error.empty()) {
        lastCopyAt_ = wallNow();
        lastCopyFile_ = QString::fromStdString(outcome.file);
        lastFailureAt_.reset();
        failureNotified_ = false;
        schedule_.succeeded(wallNow());
    } else {
        lastFailureAt_ = wallNow();
        lastFailure_ = QString::fromStdString(outcome.error);
        schedule_.failed(wallNow());
        std::fprintf(stderr, "kalorvis: %s\n", outcome.error.c_str());
        // Once: the next failures only change the status, until a copy
        // goes through again.
        if (!failureNotified_ && notify_) {
            failureNotified_ = true;
            notify_(QStringLiteral("Kalorvis: nie zapisano kopii archiwum"),
                    lastFailure_ + QStringLiteral("\nNastępna próba za godzinę."));
        }
    }
    arm();
    emit statusChanged();
    emit copyEnded();
}

QString AutoBackup::statusText() const {
    if (folder_.empty()) return {};
    QStringList lines;
    lines << QStringLiteral("Kopia archiwum: codziennie do %1 (zachowywanych kopii: %2).")
                 .arg(QString::fromStdString(folder_))
                 .arg(keep_);
    if (lastCopyAt_) {
        lines << QStringLiteral("Ostatnia kopia: %1, %2.")
                     .arg(wallSecondsText(*lastCopyAt_), lastCopyFile_);
    }
    if (lastFailureAt_) {
        lines << QStringLiteral("Błąd kopii archiwum: %1, %2")
                     .arg(wallSecondsText(*lastFailureAt_), lastFailure_);
    }
    if (copying_) {
        lines << QStringLiteral("Kopia w toku.");
    } else if (const auto next = schedule_.nextDue()) {
        lines << QStringLiteral("Następna kopia: %1.")
                     .arg(wallSecondsText(std::max(*next, wallNow())));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kalorvis
