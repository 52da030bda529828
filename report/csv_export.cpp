#include "report/csv_export.h"

#include <cstdio>

#include "model/wall_time.h"
#include "report/report_file.h"

namespace kalorvis {

namespace {

constexpr std::string_view kHeader = "time,temperature_c";
constexpr std::string_view kRecordEnd = "\r\n";

std::string isoTime(const SampleTime& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return buffer;
}

}  // namespace

std::string csvText(std::span<const DatedSample> samples) {
    std::string text;
    // "2026-03-09T09:40,-12.5\r\n" is 24 bytes.
    text.reserve(kHeader.size() + kRecordEnd.size() + samples.size() * 24);
    text += kHeader;
    text += kRecordEnd;
    for (const DatedSample& sample : samples) {
        text += isoTime(sample.time);
        text += ',';
        text += temperatureText(sample.temperature, ".");
        text += kRecordEnd;
    }
    return text;
}

void saveCsvFile(const std::string& path, std::span<const DatedSample> samples) {
    writeWholeFileOrThrow(path, csvText(samples));
}

}  // namespace kalorvis
