#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace kalorvis::testing_support {

// Lets this process write files of at most the given size, as on a full disk
// (a longer write fails with EFBIG instead of stopping the process), and
// restores the limit and the signal disposition when it goes.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

  private:
    rlimit saved_{};
    sighandler_t previousHandler_{};
    bool ok_ = false;
};

}  // namespace kalorvis::testing_support
