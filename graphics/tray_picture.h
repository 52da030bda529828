#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "model/temperature.h"

namespace kalorvis {

// What the tray icon shows of the last reading: whole degrees (a half to the
// even neighbour, as the meter rounds), "HI" above 999, "LO" below -99,
// "--" before the first reading. At most three characters, so the digits
// can fill an icon of 16 pixels.
std::string trayText(std::optional<TempValue> value);

enum class TrayLook {
    Normal,   // a reading, no alarm
    Alarm,    // an excursion or a silence lasts: red
    Unknown,  // no reading yet
};

// The tray icon's picture, size x size pixels: bold digits of a 3 x 5 cell
// font on a filled square (dark, red in an alarm), stretched to fill the
// icon's height, each cell snapped to whole pixels and the characters one
// pixel apart, so they stay sharp and apart at 22 and at 16 pixels.
QImage trayPicture(const std::string& text, TrayLook look, int size);

// The 3 x 5 pattern of a character trayText can give ('#' lit, '.' dark),
// row by row from the top; nullptr for any other character.
const char* trayGlyph(char c);

}  // namespace kalorvis
