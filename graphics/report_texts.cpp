/*
 * Builds the report's Polish phrases as UTF-8 strings, keeping no state between calls. Times,
 * degrees, MKT, coverage and durations are formatted by the archive and model helpers, so here
 * only units and fixed wording are added. The small texts feed the larger ones: the minute text
 * makes the period text, which the no-samples message quotes, and the degrees text fills the
 * limits of an acknowledgement.
 */
#include "graphics/report_texts.h"

#include <cstdio>

#include "archive/analysis.h"
#include "model/tenths.h"
#include "model/terms.h"
#include "model/wall_time.h"

namespace kalorvis {

std::string reportDateText(int year, int month, int day) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day, month, year);
    return buffer;
}

std::string reportMinuteText(WallMinute minute) {
    // The archive window's lists give a moment the same way.
    return listTimeText(timeAtMinutes(minute));
}

std::string reportPeriodText(WallMinute from, WallMinute to) {
    return reportMinuteText(from) + " \u2013 " + reportMinuteText(to);
}

std::string reportDegreesText(std::int64_t tenths, std::string_view decimalSeparator) {
    return degreesTextOfTenths(tenths, decimalSeparator);
}

std::string reportMktText(double degrees, std::string_view decimalSeparator) {
    // mktText gives the bare number, so the unit is added here; degreesTextOfTenths brings its
    // own.
    return mktText(degrees, decimalSeparator) + " \u00B0C";
}

std::string reportCoverageText(std::int64_t hundredths, std::string_view decimalSeparator) {
    return coverageText(hundredths, decimalSeparator) + " %";
}

std::string reportDurationText(std::int64_t minutes) {
    return durationInWords(minutes);
}

std::string reportNoSamplesMessage(WallMinute from, WallMinute to) {
    return "Archiwum nie ma \u017Cadnego pomiaru z okresu " + reportPeriodText(from, to) +
           ". Raport nie zosta\u0142 utworzony.";
}

std::string excursionBeyondPeriodMark() {
    return "poza okresem";
}

std::string acknowledgementCorrectedMark(std::size_t entries) {
    return "poprawione (wpisów: " + std::to_string(entries) + ")";
}

std::string acknowledgementLimitsText(const Acknowledgement& entry,
                                      std::string_view decimalSeparator) {
    // Tested first: without excursionEnd the limits were not recorded, and their absence must not
    // read as "brak", which says that none was set.
    if (!entry.excursionEnd) return "granice przy wpisie nieznane";
    std::string text = "granice przy wpisie:";
    // Each part brings its own leading space, so one limit alone reads well: only an upper one of
    // 80 tenths gives "granice przy wpisie: do 8,0 °C".
    if (entry.lowerTenths) text += " od " + reportDegreesText(*entry.lowerTenths, decimalSeparator);
    if (entry.upperTenths) text += " do " + reportDegreesText(*entry.upperTenths, decimalSeparator);
    if (!entry.lowerTenths && !entry.upperTenths) text += " brak";
    return text;
}

std::string unmatchedAcknowledgementsTitle() {
    return "Potwierdzenia bez pasującego przekroczenia";
}

std::string excursionsNotJudgedText() {
    return "Nie ustawiono granic temperatury: przekroczeń nie oceniano.";
}

std::string excursionsNotJudgedMark() {
    return "nie oceniano";
}

std::string settingsProblemsTitle() {
    return "Uwagi do pliku ustawień:";
}

}  // namespace kalorvis
