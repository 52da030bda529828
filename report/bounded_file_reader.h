#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kalorvis {

// The outcome of reading a file of unknown size without reading it all.
struct BoundedRead {
    enum class Status { Ok, CannotOpen, TooLarge, NotRegularFile };
    // Which files are read: any that opens, or regular files only (a FIFO, a
    // device or a file of /proc, whose content is made up as it is read, is
    // then NotRegularFile).
    enum class Accept { AnyFile, RegularFilesOnly };
    Status status = Status::CannotOpen;
    std::string bytes;  // the whole content when Ok
    int error = 0;      // errno when CannotOpen (EISDIR for a folder)
};

// Reads the whole file at path, giving up with TooLarge as soon as it holds
// more than limit bytes: at most limit + 1 bytes are ever read, so endless
// sources such as /dev/zero are safe. A folder, or a file that cannot be
// opened or read, is CannotOpen. A FIFO without a writer reads as empty
// rather than waiting.
BoundedRead readFileBounded(const std::string& path, std::size_t limit,
                            BoundedRead::Accept accept = BoundedRead::Accept::AnyFile);

}  // namespace kalorvis
