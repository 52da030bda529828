/*
 * Builds the CSV text of the samples in memory and then writes it in a single call. The two forms
 * share one loop and differ only in the values rulesOf returns, so a change to a form belongs
 * there.
 */
#include "report/csv_export.h"

#include <cstdio>

#include "model/wall_time.h"
#include "report/report_file.h"

namespace kalorvis {

namespace {

constexpr std::string_view kRecordEnd = "\r\n";

// What sets the two forms apart.
struct FormRules {
    std::string_view start;  // before the header
    std::string_view header;
    char dateTimeSeparator;
    char fieldSeparator;
    const char* decimalSeparator;
};

// No field is ever quoted, so the decimal separator must differ from the field separator: the form
// with decimal commas separates fields with semicolons.
FormRules rulesOf(CsvForm form) {
    if (form == CsvForm::PolishSpreadsheet) {
        return {"\xEF\xBB\xBF", "Czas;Temperatura (°C)", ' ', ';', ","};
    }
    return {"", "time,temperature_c", 'T', ',', "."};
}

// Zero padding gives each part a fixed width, so the texts sort by time.
std::string isoTime(const SampleTime& t, char separator) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d%c%02d:%02d", t.year, t.month, t.day,
                  separator, t.hour, t.minute);
    return buffer;
}

}  // namespace

std::string csvText(std::span<const DatedSample> samples, CsvForm form) {
    const FormRules rules = rulesOf(form);
    std::string text;
    // "2026-03-09T09:40,-12.5\r\n" is 24 bytes.
    text.reserve(rules.start.size() + rules.header.size() + kRecordEnd.size() +
                 samples.size() * 24);
    text += rules.start;
    text += rules.header;
    text += kRecordEnd;
    // Without samples the text is just the header record.
    for (const DatedSample& sample : samples) {
        text += isoTime(sample.time, rules.dateTimeSeparator);
        text += rules.fieldSeparator;
        text += temperatureText(sample.temperature, rules.decimalSeparator);
        text += kRecordEnd;
    }
    return text;
}

void saveCsvFile(const std::string& path, std::span<const DatedSample> samples, CsvForm form) {
    writeWholeFileOrThrow(path, csvText(samples, form));
}

}  // namespace kalorvis
