#include "graphics/offscreen_gui.h"

#include <QGuiApplication>

namespace kalorvis {

struct OffscreenGui::Impl {
    // QGuiApplication keeps references to these for its whole life.
    int argc = 3;
    char name[9] = "kalorvis";
    char option[10] = "-platform";
    char platform[10] = "offscreen";
    char* argv[4] = {name, option, platform, nullptr};
    QGuiApplication application{argc, argv};
};

OffscreenGui::OffscreenGui() {
    if (QCoreApplication::instance() == nullptr) impl_ = std::make_unique<Impl>();
}

OffscreenGui::~OffscreenGui() = default;

}  // namespace kalorvis
