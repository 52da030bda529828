// Kalorvis: the program entry. Reads the command line (which port; --help,
// --version), creates the seven windows, shows the main window and runs until
// it is closed; exits with code 0.
#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/recorder/port_memory.h"
#include "app/shared/application_font.h"
#include "app/shared/qt_polish_texts.h"
#include "app/shell/program.h"
#include "app/shell/quit_on_signal.h"
#include "platform/command_line.h"
#include "platform/graphical_session.h"
#include "platform/session_bus_probe.h"
#include "platform/widgets/after_first_paint.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/style_pictures.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Before the application object: --help and a wrong option need no screen.
    kalorvis::SettingsPortMemory portMemory;
    const char* environment = std::getenv("KALORVIS_COM1");
    const kalorvis::StartRequest request =
        kalorvis::readCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                  environment ? environment : "", portMemory.load());
    if (!request.run) {
        std::fputs(request.out.c_str(), stdout);
        std::fputs(request.err.c_str(), stderr);
        return request.exitCode;
    }
    // Qt would abort with no screen to open; say so and end instead.
    if (!kalorvis::graphicalSessionFound(kalorvis::processEnvironment)) {
        std::fputs(kalorvis::kNoGraphicalSessionText, stderr);
        return kalorvis::kNoGraphicalSessionExitCode;
    }
    // A session bus that never answers would hold Qt's start-up for minutes.
    kalorvis::setAsideASilentSessionBus();
    // The arguments are the program's own; Qt gets none of them.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Before any window: the report pane's text control lays out a document
    // in the application's font ahead of the main window's first picture.
    kalorvis::ApplicationFontHint fontHint(app);
    kalorvis::installQtPolishTexts(app);
    kalorvis::readStylePicturesAhead();
    // Closing the main window ends the program, whatever else is shown.
    QApplication::setQuitOnLastWindowClosed(false);
    // Lets the desktop match the running program to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kalorvis"));

    {
        kalorvis::Program::Options options;
        options.portName = request.port.name;
        options.useArchive = true;
        options.portMemory = &portMemory;
        options.startedForTray = request.toTray;
        kalorvis::Program program(std::move(options));
        // SIGTERM/SIGINT end any modal box that is open at that moment and
        // the program, at once (never waiting for the downloads of the end).
        kalorvis::QuitOnSignal onSignal([&program] { program.endOnSignal(); });

        program.createWindows();
        // The port could not be opened: let the user choose one that exists.
        if (!kalorvis::QuitOnSignal::signalled()) program.offerPortChoice();
        QObject::connect(&program.form1(), &kalorvis::TForm1::closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        if (!kalorvis::QuitOnSignal::signalled()) {
            program.showMainWindow();
            // The icon of every window, the main one among them, once the
            // main window has painted: converting its seven sizes for the
            // desktop would otherwise come before the window's first picture.
            kalorvis::afterFirstPaint(program.form1(), [] {
                QApplication::setWindowIcon(kalorvis::pictures::programIcon());
            });
            // The tray icon and the live alarms once the window has painted,
            // so they never delay its first picture; started for the tray,
            // with the window hidden, at once.
            const auto startWatch = [&program] { program.startWatch(); };
            if (program.form1().isVisible())
                kalorvis::afterFirstPaint(program.form1(), startWatch);
            else
                QTimer::singleShot(0, &app, startWatch);
            QApplication::exec();
        }
        // Leaving this block destroys the windows; the line closes with the
        // main window.
    }
    return 0;
}
