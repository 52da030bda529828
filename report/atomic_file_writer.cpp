#include "report/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace kalorvis {
namespace {

// Closes a descriptor when it goes out of scope unless released.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error
    // can surface here on some file systems).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

WriteFailure writeInPlace(const std::string& path, std::string_view bytes, FileSystemCalls& fs) {
    // O_NONBLOCK so that a FIFO without a reader fails at once instead of
    // waiting for one; the writes themselves then block as usual. The file is
    // emptied only once it has opened for writing.
    Descriptor fd(fs.open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0));
    if (fd.get() < 0) return WriteFailure::CannotCreate;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    if (!writeAll(fd.get(), bytes)) return WriteFailure::ShortWrite;
    return fd.close() ? WriteFailure::None : WriteFailure::ShortWrite;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new, hidden file next to target. Created with mode 0666 so the
// process's umask applies, as it does to any new file.
int createSibling(const std::string& target, std::string& tempPath, FileSystemCalls& fs) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    const std::string stem = folderOf(target) + "/." + nameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = stem + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                   std::to_string(entropy() & 0xFFFFFu) + ".tmp";
        const int fd =
            fs.open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The folder will not take a new file or a rename, though the file in it may
// still be writable: a shared folder whose owner lets others write one file,
// another user's file in a sticky folder such as /tmp, a file mounted
// writable into a read-only folder.
bool folderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

WriteFailure replaceRegularFile(const std::string& target, const struct stat* existing,
                                std::string_view bytes, FileSystemCalls& fs) {
    std::string tempPath;
    Descriptor fd(createSibling(target, tempPath, fs));
    if (fd.get() < 0) {
        // Where the safe way is barred, an existing file is written in place.
        if (existing != nullptr && folderRefuses(errno)) return writeInPlace(target, bytes, fs);
        return WriteFailure::CannotCreate;
    }

    if (existing != nullptr) {
        // Keep the replaced file's owner (when allowed) and permissions.
        if (::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0) {
            // Not permitted for another user's file; the new file is ours then.
        }
        ::fchmod(fd.get(), existing->st_mode & 07777);
    }

    const bool written = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    int error = written ? 0 : errno;
    const bool closed = fd.close();
    if (written && !closed) error = errno;
    if (!written || !closed) {
        ::unlink(tempPath.c_str());
        errno = error;
        return WriteFailure::ShortWrite;
    }
    if (fs.rename(tempPath.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(tempPath.c_str());
        if (existing != nullptr && folderRefuses(error)) return writeInPlace(target, bytes, fs);
        errno = error;
        return WriteFailure::CannotCreate;
    }
    return WriteFailure::None;
}

}  // namespace

WriteFailure writeWholeFile(const std::string& path, std::string_view bytes) {
    return writeWholeFile(path, bytes, systemFileCalls());
}

WriteFailure writeWholeFile(const std::string& path, std::string_view bytes, FileSystemCalls& fs) {
    if (path.empty()) {
        errno = ENOENT;
        return WriteFailure::CannotCreate;
    }

    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A missing file is created; anything else (a missing folder, no
        // access) fails when the temporary file is made.
        return replaceRegularFile(path, nullptr, bytes, fs);
    }
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return WriteFailure::CannotCreate;
    }
    if (!S_ISREG(info.st_mode)) return writeInPlace(path, bytes, fs);
    // A file we may not write stays as it is, even where the folder would let
    // us replace it.
    if (::access(path.c_str(), W_OK) != 0) return WriteFailure::CannotCreate;

    // Replace a link's target, not the link itself.
    std::string target = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    return replaceRegularFile(target, &info, bytes, fs);
}

}  // namespace kalorvis
