/*
 * Works out when the recorder's log is next to be fetched, from times the caller passes in.
 * nextDue follows the state left by start, succeeded and failed, where a pending retry goes before
 * the interval; the due checks use only the interval and the sample they are given. The functions
 * at the end measure how long the recorder's memory still lasts.
 */
#include "archive/download_schedule.h"

#include <algorithm>

#include "archive/analysis.h"
#include "model/wall_time.h"

namespace kalorvis {

namespace {
std::int64_t clampedHoursSeconds(int hours) {
    return static_cast<std::int64_t>(std::clamp(hours, 0, DownloadSchedule::kMaxHours)) * 3600;
}
}  // namespace

DownloadSchedule::DownloadSchedule(int hours) : intervalSeconds_(clampedHoursSeconds(hours)) {}

void DownloadSchedule::setIntervalHours(int hours) {
    intervalSeconds_ = clampedHoursSeconds(hours);
}

void DownloadSchedule::setIntervalSeconds(std::int64_t seconds) {
    intervalSeconds_ = std::max<std::int64_t>(seconds, 0);
}

void DownloadSchedule::start(std::int64_t now, std::optional<std::int64_t> newestSample) {
    started_ = true;
    startedAt_ = now;
    anchor_ = newestSample;
    retryAt_.reset();
}

void DownloadSchedule::startAfterNewestMinute(std::int64_t nowUtc,
                                              std::optional<WallMinute> newestMinute) {
    start(nowUtc, newestMinute ? std::optional<std::int64_t>(utcOfLocalMinute(*newestMinute))
                               : std::nullopt);
}

void DownloadSchedule::succeeded(std::int64_t now) {
    anchor_ = now;
    retryAt_.reset();
}

// An interval of 300 seconds retries after 300, one of 12 hours after 600. When off, the interval
// is 0 and would put the retry at now, so the full delay is used instead.
void DownloadSchedule::failed(std::int64_t now) {
    retryAt_ = now + std::min(kRetryAfterFailureSeconds,
                              off() ? kRetryAfterFailureSeconds : intervalSeconds_);
}

// The retry is asked first because failed leaves the anchor as it was, often already overdue. Only
// start and succeeded clear it; a changed interval does not.
std::optional<std::int64_t> DownloadSchedule::nextDue() const {
    if (!started_ || off()) return std::nullopt;
    if (retryAt_) return *retryAt_;
    if (!anchor_) return startedAt_;
    return *anchor_ + intervalSeconds_;
}

bool DownloadSchedule::due(std::int64_t now, std::optional<std::int64_t> newestSample) const {
    if (off()) return false;
    return !newestSample || *newestSample + intervalSeconds_ <= now;
}

bool DownloadSchedule::dueAfterNewestMinute(std::int64_t nowUtc,
                                            std::optional<WallMinute> newestMinute) const {
    return due(nowUtc, newestMinute ? std::optional<std::int64_t>(utcOfLocalMinute(*newestMinute))
                                    : std::nullopt);
}

bool DownloadSchedule::dueAtClose(std::int64_t nowUtc, std::optional<WallMinute> newestMinute,
                                  std::int64_t recorderAheadSeconds) const {
    if (dueAfterNewestMinute(nowUtc, newestMinute)) return true;
    // Not owed by the interval: off, or a newest sample held.
    if (off()) return false;
    // With a sample 8700 seconds old and the recorder 600 ahead, 239400 - 9300 = 230100 seconds
    // are left, under the weekend's 230400, so a download is due.
    return memoryLeftSeconds(nowUtc + recorderAheadSeconds, utcOfLocalMinute(*newestMinute)) <
           kWeekendAwaySeconds;
}

std::int64_t memoryLeftSeconds(std::int64_t now, std::int64_t newestSample) {
    return std::max<std::int64_t>(newestSample + kRecorderMemorySeconds - now, 0);
}

// An age of exactly 48 hours still gives nothing; at 50 hours, 16.5 are left and 16 is returned.
std::optional<int> hoursUntilMemoryFull(std::int64_t now, std::int64_t newestSample) {
    if (now - newestSample <= kMemoryWarningAfterSeconds) return std::nullopt;
    return static_cast<int>(memoryLeftSeconds(now, newestSample) / 3600);
}

std::int64_t wallSecondsNow(const Clock& clock) {
    const LocalDateTime now = clock.localNow();
    return minutesSinceEpoch(SampleTime{now.year, now.month, now.day, now.hour, now.minute}) * 60 +
           now.second;
}

}  // namespace kalorvis
