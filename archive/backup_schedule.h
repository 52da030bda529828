#pragma once

#include <cstdint>
#include <optional>

namespace kalorvis {

// When the program writes its daily copy of the archive. Plain logic on
// times it is given: seconds on the local wall clock (wallSecondsNow),
// a day being each 86 400 of them.
//
// - Off while no folder is chosen.
// - At start: due at once (today's copy, if any, is replaced by the
//   archive as it is now), so nothing is read from the folder on start-up.
// - After a copy: at the next midnight.
// - After a failure (a stick not plugged in, a share away):
//   kRetryAfterFailureSeconds later.
class BackupSchedule {
  public:
    static constexpr std::int64_t kDaySeconds = 24 * 3600;
    static constexpr std::int64_t kRetryAfterFailureSeconds = 3600;

    void setOn(bool on) { on_ = on; }
    bool on() const { return on_; }

    void start(std::int64_t now);
    void succeeded(std::int64_t now);
    void failed(std::int64_t now);

    // When the next copy is due (maybe already past); absent when off or
    // before start.
    std::optional<std::int64_t> nextDue() const;

  private:
    bool on_ = false;
    bool started_ = false;
    std::int64_t startedAt_ = 0;
    std::optional<std::int64_t> lastCopyDay_;  // days since 1970-01-01
    std::optional<std::int64_t> retryAt_;
};

}  // namespace kalorvis
