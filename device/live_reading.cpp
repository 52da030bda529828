#include "device/live_reading.h"

#include "device/reading_display.h"
#include "device/word_io.h"

namespace kalorvis {

LiveReading::LiveReading(DeviceState& state, SerialLine& line, Timer& timer2, Timer& timer4,
                         DeviceView& view, RecorderEvents& events, const LocaleInfo& locale)
    : state_(state),
      line_(line),
      timer2_(timer2),
      timer4_(timer4),
      view_(view),
      events_(events),
      locale_(locale) {}

void LiveReading::request() {
    // A second greeting would make the replies meet the wrong steps.
    if (exchangeUnderWay()) return;
    state_.AwaitingAck = true;
    // Whatever waits now (a late or broken reply of an earlier exchange)
    // would be read as this exchange's acknowledgement.
    discardLeftovers(line_);
    writeCommand(line_, state_, cmdHello);
    timer4_.setEnabled(true);
}

void LiveReading::tick() {
    if (state_.AwaitingAck)
        acknowledgementStep();
    else if (state_.ReadingPending)
        readingStep();
}

void LiveReading::acknowledgementStep() {
    // A word left over from earlier traffic is no answer, even if it is a 3.
    const bool fresh = readWord(line_, state_);
    if (fresh && state_.RxWord == kAckWord) {
        writeCommand(line_, state_, cmdMeasure);
        state_.AwaitingAck = false;
        state_.ReadingPending = true;
        ackWaitMs_ = timer4_.interval();
        timer4_.setInterval(kTemperatureWaitMs);
        state_.DevicePresent = true;
        return;
    }
    state_.AwaitingAck = false;
    view_.showNoDeviceNotice();
    timer4_.setEnabled(false);
    state_.DevicePresent = false;
    if (state_.ReadingPending) readingStep();
}

void LiveReading::readingStep() {
    if (!readWord(line_, state_)) {
        endWithoutReply();
        return;
    }
    state_.Temperature = wordToTemperature(state_.RxWord);
    const std::string& separator = locale_.decimalSeparator;
    view_.setTemperatureText(readingDisplayText(state_.Temperature, separator));
    // A word's temperature is within +-3277 degrees; the meter clamps to its scale.
    view_.setMeterPosition(static_cast<int>(meterPosition(state_.Temperature)));
    view_.setApplicationTitle(readingTitleText(state_.Temperature, separator));
    view_.hideNoDeviceNotice();
    // The reading is on screen: it counts for the watch even if clearing the
    // line's queues fails below.
    events_.temperatureRead(state_.Temperature);
    line_.clear(true, true);
    timer4_.setEnabled(false);
    timer4_.setInterval(kAckWaitMs);
    state_.AwaitingAck = true;
    state_.ReadingPending = false;
}

void LiveReading::endWithoutReply() {
    // The temperature word did not come whole: keep the last reading on
    // screen rather than show a leftover, and report the recorder missing.
    view_.showNoDeviceNotice();
    state_.DevicePresent = false;
    state_.AwaitingAck = false;
    state_.ReadingPending = false;
    timer4_.setEnabled(false);
    timer4_.setInterval(ackWaitMs_);
}

void LiveReading::abandon() {
    // The 900 ms wait for the temperature gives way to the acknowledgement's.
    if (state_.ReadingPending) timer4_.setInterval(ackWaitMs_);
    timer4_.setEnabled(false);
    state_.ReadingPending = false;
}

void LiveReading::toggleCyclic() {
    if (cyclicPaused_) {
        cyclicOnResume_ = !cyclicOnResume_;
        view_.setCyclicLed(cyclicOnResume_);
        return;
    }
    timer2_.setEnabled(!timer2_.enabled());
    view_.setCyclicLed(timer2_.enabled());
}

void LiveReading::stopCyclic() {
    cyclicOnResume_ = false;
    timer2_.setEnabled(false);
    view_.setCyclicLed(false);
}

void LiveReading::pauseCyclic() {
    if (cyclicPaused_) return;
    cyclicPaused_ = true;
    cyclicOnResume_ = timer2_.enabled();
    timer2_.setEnabled(false);
}

void LiveReading::resumeCyclic() {
    if (!cyclicPaused_) return;
    cyclicPaused_ = false;
    if (cyclicOnResume_) timer2_.setEnabled(true);
}

}  // namespace kalorvis
