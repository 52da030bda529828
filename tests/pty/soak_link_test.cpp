// A long run of the recorder link against the emulator on a real pseudo-
// terminal: thousands of live readings with a changing temperature, then
// hundreds of log downloads, each checked. The counts can be raised for a
// longer soak with KALORVIS_SOAK_EXCHANGES and KALORVIS_SOAK_DOWNLOADS
// (scripts/soak.sh); memory use is printed before and after.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "device/reading_display.h"
#include "tests/soak/emulator_rig.h"

namespace kalorvis {
namespace {

using std::chrono::milliseconds;
using testing_support::EmulatorRig;
using testing_support::waitUntil;

int countFromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return fallback;
    return std::max(1, std::atoi(value));
}

// Resident and peak resident memory of this process, from /proc.
std::string memoryLine() {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string result;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0 || line.rfind("VmHWM:", 0) == 0) {
            result += line + "  ";
        }
    }
    return result;
}

// A temperature for exchange i that walks the whole word range, TAB bytes
// (265 is 09 01) and the acknowledgement's value included.
std::int16_t temperatureFor(int i) {
    switch (i % 7) {
        case 0:
            return 265;
        case 1:
            return 3;
        case 2:
            return static_cast<std::int16_t>(-32768 + i % 97);
        default:
            return static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
    }
}

emu::EmulatorOptions soakOptions() {
    emu::EmulatorOptions options;
    options.paced = false;
    // Byte 9 in the month, the day, the hour and in samples, so that the
    // received-flag event comes early in every transfer.
    options.logStart = {9, 9, 9, 0};
    for (int k = 0; k < 144; ++k) {
        options.samples.push_back(static_cast<std::int16_t>(k % 3 == 0 ? 265 : 200 - k));
    }
    return options;
}

TEST(SoakLink, ThousandsOfReadingsThenHundredsOfDownloadsStayExact) {
    const int exchanges = countFromEnvironment("KALORVIS_SOAK_EXCHANGES", 3000);
    const int downloads = countFromEnvironment("KALORVIS_SOAK_DOWNLOADS", 300);
    std::printf("memory at start:            %s\n", memoryLine().c_str());

    EmulatorRig rig(soakOptions());
    rig.formCreate();
    rig.completeExchange();
    ASSERT_TRUE(rig.state().DevicePresent);

    for (int i = 0; i < exchanges; ++i) {
        const std::int16_t word = temperatureFor(i);
        rig.emulator().setTemperatureTenths(word);
        rig.clickRead();
        rig.completeExchange();
        const auto view = rig.view();
        const std::string expected = readingDisplayText(wordToTemperature(word), ",");
        ASSERT_EQ(view.temperatureText.value_or(""), expected) << "exchange " << i;
        ASSERT_EQ(view.noticeCount, 0) << "exchange " << i;
        ASSERT_FALSE(rig.timer4Enabled());
        ASSERT_EQ(rig.timer4Interval(), 20);
    }
    const auto counters = rig.emulator().counters();
    EXPECT_EQ(counters.greetings, exchanges + 1);
    EXPECT_EQ(counters.measures, exchanges + 1);
    std::printf("memory after %5d readings: %s\n", exchanges, memoryLine().c_str());

    const auto report = rig.expectedReport();
    ASSERT_EQ(report.size(), 9u + 144u);
    for (int j = 0; j < downloads; ++j) {
        rig.clickDownload();
        ASSERT_TRUE(waitUntil([&] { return rig.view().reportReplaced == j + 1; }))
            << "download " << j;
        const auto view = rig.view();
        ASSERT_EQ(view.reportLines, report) << "download " << j;
        ASSERT_FALSE(view.busyVisible);
        ASSERT_FALSE(rig.downloadInProgress());
    }
    EXPECT_EQ(rig.emulator().counters().downloads, downloads);
    EXPECT_TRUE(rig.errors().empty());
    std::printf("memory after %5d downloads: %s\n", downloads, memoryLine().c_str());
}

}  // namespace
}  // namespace kalorvis
