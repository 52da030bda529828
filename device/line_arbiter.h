#pragma once

#include <cstdint>

#include "device/timing.h"
#include "platform/clock.h"

namespace kalorvis {

// Decides who may use the line: the live exchange or the log download, so
// that neither consumes or discards the other's bytes.
//
// A download goes through these phases:
// - Deferred: asked for while a live exchange was under way; its command goes
//   out when that exchange has ended.
// - Awaited: its command is on the line; the transfer's bytes belong to it
//   and the live side keeps off the line. It ends with the whole transfer,
//   with a line failure, or once the line has been silent for
//   kDownloadSilenceMs.
class LineArbiter {
  public:
    enum class Download { None, Deferred, Awaited };

    explicit LineArbiter(const Clock& clock) : clock_(clock) {}

    Download download() const { return download_; }
    bool downloadDeferred() const { return download_ == Download::Deferred; }
    bool downloadAwaited() const { return download_ == Download::Awaited; }

    void deferDownload() { download_ = Download::Deferred; }
    // The download command has gone out: the line's input is the transfer's.
    void downloadCommandSent();
    // Bytes of the transfer were read from the line.
    void noteTransferBytesRead();
    // The transfer was decoded, or the download ended without it.
    void downloadEnded() { download_ = Download::None; }

    // Whether an awaited download has heard nothing for kDownloadSilenceMs:
    // no byte read since the command or the last byte.
    bool downloadSilent() const;

  private:
    const Clock& clock_;
    Download download_ = Download::None;
    std::int64_t lastActivityMs_ = 0;
};

}  // namespace kalorvis
