// The no-device notice goes once the recorder answers again: it would
// otherwise stay up over good readings saying something no longer true.

#include <gtest/gtest.h>

#include "tests/support/link_harness.h"

namespace kalorvis {
namespace {

using testing_support::LinkHarness;

TEST(NoDeviceNotice, ShownWhileSilentAndHiddenByTheNextReading) {
    LinkHarness h;
    h.startAndSettle();
    ASSERT_TRUE(h.state.DevicePresent);
    EXPECT_FALSE(h.view.noticeVisible);

    // Cyclic reading on; the recorder stops answering for a moment.
    h.clickCyclic();
    h.recorder.present = false;
    h.time.advanceBy(4000 + 1000);
    EXPECT_TRUE(h.view.noticeVisible);
    EXPECT_FALSE(h.state.DevicePresent);
    // Still silent: the notice stays.
    h.time.advanceBy(4000);
    EXPECT_TRUE(h.view.noticeVisible);

    h.recorder.setTemperature(-53);
    h.recorder.present = true;
    h.time.advanceBy(4000);
    EXPECT_EQ(h.view.temperatureText, " T: -5,3 C");
    EXPECT_FALSE(h.view.noticeVisible);
    EXPECT_TRUE(h.state.DevicePresent);
    EXPECT_TRUE(h.errors.empty());
}

TEST(NoDeviceNotice, HiddenByAWholeDownload) {
    LinkHarness h;
    h.startAndSettle();
    ASSERT_TRUE(h.state.DevicePresent);
    h.view.noticeVisible = true;  // left up by an earlier silence
    h.clickDownload();
    h.time.advanceBy(1000);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_FALSE(h.view.noticeVisible);
}

}  // namespace
}  // namespace kalorvis
