#pragma once

#include "device/device_view.h"
#include "device/recorder_events.h"
#include "device/timing.h"
#include "model/device_state.h"
#include "platform/locale_info.h"
#include "platform/serial_line.h"
#include "platform/timer.h"

namespace kalorvis {

// The live temperature exchange: greeting, acknowledgement, measure command,
// temperature word, paced by Timer4; and cyclic reading with Timer2 and Led1.
// Only a word that arrived whole during its wait counts as a reply.
class LiveReading {
  public:
    LiveReading(DeviceState& state, SerialLine& line, Timer& timer2, Timer& timer4,
                DeviceView& view, RecorderEvents& events, const LocaleInfo& locale);

    // Reading request: greet, start Timer4. Does nothing while an exchange
    // is under way, which delivers the reading itself. The link start-up's
    // greeting is one too.
    void request();
    // Protocol step of the exchange under way.
    void tick();
    // Cyclic reading on/off, with Led1.
    void toggleCyclic();
    void stopCyclic();
    // Cyclic reading held off the line for a quiet log download: Timer2
    // stops, Led1 stays as it is. A toggle while paused changes what resume
    // gives back (and Led1 at once); stopCyclic cancels the resume.
    void pauseCyclic();
    void resumeCyclic();
    // The line failed under the exchange: it ends here, without the
    // no-device notice (the recorder did not fail to answer; the line went).
    // Displays and DevicePresent keep their values; the next request starts
    // a fresh exchange.
    void abandon();

    // From the greeting until the reading or a missing reply. Timer4 runs for
    // the exchange only while no log transfer is awaited (the download's
    // watch uses it then), so the link asks this only outside a download.
    bool exchangeUnderWay() const { return timer4_.enabled(); }

  private:
    void acknowledgementStep();
    void readingStep();
    void endWithoutReply();

    DeviceState& state_;
    SerialLine& line_;
    Timer& timer2_;
    Timer& timer4_;
    DeviceView& view_;
    RecorderEvents& events_;
    const LocaleInfo& locale_;
    // Timer4's interval before the 900 ms wait, restored when no temperature comes.
    int ackWaitMs_ = kFirstAckWaitMs;
    bool cyclicPaused_ = false;
    bool cyclicOnResume_ = false;
};

}  // namespace kalorvis
