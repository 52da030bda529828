#pragma once

#include <string>

namespace kalorvis {

// The copy of an archive of format version written beside it before it is
// migrated: archive.sqlite3 -> archive.format-2.sqlite3.
std::string migrationCopyPath(const std::string& archivePath, int version);

// Called with each step's name as a migration reaches it ("copied",
// "renamed", ... "committed"): lets a test stop a migration there (a
// process killed mid-way). Not for the program.
using MigrationStepHook = void (*)(const char* step);
void setMigrationStepHook(MigrationStepHook hook);

}  // namespace kalorvis
