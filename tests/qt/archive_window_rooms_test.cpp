// The archive window on a site of several rooms: the room chosen shows its
// own samples only; with one room the chooser is hidden; a download held
// aside as from another room is shown with the room it seems to belong to
// and is assigned; a removed room's records are still shown and given to
// another room; "Pomieszczenia..." asks for the rooms' overview.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include "app/archive/archive_access.h"
#include "app/archive/archive_chart_view.h"
#include "app/archive/archive_window.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/archive_fixtures.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

// Runs an ArchiveWindow over an archive file in a temporary folder and compares what the window
// shows with what the file holds. SetUp() writes two rooms' samples through an Archive of its own;
// a test that needs further records writes them the same way before it calls open(), which names
// the rooms, reloads and shows the window. Dialogs are replaced by asker callbacks that answer at
// once, so a click or a call such as assignHeld() has finished when it returns. Tests that change
// records then open the file a second time to check which room they ended up in.
RoomSettings room(const char* name, const char* port) {
    // The limits stay unset, so a room made here has no excursions until a test sets a limit on
    // it.
    RoomSettings r;
    r.name = name;
    r.port = port;
    return r;
}

// Two hours of ten-minute samples from 1 October 2024 0.00, all at tenths.
LogTransfer twoHoursAt(std::int16_t tenths) {
    // 12 samples ten minutes apart cover 0:00 to 1:50; the value is in tenths of a degree, so 50
    // is 5,0 °C.
    return transferFrom(10, 1, 0, 0, std::vector<std::int16_t>(12, tenths));
}

// The two rooms differ in both count and value, 12 samples at 5,0 °C against 18 at 3,0 °C, over
// the same minutes. A figure taken from the wrong room, or from both together, therefore shows up
// in the tests.
class ArchiveWindowRoomsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Local to SetUp(), so this connection is closed before a test opens the window.
        Archive archive(path_.toStdString());
        fridge_ = *archive.roomFor("Lodówka", true);
        cold_ = *archive.roomFor("Chłodnia", false);
        DownloadContext intoFridge = downloadedOn(2024, 10, 1, 1'727'750'000, "/dev/ttyUSB0");
        // The room has to be put into the context before addDownload(), which files the samples by
        // it.
        intoFridge.room = fridge_;
        archive.addDownload(twoHoursAt(50), rawBytesOf(twoHoursAt(50)), intoFridge);
        DownloadContext intoCold = downloadedOn(2024, 10, 1, 1'727'750'000, "/dev/ttyUSB1");
        intoCold.room = cold_;
        // 18 samples run from 0:00 to 2:50, so the first 12 share their minutes with the fridge's.
        const LogTransfer colder = transferFrom(10, 1, 0, 0, std::vector<std::int16_t>(18, 30));
        archive.addDownload(colder, rawBytesOf(colder), intoCold);
    }

    ArchiveWindow& open(std::vector<RoomSettings> rooms) {
        window_ = std::make_unique<ArchiveWindow>(access_, errors_, LocaleInfo::polish());
        // The rooms are set before the reload, so that the first load already knows them and their
        // limits.
        window_->setRooms(std::move(rooms));
        window_->reload();
        window_->resize(1100, 640);
        window_->show();
        // A child widget counts as visible only while its window is shown, so the tests'
        // isVisible() checks on buttons and tabs depend on this wait.
        EXPECT_TRUE(pumpUntil([&] { return window_->isVisible(); }));
        return *window_;
    }
    // Found by object name and dereferenced at once: the window must be open and the combo box
    // must keep this name.
    QComboBox& chooser() { return *window_->findChild<QComboBox*>(QStringLiteral("roomChooser")); }
    QString figures() { return window_->figuresText(); }

    // Declared first because path_ and access_ are built from it in this order; being destroyed
    // last, it removes the folder only after they are gone.
    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("archive.sqlite3"));
    ArchiveAccess access_{path_.toStdString()};
    RecordingErrorBox errors_;
    // Declared after access_ and errors_, which the window is given, so that it is destroyed
    // before them.
    std::unique_ptr<ArchiveWindow> window_;
    RoomId fridge_ = 0, cold_ = 0;
};

TEST_F(ArchiveWindowRoomsTest, TheRoomChosenShowsOnlyItsSamples) {
    ArchiveWindow& window =
        open({room("Lodówka", "/dev/ttyUSB0"), room("Chłodnia", "/dev/ttyUSB1")});
    ASSERT_TRUE(chooser().isVisible());
    ASSERT_EQ(chooser().count(), 2);
    EXPECT_EQ(chooser().itemText(0), QStringLiteral("Lodówka"));
    EXPECT_EQ(chooser().itemText(1), QStringLiteral("Chłodnia"));
    // Nothing was chosen yet: the window starts with the first room of the settings.
    EXPECT_EQ(window.shownRoom(), fridge_);
    window.showPreset(ArchiveWindow::Preset::All);
    EXPECT_TRUE(figures().contains(QStringLiteral("Pomiary: 12"))) << figures().toStdString();
    EXPECT_TRUE(figures().contains(QStringLiteral("5,0 °C"))) << figures().toStdString();

    auto* overviewButton = window.findChild<QPushButton*>(QStringLiteral("roomsOverviewButton"));
    ASSERT_TRUE(overviewButton->isVisible());
    QSignalSpy overview(&window, &ArchiveWindow::roomsOverviewRequested);
    overviewButton->click();
    EXPECT_EQ(overview.count(), 1);
    QSignalSpy chosen(&window, &ArchiveWindow::roomChosen);
    chooser().setCurrentIndex(1);
    // QComboBox emits activated only when a user picks an item, so after setting the index in code
    // the test emits the signal itself.
    emit chooser().activated(1);
    EXPECT_EQ(window.shownRoom(), cold_);
    EXPECT_EQ(chosen.count(), 1);
    window.showPreset(ArchiveWindow::Preset::All);
    EXPECT_TRUE(figures().contains(QStringLiteral("Pomiary: 18"))) << figures().toStdString();
    // Each of the cold room's samples is 3,0 °C, so 5,0 °C could only come from the fridge.
    EXPECT_FALSE(figures().contains(QStringLiteral("5,0 °C"))) << figures().toStdString();
    // Its downloads only.
    EXPECT_EQ(window.downloadList().model()->rowCount(), 1);

    // The room's limits, followed when the settings change them.
    EXPECT_FALSE(window.chart().content().limits.upperTenths.has_value());
    RoomSettings cold = room("Chłodnia", "/dev/ttyUSB1");
    cold.limits.upperTenths = 20;
    // No reload follows: setRooms() alone must bring the new limit to the chart and the list of
    // excursions.
    window.setRooms({room("Lodówka", "/dev/ttyUSB0"), cold});
    EXPECT_EQ(window.chart().content().limits.upperTenths, 20);
    // All 18 samples at 3,0 °C lie above 2,0 °C without a break, which makes one excursion and not
    // 18.
    EXPECT_EQ(window.shownExcursions().size(), 1u);
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(ArchiveWindowRoomsTest, AnExcursionAcknowledgedInAFurtherRoomShowsItsAcknowledgement) {
    RoomSettings cold = room("Chłodnia", "/dev/ttyUSB1");
    // 2,0 °C, below the room's steady 3,0 °C, so that there is exactly one excursion to
    // acknowledge.
    cold.limits.upperTenths = 20;
    ArchiveWindow& window = open({room("Lodówka", "/dev/ttyUSB0"), cold});
    window.chooseRoom(cold_);
    window.showPreset(ArchiveWindow::Preset::All);
    ASSERT_EQ(window.shownExcursions().size(), 1u);
    // Answers in place of the dialog; an empty optional would be the answer of a user who gave
    // none.
    window.setAcknowledgementAsker([](const Excursion&) {
        Acknowledgement a;
        a.initials = "AB";
        a.writtenAtUtc = 1'727'760'000;
        return std::optional(a);
    });
    window.acknowledgeExcursion(0);
    // The room shown keeps its own entries: the one just written counts.
    const QString latest = window.excursionList().model()->index(0, 4).data().toString();
    EXPECT_TRUE(latest.contains(QStringLiteral("AB"))) << latest.toStdString();
    // Read back from the file, not from the window: the entry must be stored under the cold room
    // and not under the first one.
    Archive archive(path_.toStdString(), Archive::Mode::ReadOnly);
    ASSERT_EQ(archive.acknowledgements(cold_).size(), 1u);
    EXPECT_TRUE(archive.acknowledgements(fridge_).empty());
}

TEST_F(ArchiveWindowRoomsTest, WithOneRoomTheChooserIsHidden) {
    // The second room's records are given to the first first: one room left.
    {
        Archive archive(path_.toStdString());
        // Must happen before the window opens: a room missing from the settings is still listed
        // while it has records, and the chooser would then have two entries.
        archive.giveRecords(cold_, fridge_);
    }
    ArchiveWindow& window = open({room("Lodówka", "/dev/ttyUSB0")});
    EXPECT_FALSE(chooser().isVisible());
    EXPECT_EQ(window.rooms().size(), 1U);
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("giveRecordsButton"))->isVisible());
    // One room: no overview of rooms either; the window as it always was.
    EXPECT_FALSE(
        window.findChild<QPushButton*>(QStringLiteral("roomsOverviewButton"))->isVisible());
}

TEST_F(ArchiveWindowRoomsTest, AHeldAsideDownloadIsShownAndAssigned) {
    // The cold room's recorder on the fridge's port: its minutes disagree
    // with the fridge's and match the cold room's.
    {
        Archive archive(path_.toStdString());
        DownloadContext swapped = downloadedOn(2024, 10, 1, 1'727'760'000, "/dev/ttyUSB0");
        swapped.room = fridge_;
        // 24 samples at 3,0 °C from 0:00 to 3:50: the first 12 contradict the fridge's 5,0 °C, the
        // first 18 equal the cold room's, and the last 6 are new.
        const LogTransfer colder = transferFrom(10, 1, 0, 0, std::vector<std::int16_t>(24, 30));
        const MergeCounts counts = archive.addDownload(colder, rawBytesOf(colder), swapped);
        ASSERT_TRUE(counts.heldAside);
        ASSERT_EQ(counts.seemsToBelongTo, cold_);
    }
    ArchiveWindow& window =
        open({room("Lodówka", "/dev/ttyUSB0"), room("Chłodnia", "/dev/ttyUSB1")});
    auto* tabs = window.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // The list sits on a page of the tab widget, so its parent gives the index; indexOf() returns
    // -1 for a widget that is no page, which the next check stops.
    const int heldTab = tabs->indexOf(window.heldList().parentWidget());
    ASSERT_GE(heldTab, 0);
    EXPECT_TRUE(tabs->isTabVisible(heldTab));
    ASSERT_EQ(window.heldList().model()->rowCount(), 1);
    EXPECT_TRUE(window.heldNoteText().contains(QStringLiteral("„Chłodnia”")))
        << window.heldNoteText().toStdString();
    EXPECT_TRUE(window.heldNoteText().contains(QStringLiteral("/dev/ttyUSB0")));
    // The note's link brings the tab up, wherever the tabs were scrolled.
    auto* note = window.findChild<QLabel*>(QStringLiteral("heldNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    // Emitted by hand in place of a click on the link in the label's text.
    emit note->linkActivated(QStringLiteral("held"));
    EXPECT_EQ(tabs->currentIndex(), heldTab);

    std::optional<RoomId> proposed;
    // Accepts whatever room the window proposes and keeps it for the check below. Both rooms are
    // offered, so the user could also leave the download with the fridge.
    window.setRoomAsker([&](const QString&, const std::vector<RoomChoice>& offered,
                            std::optional<RoomId> p) -> std::optional<RoomId> {
        proposed = p;
        EXPECT_EQ(offered.size(), 2U);
        return p;
    });
    window.assignHeld(0);
    EXPECT_EQ(proposed, cold_);
    EXPECT_EQ(window.heldList().model()->rowCount(), 0);
    EXPECT_FALSE(tabs->isTabVisible(heldTab));
    EXPECT_TRUE(window.heldNoteText().isEmpty());
    Archive archive(path_.toStdString());
    EXPECT_TRUE(archive.heldDownloads().empty());
    // 24 and not 18 + 24 = 42: the 18 minutes the room already had are not stored twice, and only
    // 6 are added.
    EXPECT_EQ(archive.samples({}, cold_).size(), 24U);
    EXPECT_EQ(archive.samples({}, fridge_).size(), 12U);
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(ArchiveWindowRoomsTest, ARemovedRoomsRecordsAreShownAndGivenToAnotherRoom) {
    // "Chłodnia" is no room of the settings any more; its records stay.
    ArchiveWindow& window =
        open({room("Lodówka", "/dev/ttyUSB0"), room("Mroźnia", "/dev/ttyUSB2")});
    // Two rooms of the settings and then the one known only from its records, which is why it is
    // at index 2 below.
    ASSERT_EQ(window.rooms().size(), 3U);
    EXPECT_EQ(chooser().itemText(2), QStringLiteral("Chłodnia (bez rejestratora)"));
    auto* give = window.findChild<QPushButton*>(QStringLiteral("giveRecordsButton"));
    EXPECT_FALSE(give->isVisible());
    window.chooseRoom(cold_);
    EXPECT_TRUE(give->isVisible());
    window.showPreset(ArchiveWindow::Preset::All);
    EXPECT_TRUE(figures().contains(QStringLiteral("Pomiary: 18"))) << figures().toStdString();

    // SetUp() never made this room, so its id comes from the window. It is copied here because the
    // list of rooms changes once the records are given away.
    const RoomId freezer = window.rooms()[1].id;
    window.setRoomAsker([&](const QString&, const std::vector<RoomChoice>& offered,
                            std::optional<RoomId>) -> std::optional<RoomId> {
        // Only the rooms with a recorder, never the room itself.
        EXPECT_EQ(offered.size(), 2U);
        return freezer;
    });
    // The asker runs inside this click, so the records have already moved when the next line
    // checks the room shown.
    give->click();
    EXPECT_EQ(window.shownRoom(), freezer);
    // Without records and without a place in the settings, the old room leaves the list.
    EXPECT_EQ(window.rooms().size(), 2U);
    EXPECT_FALSE(give->isVisible());
    window.showPreset(ArchiveWindow::Preset::All);
    EXPECT_TRUE(figures().contains(QStringLiteral("Pomiary: 18"))) << figures().toStdString();
    EXPECT_TRUE(window.noteText().contains(QStringLiteral("„Mroźnia”")));
    Archive archive(path_.toStdString());
    // The freezer had no samples of its own, so it now holds exactly the 18 it was given.
    EXPECT_EQ(archive.samples({}, freezer).size(), 18U);
    EXPECT_TRUE(archive.samples({}, cold_).empty());
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(ArchiveWindowRoomsTest, TheCsvExportHoldsTheRoomShownNamedByIt) {
    ArchiveWindow& window =
        open({room("Lodówka", "/dev/ttyUSB0"), room("Chłodnia", "/dev/ttyUSB1")});
    window.chooseRoom(cold_);
    window.showPreset(ArchiveWindow::Preset::All);
    const QString csv = dir_.filePath(QStringLiteral("chlodnia.csv"));
    QString proposed;
    // Keeps the file name the window proposes and returns a path in the temporary folder, so that
    // no file dialog opens.
    window.setCsvPathAsker([&](const QString& name) {
        proposed = name;
        return std::optional<std::string>(csv.toStdString());
    });
    window.exportCsv();
    EXPECT_EQ(proposed, QStringLiteral("archiwum-Chłodnia-2024-10-01.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines end in CRLF; skipping empty parts drops the one after the last line end, which would
    // otherwise count as a line.
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 18);
    // Starts at 1 to pass over the header. 3,0 °C is written as a plain 3 in the last column,
    // where a fridge sample would end in 5.
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral(",3"))) << lines[i].toStdString();
}

// The window of a site of three rooms with a download held aside, with the
// buttons the program adds (docs/archive-rooms.png with
// KALORVIS_SCREENSHOT_DIR).
TEST_F(ArchiveWindowRoomsTest, Screenshot) {
    const QString dir = qEnvironmentVariable("KALORVIS_SCREENSHOT_DIR");
    // Skipped in ordinary runs: the picture is made only when a folder for it is named.
    if (dir.isEmpty()) GTEST_SKIP() << "KALORVIS_SCREENSHOT_DIR not set";
    {
        Archive archive(path_.toStdString());
        DownloadContext swapped = downloadedOn(2024, 10, 1, 1'727'760'000, "/dev/ttyUSB0");
        swapped.room = fridge_;
        const LogTransfer colder = transferFrom(10, 1, 0, 0, std::vector<std::int16_t>(24, 30));
        archive.addDownload(colder, rawBytesOf(colder), swapped);
        const RoomId freezer = *archive.roomFor("Mroźnia", false);
        std::vector<std::int16_t> cold;
        // 144 ten-minute samples make a full day; i % 9 lets them climb from -20,0 to -19,2 °C
        // over and over, so the curve is not flat.
        for (int i = 0; i < 144; ++i) cold.push_back(static_cast<std::int16_t>(-200 + i % 9));
        DownloadContext intoFreezer = downloadedOn(2024, 10, 2, 1'727'850'000, "/dev/ttyUSB2");
        intoFreezer.room = freezer;
        const LogTransfer day = transferFrom(10, 1, 0, 0, cold);
        archive.addDownload(day, rawBytesOf(day), intoFreezer);
    }
    RoomSettings freezer = room("Mroźnia", "/dev/ttyUSB2");
    // -18,0 °C lies above the warmest sample of -19,2 °C, so the chart has a limit but no
    // excursion.
    freezer.limits.upperTenths = -180;
    ArchiveWindow& window =
        open({room("Lodówka", "/dev/ttyUSB0"), room("Chłodnia", "/dev/ttyUSB1"), freezer});
    // Only the labels matter here; the buttons do nothing when pressed.
    for (const char* text : {"Ustawienia...", "Raport PDF...", "Drukuj..."})
        window.addAction(QString::fromUtf8(text), [] {});
    window.addAction(
        QStringLiteral("Raport PDF zakładu..."), [] {}, true);
    window.chooseRoom(window.rooms()[2].id);
    window.resize(1100, 600);
    // Gives the event loop time to lay out and paint the new size before the window is grabbed.
    widget_testing::pumpFor(200);
    // Saving a picture does not create missing folders, so the folder is made first.
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().save(QDir(dir).filePath(QStringLiteral("archive-rooms.png"))));
}

// With several rooms the rooms' buttons take a row of their own: at its
// smallest no button is cut, and the window fits a screen 1024 pixels wide.
TEST_F(ArchiveWindowRoomsTest, AtItsSmallestWithRoomsNoButtonIsCut) {
    ArchiveWindow& window =
        open({room("Lodówka", "/dev/ttyUSB0"), room("Mroźnia", "/dev/ttyUSB2")});
    for (const char* text : {"Ustawienia...", "Raport PDF...", "Drukuj..."})
        window.addAction(QString::fromUtf8(text), [] {});
    window.addAction(
        QStringLiteral("Raport PDF zakładu..."), [] {}, true);
    window.chooseRoom(cold_);  // a room without a recorder: "Przekaż pomiary..." too
    // Qt does not let a window shrink below its minimum size, so asking for one pixel gives the
    // smallest size the layout allows.
    window.resize(1, 1);
    widget_testing::pumpFor(100);
    EXPECT_LE(window.width(), 1024);
    int shown = 0;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        // A hidden button is given no room by the layout, so its width says nothing.
        if (!b->isVisible()) continue;
        ++shown;
        // The size hint is the width the button needs for its whole text; anything narrower would
        // cut it.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("giveRecordsButton"))->isVisible());
    // Without a visible button the loop would check nothing and the test would still pass.
    EXPECT_GT(shown, 0);
}

}  // namespace
}  // namespace kalorvis::testing_support
