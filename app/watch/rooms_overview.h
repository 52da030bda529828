#pragma once

#include <QWidget>
#include <cstdint>
#include <span>
#include <string>

#include "watch/room_status.h"

class QTableWidget;

namespace kalorvis {

// The texts of one row of "Pomieszczenia", in column order.
struct RoomRowTexts {
    QString name;
    QString reading;
    QString readAt;
    QString limits;
    QString state;
    QString lastDownload;
    QString memoryLeft;
};
RoomRowTexts roomRowTexts(const RoomStatus& room, std::int64_t nowUtc,
                          const std::string& decimalSeparator);

// "Pomieszczenia": one row per room of the site, with its latest reading and
// when it came, its limits, its state in words and in colour, its last
// download and the hours left before its recorder's memory is full. A
// double-click on a row asks for that room in the main window.
class RoomsOverview final : public QWidget {
    Q_OBJECT
  public:
    explicit RoomsOverview(std::string decimalSeparator, QWidget* parent = nullptr);

    // The rows as they stand now; rows are kept and only their texts change.
    void showRooms(std::span<const RoomStatus> rooms, std::int64_t nowUtc);
    QTableWidget& table() { return *table_; }

    // The colour of a state, one per condition.
    static QColor conditionColour(RoomCondition condition);

  signals:
    void roomChosen(int index);

  private:
    std::string separator_;
    QTableWidget* table_ = nullptr;
};

}  // namespace kalorvis
