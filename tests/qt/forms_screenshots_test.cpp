// Pictures of the secondary windows for the documentation. Written only when
// KALORVIS_SCREENSHOT_DIR names a directory, e.g.
//   KALORVIS_SCREENSHOT_DIR=docs build/tests/kalorvis_app_tests --gtest_filter='Screenshots*'
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "app/form2_busy.h"
#include "app/form3_statistics.h"
#include "app/form4_no_data.h"
#include "app/form5_about.h"
#include "app/form6_no_device.h"
#include "app/form7_help.h"
#include "app/port_picker.h"
#include "platform/widgets/qt_timer.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

using widget_testing::pumpUntil;

QString screenshotDir() {
    return qEnvironmentVariable("KALORVIS_SCREENSHOT_DIR");
}

// Shows the window, lets it lay itself out and paint, and saves its client
// area as name in the screenshot directory.
void save(QWidget& window, const char* name) {
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }));
    widget_testing::pumpFor(50);
    const QString path = QDir(screenshotDir()).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    window.hide();
}

class Screenshots : public ::testing::Test {
  protected:
    void SetUp() override {
        if (screenshotDir().isEmpty()) GTEST_SKIP() << "KALORVIS_SCREENSHOT_DIR not set";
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

}  // namespace
}  // namespace kalorvis
