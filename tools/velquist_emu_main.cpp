// velquist-emu: the Velquist temperature recorder on a pseudo-terminal.
#include <signal.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tools/emulator_cli.h"
#include "tools/pty_link.h"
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
    // below receives them and the emulator ends in order (its --link removed).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        kalorvis::emu::RecorderEmulator emulator(line.options);
        emulator.start();
        // The link is there before the path is printed, so a script that has
        // read the path can use the link at once.
        std::unique_ptr<kalorvis::emu::PtyLink> link;
        if (!line.linkPath.empty()) {
            link = std::make_unique<kalorvis::emu::PtyLink>(line.linkPath, emulator.slavePath());
        }
        // Scripts read the first line to find the terminal.
        std::printf("%s\n", emulator.slavePath().c_str());
        std::fflush(stdout);

        const timespec tick{0, 200'000'000};
        while (!emulator.finished()) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
        }
        link.reset();
        emulator.stop();
        if (emulator.counters().hungUp) std::fputs("velquist-emu: line closed (fault)\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velquist-emu: %s\n", e.what());
        return 1;
    }
    return 0;
}
