/*
 * Turns a failed opening of the serial line into one line of Polish advice. lineError gathers the
 * facts the advice needs, the present ports for a missing device or the owning group for a refused
 * permission, and openFailureExplanation picks the wording by cause first and errno second.
 * lineErrorMessage renders the same UserError as box text, so both give the same advice.
 */
#include "platform/open_failure_text.h"

#include <cerrno>

#include "platform/device_group.h"

namespace kalorvis {

namespace {

// How another port is chosen: the picker of the main window, or the
// command's argument.
std::string pickPort(PortChoice choice) {
    // A fragment in lower case without a full stop, because the callers set it into the middle or
    // at the end of their own sentences.
    return choice == PortChoice::CommandLine
               ? "podaj port w wierszu poleceń (kalorvis-archive download PORT)"
               : "wybierz port rejestratora klawiszami Ctrl+P";
}

// The group of serial ports on Debian, advised when the device's own is unknown.
constexpr const char* kSerialPortGroup = "dialout";
// A group no user should be added to: only the administrator can help.
constexpr const char* kSuperuserGroup = "root";

std::string permissionAdvice(const std::string& path, const std::string& deviceGroup,
                             const std::string& pick) {
    if (deviceGroup == kSuperuserGroup) {
        return "Brak uprawnień do urządzenia " + path +
               " (należy do grupy root): poproś administratora o dostęp do niego albo " + pick +
               ".";
    }
    // A device of group "uucp" gives "sudo usermod -aG uucp $USER"; an unknown group gives the
    // same command with "dialout". The advice to log in again is needed because a session keeps
    // the groups it got at login.
    const std::string group = deviceGroup.empty() ? kSerialPortGroup : deviceGroup;
    return "Brak uprawnień do urządzenia " + path + ": dodaj swoje konto do grupy " + group +
           " (sudo usermod -aG " + group +
           " $USER), potem wyloguj się i zaloguj "
           "ponownie.";
}

// Shared by openFailureExplanation and lineError, so the ports are collected for exactly the codes
// whose message lists them. A code added here affects both.
bool deviceMissing(int code) {
    return code == ENOENT || code == ENODEV || code == ENXIO || code == ENOTDIR;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

}  // namespace

std::string openFailureExplanation(const std::string& devicePath, int errorCode,
                                   const std::vector<std::string>& presentPorts,
                                   const std::string& deviceGroup, ComError::Cause cause,
                                   PortChoice choice) {
    const std::string& path = devicePath;
    const std::string pick = pickPort(choice);
    // Comes before every errno test: with this cause the number is ignored, so the user isn't sent
    // after a permission or a busy device.
    if (cause == ComError::Cause::kControllingTerminal) {
        return path + " to terminal, z którego uruchomiono program, a nie port szeregowy: " + pick +
               ".";
    }
    if (deviceMissing(errorCode)) {
        // The list decides the advice: with no port at all the user is told to connect the
        // recorder first, otherwise the existing ports are named to choose from.
        if (presentPorts.empty()) {
            return "Nie ma urządzenia " + path +
                   " ani żadnego innego portu szeregowego: podłącz rejestrator, potem " + pick +
                   ".";
        }
        return "Nie ma urządzenia " + path +
               ". Porty szeregowe w systemie: " + joined(presentPorts) + "; " + pick + ".";
    }
    switch (errorCode) {
        case EACCES:
        case EPERM:
            return permissionAdvice(path, deviceGroup, pick);
        case EBUSY:
        case EAGAIN:  // the lock of another program (EWOULDBLOCK is the same number)
            return "Urządzenie " + path +
                   " jest zajęte przez inny program: zamknij ten program albo " + pick + ".";
        case EIO:
            return "Urządzenie " + path +
                   " nie odpowiada (port bez układu UART albo odłączony adapter): " + pick + ".";
        case ENOTTY:
        case EISDIR:
            return path + " nie jest portem szeregowym: " + pick + ".";
        default:
            return "Nie udało się otworzyć urządzenia " + path +
                   ": sprawdź podłączenie rejestratora albo " + pick + ".";
    }
}

std::string lineErrorMessage(const ComError& error, const SerialPortList& ports) {
    return lineError(error, ports).boxMessage();
}

UserError lineError(const ComError& error, const SerialPortList& ports) {
    // An empty path marks an error that did not come from opening, so its text stands alone
    // without advice.
    if (error.devicePath().empty()) return UserError(error.what());
    std::vector<std::string> present;
    if (deviceMissing(error.code())) {
        // For other codes the list stays empty and the explanation does not read it, which spares
        // a scan of the ports.
        for (const SerialPort& port : ports.ports()) present.push_back(port.devicePath);
    }
    const bool refused = error.code() == EACCES || error.code() == EPERM;
    // The lookup has to query the device file, so it runs only for a refused permission. If it
    // finds nothing, the empty name makes permissionAdvice fall back to "dialout".
    const std::string group = refused ? deviceGroupName(error.devicePath()) : std::string();
    // The explanation ends in a full stop, so the box adds nothing after it.
    return UserError(error.what(), openFailureExplanation(error.devicePath(), error.code(), present,
                                                          group, error.cause()));
}

}  // namespace kalorvis
