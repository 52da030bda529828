#pragma once

#include <QString>

namespace kalorvis {

// Qt's Fusion style reads the frame of every group box from a PNG in its
// resources the first time one is painted, and a read that leaves the format
// to Qt loads each of Qt's image plugins (JPEG, GIF, ICO and libjpeg, about
// 200 kB of memory for the whole run) to ask whether it wants the file. This
// reads that picture with the PNG reader named and puts it where Fusion looks
// first, Qt's pixmap cache, under the key QPixmap::load() gives it; the frame
// is then painted from the same picture and no plugin is loaded for it.
// Does nothing when the picture is not there (another style, another Qt).
void readStylePicturesAhead();

// The file readStylePicturesAhead() reads, and the key it files it under.
const char* fusionGroupBoxPictureFile();
QString pixmapCacheKeyForFile(const QString& file);

}  // namespace kalorvis
