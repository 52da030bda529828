// velquist-emu: the Velquist temperature recorder on a pseudo-terminal.
#include <signal.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

#include "tools/emulator_cli.h"
#include "tools/recorder_emulator.h"

int main(int argc, char** argv) {
    using kalorvis::emu::CommandLine;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine line = kalorvis::emu::parseCommandLine(args, std::time(nullptr));
    if (line.action == CommandLine::Action::Help) {
        std::fputs(kalorvis::emu::usageText().c_str(), stdout);
        return 0;
    }
    if (line.action == CommandLine::Action::Error) {
        std::fprintf(stderr, "velquist-emu: %s\nTry 'velquist-emu --help'.\n", line.error.c_str());
        return 2;
    }

    // Block the stop signals before any thread starts, so only sigtimedwait
    // below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        kalorvis::emu::RecorderEmulator emulator(line.options);
        emulator.start();
        // Scripts read the first line to find the terminal.
        std::printf("%s\n", emulator.slavePath().c_str());
        std::fflush(stdout);

        const timespec tick{0, 200'000'000};
        while (!emulator.finished()) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
        }
        emulator.stop();
        if (emulator.counters().hungUp) std::fputs("velquist-emu: line closed (fault)\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velquist-emu: %s\n", e.what());
        return 1;
    }
    return 0;
}
