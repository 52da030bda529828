#include "app/watch/alarm_texts.h"

#include <QStringList>
#include <ctime>

#include "app/watch/tray_icon.h"
#include "model/tenths.h"
#include "model/terms.h"

namespace kalorvis {

namespace {

std::tm localTime(std::int64_t utc) {
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

QString two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString degreesOrUnknown(const std::optional<std::int32_t>& tenths, const std::string& separator) {
    return tenths ? QString::fromStdString(degreesTextOfTenths(*tenths, separator))
                  : QStringLiteral("?");
}

// A reading older than this is given its time beside it.
constexpr std::int64_t kOldReadingSeconds = 60;

// "9,5 °C", or "9,5 °C (odczyt z 09:10)" when it was read well before the event.
QString readingText(const AlarmEvent& event, const std::string& separator,
                    std::optional<std::int64_t> readUtc) {
    QString text = degreesOrUnknown(event.tenths, separator);
    if (event.tenths && readUtc && event.atUtc - *readUtc >= kOldReadingSeconds)
        text += QStringLiteral(" (odczyt z ") + momentText(*readUtc, event.atUtc) + ')';
    return text;
}

}  // namespace

QString watchedPlace(const std::string& siteName, const std::string& roomName) {
    const QString site = QString::fromStdString(siteName).trimmed();
    const QString room = QString::fromStdString(roomName).trimmed();
    if (!room.isEmpty() && !site.isEmpty()) return room + QStringLiteral(" (") + site + ')';
    if (!room.isEmpty()) return room;
    if (!site.isEmpty()) return site;
    return QStringLiteral("Kalorvis");
}

QString limitsRangeText(const Limits& limits, const std::string& separator) {
    if (!limits.any()) return QStringLiteral("nie ustawiono");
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
    const std::tm t = localTime(utc);
    const std::tm today = localTime(todayUtc);
    const QString time = two(t.tm_hour) + ':' + two(t.tm_min);
    if (t.tm_year == today.tm_year && t.tm_yday == today.tm_yday) return time;
    return two(t.tm_mday) + '.' + two(t.tm_mon + 1) + '.' + QString::number(t.tm_year + 1900) +
           ' ' + time;
}

AlarmTexts alarmTexts(const AlarmEvent& event, const QString& place,
                      const std::string& decimalSeparator, std::optional<std::int64_t> readUtc) {
    const QString since = momentText(event.sinceUtc, event.atUtc);
    const QString now = readingText(event, decimalSeparator, readUtc);
    const QString limit = degreesOrUnknown(event.limitTenths, decimalSeparator);
    const QString side = QString::fromUtf8(event.above ? terms::kAboveUpper : terms::kBelowLower);
    switch (event.kind) {
        case AlarmEvent::Kind::Start:
            return {QStringLiteral("Alarm temperatury: ") + place,
                    QStringLiteral("%1: %2, %3 %4 od %5.").arg(place, now, side, limit, since)};
        case AlarmEvent::Kind::Reminder:
            return {QStringLiteral("Alarm temperatury trwa: ") + place,
                    QStringLiteral("%1: %2, %3 %4 od %5.").arg(place, now, side, limit, since)};
        case AlarmEvent::Kind::End: {
            const QString extreme = degreesOrUnknown(event.extremeTenths, decimalSeparator);
            const QString extremeWord =
                event.above ? QStringLiteral("najwyżej") : QStringLiteral("najniżej");
            const QString back =
                QString::fromUtf8(event.above ? terms::kBackBelowUpper : terms::kBackAboveLower);
            return {QStringLiteral("Koniec alarmu temperatury: ") + place,
                    QStringLiteral("%1: %2, %3 %4. Przekroczenie od %5 do %6, %7 %8.")
                        .arg(place, now, back, limit, since, momentText(event.atUtc, event.atUtc),
                             extremeWord, extreme)};
        }
        case AlarmEvent::Kind::Silent:
            return {QStringLiteral("Brak odczytu: ") + place,
                    QStringLiteral("%1: rejestrator nie odpowiada od %2.").arg(place, since)};
        case AlarmEvent::Kind::SilentEnd:
            return {QStringLiteral("Odczyt wrócił: ") + place,
                    QStringLiteral("%1: rejestrator odpowiada znowu (%2). Brak odczytu od %3 do "
                                   "%4.")
                        .arg(place, now, since, momentText(event.atUtc, event.atUtc))};
    }
    return {};
}

}  // namespace kalorvis
