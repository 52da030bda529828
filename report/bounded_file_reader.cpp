#include "report/bounded_file_reader.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kalorvis {

namespace {

// Files of /proc are regular by their mode, but made up as they are read;
// some (kmsg) wait for content for ever.
bool onProcFileSystem(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

BoundedRead readFileBounded(const std::string& path, std::size_t limit,
                            BoundedRead::Accept accept) {
    BoundedRead result;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.error = errno;
        return result;
    }

    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return result;
    }
    if (accept == BoundedRead::Accept::RegularFilesOnly &&
        (!S_ISREG(info.st_mode) || onProcFileSystem(fd))) {
        ::close(fd);
        result.status = BoundedRead::Status::NotRegularFile;
        return result;
    }

    const std::size_t wanted = limit + 1;
    std::string bytes;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), wanted));
    }
    bool failed = false;
    char chunk[64 * 1024];
    while (bytes.size() < wanted) {
        const std::size_t room = std::min(sizeof chunk, wanted - bytes.size());
        const ssize_t got = ::read(fd, chunk, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Nothing more is waiting in a pipe or device: take what came.
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            failed = true;
            result.error = errno;
            break;
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);

    if (failed) return result;
    if (bytes.size() > limit) {
        result.status = BoundedRead::Status::TooLarge;
        return result;
    }
    result.status = BoundedRead::Status::Ok;
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace kalorvis
