// The recorder's clock against the computer's at a download: what is told,
// and how far ahead the memory's estimate counts.

#include <gtest/gtest.h>

#include "watch/recorder_clock.h"

namespace kalorvis {
namespace {

TEST(RecorderClock, ADifferenceOverFifteenMinutesIsToldEitherWay) {
    constexpr std::int64_t at = 1'000'000;
    constexpr std::int64_t minute = 60;
    struct Row {
        std::int64_t newest;
        std::int64_t ahead;
        const char* told;  // a part of the sentence; nullptr: nothing told
    };
    const Row rows[] = {
        {at - 9 * minute, 0, nullptr},  // in step: the last sample is up to 10 min old
        {at + 5 * minute, 0, nullptr},
        {at + 15 * minute, 15 * minute, nullptr},
        {at + 16 * minute, 16 * minute, "spieszy się o 16 min"},
        {at + 125 * minute, 125 * minute, "spieszy się o 2 h 5 min"},
        {at - 25 * minute, 0, nullptr},
        {at - 26 * minute, 0, "jest o 26 min starsza niż pobranie"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.newest - at);
        EXPECT_EQ(recorderAheadSeconds(row.newest, at), row.ahead);
        const auto text = recorderClockText("Chłodnia 1", row.newest, at);
        if (!row.told) {
            EXPECT_FALSE(text.has_value()) << *text;
        } else {
            ASSERT_TRUE(text.has_value());
            EXPECT_NE(text->find(row.told), std::string::npos) << *text;
            EXPECT_NE(text->find("„Chłodnia 1”"), std::string::npos) << *text;
        }
    }
}

}  // namespace
}  // namespace kalorvis
