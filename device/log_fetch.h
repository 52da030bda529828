#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/log_transfer.h"
#include "platform/serial_line.h"

namespace kalorvis {

// A log fetched in one call: the transfer as decoded and every byte of it as
// it came, terminator included.
struct FetchedLog {
    LogTransfer transfer;
    std::vector<std::uint8_t> rawBytes;
};

// Why a fetch gave up. what() is one Polish sentence naming the port.
class LogFetchError : public std::runtime_error {
  public:
    enum class Kind {
        NoRecorder,   // the greeting was not answered (or only in part)
        WrongAnswer,  // a whole word came back, but not the acknowledgement
        LineFailed,   // the line refused an operation or its device went away
        Stalled,      // the transfer stopped (or never started) for kDownloadSilenceMs
    };
    LogFetchError(Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// How a fetch passes time: the system's steady clock and sleep, or a test's
// virtual time.
class FetchTime {
  public:
    virtual ~FetchTime() = default;
    virtual std::int64_t nowMs() const = 0;
    virtual void sleepMs(std::int64_t ms) = 0;
};

class SystemFetchTime final : public FetchTime {
  public:
    std::int64_t nowMs() const override;
    void sleepMs(std::int64_t ms) override;
};

// Fetches the recorder's log on an open line, blocking, for programs without
// an event loop. Greets the recorder and expects the live exchange's whole
// acknowledgement word within kFetchAckWaitMs; then sends the download
// command and collects the transfer until it is whole, or until the line has
// been silent for kDownloadSilenceMs. Bytes waiting before the greeting are
// dropped. Throws LogFetchError; the line stays open either way.
FetchedLog fetchLog(SerialLine& line, FetchTime& time);

}  // namespace kalorvis
