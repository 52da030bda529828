/*
 * Passes file creation and renaming straight to the system, through one stateless object that all
 * callers share.
 */
#include "report/file_system_calls.h"

#include <fcntl.h>

#include <cstdio>

namespace kalorvis {

namespace {

class SystemFileCalls final : public FileSystemCalls {
  public:
    int open(const char* path, int flags, mode_t mode) override {
        return ::open(path, flags, mode);
    }
    int rename(const char* from, const char* to) override { return std::rename(from, to); }
};

}  // namespace

FileSystemCalls& systemFileCalls() {
    // Built on the first call; callers borrow it and must not delete it.
    static SystemFileCalls calls;
    return calls;
}

}  // namespace kalorvis
