#include "app/archive/archive_window_host.h"

#include <QWidget>

#include "app/archive/archive_access.h"
#include "app/archive/archive_window.h"
#include "app/shared/screen_fit.h"

namespace kalorvis {

ArchiveWindowHost::ArchiveWindowHost(ErrorBox& errorBox, LocaleInfo locale, QWidget* parent)
    : errorBox_(errorBox), locale_(std::move(locale)), parent_(parent) {}

ArchiveWindowHost::~ArchiveWindowHost() {
    // The window uses the archive this object may own: it goes first.
    delete window_.data();
}

ArchiveWindow* ArchiveWindowHost::window() const {
    return window_;
}

void ArchiveWindowHost::show() {
    if (!window_) {
        if (!access_) {
            ownAccess_ = std::make_unique<ArchiveAccess>();
            access_ = ownAccess_.get();
        }
        window_ = new ArchiveWindow(*access_, errorBox_, locale_, parent_);
        if (ready_) ready_(*window_);
        window_->reload();
    }
    fitWithinScreen(*window_);
    window_->show();
    // Once shown, the window manager's frame is known: fit with it too.
    fitWithinScreen(*window_);
    window_->raise();
    window_->activateWindow();
}

}  // namespace kalorvis
