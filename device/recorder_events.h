#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "device/log_transfer.h"
#include "model/temperature.h"

namespace kalorvis {

// Why a quiet log download ended without its log.
enum class QuietDownloadFailure {
    NoRecorder,  // no recorder known to answer: nothing was sent
    Stalled,     // the line stayed silent for kDownloadSilenceMs
    LineError,   // the line refused the command or failed under the transfer
};

// What happened on one recorder's line that is no display's concern: logs to
// keep, quiet downloads that failed, readings to watch. The session hands
// them on to the archive keeper, the watch and the tray; tests record them.
// All calls come from the thread of the device logic; none may throw.
class RecorderEvents {
  public:
    virtual ~RecorderEvents() = default;
    // A whole log transfer arrived, from a download of either kind, before
    // anything of it is shown or written into the state: rawBytes are the
    // transfer's bytes as they came, terminator included. quiet: a quiet
    // download's, whose log goes nowhere else (the pane, the state and the
    // busy window stay as they are).
    virtual void logTransferArrived(const LogTransfer& /*transfer*/,
                                    std::span<const std::uint8_t> /*rawBytes*/, bool /*quiet*/) {}
    // A quiet download ended without its log; detail is the line's error in
    // Polish words (lineFailureText) for LineError, empty otherwise. Nothing
    // else was shown.
    virtual void quietDownloadFailed(QuietDownloadFailure /*why*/, const std::string& /*detail*/) {}
    // A live reading was completed and shown (Wysw, Meter, the title are
    // already updated): whoever watches the temperature takes it from here.
    virtual void temperatureRead(TempValue /*value*/) {}
};

}  // namespace kalorvis
