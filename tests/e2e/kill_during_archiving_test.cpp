// The real program killed (SIGKILL) around the moment an automatic download
// is written into the archive: the archive opens afterwards, passes its
// check, and holds that download wholly or not at all.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "archive/archive.h"
#include "tests/support/temp_folder.h"
#include "tools/recorder_emulator.h"

extern char** environ;

namespace kalorvis {
namespace {

using namespace std::chrono_literals;

pid_t startProgram(const std::string& port, const testing_support::TempFolder& home) {
    const std::string env[] = {"KALORVIS_COM1=" + port, "XDG_DATA_HOME=" + home.path("data"),
                               "XDG_CONFIG_HOME=" + home.path("config"),
                               "QT_QPA_PLATFORM=offscreen", "HOME=" + home.path("")};
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(KALORVIS_PROGRAM), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, KALORVIS_PROGRAM, nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

TEST(KillDuringArchiving, ArchiveOpensChecksSoundAndHoldsTheDownloadWhollyOrNot) {
    // After the command, the 804 bytes of a full memory take about 1.7 s at
    // 4800 baud; the kill lands from before the end of the transfer to after
    // its archiving, in steps.
    for (int delayMs = 1500; delayMs <= 2300; delayMs += 100) {
        SCOPED_TRACE(delayMs);
        testing_support::TempFolder home("kalorvis-kill");
        emu::EmulatorOptions options;
        options.logStart = {3, 9, 9, 40};
        options.samples.assign(399, 45);
        emu::RecorderEmulator recorder(options);
        recorder.start();
        const pid_t pid = startProgram(recorder.slavePath(), home);
        ASSERT_GT(pid, 0);
        // The start-up fetch of an empty archive comes a few seconds in.
        const bool asked =
            recorder.waitFor([](const emu::EmulatorCounters& c) { return c.downloads >= 1; }, 30s);
        if (asked) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(asked);

        const std::string path = home.path("data") + "/kalorvis/archive.sqlite3";
        Archive archive(path);
        const IntegrityReport report = archive.check();
        EXPECT_TRUE(report.ok()) << report.problems.front();
        const auto downloads = archive.downloads();
        ASSERT_LE(downloads.size(), 1u);
        EXPECT_EQ(archive.samples().size(), downloads.empty() ? 0u : 399u);
    }
}

}  // namespace
}  // namespace kalorvis
