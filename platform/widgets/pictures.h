#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <string_view>

namespace kalorvis::pictures {

// The program's own pictures, drawn in code. Toolbar pictures are 21 x 21
// logical pixels on a transparent ground (so their lower-left pixel is
// transparent too). Each pixmap carries the screen's pixel ratio: on a
// high-resolution screen it has more device pixels but the same logical size.
QPixmap openFolder();    // yellow open folder
QPixmap floppyDisk();    // floppy disk
QPixmap redCross();      // red diagonal cross
QPixmap thermometer();   // slim thermometer, green column, degree-Celsius sign
QPixmap cyclicArrows();  // two arrows chasing each other, magenta and blue
QPixmap greenArrow();    // green arrow
QPixmap bluePlus();      // blue plus sign
QPixmap infoBubble();    // letter i in a speech bubble
QPixmap helpCircle();    // question mark in a blue circle
QPixmap powerButton();   // white power symbol on a red square
// The same ten by name (the build ships each, drawn, as 21 x 21 RGBA
// premultiplied pixels in the program's resources, tools/make_icons; on a
// screen of one device pixel per pixel the functions above take those), the
// drawing itself, and the resource a shipped one is read from. A null pixmap
// for a name not among them or not shipped.
inline constexpr std::string_view kToolbarPictureNames[] = {
    "open-folder", "floppy-disk", "red-cross",   "thermometer", "cyclic-arrows",
    "green-arrow", "blue-plus",   "info-bubble", "help-circle", "power-button"};
QPixmap drawnToolbarPicture(std::string_view name);
QString shippedToolbarPictureFile(std::string_view name);
QPixmap shippedToolbarPicture(std::string_view name);

// 32 x 32: thermometer lying diagonally, red column from the lower left,
// degree-Fahrenheit sign upper left, degree-Celsius sign lower right.
QPixmap programPicture();
// The same drawing at size x size logical pixels, for icons and large views.
QPixmap programPicture(int size);
// The sizes programIcon() offers, each made when it is asked for (nothing is
// kept): read from the program's resources, where the build put the same
// drawing as a PNG (tools/make_icons), or else drawn. A window's icon is
// asked for at all seven sizes before the window shows, and reading them
// costs two thirds of drawing them.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
QIcon programIcon();
// The resource the program's picture of size x size is read from, and that
// picture; a null pixmap where the program has none of that size.
QString shippedProgramPictureFile(int size);
QPixmap shippedProgramPicture(int size);
// 32 x 32: red exclamation mark on silver.
QPixmap exclamation();

}  // namespace kalorvis::pictures
