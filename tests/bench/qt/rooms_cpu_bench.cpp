// CPU time of the program's own process with cyclic reading on in every
// room of a site of N rooms, each an emulator of its own (velquist-emu, a
// process apart, so its work is not counted): utime + stime of the whole
// process (every thread: the lines' monitor threads, Qt's) over S seconds,
// after the start-up downloads have settled. Offscreen, no window drawn on a
// screen. Usage: rooms_cpu_bench ROOMS SECONDS PATH-TO-velquist-emu
// (scripts/cpu_rooms.sh runs it for 1 and 8 rooms, alternating).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/program.h"
#include "tests/support/temp_folder.h"

namespace {

struct Emulator {
    pid_t pid = -1;
    std::string port;
};

Emulator startEmulator(const std::string& path) {
    int out[2];
    if (::pipe(out) != 0) std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string port;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') port += c;
    ::close(out[0]);
    return {pid, port};
}

void runFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ROOMS SECONDS VELQUIST-EMU\n", argv[0]);
        return 2;
    }
    const int rooms = std::atoi(argv[1]);
    const int seconds = std::atoi(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kalorvis::testing_support::TempFolder folder("kalorvis-cpu-rooms");
    std::vector<Emulator> emulators;
    for (int i = 0; i < rooms; ++i) emulators.push_back(startEmulator(argv[3]));
    {
        std::ofstream settings(folder.path("kalorvis.conf"));
        if (rooms > 1) settings << "[site]\nroom=Pomieszczenie 1\n\n";
        for (int i = 1; i < rooms; ++i)
            settings << "[room " << i + 1 << "]\nname=Pomieszczenie " << i + 1
                     << "\nport=" << emulators[static_cast<std::size_t>(i)].port << "\n\n";
    }
    ::setenv("KALORVIS_COM1", emulators.front().port.c_str(), 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    double used = 0;
    {
        kalorvis::Program::Options options;
        options.useArchive = true;
        options.archivePath = folder.path("archive.sqlite3");
        options.settingsPath = folder.path("kalorvis.conf");
        kalorvis::Program program(std::move(options));
        program.createWindows();
        program.showMainWindow();
        program.startWatch();
        runFor(std::chrono::seconds(3));
        for (std::size_t r = 0; r < program.roomCount(); ++r)
            program.room(r).session->BitBtn8Click();
        // The start-up downloads (an empty archive) and the first readings.
        runFor(std::chrono::seconds(8));
        // The readings in the measured time, to show every room was read.
        int readings = 0;
        const QObject counting;
        for (std::size_t r = 0; r < program.roomCount(); ++r)
            QObject::connect(program.room(r).session.get(),
                             &kalorvis::RecorderSession::readingCompleted, &counting,
                             [&readings] { ++readings; });
        const double before = cpuMs();
        runFor(std::chrono::seconds(seconds));
        used = cpuMs() - before;
        std::printf("%d rooms: %.0f ms CPU over %d s, %d readings (%zu rooms running)\n", rooms,
                    used, seconds, readings, program.roomCount());
    }
    for (const Emulator& e : emulators) {
        ::kill(e.pid, SIGTERM);
        ::waitpid(e.pid, nullptr, 0);
    }
    return 0;
}
