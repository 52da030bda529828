#include "device/line_arbiter.h"

namespace kalorvis {

void LineArbiter::downloadCommandSent(std::size_t queuedBytes) {
    download_ = Download::Awaited;
    lastActivityMs_ = clock_.monotonicMs();
    lastQueuedBytes_ = queuedBytes;
}

void LineArbiter::noteQueuedBytes(std::size_t queuedBytes) {
    if (queuedBytes != lastQueuedBytes_) {
        lastQueuedBytes_ = queuedBytes;
        lastActivityMs_ = clock_.monotonicMs();
    }
}

void LineArbiter::noteTransferBytesRead() {
    lastQueuedBytes_ = 0;
    lastActivityMs_ = clock_.monotonicMs();
}

bool LineArbiter::downloadSilent() const {
    return downloadAwaited() && clock_.monotonicMs() - lastActivityMs_ >= kDownloadSilenceMs;
}

}  // namespace kalorvis
