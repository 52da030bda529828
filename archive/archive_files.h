#pragma once

#include <string>

namespace kalorvis {

// Small file-system steps the archive's writers share: the folder a file is
// in, making a new name in a folder durable, removing a database with its
// side files.

// The folder of path ("." for a bare file name).
std::string folderOf(const std::string& path);

// Flushes the folder's entries to the disk, so that a file just renamed or
// removed there stays so after a power cut. Best effort.
void syncFolder(const std::string& folder);

// Whether candidate names the archive at archivePath or its -wal or -shm
// file (by device and inode, with stat alone).
bool isFileOfArchive(const std::string& archivePath, const std::string& candidate);

// Removes path and SQLite's side files beside it (-journal, -wal, -shm).
// Only for a database no connection of this process has open.
void removeWithSideFiles(const std::string& path);

}  // namespace kalorvis
