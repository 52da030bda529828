#pragma once

// The recorder link end to end, without windows: the recorder emulator on a
// pseudo-terminal, the real ComPort with its monitor thread, and RecorderLink
// on a stand-in user-interface thread. Timers are virtual: the test calls the
// tick handlers itself once the emulator's reply is on the line, so nothing
// waits the real 900 ms or 4 s. The port is opened through a link of its own
// (as udev names a USB adapter), so a recorder taken away and brought back
// is the same port come back, and a vanished one can never be confused with
// another test's pseudo-terminal.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/recorder_link.h"
#include "device/timing.h"
#include "model/device_state.h"
#include "platform/com_error.h"
#include "platform/com_port.h"
#include "platform/locale_info.h"
#include "report/report_renderer.h"
#include "tests/support/port_link.h"
#include "tests/support/recording_view.h"
#include "tests/support/thread_dispatcher.h"
#include "tests/support/virtual_time.h"
#include "tools/recorder_emulator.h"

namespace kalorvis::testing_support {

using std::chrono::milliseconds;

// Polls condition with a short sleep until it holds or the deadline ends.
template <typename Condition>
bool waitUntil(Condition condition, milliseconds deadline = milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The report the program must show for the emulator's log, at the rig's fixed
// local date: made from the options themselves, not from the bytes the
// emulator sends, so that the encoding on either side of the line is checked.
// The table keeps the first 399 samples and the terminator's 250 degrees.
inline std::vector<std::string> expectedReport(const emu::EmulatorOptions& options,
                                               const LocalDateTime& now, const LocaleInfo& locale) {
    DeviceState state;
    state.StartMonth = static_cast<std::int16_t>(options.logStart.month);
    state.StartDay = static_cast<std::int16_t>(options.logStart.day);
    state.LogHour = static_cast<std::int16_t>(options.logStart.hour);
    state.LogMinute = static_cast<std::int16_t>(options.logStart.minute);
    int entry = SampleTable::kFirst;
    for (const std::int16_t tenths : options.samples) {
        if (entry == SampleTable::kLast) break;
        state.Samples[entry++] = TempValue{tenths} * 1000;
    }
    state.Samples[entry] = 2500000;
    state.SampleEnd = static_cast<std::int16_t>(entry);
    return RenderLogReport(state, now, locale);
}

class EmulatorRig {
  public:
    explicit EmulatorRig(emu::EmulatorOptions options) : options_(options) {
        plugIn(options);
        port_ = std::make_unique<ComPort>(portLink_.path(), ui_);
        // The received-flag event comes on the user-interface thread; its
        // errors go to the error box like those of every other handler.
        port_->setRxFlagHandler([this] { guarded([this] { link_->ComPort1RxFlag(); }); });
        link_ = std::make_unique<RecorderLink>(state_, *port_, timer2_, timer4_, view_, view_,
                                               clock_, locale_);
    }

    ~EmulatorRig() {
        ui_.runSync([this] { port_->close(); });
    }

    // Runs code on the user-interface thread and waits for it.
    template <typename F>
    auto onUi(F f) {
        std::optional<decltype(f())> result;
        ui_.runSync([&] { result.emplace(f()); });
        return std::move(*result);
    }

    // Runs a handler on the user-interface thread as the event loop would.
    void handle(const std::function<void()>& handler) {
        ui_.runSync([&] { guarded(handler); });
    }

    void formCreate() {
        handle([this] { link_->FormCreate(); });
    }
    void clickRead() {
        handle([this] { link_->BitBtn1Click(); });
    }
    void clickCyclic() {
        handle([this] { link_->BitBtn8Click(); });
    }
    void clickDownload() {
        handle([this] { link_->BitBtn2Click(); });
    }
    void tick2() {
        handle([this] { link_->Timer2Timer(); });
    }
    void tick4() {
        handle([this] { link_->Timer4Timer(); });
    }

    std::size_t queued() {
        return onUi([this] { return port_->inputCount(); });
    }
    // Waits up to deadline for a whole reply word on the line, then runs the
    // protocol tick, as Timer4 would once its wait is over.
    bool tick4AfterReply(milliseconds deadline) {
        const bool arrived = waitUntil([this] { return queued() >= 2; }, deadline);
        tick4();
        return arrived;
    }
    // One reading after a request or the start-up greeting: the
    // acknowledgement tick, then the temperature tick. A request that never
    // started Timer4 (its line failed) gets no tick, as with a real timer.
    void completeExchange(milliseconds deadline = milliseconds(5000)) {
        if (!timer4Enabled()) return;
        tick4AfterReply(deadline);
        if (onUi([this] { return state_.ReadingPending; })) tick4AfterReply(deadline);
    }

    RecordingView view() {
        return onUi([this] { return view_; });
    }
    DeviceState state() {
        return onUi([this] { return state_; });
    }
    std::vector<std::string> errors() {
        return onUi([this] { return errors_; });
    }
    bool timer2Enabled() {
        return onUi([this] { return timer2_.enabled(); });
    }
    bool timer4Enabled() {
        return onUi([this] { return timer4_.enabled(); });
    }
    int timer4Interval() {
        return onUi([this] { return timer4_.interval(); });
    }
    bool downloadInProgress() {
        return onUi([this] { return link_->downloadInProgress(); });
    }
    // Lets the line's silence timer run on: only the link's clock moves.
    void advanceClock(std::int64_t ms) {
        ui_.runSync([&] { time_.advanceBy(ms); });
    }

    emu::RecorderEmulator& emulator() { return *emulator_; }
    bool emulatorPresent() const { return emulator_ != nullptr; }
    // Takes the recorder away, as a pulled cable would: the line hangs up
    // and the port's name is gone.
    void pullCable() {
        portLink_.remove();
        emulator_.reset();
    }
    // The port's name goes too after an emulator that hung up by itself.
    void unlink() { portLink_.remove(); }
    // A recorder (again) at the same port name.
    void plugIn(const emu::EmulatorOptions& options) {
        emulator_ = std::make_unique<emu::RecorderEmulator>(options);
        emulator_->start();
        portLink_.pointTo(emulator_->slavePath());
    }
    // Waits until the line has noticed that its device went away.
    bool waitForLineFailure() {
        return waitUntil([this] { return onUi([this] { return port_->failed(); }); });
    }

    const emu::EmulatorOptions& options() const { return options_; }
    std::vector<std::string> expectedReport() const {
        return testing_support::expectedReport(options_, clockNow(), locale_);
    }
    LocalDateTime clockNow() const { return clock_.local; }
    const LocaleInfo& locale() const { return locale_; }

  private:
    void guarded(const std::function<void()>& handler) {
        try {
            handler();
        } catch (const ComError& e) {
            errors_.push_back(e.what());
        }
    }

    emu::EmulatorOptions options_;
    PortLink portLink_;
    std::unique_ptr<emu::RecorderEmulator> emulator_;
    ThreadUiDispatcher ui_;
    // Timers only hold their state: the test runs their ticks, so time_ is
    // never advanced on its own.
    VirtualTime time_;
    VirtualClock clock_{time_};
    VirtualTimer timer2_{time_, kCyclicReadingMs};
    VirtualTimer timer4_{time_, kFirstAckWaitMs};
    RecordingView view_{clock_, locale_};
    DeviceState state_;
    LocaleInfo locale_ = LocaleInfo::polish();
    std::unique_ptr<ComPort> port_;
    std::unique_ptr<RecorderLink> link_;
    std::vector<std::string> errors_;
};

}  // namespace kalorvis::testing_support
