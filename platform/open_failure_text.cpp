#include "platform/open_failure_text.h"

#include <cerrno>

#include "platform/error_box_text.h"

namespace kalorvis {

namespace {

// How the picker is reached from the main window.
constexpr const char* kPickPort = "wybierz port rejestratora klawiszami Ctrl+P";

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
                                   const std::vector<std::string>& presentPorts) {
    const std::string& path = devicePath;
    if (deviceMissing(errorCode)) {
        if (presentPorts.empty()) {
            return "Nie ma urządzenia " + path +
                   " ani żadnego innego portu szeregowego: podłącz rejestrator, potem " +
                   kPickPort + ".";
        }
        return "Nie ma urządzenia " + path +
               ". Porty szeregowe w systemie: " + joined(presentPorts) + "; " + kPickPort + ".";
    }
    switch (errorCode) {
        case EACCES:
        case EPERM:
            return "Brak uprawnień do urządzenia " + path +
                   ": dodaj swoje konto do grupy dialout (sudo usermod -aG dialout $USER), "
                   "potem wyloguj się i zaloguj ponownie.";
        case EBUSY:
        case EAGAIN:  // the lock of another program (EWOULDBLOCK is the same number)
            return "Urządzenie " + path +
                   " jest zajęte przez inny program: zamknij ten program albo " + kPickPort + ".";
        case EIO:
            return "Urządzenie " + path +
                   " nie odpowiada (port bez układu UART albo odłączony adapter): " + kPickPort +
                   ".";
        case ENOTTY:
        case EISDIR:
            return path + " nie jest portem szeregowym: " + kPickPort + ".";
        default:
            return "Nie udało się otworzyć urządzenia " + path +
                   ": sprawdź podłączenie rejestratora albo " + kPickPort + ".";
    }
}

std::string lineErrorMessage(const ComError& error, const SerialPortList& ports) {
    if (error.devicePath().empty()) return error.what();
    std::vector<std::string> present;
    if (deviceMissing(error.code())) {
        for (const SerialPort& port : ports.ports()) present.push_back(port.devicePath);
    }
    // The first line as the box shows it on its own; the explanation ends in
    // a full stop, so the box adds nothing after it.
    return errorBoxText(error.what()) + "\n" +
           openFailureExplanation(error.devicePath(), error.code(), present);
}

}  // namespace kalorvis
