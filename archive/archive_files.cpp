// Small file-system steps the archive's writers share.
#include "archive/archive_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace kalorvis {

std::string folderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare name such as "a.sqlite3" has an empty parent, which open would reject as a folder, so
    // "." stands in for it.
    return parent.empty() ? std::string(".") : parent.string();
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped silently, so callers get no sign that the flush
    // did not happen.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool isFileOfArchive(const std::string& archivePath, const std::string& candidate) {
    struct stat info {};
    if (::stat(candidate.c_str(), &info) != 0) return false;
    // stat follows symbolic links, so a link or another spelling of the path still matches; a side
    // file that does not exist just matches nothing.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat own {};
        if (::stat((archivePath + suffix).c_str(), &own) == 0 && own.st_dev == info.st_dev &&
            own.st_ino == info.st_ino) {
            return true;
        }
    }
    return false;
}

void removeWithSideFiles(const std::string& path) {
    // unlink on a missing name only fails, and that result is ignored.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
}

}  // namespace kalorvis
