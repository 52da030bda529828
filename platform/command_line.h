#pragma once

#include <string>
#include <vector>

namespace kalorvis {

// The port opened when nothing names another: the first serial port.
inline constexpr const char* kDefaultPort = "/dev/ttyS0";

// The option that starts the program with its main window hidden in the
// tray (where the desktop has one); the autostart entry gives it.
inline constexpr const char* kTrayOption = "--tray";

// Where the port the program opens was named.
enum class PortSource { Argument, Environment, Remembered, Default };

struct ChosenPort {
    std::string name;
    PortSource source = PortSource::Default;

    bool operator==(const ChosenPort&) const = default;
};

// The port to open, first match wins: the one named on the command line; the
// KALORVIS_COM1 variable; the one remembered from the port picker; the first
// serial port. An empty text counts as not given.
ChosenPort choosePort(const std::string& argument, const std::string& environment,
                      const std::string& remembered);

// What the command line asks for.
struct StartRequest {
    // False: print out and err, then exit with exitCode; no window opens.
    bool run = true;
    int exitCode = 0;
    std::string out;
    std::string err;
    // For a run: the port to open.
    ChosenPort port;
    // --tray: the main window starts hidden in the tray (where there is one).
    bool toTray = false;
};

// Reads the program's arguments (without the program name), by the GNU
// conventions: "kalorvis [PORT]", "-p PORT", "-pPORT", "--port PORT",
// "--port=PORT", "--tray", "-h"/"--help", "-v"/"--version", "--" ending the options.
// Options are taken in order, so --help or --version answer at once unless a
// wrong argument comes before them. An unknown option, a missing value or a
// second port is an error: a short Polish message on standard error and exit
// code 2. environment is KALORVIS_COM1's value, remembered the port saved by
// the picker (both empty when there is none).
StartRequest readCommandLine(const std::vector<std::string>& args, const std::string& environment,
                             const std::string& remembered);

// The texts of --help and --version.
std::string helpText();
std::string versionText();

}  // namespace kalorvis
