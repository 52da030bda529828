// A site of three rooms, each recorder an emulator of its own curve (a
// fridge, a freezer, a cold room) on its own pseudo-terminal, read,
// downloaded and watched by one program at the same time: a pulled adapter in
// one room changes nothing in the others, and every room's archive holds its
// own recorder's log, sample by sample, without a conflict.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>

#include "app/recorder/form1_main_window.h"
#include "app/recorder/port_picker.h"
#include "app/shell/program.h"
#include "app/watch/settings_store.h"
#include "archive/archive.h"
#include "model/wall_time.h"
#include "tests/e2e/run_until.h"
#include "tests/support/port_link.h"
#include "tests/support/temp_folder.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using namespace std::chrono_literals;
using testing_support::runUntil;

constexpr int kLogSamples = 144;  // a day, every ten minutes

// Two days ago at the full hour, local time: the whole log lies in the past,
// so the download's date gives every sample its year.
emu::LogStart twoDaysAgo(int& year) {
    std::time_t then = std::time(nullptr) - 2 * 24 * 3600;
    std::tm local{};
    localtime_r(&then, &local);
    year = local.tm_year + 1900;
    return {local.tm_mon + 1, local.tm_mday, local.tm_hour, 0};
}

struct RoomRecorder {
    const char* name;
    emu::Curve curve;
    testing_support::PortLink link;
    std::unique_ptr<emu::RecorderEmulator> emulator;
    emu::LogStart start;
    int year = 0;

    RoomRecorder(const char* n, emu::Curve c, emu::Fault fault = emu::Fault::None)
        : name(n), curve(c) {
        emu::EmulatorOptions options;
        options.fault = fault;
        options.logStart = start = twoDaysAgo(year);
        emu::useCurve(options, curve, kLogSamples);
        options.live.on = false;
        emulator = std::make_unique<emu::RecorderEmulator>(options);
        emulator->start();
        link.pointTo(emulator->slavePath());
    }
    // The adapter pulled: the recorder and its name go.
    void pull() {
        link.remove();
        emulator.reset();
    }
    // The log as the archive must hold it: dated from the log start.
    std::vector<ArchivedSample> expectedSamples() const {
        const WallMinute first =
            minutesSinceEpoch(SampleTime{year, start.month, start.day, start.hour, start.minute});
        std::vector<ArchivedSample> samples;
        const std::vector<std::int16_t> log = emu::dailyCurve(kLogSamples, start, curve);
        for (std::size_t k = 0; k < log.size(); ++k)
            samples.push_back({first + static_cast<WallMinute>(k) * emu::kLogIntervalMinutes,
                               static_cast<std::int32_t>(log[k])});
        return samples;
    }
};

// The port picker's answer, given by the test.
class AnsweringPicker final : public PortPicker {
  public:
    std::optional<std::string> pick(const SerialPortList&, const std::string&) override {
        return answer;
    }
    std::optional<std::string> answer;
};

class RoomsEndToEnd : public ::testing::Test {
  protected:
    // The fault of the second room's recorder (none here).
    virtual emu::Fault secondsFault() const { return emu::Fault::None; }
    void SetUp() override {
        rooms_[0] = std::make_unique<RoomRecorder>("Lodówka", emu::Curve::Fridge);
        rooms_[1] =
            std::make_unique<RoomRecorder>("Zamrażarka", emu::Curve::Freezer, secondsFault());
        rooms_[2] = std::make_unique<RoomRecorder>("Chłodnia", emu::Curve::ColdRoom);
        // The first room is the groups of one recorder; the others their own.
        std::ofstream settings(folder_.path("kalorvis.conf"));
        settings << "[site]\nname=Apteka\nroom=" << rooms_[0]->name << "\n\n";
        for (int i = 1; i < 3; ++i) {
            settings << "[room " << i + 1 << "]\nname=" << rooms_[i]->name
                     << "\nport=" << rooms_[i]->link.path() << "\n\n";
        }
    }
    void startProgram(std::int64_t downloadEverySeconds) {
        ::setenv("KALORVIS_COM1", rooms_[0]->link.path().c_str(), 1);
        Program::Options options;
        options.locale = LocaleInfo::polish();
        options.useArchive = true;
        options.archivePath = folder_.path("archive.sqlite3");
        options.settingsPath = folder_.path("kalorvis.conf");
        options.autoDownloadEverySeconds = downloadEverySeconds;
        options.portPicker = &picker_;
        program_ = std::make_unique<Program>(std::move(options));
        program_->qtErrorBox().setShownHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            box.accept();
        });
        program_->createWindows();
        program_->showMainWindow();
        program_->startWatch();
        ASSERT_EQ(program_->roomCount(), 3u);
    }
    void TearDown() override {
        program_.reset();
        ::unsetenv("KALORVIS_COM1");
    }
    RecorderSession& session(std::size_t room) { return *program_->room(room).session; }
    int downloads(std::size_t room) const {
        return rooms_[room]->emulator ? rooms_[room]->emulator->counters().downloads : 0;
    }
    // Greeted by the program's link start-up (on a loaded machine the
    // greeting may go unanswered in time; cyclic reading then greets again).
    bool greeted(std::size_t room) const {
        return rooms_[room]->emulator && rooms_[room]->emulator->counters().greetings > 0;
    }
    int measures(std::size_t room) const {
        return rooms_[room]->emulator ? rooms_[room]->emulator->counters().measures : 0;
    }

    testing_support::TempFolder folder_{"kalorvis-rooms"};
    std::array<std::unique_ptr<RoomRecorder>, 3> rooms_;
    AnsweringPicker picker_;
    std::unique_ptr<Program> program_;
    std::vector<std::string> boxes_;
};

TEST_F(RoomsEndToEnd, APulledAdapterInOneRoomChangesNothingInTheOthers) {
    startProgram(8);
    // Each room's link start-up, then cyclic reading on in every room.
    ASSERT_TRUE(runUntil([&] { return greeted(0) && greeted(1) && greeted(2); }, 60s));
    for (std::size_t r = 0; r < 3; ++r) session(r).BitBtn8Click();
    // Each room read and downloaded on its own line.
    ASSERT_TRUE(runUntil(
        [&] {
            for (std::size_t r = 0; r < 3; ++r)
                if (measures(r) < 3 || downloads(r) < 1) return false;
            return true;
        },
        60s))
        << measures(0) << "/" << downloads(0) << " " << measures(1) << "/" << downloads(1) << " "
        << measures(2) << "/" << downloads(2) << " boxes " << boxes_.size()
        << (boxes_.empty() ? "" : boxes_.front());

    rooms_[1]->pull();
    ASSERT_TRUE(runUntil([&] { return session(1).line().failed(); }, 30s));
    // The others go on reading and downloading as if nothing happened.
    const int measured[] = {measures(0), measures(2)};
    const int downloaded[] = {downloads(0), downloads(2)};
    ASSERT_TRUE(runUntil(
        [&] {
            return measures(0) >= measured[0] + 3 && measures(2) >= measured[1] + 3 &&
                   downloads(0) >= downloaded[0] + 2 && downloads(2) >= downloaded[1] + 2;
        },
        60s));
    EXPECT_TRUE(session(0).cyclicOn());
    EXPECT_TRUE(session(2).cyclicOn());
    EXPECT_FALSE(session(0).line().failed());
    EXPECT_FALSE(session(2).line().failed());

    // "Pomieszczenia" and the tray tell it: the pulled room's port is gone,
    // the others are in range.
    const std::vector<RoomStatus> statuses = program_->roomStatuses();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[1].condition, RoomCondition::PortMissing);
    EXPECT_EQ(statuses[0].condition, RoomCondition::InRange);
    EXPECT_EQ(statuses[2].condition, RoomCondition::InRange);
    EXPECT_EQ(statuses[0].name, "Lodówka");
    // And what they downloaded is in their own rooms of the archive.
    for (const std::size_t r : {std::size_t{0}, std::size_t{2}}) {
        ASSERT_TRUE(runUntil([&] { return !program_->room(r).autoDownload->fetching(); }, 30s));
    }
    {
        Archive archive(folder_.path("archive.sqlite3"), Archive::Mode::ReadOnly);
        for (const std::size_t r : {std::size_t{0}, std::size_t{2}}) {
            const std::optional<RoomId> room = archive.roomFor(rooms_[r]->name, r == 0);
            ASSERT_TRUE(room.has_value()) << rooms_[r]->name;
            EXPECT_GE(archive.downloads(*room).size(), 3u) << rooms_[r]->name;
            EXPECT_EQ(archive.samples({}, *room), rooms_[r]->expectedSamples()) << rooms_[r]->name;
        }
    }
    // Any box is the pulled room's own.
    for (const std::string& box : boxes_) EXPECT_EQ(box.find("Lodówka"), std::string::npos) << box;
}

TEST_F(RoomsEndToEnd, EveryRoomsArchiveHoldsItsOwnRecordersLogWithoutAConflict) {
    startProgram(4);
    // Every room's log downloaded by itself more than once, all at the same
    // time, into one archive.
    ASSERT_TRUE(runUntil(
        [&] {
            for (std::size_t r = 0; r < 3; ++r)
                if (downloads(r) < 3) return false;
            return true;
        },
        90s));
    ASSERT_TRUE(runUntil(
        [&] {
            for (std::size_t r = 0; r < 3; ++r)
                if (program_->room(r).autoDownload->fetching()) return false;
            return true;
        },
        30s));
    program_.reset();
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();

    Archive archive(folder_.path("archive.sqlite3"), Archive::Mode::ReadOnly);
    EXPECT_EQ(archive.rooms().size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        const std::optional<RoomId> room = archive.roomFor(rooms_[r]->name, r == 0);
        ASSERT_TRUE(room.has_value()) << rooms_[r]->name;
        EXPECT_EQ(archive.samples({}, *room), rooms_[r]->expectedSamples()) << rooms_[r]->name;
        EXPECT_TRUE(archive.conflicts({}, *room).empty()) << rooms_[r]->name;
        EXPECT_GE(archive.downloads(*room).size(), 3u) << rooms_[r]->name;
    }
    EXPECT_TRUE(archive.heldDownloads().empty());
    EXPECT_TRUE(archive.check().ok());
}

TEST_F(RoomsEndToEnd, TheRoomsFollowTheSettingsWhileTheProgramRuns) {
    startProgram(3600);
    ASSERT_TRUE(runUntil([&] { return greeted(0) && greeted(1) && greeted(2); }, 60s));
    RecorderSession* coldRoom = &session(2);
    coldRoom->BitBtn8Click();
    ASSERT_TRUE(coldRoom->cyclicOn());

    // The freezer taken out: the cold room goes on as it was, now second.
    ProgramSettings settings = program_->settingsStore()->settings();
    ASSERT_EQ(settings.rooms.size(), 3u);
    const RoomSettings freezer = settings.rooms[1];
    settings.rooms.erase(settings.rooms.begin() + 1);
    ASSERT_EQ(program_->settingsStore()->save(settings), "");
    ASSERT_EQ(program_->roomCount(), 2u);
    EXPECT_EQ(program_->room(1).name, "Chłodnia");
    EXPECT_EQ(&session(1), coldRoom);
    EXPECT_TRUE(coldRoom->cyclicOn());
    const int read = measures(2);
    ASSERT_TRUE(runUntil([&] { return measures(2) >= read + 2; }, 30s));
    EXPECT_EQ(program_->roomStatuses().size(), 2u);

    // A room added under another name on the freezer's port: read at once.
    RoomSettings store = freezer;
    store.name = "Magazyn";
    settings.rooms.push_back(store);
    const int greeted = rooms_[1]->emulator->counters().greetings;
    ASSERT_EQ(program_->settingsStore()->save(settings), "");
    ASSERT_EQ(program_->roomCount(), 3u);
    EXPECT_EQ(program_->room(2).name, "Magazyn");
    ASSERT_TRUE(runUntil([&] { return rooms_[1]->emulator->counters().greetings > greeted; }, 30s));

    // Back to one room: the main window's caption as it always was.
    settings.rooms.resize(1);
    ASSERT_EQ(program_->settingsStore()->save(settings), "");
    ASSERT_EQ(program_->roomCount(), 1u);
    EXPECT_EQ(program_->form1().windowTitle(), QStringLiteral("Kalorvis v1.2"));
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(RoomsEndToEnd, APortChosenForAFurtherRoomIsThatRoomsAlone) {
    startProgram(3600);
    ASSERT_TRUE(runUntil([&] { return greeted(0) && greeted(1) && greeted(2); }, 60s));
    RoomRecorder spare("Zapas", emu::Curve::Fridge);
    program_->showRoom(1);
    EXPECT_EQ(program_->form1().windowTitle(), QStringLiteral("Kalorvis v1.2 – Zamrażarka"));

    // Another room's port: refused, with the sentence naming both rooms.
    picker_.answer = rooms_[2]->link.path();
    program_->choosePort();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_.front().find("Zamrażarka"), std::string::npos) << boxes_.front();
    EXPECT_NE(boxes_.front().find("Chłodnia"), std::string::npos) << boxes_.front();
    EXPECT_EQ(program_->room(1).port, rooms_[1]->link.path());

    // A free port: the room runs there, shown as before; the first room's
    // remembered port stays as it was.
    picker_.answer = spare.link.path();
    program_->choosePort();
    ASSERT_EQ(program_->roomCount(), 3u);
    EXPECT_EQ(program_->room(1).port, spare.link.path());
    EXPECT_EQ(program_->shownRoom(), 1u);
    EXPECT_EQ(program_->form1().windowTitle(), QStringLiteral("Kalorvis v1.2 – Zamrażarka"));
    EXPECT_EQ(program_->settingsStore()->settings().rooms[1].port, spare.link.path());
    EXPECT_EQ(rememberedPort(folder_.path("kalorvis.conf")), "");
    ASSERT_TRUE(runUntil([&] { return spare.emulator->counters().greetings > 0; }, 30s));
    EXPECT_EQ(boxes_.size(), 1u);
}

// A recorder that refuses the greeting, one that stays silent and one whose
// line goes away in the middle of every log: the other two rooms are read
// and downloaded as if it were not there, each into its own room.
class RoomsBesideAFaultyRecorder : public RoomsEndToEnd,
                                   public ::testing::WithParamInterface<emu::Fault> {
  protected:
    emu::Fault secondsFault() const override { return GetParam(); }
};

TEST_P(RoomsBesideAFaultyRecorder, TheOtherRoomsAreReadAndDownloadedOnTheirOwn) {
    // A line that went away takes its device name with it, as a pulled
    // adapter does: the pseudo-terminal's number is free again, and another
    // test's emulator may be given it, which the room must not then read.
    const auto nameGoesWithTheLine = [&] {
        if (rooms_[1]->emulator->finished()) rooms_[1]->link.remove();
    };
    startProgram(8);
    ASSERT_TRUE(runUntil(
        [&] {
            nameGoesWithTheLine();
            return greeted(0) && greeted(2);
        },
        60s));
    for (std::size_t r = 0; r < 3; ++r) session(r).BitBtn8Click();
    const int measured[] = {measures(0), measures(2)};
    ASSERT_TRUE(runUntil(
        [&] {
            nameGoesWithTheLine();
            return measures(0) >= measured[0] + 3 && measures(2) >= measured[1] + 3 &&
                   downloads(0) >= 2 && downloads(2) >= 2;
        },
        90s))
        << measures(0) << "/" << downloads(0) << " " << measures(2) << "/" << downloads(2);
    for (const std::size_t r : {std::size_t{0}, std::size_t{2}}) {
        ASSERT_TRUE(runUntil(
            [&] {
                nameGoesWithTheLine();
                return !program_->room(r).autoDownload->fetching();
            },
            30s));
        EXPECT_TRUE(session(r).cyclicOn()) << rooms_[r]->name;
    }
    Archive archive(folder_.path("archive.sqlite3"), Archive::Mode::ReadOnly);
    for (const std::size_t r : {std::size_t{0}, std::size_t{2}}) {
        const std::optional<RoomId> room = archive.roomFor(rooms_[r]->name, r == 0);
        ASSERT_TRUE(room.has_value()) << rooms_[r]->name;
        EXPECT_EQ(archive.samples({}, *room), rooms_[r]->expectedSamples()) << rooms_[r]->name;
        EXPECT_TRUE(archive.conflicts({}, *room).empty()) << rooms_[r]->name;
    }
    // Nothing of the faulty room in the others', nor anywhere else.
    if (const auto freezer = archive.roomFor("Zamrażarka", false)) {
        EXPECT_TRUE(archive.samples({}, *freezer).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RoomsBesideAFaultyRecorder,
                         ::testing::Values(emu::Fault::NoAck, emu::Fault::Silent,
                                           emu::Fault::HangupDuringLog),
                         [](const ::testing::TestParamInfo<emu::Fault>& fault) {
                             switch (fault.param) {
                                 case emu::Fault::NoAck:
                                     return std::string("RefusedGreeting");
                                 case emu::Fault::Silent:
                                     return std::string("Silent");
                                 default:
                                     return std::string("LineGoneDuringTheLog");
                             }
                         });

}  // namespace
}  // namespace kalorvis
