/*
 * Creates the Archive on demand and keeps it; only ArchiveError is caught, so any other exception
 * reaches the caller.
 */
#include "app/archive/archive_access.h"

namespace kalorvis {

ArchiveAccess::ArchiveAccess(std::string path) : path_(std::move(path)) {}

ArchiveAccess::~ArchiveAccess() = default;

Archive* ArchiveAccess::archive() {
    if (archive_) return archive_.get();
    try {
        archive_ = std::make_unique<Archive>(path_);
        error_.clear();
    } catch (const ArchiveError& e) {
        error_ = e.what();
    }
    return archive_.get();
}

}  // namespace kalorvis
