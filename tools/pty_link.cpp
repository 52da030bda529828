/*
 * Keeps a symbolic link in place for the life of an object. The constructor builds the link under
 * a temporary name and renames it over the path, since rename replaces the old entry in one step.
 * The destructor compares the link's present target with the stored one before removing it.
 */
#include "tools/pty_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kalorvis::emu {

namespace {

// Takes the error number as an argument because a clean-up call may change errno first.
std::runtime_error failure(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

// The link's target; empty when path is no symbolic link.
std::string linkTarget(const std::string& path) {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long target without an error, so a full buffer counts as no link.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace

PtyLink::PtyLink(std::string linkPath, std::string target)
    : linkPath_(std::move(linkPath)), target_(std::move(target)) {
    if (linkPath_.empty()) throw std::runtime_error("--link: empty path");
    struct stat existing {};
    // lstat looks at the link itself, so one whose target is gone can still be replaced.
    if (::lstat(linkPath_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        throw std::runtime_error("--link: " + linkPath_ +
                                 " exists and is not a symbolic link; left as it is");
    }
    // Made under a name of its own next to the path, then renamed over it.
    const std::string temporary = linkPath_ + ".velquist-emu-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target_.c_str(), temporary.c_str()) != 0) {
        throw failure("--link: cannot make a link at " + linkPath_, errno);
    }
    if (::rename(temporary.c_str(), linkPath_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw failure("--link: cannot make a link at " + linkPath_, error);
    }
}

PtyLink::~PtyLink() {
    if (linkTarget(linkPath_) == target_) ::unlink(linkPath_.c_str());
}

}  // namespace kalorvis::emu
