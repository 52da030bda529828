#include "app/shell/closing_download.h"

#include "app/archive/auto_download.h"

namespace kalorvis {

ClosingDownload::ClosingDownload(QObject* parent) : QObject(parent) {
    bound_.setSingleShot(true);
    connect(&bound_, &QTimer::timeout, this, [this] { finish(); });
}

bool ClosingDownload::start(const std::vector<AutoDownload*>& downloads,
                            std::chrono::milliseconds limit, std::function<void()> end) {
    if (running()) return true;
    awaited_ = 0;
    for (AutoDownload* download : downloads) {
        if (!download || !download->fetchBeforeEnd()) continue;
        ++awaited_;
        connect(
            download, &AutoDownload::lastFetchEnded, this, [this] { oneEnded(); },
            Qt::SingleShotConnection);
    }
    if (awaited_ == 0) return false;
    end_ = std::move(end);
    bound_.start(limit);
    return true;
}

void ClosingDownload::oneEnded() {
    if (!running()) return;
    // The handler that kept the log finishes first; the end comes after it.
    if (--awaited_ == 0) QTimer::singleShot(0, this, [this] { finish(); });
}

void ClosingDownload::finish() {
    bound_.stop();
    std::function<void()> end = std::move(end_);
    end_ = nullptr;
    if (end) end();
}

void ClosingDownload::cancel() {
    bound_.stop();
    end_ = nullptr;
}

}  // namespace kalorvis
