// The archive window's list models: rows given again are merged by key, so
// a row that stays keeps its place for the view (a persistent index follows
// it); the rows made from the archive's data.
#include "app/archive/archive_lists.h"

#include <gtest/gtest.h>

#include <QPersistentModelIndex>

#include "app/archive/archive_texts.h"

namespace kalorvis {
namespace {

// Builds rows whose content can be worked out from the key: the first cell is the key, the second
// the tag, and key % 3 rows go below. Key 5 gets two such rows, key 3 none. A different tag on the
// next call shows whether cells were refreshed.
std::vector<ArchiveListModel::Row> rowsOf(const std::vector<std::int64_t>& keys,
                                          const QString& tag = QStringLiteral("a")) {
    std::vector<ArchiveListModel::Row> rows;
    for (std::int64_t key : keys) {
        ArchiveListModel::Row row;
        row.key = {key, 0};
        row.cells = {QString::number(key), tag};
        for (std::int64_t k = 0; k < key % 3; ++k) row.below.push_back({QString(), tag});
        rows.push_back(std::move(row));
    }
    return rows;
}

// Reads the keys back from the first column, where rowsOf wrote them as text, in the order the
// view would show them.
std::vector<std::int64_t> keysIn(const ArchiveListModel& model) {
    std::vector<std::int64_t> keys;
    for (int r = 0; r < model.rowCount(); ++r)
        keys.push_back(model.index(r, 0).data().toString().toLongLong());
    return keys;
}

// Each case sets the rows twice and follows one key with a persistent index. A model that was
// simply reset would invalidate that index, so its survival shows that rows were inserted and
// removed around it.
TEST(ArchiveListModel, MergesByKeyAndKeepsTheRowsThatStay) {
    const struct {
        const char* name;
        std::vector<std::int64_t> before, after;
        std::int64_t followed;  // a key in both
    } cases[] = {
        {"appended", {1, 2, 3}, {1, 2, 3, 4, 5}, 2},
        {"inserted before", {5, 6}, {1, 2, 5, 6}, 6},
        {"inserted between", {1, 9}, {1, 4, 5, 9}, 9},
        {"removed around", {1, 2, 3, 4, 5}, {2, 4}, 4},
        {"all replaced but one", {1, 2, 3}, {0, 2, 7, 8}, 2},
        {"same", {1, 2, 3}, {1, 2, 3}, 3},
    };
    for (const auto& c : cases) {
        ArchiveListModel model({QStringLiteral("A"), QStringLiteral("B")}, nullptr);
        model.setRows(rowsOf(c.before));
        const auto at = std::find(c.before.begin(), c.before.end(), c.followed);
        // Column 1 holds the tag, so the same index later tells both where the row went and
        // whether its text was renewed.
        const QPersistentModelIndex kept = model.index(static_cast<int>(at - c.before.begin()), 1);
        model.setRows(rowsOf(c.after, QStringLiteral("b")));
        EXPECT_EQ(keysIn(model), c.after) << c.name;
        ASSERT_TRUE(kept.isValid()) << c.name;
        EXPECT_EQ(model.index(kept.row(), 0).data().toString().toLongLong(), c.followed) << c.name;
        // The cells were updated in place.
        EXPECT_EQ(kept.data().toString(), QStringLiteral("b")) << c.name;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex parent = model.index(r, 0);
            const auto key = model.index(r, 0).data().toString().toLongLong();
            // The number of rows below must fit the key after the merge too: key 8 has 8 % 3 = 2,
            // key 9 none.
            ASSERT_EQ(model.rowCount(parent), static_cast<int>(key % 3)) << c.name << " " << key;
            for (int b = 0; b < model.rowCount(parent); ++b) {
                // A child's parent must be the index in column 0 of its row, even when the child
                // itself is in column 1.
                EXPECT_EQ(model.parent(model.index(b, 1, parent)), parent) << c.name;
                EXPECT_EQ(model.index(b, 1, parent).data().toString(), QStringLiteral("b"));
            }
        }
    }
}

TEST(ArchiveListModel, AcknowledgementsGoBelowTheirExcursionTheLatestBeside) {
    Excursion warm;
    warm.above = true;
    warm.start = 1000;
    warm.end = 1030;
    warm.minutes = 40;
    warm.extremeTenths = 95;
    warm.limitTenths = 80;
    Acknowledgement first;
    first.excursionStart = 1000;
    first.initials = "AK";
    first.comment = "drzwi";
    // Copies the first entry but starts at 2000, where no excursion begins. The correction keeps
    // 1000 and so belongs to the warm one.
    Acknowledgement other = first;
    other.excursionStart = 2000;
    Acknowledgement correction = first;
    correction.comment = "poprawka";
    ArchiveListModel model(excursionHeaders(), nullptr);
    const std::vector<Excursion> excursions{warm};
    // The two entries for 1000 are not neighbours here, so grouping has to go by the start minute
    // and not by position.
    const std::vector<Acknowledgement> entries{first, other, correction};
    model.setRows(excursionRows(listExcursions(excursions, entries, Period{}), ","));
    // The entry of 2000 belongs to no excursion: listed after them, as such.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), archiveMinuteText(1000));
    EXPECT_EQ(model.index(0, 3).data().toString(),
              tenthsDegreesText(95, ",") + QStringLiteral(" (") + excursionKindText(warm, ",") +
                  QStringLiteral(")"));
    EXPECT_TRUE(model.index(0, 4).data().toString().contains(QStringLiteral(": poprawka")));
    const QModelIndex row = model.index(0, 0);
    // Both entries stay below the excursion in the order given, the corrected one first, although
    // the row itself shows only the correction.
    ASSERT_EQ(model.rowCount(row), 2);
    EXPECT_TRUE(model.index(0, 4, row).data().toString().endsWith(QStringLiteral(": drzwi")));
    EXPECT_EQ(model.index(0, 0, row).data().toString(), QString());
}

// The import's id of 2 lies between the download ids 3 and 1, yet its row comes last: the kind of
// source decides before the id does.
TEST(ArchiveListModel, SourcesNewestFirstDownloadsBeforeImports) {
    DownloadRecord older, newer;
    older.id = 1;
    older.port = "/dev/ttyUSB0";
    older.sampleCount = 399;
    newer.id = 3;
    newer.port = "/dev/ttyUSB1";
    newer.automatic = true;
    newer.counts.added = 7;
    ImportRecord file;
    file.id = 2;
    file.fileName = "raport.txt";
    file.counts.conflicting = 2;
    ArchiveListModel model(sourceHeaders(), nullptr);
    model.setRows(sourceRows({newer, older}, {file}));
    ASSERT_EQ(model.rowCount(), 3);
    // Column 1 is the port or file name, 2 the kind, 3 the sample count, 4 the samples added and 5
    // the conflicting ones.
    const auto cell = [&](int r, int c) { return model.index(r, c).data().toString(); };
    EXPECT_EQ(cell(0, 1), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("samoczynne"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("7"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("ręczne"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("399"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("raport.txt"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("import"));
    EXPECT_EQ(cell(2, 5), QStringLiteral("2"));
}

}  // namespace
}  // namespace kalorvis
