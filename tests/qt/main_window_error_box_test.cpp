// The error box: the full-stop rule, the application title as caption, and
// no pile-up of boxes with the same error while one is open.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "app/shared/application_title.h"
#include "app/shared/error_box.h"
#include "platform/com_error.h"
#include "platform/widgets/qt_timer.h"
#include "tests/qt/main_window_fixture.h"

namespace kalorvis::testing_support {
namespace {

struct Shown {
    std::string caption;
    std::string text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Shows message in a real box and closes it once it is up.
Shown showAndClose(QtErrorBox& box, const std::string& message) {
    Shown shown{};
    box.setShownHook([&shown](QMessageBox& b) {
        shown = {b.windowTitle().toStdString(), b.text().toStdString(), b.icon(),
                 b.standardButtons()};
        b.accept();
    });
    box.show(message);
    return shown;
}

TEST(MainWindowErrorBox, TextGetsAFullStopOnlyAfterACharacterSortingAfterIt) {
    ApplicationTitle title;
    QtErrorBox box(title);
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Unable to open com port (win error code: 2)",
         "Unable to open com port (win error code: 2)"},
        {"Stream write error", "Stream write error."},
        {"Cannot open file /tmp/x.txt", "Cannot open file /tmp/x.txt."},
        {"Already ends.", "Already ends."},
        {"Ends in a comma,", "Ends in a comma,"},
        {"Ends in a space ", "Ends in a space "},
        {"Ends in a hyphen-", "Ends in a hyphen-"},
    };
    for (const auto& c : cases) {
        const Shown shown = showAndClose(box, c.message);
        EXPECT_EQ(shown.text, c.shown);
        EXPECT_EQ(shown.icon, QMessageBox::Critical);
        EXPECT_EQ(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

TEST(MainWindowErrorBox, CaptionIsTheApplicationTitleAtThatMoment) {
    ApplicationTitle title;
    QtErrorBox box(title);
    EXPECT_EQ(showAndClose(box, "WriteFile function failed (win error code: 5)").caption, "");
    title.setText("T: 21,5 °C");
    EXPECT_EQ(showAndClose(box, "WriteFile function failed (win error code: 5)").caption,
              "T: 21,5 °C");
}

TEST(MainWindowErrorBox, TheSameErrorDoesNotOpenASecondBoxWhileOneIsOpen) {
    ApplicationTitle title;
    QtErrorBox box(title);
    int boxesShown = 0;
    int mostOpenAtOnce = 0;
    const std::string dead = "WriteFile function failed (win error code: 5)";
    // While the first box is open, a timer fails with the same error again
    // and again, as cyclic reading on a dead line does; then with another.
    // The first box is closed after the eighth failure, however late the
    // timer fired.
    QTimer repeat;
    int repeats = 0;
    QPointer<QMessageBox> first;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        ++repeats;
        box.show(repeats == 5 ? std::string("ReadFile function failed (win error code: 5)") : dead);
        if (repeats == 8) {
            repeat.stop();
            if (first) first->accept();
        }
    });
    box.setShownHook([&](QMessageBox& b) {
        ++boxesShown;
        mostOpenAtOnce = std::max(mostOpenAtOnce, static_cast<int>(box.openTexts().size()));
        if (b.text().startsWith("ReadFile")) {
            b.accept();  // the other error: shown once, then closed
            return;
        }
        first = &b;
        repeat.start(5);
    });
    box.show(dead);
    EXPECT_EQ(repeats, 8);
    EXPECT_EQ(boxesShown, 2);  // the first box and the different error, nothing else
    EXPECT_EQ(mostOpenAtOnce, 2);
    EXPECT_TRUE(box.openTexts().empty());
    // Once closed, the same error opens a box again.
    box.setShownHook([&](QMessageBox& b) {
        ++boxesShown;
        b.accept();
    });
    box.show(dead);
    EXPECT_EQ(boxesShown, 3);
}

class MainWindowHandlerErrorTest : public MainWindowTest {};

TEST_F(MainWindowHandlerErrorTest, StartUpFailureIsShownBeforeTheWindowWithAnEmptyCaption) {
    Program::Options options;
    options.locale = LocaleInfo::polish();
    FakeSerialLine* failing = nullptr;
    options.makeLine = [&failing](UiDispatcher&) -> std::unique_ptr<SerialLine> {
        auto line = std::make_unique<FakeSerialLine>();
        line->failOpen = true;
        failing = line.get();
        return line;
    };
    RecordingErrorBox errors;
    options.errorBox = &errors;
    options.dialogs = &dialogs_;
    options.clock = &clock_;
    Program failingProgram(std::move(options));
    errors.setTitle(&failingProgram.title());
    failingProgram.createWindows();

    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0], "Unable to open com port (win error code: 5)");
    EXPECT_EQ(errors.captions[0], "");
    EXPECT_FALSE(failingProgram.form1().isVisible());
    EXPECT_FALSE(failing->connected());
    EXPECT_TRUE(failing->written.empty());                              // no greeting
    EXPECT_FALSE(failingProgram.form1().session().timer4().enabled());  // no protocol step
    EXPECT_TRUE(failingProgram.form1().timer1().enabled());             // the clock runs

    // A later reading request tries the port once more; still away, it says so.
    failingProgram.form1().BitBtn1Click();
    EXPECT_EQ(failing->openCalls, 2);
    ASSERT_EQ(errors.texts.size(), 2u);
    EXPECT_EQ(errors.texts[1], "Unable to open com port (win error code: 5)");
    EXPECT_TRUE(failing->written.empty());
    // The close button with the line closed closes the window without an error.
    failingProgram.form1().BitBtn3Click();
    EXPECT_EQ(errors.texts.size(), 2u);
}

TEST_F(MainWindowHandlerErrorTest, ErrorsAfterAReadingCarryTheTemperatureAsCaption) {
    createWindows();
    completeReading({0xD7, 0x00});  // 21.5
    EXPECT_EQ(program_->title().text(), "T: 21,5 °C");
    EXPECT_EQ(form1().windowIconText().toStdString(), "T: 21,5 °C");
    EXPECT_EQ(form1().windowTitle().toStdString(), "Kalorvis v1.2");

    line().failWrite = true;
    form1().BitBtn1Click();
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_EQ(errors_.texts[0], "WriteFile function failed (win error code: 5)");
    EXPECT_EQ(errors_.captions[0], "T: 21,5 °C");
}

}  // namespace
}  // namespace kalorvis::testing_support
