// The recorder's link on the event loop of the program without a window,
// against the emulator on a pseudo-terminal: the line's monitor thread posts
// its received-flag events to the loop and waits for them, and cyclic
// readings and a quiet download come through as on Qt's loop.
#include <gtest/gtest.h>

#include "device/recorder_link.h"
#include "platform/clock.h"
#include "platform/com_port.h"
#include "platform/event_loop.h"
#include "tests/support/recording_view.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

struct LoopRig {
    explicit LoopRig(emu::EmulatorOptions options) : emulator(std::move(options)) {
        emulator.start();
        timer2.setTick([this] { link.Timer2Timer(); });
        timer4.setTick([this] { link.Timer4Timer(); });
        line.setRxFlagHandler([this] { link.ComPort1RxFlag(); });
    }
    ~LoopRig() { line.close(); }

    // Runs the loop until done holds, looked at after every event, or a
    // generous deadline has passed.
    bool runUntil(const std::function<bool()>& done) {
        LoopTimer look(loop, 10, [&] {
            if (done()) loop.quit();
        });
        LoopTimer deadline(loop, 30000, [&] { loop.quit(); });
        look.setEnabled(true);
        deadline.setEnabled(true);
        loop.run();
        return done();
    }

    emu::RecorderEmulator emulator;
    EventLoop loop;
    SystemClock clock;
    LocaleInfo locale = LocaleInfo::polish();
    testing_support::RecordingView view{clock, locale};
    DeviceState state;
    ComPort line{emulator.slavePath(), loop};
    LoopTimer timer2{loop, 200};
    LoopTimer timer4{loop, 30};
    RecorderLink link{state, line, timer2, timer4, view, view, clock, locale};
};

emu::EmulatorOptions recorder() {
    emu::EmulatorOptions options;
    options.temperatureTenths = -183;
    options.samples = {50, 55, 60, 65};
    options.paced = true;
    return options;
}

TEST(LinkOnTheEventLoop, CyclicReadingsAndAQuietDownloadComeThrough) {
    LoopRig rig(recorder());
    rig.link.FormCreate();
    rig.link.BitBtn8Click();
    ASSERT_TRUE(rig.runUntil([&] { return rig.view.readings.size() >= 2; }));
    EXPECT_EQ(rig.view.readings.back(), -183 * kTenThousandthsPerTenth);

    EXPECT_TRUE(rig.link.fetchLogQuietly());
    ASSERT_TRUE(rig.runUntil([&] { return !rig.view.arrivals.empty(); }))
        << "failures: " << rig.view.quietFailures.size();
    EXPECT_TRUE(rig.view.arrivals.front().quiet);
    EXPECT_EQ(rig.view.arrivals.front().transfer.samples,
              (std::vector<std::int16_t>{50, 55, 60, 65}));

    // Cyclic reading resumes after the download.
    const std::size_t before = rig.view.readings.size();
    ASSERT_TRUE(rig.runUntil([&] { return rig.view.readings.size() > before; }));
    EXPECT_TRUE(rig.view.quietFailures.empty());
}

}  // namespace
}  // namespace kalorvis
