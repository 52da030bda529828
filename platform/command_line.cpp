/*
 * Turns the program's arguments, the environment's port and the remembered port into one
 * StartRequest for the caller to act on. readCommandLine goes through the arguments once, left to
 * right; help, version and every error leave it at once through exitWith, with run false. Only
 * when all arguments are accepted does choosePort settle the port. Nothing here prints, exits or
 * opens a port.
 */
#include "platform/command_line.h"

#ifndef KALORVIS_VERSION
// Must be a string literal: versionText joins it to its neighbours at compile time.
#define KALORVIS_VERSION "0"
#endif

namespace kalorvis {

namespace {

constexpr const char* kTryHelp = "Polecenie „kalorvis --help” opisuje sposób użycia.\n";

// port and toTray keep their defaults, as they mean nothing when run is false.
StartRequest exitWith(int code, std::string out, std::string err) {
    StartRequest request;
    request.run = false;
    request.exitCode = code;
    request.out = std::move(out);
    request.err = std::move(err);
    return request;
}

// what comes without program name or line break; both are added here.
StartRequest usageError(const std::string& what) {
    return exitWith(2, "", "kalorvis: " + what + "\n" + kTryHelp);
}

}  // namespace

ChosenPort choosePort(const std::string& argument, const std::string& environment,
                      const std::string& remembered) {
    if (!argument.empty()) return {argument, PortSource::Argument};
    if (!environment.empty()) return {environment, PortSource::Environment};
    if (!remembered.empty()) return {remembered, PortSource::Remembered};
    return {kDefaultPort, PortSource::Default};
}

std::string helpText() {
    // The order of ports and the default are written out by hand, so a change to choosePort or
    // kDefaultPort needs one here too.
    return "Użycie: kalorvis [OPCJA]... [PORT]\n"
           "Odczytuje rejestrator temperatury Velquist podłączony do portu szeregowego,\n"
           "pobiera jego zapis i tworzy z niego raporty.\n"
           "\n"
           "  -p, --port=PORT  port szeregowy rejestratora, np. /dev/ttyUSB0 albo\n"
           "                   stała nazwa z /dev/serial/by-id/\n"
           "      --tray       uruchamia program z oknem schowanym w zasobniku (tak\n"
           "                   uruchamia go wpis autostartu z „Ustawienia”)\n"
           "  -h, --help       wyświetla ten opis i kończy działanie\n"
           "  -v, --version    wyświetla wersję programu i kończy działanie\n"
           "\n"
           "Port wybierany jest w tej kolejności: PORT podany w wierszu poleceń, zmienna\n"
           "środowiskowa KALORVIS_COM1, port zapamiętany po wyborze z listy portów\n"
           "(Ctrl+P w oknie programu; plik ~/.config/kalorvis/kalorvis.conf),\n"
           "/dev/ttyS0.\n"
           "Dostęp do portów szeregowych mają członkowie grupy dialout.\n";
}

std::string versionText() {
    return "Kalorvis " KALORVIS_VERSION
           "\n"
           "Copyright (C) 2026 Kalorvis developers\n"
           "Licencja GPLv3+: GNU GPL w wersji 3 lub późniejszej "
           "<https://gnu.org/licenses/gpl.html>.\n"
           "To jest wolne oprogramowanie: można je zmieniać i rozpowszechniać.\n"
           "Nie ma ŻADNEJ GWARANCJI w granicach dopuszczalnych przez prawo.\n";
}

StartRequest readCommandLine(const std::vector<std::string>& args, const std::string& environment,
                             const std::string& remembered) {
    std::string port;
    // Empty values are refused before takePort is called, so port stays empty exactly while this
    // is false; choosePort relies on that.
    bool havePort = false;
    // Takes one port; a second one is an error, whichever way it was given.
    auto takePort = [&](const std::string& value) -> bool {
        if (havePort) return false;
        port = value;
        havePort = true;
        return true;
    };
    // For use after takePort has refused value: port still holds the first one, so the message can
    // name both.
    auto secondPort = [&](const std::string& value) {
        return usageError("podano więcej niż jeden port („" + port + "” i „" + value + "”)");
    };

    bool optionsEnded = false;
    bool toTray = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" counts as a port name, and so does anything after "--", even "-x". An empty
        // argument enters this branch only to be refused.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (arg.empty()) return usageError("pusta nazwa portu");
            if (!takePort(arg)) return secondPort(arg);
            continue;
        }
        // Tested before the long options, whose prefix check would match it too and report an
        // unknown option.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg.compare(0, 2, "--") == 0) {
            // For "--port=/dev/ttyS1" equals is 6, so name is "--port" and the value starts at 7.
            // Without "=", npos makes substr take the whole argument.
            const std::size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            const bool inlineValue = equals != std::string::npos;
            if (name == "--help" || name == "--version") {
                if (inlineValue) return usageError("opcja „" + name + "” nie przyjmuje argumentu");
                return name == "--help" ? exitWith(0, helpText(), "")
                                        : exitWith(0, versionText(), "");
            }
            if (name == "--tray") {
                if (inlineValue) return usageError("opcja „--tray” nie przyjmuje argumentu");
                toTray = true;
                continue;
            }
            // Long names must match in full: "--por" is unknown.
            if (name != "--port") return usageError("nieznana opcja „" + name + "”");
            std::string value;
            if (inlineValue) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // Stepping i keeps the loop from reading the value again as an argument. It is
                // taken even with a leading dash: "--port --tray" names the port "--tray".
                value = args[++i];
            } else {
                return usageError("opcja „--port” wymaga argumentu");
            }
            if (value.empty()) return usageError("pusta nazwa portu");
            if (!takePort(value)) return secondPort(value);
            continue;
        }
        // Short options, possibly grouped: "-hv", "-p PORT", "-pPORT".
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const char option = arg[k];
            if (option == 'h') return exitWith(0, helpText(), "");
            if (option == 'v') return exitWith(0, versionText(), "");
            // The cast matters where char is signed: such bytes would be negative. The whole
            // argument is quoted, since one byte of a UTF-8 letter is unreadable alone.
            if (static_cast<unsigned char>(option) >= 0x80) {
                return usageError("nieznana opcja „" + arg + "”");  // not one ASCII letter
            }
            if (option != 'p') return usageError(std::string("nieznana opcja „-") + option + "”");
            std::string value;
            // The rest of the group is the value, so "-ph" means port "h", not help.
            if (k + 1 < arg.size()) {
                value = arg.substr(k + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return usageError("opcja „-p” wymaga argumentu");
            }
            if (value.empty()) return usageError("pusta nazwa portu");
            if (!takePort(value)) return secondPort(value);
            // The value used up the rest of this argument; going on would read its letters as
            // options.
            break;
        }
    }

    StartRequest request;
    request.port = choosePort(port, environment, remembered);
    request.toTray = toTray;
    return request;
}

}  // namespace kalorvis
