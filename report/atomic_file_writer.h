#pragma once

#include <string>
#include <string_view>

#include "report/file_system_calls.h"

namespace kalorvis {

// Why writing a whole file failed.
enum class WriteFailure {
    None,
    CannotCreate,  // the file (or its temporary sibling) could not be created
    ShortWrite,    // not every byte could be written (disk full, device error)
};

// Writes bytes as the whole content of the file at path.
//
// A regular file (or a missing one) is written to a temporary file in the same
// folder, which replaces the target by rename only once every byte is written
// and flushed: an existing file is never left empty or half-written. The new
// file keeps the permissions of the one it replaces; a new file gets
// 0666 & ~umask. A symbolic link keeps pointing where it did: its target is
// replaced. Files that are not regular (a device such as /dev/full, a FIFO)
// are written in place, never replaced.
//
// Where the folder refuses the temporary file or the rename (EACCES, EPERM,
// EROFS) but the existing file itself opens for writing, it is written in
// place as well: then the old content is not kept should the write fail.
//
// On a failure errno tells why (EISDIR for a folder).
WriteFailure writeWholeFile(const std::string& path, std::string_view bytes);
// The same through the given file system calls.
WriteFailure writeWholeFile(const std::string& path, std::string_view bytes, FileSystemCalls& fs);

}  // namespace kalorvis
