#pragma once

#include <sys/types.h>

namespace kalorvis {

// The two file system calls whose refusal decides how a report file is
// written: creating a file and renaming one. Behind an interface so that
// tests can make a folder refuse new files, which permission bits cannot do
// for a process running as root.
class FileSystemCalls {
  public:
    virtual ~FileSystemCalls() = default;
    // As open(2) and rename(2): -1 with errno set on failure.
    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual int rename(const char* from, const char* to) = 0;
};

// The calls of the running system.
FileSystemCalls& systemFileCalls();

}  // namespace kalorvis
