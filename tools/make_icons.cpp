// Draws the program's icon at every size it is shipped in and saves each as
// <folder>/<size>x<size>/apps/kalorvis.png, the layout of the hicolor icon
// theme. Run at build time on Qt's offscreen platform: make_icons <folder>
#include <QApplication>
#include <QDir>
#include <QMessageLogContext>
#include <QPixmap>
#include <QString>
#include <cstdio>

#include "platform/widgets/pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <output folder>\n");
        return 2;
    }
    // Keeps the build quiet: Qt's warnings about the missing desktop session
    // (no runtime folder, no screen) do not matter for drawing pictures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "make_icons: %s\n", qPrintable(text));
        }
    });
    // No screen is needed to draw into a pixmap.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : kalorvis::pictures::kProgramIconSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = folder + QStringLiteral("/kalorvis.png");
        const QPixmap picture = kalorvis::pictures::programPicture(size);
        if (!QDir().mkpath(folder) || picture.isNull() || picture.width() != size ||
            !picture.save(file, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
