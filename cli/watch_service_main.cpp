// kalorvis-watch-service: what `kalorvis-archive watch` becomes, the watch
// without Qt. Started only by kalorvis-archive, as: NAME --archive FILE
// [--room NAME].
#include <clocale>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "cli/archive_command.h"
#include "cli/watch_service.h"
#include "platform/error_log.h"
#include "platform/user_error.h"

// Accepts only the two exact argument shapes, runs the watch until it returns, and gives its
// outcome as the exit status: 2 for a wrong call, 1 for a caught exception, otherwise
// runWatchService's own.
int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    // argc counts the program name, so 3 means the archive alone and 5 adds a room; argv[3] is
    // read only once argc is known.
    const bool room = argc == 5 && std::strcmp(argv[3], "--room") == 0;
    if ((argc != 3 && !room) || std::strcmp(argv[1], "--archive") != 0) {
        std::cerr << "kalorvis-watch-service: uruchamiane przez „kalorvis-archive watch”\n";
        return 2;
    }
    try {
        return kalorvis::runWatchService(argv[2],
                                         room ? std::optional<std::string>(argv[4]) : std::nullopt);
    } catch (const kalorvis::UserError& error) {
        std::cerr << kalorvis::errorLine(kalorvis::kArchiveProgramName, error);
    } catch (const std::exception& error) {
        std::cerr << kalorvis::errorLine(kalorvis::kArchiveProgramName, error.what());
    }
    return 1;
}
