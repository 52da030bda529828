#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/serial_line.h"
#include "platform/ui_dispatcher.h"

namespace kalorvis {

// The recorder's serial line on a POSIX terminal device: 4800 baud, 8N1, raw,
// no flow control, DTR and RTS held off, opened exclusively.
//
// A monitor thread moves arriving bytes into the line's own input queue. Each
// time a byte equal to the event character (TAB) has entered the queue, it
// hands the received-flag event to the user-interface thread through the
// dispatcher and waits until the handler has returned (or the line is
// closed) before it moves further bytes in. Bytes that follow the event
// character are therefore not visible to that handler yet; they show up for
// the next read after it.
//
// When the device goes away (adapter pulled, far end hung up) the line
// fails: what arrived before is still delivered, then every operation throws
// until the program closes the line; it may then open it again. The vanished
// device's descriptor is let go at once (on the user-interface thread), so
// the kernel can give a re-plugged adapter its old name.
//
// All public operations are meant for the user-interface thread. The
// dispatcher must outlive the port.
class ComPort final : public SerialLine {
  public:
    // Largest number of bytes held in the input queue. While it is full the
    // monitor stops reading the device, so the kernel keeps further bytes.
    static constexpr std::size_t kInputQueueLimit = 64 * 1024;

    ComPort(std::string portName, UiDispatcher& dispatcher);
    ~ComPort() override;
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // The device behind a port name. "COM1" is /dev/ttyS0 unless the
    // environment variable KALORVIS_COM1 names another device; "COMn" is
    // /dev/ttyS(n-1) (KALORVIS_COMn likewise); any other name is taken as a
    // device path as it is.
    static std::string devicePathFor(const std::string& portName);

    void open() override;
    void close() override;
    bool connected() const override;
    bool failed() const override;
    std::size_t write(const std::uint8_t* data, std::size_t count) override;
    std::size_t read(std::uint8_t* buffer, std::size_t count) override;
    void clear(bool input, bool output) override;
    std::size_t inputCount() const override;
    void setRxFlagHandler(std::function<void()> handler) override;
    std::string portName() const override { return portName_; }
    void setPortName(std::string portName) override;

  private:
    // Everything the monitor thread and posted hand-overs share with the port
    // for one open period. Hand-overs hold it by shared_ptr, so one that runs
    // after close (or after the port is gone) finds it closed and does nothing.
    struct Session;

    void monitor(std::shared_ptr<Session> session);
    void handOver(const std::shared_ptr<Session>& session);
    void lose(const std::shared_ptr<Session>& session, int error);
    void wakeMonitor() const;
    void closeWakePipe();

    std::string portName_;
    UiDispatcher& dispatcher_;
    std::function<void()> handler_;
    std::shared_ptr<Session> session_;
    std::thread monitorThread_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
};

}  // namespace kalorvis
