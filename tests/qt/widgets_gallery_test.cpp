// Renders every display and picture side by side. With KALORVIS_WIDGETS_PNG set
// to a file name, the picture is also saved there (docs/widgets.png is made so).
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/widgets/pictures.h"
#include "platform/widgets/vr_matrix.h"
#include "platform/widgets/vr_meter.h"
#include "platform/widgets/vr_user_led.h"

namespace kalorvis {
namespace {

// Makes a label owned by parent, but the caller still has to put it in a layout. The factor
// applies to the device-independent size, so a 21 x 21 picture at factor 3 is scaled to 63 x 63.
QLabel* enlarged(const QPixmap& picture, int factor, QWidget* parent) {
    auto* label = new QLabel(parent);
    const QSize size = picture.deviceIndependentSize().toSize() * factor;
    // Pixel for pixel, so the real small picture can be judged.
    label->setPixmap(picture.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
    return label;
}

// The look is compared with nothing: the test only asks that the window can be laid out, grabbed
// and, on request, saved. The widgets end up as children of the gallery on the stack, which
// deletes them when the test ends.
TEST(WidgetGallery, RendersEverything) {
    QWidget gallery;
    gallery.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&gallery);

    // Created without a parent; addLayout() later hands it to the outer layout. The row layouts
    // below work the same way.
    auto* displays = new QGridLayout;
    auto* temperature = new VrMatrix(11, &gallery);
    temperature->setText(" T: 21,5 C");
    auto* clock = new VrMatrix(8, &gallery);
    clock->setText("09:05:07");
    // The three 24-cell rows cover printable ASCII, with letters as capitals only. The third text
    // has 23 characters, so its last cell lies past the text.
    auto* font = new VrMatrix(24, &gallery);
    font->setText("ABCDEFGHIJKLMNOPQRSTUVWX");
    auto* font2 = new VrMatrix(24, &gallery);
    font2->setText("YZ0123456789 -+.,:;!?/()");
    auto* font3 = new VrMatrix(24, &gallery);
    font3->setText(QString::fromUtf8("\"#$%&'*<=>@[\\]^_`{|}~é "));
    auto* big = new VrMatrix(5, &gallery);
    big->setText("-2,5");
    // Shows the dots scaled up: 5 cells have a natural size of 88 x 30, which becomes 264 x 90
    // here.
    big->setFixedSize(big->sizeHint() * 3);
    auto* meter = new VrMeter(&gallery);
    meter->setFixedSize(249, 97);
    meter->setPosition(21);
    auto* meterLow = new VrMeter(&gallery);
    meterLow->setFixedSize(249, 97);
    // Below the scale's lower end of -30, so this shows the needle held at that end.
    meterLow->setPosition(-45);
    auto* ledOn = new VrUserLed(&gallery);
    ledOn->setFixedSize(20, 10);
    ledOn->setActive(true);
    auto* ledOff = new VrUserLed(&gallery);
    ledOff->setFixedSize(20, 10);
    // Keeps the layouts from stretching these five; the big one already has its own fixed size.
    for (VrMatrix* m : {temperature, clock, font, font2, font3}) m->setFixedSize(m->sizeHint());

    displays->addWidget(temperature, 0, 0);
    displays->addWidget(clock, 0, 1);
    displays->addWidget(meter, 1, 0);
    displays->addWidget(meterLow, 1, 1);
    auto* leds = new QHBoxLayout;
    leds->addWidget(ledOn);
    leds->addWidget(ledOff);
    leds->addStretch();
    displays->addLayout(leds, 2, 0);
    layout->addLayout(displays);
    layout->addWidget(font);
    layout->addWidget(font2);
    layout->addWidget(font3);
    layout->addWidget(big);

    auto* toolbar = new QHBoxLayout;
    // The two 32-pixel pictures are not in this row; they are enlarged further down.
    for (const QPixmap& p : {pictures::openFolder(), pictures::floppyDisk(), pictures::redCross(),
                             pictures::thermometer(), pictures::cyclicArrows(),
                             pictures::greenArrow(), pictures::bluePlus(), pictures::infoBubble(),
                             pictures::helpCircle(), pictures::powerButton()})
        toolbar->addWidget(enlarged(p, 3, &gallery));
    toolbar->addStretch();
    layout->addLayout(toolbar);

    auto* actual = new QHBoxLayout;
    for (const QPixmap& p :
         {pictures::openFolder(), pictures::floppyDisk(), pictures::redCross(),
          pictures::thermometer(), pictures::cyclicArrows(), pictures::greenArrow(),
          pictures::bluePlus(), pictures::infoBubble(), pictures::helpCircle(),
          pictures::powerButton(), pictures::programPicture(), pictures::exclamation()}) {
        auto* label = new QLabel(&gallery);
        label->setPixmap(p);
        actual->addWidget(label);
    }
    actual->addStretch();
    layout->addLayout(actual);

    auto* large = new QHBoxLayout;
    large->addWidget(enlarged(pictures::programPicture(), 3, &gallery));
    large->addWidget(enlarged(pictures::exclamation(), 3, &gallery));
    // Drawn at 96 pixels, the same size as the 32-pixel picture enlarged three times in this row,
    // so the two can be compared.
    auto* smooth = new QLabel(&gallery);
    smooth->setPixmap(pictures::programPicture(96));
    large->addWidget(smooth);
    for (int size : {16, 48}) {
        auto* icon = new QLabel(&gallery);
        icon->setPixmap(pictures::programIcon().pixmap(size, size));
        large->addWidget(icon);
    }
    large->addStretch();
    layout->addLayout(large);

    // The window is never shown, so it has to get its size from the layout before the grab.
    gallery.adjustSize();
    const QImage image = gallery.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The two meters side by side already need 498 pixels, so a narrower result means the layout
    // did not take effect.
    EXPECT_GT(image.width(), 400);

    // Empty when the variable is not set, so an ordinary run writes no file. A failed save fails
    // the test and prints the name.
    const QString target = qEnvironmentVariable("KALORVIS_WIDGETS_PNG");
    if (!target.isEmpty()) {
        EXPECT_TRUE(image.save(target, "PNG")) << target.toStdString();
    }
}

}  // namespace
}  // namespace kalorvis
