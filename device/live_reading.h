#pragma once

#include "device/device_view.h"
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
                DeviceView& view, const LocaleInfo& locale);

    // Link start-up: start flags, open the line, greet, start Timer4.
    void startLink();
    // Reading request; does nothing while an exchange is under way, which
    // delivers the reading itself.
    void request();
    // Protocol step of the exchange under way.
    void tick();
    // Cyclic reading on/off, with Led1.
    void toggleCyclic();
    void stopCyclic();

    // From the greeting until the reading or a missing reply.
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
    const LocaleInfo& locale_;
    // Timer4's interval before the 900 ms wait, restored when no temperature comes.
    int ackWaitMs_ = kFirstAckWaitMs;
};

}  // namespace kalorvis
