#include "cli/archive_command.h"

#include <algorithm>
#include <exception>

#include "archive/archive.h"
#include "cli/command_table.h"
#include "platform/error_log.h"

#ifndef KALORVIS_VERSION
#define KALORVIS_VERSION "0"
#endif

namespace kalorvis {

namespace {

constexpr std::string_view kProgram = kArchiveProgramName;
constexpr std::string_view kTryHelp =
    "Polecenie „kalorvis-archive --help” opisuje sposób użycia.\n";

std::string helpText() {
    std::string text =
        "Użycie: kalorvis-archive [--archive PLIK] POLECENIE [ARGUMENT]...\n"
        "Archiwum pomiarów rejestratora temperatury Velquist: pobiera dziennik\n"
        "rejestratora, dodaje zapisane raporty i wypisuje pomiary, liczby okresu,\n"
        "przerwy, sprzeczne wartości i przekroczenia granic.\n"
        "\n"
        "Polecenia:\n";
    for (const Command& command : commandTable()) {
        std::string line = "  " + std::string(command.synopsis);
        line.resize(std::max<std::size_t>(line.size() + 1, 40), ' ');
        text += line + std::string(command.summary) + "\n";
    }
    text +=
        "\n"
        "Opcje:\n"
        "  --archive PLIK  plik archiwum (domyślnie\n"
        "                  ~/.local/share/kalorvis/archive.sqlite3)\n"
        "  -h, --help      wyświetla ten opis i kończy działanie\n"
        "  --version       wyświetla wersję programu i kończy działanie\n"
        "\n"
        "Czas T ma postać 2026-03-09T09:40 (czas rejestratora, do minuty); okres\n"
        "obejmuje oba końce. Port dla „download” wybierany jest tak jak w programie\n"
        "kalorvis: PORT, zmienna KALORVIS_COM1, port zapamiętany w\n"
        "~/.config/kalorvis/kalorvis.conf, /dev/ttyS0.\n"
        "\n"
        "Kod wyjścia: 0 gdy się udało, 1 przy błędzie (także okres bez pomiarów,\n"
        "brak granic, uszkodzone archiwum), 2 przy błędnym wierszu poleceń.\n";
    return text;
}

std::string versionText() {
    return "kalorvis-archive (Kalorvis) " KALORVIS_VERSION
           "\n"
           "Copyright (C) 2026 Kalorvis developers\n"
           "Licencja GPLv3+: GNU GPL w wersji 3 lub późniejszej "
           "<https://gnu.org/licenses/gpl.html>.\n"
           "To jest wolne oprogramowanie: można je zmieniać i rozpowszechniać.\n"
           "Nie ma ŻADNEJ GWARANCJI w granicach dopuszczalnych przez prawo.\n";
}

bool asksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "-h" || arg == "--help") return true;
    }
    return false;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string archivePath;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            out << helpText();
            return kExitOk;
        }
        if (arg == "--version") {
            out << versionText();
            return kExitOk;
        }
        if (arg == "--archive" || arg.starts_with("--archive=")) {
            if (arg == "--archive") {
                if (i + 1 >= args.size()) throw UsageError("opcja „--archive” wymaga argumentu");
                archivePath = args[++i];
            } else {
                archivePath = arg.substr(std::string_view("--archive=").size());
            }
            if (archivePath.empty()) throw UsageError("pusta nazwa pliku archiwum");
            continue;
        }
        if (arg.starts_with("-")) throw UsageError("nieznana opcja „" + arg + "”");
        break;
    }
    if (i == args.size()) throw UsageError("brak polecenia");
    const std::string& name = args[i];
    const auto commands = commandTable();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const Command& c) { return c.name == name; });
    if (command == commands.end()) throw UsageError("nieznane polecenie „" + name + "”");

    CommandContext context{{args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()},
                           archivePath.empty() ? Archive::defaultPath() : archivePath,
                           out,
                           err};
    if (asksForHelp(context.args)) {
        out << helpText();
        return kExitOk;
    }
    return command->run(context);
}

}  // namespace

int runArchiveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return run(args, out, err);
    } catch (const UsageError& error) {
        err << errorLine(kProgram, error.what()) << kTryHelp;
        return kExitUsage;
    } catch (const UserError& error) {
        // CommandError, ArchiveError, a file's error: one line naming what
        // failed, with why where it is known.
        err << errorLine(kProgram, error);
        return kExitError;
    } catch (const std::exception& error) {
        err << errorLine(kProgram, error.what());
        return kExitError;
    }
}

}  // namespace kalorvis
