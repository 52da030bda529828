// Pictures of the secondary windows for the documentation. Written only when
// KALORVIS_SCREENSHOT_DIR names a directory, e.g.
//   KALORVIS_SCREENSHOT_DIR=docs build/tests/kalorvis_app_tests --gtest_filter='Screenshots*'
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include "app/recorder/form2_busy.h"
#include "app/recorder/form3_statistics.h"
#include "app/recorder/form4_no_data.h"
#include "app/recorder/form5_about.h"
#include "app/recorder/form6_no_device.h"
#include "app/recorder/form7_help.h"
#include "app/recorder/port_picker.h"
#include "app/recorder/report_file_dialogs.h"
#include "app/recorder/report_pane.h"
#include "app/shared/qt_polish_texts.h"
#include "app/watch/settings_dialog.h"
#include "app/watch/settings_store.h"
#include "graphics/tray_picture.h"
#include "platform/widgets/qt_timer.h"
#include "report/report_renderer.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using widget_testing::pumpUntil;

// Reads the environment afresh on each call. A variable that is unset and one set to nothing both
// give an empty string, which the fixtures take as a request to skip.
QString screenshotDir() {
    return qEnvironmentVariable("KALORVIS_SCREENSHOT_DIR");
}

// Shows the window, lets it lay itself out and paint, and saves its client
// area as name in the screenshot directory.
void save(QWidget& window, const char* name) {
    // The window has to be really shown first, as layouts are settled and sizes fixed only on the
    // way to the screen. A failed ASSERT here returns from this helper alone: the calling test
    // goes on, though it is marked as failed.
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }));
    widget_testing::pumpFor(50);
    const QString path = QDir(screenshotDir()).filePath(QString::fromLatin1(name));
    // grab() renders the widget itself, so the picture has no window frame, and other windows
    // lying over it do not show.
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    window.hide();
}

// These tests compare no pictures: they fail when a window does not come up or a file cannot be
// written, and how the pictures look is left to the reader.
class Screenshots : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so no directory is made, and the test's body does
        // not run.
        if (screenshotDir().isEmpty()) GTEST_SKIP() << "KALORVIS_SCREENSHOT_DIR not set";
        // Makes missing parent directories too, and an existing directory is fine. The result is
        // not looked at here; a directory that could not be made shows up as a failed save.
        QDir().mkpath(screenshotDir());
    }
};

TEST_F(Screenshots, About) {
    TForm5 form;
    save(form, "about.png");
}

TEST_F(Screenshots, Help) {
    TForm7 form;
    save(form, "help.png");
}

TEST_F(Screenshots, Statistics) {
    TForm3 form;
    form.showFigures({" 24,1 C", " 18,6 C", " 21,3 C"});
    save(form, "statistics.png");
}

TEST_F(Screenshots, Busy) {
    TForm2 form;
    // With the timer left running, a tick could fall while save() pumps events and add a dot.
    // Stepped by hand, tick 1 changes nothing, tick 2 clears, and ticks 3, 4 and 5 show one, two
    // and three dots.
    form.Timer1()->setEnabled(false);
    for (int tick = 0; tick < 5; ++tick) form.Timer1Timer();  // three dots
    save(form, "busy.png");
}

TEST_F(Screenshots, NoData) {
    TForm4 form;
    save(form, "no-data.png");
}

TEST_F(Screenshots, NoDevice) {
    TForm6 form;
    save(form, "no-device.png");
}

TEST_F(Screenshots, PortPicker) {
    // A fixed list in place of the machine's real ports, so the picture is the same everywhere. It
    // is declared before the dialog and so outlives it.
    struct : SerialPortList {
        std::vector<SerialPort> ports() const override {
            return {
                {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/ttyUSB0"},
                {"/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
                 "/dev/ttyUSB1"},
                {"/dev/ttyS0", "/dev/ttyS0"}};
        }
    } ports;
    PortPickerDialog dialog(ports, "/dev/ttyUSB0");
    save(dialog, "port-picker.png");
}

// Qt's own windows and menus in Polish, as the program sets them up.
class PolishScreenshots : public testing_support::MainWindowTest {
  protected:
    void SetUp() override {
        if (screenshotDir().isEmpty()) GTEST_SKIP() << "KALORVIS_SCREENSHOT_DIR not set";
        QDir().mkpath(screenshotDir());
        // Installed before a test builds its windows, because Qt's dialogs look their texts up as
        // they are built.
        translator_ = installQtPolishTexts(*qApp);
        ASSERT_NE(translator_, nullptr) << "Qt's Polish translations are not installed";
    }
    void TearDown() override {
        // TearDown runs even after SetUp skipped or failed, and then there is no translator to
        // take out.
        if (!translator_) return;
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
    }
    QTranslator* translator_ = nullptr;
};

using widget_testing::whenShown;

TEST_F(PolishScreenshots, SaveDialog) {
    // A folder with a short name of its own, for the picture; removed after.
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("raporty"));
    // The guard below deletes this folder with all it holds, so a folder already there must stop
    // the test before the guard exists.
    ASSERT_FALSE(QDir(folder).exists()) << folder.toStdString() << " is in the way";
    QDir().mkpath(folder);
    // Removes the folder on every way out, also when an ASSERT in the loop below returns early.
    struct Remove {
        QString path;
        ~Remove() { QDir(path).removeRecursively(); }
    } remove{folder};
    for (const char* name : {"rejestrator-07-10.txt", "rejestrator-08-10.txt", "pomiary.dat"}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Data pobrania: \r\n");
    }
    QtReportFileDialogs dialogs;
    // Set up before askSavePath(), which does not return while the dialog is open: the handler
    // runs inside that call, and its reject() is what ends it.
    whenShown<QFileDialog>([&](QFileDialog& d) {
        d.resize(620, 400);
        d.setDirectory(folder);
        d.selectFile(QDir(folder).filePath(QStringLiteral("rejestrator-09-10.txt")));
        widget_testing::pumpFor(500);  // the folder is listed on another thread
        const QString path = QDir(screenshotDir()).filePath(QStringLiteral("save-dialog.png"));
        EXPECT_TRUE(d.grab().save(path)) << path.toStdString();
        d.reject();
    });
    dialogs.askSavePath();
}

// The main window with a report and the pane's context menu open over it.
TEST_F(PolishScreenshots, ReportPaneContextMenu) {
    createWindows();
    DeviceState state;
    state.StartDay = 6, state.StartMonth = 10, state.LogHour = 9, state.LogMinute = 40;
    const std::int16_t words[] = {215, 214, 210, 208, 203, 199, 195, 190, 188, 185, 181, 178};
    // Readings start at index 1. The twelve words fill 1 to 12, which leaves entry at 13 for the
    // terminator, and SampleEnd is that same 13.
    int entry = 1;
    for (std::int16_t word : words) state.Samples[entry++] = wordToTemperature(word);
    state.Samples[entry] = wordToTemperature(LogTerminator);
    state.SampleEnd = static_cast<std::int16_t>(entry);
    form1().showLogReport(state);
    form1().show();
    ASSERT_TRUE(widget_testing::pumpUntil([&] { return form1().isVisible(); }));
    widget_testing::pumpFor(100);

    ReportPane& pane = form1().reportPane();
    const QPoint at(60, 110);
    // Stays null if the menu never came up, which the check after sendEvent() turns into a
    // failure.
    QImage picture;
    whenShown<QMenu>([&](QMenu& menu) {
        widget_testing::pumpFor(100);
        // The menu may reach past the window: the picture holds both.
        const QRect window(QPoint(0, 0), form1().size());
        // A menu is a window of its own with a global position; this brings it into the main
        // window's coordinates, where the window itself starts at 0,0.
        const QRect popup(form1().mapFromGlobal(menu.pos()), menu.size());
        const QRect both = window.united(popup);
        picture = QImage(both.size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and the united rectangle can have corners that
        // neither the window nor the menu covers.
        picture.fill(QColor(0x40, 0x40, 0x40));
        QPainter painter(&picture);
        // Both are shifted by the united corner. With a menu at x = -20 that corner is at -20, so
        // the window is drawn at x = 20 and the menu at 0; a menu reaching only right or down
        // shifts nothing.
        painter.drawPixmap(window.topLeft() - both.topLeft(), form1().grab());
        painter.drawPixmap(popup.topLeft() - both.topLeft(), menu.grab());
        menu.close();
    });
    // The position is given in the viewport's coordinates and again in global ones, so both must
    // name the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane.viewport()->mapToGlobal(at));
    QApplication::sendEvent(pane.viewport(), &event);
    ASSERT_FALSE(picture.isNull());
    const QString path = QDir(screenshotDir()).filePath(QStringLiteral("report-pane-menu.png"));
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

// The tray icon at 22 pixels, enlarged eight times pixel for pixel: a
// reading, the same in an alarm, no reading yet.
TEST_F(Screenshots, TrayIconAt22Pixels) {
    const int zoom = 8;
    const int size = 22;
    // Three icons of 22 x 8 = 176 pixels and two gaps of 16 make 560 by 176.
    QImage strip(3 * size * zoom + 2 * zoom * 2, size * zoom, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    const std::pair<const char*, TrayLook> icons[] = {
        {"-18", TrayLook::Normal}, {"12", TrayLook::Alarm}, {"--", TrayLook::Unknown}};
    int x = 0;
    for (const auto& [text, look] : icons) {
        // The painter has no smoothing hint set, so each icon pixel becomes a plain square of 8 by
        // 8.
        painter.drawImage(QRect(x, 0, size * zoom, size * zoom), trayPicture(text, look, size));
        // Icons start at 0, 192 and 384, and the last ends at 560, the strip's full width.
        x += size * zoom + 2 * zoom;
    }
    // The painter is still in scope, so it is ended by hand before the image it draws on is saved.
    painter.end();
    EXPECT_TRUE(strip.save(QDir(screenshotDir()).filePath(QStringLiteral("tray-icon-22px.png"))));
}

TEST_F(Screenshots, SettingsDialog) {
    testing_support::TempFolder folder("kalorvis-shot");
    SettingsStore store(folder.path("kalorvis.conf"));
    ProgramSettings settings;
    settings.firstRoom().limits.lowerTenths = 20;
    settings.firstRoom().limits.upperTenths = 80;
    settings.siteName = "Apteka Pod Lipami";
    settings.firstRoom().name = "Lodówka na leki";
    settings.alarmCommand = "notify-send \"$KALORVIS_ROOM\" \"$KALORVIS_EVENT\"";
    // The dialog is given only the store, so the settings must be saved there before it is built.
    // The store's file lies in a temporary folder, away from the user's own settings.
    ASSERT_EQ(store.save(settings), "");
    SettingsDialog dialog(store);
    save(dialog, "settings.png");
}

TEST_F(Screenshots, SettingsDialogWithRooms) {
    testing_support::TempFolder folder("kalorvis-shot");
    SettingsStore store(folder.path("kalorvis.conf"));
    ProgramSettings settings;
    settings.siteName = "Apteka Pod Lipami";
    settings.alarmCommand = "notify-send \"$KALORVIS_ROOM\" \"$KALORVIS_EVENT\"";
    RoomSettings& fridge = settings.firstRoom();
    fridge.name = "Lodówka na leki";
    fridge.port = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0";
    fridge.limits.lowerTenths = 20;
    fridge.limits.upperTenths = 80;
    RoomSettings cold;
    cold.name = "Chłodnia";
    cold.port = "/dev/serial/by-id/usb-Prolific_PL2303_USB_Serial_BX4N21-if00-port0";
    cold.limits.upperTenths = 80;
    cold.alarmCommand = "/usr/local/bin/syrena";
    RoomSettings freezer;
    freezer.name = "Mroźnia";
    freezer.port = "/dev/ttyS0";
    // Limits are in tenths: -180 is -18.0, as 20 and 80 above are 2.0 and 8.0.
    freezer.limits.upperTenths = -180;
    // The braces copy all three rooms before the assignment replaces the old list, so it does no
    // harm that fridge is a reference into settings. It should not be used after this line.
    settings.rooms = {fridge, cold, freezer};
    ASSERT_EQ(store.save(settings), "");
    SettingsDialog dialog(store);
    ASSERT_TRUE(dialog.chooseRoom(1));
    save(dialog, "settings-rooms.png");
}
}  // namespace
}  // namespace kalorvis
