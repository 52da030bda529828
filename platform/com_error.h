#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

namespace kalorvis {

// An error raised by the serial-port layer. The text is the component's fixed
// message followed by " (win error code: N)", N being the system's errno, so
// the user sees the same texts the recorder's documentation lists.
//
// An error raised while opening the line also names the device it tried, so
// the error box can say in plain words what went wrong with which device.
class ComError : public std::runtime_error {
  public:
    // Why an opening failed where errno alone does not tell it.
    enum class Cause {
        kSystem,               // code says it
        kControllingTerminal,  // the device is the terminal the program was started from
    };

    ComError(const std::string& message, int code, std::string devicePath = {},
             Cause cause = Cause::kSystem)
        : std::runtime_error(message + " (win error code: " + std::to_string(code) + ")"),
          code_(code),
          devicePath_(std::move(devicePath)),
          cause_(cause) {}
    int code() const { return code_; }
    // The device an opening failed on; empty for the errors of an open line.
    const std::string& devicePath() const { return devicePath_; }
    Cause cause() const { return cause_; }

  private:
    int code_;
    std::string devicePath_;
    Cause cause_;
};

// Whether an opening was refused because another program holds the port
// (its lock or its exclusive use: EAGAIN or EBUSY).
inline bool openRefusedAsHeld(const ComError& error) {
    return !error.devicePath().empty() && (error.code() == EBUSY || error.code() == EAGAIN);
}

// Fixed messages of the serial-port component.
namespace com_message {
inline constexpr const char* kOpen = "Unable to open com port";
inline constexpr const char* kSetupComm = "SetupComm function failed";
inline constexpr const char* kSetCommState = "SetCommState function failed";
inline constexpr const char* kSetCommTimeouts = "SetCommTimeouts failed";
inline constexpr const char* kWrite = "WriteFile function failed";
inline constexpr const char* kRead = "ReadFile function failed";
inline constexpr const char* kPurge = "PurgeComm function failed";
}  // namespace com_message

}  // namespace kalorvis
