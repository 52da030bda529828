#pragma once

#include <filesystem>
#include <string>

namespace kalorvis::testing_support {

// A stable port name for a device that comes and goes, as udev gives a USB
// adapter one under /dev/serial/by-id: a symbolic link in a folder of its
// own, pointed at whatever pseudo-terminal plays the device right now, and
// removed while the device is away. The folder goes with the object.
class PortLink {
  public:
    PortLink();
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    // The link's own path: what the program under test opens.
    const std::string& path() const { return path_; }
    // Points the link at target, replacing what it pointed at.
    void pointTo(const std::string& target);
    // Takes the link away: opening path() fails with ENOENT.
    void remove();

  private:
    std::filesystem::path folder_;
    std::string path_;
};

}  // namespace kalorvis::testing_support
