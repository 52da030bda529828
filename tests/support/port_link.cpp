#include "tests/support/port_link.h"

#include <stdlib.h>

#include <system_error>

namespace kalorvis::testing_support {

PortLink::PortLink() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kalorvis-link-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    folder_ = pattern;
    path_ = (folder_ / "recorder").string();
}

PortLink::~PortLink() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void PortLink::pointTo(const std::string& target) {
    // A new link beside the old one, renamed over it: the name never
    // disappears in between.
    const std::filesystem::path fresh = folder_ / "recorder.new";
    std::filesystem::remove(fresh);
    std::filesystem::create_symlink(target, fresh);
    std::filesystem::rename(fresh, path_);
}

void PortLink::remove() {
    std::filesystem::remove(path_);
}

}  // namespace kalorvis::testing_support
