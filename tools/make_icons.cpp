// Draws the program's icon at every size it is shipped in and saves each as
// <folder>/<size>x<size>/apps/kalorvis.png, the layout of the hicolor icon
// theme, and the toolbar's pictures as <toolbar folder>/<name>.rgba, their
// 21 x 21 pixels as RGBA premultiplied bytes, row after row (the program
// takes them as they lie, without decoding). Run at build time on Qt's
// offscreen platform: make_icons <folder> <toolbar folder>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageLogContext>
#include <QPixmap>
#include <QString>
#include <cstdio>

#include "platform/widgets/pictures.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons <output folder> <toolbar folder>\n");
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
    const QString toolbar = QString::fromLocal8Bit(argv[2]);
    for (const std::string_view name : kalorvis::pictures::kToolbarPictureNames) {
        const QString file =
            QStringLiteral("%1/%2.rgba")
                .arg(toolbar,
                     QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        const QImage pixels =
            kalorvis::pictures::drawnToolbarPicture(name).toImage().convertToFormat(
                QImage::Format_RGBA8888_Premultiplied);
        QFile out(file);
        const qint64 bytes = pixels.sizeInBytes();
        if (!QDir().mkpath(toolbar) || pixels.isNull() ||
            pixels.bytesPerLine() != pixels.width() * 4 ||
            !out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(reinterpret_cast<const char*>(pixels.constBits()), bytes) != bytes) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
