#include "platform/widgets/pictures.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <cmath>
#include <functional>
#include <iterator>
#include <string_view>

namespace kalorvis::pictures {
namespace {

using Drawing = std::function<void(QPainter&)>;

constexpr int kToolbarSize = 21;
constexpr int kLargeSize = 32;

// Draws a picture laid out on a units x units grid into a square pixmap of
// size logical pixels, at the screen's pixel density so it stays sharp on a
// high-resolution screen. The background stays transparent unless given.
QPixmap render(int size, qreal units, const Drawing& draw, const QColor& background = {}) {
    qreal ratio = 1.0;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        ratio = std::max<qreal>(1.0, app->devicePixelRatio());
    const int pixels = static_cast<int>(std::lround(size * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(background.isValid() ? background : QColor(Qt::transparent));
    pixmap.setDevicePixelRatio(ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / units, size / units);
    draw(p);
    p.end();
    return pixmap;
}

QPen outline(const QColor& colour, qreal width = 1.0) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QLinearGradient vertical(qreal top, qreal bottom, const QColor& from, const QColor& to) {
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

// A degree sign (small ring) followed by a letter C, fitted to box.
void degreeCelsius(QPainter& p, const QRectF& box, const QColor& colour, qreal stroke) {
    const qreal ring = box.height() * 0.26;
    p.setPen(outline(colour, stroke * 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(box.left() + stroke / 2, box.top() + stroke / 2, ring, ring));
    const QRectF c(box.left() + ring + stroke * 1.2, box.top() + stroke / 2,
                   box.width() - ring - stroke * 1.7, box.height() - stroke);
    p.setPen(outline(colour, stroke));
    p.drawArc(c, 45 * 16, 270 * 16);
}

// A degree sign followed by a letter F, fitted to box.
void degreeFahrenheit(QPainter& p, const QRectF& box, const QColor& colour, qreal stroke) {
    const qreal ring = box.height() * 0.26;
    p.setPen(outline(colour, stroke * 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(box.left() + stroke / 2, box.top() + stroke / 2, ring, ring));
    const qreal x = box.left() + ring + stroke * 1.5;
    const qreal top = box.top() + stroke / 2;
    const qreal bottom = box.bottom() - stroke / 2;
    const qreal right = box.right() - stroke / 2;
    p.setPen(outline(colour, stroke));
    p.drawLine(QPointF(x, bottom), QPointF(x, top));
    p.drawLine(QPointF(x, top), QPointF(right, top));
    p.drawLine(QPointF(x, (top + bottom) / 2), QPointF(right - stroke * 0.6, (top + bottom) / 2));
}

void drawOpenFolder(QPainter& p) {
    const QColor edge(128, 88, 0);
    // Back of the folder with its tab.
    QPainterPath back;
    back.moveTo(1.5, 17.5);
    back.lineTo(1.5, 4.5);
    back.lineTo(2.5, 3.5);
    back.lineTo(7, 3.5);
    back.lineTo(8.5, 5.5);
    back.lineTo(16.5, 5.5);
    back.lineTo(16.5, 17.5);
    back.closeSubpath();
    p.setPen(outline(edge));
    p.setBrush(vertical(3, 17, QColor(236, 190, 40), QColor(196, 140, 0)));
    p.drawPath(back);
    // A sheet of paper peeking out.
    p.setPen(outline(QColor(150, 150, 150), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 7, 11, 6));
    // The front flap, opened towards the viewer.
    QPainterPath flap;
    flap.moveTo(1.5, 17.5);
    flap.lineTo(5, 9.5);
    flap.lineTo(20, 9.5);
    flap.lineTo(16.5, 17.5);
    flap.closeSubpath();
    p.setPen(outline(edge));
    p.setBrush(vertical(9.5, 17.5, QColor(255, 236, 120), QColor(250, 200, 30)));
    p.drawPath(flap);
}

void drawFloppyDisk(QPainter& p) {
    QPainterPath body;
    body.moveTo(2.5, 2.5);
    body.lineTo(16.5, 2.5);
    body.lineTo(18.5, 4.5);
    body.lineTo(18.5, 18.5);
    body.lineTo(2.5, 18.5);
    body.closeSubpath();
    p.setPen(outline(QColor(10, 20, 60)));
    p.setBrush(vertical(2, 19, QColor(70, 100, 190), QColor(30, 50, 120)));
    p.drawPath(body);
    // Metal shutter with its window.
    p.setPen(outline(QColor(90, 90, 90), 0.7));
    p.setBrush(vertical(2.5, 8, QColor(235, 235, 235), QColor(170, 170, 170)));
    p.drawRect(QRectF(6, 2.5, 9, 5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 60));
    p.drawRect(QRectF(11.5, 3.5, 2, 3.5));
    // Paper label with writing lines.
    p.setPen(outline(QColor(120, 120, 120), 0.6));
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(QRectF(4.5, 11, 12, 7.5));
    p.setPen(outline(QColor(120, 140, 200), 0.7));
    p.drawLine(QPointF(6, 13.3), QPointF(15, 13.3));
    p.drawLine(QPointF(6, 15.8), QPointF(13, 15.8));
}

void drawRedCross(QPainter& p) {
    const QLineF a(QPointF(4.5, 4.5), QPointF(16.5, 16.5));
    const QLineF b(QPointF(16.5, 4.5), QPointF(4.5, 16.5));
    // A dark rim first, then the bright stroke over it.
    p.setPen(QPen(QColor(120, 0, 0), 5.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a);
    p.drawLine(b);
    p.setPen(QPen(QColor(230, 20, 20), 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a);
    p.drawLine(b);
}

void drawThermometer(QPainter& p) {
    const QColor glassEdge(70, 70, 70);
    const QColor column(0, 170, 0);
    // Glass: a slim tube ending in a bulb.
    QPainterPath glass;
    glass.addRoundedRect(QRectF(4.5, 1.5, 4, 15), 2, 2);
    glass.addEllipse(QPointF(6.5, 16.5), 3.3, 3.3);
    glass.setFillRule(Qt::WindingFill);
    p.setPen(outline(glassEdge));
    p.setBrush(QColor(245, 250, 255));
    p.drawPath(glass.simplified());
    // Green column and bulb.
    p.setPen(Qt::NoPen);
    p.setBrush(column);
    p.drawRect(QRectF(5.7, 7, 1.6, 9));
    p.drawEllipse(QPointF(6.5, 16.5), 2.2, 2.2);
    // Scale marks on the tube.
    p.setPen(outline(glassEdge, 0.6));
    for (qreal y : {4.0, 7.0, 10.0, 13.0}) p.drawLine(QPointF(8.5, y), QPointF(9.8, y));
    degreeCelsius(p, QRectF(11, 2.5, 9, 7.5), QColor(0, 0, 120), 1.4);
}

// An arc of a circle around centre with an arrowhead at its end, running
// clockwise from startDegrees to endDegrees (counter-clockwise angles from
// three o'clock, as on a clock face turned the mathematical way).
void clockwiseArrow(QPainter& p, const QPointF& centre, qreal radius, qreal startDegrees,
                    qreal endDegrees, const QColor& colour) {
    const qreal headLength = 4.2;
    // Stop the stroke short of the head so its round end does not poke out.
    const qreal headDegrees = qRadiansToDegrees(headLength * 0.6 / radius);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(circle, static_cast<int>(startDegrees * 16),
              static_cast<int>(-(startDegrees - endDegrees - headDegrees) * 16));
    const qreal phi = qDegreesToRadians(endDegrees + headDegrees);
    const QPointF base(centre.x() + radius * std::cos(phi), centre.y() - radius * std::sin(phi));
    const QPointF tangent(std::sin(phi), std::cos(phi));  // clockwise on screen
    const QPointF normal(std::cos(phi), -std::sin(phi));  // outwards
    const QPolygonF head{{base + tangent * headLength, base + normal * 2.8, base - normal * 2.8}};
    p.setPen(outline(colour.darker(130), 0.6));
    p.setBrush(colour);
    p.drawPolygon(head);
}

void drawCyclicArrows(QPainter& p) {
    const QPointF centre(10.5, 10.5);
    clockwiseArrow(p, centre, 6.8, 170, 25, QColor(220, 0, 220));
    clockwiseArrow(p, centre, 6.8, -10, -155, QColor(20, 40, 235));
}

void drawGreenArrow(QPainter& p) {
    const QPolygonF arrow{{QPointF(1.5, 7.5), QPointF(10.5, 7.5), QPointF(10.5, 2.5),
                           QPointF(19.5, 10.5), QPointF(10.5, 18.5), QPointF(10.5, 13.5),
                           QPointF(1.5, 13.5)}};
    p.setPen(outline(QColor(0, 90, 0)));
    p.setBrush(vertical(2.5, 18.5, QColor(90, 230, 90), QColor(0, 150, 0)));
    p.drawPolygon(arrow);
}

void drawBluePlus(QPainter& p) {
    QPainterPath plus;
    plus.addRect(QRectF(8, 2.5, 5, 16));
    plus.addRect(QRectF(2.5, 8, 16, 5));
    p.setPen(outline(QColor(0, 20, 120)));
    p.setBrush(vertical(2.5, 18.5, QColor(90, 140, 255), QColor(10, 50, 200)));
    p.drawPath(plus.simplified());
}

void drawInfoBubble(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1.5, 1.5, 18, 13.5), 4, 4);
    QPainterPath tail;
    tail.moveTo(5, 14);
    tail.lineTo(3.5, 19.5);
    tail.lineTo(10, 14);
    tail.closeSubpath();
    p.setPen(outline(QColor(40, 60, 130)));
    p.setBrush(vertical(1.5, 19.5, QColor(255, 255, 255), QColor(215, 230, 255)));
    p.drawPath(bubble.united(tail));
    // The letter i: a dot over a stem with a foot.
    const QColor ink(20, 60, 200);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(10.5, 4.6), 1.35, 1.35);
    p.drawRect(QRectF(9.6, 6.8, 1.9, 5.4));
    p.drawRect(QRectF(8.4, 6.8, 1.5, 1.1));
    p.drawRect(QRectF(8.4, 11.3, 4.3, 1.2));
}

void drawHelpCircle(QPainter& p) {
    QRadialGradient ball(QPointF(8.5, 7.5), 11);
    ball.setColorAt(0, QColor(110, 160, 255));
    ball.setColorAt(1, QColor(0, 40, 190));
    p.setPen(outline(QColor(0, 20, 110)));
    p.setBrush(ball);
    p.drawEllipse(QPointF(10.5, 10.5), 9, 9);
    // The question mark: a hook, a short stem and a dot.
    QPainterPath hook;
    hook.arcMoveTo(QRectF(7.3, 4.2, 6.4, 6.2), 160);
    hook.arcTo(QRectF(7.3, 4.2, 6.4, 6.2), 160, -225);
    hook.lineTo(10.5, 10.4);
    hook.lineTo(10.5, 12.2);
    p.setPen(QPen(Qt::white, 2.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10.5, 15.3), 1.35, 1.35);
}

void drawPowerButton(QPainter& p) {
    p.setPen(outline(QColor(110, 0, 0)));
    p.setBrush(vertical(1.5, 19.5, QColor(245, 70, 60), QColor(170, 0, 0)));
    p.drawRoundedRect(QRectF(1.5, 1.5, 18, 18), 3.5, 3.5);
    // Power symbol: a ring open at the top with a bar through the gap.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(5.5, 6, 10, 10), 125 * 16, 290 * 16);
    p.drawLine(QPointF(10.5, 4.5), QPointF(10.5, 10.5));
}

// The program's picture on a 32 x 32 grid: a thermometer lying diagonally,
// bulb at the lower left, red column rising towards the upper right, with
// degree signs for Fahrenheit (upper left) and Celsius (lower right). Below
// 24 pixels the signs would be a smudge: the thermometer alone fills the square.
void drawProgramPicture(QPainter& p, bool withSigns) {
    const QColor ink(20, 20, 90);
    if (withSigns) {
        degreeFahrenheit(p, QRectF(1.5, 1.5, 11, 10), ink, 1.7);
        degreeCelsius(p, QRectF(19.5, 20.5, 11, 10), ink, 1.7);
    }

    p.save();
    p.translate(16, 16);
    p.rotate(-45);
    if (!withSigns) p.scale(1.25, 1.25);
    // Along the x axis now: bulb at x = -10, tube up to x = 12.
    QPainterPath glass;
    glass.addRoundedRect(QRectF(-10, -2.6, 22.5, 5.2), 2.6, 2.6);
    glass.addEllipse(QPointF(-10, 0), 4.4, 4.4);
    glass.setFillRule(Qt::WindingFill);
    p.setPen(outline(QColor(60, 60, 60), 1.1));
    QLinearGradient shine(0, -4, 0, 4);
    shine.setColorAt(0, QColor(255, 255, 255));
    shine.setColorAt(1, QColor(200, 215, 230));
    p.setBrush(shine);
    p.drawPath(glass.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QPointF(-10, 0), 3.1, 3.1);
    p.drawRect(QRectF(-10, -1.2, 16.5, 2.4));
    // Scale marks along the tube.
    p.setPen(outline(QColor(60, 60, 60), 0.7));
    for (qreal x = -3; x <= 10; x += 3) p.drawLine(QPointF(x, -2.6), QPointF(x, -1.4));
    // A glint on the bulb.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 170, 170));
    p.drawEllipse(QPointF(-11.2, -1.2), 0.9, 0.9);
    p.restore();
}

void drawExclamation(QPainter& p) {
    QPainterPath bar;
    bar.moveTo(12.5, 5);
    bar.quadTo(12.5, 2.5, 16, 2.5);
    bar.quadTo(19.5, 2.5, 19.5, 5);
    bar.lineTo(17.4, 20.5);
    bar.lineTo(14.6, 20.5);
    bar.closeSubpath();
    p.setPen(outline(QColor(110, 0, 0), 1.2));
    p.setBrush(vertical(2.5, 20.5, QColor(255, 60, 60), QColor(190, 0, 0)));
    p.drawPath(bar);
    p.drawEllipse(QPointF(16, 26.2), 2.9, 2.9);
}

}  // namespace

namespace {

struct ToolbarDrawing {
    std::string_view name;
    void (*draw)(QPainter&);
};

constexpr ToolbarDrawing kToolbarDrawings[] = {
    {"open-folder", drawOpenFolder},     {"floppy-disk", drawFloppyDisk},
    {"red-cross", drawRedCross},         {"thermometer", drawThermometer},
    {"cyclic-arrows", drawCyclicArrows}, {"green-arrow", drawGreenArrow},
    {"blue-plus", drawBluePlus},         {"info-bubble", drawInfoBubble},
    {"help-circle", drawHelpCircle},     {"power-button", drawPowerButton},
};
static_assert(std::size(kToolbarDrawings) == std::size(kToolbarPictureNames));

bool screenAtOnePixelPerPixel() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return !app || app->devicePixelRatio() <= 1.0;
}

// Shipped where it can be: drawing the ten pictures costs about two million
// instructions before the main window's first picture, taking their pixels
// a few thousand.
QPixmap toolbarPicture(std::string_view name) {
    if (screenAtOnePixelPerPixel()) {
        QPixmap shipped = shippedToolbarPicture(name);
        if (!shipped.isNull()) return shipped;
    }
    return drawnToolbarPicture(name);
}

}  // namespace

QPixmap drawnToolbarPicture(std::string_view name) {
    for (const ToolbarDrawing& drawing : kToolbarDrawings)
        if (drawing.name == name) return render(kToolbarSize, kToolbarSize, drawing.draw);
    return {};
}

QString shippedToolbarPictureFile(std::string_view name) {
    return QStringLiteral(":/kalorvis/toolbar/%1.rgba")
        .arg(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

QPixmap shippedToolbarPicture(std::string_view name) {
    // Stored without compression, so the pixels are read where they lie.
    const QResource resource(shippedToolbarPictureFile(name));
    constexpr qint64 kBytes = qint64{kToolbarSize} * kToolbarSize * 4;
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() != kBytes)
        return {};
    const QImage pixels(resource.data(), kToolbarSize, kToolbarSize, kToolbarSize * 4,
                        QImage::Format_RGBA8888_Premultiplied);
    return QPixmap::fromImage(pixels);
}

QPixmap openFolder() {
    return toolbarPicture("open-folder");
}
QPixmap floppyDisk() {
    return toolbarPicture("floppy-disk");
}
QPixmap redCross() {
    return toolbarPicture("red-cross");
}
QPixmap thermometer() {
    return toolbarPicture("thermometer");
}
QPixmap cyclicArrows() {
    return toolbarPicture("cyclic-arrows");
}
QPixmap greenArrow() {
    return toolbarPicture("green-arrow");
}
QPixmap bluePlus() {
    return toolbarPicture("blue-plus");
}
QPixmap infoBubble() {
    return toolbarPicture("info-bubble");
}
QPixmap helpCircle() {
    return toolbarPicture("help-circle");
}
QPixmap powerButton() {
    return toolbarPicture("power-button");
}

QPixmap programPicture() {
    return programPicture(kLargeSize);
}

QPixmap programPicture(int size) {
    const bool withSigns = size >= 24;
    return render(size, kLargeSize, [withSigns](QPainter& p) { drawProgramPicture(p, withSigns); });
}

QString shippedProgramPictureFile(int size) {
    return QStringLiteral(":/kalorvis/icons/%1.png").arg(size);
}

QPixmap shippedProgramPicture(int size) {
    const QString file = shippedProgramPictureFile(size);
    if (!QFile::exists(file)) return {};
    // Named as PNG and not guessed: guessing loads every image plugin Qt has
    // to ask each whether it wants the file.
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.width() != size || image.height() != size) return {};
    return QPixmap::fromImage(image);
}

namespace {

// The program's icon, drawn at the size asked for when it is asked for and
// not kept: a window's icon is asked for once, when the window is made, and
// seven pixmaps of up to 256 x 256 held by every copy of the icon would stay
// in memory for nothing (and be drawn before the first window).
class ProgramIconEngine final : public QIconEngine {
  public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        if (side <= 0) return {};
        QPixmap picture = shippedProgramPicture(side);
        if (picture.isNull()) {
            picture = QPixmap(side, side);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(side / qreal(kLargeSize), side / qreal(kLargeSize));
            drawProgramPicture(p, side >= 24);
        }
        if (mode == QIcon::Normal || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return picture;
        // A disabled or selected look, as the style makes it for any icon.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, picture, &option);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int size : kProgramIconSizes) sizes.append(QSize(size, size));
        return sizes;
    }
    QIconEngine* clone() const override { return new ProgramIconEngine; }
    QString key() const override { return QStringLiteral("KalorvisProgramIcon"); }
};

}  // namespace

QIcon programIcon() {
    return QIcon(new ProgramIconEngine);
}

QPixmap exclamation() {
    return render(kLargeSize, kLargeSize, drawExclamation, QColor(192, 192, 192));
}

}  // namespace kalorvis::pictures
