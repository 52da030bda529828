// An archive written by the program of format 1 is read as it lies while
// read-only and brought to format 2 when opened for writing, every row kept.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "archive/archive.h"
#include "archive/archive_schema.h"
#include "tests/support/archive_fixture_files.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::TempFolder;

// The fixture copied into a folder of its own: opening it may migrate it.
std::string copyOfFormat1(const TempFolder& folder) {
    return testing_support::copyOfFixture(folder, KALORVIS_FIXTURES_DIR,
                                          "archive-format-1.sqlite3");
}

// The header's user version, read through SQLite once no Archive is open.
std::int64_t userVersion(const std::string& path) {
    return testing_support::userVersionOf(path);
}

void expectFixtureRows(const Archive& archive) {
    EXPECT_EQ(archive.samples().size(), 15u);
    EXPECT_EQ(archive.downloads().size(), 1u);
    EXPECT_EQ(archive.imports().size(), 1u);
    ASSERT_EQ(archive.alarms().size(), 1u);
    EXPECT_EQ(archive.alarms()[0].extremeTenths, 95);
    const std::vector<Acknowledgement> entries = archive.acknowledgements();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].initials, "AB");
    EXPECT_EQ(entries[1].initials, "KW");
    EXPECT_EQ(entries[1].action, "zamknięto drzwi");
    for (const Acknowledgement& e : entries) {
        EXPECT_EQ(e.excursionStart, archive.samples().at(2).minute);
        EXPECT_TRUE(e.above);
        EXPECT_FALSE(e.excursionEnd) << "an old entry kept no end";
        EXPECT_FALSE(e.lowerTenths);
        EXPECT_FALSE(e.upperTenths);
    }
}

TEST(ArchiveMigration, ReadOnlyReadsFormat1AsItLies) {
    TempFolder folder("kalorvis-migration");
    const std::string path = copyOfFormat1(folder);
    {
        const Archive archive(path, Archive::Mode::ReadOnly);
        expectFixtureRows(archive);
    }
    EXPECT_EQ(userVersion(path), 1);
}

TEST(ArchiveMigration, OpeningForWritingMigratesKeepingEveryRow) {
    TempFolder folder("kalorvis-migration");
    const std::string path = copyOfFormat1(folder);
    {
        Archive archive(path);
        expectFixtureRows(archive);
        EXPECT_TRUE(archive.check().ok());

        Acknowledgement added;
        added.excursionStart = archive.samples().at(2).minute;
        added.excursionEnd = added.excursionStart + 40;
        added.upperTenths = 80;
        added.initials = "ZN";
        added.writtenAtUtc = 1773200000;
        archive.addAcknowledgement(added);
        const auto entries = archive.acknowledgements();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[2].excursionEnd, added.excursionEnd);
        EXPECT_EQ(entries[2].upperTenths, 80);
        EXPECT_FALSE(entries[2].lowerTenths);
    }
    EXPECT_EQ(userVersion(path), kArchiveSchemaVersion);
    // Opened again, nothing more to do; the rows are all there.
    const Archive again(path, Archive::Mode::ReadOnly);
    EXPECT_EQ(again.acknowledgements().size(), 3u);
    EXPECT_EQ(again.samples().size(), 15u);
}

}  // namespace
}  // namespace kalorvis
