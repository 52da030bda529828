// Entry point of the widget and window tests: they need a QApplication, which
// must exist before any widget or pixmap and live until the tests end.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // The tests draw off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
