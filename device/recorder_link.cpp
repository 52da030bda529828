// Placeholder until the live reading and the log download are built.
#include "device/recorder_link.h"

namespace kalorvis {

struct RecorderLink::Impl {};

RecorderLink::RecorderLink(DeviceState&, SerialLine&, Timer&, Timer&, DeviceView&, const Clock&,
                           const LocaleInfo&)
    : impl_(std::make_unique<Impl>()) {}
RecorderLink::~RecorderLink() = default;
void RecorderLink::FormCreate() {}
void RecorderLink::BitBtn1Click() {}
void RecorderLink::Timer2Timer() {}
void RecorderLink::BitBtn8Click() {}
void RecorderLink::Timer4Timer() {}
void RecorderLink::BitBtn2Click() {}
void RecorderLink::ComPort1RxFlag() {}

}  // namespace kalorvis
