// kalorvis-archive download against the emulator on a pseudo-terminal: the
// port chosen as the program chooses it, the log archived and counted, and a
// recorder that does not answer or a port that is not there reported in one
// line with nothing archived.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "model/wall_time.h"
#include "tools/emulator_cli.h"

#include "tests/cli/cli_fixture.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using testing_support::CliHome;
using testing_support::CliRun;
using testing_support::runCli;

emu::EmulatorOptions recorder(emu::Fault fault = emu::Fault::None) {
    emu::EmulatorOptions options;
    options.logStart = {3, 15, 14, 40};
    options.samples = {227, 226, -53};
    options.paced = false;
    options.fault = fault;
    return options;
}

std::size_t archivedSamples(const std::string& archive) {
    return Archive(archive, Archive::Mode::ReadOnly).samples().size();
}

TEST(CliDownload, ArchivesTheLogAndCountsWhatWasNew) {
    CliHome home;
    emu::RecorderEmulator emulator(recorder());
    emulator.start();
    const std::string archive = home.path("archive.sqlite3");
    const std::string port = emulator.slavePath();

    const CliRun first = runCli({"--archive", archive, "-v", "download", port});
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "Pobrano dziennik z portu " + port +
                             " (pomiarów: 3): nowe: 3, te same: 0, sprzeczne: 0\n");
    EXPECT_EQ(first.err, "");
    const CliRun again = runCli({"--archive", archive, "download", port, "--verbose"});
    EXPECT_EQ(again.out, "Pobrano dziennik z portu " + port +
                             " (pomiarów: 3): nowe: 0, te same: 3, sprzeczne: 0\n");
    // Without -v a download that went well says nothing (cron).
    const CliRun quiet = runCli({"--archive", archive, "download", port});
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");

    const Archive kept(archive, Archive::Mode::ReadOnly);
    ASSERT_EQ(kept.downloads().size(), 3u);
    EXPECT_EQ(kept.downloads().front().port, port);
    EXPECT_FALSE(kept.downloads().front().automatic);
    EXPECT_EQ(kept.downloads().front().byteCount, 12);  // 4 + 3 x 2 + 2
    EXPECT_EQ(kept.samples().size(), 3u);
    EXPECT_EQ(emulator.counters().downloads, 3);
}

// Without an argument: KALORVIS_COM1, else the port remembered in the
// settings file, as the program itself chooses.
TEST(CliDownload, PortComesFromTheEnvironmentOrTheRememberedOne) {
    CliHome home;
    emu::RecorderEmulator emulator(recorder());
    emulator.start();
    const std::string archive = home.path("archive.sqlite3");

    std::filesystem::create_directories(home.path("config/kalorvis"));
    std::ofstream(home.settingsFile()) << "[General]\nport=" << emulator.slavePath() << "\n";
    EXPECT_EQ(runCli({"--archive", archive, "download"}).code, 0);

    ::setenv("KALORVIS_COM1", home.path("no-such-port").c_str(), 1);
    const CliRun run = runCli({"--archive", archive, "download"});
    ::unsetenv("KALORVIS_COM1");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(home.path("no-such-port")), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(emulator.counters().downloads, 1);
}

// A recorder that keeps logging (a sample every 100 ms of real time, its
// 399-sample memory lasting 39.9 s) downloaded three times: the archive holds
// one unbroken run from the log start, each sample the recorder's daily curve
// at its slot, however the downloads overlapped.
TEST(CliDownload, RepeatedDownloadsOfALiveRecorderLeaveNoHole) {
    CliHome home;
    const std::time_t now = std::time(nullptr);
    emu::EmulatorOptions options = recorder();
    options.logStart = emu::defaultLogStart(now);
    options.samples.clear();
    options.live = {true, 6000, emu::WhenFull::Wrap, emu::logStartYear(options.logStart, now)};
    emu::RecorderEmulator emulator(options);
    emulator.start();
    const std::string archive = home.path("archive.sqlite3");
    for (int download = 0; download < 3; ++download) {
        ASSERT_TRUE(
            emulator.waitFor([&](const auto& c) { return c.samplesLogged >= 3 * (download + 1); },
                             std::chrono::milliseconds(20000)));
        const CliRun run = runCli({"--archive", archive, "download", emulator.slavePath()});
        ASSERT_EQ(run.code, 0) << run.err;
    }
    const Archive kept(archive, Archive::Mode::ReadOnly);
    const std::vector<ArchivedSample> samples = kept.samples();
    ASSERT_GE(samples.size(), 9u);
    EXPECT_TRUE(kept.conflicts().empty());
    const int firstMinute = options.logStart.hour * 60 + options.logStart.minute;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        EXPECT_EQ(samples[k].minute, samples.front().minute + 10 * static_cast<WallMinute>(k));
        EXPECT_EQ(samples[k].tenths, emu::dailyCurveTenths(firstMinute, static_cast<long>(k)));
    }
    EXPECT_EQ(runCli({"--archive", archive, "gaps"}).out, "from,to,minutes\r\n");
}

struct FailedDownload {
    const char* name;
    emu::Fault fault;
    std::string message;  // PORT stands for the terminal's path
};

class CliDownloadFailure : public ::testing::TestWithParam<FailedDownload> {};

TEST_P(CliDownloadFailure, OneLineAndNothingArchived) {
    CliHome home;
    emu::RecorderEmulator emulator(recorder(GetParam().fault));
    emulator.start();
    const std::string archive = home.path("archive.sqlite3");
    const CliRun run = runCli({"--archive", archive, "download", emulator.slavePath()});
    std::string message = GetParam().message;
    message.replace(message.find("PORT"), 4, emulator.slavePath());
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kalorvis-archive: " + message + "\n");
    EXPECT_EQ(archivedSamples(archive), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CliDownloadFailure,
    ::testing::Values(
        FailedDownload{"Silent", emu::Fault::Silent,
                       "Rejestrator nie odpowiedział na porcie PORT."},
        // A whole word that is not the acknowledgement: an answer, a wrong one.
        FailedDownload{"NoAck", emu::Fault::NoAck,
                       "Na porcie PORT przyszła błędna odpowiedź zamiast potwierdzenia "
                       "rejestratora: sprawdź, czy to port rejestratora."},
        FailedDownload{"Hangup", emu::Fault::HangupDuringLog,
                       "Nie udało się odczytać danych z portu PORT: błąd wejścia-wyjścia "
                       "urządzenia (odłączony adapter albo port bez układu UART?)."}),
    [](const ::testing::TestParamInfo<FailedDownload>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace kalorvis
