#pragma once

#include <functional>
#include <string>
#include <vector>

#include "device/recorder_link.h"
#include "device/timing.h"
#include "model/device_state.h"
#include "platform/locale_info.h"
#include "tests/support/fake_recorder.h"
#include "tests/support/fake_serial_line.h"
#include "tests/support/recording_view.h"
#include "tests/support/virtual_time.h"

namespace kalorvis::testing_support {

// A RecorderLink wired as the main window wires it, on virtual time, with a
// fake recorder on the line. Errors that escape a handler are collected the
// way the error box would show them, and the program goes on.
struct LinkHarness {
    LinkHarness();

    // Runs a handler as the event loop would: a ComError goes to `errors`.
    void run(const std::function<void()>& handler);
    void start() {
        run([this] { link.FormCreate(); });
    }
    void clickRead() {
        run([this] { link.BitBtn1Click(); });
    }
    void clickCyclic() {
        run([this] { link.BitBtn8Click(); });
    }
    void clickDownload() {
        run([this] { link.BitBtn2Click(); });
    }
    // Start-up and one completed reading, so the recorder is known present.
    void startAndSettle();

    VirtualTime time;
    VirtualClock clock{time};
    FakeSerialLine line;
    VirtualTimer timer2{time, kCyclicReadingMs};
    VirtualTimer timer4{time, kFirstAckWaitMs};
    RecordingView view{clock, locale};
    DeviceState state;
    LocaleInfo locale = LocaleInfo::polish();
    FakeRecorder recorder{time, line};
    RecorderLink link{state, line, timer2, timer4, view, view, clock, locale};
    std::vector<std::string> errors;
};

}  // namespace kalorvis::testing_support
