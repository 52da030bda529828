#include "app/shell/closing_download.h"

#include "app/archive/auto_download.h"

namespace kalorvis {

ClosingDownload::ClosingDownload(QObject* parent) : QObject(parent) {
    bound_.setSingleShot(true);
    connect(&bound_, &QTimer::timeout, this, [this] { finish(); });
    // An alarm command is looked at a few times a second, not waited on.
    told_.setInterval(50);
    connect(&told_, &QTimer::timeout, this, [this] { finishWhenTold(); });
}

bool ClosingDownload::start(const std::vector<AutoDownload*>& downloads,
                            std::chrono::milliseconds limit, std::function<void()> end,
                            std::function<bool()> telling) {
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
    telling_ = std::move(telling);
    bound_.start(limit);
    return true;
}

void ClosingDownload::oneEnded() {
    if (!running()) return;
    // The handler that kept the log finishes first; the end comes after it.
    if (--awaited_ == 0) QTimer::singleShot(0, this, [this] { finishWhenTold(); });
}

void ClosingDownload::finishWhenTold() {
    // A found excursion's alarm command gets out before the program ends
    // (the end would kill it), within the same bound.
    if (telling_ && telling_()) {
        if (!told_.isActive()) told_.start();
        return;
    }
    finish();
}

void ClosingDownload::finish() {
    bound_.stop();
    told_.stop();
    std::function<void()> end = std::move(end_);
    end_ = nullptr;
    if (end) end();
}

void ClosingDownload::cancel() {
    bound_.stop();
    told_.stop();
    end_ = nullptr;
}

}  // namespace kalorvis
