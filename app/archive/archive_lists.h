#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_types.h"
#include "watch/acknowledged_excursions.h"
#include "watch/excursions.h"

namespace kalorvis {

// The archive window's lists as item models over the archive's data, shown
// by views. A list is given all its rows again on each refresh, but only what
// differs reaches the view: rows are matched by a key that grows down the
// list, so a row that stays keeps its place, its selection and the view's
// scroll position; new rows are inserted and vanished ones removed.
//
// A row may have rows below it (an excursion's acknowledgements).
class ArchiveListModel : public QAbstractItemModel {
  public:
    using Key = std::pair<std::int64_t, std::int64_t>;
    struct Row {
        Key key;
        QStringList cells;
        std::vector<QStringList> below;  // rows below this one, their cells
    };

    ArchiveListModel(QStringList headers, QObject* parent);
    ~ArchiveListModel() override;

    // The list's rows in its order (ascending key).
    void setRows(std::vector<Row> rows);
    const Row& row(int index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    struct Node {
        Row row;
        int position = 0;
    };
    void renumber(std::size_t from);

    QStringList headers_;
    std::vector<std::unique_ptr<Node>> rows_;
};

// The rows of the lists, from the archive's data.

// The excursions, each with its acknowledgements below it (every entry, oldest
// first: a correction never hides the first) and the latest in its last column,
// an end beyond the period marked; then the entries that belong to none.
std::vector<ArchiveListModel::Row> excursionRows(const ExcursionListing& listing,
                                                 const std::string& decimalSeparator);
QStringList excursionHeaders();

// The downloads, newest first, then the imported files, newest first.
std::vector<ArchiveListModel::Row> sourceRows(const std::vector<DownloadRecord>& downloads,
                                              const std::vector<ImportRecord>& imports);
QStringList sourceHeaders();

// The gaps in time order.
std::vector<ArchiveListModel::Row> gapRows(const std::vector<Gap>& gaps);
QStringList gapHeaders();

}  // namespace kalorvis
