// kalorvis-archive: the archive of the recorder's samples on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/archive_command.h"
#include "cli/command_context.h"
#include "platform/error_log.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = kalorvis::runArchiveCommand(args, std::cout, std::cerr);
    std::cout.flush();
    if (!std::cout.good()) {
        // A full disk or a closed pipe behind standard output: the output is
        // not whole, whatever the command did.
        std::cerr << kalorvis::errorLine(kalorvis::kArchiveProgramName,
                                         "nie udało się wypisać całego wyniku");
        return kalorvis::kExitError;
    }
    return code;
}
