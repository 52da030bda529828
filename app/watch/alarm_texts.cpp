/*
 * Converts the shared alarm wording from standard strings to Qt strings for display, and puts
 * together the text of a room's limits itself.
 */
#include "app/watch/alarm_texts.h"

#include <QStringList>

#include "model/tenths.h"
#include "watch/alarm_texts.h"

namespace kalorvis {

// The words are watch/'s, shared with the service's log; here they become Qt's.

QString watchedPlace(const std::string& siteName, const std::string& roomName) {
    return QString::fromStdString(alarmPlace(siteName, roomName));
}

QString limitsRangeText(const Limits& limits, const std::string& separator) {
    if (!limits.any()) return QStringLiteral("nie ustawiono");
    // Joining a list puts the space only between two sides, so an upper limit of 80 tenths alone
    // gives just the "do" part with no stray blank.
    QStringList sides;
    if (limits.lowerTenths)
        sides << QStringLiteral("od ") +
                     QString::fromStdString(degreesTextOfTenths(*limits.lowerTenths, separator));
    if (limits.upperTenths)
        sides << QStringLiteral("do ") +
                     QString::fromStdString(degreesTextOfTenths(*limits.upperTenths, separator));
    return sides.join(QLatin1Char(' '));
}

QString momentText(std::int64_t utc, std::int64_t todayUtc) {
    return QString::fromStdString(alarmMoment(utc, todayUtc));
}

AlarmTexts alarmTexts(const AlarmEvent& event, const QString& place,
                      const std::string& decimalSeparator, std::optional<std::int64_t> readUtc) {
    // Qt's standard string conversions use UTF-8 in both directions, so Polish letters in the
    // place reach the message intact.
    const AlarmMessage message =
        alarmMessage(event, place.toStdString(), decimalSeparator, readUtc);
    return {QString::fromStdString(message.summary), QString::fromStdString(message.body)};
}

}  // namespace kalorvis
