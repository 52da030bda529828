/*
 * Checks the pictures by their pixels, in two ways. The colour predicates, tallied by a counting
 * helper, ask loosely whether a picture has its size, its kind of ground and enough of the colours
 * it is made of. Exact comparisons then tie the shipped pictures to the drawing code: both sides
 * are brought to one premultiplied format and must match pixel for pixel. For the toolbar a second
 * comparison ties the functions that hand out pictures to the shipped ones, so together they lead
 * back to the drawing. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include <QImage>
#include <functional>

#include "platform/widgets/pictures.h"

namespace kalorvis {
namespace {

using ColourTest = bool (*)(const QColor&);

// The gaps between the limits keep the predicates apart: red needs blue below 90 and magenta needs
// it above 150, so no pixel counts as both. The alpha limit leaves out faint, smoothed edge
// pixels.
bool red(const QColor& c) {
    return c.alpha() > 200 && c.red() > 150 && c.green() < 90 && c.blue() < 90;
}
bool green(const QColor& c) {
    return c.alpha() > 200 && c.green() > 120 && c.red() < 110 && c.blue() < 110;
}
// Wider limits than for red, so lighter blues count too: (120, 160, 255) passes, while white fails
// on its red channel.
bool blue(const QColor& c) {
    return c.alpha() > 200 && c.blue() > 150 && c.red() < 130 && c.green() < 170;
}
bool yellow(const QColor& c) {
    return c.alpha() > 200 && c.red() > 200 && c.green() > 150 && c.blue() < 110;
}
bool magenta(const QColor& c) {
    return c.alpha() > 200 && c.red() > 150 && c.blue() > 150 && c.green() < 80;
}
bool white(const QColor& c) {
    return c.alpha() > 200 && c.red() > 235 && c.green() > 235 && c.blue() > 235;
}
// An exact match, unlike the others: this is the ground colour itself, and (191, 192, 192) or a
// partly transparent silver fails.
bool silver(const QColor& c) {
    return c == QColor(192, 192, 192);
}

// Adds each test result as 0 or 1; an image without pixels gives 0.
int count(const QImage& image, ColourTest test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += test(image.pixelColor(x, y));
    return n;
}

struct PictureCase {
    const char* name;
    // A plain function pointer, so a maker that needs a call of its own is wrapped in a lambda
    // without captures.
    QPixmap (*make)();
    int size;
    // Chooses the corner checks: fully transparent corners when true, exactly silver ones when
    // false.
    bool transparentGround;
    // Colours the subject is made of, each with the least number of pixels.
    std::vector<std::pair<ColourTest, int>> colours;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class Picture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Picture, HasItsSizeGroundAndColours) {
    const PictureCase& c = GetParam();
    const QPixmap pixmap = c.make();
    ASSERT_FALSE(pixmap.isNull());
    // The size is compared after division by the device pixel ratio: 42 pixels at ratio 2 would
    // also pass as 21.
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(c.size, c.size));
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint lowerLeft(0, image.height() - 1);
    if (c.transparentGround) {
        // The lower-left pixel is the one a button treats as the see-through colour.
        EXPECT_EQ(image.pixelColor(lowerLeft).alpha(), 0);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(image.width() - 1, 0).alpha(), 0);
    } else {
        EXPECT_TRUE(silver(image.pixelColor(lowerLeft)));
        EXPECT_TRUE(silver(image.pixelColor(0, 0)));
    }
    // The colours are independent minimums, not shares of the whole; each shortfall is reported by
    // its index in the list.
    for (std::size_t i = 0; i < c.colours.size(); ++i)
        EXPECT_GE(count(image, c.colours[i].first), c.colours[i].second) << "colour " << i;
}

// The last argument turns each name into part of the test's name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    All, Picture,
    ::testing::Values(
        PictureCase{"OpenFolder", pictures::openFolder, 21, true, {{yellow, 60}}},
        PictureCase{"FloppyDisk", pictures::floppyDisk, 21, true, {{blue, 40}, {white, 20}}},
        PictureCase{"RedCross", pictures::redCross, 21, true, {{red, 40}}},
        PictureCase{"Thermometer", pictures::thermometer, 21, true, {{green, 12}}},
        PictureCase{"CyclicArrows", pictures::cyclicArrows, 21, true, {{magenta, 15}, {blue, 15}}},
        PictureCase{"GreenArrow", pictures::greenArrow, 21, true, {{green, 80}}},
        PictureCase{"BluePlus", pictures::bluePlus, 21, true, {{blue, 80}}},
        PictureCase{"InfoBubble", pictures::infoBubble, 21, true, {{blue, 12}, {white, 40}}},
        PictureCase{"HelpCircle", pictures::helpCircle, 21, true, {{blue, 100}, {white, 10}}},
        PictureCase{"PowerButton", pictures::powerButton, 21, true, {{red, 120}, {white, 20}}},
        PictureCase{
            "ProgramPicture", [] { return pictures::programPicture(); }, 32, true, {{red, 30}}},
        PictureCase{"Exclamation", pictures::exclamation, 32, false, {{red, 80}, {silver, 600}}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(ProgramIcon, HoldsEverySizeFromOneDrawing) {
    const QIcon icon = pictures::programIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 64, 128}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        const QImage image = icon.pixmap(size, size).toImage();
        // The least number of red pixels grows with the area, in whole numbers: 256 / 40 gives 6
        // at size 16, and 16384 / 40 gives 409 at size 128.
        EXPECT_GE(count(image, red), size * size / 40) << "no red column at " << size;
    }
}

// The icon is read from the PNGs the build drew with the same code; what it
// shows at each size is what that code draws, to the pixel.
TEST(ProgramIcon, ShippedPicturesAreTheDrawingItself) {
    const QIcon icon = pictures::programIcon();
    for (int size : pictures::kProgramIconSizes) {
        ASSERT_FALSE(pictures::shippedProgramPicture(size).isNull())
            << pictures::shippedProgramPictureFile(size).toStdString() << " missing";
        const QImage shown =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage drawn = pictures::programPicture(size).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        // Stops at the first size that differs, before the pixels are compared.
        ASSERT_EQ(shown.size(), drawn.size()) << size;
        EXPECT_TRUE(shown == drawn) << "the icon of " << size << " px differs from the drawing";
    }
    // A size that is not shipped must give a null pixmap, not a neighbouring size scaled to fit.
    EXPECT_TRUE(pictures::shippedProgramPicture(20).isNull());
}

// QImage equality also compares the format, so both sides need the same one. Premultiplying turns
// every fully transparent pixel into zero, so colour left under alpha 0 makes no difference.
QImage pixelsOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(ToolbarPictures, ShippedPicturesAreTheDrawingItself) {
    for (const std::string_view name : pictures::kToolbarPictureNames) {
        const std::string shown(name);
        const QPixmap shipped = pictures::shippedToolbarPicture(name);
        ASSERT_FALSE(shipped.isNull())
            << pictures::shippedToolbarPictureFile(name).toStdString() << " missing";
        const QPixmap drawn = pictures::drawnToolbarPicture(name);
        ASSERT_EQ(shipped.size(), QSize(21, 21)) << shown;
        // Checked by itself because equal pixels do not prove an equal ratio.
        EXPECT_EQ(shipped.devicePixelRatio(), drawn.devicePixelRatio()) << shown;
        EXPECT_TRUE(pixelsOf(shipped) == pixelsOf(drawn)) << shown << " differs from its drawing";
    }
    EXPECT_TRUE(pictures::shippedToolbarPicture("no-such-picture").isNull());
    EXPECT_TRUE(pictures::drawnToolbarPicture("no-such-picture").isNull());
}

TEST(ToolbarPictures, TheToolbarTakesTheShippedPixels) {
    // Each function is paired with its file name by hand, so one that returns another button's
    // picture fails here.
    const std::pair<QPixmap (*)(), std::string_view> made[] = {
        {pictures::openFolder, "open-folder"},     {pictures::floppyDisk, "floppy-disk"},
        {pictures::redCross, "red-cross"},         {pictures::thermometer, "thermometer"},
        {pictures::cyclicArrows, "cyclic-arrows"}, {pictures::greenArrow, "green-arrow"},
        {pictures::bluePlus, "blue-plus"},         {pictures::infoBubble, "info-bubble"},
        {pictures::helpCircle, "help-circle"},     {pictures::powerButton, "power-button"},
    };
    for (const auto& [make, name] : made) {
        const QPixmap picture = make();
        EXPECT_TRUE(pixelsOf(picture) == pixelsOf(pictures::shippedToolbarPicture(name)))
            << std::string(name);
        EXPECT_EQ(picture.devicePixelRatio(), 1.0) << std::string(name);
    }
}

TEST(ProgramPicture, ColumnRisesFromTheLowerLeft) {
    const QImage image = pictures::programPicture(64).toImage();
    int lowerLeft = 0, upperRight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!red(image.pixelColor(x, y))) continue;
            // The 64-pixel square is split at 32 and y grows downwards: a red pixel at (10, 50)
            // counts as lower left, one at (40, 20) as upper right, and one at (10, 10) as
            // neither.
            if (x < 32 && y >= 32) ++lowerLeft;
            if (x >= 32 && y < 32) ++upperRight;
        }
    EXPECT_GT(lowerLeft, upperRight);  // the bulb and the column's start
    EXPECT_GT(upperRight, 0);          // the column reaches past the middle
}

}  // namespace
}  // namespace kalorvis
