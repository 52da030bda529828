// Fuzzes the recorder link as the main window drives it: arbitrary replies on
// the line, clicks and timer ticks in any order, and line failures, on
// virtual time. Each input byte is one step; some steps take further bytes.
//
// Invariants after every step: only ComError escapes a handler; Timer4's
// interval is one of 20, 30 and 900 ms, or the download's watch step while a
// download is under way; the busy window is up exactly while a download is;
// Led1 shows whether cyclic reading is on; the displays show only a
// temperature whose two bytes arrived together; the sample table's end stays
// within the table; a report is shown only after a terminator word arrived,
// and holds one row per sample; the port is opened no more often than
// requests ask for it, and Timer4 never ticks twice in a row on a line that
// is down (no loop on a dead line).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "device/reading_display.h"
#include "device/recorder_link.h"
#include "device/timing.h"
#include "model/device_state.h"
#include "platform/com_error.h"
#include "platform/locale_info.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_serial_line.h"
#include "tests/support/recording_view.h"
#include "tests/support/virtual_time.h"

namespace {

using namespace kalorvis;
using namespace kalorvis::testing_support;

class Input {
  public:
    explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool done() const { return pos_ >= bytes_.size(); }
    std::uint8_t next() { return done() ? 0 : bytes_[pos_++]; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

struct World {
    World() {
        timer2.onTick([this] { request([this] { link.Timer2Timer(); }); });
        timer4.onTick([this] {
            ticksWhileDown = lineDown() ? ticksWhileDown + 1 : 0;
            run([this] { link.Timer4Timer(); });
        });
        line.setRxFlagHandler([this] { run([this] { link.ComPort1RxFlag(); }); });
    }

    // As the event loop runs a handler: a line error goes to the error box.
    void run(const std::function<void()>& handler) {
        try {
            handler();
        } catch (const ComError&) {
            ++errors;
        }
    }

    // A handler that may open the port: start-up, reading and download requests.
    void request(const std::function<void()>& handler) {
        ++requests;
        run(handler);
        // A line opened again starts a new count of ticks on a dead line.
        if (!lineDown()) ticksWhileDown = 0;
    }

    bool lineDown() const { return !line.connected() || line.failed(); }

    // Bytes arrive; every pair of neighbours could be read as one word.
    void deliver(const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t b : bytes) {
            if (havePrevious) {
                const auto word =
                    static_cast<std::int16_t>(static_cast<std::uint16_t>(previous | b << 8));
                wholeWordTexts.insert(
                    readingDisplayText(wordToTemperature(word), locale.decimalSeparator));
                if (word == LogTerminator) terminatorSeen = true;
            }
            previous = b;
            havePrevious = true;
        }
        line.deliver(bytes);
    }

    void checkInvariants() const {
        const int interval = timer4.interval();
        FUZZ_CHECK(interval == 20 || interval == 30 || interval == 900 ||
                   (interval == kDownloadWatchMs && link.downloadInProgress()));
        FUZZ_CHECK(view.busyVisible == link.downloadInProgress());
        FUZZ_CHECK(line.openCalls <= requests);
        FUZZ_CHECK(ticksWhileDown <= 1);
        FUZZ_CHECK(view.led == timer2.enabled());
        if (view.temperatureText) FUZZ_CHECK(wholeWordTexts.count(*view.temperatureText) == 1);
        FUZZ_CHECK(view.title.has_value() == view.temperatureText.has_value());
        FUZZ_CHECK(state.SampleEnd >= 0 && state.SampleEnd <= SampleTable::kLast);
        if (view.reportReplaced > 0) {
            FUZZ_CHECK(terminatorSeen);
            FUZZ_CHECK(state.LogReady);
            FUZZ_CHECK(state.SampleEnd >= 1);
            FUZZ_CHECK(view.reportLines.size() ==
                       9 + static_cast<std::size_t>(state.SampleEnd - 1));
        } else {
            FUZZ_CHECK(!state.LogReady);
        }
    }

    VirtualTime time;
    VirtualClock clock{time};
    FakeSerialLine line;
    VirtualTimer timer2{time, kCyclicReadingMs};
    VirtualTimer timer4{time, kFirstAckWaitMs};
    RecordingView view{clock, locale};
    DeviceState state;
    LocaleInfo locale = LocaleInfo::polish();
    RecorderLink link{state, line, timer2, timer4, view, view, clock, locale};

    int errors = 0;
    int requests = 0;
    int ticksWhileDown = 0;
    std::set<std::string> wholeWordTexts;
    bool terminatorSeen = false;
    std::uint8_t previous = 0;
    bool havePrevious = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in({data, size});
    World w;
    w.line.failOpen = (in.next() & 0x80) != 0;
    w.request([&] { w.link.FormCreate(); });
    w.checkInvariants();

    // Bounded: every step eats at least one byte.
    while (!in.done()) {
        const std::uint8_t op = in.next();
        switch (op % 10) {
            case 0:
                w.request([&] { w.link.BitBtn1Click(); });
                break;
            case 1:
                w.request([&] { w.link.Timer2Timer(); });
                break;
            case 2:
                w.run([&] { w.link.BitBtn8Click(); });
                break;
            case 3:
                w.request([&] { w.link.BitBtn2Click(); });
                break;
            case 4:  // a protocol tick out of its time
                w.run([&] { w.link.Timer4Timer(); });
                break;
            case 5:  // time passes: timers tick as they are due
                w.time.advanceBy(static_cast<std::int64_t>(op / 10 + 1) * 10);
                break;
            case 6:
                w.time.advanceBy(static_cast<std::int64_t>(in.next()) * 40);
                break;
            case 7: {  // bytes arrive
                std::vector<std::uint8_t> bytes(in.next() % 24);
                for (auto& b : bytes) b = in.next();
                w.deliver(bytes);
                break;
            }
            case 8: {  // the recorder answers properly: greeting, measure or log
                const std::uint8_t kind = in.next();
                if (kind % 3 == 0) w.deliver({0x03, 0x00});
                if (kind % 3 == 1) w.deliver({in.next(), in.next()});
                if (kind % 3 == 2)
                    w.deliver({in.next(), in.next(), in.next(), in.next(), 0xE3, 0x00, 0x09, 0x01,
                               0xC4, 0x09});
                break;
            }
            case 9: {  // the line starts or stops refusing, the device goes or comes
                const std::uint8_t which = in.next();
                w.line.failWrite = (which & 1) != 0;
                w.line.failRead = (which & 2) != 0;
                w.line.failClear = (which & 4) != 0;
                if ((which & 8) != 0) w.line.gone = true;
                w.line.failOpen = (which & 16) != 0;
                break;
            }
        }
        w.checkInvariants();
    }
    // KALORVIS_FUZZ_TRACE=1 shows where an input led, for checking seeds.
    if (std::getenv("KALORVIS_FUZZ_TRACE") != nullptr) {
        std::fprintf(stderr, "shown '%s', report lines %zu, notices %d, errors %d, written %zu\n",
                     w.view.temperatureText.value_or("-").c_str(), w.view.reportLines.size(),
                     w.view.noticeCount, w.errors, w.line.written.size());
    }
    return 0;
}
