#include "device/recorder_link.h"

#include "device/line_arbiter.h"
#include "device/live_reading.h"
#include "device/log_download.h"

namespace kalorvis {

// Puts the live exchange and the log download together on the one line.
// A download asked for during a live exchange waits for that exchange to end;
// while a transfer is awaited, reading requests and protocol ticks keep off
// the line until it has been silent for kDownloadSilenceMs.
struct RecorderLink::Impl {
    Impl(DeviceState& s, SerialLine& l, Timer& t2, Timer& t4, DeviceView& v, const Clock& c,
         const LocaleInfo& loc)
        : state(s),
          line(l),
          timer4(t4),
          view(v),
          arbiter(c),
          live(s, l, t2, t4, v, loc),
          download(s, l, v, c, loc, arbiter) {}

    void readingRequest() {
        if (arbiter.downloadAwaited()) {
            arbiter.noteQueuedBytes(line.inputCount());
            if (!arbiter.downloadSilent()) return;  // cyclic reading is off anyway
            download.giveUp();
        }
        live.request();
    }

    void startDeferredDownload() {
        if (state.DevicePresent) {
            download.sendCommand();
        } else {
            // The exchange found no recorder and has shown the notice.
            arbiter.downloadEnded();
            view.hideBusyWindow();
        }
    }

    DeviceState& state;
    SerialLine& line;
    Timer& timer4;
    DeviceView& view;
    LineArbiter arbiter;
    LiveReading live;
    LogDownload download;
};

RecorderLink::RecorderLink(DeviceState& state, SerialLine& line, Timer& timer2, Timer& timer4,
                           DeviceView& view, const Clock& clock, const LocaleInfo& locale)
    : impl_(std::make_unique<Impl>(state, line, timer2, timer4, view, clock, locale)) {}

RecorderLink::~RecorderLink() = default;

void RecorderLink::FormCreate() {
    impl_->live.startLink();
}

void RecorderLink::BitBtn1Click() {
    impl_->readingRequest();
}

void RecorderLink::Timer2Timer() {
    impl_->readingRequest();
}

void RecorderLink::BitBtn8Click() {
    impl_->live.toggleCyclic();
}

void RecorderLink::Timer4Timer() {
    Impl& d = *impl_;
    if (d.arbiter.downloadAwaited()) {
        // The line's bytes are the transfer's; no exchange can be under way.
        d.timer4.setEnabled(false);
        return;
    }
    d.live.tick();
    if (d.arbiter.downloadDeferred() && !d.live.exchangeUnderWay()) d.startDeferredDownload();
}

void RecorderLink::BitBtn2Click() {
    Impl& d = *impl_;
    if (!d.state.DevicePresent) {
        d.view.showNoDeviceNotice();
        return;
    }
    d.view.showBusyWindow();
    d.live.stopCyclic();
    if (d.arbiter.downloadDeferred()) return;
    if (d.arbiter.downloadAwaited()) {
        // The transfer under way delivers; only a silent download is asked again.
        d.arbiter.noteQueuedBytes(d.line.inputCount());
        if (!d.arbiter.downloadSilent()) return;
        d.download.giveUp();
    }
    if (d.live.exchangeUnderWay()) {
        d.arbiter.deferDownload();
        return;
    }
    d.download.sendCommand();
}

void RecorderLink::ComPort1RxFlag() {
    impl_->download.onRxFlag();
}

bool RecorderLink::downloadInProgress() const {
    return impl_->arbiter.download() != LineArbiter::Download::None;
}

}  // namespace kalorvis
