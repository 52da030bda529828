/*
 * Turns the two sources of samples, a recorder transfer and a report file's bytes, into the same
 * minute and tenths form. A transfer gives one start time without a year, so the year comes from
 * the download's date and each sample's time from its position. A report's rows carry their own
 * times, so they are converted one by one.
 */
#include "archive/sample_dating.h"

#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/cp1250.h"
#include "report/line_breaks.h"
#include "report/log_start_year.h"
#include "report/report_reader.h"

namespace kalorvis {
namespace {

constexpr WallMinute kMinutesPerSample = 10;

}  // namespace

std::optional<std::vector<ArchivedSample>> datedTransferSamples(const LogTransfer& transfer,
                                                                const DownloadContext& context) {
    LocalDateTime downloaded;
    downloaded.year = context.localYear;
    downloaded.month = context.localMonth;
    downloaded.day = context.localDay;
    const int year = logStartYear(transfer.month, transfer.day, downloaded);
    // Checked before any minute is computed: one bad start field would misdate every sample, so
    // the whole transfer is refused.
    if (!isCalendarDate(year, transfer.month, transfer.day) || transfer.hour > 23 ||
        transfer.minute > 59) {
        return std::nullopt;
    }
    const WallMinute start = minutesSinceEpoch(
        SampleTime{year, transfer.month, transfer.day, transfer.hour, transfer.minute});
    std::vector<ArchivedSample> samples;
    samples.reserve(transfer.samples.size());
    for (std::size_t i = 0; i < transfer.samples.size(); ++i) {
        // Counting in minutes carries over midnight: with a start at 23:50, sample 2 falls at
        // 00:10 the next day.
        samples.push_back({start + kMinutesPerSample * WallMinute(i), transfer.samples[i]});
    }
    return samples;
}

std::vector<ArchivedSample> reportFileSamples(std::string_view fileBytes) {
    // The text ends at the first zero byte, and line breaks are unified while it is still in its
    // original encoding.
    const std::string text = cp1250ToUtf8(normaliseLineBreaks(untilZeroByte(fileBytes)));
    std::vector<ArchivedSample> samples;
    for (const DatedSample& row : readLogReport(text, ",")) {
        samples.push_back({minutesSinceEpoch(row.time), roundedTenths(row.temperature)});
    }
    return samples;
}

}  // namespace kalorvis
