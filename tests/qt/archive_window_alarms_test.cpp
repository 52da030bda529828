// The archive window and the alarms: an excursion its import brings that no
// live alarm saw raises the alarm command once, as the command line's import
// does (not again on a later import, nor after a restart); a live alarm no
// sample shows is an excursion of the list and the chart, acknowledged in
// the window and then in the PDF report and in `kalorvis-archive
// excursions`; where the samples show the same excursion the two are one.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/archive/archive_access.h"
#include "app/archive/archive_chart_view.h"
#include "app/archive/archive_window.h"
#include "app/archive/archive_window_host.h"
#include "app/archive/report_actions.h"
#include "app/watch/desktop_notifier.h"
#include "archive/analysis.h"
#include "cli/archive_command.h"
#include "graphics/report_document.h"
#include "model/wall_time.h"
#include "platform/clock.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/pdf_text.h"
#include "tests/support/stand_in_alarm_command.h"
#include "tests/support/temp_folder.h"
#include "watch/live_excursions.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

// A variable of the environment set for as long as it lives.
class Environment {
  public:
    Environment(std::string name, const std::string& value) : name_(std::move(name)) {
        const char* was = std::getenv(name_.c_str());
        saved_ = was ? std::optional<std::string>(was) : std::nullopt;
        ::setenv(name_.c_str(), value.c_str(), 1);
        ::tzset();
    }
    ~Environment() {
        if (saved_)
            ::setenv(name_.c_str(), saved_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
        ::tzset();
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Local minutes are UTC's here: the alarms' times read plainly.
struct InUtc : Environment {
    InUtc() : Environment("TZ", "UTC") {}
};

using testing_support::linesOf;

// The whole program on a serial line in memory, its watch started as
// main() starts it, with limits and an alarm command that writes a line of
// what it was given; the archive window opened.
class ImportInTheWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string script = folder_.path("alarm.sh");
        testing_support::writeStandInAlarmCommand(
            script, alarms_,
            {"$KALORVIS_EVENT", "$KALORVIS_SINCE", "$KALORVIS_UNTIL", "$KALORVIS_TEMPERATURE",
             "$KALORVIS_ROOM"});
        std::ofstream(folder_.path("kalorvis.conf"))
            << "[site]\nroom=Lodówka\n\n[limits]\nupper=8\n\n[watch]\nread_at_start=false\n\n"
               "[alarm]\ncommand="
            << script << "\n";
    }
    void TearDown() override { program_.reset(); }

    ArchiveWindow& start() {
        Program::Options o;
        o.locale = LocaleInfo::polish();
        o.makeLine = [](UiDispatcher&) -> std::unique_ptr<SerialLine> {
            return std::make_unique<FakeSerialLine>();
        };
        o.makeRoomLine = [](UiDispatcher&, const std::string&) -> std::unique_ptr<SerialLine> {
            return std::make_unique<FakeSerialLine>();
        };
        o.errorBox = &errors_;
        o.settingsPath = folder_.path("kalorvis.conf");
        o.archivePath = folder_.path("archive.sqlite3");
        o.autostartPath = folder_.path("autostart/kalorvis.desktop");
        o.notifier = &notifier_;
        o.trayPresent = [] { return false; };
        program_ = std::make_unique<Program>(std::move(o));
        program_->createWindows();
        program_->startWatch();
        program_->archiveWindows().show();
        ArchiveWindow* window = program_->archiveWindows().window();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // Writes a report file of ten-minute rows from 9:00 on 9 March 2026.
    QString file(const std::string& name, const std::vector<std::int32_t>& tenths) const {
        const std::string path = folder_.path(name);
        std::ofstream(path, std::ios::binary)
            << reportFileBytes("9 marzec 2026", reportRows(9, 0, tenths));
        return QString::fromStdString(path);
    }
    static bool imported(ArchiveWindow& window, const QStringList& files) {
        window.importFiles(files);
        return pumpUntil([&] { return !window.importRunning(); }, 60000);
    }
    bool commandWrote(std::size_t lines) const {
        return pumpUntil([&] { return linesOf(alarms_).size() >= lines; }, 60000);
    }

    TempFolder folder_{"kalorvis-window-import-alarm"};
    std::string alarms_ = folder_.path("alarms.txt");
    RecordingErrorBox errors_;
    DesktopNotifier notifier_;
    std::unique_ptr<Program> program_;
};

TEST_F(ImportInTheWindow, AnExcursionTheFilesBringIsRaisedOnceAlsoAfterARestart) {
    ArchiveWindow& window = start();
    // Above 8 °C from 9:20 to 9:50, in the first of two files: the files of
    // one import are judged once, together.
    ASSERT_TRUE(imported(window, {file("raport-1.txt", {50, 60, 85, 90, 95, 60}),
                                  file("raport-2.txt", {50, 60, 85, 90, 95, 60, 50})}));
    ASSERT_TRUE(commandWrote(1));
    EXPECT_EQ(linesOf(alarms_),
              std::vector<std::string>{"found 2026-03-09T09:20 2026-03-09T09:50 9.5 Lodówka"});
    const QString said = QStringLiteral(
        "Alarm „Lodówka”: w dzienniku znaleziono przekroczenie powyżej 8 °C od "
        "2026-03-09T09:20 do 2026-03-09T09:50 (najwyżej 9.5 °C)");
    EXPECT_TRUE(window.statusText().contains(said)) << window.statusText().toStdString();

    // A later file shows the same excursion and a new one from 10:20: only
    // the new one is raised (the command's lines come in order).
    ASSERT_TRUE(imported(window, {file("raport-3.txt", {50, 60, 85, 90, 95, 60, 50, 50, 92})}));
    ASSERT_TRUE(commandWrote(2));
    EXPECT_EQ(linesOf(alarms_),
              (std::vector<std::string>{"found 2026-03-09T09:20 2026-03-09T09:50 9.5 Lodówka",
                                        "found 2026-03-09T10:20 2026-03-09T10:30 9.2 Lodówka"}));

    // Restarted, a file showing both again and one more from 11:00: only
    // that one.
    program_.reset();
    ArchiveWindow& again = start();
    ASSERT_TRUE(imported(
        again, {file("raport-4.txt", {50, 60, 85, 90, 95, 60, 50, 50, 92, 50, 50, 50, 99})}));
    ASSERT_TRUE(commandWrote(3));
    EXPECT_EQ(linesOf(alarms_),
              (std::vector<std::string>{"found 2026-03-09T09:20 2026-03-09T09:50 9.5 Lodówka",
                                        "found 2026-03-09T10:20 2026-03-09T10:30 9.2 Lodówka",
                                        "found 2026-03-09T11:00 2026-03-09T11:10 9.9 Lodówka"}));
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(ImportInTheWindow, AnExcursionALiveAlarmSawIsNotRaised) {
    const InUtc utc;
    ArchiveWindow& window = start();
    const WallMinute nine = minutesSinceEpoch(SampleTime{2026, 3, 9, 9, 0});
    AlarmRecord seen;
    seen.startUtc = (nine + 25) * 60;
    seen.endUtc = (nine + 50) * 60;
    seen.extremeTenths = 95;
    seen.limitTenths = 80;
    program_->archiveAccess().archive()->addAlarm(seen);
    // The excursion the watch saw, and after it one it did not (10:20).
    ASSERT_TRUE(imported(window, {file("raport.txt", {50, 60, 85, 90, 95, 60, 50, 50, 92})}));
    ASSERT_TRUE(commandWrote(1));
    EXPECT_EQ(linesOf(alarms_),
              std::vector<std::string>{"found 2026-03-09T10:20 2026-03-09T10:30 9.2 Lodówka"});
}

TEST_F(ImportInTheWindow, AFurtherRoomsImportIsJudgedByItsLimitsAndRaisedByItsCommand) {
    const std::string script = folder_.path("cold.sh");
    std::ofstream(script) << "#!/bin/sh\nprintf 'cold %s %s\\n' \"$KALORVIS_EVENT\" "
                             "\"$KALORVIS_SINCE\" >> "
                          << alarms_ << "\n";
    ::chmod(script.c_str(), 0700);
    std::ofstream(folder_.path("kalorvis.conf"), std::ios::app)
        << "\n[room 2]\nname=Chłodnia\nport=/dev/ttyUSB1\nupper=4\ncommand=" << script << "\n";
    ArchiveWindow& window = start();
    ASSERT_EQ(window.rooms().size(), 2u);
    window.chooseRoom(window.rooms()[1].id);
    // 6 °C from 9:20 on: above the cold room's 4 °C, inside the fridge's 8 °C.
    ASSERT_TRUE(imported(window, {file("chlodnia.txt", {30, 30, 60, 60, 30})}));
    ASSERT_TRUE(commandWrote(1));
    EXPECT_EQ(linesOf(alarms_), std::vector<std::string>{"cold found 2026-03-09T09:20"});
    EXPECT_TRUE(window.statusText().contains(QStringLiteral("Alarm „Chłodnia”: w dzienniku")))
        << window.statusText().toStdString();
}

// The archive window alone on an archive of samples inside the limits on
// 9 March 2026 and a live alarm no sample shows.
class LiveAlarmsInTheWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Samples inside the limits from 9:00 to 9:20 and from 10:00 to 10:50.
        Archive archive(path_);
        archive.importReportFile(
            "raport-1.txt",
            reportFileBytes("9 marzec 2026", reportRows(9, 0, std::vector<std::int32_t>(3, 50))),
            1773057600);
        archive.importReportFile(
            "raport-2.txt",
            reportFileBytes("9 marzec 2026", reportRows(10, 0, std::vector<std::int32_t>(6, 50))),
            1773057600);
        // Seen live from 9:31 to 9:47 at 9,3 °C, between two samples.
        AlarmRecord alarm;
        alarm.startUtc = (nine_ + 31) * 60;
        alarm.endUtc = (nine_ + 47) * 60;
        alarm.extremeTenths = 93;
        alarm.limitTenths = 80;
        archive.addAlarm(alarm);
        // A silence is no excursion.
        AlarmRecord silence;
        silence.kind = AlarmRecord::Kind::Silence;
        silence.startUtc = (nine_ + 60) * 60;
        silence.endUtc = (nine_ + 80) * 60;
        archive.addAlarm(silence);
    }
    ArchiveWindow& open() {
        window_ = std::make_unique<ArchiveWindow>(access_, errors_, LocaleInfo::polish());
        window_->setRooms({room_});
        window_->reload();
        window_->resize(1100, 640);
        window_->show();
        EXPECT_TRUE(pumpUntil([&] { return window_->isVisible(); }));
        window_->showPreset(ArchiveWindow::Preset::All);
        return *window_;
    }
    QString cell(int row, int column) const {
        return window_->excursionList().model()->index(row, column).data().toString();
    }

    const InUtc utc_;
    TempFolder folder_{"kalorvis-window-live-alarms"};
    std::string path_ = folder_.path("archive.sqlite3");
    ArchiveAccess access_{path_};
    RecordingErrorBox errors_;
    std::unique_ptr<ArchiveWindow> window_;
    const WallMinute nine_ = minutesSinceEpoch(SampleTime{2026, 3, 9, 9, 0});
    RoomSettings room_ = [] {
        RoomSettings r;
        r.name = "Chłodnia";
        r.limits.lowerTenths = 20;
        r.limits.upperTenths = 80;
        return r;
    }();
};

TEST_F(LiveAlarmsInTheWindow, IsListedShadedAcknowledgedAndThenPrintedAndListedByTheCommand) {
    ArchiveWindow& window = open();
    ASSERT_EQ(window.shownExcursions().size(), 1u);
    const Excursion& live = window.shownExcursions().front();
    EXPECT_TRUE(live.liveOnly);
    EXPECT_EQ(live.start, nine_ + 31);
    EXPECT_EQ(live.end, nine_ + 47);
    EXPECT_EQ(cell(0, 0), QStringLiteral("09.03.2026 9:31"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("9,3 °C (powyżej 8,0 °C; ") +
                              QString::fromUtf8(kLiveOnlyMark) + QStringLiteral(")"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("niepotwierdzone"));
    // The chart shades it as it shades an excursion the samples show.
    ASSERT_EQ(window.chart().content().excursions.size(), 1u);
    EXPECT_EQ(window.chart().content().excursions.front().start, nine_ + 31);

    window.setAcknowledgementAsker([](const Excursion&) {
        Acknowledgement a;
        a.initials = "KW";
        a.comment = "drzwi otwarte przy dostawie";
        a.action = "zamknięto drzwi";
        a.writtenAtUtc = 1773060000;
        return std::optional(a);
    });
    window.acknowledgeExcursion(0);
    EXPECT_TRUE(cell(0, 4).contains(QStringLiteral("KW"))) << cell(0, 4).toStdString();
    EXPECT_TRUE(errors_.texts.empty());

    // The report of the period shown prints it with its acknowledgement.
    SKIP_WITHOUT_PDFTOTEXT();
    SystemClock clock;
    ReportActions actions(access_, errors_, clock, [this] {
        ReportSurroundings around;
        around.settings.rooms = {room_};
        around.port = "/dev/ttyUSB0";
        return around;
    });
    const std::optional<ReportData> data = actions.dataFor(window.shownPeriod());
    ASSERT_TRUE(data.has_value());
    const ReportPdf pdf = renderReportPdf(*data);
    ASSERT_EQ(pdf.error, "");
    const std::string text = flowingTextOf(pdf.bytes);
    for (const std::string& piece :
         {"09.03.2026 9:31 (" + std::string(kLiveOnlyMark) + ") 09.03.2026 9:47 16 min 9,3 °C",
          std::string("KW"), std::string("drzwi otwarte przy dostawie"),
          std::string("zamknięto drzwi")})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;

    // And `kalorvis-archive excursions` lists it, acknowledged, as live.
    const Environment config("XDG_CONFIG_HOME", folder_.path("config"));
    std::filesystem::create_directories(folder_.path("config/kalorvis"));
    std::ofstream(folder_.path("config/kalorvis/kalorvis.conf"))
        << "[site]\nroom=Chłodnia\n\n[limits]\nlower=2\nupper=8\n";
    std::ostringstream out, err;
    ASSERT_EQ(runArchiveCommand({"--archive", path_, "excursions"}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(),
              "start,end,minutes,extreme_c,limit_c,acknowledged_by,comment,action,status,"
              "corrected\r\n"
              "2026-03-09T09:31,2026-03-09T09:47,16,9.3,8,KW,drzwi otwarte przy dostawie,"
              "zamknięto drzwi,live,\r\n");
}

TEST_F(LiveAlarmsInTheWindow, TheSameExcursionDownloadedLaterIsOneEntryKeepingItsAcknowledgement) {
    ArchiveWindow& window = open();
    window.setAcknowledgementAsker([](const Excursion&) {
        Acknowledgement a;
        a.initials = "KW";
        a.writtenAtUtc = 1773060000;
        return std::optional(a);
    });
    window.acknowledgeExcursion(0);
    // Another program imports the samples the archive lacked: 9:30 and
    // 9:40 above 8 °C, the excursion the watch saw.
    {
        Archive other(path_);
        other.importReportFile(
            "raport-3.txt", reportFileBytes("9 marzec 2026", reportRows(9, 20, {50, 93, 91, 50})),
            1773064000);
    }
    window.followArchive();
    ASSERT_EQ(window.shownExcursions().size(), 1u);
    const Excursion& one = window.shownExcursions().front();
    EXPECT_FALSE(one.liveOnly);
    EXPECT_EQ(one.start, nine_ + 30);
    EXPECT_EQ(one.end, nine_ + 50);
    EXPECT_EQ(window.excursionList().model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("09.03.2026 9:30"));
    EXPECT_TRUE(cell(0, 4).contains(QStringLiteral("KW"))) << cell(0, 4).toStdString();
    EXPECT_EQ(window.chart().content().excursions.size(), 1u);
}

TEST_F(LiveAlarmsInTheWindow, OneSeenAfterTheNewestSampleIsInThePeriodsShown) {
    {
        // Seen live after the last download: no sample shows it yet.
        Archive archive(path_);
        AlarmRecord later;
        later.kind = AlarmRecord::Kind::Below;
        later.startUtc = (nine_ + 150) * 60;
        later.endUtc = (nine_ + 165) * 60;
        later.extremeTenths = 14;
        later.limitTenths = 20;
        archive.addAlarm(later);
    }
    ArchiveWindow& window = open();
    EXPECT_EQ(window.shownPeriod().from, nine_);
    EXPECT_EQ(window.shownPeriod().to, nine_ + 165);
    window.showPreset(ArchiveWindow::Preset::Day);
    EXPECT_EQ(window.shownPeriod().to, nine_ + 165);
    ASSERT_EQ(window.shownExcursions().size(), 2u);
    EXPECT_EQ(window.shownExcursions().back().start, nine_ + 150);
    EXPECT_TRUE(window.shownExcursions().back().liveOnly);

    // One more seen while the window is open: the period moves on to it.
    {
        Archive other(path_);
        AlarmRecord next;
        next.startUtc = (nine_ + 200) * 60;
        next.endUtc = (nine_ + 230) * 60;
        next.extremeTenths = 88;
        next.limitTenths = 80;
        other.addAlarm(next);
    }
    window.followArchive();
    EXPECT_EQ(window.shownPeriod().to, nine_ + 230);
    EXPECT_EQ(window.shownPreset(), ArchiveWindow::Preset::Day);
    EXPECT_EQ(window.shownExcursions().size(), 3u);
}

TEST_F(LiveAlarmsInTheWindow, AnAlarmThatLastsReachesToNow) {
    {
        Archive archive(path_);
        AlarmRecord lasting;
        lasting.kind = AlarmRecord::Kind::Below;
        lasting.startUtc = (nine_ + 100) * 60;
        lasting.extremeTenths = 12;
        lasting.limitTenths = 20;
        archive.addAlarm(lasting);
    }
    const WallMinute before = localMinuteOfUtc(SystemClock{}.utcSeconds());
    open();
    const WallMinute after = localMinuteOfUtc(SystemClock{}.utcSeconds());
    const std::vector<Excursion>& shaded = window_->chart().content().excursions;
    ASSERT_EQ(shaded.size(), 2u);
    const Excursion& below = shaded.back();
    EXPECT_TRUE(below.liveOnly);
    EXPECT_FALSE(below.above);
    EXPECT_EQ(below.start, nine_ + 100);
    EXPECT_GE(below.end, before);
    EXPECT_LE(below.end, after);
}

}  // namespace
}  // namespace kalorvis::testing_support
