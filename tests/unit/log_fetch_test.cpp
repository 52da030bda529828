// The blocking log fetch on the fake line and the fake recorder, on virtual
// time: a whole log with its raw bytes, and each way it gives up (no
// recorder, a failed line, a stalled transfer) with its own error.
#include "device/log_fetch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/timing.h"
#include "tests/support/fake_recorder.h"
#include "tests/support/fake_serial_line.h"
#include "tests/support/virtual_time.h"

namespace kalorvis {
namespace {

using testing_support::FakeRecorder;
using testing_support::FakeSerialLine;
using testing_support::VirtualTime;
using Bytes = std::vector<std::uint8_t>;
using Kind = LogFetchError::Kind;

class VirtualFetchTime final : public FetchTime {
  public:
    explicit VirtualFetchTime(VirtualTime& time) : time_(time) {}
    std::int64_t nowMs() const override { return time_.now(); }
    void sleepMs(std::int64_t ms) override { time_.advanceBy(ms); }

  private:
    VirtualTime& time_;
};

struct Rig {
    Rig() {
        line.setPortName("/dev/ttyUSB0");
        line.open();
    }
    FetchedLog fetch() { return fetchLog(line, fetchTime); }

    VirtualTime time;
    FakeSerialLine line;
    FakeRecorder recorder{time, line};
    VirtualFetchTime fetchTime{time};
};

// The fake's log: 15 March, 14:40, 22.7 and 22.6 degrees.
const Bytes kLog{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0xC4, 0x09};

TEST(LogFetch, GreetsThenFetchesTheWholeLogWithItsBytes) {
    Rig rig;
    const FetchedLog log = rig.fetch();
    EXPECT_EQ(rig.line.written, (Bytes{3, 1}));
    EXPECT_EQ(log.rawBytes, kLog);
    EXPECT_EQ(log.transfer.month, 3);
    EXPECT_EQ(log.transfer.day, 15);
    EXPECT_EQ(log.transfer.hour, 14);
    EXPECT_EQ(log.transfer.minute, 40);
    EXPECT_EQ(log.transfer.samples, (std::vector<std::int16_t>{227, 226}));
}

// Pieces of three bytes 4.9 s apart, split inside words and with a TAB (the
// day 9) early on: the silence counts from the last byte, and the transfer
// ends only at the terminator. Bytes after it are no part of the log.
TEST(LogFetch, SlowPiecesAreWaitedForAndOnlyTheTransferIsKept) {
    Rig rig;
    rig.recorder.logChunkBytes = 3;
    rig.recorder.logChunkSpacingMs = kDownloadSilenceMs - 100;
    rig.recorder.logTransfer = Bytes{0x09, 0x09, 0x09, 0x00, 0x09, 0x01, 0xC4, 0x09, 0x55, 0x66};
    const FetchedLog log = rig.fetch();
    EXPECT_EQ(log.rawBytes, (Bytes{0x09, 0x09, 0x09, 0x00, 0x09, 0x01, 0xC4, 0x09}));
    EXPECT_EQ(log.transfer.samples, (std::vector<std::int16_t>{265}));
    EXPECT_GT(rig.time.now(), 2 * (kDownloadSilenceMs - 100));  // the third piece ends it
}

TEST(LogFetch, LeftoversBeforeTheGreetingAreNotTakenForItsAnswer) {
    Rig rig;
    rig.recorder.present = false;
    rig.line.deliver({0x03, 0x00});
    try {
        rig.fetch();
        FAIL() << "no recorder, yet a log";
    } catch (const LogFetchError& error) {
        EXPECT_EQ(error.kind(), Kind::NoRecorder);
    }
}

struct FailureCase {
    const char* name;
    std::function<void(Rig&)> setUp;
    Kind kind;
    std::string message;
};

class LogFetchFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LogFetchFailureTest, GivesUpWithItsReason) {
    const FailureCase& c = GetParam();
    Rig rig;
    c.setUp(rig);
    try {
        rig.fetch();
        FAIL() << "expected an error";
    } catch (const LogFetchError& error) {
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_TRUE(rig.line.connected());
}

const std::string kNoRecorder = "Rejestrator nie odpowiedział na porcie /dev/ttyUSB0.";

INSTANTIATE_TEST_SUITE_P(
    Failures, LogFetchFailureTest,
    ::testing::Values(
        FailureCase{"NobodyThere", [](Rig& r) { r.recorder.present = false; }, Kind::NoRecorder,
                    kNoRecorder},
        // A whole word that is not the acknowledgement is an answer, a wrong one.
        FailureCase{"WrongAcknowledgement", [](Rig& r) { r.recorder.setFault(emu::Fault::NoAck); },
                    Kind::WrongAnswer,
                    "Na porcie /dev/ttyUSB0 przyszła błędna odpowiedź zamiast potwierdzenia "
                    "rejestratora: sprawdź, czy to port rejestratora."},
        FailureCase{"HalfAnAcknowledgement", [](Rig& r) { r.recorder.setFault(emu::Fault::Short); },
                    Kind::NoRecorder, kNoRecorder},
        FailureCase{"AcknowledgementTooLate",
                    [](Rig& r) { r.recorder.ackDelayMs = kFetchAckWaitMs + 10; }, Kind::NoRecorder,
                    kNoRecorder},
        FailureCase{"NoTransferAtAll", [](Rig& r) { r.recorder.answersDownload = false; },
                    Kind::Stalled, "Rejestrator na porcie /dev/ttyUSB0 nie przysłał dziennika."},
        FailureCase{"TransferStopsHalfway",
                    [](Rig& r) {
                        r.recorder.logTransfer = Bytes{0x03, 0x0F, 0x0E, 0x28, 0xE3};
                    },
                    Kind::Stalled,
                    "Przesyłanie dziennika z portu /dev/ttyUSB0 urwało się po 5 bajtach."},
        FailureCase{"WriteRefused", [](Rig& r) { r.line.failWrite = true; }, Kind::LineFailed,
                    "Nie udało się wysłać danych przez port /dev/ttyUSB0: błąd "
                    "wejścia-wyjścia urządzenia (odłączony adapter albo port bez układu UART?)."},
        FailureCase{"LineHangsUpDuringTheLog",
                    [](Rig& r) { r.recorder.setFault(emu::Fault::HangupDuringLog); },
                    Kind::LineFailed,
                    "Nie udało się odczytać danych z portu /dev/ttyUSB0: błąd "
                    "wejścia-wyjścia urządzenia (odłączony adapter albo port bez układu UART?)."}),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
        return std::string(param.param.name);
    });

// A slow acknowledgement within the wait still counts.
TEST(LogFetch, AcknowledgementLateButWithinTheWaitCounts) {
    Rig rig;
    rig.recorder.ackDelayMs = kFetchAckWaitMs - 10;
    EXPECT_EQ(rig.fetch().rawBytes, kLog);
}

// The stall ends the fetch once kDownloadSilenceMs have passed since the
// last byte, not sooner and not much later.
TEST(LogFetch, StallIsDeclaredAfterTheSilenceSinceTheLastByte) {
    Rig rig;
    rig.recorder.logTransfer = Bytes{0x03, 0x0F};
    EXPECT_THROW(rig.fetch(), LogFetchError);
    // Greeting answered at 5 ms, log command then, its bytes 200 ms later.
    const std::int64_t lastByteAt = rig.recorder.ackDelayMs + rig.recorder.logDelayMs;
    EXPECT_GE(rig.time.now(), lastByteAt + kDownloadSilenceMs);
    EXPECT_LE(rig.time.now(), lastByteAt + kDownloadSilenceMs + 2 * kFetchPollMs);
}

}  // namespace
}  // namespace kalorvis
