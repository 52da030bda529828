// A one-room site whose port the watch service holds, the window's side with
// the service's state written into the archive: the tray shows the service's
// latest reading as a room of several is shown (the reading's time with its
// date once it is not today's, a failed reading as a silent recorder), the
// downloads' status names the archive's newest download and the service and
// no next download of the window's own, the memory estimate counts from the
// archive's newest sample as the service leaves it, and all go back to the
// window's own once the service's watch ends, the service's latest reading
// shown until the window's first.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>

#include "app/archive/archive_window.h"
#include "app/archive/archive_window_host.h"
#include "app/archive/auto_download.h"
#include "app/watch/tray_icon.h"
#include "archive/archive.h"
#include "device/reading_display.h"
#include "graphics/tray_picture.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "platform/clock.h"
#include "platform/process_probe.h"
#include "platform/widgets/vr_matrix.h"
#include "platform/widgets/vr_meter.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"
#include "watch/alarm_texts.h"
#include "watch/room_status.h"
#include "watch/room_watcher_texts.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

constexpr std::int64_t kDay = 24 * 60 * 60;

// The archive as the service leaves it: its running watch of the room (this
// process stands for the service's) and the room's latest reading.
class ServiceInTheArchive {
  public:
    explicit ServiceInTheArchive(const std::string& path) : archive_(path) {
        room_ = *archive_.roomFor("Lodówka", true);
        begin();
    }
    void read(std::int64_t readUtc, std::optional<std::int32_t> tenths) {
        LatestReading reading;
        reading.room = room_;
        reading.readUtc = readUtc;
        reading.tenths = tenths;
        if (!tenths) reading.failure = std::string(kNoAnswerFailure);
        archive_.recordLatestReading(period_, reading, SystemClock().utcSeconds());
    }
    void download(std::int64_t takenAtUtc) {
        archive_.addDownload(transferFrom(3, 9, 9, 40, {45, 46, 47}), {},
                             downloadedOn(2026, 3, 10, takenAtUtc));
    }
    // One sample at the ten-minute mark of sampleUtc's local minute, as the
    // recorder dates it, downloaded at takenAtUtc.
    void downloadSampleOf(std::int64_t sampleUtc, std::int64_t takenAtUtc) {
        const WallMinute minute = localMinuteOfUtc(sampleUtc);
        const SampleTime at = timeAtMinutes(minute - minute % kLogSampleMinutes);
        const SampleTime taken = timeAtMinutes(localMinuteOfUtc(takenAtUtc));
        archive_.addDownload(transferFrom(at.month, at.day, at.hour, at.minute, {45}), {},
                             downloadedOn(taken.year, taken.month, taken.day, takenAtUtc));
    }
    void end() { archive_.endWatchPeriod(period_, SystemClock().utcSeconds()); }
    // The service's watch again, after an end.
    void begin() {
        period_ = archive_.startWatchPeriod(room_, SystemClock().utcSeconds(),
                                            Watcher{Watcher::Kind::Service, ownProcessId(), 60});
    }

  private:
    Archive archive_;
    RoomId room_ = kFirstRoom;
    std::int64_t period_ = 0;
};

class ServiceRoom : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ofstream(folder_.path("kalorvis.conf"))
            << "[General]\nport=/dev/ttyUSB0\n\n[site]\nroom=Lodówka\n\n[limits]\nupper=8\n";
    }
    void TearDown() override { program_.reset(); }

    // heldAtStart: the service holds the port when the window starts;
    // otherwise the window opens it first.
    void start(bool heldAtStart = true) {
        Program::Options o;
        o.locale = LocaleInfo::polish();
        o.makeLine = [this, heldAtStart](UiDispatcher&) -> std::unique_ptr<SerialLine> {
            // Held by another program: the opening is refused as busy.
            // (heldAtStart false: once failOpen is set again.)
            auto line = std::make_unique<FakeSerialLine>();
            line->setPortName("/dev/ttyUSB0");
            line->failOpen = heldAtStart;
            line->errorCode = EBUSY;
            line_ = line.get();
            return line;
        };
        o.errorBox = &errors_;
        o.useArchive = true;
        o.settingsPath = folder_.path("kalorvis.conf");
        o.archivePath = folder_.path("archive.sqlite3");
        o.autostartPath = folder_.path("autostart/kalorvis.desktop");
        o.trayPresent = [] { return false; };
        o.serviceFollowInterval = std::chrono::milliseconds(20);
        program_ = std::make_unique<Program>(std::move(o));
        program_->createWindows();
        program_->startWatch();
    }
    // The main window shown: the automatic download starts after it, as
    // on any start.
    void startDownloads() {
        program_->showMainWindow();
        ASSERT_TRUE(pumpUntil([&] { return program_->autoDownload()->started(); }, 30000));
    }
    // What the window says of the service that holds the room.
    static QString serviceSentence() {
        return QString::fromStdString(serviceWatchesRoomText(ownProcessId()));
    }
    // The archive window shown, once its status names the service (nullptr,
    // with a failure added, if it never does).
    ArchiveWindow* archiveWindowNamingTheService() {
        program_->archiveWindows().show();
        ArchiveWindow* window = program_->archiveWindows().window();
        if (window == nullptr) {
            ADD_FAILURE() << "no archive window";
            return nullptr;
        }
        if (!pumpUntil([&] { return window->statusText().contains(serviceSentence()); }, 30000)) {
            ADD_FAILURE() << window->statusText().toStdString();
            return nullptr;
        }
        return window;
    }
    TrayIcon& tray() { return *program_->trayIcon(); }
    bool trayShows(const QString& tip) {
        return pumpUntil([&] { return tray().toolTip() == tip; }, 30000);
    }

    TempFolder folder_{"kalorvis-service-room"};
    ServiceInTheArchive service_{folder_.path("archive.sqlite3")};
    RecordingErrorBox errors_;
    FakeSerialLine* line_ = nullptr;
    std::unique_ptr<Program> program_;
};

TEST_F(ServiceRoom, TheOneRoomsTrayShowsTheServicesLatestReadingAsARoomOfSeveral) {
    const std::int64_t now = SystemClock().utcSeconds();
    service_.read(now - 60, 45);
    start();
    ASSERT_EQ(program_->roomCount(), 1u);

    struct Case {
        const char* what;
        std::int64_t readUtc;
        std::optional<std::int32_t> tenths;
        TrayLook look;
    };
    const Case cases[] = {
        {"a reading of a minute ago", now - 60, 45, TrayLook::Normal},
        {"a reading of two days ago, with its date", now - 2 * kDay, 52, TrayLook::Normal},
        {"a failed reading: a silent recorder", now - 120, std::nullopt, TrayLook::Alarm},
    };
    for (const Case& c : cases) {
        service_.read(c.readUtc, c.tenths);
        const std::string moment = alarmMoment(c.readUtc, SystemClock().utcSeconds());
        RoomStatus silent;
        silent.condition = RoomCondition::Silent;
        silent.latestAtUtc = c.readUtc;
        const QString tip = QString::fromStdString(
            "Kalorvis\nLodówka: " +
            (c.tenths ? degreesTextOfTenths(*c.tenths, ",") + " o " + moment + ", w normie"
                      : roomConditionText(silent)));
        if (!c.tenths) {
            EXPECT_EQ(roomConditionText(silent).rfind("brak odczytu od ", 0), 0u);
        }
        ASSERT_TRUE(trayShows(tip)) << c.what << ": " << tray().toolTip().toStdString();
        const std::optional<TempValue> value =
            c.tenths ? std::optional<TempValue>(tenthsToTemperature(*c.tenths)) : std::nullopt;
        EXPECT_EQ(tray().picture(), trayPicture(trayText(value), c.look, 22)) << c.what;
    }
    EXPECT_TRUE(errors_.texts.empty()) << errors_.texts.front();

    // The service's watch ends: the room is the window's again, and so is the tray.
    line_->failOpen = false;
    service_.end();
    ASSERT_TRUE(pumpUntil([&] { return line_->connected(); }, 30000));
    EXPECT_TRUE(tray().toolTip().startsWith(QStringLiteral("Kalorvis\nBrak odczytu\nGranice: ")))
        << tray().toolTip().toStdString();
}

TEST_F(ServiceRoom, TheDownloadsStatusNamesTheArchivesNewestDownloadAndTheService) {
    const std::int64_t now = SystemClock().utcSeconds();
    service_.read(now - 60, 45);
    start();
    program_->archiveWindows().show();
    ArchiveWindow* window = program_->archiveWindows().window();
    ASSERT_NE(window, nullptr);
    const std::string sentence = serviceWatchesRoomText(ownProcessId());
    const auto said = [](std::optional<std::int64_t> downloadUtc) {
        return QStringLiteral("Ostatnie pobranie w archiwum: ") +
               (downloadUtc ? wallSecondsText(localMinuteOfUtc(*downloadUtc) * 60)
                            : QStringLiteral("brak"));
    };
    // Nothing downloaded yet, then the service's download as it comes.
    const QString none = said(std::nullopt) + ". " + QString::fromStdString(sentence);
    ASSERT_TRUE(pumpUntil([&] { return window->statusText().contains(none); }, 30000))
        << window->statusText().toStdString();
    const std::int64_t downloaded = now - 3 * 60 * 60;
    service_.download(downloaded);
    const QString line = said(downloaded) + ". " + QString::fromStdString(sentence);
    ASSERT_TRUE(pumpUntil([&] { return window->statusText().contains(line); }, 30000))
        << window->statusText().toStdString();
    EXPECT_EQ(program_->autoDownload()->statusText(), window->statusText());
    EXPECT_FALSE(window->statusText().contains(QStringLiteral("brak w tym uruchomieniu")));
    // "Pomieszczenia" gives the same download.
    EXPECT_EQ(program_->roomStatuses().front().lastDownloadUtc, downloaded);

    // The service's watch ends: the window's own downloads again.
    line_->failOpen = false;
    service_.end();
    ASSERT_TRUE(pumpUntil([&] { return line_->connected(); }, 30000));
    ASSERT_TRUE(pumpUntil([&] { return !window->statusText().contains(line); }, 30000));
    EXPECT_TRUE(window->statusText().contains(
        QStringLiteral("Ostatnie pobranie: brak w tym uruchomieniu.")))
        << window->statusText().toStdString();
}

TEST_F(ServiceRoom, TheWindowTellsNoNextDownloadOfItsOwnWhileTheServiceDownloads) {
    const std::int64_t now = SystemClock().utcSeconds();
    service_.read(now - 60, 45);
    start();
    startDownloads();
    ArchiveWindow* window = archiveWindowNamingTheService();
    ASSERT_NE(window, nullptr);
    const QString sentence = serviceSentence();
    // The window only puts its own download off meanwhile: none is told.
    ASSERT_TRUE(program_->autoDownload()->nextDue().has_value());
    EXPECT_FALSE(window->statusText().contains(QStringLiteral("Następne pobranie")))
        << window->statusText().toStdString();
    EXPECT_EQ(program_->autoDownload()->statusText(), window->statusText());

    // Taken back: the window's next download is told again.
    line_->failOpen = false;
    service_.end();
    ASSERT_TRUE(pumpUntil([&] { return line_->connected(); }, 30000));
    ASSERT_TRUE(pumpUntil([&] { return !window->statusText().contains(sentence); }, 30000));
    EXPECT_TRUE(window->statusText().contains(QStringLiteral("Następne pobranie: ")))
        << window->statusText().toStdString();
}

TEST_F(ServiceRoom, TheMemoryEstimateFollowsTheServicesDownloadsIntoTheArchive) {
    const std::int64_t now = SystemClock().utcSeconds();
    // The archive's newest sample, as the window finds it at its start, is
    // 60 h old: the recorder's memory would be full in a few hours.
    service_.downloadSampleOf(now - 60 * 60 * 60, now - 60 * 60 * 60);
    service_.read(now - 60, 45);
    start();
    startDownloads();
    ArchiveWindow* window = archiveWindowNamingTheService();
    ASSERT_NE(window, nullptr);
    const QString sentence = serviceSentence();
    const QString warning = QStringLiteral("Uwaga: najnowszy pomiar w archiwum ma ");
    EXPECT_TRUE(window->statusText().contains(warning)) << window->statusText().toStdString();
    ASSERT_TRUE(program_->roomStatuses().front().hoursUntilMemoryFull.has_value());
    EXPECT_LT(*program_->roomStatuses().front().hoursUntilMemoryFull, 7.0);

    // The service downloads the recorder now: its memory holds nothing the
    // archive lacks, and neither the status nor "Pomieszczenia" warns.
    service_.downloadSampleOf(now, now);
    ASSERT_TRUE(pumpUntil([&] { return !window->statusText().contains(warning); }, 30000))
        << window->statusText().toStdString();
    const auto memoryLeft = [&] {
        return program_->roomStatuses().front().hoursUntilMemoryFull.value_or(0);
    };
    EXPECT_GT(memoryLeft(), 66.0);
    EXPECT_EQ(program_->autoDownload()->newestSample(),
              (localMinuteOfUtc(now) - localMinuteOfUtc(now) % kLogSampleMinutes) * 60);

    // Taken back: the window goes on from the archive's newest sample, not
    // from the one it found at its start.
    line_->failOpen = false;
    service_.end();
    ASSERT_TRUE(pumpUntil([&] { return line_->connected(); }, 30000));
    ASSERT_TRUE(pumpUntil([&] { return !window->statusText().contains(sentence); }, 30000));
    EXPECT_FALSE(window->statusText().contains(warning)) << window->statusText().toStdString();
    EXPECT_GT(memoryLeft(), 66.0);
}

// Closed while the service holds the room, the window leaves the download to
// the service: no try on the held port, no failure told, however old the
// archive's newest sample.
TEST_F(ServiceRoom, TheCloseLeavesARoomTheServiceHoldsToTheService) {
    const std::int64_t now = SystemClock().utcSeconds();
    service_.downloadSampleOf(now - 30 * 60 * 60, now - 30 * 60 * 60);
    service_.read(now - 60, 45);
    start();
    startDownloads();
    ASSERT_NE(archiveWindowNamingTheService(), nullptr);
    const QString statusBefore = program_->autoDownload()->statusText();
    const int opensBefore = line_->openCalls;

    EXPECT_FALSE(program_->autoDownload()->fetchBeforeEnd());
    EXPECT_FALSE(program_->autoDownload()->fetching());
    EXPECT_EQ(line_->openCalls, opensBefore);
    EXPECT_EQ(program_->autoDownload()->statusText(), statusBefore);
}

// The window reads the recorder first; the adapter is pulled and the service
// takes the port; then the service ends and the window takes the room back.
TEST_F(ServiceRoom, ARoomTakenBackShowsTheServicesLatestReadingUntilTheWindowsOwn) {
    const std::int64_t now = SystemClock().utcSeconds();
    start(/*heldAtStart=*/false);
    TForm1& form = program_->form1();
    ASSERT_TRUE(line_->connected());
    line_->deliver({0x03, 0x00});
    form.session().Timer4Timer();
    line_->deliver({0xD7, 0x00});
    form.session().Timer4Timer();
    ASSERT_EQ(program_->title().text(), "T: 21,5 °C");
    ASSERT_TRUE(tray().toolTip().startsWith(QStringLiteral("Kalorvis\nTemperatura: 21,5 °C")))
        << tray().toolTip().toStdString();

    struct Case {
        const char* what;
        std::optional<std::int32_t> tenths;  // the service's latest reading
        QString display;
        std::string title;
        int meter;
        QString tip;
    };
    const Case cases[] = {
        {"the service read 4,5 °C", 45,
         QString::fromStdString(readingDisplayText(tenthsToTemperature(45), ",")),
         readingTitleText(tenthsToTemperature(45), ","),
         static_cast<int>(meterPosition(tenthsToTemperature(45))),
         QStringLiteral("Kalorvis\nTemperatura: 4,5 °C o ")},
        {"the service's reading failed", std::nullopt, QString(), std::string(), 0,
         QStringLiteral("Kalorvis\nBrak odczytu\nGranice: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The adapter is pulled; opened again, the port is the service's.
        service_.read(now - 60, c.tenths);
        line_->gone = true;
        line_->failOpen = true;
        line_->errorCode = EBUSY;
        form.session().BitBtn1Click();
        const QString sentence = QString::fromStdString(serviceWatchesRoomText(ownProcessId()));
        ASSERT_TRUE(pumpUntil([&] { return form.alarmText().startsWith(sentence); }, 30000))
            << form.alarmText().toStdString();
        ASSERT_TRUE(pumpUntil(
            [&] { return tray().toolTip().startsWith(QStringLiteral("Kalorvis\nLodówka: ")); },
            30000))
            << tray().toolTip().toStdString();
        EXPECT_EQ(program_->title().text(), c.title);

        // The service ends: the window greets the recorder, which has not
        // answered yet. What was shown a moment before stays.
        line_->gone = false;
        line_->failOpen = false;
        line_->written.clear();
        service_.end();
        ASSERT_TRUE(pumpUntil([&] { return !line_->written.empty(); }, 30000));
        EXPECT_TRUE(tray().toolTip().startsWith(c.tip)) << tray().toolTip().toStdString();
        EXPECT_EQ(program_->title().text(), c.title);
        EXPECT_EQ(form.findChild<VrMatrix*>("Wysw")->text(), c.display);
        EXPECT_EQ(form.findChild<VrMeter*>("Meter")->position(), c.meter);
        const RoomStatus status = program_->roomStatuses().front();
        EXPECT_EQ(status.latestTenths, c.tenths);
        EXPECT_EQ(status.latestAtUtc,
                  c.tenths ? std::optional<std::int64_t>(now - 60) : std::nullopt);

        // The window's own first reading replaces it.
        line_->deliver({0x03, 0x00});
        form.session().Timer4Timer();
        line_->deliver({0xD7, 0x00});
        form.session().Timer4Timer();
        EXPECT_EQ(program_->title().text(), "T: 21,5 °C");
        EXPECT_TRUE(tray().toolTip().startsWith(QStringLiteral("Kalorvis\nTemperatura: 21,5 °C")))
            << tray().toolTip().toStdString();
        service_.begin();
    }
}

}  // namespace
}  // namespace kalorvis::testing_support
