// The program on a real X server (Xvfb, Qt's xcb platform): what the window
// system shows of its windows, and its own file dialogs driven by keys.
// Run by tests/x11/run_under_xvfb.sh; elsewhere these tests are skipped.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/recorder/form1_main_window.h"
#include "app/recorder/form7_help.h"
#include "app/recorder/report_pane.h"
#include "app/shell/program.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

// How long a window may take to be shown or to get the focus: the X server,
// the window manager and the program each need their turn, which a loaded
// machine gives late.
constexpr int kWindowWaitMs = 30000;

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A window's title properties as xprop reads them from the X server.
QString titleProperties(QWidget& window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window.winId()),
                 QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")});
    if (!xprop.waitForFinished(10000)) return QStringLiteral("<xprop did not finish>");
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

class ProgramOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!onX11()) GTEST_SKIP() << "needs an X server: run through tests/x11/run_under_xvfb.sh";
    }
    void TearDown() override {
        program_.reset();
        ::unsetenv("KALORVIS_COM1");
    }
    void startProgram(const std::string& com1) {
        ::setenv("KALORVIS_COM1", com1.c_str(), 1);
        Program::Options options;
        options.locale = LocaleInfo::polish();
        program_ = std::make_unique<Program>(std::move(options));
    }

    std::unique_ptr<Program> program_;
};

// Before the first reading the error box's caption is the empty title: the
// window system must get an empty title too, not the program's name.
TEST_F(ProgramOnX11, ErrorBoxBeforeTheFirstReadingHasAnEmptyCaption) {
    startProgram("/dev/kalorvis-no-such-port");
    QString caption = QStringLiteral("<no box>");
    QString properties;
    program_->qtErrorBox().setShownHook([&](QMessageBox& box) {
        caption = box.windowTitle();
        properties = titleProperties(box);
        box.accept();
    });
    program_->createWindows();
    EXPECT_TRUE(caption.isEmpty()) << caption.toStdString();
    QStringList lines = properties.split(QLatin1Char('\n'));
    for (QString& line : lines) line = line.trimmed();
    EXPECT_EQ(lines.join(QStringLiteral(" | ")).toStdString(),
              "_NET_WM_NAME(UTF8_STRING) = | WM_NAME(STRING) =");
}

// Waits for the program's file dialog, types name into its name box and
// presses Enter, as the user does.
void answerNextFileDialog(const QString& name, bool& answered) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name, &answered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit || !QTest::qWaitForWindowActive(dialog, kWindowWaitMs)) return dialog->reject();
        // Typed over whatever the name box holds, with the keyboard focus in it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        // The name box's completion list, if it came up, is closed first.
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(edit, Qt::Key_Return);
        answered = !dialog->isVisible();
        if (!answered) dialog->reject();
    });
    poll->start(10);
}

// One file holding every byte value but zero goes through the open dialog,
// the report pane and the save dialog and comes back the same, its lone
// CR and LF turned into CR LF.
TEST_F(ProgramOnX11, AFileOfEveryNonZeroByteOpensAndSavesUnchanged) {
    emu::RecorderEmulator recorder({});
    recorder.start();
    startProgram(recorder.slavePath());
    int boxes = 0;
    program_->qtErrorBox().setShownHook([&](QMessageBox& box) {
        ++boxes;
        ADD_FAILURE() << box.text().toStdString();
        box.accept();
    });
    program_->createWindows();
    program_->showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program_->form1(), kWindowWaitMs));

    QTemporaryDir dir;
    std::string bytes;
    for (int b = 1; b <= 255; ++b) bytes.push_back(static_cast<char>(b));
    const QString in = dir.filePath(QStringLiteral("every-byte.txt"));
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    auto* open = program_->form1().findChild<QPushButton*>(QStringLiteral("BitBtn5"));
    auto* save = program_->form1().findChild<QPushButton*>(QStringLiteral("BitBtn4"));
    ASSERT_TRUE(open && save);

    bool answered = false;
    answerNextFileDialog(in, answered);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(answered) << "the open dialog took no name";

    const QString out = dir.filePath(QStringLiteral("saved again"));
    answered = false;
    answerNextFileDialog(out, answered);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(answered) << "the save dialog took no name";

    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string back = saved.readAll().toStdString();
    std::string expected;
    for (char c : bytes) {
        if (c == '\r' || c == '\n')
            expected += "\r\n";
        else
            expected += c;
    }
    ASSERT_EQ(back.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(back[i]), static_cast<unsigned char>(expected[i]))
            << "at offset " << i;
    EXPECT_EQ(boxes, 0);
}

// Under a window manager (Openbox: run_under_xvfb.sh with KALORVIS_WM=openbox),
// the Help window takes the focus when "Pomoc" opens it, so Enter pressed on
// the keyboard (xdotool, through the X server to the focused window) clicks
// its OK and hides it, as in the original.
TEST_F(ProgramOnX11, HelpTakesTheFocusUnderAWindowManagerSoEnterClosesIt) {
    if (std::getenv("KALORVIS_WM") == nullptr) GTEST_SKIP() << "no window manager started";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    emu::RecorderEmulator recorder({});
    recorder.start();
    startProgram(recorder.slavePath());
    program_->qtErrorBox().setShownHook([](QMessageBox& box) {
        ADD_FAILURE() << box.text().toStdString();
        box.accept();
    });
    program_->createWindows();
    program_->showMainWindow();
    TForm1& form1 = program_->form1();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form1, kWindowWaitMs));

    // Clicked as the user does: the pointer on "Pomoc", a press and release.
    auto* help = form1.findChild<QPushButton*>(QStringLiteral("BitBtn6"));
    ASSERT_NE(help, nullptr);
    QTest::mouseClick(help, Qt::LeftButton);
    TForm7& form7 = program_->form7();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form7, kWindowWaitMs));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form7, kWindowWaitMs))
        << "the Help window got no focus";

    QProcess key;
    key.start(xdotool, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(key.waitForFinished(10000));
    QElapsedTimer waited;
    waited.start();
    while (form7.isVisible() && waited.elapsed() < kWindowWaitMs) QTest::qWait(20);
    EXPECT_FALSE(form7.isVisible()) << "Enter did not close the Help window";
    EXPECT_TRUE(form1.isVisible());
}

}  // namespace
}  // namespace kalorvis
