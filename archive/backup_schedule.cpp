#include "archive/backup_schedule.h"

namespace kalorvis {

namespace {
std::int64_t dayOf(std::int64_t wallSeconds) {
    // Floor division: a wall clock before 1970 still falls on its own day.
    return wallSeconds >= 0 ? wallSeconds / BackupSchedule::kDaySeconds
                            : -((-wallSeconds - 1) / BackupSchedule::kDaySeconds) - 1;
}
}  // namespace

void BackupSchedule::start(std::int64_t now) {
    started_ = true;
    startedAt_ = now;
    lastCopyDay_.reset();
    retryAt_.reset();
}

void BackupSchedule::succeeded(std::int64_t now) {
    lastCopyDay_ = dayOf(now);
    retryAt_.reset();
}

void BackupSchedule::failed(std::int64_t now) {
    retryAt_ = now + kRetryAfterFailureSeconds;
}

std::optional<std::int64_t> BackupSchedule::nextDue() const {
    if (!started_ || !on_) return std::nullopt;
    if (retryAt_) return *retryAt_;
    if (!lastCopyDay_) return startedAt_;
    // The midnight after the last copy.
    return (*lastCopyDay_ + 1) * kDaySeconds;
}

}  // namespace kalorvis
