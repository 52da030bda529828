// The blocking log fetch on the real line against the emulator on a
// pseudo-terminal: a paced 4800-baud transfer arrives whole, and a line that
// hangs up halfway or a recorder that does not answer end in their errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/log_fetch.h"
#include "platform/com_port.h"
#include "tests/support/thread_dispatcher.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using emu::EmulatorOptions;
using emu::Fault;
using Bytes = std::vector<std::uint8_t>;

EmulatorOptions options(Fault fault, bool paced) {
    EmulatorOptions o;
    o.logStart = {9, 9, 9, 0};  // TABs in the header
    // Chosen for their bytes, low byte first: 265 is 09 01 and 2499 is C3 09, so the event
    // character also turns up inside the samples, once as a low byte and once as a high one.
    o.samples = {265, -242, 0, 2499};
    o.fault = fault;
    o.paced = paced;
    return o;
}

// Members are built in declaration order and destroyed in reverse: port takes its path from
// emulator and keeps company with ui, so both must be declared before it and outlive it.
struct PtyRig {
    explicit PtyRig(EmulatorOptions o) : emulator(std::move(o)) {
        // The emulator has to be running before a fetch, which blocks the test's thread until it
        // returns or throws.
        emulator.start();
        port.open();
    }
    FetchedLog fetch() { return fetchLog(port, time); }

    emu::RecorderEmulator emulator;
    testing_support::QueuedUiDispatcher ui;
    ComPort port{emulator.slavePath(), ui};
    SystemFetchTime time;
};

TEST(LogFetchOnThePty, PacedTransferArrivesWhole) {
    PtyRig rig(options(Fault::None, true));
    const FetchedLog log = rig.fetch();
    // Four header bytes, four samples of two bytes each, then C4 09, the word 2500 that ends the
    // log. It stays in the raw bytes but is not among the decoded samples.
    EXPECT_EQ(log.rawBytes, (Bytes{0x09, 0x09, 0x09, 0x00, 0x09, 0x01, 0x0E, 0xFF, 0x00, 0x00, 0xC3,
                                   0x09, 0xC4, 0x09}));
    EXPECT_EQ(log.transfer.samples, (std::vector<std::int16_t>{265, -242, 0, 2499}));
    // One greeting and one download show that the fetch succeeded without repeating a request.
    EXPECT_EQ(rig.emulator.counters().greetings, 1);
    EXPECT_EQ(rig.emulator.counters().downloads, 1);
}

struct PtyFailure {
    const char* name;
    Fault fault;
    LogFetchError::Kind kind;
};

class LogFetchOnThePtyFailure : public ::testing::TestWithParam<PtyFailure> {};

TEST_P(LogFetchOnThePtyFailure, EndsInItsError) {
    PtyRig rig(options(GetParam().fault, false));
    try {
        rig.fetch();
        FAIL() << "expected an error";
    } catch (const LogFetchError& error) {
        EXPECT_EQ(error.kind(), GetParam().kind) << error.what();
        // The message must name the port that failed.
        EXPECT_NE(std::string(error.what()).find(rig.emulator.slavePath()), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LogFetchOnThePtyFailure,
    ::testing::Values(PtyFailure{"Silent", Fault::Silent, LogFetchError::Kind::NoRecorder},
                      PtyFailure{"NoAck", Fault::NoAck, LogFetchError::Kind::WrongAnswer},
                      PtyFailure{"Hangup", Fault::HangupDuringLog,
                                 LogFetchError::Kind::LineFailed}),
    [](const ::testing::TestParamInfo<PtyFailure>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace kalorvis
