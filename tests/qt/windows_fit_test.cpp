// Our own resizable windows open within the screen's available area, however
// large they would be (a large font, QT_SCALE_FACTOR=2 on a small screen:
// the ctest entry WindowsFitOnASmallScreen runs these on such a screen).

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "app/recorder/chart_window.h"
#include "app/recorder/log_view_actions.h"
#include "app/recorder/port_picker.h"
#include "app/recorder/report_pane.h"
#include "app/shared/screen_fit.h"
#include "app/watch/settings_dialog.h"
#include "app/watch/settings_store.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/cold_room_log.h"
#include "tests/support/temp_folder.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

QRect availableArea(const QWidget& window) {
    // Falls back to the primary screen when the window has none assigned. The available area
    // leaves out space that the desktop reserves, such as a taskbar.
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

::testing::AssertionResult fitsTheScreen(const QWidget& window) {
    const QRect area = availableArea(window);
    // The frame includes the title bar and borders, so a window whose contents fit can still fail.
    // A frame that just touches the area's edges passes.
    const QRect frame = window.frameGeometry();
    if (area.contains(frame)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "window " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
           << frame.height() << " outside the area " << area.x() << "," << area.y() << " "
           << area.width() << "x" << area.height();
}

// Keeps the machine's real ports out of the dialog, so its width comes from the name set in the
// test.
class NoPorts final : public SerialPortList {
  public:
    std::vector<SerialPort> ports() const override { return {}; }
};

TEST(WindowsFit, TheChartWindowOpensWithinTheScreen) {
    QWidget main;
    // A child of main on the stack: declared after it, the pane is destroyed first and main does
    // not delete it a second time.
    ReportPane pane(&main);
    pane.setPaneText(coldRoomPaneText());
    RecordingErrorBox errors;
    LogViewActions actions(pane, errors, LocaleInfo::polish(), &main);
    actions.showChart();
    ChartWindow* window = actions.chartWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return window->isVisible(); }));
    EXPECT_TRUE(fitsTheScreen(*window));

    // Made larger than the screen and off it, then opened again.
    window->close();
    const QRect area = availableArea(*window);
    // On an area of 1920 by 1040 at 0,0 this puts the window at 1869,989 with a size of 3840 by
    // 2080, so both its place and its size must be corrected. Closing did not destroy it, so the
    // pointer is still good.
    window->setGeometry(area.right() - 50, area.bottom() - 50, area.width() * 2, area.height() * 2);
    actions.showChart();
    ASSERT_TRUE(pumpUntil([&] { return window->isVisible(); }));
    EXPECT_TRUE(fitsTheScreen(*window));
    window->close();
}

TEST(WindowsFit, ThePortPickerOpensWithinTheScreen) {
    NoPorts ports;
    QtPortPicker picker;
    // The longest name makes the widest dialog.
    picker.setPortInUse(
        "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-"
        "if00-port0-with-a-long-serial-number-0123456789");
    // Starts false, so the test also fails if the hook is never called.
    bool fits = false;
    std::string where;
    // The hook measures the dialog while pick() is still waiting on it, then rejects it so that
    // pick() can return. The outcome is kept outside, because the dialog may be gone by then.
    picker.setShownHook([&](PortPickerDialog& dialog) {
        pumpUntil([&] { return dialog.isVisible(); });
        const auto result = fitsTheScreen(dialog);
        fits = result;
        where = result.message();
        dialog.reject();
    });
    picker.pick(ports, "");
    EXPECT_TRUE(fits) << where;
}

// "Ustawienia" with several rooms: on a screen lower than its fields it
// stays within the screen, the fields scrolling ("Zapisz" in sight); it
// scrolls only where the screen is too low for it.
TEST(WindowsFit, TheSettingsDialogWithRoomsStaysWithinTheScreen) {
    TempFolder folder("kalorvis-fit-settings");
    ProgramSettings settings;
    settings.firstRoom().name = "Lodówka";
    for (const char* name : {"Chłodnia", "Mroźnia", "Magazyn"}) {
        RoomSettings room;
        room.name = name;
        settings.rooms.push_back(room);
    }
    saveSettings(folder.path("kalorvis.conf"), settings);
    SettingsStore store(folder.path("kalorvis.conf"));
    SettingsDialog dialog(store);
    ASSERT_TRUE(dialog.chooseRoom(2));
    dialog.show();
    ASSERT_TRUE(pumpUntil([&] { return dialog.isVisible(); }));
    widget_testing::pumpFor(100);
    auto* area = dialog.findChild<QScrollArea*>(QStringLiteral("fieldsArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_LE(dialog.height(), availableArea(dialog).height());
    // It scrolls only where it had to: then it is as tall as the screen
    // allows, less its caption.
    if (area->verticalScrollBar()->maximum() > 0) {
        EXPECT_GE(dialog.height() + 100, availableArea(dialog).height());
    }
}

TEST(WindowsFit, AWindowAlreadyWithinTheScreenIsLeftAsItIs) {
    QWidget window;
    const QRect area = availableArea(window);
    const QRect inside(area.x() + 10, area.y() + 10, area.width() / 2, area.height() / 2);
    // The window is never shown, so no window manager can move it and the exact comparison below
    // is fair.
    window.setGeometry(inside);
    fitWithinScreen(window);
    EXPECT_EQ(window.geometry(), inside);
}

}  // namespace
}  // namespace kalorvis::testing_support
