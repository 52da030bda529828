#pragma once

#include <QIcon>
#include <QPixmap>

namespace kalorvis::pictures {

// The program's own pictures, drawn in code. Toolbar pictures are 21 x 21.
QPixmap openFolder();      // yellow open folder
QPixmap floppyDisk();      // floppy disk
QPixmap redCross();        // red diagonal cross
QPixmap thermometer();     // slim thermometer, green column, degree-Celsius sign
QPixmap cyclicArrows();    // two arrows chasing each other, magenta and blue
QPixmap greenArrow();      // green arrow
QPixmap bluePlus();        // blue plus sign
QPixmap infoBubble();      // letter i in a speech bubble
QPixmap helpCircle();      // question mark in a blue circle
QPixmap powerButton();     // white power symbol on a red square

// 32 x 32: thermometer lying diagonally, red column from the lower left,
// degree-Fahrenheit sign upper left, degree-Celsius sign lower right.
QPixmap programPicture();
QIcon programIcon();
// 32 x 32: red exclamation mark on silver.
QPixmap exclamation();

}  // namespace kalorvis::pictures
