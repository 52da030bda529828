#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "archive/backup_schedule.h"
#include "platform/clock.h"

namespace kalorvis {

// The daily copy of the archive into the folder chosen in "Ustawienia" (a
// USB stick, a network share), the newest N kept (makeDailyBackup). One
// single-shot timer armed to BackupSchedule::nextDue(); no polling. The copy
// itself runs on a thread of its own with its own read-only connection to the
// archive, so a slow stick never holds up the windows; its end comes back to
// the user-interface thread. A failure is told in the status and once as a
// desktop notification (again only after a copy went through).
class AutoBackup final : public QObject {
    Q_OBJECT
  public:
    // notify(summary, body): the desktop notification of a failure.
    AutoBackup(std::string archivePath, const Clock& clock,
               std::function<void(const QString&, const QString&)> notify,
               QObject* parent = nullptr);
    // Waits for a copy under way.
    ~AutoBackup() override;

    // The folder (empty: no copies) and how many copies stay; re-arms.
    void setFolder(const std::string& folder, int keep);
    // Off the start-up path: a copy is due at once when a folder is set.
    void start();

    // Polish, one or more lines: the folder, the last copy, the last failure
    // and why, the next copy. Empty when no folder is set.
    QString statusText() const;
    bool copying() const { return copying_; }
    std::optional<std::int64_t> nextDue() const { return schedule_.nextDue(); }

  signals:
    void statusChanged();
    // A copy ended (written or failed); for tests and the status.
    void copyEnded();

  private:
    struct Outcome {
        std::string file;
        std::string error;
    };
    void due();
    void arm();
    void ended(const Outcome& outcome);
    std::int64_t wallNow() const;

    std::string archivePath_;
    const Clock& clock_;
    std::function<void(const QString&, const QString&)> notify_;
    BackupSchedule schedule_;
    QTimer timer_;
    std::string folder_;
    int keep_ = 7;
    bool started_ = false;
    bool copying_ = false;
    bool failureNotified_ = false;
    std::thread worker_;

    std::optional<std::int64_t> lastCopyAt_;  // wall seconds
    QString lastCopyFile_;
    std::optional<std::int64_t> lastFailureAt_;
    QString lastFailure_;
};

}  // namespace kalorvis
