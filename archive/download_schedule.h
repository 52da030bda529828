#pragma once

#include <cstdint>
#include <optional>

#include "device/log_transfer.h"
#include "model/wall_time.h"
#include "platform/clock.h"

namespace kalorvis {

// The recorder holds kMaxLogSamples samples kLogSampleMinutes apart: 66.5 hours.
inline constexpr std::int64_t kRecorderMemorySeconds =
    static_cast<std::int64_t>(kMaxLogSamples) * kLogSampleMinutes * 60;
// How long the program may stay off once it is closed: a weekend, Friday
// 16:00 to Monday 08:00. The close's download keeps what the recorder could
// not hold over it.
inline constexpr std::int64_t kWeekendAwaySeconds = 64 * 3600;

// When the program fetches the recorder's log into the archive by itself.
// Plain logic on times it is given: UTC seconds (Clock::utcSeconds), which
// neither jump nor repeat when the clocks change to summer or winter time,
// so an interval is as long in March and October as on any other day.
//
// - Every interval after the last success (0: never).
// - At start: due at once when the archive holds nothing or its newest sample
//   is older than the interval; otherwise an interval after that sample.
// - After a failure: again kRetryAfterFailureSeconds later (or an interval
//   later when that is shorter): a recorder away for a moment costs ten
//   minutes, one away for good a try every ten minutes on an idle line.
class DownloadSchedule {
  public:
    static constexpr int kDefaultHours = 12;
    static constexpr int kMaxHours = 48;
    static constexpr std::int64_t kRetryAfterFailureSeconds = 10 * 60;

    // hours: 0 (off) or 1..kMaxHours; anything else is clamped.
    explicit DownloadSchedule(int hours = kDefaultHours);

    void setIntervalHours(int hours);
    // Tests and the end-to-end runs: any interval in seconds (0: off).
    void setIntervalSeconds(std::int64_t seconds);
    std::int64_t intervalSeconds() const { return intervalSeconds_; }
    bool off() const { return intervalSeconds_ == 0; }

    // The program started at now; newestSample is the archive's newest
    // sample (absent for an empty archive).
    void start(std::int64_t now, std::optional<std::int64_t> newestSample);
    // The same, with the archive's newest sample as the archive holds it: a
    // minute on the local wall clock, taken as the moment it names
    // (utcOfLocalMinute; a minute the change to winter time repeats, as its
    // first). What the window and the service both start with.
    void startAfterNewestMinute(std::int64_t nowUtc, std::optional<WallMinute> newestMinute);
    void succeeded(std::int64_t now);
    void failed(std::int64_t now);

    // When the next fetch is due (maybe already past); absent when off or
    // before start.
    std::optional<std::int64_t> nextDue() const;
    // Whether an archive whose newest sample is newestSample (absent: it
    // holds none) waits for a download at now by the start's rule: none
    // held, or the newest at least an interval old. Never when off.
    bool due(std::int64_t now, std::optional<std::int64_t> newestSample) const;
    // The same with the newest sample as the archive holds it (as
    // startAfterNewestMinute takes it).
    bool dueAfterNewestMinute(std::int64_t nowUtc, std::optional<WallMinute> newestMinute) const;
    // The close's rule: whether the program, ending at nowUtc, downloads
    // first. Due by dueAfterNewestMinute, and also once the samples not yet
    // archived and a weekend away (kWeekendAwaySeconds) would no longer fit
    // the recorder's memory: with 66.5 h of it, a newest sample more than
    // 2.5 h old. That age is counted on the recorder's clock, which dates
    // the samples: recorderAheadSeconds ahead of the computer's (as
    // recorderAheadSeconds tells it at a download; 0 when not known). Never
    // when off; an empty archive: due.
    bool dueAtClose(std::int64_t nowUtc, std::optional<WallMinute> newestMinute,
                    std::int64_t recorderAheadSeconds) const;

  private:
    std::int64_t intervalSeconds_;
    bool started_ = false;
    std::int64_t startedAt_ = 0;
    // What the interval counts from: the last success, or the newest sample.
    std::optional<std::int64_t> anchor_;
    std::optional<std::int64_t> retryAt_;
};

// The local wall clock now, in seconds (minutesSinceEpoch × 60 + second): what
// the recorder's clock is compared with, and the daily copy's midnight.
std::int64_t wallSecondsNow(const Clock& clock);

// From this age of the newest archived sample on, the time left is shown.
inline constexpr std::int64_t kMemoryWarningAfterSeconds = 48 * 3600;

// Seconds until the recorder's memory holds nothing but samples the archive
// has not got: those logged after newestSample fill its places, and the next
// would push out the first of them. 0 when that time is past. now and
// newestSample on one clock (both UTC, or both wall seconds).
std::int64_t memoryLeftSeconds(std::int64_t now, std::int64_t newestSample);

// The same in whole hours (cut down), absent while the newest archived
// sample is not older than kMemoryWarningAfterSeconds: the archive status's
// warning.
std::optional<int> hoursUntilMemoryFull(std::int64_t now, std::int64_t newestSample);

}  // namespace kalorvis
