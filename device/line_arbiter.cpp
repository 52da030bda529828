/*
 * Restarts the silence count at the command and at each noted read, so the wait runs from the
 * latest of them.
 */
#include "device/line_arbiter.h"

namespace kalorvis {

void LineArbiter::downloadCommandSent() {
    download_ = Download::Awaited;
    lastActivityMs_ = clock_.monotonicMs();
}

void LineArbiter::noteTransferBytesRead() {
    lastActivityMs_ = clock_.monotonicMs();
}

bool LineArbiter::downloadSilent() const {
    return downloadAwaited() && clock_.monotonicMs() - lastActivityMs_ >= kDownloadSilenceMs;
}

}  // namespace kalorvis
