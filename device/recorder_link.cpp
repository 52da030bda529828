#include "device/recorder_link.h"

#include "device/line_arbiter.h"
#include "device/line_recovery.h"
#include "device/live_reading.h"
#include "device/log_download.h"
#include "platform/com_error.h"
#include "platform/line_failure_text.h"

namespace kalorvis {

// Puts the live exchange and the log download together on the one line.
// A download asked for during a live exchange waits for that exchange to end;
// while a transfer is awaited, reading requests keep off the line (the
// download ends by itself, see LogDownload). A line that failed or never
// opened is opened again by the next request (LineRecovery).
struct RecorderLink::Impl {
    using Origin = LineRecovery::Origin;

    Impl(DeviceState& s, SerialLine& l, Timer& t2, Timer& t4, DeviceView& v, RecorderEvents& e,
         const Clock& c, const LocaleInfo& loc)
        : state(s),
          view(v),
          events(e),
          arbiter(c),
          recovery(l),
          live(s, l, t2, t4, v, e, loc),
          download(s, l, t4, v, e, arbiter) {}

    // Runs one handler. An error on a line that is now down ends whatever
    // used the line and is shown (rethrown) or kept quiet as LineRecovery
    // decides; an error on a working line (a refused operation) is shown as
    // ever. A request that returns on a working line ends any outage.
    template <typename Body>
    void guard(Origin origin, bool isRequest, Body body) {
        // However the handler ends, a quiet download that ended in it gives
        // cyclic reading back.
        struct Settle {
            Impl& d;
            ~Settle() {
                if (!d.download.quiet()) d.live.resumeCyclic();
            }
        } settle{*this};
        try {
            body();
        } catch (const ComError&) {
            if (!recovery.down()) throw;
            stopUsingTheLine();
            if (recovery.shouldShow(origin)) throw;
            return;
        }
        if (isRequest && !recovery.down()) recovery.requestWentThrough();
    }

    // A request on a line that is down first opens the port again, once.
    void reopenIfDown() {
        if (!recovery.down()) return;
        stopUsingTheLine();
        recovery.reopen();
    }

    void stopUsingTheLine() {
        if (arbiter.downloadDeferred()) {
            arbiter.downloadEnded();
            if (download.quiet()) {
                download.failQuietly(QuietDownloadFailure::LineError);
            } else {
                view.hideBusyWindow();
            }
        }
        download.abandon();
        live.abandon();
    }

    void readingRequest() {
        reopenIfDown();
        // The transfer has the line; its watch ends a stalled one.
        if (arbiter.downloadAwaited()) return;
        live.request();
    }

    void startDeferredDownload() {
        // Deferred no longer: the command goes out now, or the download ends.
        arbiter.downloadEnded();
        if (state.DevicePresent) {
            download.sendCommand();
        } else if (download.quiet()) {
            download.failQuietly(QuietDownloadFailure::NoRecorder);
        } else {
            // The exchange found no recorder and has shown the notice.
            view.hideBusyWindow();
        }
    }

    DeviceState& state;
    DeviceView& view;
    RecorderEvents& events;
    LineArbiter arbiter;
    LineRecovery recovery;
    LiveReading live;
    LogDownload download;
};

RecorderLink::RecorderLink(DeviceState& state, SerialLine& line, Timer& timer2, Timer& timer4,
                           DeviceView& view, RecorderEvents& events, const Clock& clock,
                           const LocaleInfo& locale)
    : impl_(std::make_unique<Impl>(state, line, timer2, timer4, view, events, clock, locale)) {}

RecorderLink::~RecorderLink() = default;

void RecorderLink::FormCreate() {
    Impl& d = *impl_;
    d.guard(Impl::Origin::User, true, [&] {
        d.state.resetForLinkStartup();
        d.recovery.open();
        // The start-up greeting is the run's first reading request.
        d.live.request();
    });
}

void RecorderLink::BitBtn1Click() {
    Impl& d = *impl_;
    d.guard(Impl::Origin::User, true, [&] { d.readingRequest(); });
}

void RecorderLink::Timer2Timer() {
    Impl& d = *impl_;
    d.guard(Impl::Origin::Tick, true, [&] { d.readingRequest(); });
}

void RecorderLink::BitBtn8Click() {
    impl_->live.toggleCyclic();
}

void RecorderLink::Timer4Timer() {
    Impl& d = *impl_;
    d.guard(Impl::Origin::Tick, false, [&] {
        if (d.arbiter.downloadAwaited()) {
            // No exchange is under way: Timer4 watches the transfer.
            d.download.watch();
            return;
        }
        d.live.tick();
        if (d.arbiter.downloadDeferred() && !d.live.exchangeUnderWay()) d.startDeferredDownload();
    });
}

void RecorderLink::BitBtn2Click() {
    Impl& d = *impl_;
    d.guard(Impl::Origin::User, true, [&] {
        d.reopenIfDown();
        if (!d.state.DevicePresent) {
            d.view.showNoDeviceNotice();
            return;
        }
        d.view.showBusyWindow();
        d.live.stopCyclic();
        // A download under way delivers (or ends by itself); no second command.
        // A quiet one becomes the user's: its log goes to the pane.
        if (d.arbiter.download() != LineArbiter::Download::None) {
            d.download.makeVisible();
            return;
        }
        if (d.live.exchangeUnderWay()) {
            d.arbiter.deferDownload();
            return;
        }
        d.download.sendCommand();
    });
}

void RecorderLink::ComPort1RxFlag() {
    Impl& d = *impl_;
    d.guard(Impl::Origin::Tick, false, [&] { d.download.onRxFlag(); });
}

bool RecorderLink::downloadInProgress() const {
    return impl_->arbiter.download() != LineArbiter::Download::None && !impl_->download.quiet();
}

bool RecorderLink::portHeldByAnother() const {
    return impl_->recovery.heldByAnother();
}

bool RecorderLink::fetchLogQuietly() {
    Impl& d = *impl_;
    if (d.arbiter.download() != LineArbiter::Download::None) return d.download.quiet();
    // Not through guard: nobody clicked, so no error of this request reaches
    // the error box or counts as the outage's shown one.
    try {
        d.reopenIfDown();
    } catch (const ComError& e) {
        // An opening's error names its device.
        d.events.quietDownloadFailed(QuietDownloadFailure::LineError, lineFailureText(e, {}));
        return true;
    }
    if (!d.state.DevicePresent) {
        d.events.quietDownloadFailed(QuietDownloadFailure::NoRecorder, {});
        return true;
    }
    d.download.setQuiet(true);
    d.live.pauseCyclic();
    if (d.live.exchangeUnderWay()) {
        d.arbiter.deferDownload();
        return true;
    }
    // A quiet command that the line refuses ends here, reported, not thrown.
    d.download.sendCommand();
    if (!d.download.quiet()) d.live.resumeCyclic();
    return true;
}

bool RecorderLink::quietDownloadInProgress() const {
    return impl_->download.quiet();
}

}  // namespace kalorvis
