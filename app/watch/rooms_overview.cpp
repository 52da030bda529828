/*
 * Turns the status of each room into a row of a read-only table and repaints that table in place
 * each time showRooms is called. roomRowTexts makes the texts without touching a widget,
 * conditionColour gives the colour of the state cell, and showRooms writes both where they differ
 * from what is shown. Rows stand in the order of the span given, so a row number is also the
 * room's index, and that index is what a double-click sends out through roomChosen.
 */
#include "app/watch/rooms_overview.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/watch/alarm_texts.h"
#include "model/tenths.h"

namespace kalorvis {

namespace {

// headers() and the cells array in showRooms follow this order by hand: a column added here must
// be added to both, at the same place. kColumns stays last, as it counts the others.
enum Column { kName, kReading, kReadAt, kLimits, kState, kDownload, kMemory, kColumns };

QStringList headers() {
    return {QStringLiteral("Pomieszczenie"),  QStringLiteral("Ostatni odczyt"),
            QStringLiteral("Czas odczytu"),   QStringLiteral("Granice"),
            QStringLiteral("Stan"),           QStringLiteral("Ostatnie pobranie"),
            QStringLiteral("Pamięć pełna za")};
}

}  // namespace

// A value the room has not got yet (no reading, no download) becomes a dash, so no cell of such a
// row looks forgotten. nowUtc is passed in, so that the moments of all the rows are told against
// the same now.
RoomRowTexts roomRowTexts(const RoomStatus& room, std::int64_t nowUtc,
                          const std::string& separator) {
    RoomRowTexts row;
    row.name = QString::fromStdString(room.name);
    row.reading = room.latestTenths
                      ? QString::fromStdString(degreesTextOfTenths(*room.latestTenths, separator))
                      : QStringLiteral("—");
    row.readAt = room.latestAtUtc ? momentText(*room.latestAtUtc, nowUtc) : QStringLiteral("—");
    row.limits = limitsRangeText(room.limits, separator);
    row.state = QString::fromStdString(roomConditionText(room));
    if (!room.watchedBy.empty())
        row.state += QStringLiteral(". ") + QString::fromStdString(room.watchedBy);
    row.lastDownload =
        room.lastDownloadUtc ? momentText(*room.lastDownloadUtc, nowUtc) : QStringLiteral("—");
    row.memoryLeft = QString::fromStdString(memoryLeftText(room.hoursUntilMemoryFull));
    return row;
}

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// a condition is added. NotWatched leaves the switch for the pale grey at the end.
QColor RoomsOverview::conditionColour(RoomCondition condition) {
    switch (condition) {
        case RoomCondition::InRange:
            return QColor(0xc8, 0xf0, 0xc8);
        case RoomCondition::Alarm:
            return QColor(0xff, 0x80, 0x80);
        case RoomCondition::Silent:
            return QColor(0xff, 0xd0, 0x80);
        case RoomCondition::PortMissing:
            return QColor(0xd0, 0xd0, 0xd0);
        case RoomCondition::NotWatched:
            break;
    }
    return QColor(0xee, 0xee, 0xee);
}

RoomsOverview::RoomsOverview(std::string decimalSeparator, QWidget* parent)
    : QWidget(parent), separator_(std::move(decimalSeparator)) {
    setObjectName(QStringLiteral("RoomsOverview"));
    setWindowTitle(QStringLiteral("Pomieszczenia"));
    setWindowFlag(Qt::Window);
    table_ = new QTableWidget(0, kColumns, this);
    table_->setObjectName(QStringLiteral("RoomsTable"));
    table_->setHorizontalHeaderLabels(headers());
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(table_);
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { emit roomChosen(row); });
    resize(820, 240);
}

void RoomsOverview::showRooms(std::span<const RoomStatus> rooms, std::int64_t nowUtc) {
    const int count = static_cast<int>(rooms.size());
    // True for fewer rooms as well as for more. While the count stays the same the columns are not
    // fitted again, so widths the user has dragged survive the next call.
    const bool grown = table_->rowCount() != count;
    if (grown) table_->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const RoomStatus& room = rooms[static_cast<std::size_t>(r)];
        const RoomRowTexts texts = roomRowTexts(room, nowUtc, separator_);
        const QString cells[kColumns] = {texts.name,      texts.reading, texts.readAt,
                                         texts.limits,    texts.state,   texts.lastDownload,
                                         texts.memoryLeft};
        for (int c = 0; c < kColumns; ++c) {
            QTableWidgetItem* item = table_->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(r, c, item);
            }
            if (item->text() != cells[c]) item->setText(cells[c]);
        }
        QTableWidgetItem* state = table_->item(r, kState);
        const QColor colour = conditionColour(room.condition);
        // A new item has no brush, whose colour reads as black and equals none of the state
        // colours, so its first pass sets one.
        if (state->background().color() != colour) state->setBackground(colour);
        state->setForeground(QColor(Qt::black));
    }
    if (grown) {
        // Fitted after the loop, since the widths come from the texts just written.
        table_->resizeColumnsToContents();
        // Wide enough for every column, as far as the screen allows.
        int width = 2 * table_->frameWidth() + 12;
        for (int c = 0; c < kColumns; ++c) width += table_->columnWidth(c);
        // The window is widened when needed, not narrowed, and its height is left alone.
        if (width > this->width()) resize(width, height());
    }
}

}  // namespace kalorvis
