#pragma once

#include <memory>

#include "device/device_view.h"
#include "device/recorder_events.h"
#include "model/device_state.h"
#include "platform/clock.h"
#include "platform/locale_info.h"
#include "platform/serial_line.h"
#include "platform/timer.h"

namespace kalorvis {

// The device side of the main window: link start-up, live reading and log
// download, as handlers named after the controls they serve. Each handler may
// throw ComError from the line; the caller shows it in the error box, and the
// handler's remaining steps are skipped. All calls come from one thread.
//
// A line that failed (its device went away) or never opened is opened again
// by the next reading request or download click. Its errors are thrown once
// per outage for timer ticks, and on every click (see LineRecovery).
//
// The owner wires: Timer2's tick -> Timer2Timer, Timer4's tick -> Timer4Timer,
// the line's received-flag event -> ComPort1RxFlag, and the toolbar buttons.
class RecorderLink {
  public:
    RecorderLink(DeviceState& state, SerialLine& line, Timer& timer2, Timer& timer4,
                 DeviceView& view, RecorderEvents& events, const Clock& clock,
                 const LocaleInfo& locale);
    ~RecorderLink();
    RecorderLink(const RecorderLink&) = delete;
    RecorderLink& operator=(const RecorderLink&) = delete;

    // Link start-up, run by Form1's create handler: resets the flags, opens
    // the line, greets the recorder and starts Timer4. Throws ComError when
    // the line cannot be opened (no greeting, Timer4 stays stopped); the next
    // request then tries again.
    void FormCreate();

    void BitBtn1Click();  // read button: one reading request
    void Timer2Timer();   // cyclic tick: one reading request
    void BitBtn8Click();  // cyclic reading on/off, with Led1
    void Timer4Timer();   // protocol step of the live exchange

    void BitBtn2Click();    // download button
    void ComPort1RxFlag();  // received-flag event: collects and decodes the log

    // True from a download click until its transfer is decoded or the
    // download ends without it (a quiet download does not count): the command may still wait for a
    // live exchange to end, or the transfer may be on its way. The busy window is up exactly while
    // this holds (unless the user closed it).
    bool downloadInProgress() const;

    // A quiet download for the archive, asked for by a timer of the owner.
    // It shares the line as a click does (waits for a live exchange to end;
    // reading requests keep off the line during the transfer) but shows
    // nothing: the whole transfer goes only to the events' logTransferArrived
    // (quiet), any failure only to their quietDownloadFailed, never to the error
    // box or a notice. Cyclic reading is paused (Timer2; Led1 as it was) and
    // resumed as it was when the download ends. A download click meanwhile
    // turns it into the user's download. Returns false when nothing was
    // started because a download of the user's is under way (it brings the
    // log itself); a refusal to start (no recorder known, the line cannot be
    // opened) is reported through quietDownloadFailed and returns true.
    bool fetchLogQuietly();
    // From fetchLogQuietly until that download has ended.
    bool quietDownloadInProgress() const;
    // The line is down because another program holds its port (its latest
    // opening was refused so).
    bool portHeldByAnother() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kalorvis
