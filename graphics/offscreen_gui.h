#pragma once

#include <memory>

namespace kalorvis {

// Drawing text needs Qt's application object. A program without windows (the
// command line) keeps one of these while it draws: it makes a Gui
// application on the offscreen platform when none exists, so no display is
// needed, and ends it again. Where one exists already it does nothing.
class OffscreenGui {
  public:
    OffscreenGui();
    ~OffscreenGui();
    OffscreenGui(const OffscreenGui&) = delete;
    OffscreenGui& operator=(const OffscreenGui&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kalorvis
