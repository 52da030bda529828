/*
 * Compares the newest sample's wall time with the download's, and answers either as a number or as
 * a sentence for the user. Both functions take sample minus download, so a positive difference
 * means the recorder is ahead. Their thresholds differ: a lead of 720 s is returned as a number
 * but gives no sentence.
 */
#include "watch/recorder_clock.h"

#include "archive/analysis.h"

namespace kalorvis {

namespace {
constexpr std::int64_t kSampleSeconds = 10 * 60;
constexpr std::int64_t kSecondsPerMinute = 60;
}  // namespace

std::int64_t recorderAheadSeconds(std::int64_t newestSampleWallSeconds,
                                  std::int64_t downloadWallSeconds) {
    const std::int64_t ahead = newestSampleWallSeconds - downloadWallSeconds;
    // The newest sample may be the one being written: not yet a difference.
    return ahead > kSampleSeconds ? ahead : 0;
}

std::optional<std::string> recorderClockText(const std::string& room,
                                             std::int64_t newestSampleWallSeconds,
                                             std::int64_t downloadWallSeconds) {
    const std::int64_t difference = newestSampleWallSeconds - downloadWallSeconds;
    const std::string whose =
        room.empty() ? "Zegar rejestratora" : "Zegar rejestratora „" + room + "”";
    if (difference > kClockDifferenceSeconds)
        return whose + " spieszy się o " + durationInWords(difference / kSecondsPerMinute) +
               " względem zegara komputera: jego próbki mają czas z przyszłości. Ustaw zegar "
               "rejestratora.";
    // Behind is allowed one sample interval more, since the newest sample may be that old at an
    // ordinary download: 1500 s gives no text, 1560 s is told as 26 minutes.
    if (-difference > kClockDifferenceSeconds + kSampleSeconds)
        return "Najnowsza próbka z rejestratora" +
               (room.empty() ? std::string() : " „" + room + "”") + " jest o " +
               durationInWords(-difference / kSecondsPerMinute) +
               " starsza niż pobranie: zegar rejestratora się spóźnia albo rejestrator przestał "
               "zapisywać.";
    return std::nullopt;
}

}  // namespace kalorvis
