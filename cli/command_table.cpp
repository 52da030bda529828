/*
 * Ties each command word to its usage text, its function and its option rules in one constant
 * array, which is handed out as a span.
 */
#include "cli/command_table.h"

namespace kalorvis {

namespace {

// The last column also tells how the words after a command are split. It should be the rule array
// that the command's function gives to parseOptions, as with kRoomsOptions for rooms and
// kPeriodOutputOptions for report. Were they to differ, a word such as the port after --port could
// be read one way here and another way there. An empty {} is a command without options of its own.
constexpr Command kCommands[] = {
    {"rooms", "rooms [add|set|remove NAZWA [--port PORT]]",
     "pomieszczenia: lista, dodanie, port, usunięcie", runRoomsCommand, kRoomsOptions},
    {"download", "download [PORT]", "pobiera dziennik rejestratora", runDownloadCommand, {}},
    {"import", "import PLIK...", "dodaje zapisane raporty", runImportCommand, {}},
    {"export", "export [--from T] [--to T] [--excel] [-o PLIK]", "pomiary jako CSV",
     runExportCommand, kExportOptions},
    {"stats", "stats [--from T] [--to T]", "liczby okresu: klucz<TAB>wartość", runStatsCommand,
     kPeriodOptions},
    {"gaps", "gaps [--from T] [--to T]", "przerwy w zapisie (CSV)", runGapsCommand, kPeriodOptions},
    {"conflicts", "conflicts [--from T] [--to T]", "sprzeczne wartości (CSV)", runConflictsCommand,
     kPeriodOptions},
    {"check", "check", "sprawdza spójność archiwum", runCheckCommand, {}},
    {"excursions", "excursions [--from T] [--to T]", "przekroczenia granic (CSV)",
     runExcursionsCommand, kPeriodOptions},
    {"report", "report [--from T] [--to T] -o PLIK.pdf", "raport dla kontroli (PDF)",
     runReportCommand, kPeriodOutputOptions},
    {"held", "held", "pobrania odłożone jako niezgodne", runHeldCommand, {}},
    {"assign", "assign NR", "dołącza odłożone pobranie do pomieszczenia", runAssignCommand, {}},
    {"backup",
     "backup PLIK",
     "bezpieczna kopia archiwum (także w trakcie zapisu)",
     runBackupCommand,
     {}},
    {"watch", "watch", "nadzór na żywo bez okna, do SIGTERM (usługa systemd)", runWatchCommand, {}},
};

}  // namespace

// The span refers to an array that lasts as long as the program, so it may be kept.
std::span<const Command> commandTable() {
    return kCommands;
}

}  // namespace kalorvis
