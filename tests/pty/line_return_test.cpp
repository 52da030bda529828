// The recorder taken away and brought back at the same port name (a link,
// as udev keeps for a USB adapter), with the real serial line: the program
// is not restarted, each request tries the port once, and the error box
// comes once per outage for cyclic ticks.
#include <gtest/gtest.h>

#include "tests/soak/emulator_rig.h"

namespace kalorvis {
namespace {

using emu::EmulatorOptions;
using std::chrono::milliseconds;
using testing_support::EmulatorRig;

const std::string kPortGone = "Unable to open com port (win error code: 2)";

EmulatorOptions recorderAt(std::int16_t tenths) {
    EmulatorOptions options;
    options.temperatureTenths = tenths;
    options.paced = false;
    return options;
}

TEST(LineReturn, RecorderBackOnTheSameLinkIsReadWithoutRestart) {
    EmulatorRig rig(recorderAt(215));
    rig.formCreate();
    rig.completeExchange();
    ASSERT_EQ(rig.view().temperatureText, " T: 21,5 C");

    // Away: a click gets the box; cyclic ticks try once each, quietly.
    rig.pullCable();
    ASSERT_TRUE(rig.waitForLineFailure());
    rig.clickRead();
    rig.clickCyclic();
    for (int tick = 0; tick < 5; ++tick) {
        rig.tick2();
        rig.completeExchange(milliseconds(50));
    }
    EXPECT_EQ(rig.errors(), std::vector<std::string>{kPortGone});
    EXPECT_FALSE(rig.timer4Enabled());

    // Back with another temperature: the next tick reads it.
    rig.plugIn(recorderAt(-53));
    rig.tick2();
    rig.completeExchange();
    EXPECT_EQ(rig.view().temperatureText, " T: -5,3 C");
    EXPECT_EQ(rig.emulator().counters().greetings, 1);

    // Away again: a reading was in between, so a tick shows its box once more.
    rig.pullCable();
    ASSERT_TRUE(rig.waitForLineFailure());
    rig.tick2();
    rig.tick2();
    EXPECT_EQ(rig.errors(), (std::vector<std::string>{kPortGone, kPortGone}));

    // And back once more, now for a download.
    auto withLog = recorderAt(100);
    withLog.logStart = {3, 15, 14, 40};
    withLog.samples = {227, 226, 265};
    rig.plugIn(withLog);
    rig.tick2();
    rig.completeExchange();
    EXPECT_EQ(rig.view().temperatureText, " T: 10 C");
    rig.clickDownload();
    ASSERT_TRUE(testing_support::waitUntil([&] { return rig.state().LogReady; }));
    EXPECT_EQ(rig.view().reportLines,
              testing_support::expectedReport(withLog, rig.clockNow(), rig.locale()));
    EXPECT_FALSE(rig.view().busyVisible);
    EXPECT_EQ(rig.errors().size(), 2u);
    EXPECT_EQ(rig.view().noticeCount, 0);
}

}  // namespace
}  // namespace kalorvis
