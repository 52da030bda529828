// The clock: every tick of Timer1 shows the local time in the locale's long
// time format on Wyswgodz.

#include "platform/widgets/qt_timer.h"
#include "platform/widgets/vr_matrix.h"
#include "tests/qt/main_window_fixture.h"

namespace kalorvis::testing_support {
namespace {

class MainWindowClockTest : public MainWindowTest {
  protected:
    VrMatrix& clockDisplay() { return *form1().findChild<VrMatrix*>("Wyswgodz"); }
};

TEST_F(MainWindowClockTest, TimerOneRunsEvery900Milliseconds) {
    program_->createWindows();
    EXPECT_TRUE(form1().timer1().enabled());
    EXPECT_EQ(form1().timer1().interval(), 900);
    EXPECT_FALSE(form1().session().timer2().enabled());
    EXPECT_EQ(form1().session().timer2().interval(), 4000);
    EXPECT_EQ(form1().session().timer4().interval(), 30);
}

TEST_F(MainWindowClockTest, EveryTickShowsTheTimeOfThatTick) {
    createWindows();
    const struct {
        LocalDateTime now;
        const char* shown;
    } ticks[] = {
        {{2024, 12, 31, 23, 59, 59}, "23:59:59"},
        {{2025, 1, 1, 0, 0, 0}, "00:00:00"},
        {{2025, 1, 1, 9, 5, 7}, "09:05:07"},
    };
    for (const auto& tick : ticks) {
        clock_.now = tick.now;
        form1().Timer1Timer();
        EXPECT_EQ(clockDisplay().text().toStdString(), tick.shown);
    }
}

TEST_F(MainWindowClockTest, ATimeTextLongerThanEightCellsShowsItsFirstEight) {
    // A locale whose long time format carries a marker: the text has eleven
    // characters and the display shows the first eight.
    Program::Options options;
    options.locale = LocaleInfo::polish();
    options.locale.timeFormat = "%I:%M:%S %p";
    options.makeLine = [](UiDispatcher&) -> std::unique_ptr<SerialLine> {
        return std::make_unique<FakeSerialLine>();
    };
    options.errorBox = &errors_;
    options.dialogs = &dialogs_;
    options.clock = &clock_;
    Program twelveHour(std::move(options));
    twelveHour.createWindows();
    clock_.now = {2025, 1, 1, 15, 4, 5};
    twelveHour.form1().Timer1Timer();
    auto* display = twelveHour.form1().findChild<VrMatrix*>("Wyswgodz");
    EXPECT_EQ(display->text().toStdString(), "03:04:05 PM");
    EXPECT_EQ(display->shownText().toStdString(), "03:04:05");
}

}  // namespace
}  // namespace kalorvis::testing_support
