#pragma once

#include <string>
#include <vector>

#include "platform/com_error.h"
#include "platform/serial_port_list.h"
#include "platform/user_error.h"

namespace kalorvis {

// Where the user chooses another port: the main window's picker (Ctrl+P) or
// the command line's argument.
enum class PortChoice { Window, CommandLine };

// What the user reads under the error of a line that could not be opened:
// one line in Polish naming the device, the cause in plain words and the way
// out. errorCode is the system's errno; presentPorts are the device paths of
// the serial ports the machine has (named when the device does not exist).
// deviceGroup is the group owning the device, named in the advice for a
// permission refused (empty when unknown: then dialout, the serial ports'
// group on Debian). cause tells an opening refused by the program itself;
// choice where the advice sends the user to choose another port.
std::string openFailureExplanation(const std::string& devicePath, int errorCode,
                                   const std::vector<std::string>& presentPorts,
                                   const std::string& deviceGroup = {},
                                   ComError::Cause cause = ComError::Cause::kSystem,
                                   PortChoice choice = PortChoice::Window);

// The error box message for an error of the serial line. An error of opening
// keeps its own text as the first line (with the error box's full-stop rule
// applied to it) and gets the explanation as the second; every other error
// is its text alone. ports is asked only when the
// device does not exist.
std::string lineErrorMessage(const ComError& error, const SerialPortList& ports);
// The same as the error the windows show: the line's text and, for an
// opening, the explanation.
UserError lineError(const ComError& error, const SerialPortList& ports);

}  // namespace kalorvis
