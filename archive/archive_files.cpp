// Small file-system steps the archive's writers share.
#include "archive/archive_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace kalorvis {

std::string folderOf(const std::string& path) {
    // parent_path() is empty for a bare name, and an empty string could not be opened as a folder.
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // No error is reported, since flushing is best effort.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void removeWithSideFiles(const std::string& path) {
    // The empty suffix stands for the database itself; names that do not exist are passed over.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
}

}  // namespace kalorvis
