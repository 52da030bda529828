/*
 * Puts figures, moments, durations and excursions into the Polish lines the archive window shows.
 * The model and report helpers format the numbers and times as std::string; the functions here
 * turn them into QString and add the labels. Nothing is kept between calls, and the decimal
 * separator is handed in with each one that prints a number with decimals.
 */
#include "app/archive/archive_texts.h"

#include <QDateTime>
#include <QStringList>

#include "model/tenths.h"
#include "model/terms.h"
#include "model/wall_time.h"
#include "report/chart_data.h"

namespace kalorvis {

namespace {

// The size is passed along because a string_view need not end in a null character.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString archiveMinuteText(WallMinute minute) {
    return QString::fromStdString(listTimeText(timeAtMinutes(minute)));
}

// QDateTime turns the seconds into this computer's local time; the seconds within the minute are
// dropped, so the text has the same form as a WallMinute's.
QString archiveUtcText(std::int64_t secondsUtc) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsUtc);
    const QDate date = local.date();
    const QTime time = local.time();
    return QString::fromStdString(
        listTimeText({date.year(), date.month(), date.day(), time.hour(), time.minute()}));
}

QString tenthsDegreesText(std::int64_t tenths, const std::string& decimalSeparator) {
    return QString::fromStdString(degreesTextOfTenths(tenths, decimalSeparator));
}

QString durationText(std::int64_t minutes) {
    return QString::fromStdString(durationInWords(minutes));
}

QString figuresText(const PeriodFigures& f, const std::string& decimalSeparator, WallMinute to,
                    std::optional<std::int64_t> liveWatch) {
    // Without samples there is no first or last minute. This return is what makes reading *f.first
    // and *f.last below valid.
    if (f.samples == 0 || !f.first || !f.last) {
        return fromUtf8(terms::kSamples) + QStringLiteral(": 0\n") +
               fromUtf8(terms::kNoSamplesInPeriod);
    }
    // A period can hold samples and yet no temperature. Then lowest, highest, mean and MKT show a
    // dash, while the counts and the first and last minute are still given.
    const bool any = f.temperatures() > 0;
    const QString none = QStringLiteral("\u2014");
    const auto degrees = [&](std::int64_t tenths) {
        return any ? tenthsDegreesText(tenths, decimalSeparator) : none;
    };
    const auto at = [&](std::int64_t tenths, WallMinute minute) {
        return any ? QStringLiteral("%1 (%2)").arg(degrees(tenths), archiveMinuteText(minute))
                   : none;
    };
    QStringList lines;
    lines << fromUtf8(terms::kSamples) + QStringLiteral(": %1").arg(f.samples)
          << QStringLiteral("Od: %1").arg(archiveMinuteText(*f.first))
          << QStringLiteral("Do: %1").arg(archiveMinuteText(*f.last))
          << fromUtf8(terms::kLowest) + QStringLiteral(": ") + at(f.minTenths, f.minAt)
          << fromUtf8(terms::kHighest) + QStringLiteral(": ") + at(f.maxTenths, f.maxAt)
          << fromUtf8(terms::kMean) + QStringLiteral(": ") + degrees(f.meanTenths)
          << QStringLiteral("MKT: %1").arg(
                 any ? QString::fromStdString(mktText(f.mktCelsius, decimalSeparator)) +
                           QStringLiteral(" \u00B0C")
                     : none)
          << QStringLiteral("Przerwy: %1").arg(f.gaps.size())
          << QStringLiteral("Pokrycie: %1")
                 .arg(f.coverageHundredths ? QString::fromStdString(coverageText(
                                                 *f.coverageHundredths, decimalSeparator)) +
                                                 QStringLiteral(" %")
                                           : none);
    if (liveWatch) lines << QString::fromStdString(liveWatchText(*liveWatch, decimalSeparator));
    // The figures may stop before the period asked for does; this line then names the minute they
    // were counted to.
    if (!f.span.empty() && f.span.to < to) {
        lines << fromUtf8(kCountedUntilLabel) + QStringLiteral(": ") + archiveMinuteText(f.span.to);
    }
    lines << fromUtf8(kOutOfRangeLabel) + QStringLiteral(": %1").arg(f.outOfRange.size());
    // The first few by time and value; the PDF report lists them all.
    constexpr std::size_t kListedOutOfRange = 3;
    for (std::size_t i = 0; i < f.outOfRange.size() && i < kListedOutOfRange; ++i) {
        lines << QStringLiteral("  %1: %2")
                     .arg(archiveMinuteText(f.outOfRange[i].minute),
                          tenthsDegreesText(f.outOfRange[i].tenths, decimalSeparator));
    }
    // With five samples out of range three are listed and the dots follow; with exactly three
    // there are no dots.
    if (f.outOfRange.size() > kListedOutOfRange) lines << QStringLiteral("  \u2026");
    return lines.join(QLatin1Char('\n'));
}

// The limit printed is the one kept in the excursion, not one looked up now.
QString excursionKindText(const Excursion& excursion, const std::string& decimalSeparator) {
    return (excursion.above ? QStringLiteral("powyżej ") : QStringLiteral("poniżej ")) +
           tenthsDegreesText(excursion.limitTenths, decimalSeparator);
}

}  // namespace kalorvis
