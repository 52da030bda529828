/*
 * Runs the archive's command line from raw arguments to exit code. runArchiveCommand calls run,
 * which separates the program's options from the command's arguments, finds the command in the
 * command table and calls it with a CommandContext. Failures travel as exceptions and become one
 * error line and an exit code in runArchiveCommand. Texts are built in UTF-8 and converted to the
 * terminal's code set when written.
 */
#include "cli/archive_command.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <sstream>

#include "archive/archive.h"
#include "cli/command_table.h"
#include "platform/code_set_text.h"
#include "platform/error_log.h"
#include "watch/program_settings.h"

#ifndef KALORVIS_VERSION
// Must be a string literal, not a bare number: versionText joins it to its neighbours at compile
// time.
#define KALORVIS_VERSION "0"
#endif

namespace kalorvis {

namespace {

constexpr std::string_view kProgram = kArchiveProgramName;
constexpr std::string_view kTryHelp =
    "Polecenie „kalorvis-archive --help” opisuje sposób użycia.\n";

// The command list comes from commandTable, so a new command appears by itself, while the options,
// notes and exit codes below it are written by hand and have to be kept in step with run.
std::string helpText() {
    std::string text =
        "Użycie: kalorvis-archive [--archive PLIK] POLECENIE [ARGUMENT]...\n"
        "   lub: kalorvis-archive [--archive PLIK] --room NAZWA POLECENIE [ARGUMENT]...\n"
        "Archiwum pomiarów rejestratorów temperatury Velquist: pobiera dziennik\n"
        "rejestratora, dodaje zapisane raporty i wypisuje pomiary, liczby okresu,\n"
        "przerwy, sprzeczne wartości i przekroczenia granic, osobno dla każdego\n"
        "pomieszczenia (każdy rejestrator to jedno pomieszczenie).\n"
        "\n"
        "Polecenia:\n";
    // The summaries in one column; a synopsis that reaches it puts its
    // summary on the next line, so the two never run together.
    constexpr std::size_t kSummaryColumn = 34;
    for (const Command& command : commandTable()) {
        std::string line = "  " + std::string(command.synopsis);
        // The indent counts, and two spaces must remain before the summary: a line of 32 just fits
        // (32 + 2 = 34), one of 33 goes on a line of its own. Sizes are bytes, so a Polish letter
        // in a synopsis would count as two.
        if (line.size() + 2 > kSummaryColumn) {
            text += line + "\n";
            line.clear();
        }
        // Only pads, never cuts: the line holds at most 32 bytes here, or none when the synopsis
        // was put on its own line.
        line.resize(kSummaryColumn, ' ');
        text += line + std::string(command.summary) + "\n";
    }
    text +=
        "\n"
        "Opcje:\n"
        "  --archive PLIK  plik archiwum (domyślnie\n"
        "                  ~/.local/share/kalorvis/archive.sqlite3)\n"
        "  --room NAZWA    pomieszczenie, którego dotyczy polecenie; potrzebne, gdy\n"
        "                  w ustawieniach jest kilka pomieszczeń\n"
        "  -v, --verbose   mówi, co zrobiono (bez niej polecenie, które się\n"
        "                  udało, wypisuje tylko swój wynik)\n"
        "  -h, --help      wyświetla ten opis i kończy działanie\n"
        "  --version       wyświetla wersję programu i kończy działanie\n"
        "  --              kończy opcje\n"
        "Opcje programu można podać także po poleceniu.\n"
        "\n"
        "Czas T ma postać 2026-03-09T09:40 (czas rejestratora, do minuty); okres\n"
        "obejmuje oba końce. PLIK „-” to standardowe wyjście. „export --excel”\n"
        "zapisuje CSV dla arkusza w języku polskim (średniki, przecinek dziesiętny).\n"
        "Port dla „download” wybierany jest tak jak w programie kalorvis: PORT,\n"
        "zmienna KALORVIS_COM1, port zapamiętany w ~/.config/kalorvis/kalorvis.conf,\n"
        "/dev/ttyS0.\n"
        "„download PORT” zapisuje dziennik w pomieszczeniu tego portu; bez PORT\n"
        "bierze port pomieszczenia. „rooms” wypisuje pomieszczenia, „rooms add”,\n"
        "„rooms set” i „rooms remove” zmieniają je w pliku ustawień (usunięcie\n"
        "pomieszczenia nie usuwa jego pomiarów z archiwum).\n"
        "\n"
        "Kod wyjścia: 0 gdy się udało, 1 przy błędzie (także okres bez pomiarów,\n"
        "brak granic, uszkodzone archiwum, port żadnego pomieszczenia), 2 przy\n"
        "błędnym wierszu poleceń (także brak „--room” przy kilku pomieszczeniach).\n";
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

// Matches whole names or the form with "=", so a longer name such as "--archives" is left for the
// command. An option added here also needs its own branch in run, whose last branch takes whatever
// remains as "--room".
bool isProgramOption(const std::string& arg) {
    return arg == "--archive" || arg.starts_with("--archive=") || arg == "--room" ||
           arg.starts_with("--room=") || arg == "-v" || arg == "--verbose" || arg == "-h" ||
           arg == "--help" || arg == "--version";
}

// Whether arg is one of the command's options given without its value
// ("-o" "FILE"), so that the next argument is that value and not the
// program's option.
bool takesNextArgument(const std::string& arg, std::span<const OptionRule> rules) {
    // A value attached to the option, as in "--name=value" or "-nvalue", does not match, because
    // then the next argument is separate. A shortName of 0 means that the option has no short
    // form.
    for (const OptionRule& rule : rules) {
        if (!rule.takesValue) continue;
        if (arg == rule.longName) return true;
        if (rule.shortName != 0 && arg.size() == 2 && arg[0] == '-' && arg[1] == rule.shortName)
            return true;
    }
    return false;
}

// The name must match exactly; null means no such command. run keeps the pointer after this
// function returns, so the table's entries have to outlive the call.
const Command* findCommand(const std::string& name) {
    const auto commands = commandTable();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const Command& c) { return c.name == name; });
    return command == commands.end() ? nullptr : &*command;
}

// The program's options are taken wherever they stand before "--": before
// the command or among its own arguments. What remains is the command's.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::string& codeSet) {
    std::string archivePath;
    std::optional<std::string> room;
    bool verbose = false;
    bool help = false;
    bool version = false;
    const Command* command = nullptr;
    std::vector<std::string> own;
    bool optionsEnded = false;
    // All arguments are read before anything is acted on, so "--help" works after a command and
    // without one. An error met on the way still wins: "--help" with an unknown command name is a
    // usage error. When an option is repeated, the last value counts.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !isProgramOption(arg)) {
            // The first "--" ends the program's options. After a command it is passed on, so that
            // the command sees where its options end; before one it is dropped, and the next
            // argument is taken as the command's name even if it starts with a dash. A second "--"
            // is an ordinary argument.
            if (!optionsEnded && arg == "--") {
                optionsEnded = true;
                if (command != nullptr) own.push_back(arg);
                continue;
            }
            if (command == nullptr) {
                // A lone "-" is not treated as an option here and goes to findCommand like any
                // other name.
                if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
                    throw UsageError("nieznana opcja „" + arg + "”");
                }
                command = findCommand(arg);
                if (command == nullptr) throw UsageError("nieznane polecenie „" + arg + "”");
                continue;
            }
            own.push_back(arg);
            // The value is taken together with its option, before the loop could test it: in "-o
            // --room", "--room" becomes the value of a command's "-o". An option standing last is
            // passed on without a value, which is left for the command to judge.
            if (!optionsEnded && takesNextArgument(arg, command->options) && i + 1 < args.size()) {
                own.push_back(args[++i]);
            }
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "-v" || arg == "--verbose") {
            verbose = true;
        } else if (arg == "--archive") {
            if (i + 1 >= args.size()) throw UsageError("opcja „--archive” wymaga argumentu");
            archivePath = args[++i];
            // An empty path has to be refused here, because further down an empty archivePath
            // stands for the default archive.
            if (archivePath.empty()) throw UsageError("pusta nazwa pliku archiwum");
        } else if (arg.starts_with("--archive=")) {
            archivePath = arg.substr(std::string_view("--archive=").size());
            if (archivePath.empty()) throw UsageError("pusta nazwa pliku archiwum");
        } else {
            // Only "--room" in its two forms gets this far. The check must come before ++i, which
            // would otherwise step past the last argument.
            if (arg == "--room" && i + 1 >= args.size())
                throw UsageError("opcja „--room” wymaga argumentu");
            room = arg == "--room" ? args[++i] : arg.substr(std::string_view("--room=").size());
            if (room->empty()) throw UsageError("pusta nazwa pomieszczenia");
        }
    }
    if (help) {
        out << utf8ToCodeSetText(helpText(), codeSet);
        return kExitOk;
    }
    if (version) {
        out << utf8ToCodeSetText(versionText(), codeSet);
        return kExitOk;
    }
    // Tested after help and version, which need no command.
    if (command == nullptr) throw UsageError("brak polecenia");

    // The values are matched by position. own and room are moved out and must not be used
    // afterwards.
    CommandContext context{std::move(own),
                           archivePath.empty() ? Archive::defaultPath() : archivePath,
                           std::move(room),
                           defaultSettingsPath(),
                           out,
                           err,
                           verbose,
                           codeSet};
    return command->run(context);
}

}  // namespace

// Silent without "--verbose". The line goes to out, not err, and gets its line end here, so
// callers pass text without one.
void CommandContext::say(std::string_view text) const {
    if (verbose) out << utf8ToCodeSetText(std::string(text) + "\n", codeSet);
}

int runArchiveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      const std::string& codeSet) {
    // The command's lines on err (one per failed file of an import) are kept
    // and written in the terminal's code set with the last one.
    std::ostringstream messages;
    // Writes everything collected so far, so it has to run once per call, on the way out. Commands
    // put plain UTF-8 in messages; converting it there too would convert it twice.
    const auto finish = [&](int code, const std::string& last) {
        err << utf8ToCodeSetText(messages.str() + last, codeSet);
        return code;
    };
    // C++ takes the first handler that fits, so the general std::exception stands last. Only a
    // usage error adds the hint about "--help" and returns kExitUsage; the others return
    // kExitError. Lines a command wrote before it failed are still printed, ahead of the final
    // error.
    try {
        return finish(run(args, out, messages, codeSet), {});
    } catch (const UsageError& error) {
        return finish(kExitUsage, errorLine(kProgram, error.what()) + std::string(kTryHelp));
    } catch (const UserError& error) {
        // CommandError, ArchiveError, a file's error: one line naming what
        // failed, with why where it is known.
        return finish(kExitError, errorLine(kProgram, error));
    } catch (const std::exception& error) {
        return finish(kExitError, errorLine(kProgram, error.what()));
    }
}

}  // namespace kalorvis
