// kalorvis-archive: the archive of the recorder's samples on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/archive_command.h"
#include "cli/command_context.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = kalorvis::runArchiveCommand(args, std::cout, std::cerr);
    std::cout.flush();
    return std::cout.good() ? code : kalorvis::kExitError;
}
