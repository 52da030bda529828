#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "platform/locale_info.h"

class QWidget;

namespace kalorvis {

class ArchiveAccess;
class ArchiveWindow;
class ErrorBox;

// "Archiwum pomiarów" of a main window: made the first time it is asked for
// (opening the archive then, when none was given), afterwards brought to the
// front. The recorder's windows ask for it through a plain callback, so they
// need not know the archive's windows.
class ArchiveWindowHost final {
  public:
    // parent: the main window, which the archive window belongs to.
    ArchiveWindowHost(ErrorBox& errorBox, LocaleInfo locale, QWidget* parent);
    ~ArchiveWindowHost();
    ArchiveWindowHost(const ArchiveWindowHost&) = delete;
    ArchiveWindowHost& operator=(const ArchiveWindowHost&) = delete;

    // The program's archive; without it the default archive is opened the
    // first time the window is.
    void setArchiveAccess(ArchiveAccess* access) { access_ = access; }
    // Called with the window once it has been made, to add buttons and feed
    // it (limits, the automatic download's status).
    void setWindowReady(std::function<void(ArchiveWindow&)> ready) { ready_ = std::move(ready); }

    // Opens the window, or brings it to the front.
    void show();
    // The window once it has been made, else null.
    ArchiveWindow* window() const;

  private:
    ErrorBox& errorBox_;
    LocaleInfo locale_;
    QPointer<QWidget> parent_;
    ArchiveAccess* access_ = nullptr;
    std::unique_ptr<ArchiveAccess> ownAccess_;
    QPointer<ArchiveWindow> window_;
    std::function<void(ArchiveWindow&)> ready_;
};

}  // namespace kalorvis
