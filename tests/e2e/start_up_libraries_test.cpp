// What the real program has loaded once it is up and has made its first
// automatic download: not Qt Print Support (its module comes on the first
// print) and none of Qt's image plugins (the style's picture is read with
// the PNG reader named).

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using namespace std::chrono_literals;

std::string mappedFiles(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
}

TEST(StartUpLibraries, NeitherPrintSupportNorImagePluginsBeforeTheyAreUsed) {
    testing_support::TempFolder home("kalorvis-start-libraries");
    emu::EmulatorOptions options;
    options.logStart = {3, 9, 9, 40};
    options.samples.assign(20, 45);
    emu::RecorderEmulator recorder(options);
    recorder.start();
    const std::string env[] = {"KALORVIS_COM1=" + recorder.slavePath(),
                               "XDG_DATA_HOME=" + home.path("data"),
                               "XDG_CONFIG_HOME=" + home.path("config"),
                               "QT_QPA_PLATFORM=offscreen", "HOME=" + home.path("")};
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(KALORVIS_PROGRAM), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KALORVIS_PROGRAM, nullptr, nullptr, argv, envp.data()), 0);

    // The window is up and painted, the watch started and the archive in use
    // once the start-up fetch of the empty archive has been asked for.
    const bool asked =
        recorder.waitFor([](const emu::EmulatorCounters& c) { return c.downloads >= 1; }, 60s);
    const std::string maps = mappedFiles(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(asked);
    EXPECT_NE(maps.find("libQt6Widgets"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libQt6PrintSupport"), std::string::npos);
    EXPECT_EQ(maps.find("kalorvis-print"), std::string::npos);
    EXPECT_EQ(maps.find("/imageformats/"), std::string::npos);
}

}  // namespace
}  // namespace kalorvis
