#include "cli/command_table.h"

namespace kalorvis {

namespace {

constexpr Command kCommands[] = {
    {"download", "download [PORT]", "pobiera dziennik rejestratora", runDownloadCommand},
    {"import", "import PLIK...", "dodaje zapisane raporty", runImportCommand},
    {"export", "export [--from T] [--to T] [-o PLIK]", "pomiary jako CSV", runExportCommand},
    {"stats", "stats [--from T] [--to T]", "liczby okresu: klucz<TAB>wartość", runStatsCommand},
    {"gaps", "gaps [--from T] [--to T]", "przerwy w zapisie (CSV)", runGapsCommand},
    {"conflicts", "conflicts [--from T] [--to T]", "sprzeczne wartości (CSV)", runConflictsCommand},
    {"check", "check", "sprawdza spójność archiwum", runCheckCommand},
    {"excursions", "excursions [--from T] [--to T]", "przekroczenia granic (CSV)",
     runExcursionsCommand},
    {"report", "report [--from T] [--to T] -o PLIK.pdf", "raport dla kontroli (PDF)",
     runReportCommand},
    {"backup", "backup PLIK", "bezpieczna kopia archiwum (także w trakcie zapisu)",
     runBackupCommand},
};

}  // namespace

std::span<const Command> commandTable() {
    return kCommands;
}

}  // namespace kalorvis
