#include "app/archive/archive_texts.h"

#include <QStringList>
#include <cmath>

#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/chart_data.h"

namespace kalorvis {

namespace {

QString daysWord(std::int64_t days) {
    return days == 1 ? QStringLiteral("dzień") : QStringLiteral("dni");
}

// One decimal with the locale's separator: "4,3".
QString oneDecimal(double value, const std::string& decimalSeparator) {
    QString text = QString::number(value, 'f', 1);
    text.replace(QLatin1Char('.'), QString::fromStdString(decimalSeparator));
    return text;
}

}  // namespace

QString archiveMinuteText(WallMinute minute) {
    return QString::fromStdString(sampleTimeText(timeAtMinutes(minute)));
}

QString tenthsDegreesText(std::int64_t tenths, const std::string& decimalSeparator) {
    return QString::fromStdString(degreesTextOfTenths(tenths, decimalSeparator));
}

QString durationText(std::int64_t minutes) {
    const std::int64_t days = minutes / kMinutesPerDay;
    const std::int64_t hours = minutes % kMinutesPerDay / kMinutesPerHour;
    const std::int64_t rest = minutes % kMinutesPerHour;
    QStringList parts;
    if (days > 0) parts << QStringLiteral("%1 %2").arg(days).arg(daysWord(days));
    if (hours > 0) parts << QStringLiteral("%1 h").arg(hours);
    if (rest > 0 || parts.isEmpty()) parts << QStringLiteral("%1 min").arg(rest);
    return parts.join(QLatin1Char(' '));
}

QString figuresText(const PeriodFigures& f, const std::string& decimalSeparator) {
    if (f.samples == 0 || !f.first || !f.last) {
        return QStringLiteral("Pomiary: 0\nW tym okresie nie ma pomiarów.");
    }
    const auto degrees = [&](std::int64_t tenths) {
        return tenthsDegreesText(tenths, decimalSeparator);
    };
    QStringList lines;
    lines << QStringLiteral("Pomiary: %1").arg(f.samples)
          << QStringLiteral("Od: %1").arg(archiveMinuteText(*f.first))
          << QStringLiteral("Do: %1").arg(archiveMinuteText(*f.last))
          << QStringLiteral("Minimalna: %1 (%2)")
                 .arg(degrees(f.minTenths), archiveMinuteText(f.minAt))
          << QStringLiteral("Maksymalna: %1 (%2)")
                 .arg(degrees(f.maxTenths), archiveMinuteText(f.maxAt))
          << QStringLiteral("Średnia: %1").arg(degrees(f.meanTenths))
          << QStringLiteral("MKT: %1 \u00B0C").arg(oneDecimal(f.mktCelsius, decimalSeparator))
          << QStringLiteral("Przerwy: %1").arg(f.gaps)
          << QStringLiteral("Pokrycie: %1 %").arg(oneDecimal(f.coveragePercent, decimalSeparator));
    return lines.join(QLatin1Char('\n'));
}

QString excursionKindText(const Excursion& excursion, const std::string& decimalSeparator) {
    return (excursion.above ? QStringLiteral("powyżej ") : QStringLiteral("poniżej ")) +
           tenthsDegreesText(excursion.limitTenths, decimalSeparator);
}

}  // namespace kalorvis
