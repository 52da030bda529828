#include "platform/widgets/style_pictures.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>
#include <cstring>

namespace kalorvis {

namespace {

// A value as QPixmap::load() writes it into its cache keys: each byte in
// memory order, its low hex digit first.
template <typename T>
QString keyDigits(T value) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    QString digits;
    for (unsigned char byte : bytes) {
        digits += QChar(kDigits[byte & 0xf]);
        digits += QChar(kDigits[byte >> 4]);
    }
    return digits;
}

}  // namespace

const char* fusionGroupBoxPictureFile() {
    return ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
}

QString pixmapCacheKeyForFile(const QString& file) {
    const QFileInfo info(file);
    // The file's path, time, size and the kind of pixmap (0: an ordinary one).
    return QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
           keyDigits(static_cast<quint32>(info.lastModified().toSecsSinceEpoch())) +
           keyDigits(static_cast<quint64>(info.size())) + keyDigits(quint32{0});
}

void readStylePicturesAhead() {
    const QString file = QString::fromLatin1(fusionGroupBoxPictureFile());
    if (!QFileInfo::exists(file)) return;
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (picture.isNull()) return;
    QPixmapCache::insert(pixmapCacheKeyForFile(file), QPixmap::fromImage(picture));
}

}  // namespace kalorvis
