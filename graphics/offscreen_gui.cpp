#include "graphics/offscreen_gui.h"

#include <stdlib.h>

#include <QGuiApplication>
#include <filesystem>
#include <string>

namespace kalorvis {

namespace {

// Qt asks for the user's runtime folder while it starts. Where the
// environment names none (cron, env -i), it would warn on standard error
// and make /tmp/runtime-$USER; instead the process gets a private folder of
// its own for as long as it draws, removed again at the end.
class PrivateRuntimeFolder {
  public:
    PrivateRuntimeFolder() {
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        if (given != nullptr && *given != '\0') return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kalorvis-archive-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;  // Qt then says so itself
        folder_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    ~PrivateRuntimeFolder() {
        if (folder_.empty()) return;
        ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

  private:
    std::string folder_;
};

}  // namespace

struct OffscreenGui::Impl {
    // Made before the application and removed after it.
    PrivateRuntimeFolder runtimeFolder;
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
