/*
 * Turns archive records into keyed rows and shows them through a two-level item model. The row
 * builders give each row a key that places it in its list; setRows then walks the old and the new
 * rows side by side by key and tells the view only of the stretches that came or went. A top-level
 * index carries a null pointer, while an index below it carries its parent's Node, whose position
 * leads back up. Nodes therefore stay at one address while they live, and their positions are put
 * right before each change is announced as done.
 */
#include "app/archive/archive_lists.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "app/archive/archive_texts.h"
#include "graphics/report_texts.h"
#include "model/terms.h"
#include "watch/live_excursions.h"

namespace kalorvis {

namespace {

// Gives for example "AB, <time>: door open (działanie: closed it)"; an empty comment or action
// leaves out its part with the punctuation around it.
QString acknowledgementText(const Acknowledgement& a) {
    QString text =
        QString::fromStdString(a.initials) + QStringLiteral(", ") + archiveUtcText(a.writtenAtUtc);
    if (!a.comment.empty()) text += QStringLiteral(": ") + QString::fromStdString(a.comment);
    if (!a.action.empty()) {
        text += QStringLiteral(" (działanie: ") + QString::fromStdString(a.action) +
                QStringLiteral(")");
    }
    return text;
}

// The column of an excursion's acknowledgement.
constexpr int kAcknowledgementColumn = 4;

}  // namespace

ArchiveListModel::ArchiveListModel(QStringList headers, QObject* parent)
    : QAbstractItemModel(parent), headers_(std::move(headers)) {}

ArchiveListModel::~ArchiveListModel() = default;

// Top-level rows only; at() throws std::out_of_range for an index outside the list.
const ArchiveListModel::Row& ArchiveListModel::row(int index) const {
    return rows_.at(static_cast<std::size_t>(index))->row;
}

// Brings each Node's position in line with its place from the given row on. parent() answers from
// position, so this has to run after every shift of rows_ and before the matching end call, when
// views may ask again.
void ArchiveListModel::renumber(std::size_t from) {
    for (std::size_t i = from; i < rows_.size(); ++i) rows_[i]->position = static_cast<int>(i);
}

// Expects keys in ascending order and does not sort. Old keys 1, 2, 4 against new 2, 3, 4: row 1
// is removed, 2 is updated in place, 3 is inserted between them and 4 is updated. i walks rows_ as
// it changes, j walks the new rows.
void ArchiveListModel::setRows(std::vector<Row> rows) {
    // A merge of two lists in key order: runs of vanished rows go, runs of
    // new rows come in, rows on both sides are updated in place.
    std::size_t i = 0, j = 0;
    // Places of the rows found on both sides. They stay right to the end, because later removals
    // and insertions happen only behind them.
    std::vector<std::size_t> kept;
    while (i < rows_.size() || j < rows.size()) {
        const bool oldLeft = i < rows_.size();
        const bool newLeft = j < rows.size();
        if (oldLeft && (!newLeft || rows_[i]->row.key < rows[j].key)) {
            // Takes in every old row whose key comes before the next new one, or all that are left
            // when the new rows have run out, so the view gets one removal for the whole run.
            std::size_t end = i;
            while (end < rows_.size() && (!newLeft || rows_[end]->row.key < rows[j].key)) ++end;
            // Qt wants the last row included, hence the minus one. i stays put afterwards, as the
            // following rows move up to it.
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(end) - 1);
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i),
                        rows_.begin() + static_cast<std::ptrdiff_t>(end));
            renumber(i);
            endRemoveRows();
        } else if (newLeft && (!oldLeft || rows[j].key < rows_[i]->row.key)) {
            // The mirror case: every new row before the next old key goes in as one block at i.
            std::size_t end = j;
            while (end < rows.size() && (!oldLeft || rows[end].key < rows_[i]->row.key)) ++end;
            const std::size_t count = end - j;
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(i + count) - 1);
            std::vector<std::unique_ptr<Node>> added;
            added.reserve(count);
            for (std::size_t k = j; k < end; ++k) {
                // The position 0 is a filler that renumber sets below. Each Node has its own
                // allocation, so growing or shifting rows_ never moves it and pointers held in
                // indexes stay good.
                added.push_back(std::make_unique<Node>(Node{std::move(rows[k]), 0}));
            }
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i),
                         std::make_move_iterator(added.begin()),
                         std::make_move_iterator(added.end()));
            renumber(i);
            endInsertRows();
            // Steps over the rows just put in, back to the old row that i stood on before.
            i += count;
            j = end;
        } else {
            // Same key on both sides: the Node is kept and only its content replaced, so indexes
            // of the rows below it go on pointing at a living Node.
            Node& node = *rows_[i];
            const int before = static_cast<int>(node.row.below.size());
            const int after = static_cast<int>(rows[j].below.size());
            const QModelIndex parent = createIndex(static_cast<int>(i), 0, nullptr);
            // Rows below have no keys, so only their number is compared, and the difference is
            // announced at the end. From 1 to 3, rows 1 to 2 are inserted; from 3 to 1, rows 1 to
            // 2 are removed. Text that changed in the others is covered by dataChanged further
            // down.
            if (after > before) {
                beginInsertRows(parent, before, after - 1);
                node.row = std::move(rows[j]);
                endInsertRows();
            } else if (after < before) {
                beginRemoveRows(parent, after, before - 1);
                node.row = std::move(rows[j]);
                endRemoveRows();
            } else {
                node.row = std::move(rows[j]);
            }
            kept.push_back(i);
            ++i;
            ++j;
        }
    }
    // The cells of the rows that stayed may have changed.
    const int lastColumn = static_cast<int>(headers_.size()) - 1;
    if (!rows_.empty()) {
        // Sent once after the merge, when the row numbers are final.
        emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, lastColumn));
    }
    // A dataChanged range lies under a single parent, so the rows below each kept row need a
    // signal of their own. Newly inserted rows need none.
    for (std::size_t k : kept) {
        const int below = static_cast<int>(rows_[k]->row.below.size());
        if (below == 0) continue;
        const QModelIndex parent = index(static_cast<int>(k), 0);
        emit dataChanged(index(0, 0, parent), index(below - 1, lastColumn, parent));
    }
}

// Gives an invalid index for any place outside the list. A parent that itself carries a Node is a
// lower row, and nothing hangs below those.
QModelIndex ArchiveListModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= static_cast<int>(headers_.size())) return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(rows_.size())) return {};
        return createIndex(row, column, nullptr);
    }
    if (parent.internalPointer() != nullptr || parent.row() >= static_cast<int>(rows_.size()))
        return {};
    // The parent's Node, not the row's own, goes into the index: parent() gets from it the row
    // number above.
    Node* node = rows_[static_cast<std::size_t>(parent.row())].get();
    if (row >= static_cast<int>(node->row.below.size())) return {};
    return createIndex(row, column, node);
}

QModelIndex ArchiveListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalPointer() == nullptr) return {};
    const auto* node = static_cast<const Node*>(child.internalPointer());
    return createIndex(node->position, 0, nullptr);
}

int ArchiveListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(rows_.size());
    // Only column 0 of a top-level row has rows below it, as Qt's tree views expect.
    if (parent.internalPointer() != nullptr || parent.column() != 0) return 0;
    if (parent.row() >= static_cast<int>(rows_.size())) return 0;
    return static_cast<int>(rows_[static_cast<std::size_t>(parent.row())]->row.below.size());
}

int ArchiveListModel::columnCount(const QModelIndex&) const {
    return static_cast<int>(headers_.size());
}

QVariant ArchiveListModel::data(const QModelIndex& index, int role) const {
    // A cell too narrow for its text shows all of it when pointed at.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const QStringList* cells = nullptr;
    if (index.internalPointer() == nullptr) {
        if (index.row() >= static_cast<int>(rows_.size())) return {};
        cells = &rows_[static_cast<std::size_t>(index.row())]->row.cells;
    } else {
        const auto* node = static_cast<const Node*>(index.internalPointer());
        if (index.row() >= static_cast<int>(node->row.below.size())) return {};
        cells = &node->row.below[static_cast<std::size_t>(index.row())];
    }
    // A row may hold fewer cells than there are headers; the missing ones read as empty text.
    if (index.column() >= cells->size()) return QString();
    return cells->at(index.column());
}

QVariant ArchiveListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= headers_.size()) return {};
    return headers_.at(section);
}

// The excursions are taken in the order of the listing, which must already ascend by start and
// side, since only the unmatched entries are sorted here.
std::vector<ArchiveListModel::Row> excursionRows(const ExcursionListing& listing,
                                                 const std::string& decimalSeparator) {
    std::vector<ArchiveListModel::Row> rows;
    rows.reserve(listing.excursions.size() + listing.unmatched.size());
    const QString beyond =
        QStringLiteral(" (") + QString::fromStdString(excursionBeyondPeriodMark()) + ")";
    for (const AcknowledgedExcursion& shown : listing.excursions) {
        const Excursion& e = shown.excursion;
        QString latest = QStringLiteral("niepotwierdzone");
        if (shown.latest) {
            latest = acknowledgementText(*shown.latest);
            if (shown.corrected()) {
                latest +=
                    QStringLiteral(" \u2014 ") +
                    QString::fromStdString(acknowledgementCorrectedMark(shown.entries.size()));
            }
        }
        ArchiveListModel::Row row;
        // An excursion below and one above that start in the same minute stay two rows, the one
        // below first.
        row.key = {e.start, e.above ? 1 : 0};
        // Known from a live alarm alone: marked as the report marks it,
        // beside its extreme, so that its times stay in sight.
        const QString live =
            e.liveOnly ? QStringLiteral("; ") + QString::fromUtf8(kLiveOnlyMark) : QString();
        row.cells = {archiveMinuteText(e.start) + (shown.beyond.before ? beyond : QString()),
                     archiveMinuteText(e.end) + (shown.beyond.after ? beyond : QString()),
                     durationText(e.minutes),
                     tenthsDegreesText(e.extremeTenths, decimalSeparator) + QStringLiteral(" (") +
                         excursionKindText(e, decimalSeparator) + live + QStringLiteral(")"),
                     latest};
        // Every entry below, oldest first: a correction never hides the first.
        for (const Acknowledgement* a : shown.entries) {
            QStringList cells;
            // Empty cells under the first four columns push the text into the acknowledgement
            // column.
            for (int c = 0; c < kAcknowledgementColumn; ++c) cells.append(QString());
            cells.append(acknowledgementText(*a));
            row.below.push_back(std::move(cells));
        }
        rows.push_back(std::move(row));
    }
    // The entries that belong to no excursion, after every excursion.
    std::vector<ArchiveListModel::Row> unmatched;
    for (const Acknowledgement* a : listing.unmatched) {
        ArchiveListModel::Row row;
        // The largest possible first part puts these behind every excursion. The second part packs
        // start and side into one number: start 100 gives 200 for below and 201 for above.
        row.key = {std::numeric_limits<std::int64_t>::max(),
                   a->excursionStart * 2 + (a->above ? 1 : 0)};
        row.cells = {
            archiveMinuteText(a->excursionStart),
            a->excursionEnd ? archiveMinuteText(*a->excursionEnd) : QStringLiteral("\u2014"),
            QString(), a->above ? QStringLiteral("powyżej") : QStringLiteral("poniżej"),
            QString::fromStdString(unmatchedAcknowledgementsTitle()) + QStringLiteral(": ") +
                acknowledgementText(*a) + QStringLiteral("; ") +
                QString::fromStdString(acknowledgementLimitsText(*a, decimalSeparator))};
        unmatched.push_back(std::move(row));
    }
    // Stable, so entries with equal keys stay in the order the listing gave them.
    std::stable_sort(unmatched.begin(), unmatched.end(),
                     [](const auto& a, const auto& b) { return a.key < b.key; });
    // Two entries for one minute and side keep one row each.
    for (std::size_t k = 1; k < unmatched.size(); ++k) {
        // Compares with <= because a raised key can overtake the next one: 200, 200, 200 becomes
        // 200, 201, 202, where the third is first met as 200 after 201.
        if (unmatched[k].key <= unmatched[k - 1].key) {
            unmatched[k].key.second = unmatched[k - 1].key.second + 1;
        }
    }
    std::move(unmatched.begin(), unmatched.end(), std::back_inserter(rows));
    return rows;
}

QStringList excursionHeaders() {
    return {QStringLiteral("Początek"), QStringLiteral("Koniec"), QStringLiteral("Czas"),
            QStringLiteral("Skrajna"), QStringLiteral("Potwierdzenie")};
}

// Each kind must come in with its highest id first: ids 9 and 7 give -9 and -7, which ascend as
// setRows needs.
std::vector<ArchiveListModel::Row> sourceRows(const std::vector<DownloadRecord>& downloads,
                                              const std::vector<ImportRecord>& imports) {
    std::vector<ArchiveListModel::Row> rows;
    rows.reserve(downloads.size() + imports.size());
    // Newest first: the key is the id turned round.
    for (const DownloadRecord& d : downloads) {
        rows.push_back({{0, -d.id},
                        {archiveUtcText(d.takenAtUtc), QString::fromStdString(d.port),
                         d.automatic ? QStringLiteral("samoczynne") : QStringLiteral("ręczne"),
                         QString::number(d.sampleCount), QString::number(d.counts.added),
                         QString::number(d.counts.conflicting)},
                        {}});
    }
    for (const ImportRecord& i : imports) {
        // The leading 1 sets imports behind all downloads, and keeps an import and a download with
        // the same id apart.
        rows.push_back({{1, -i.id},
                        {archiveUtcText(i.importedAtUtc), QString::fromStdString(i.fileName),
                         QStringLiteral("import"), QString::number(i.sampleCount),
                         QString::number(i.counts.added), QString::number(i.counts.conflicting)},
                        {}});
    }
    return rows;
}

QStringList sourceHeaders() {
    return {QStringLiteral("Dodano"), QString::fromUtf8(terms::kSourceOrigin),
            QStringLiteral("Rodzaj"), QString::fromUtf8(terms::kSamples),
            QStringLiteral("Nowe"),   QString::fromUtf8(terms::kConflictingHeading)};
}

std::vector<ArchiveListModel::Row> gapRows(const std::vector<Gap>& gaps) {
    std::vector<ArchiveListModel::Row> rows;
    rows.reserve(gaps.size());
    for (const Gap& gap : gaps) {
        // Both ends make the key, so a gap that was partly filled comes back as a new row in place
        // of the old one. The gaps must arrive in time order.
        rows.push_back({{gap.lastBefore, gap.firstAfter},
                        {archiveMinuteText(gap.lastBefore), archiveMinuteText(gap.firstAfter),
                         durationText(gap.minutes())},
                        {}});
    }
    return rows;
}

QStringList gapHeaders() {
    return {QStringLiteral("Ostatni przed"), QStringLiteral("Pierwszy po"),
            QStringLiteral("Przerwa")};
}

}  // namespace kalorvis
