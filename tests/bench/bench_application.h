#pragma once

#include <QApplication>
#include <cstdlib>

namespace kalorvis::bench {

// The one QApplication of a widget benchmark (offscreen unless a platform
// is asked for), made on first use. It is never destroyed: benchmark_main
// returns into exit(), and a QApplication torn down there, after Qt's own
// statics, crashes in its input devices' destructors.
inline QApplication& application(char* name, QtMessageHandler messages = nullptr) {
    static int argc = 1;
    static char* argv[] = {name, nullptr};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (messages) qInstallMessageHandler(messages);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace kalorvis::bench
