#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kalorvis::testing_support {

// Whether another process finds this process's shared lock on the archive
// (the bytes SQLite's unix locking uses for SHARED). A child asks, since
// opening and closing the file here would itself drop our locks. The child
// makes only system calls before it exits, so it is safe to fork from a
// process with threads (Qt's).
inline bool sharedLockSeenByOthers(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000002;  // SQLite's SHARED_FIRST
        probe.l_len = 510;           // SHARED_SIZE
        const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::_exit(locked ? 0 : 1);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kalorvis::testing_support
