// The group box's frame picture, read ahead with the PNG reader named: Fusion
// then paints the frame from it and loads none of Qt's image plugins.
#include <gtest/gtest.h>

#include <link.h>

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPixmapCache>
#include <QStyle>
#include <QVBoxLayout>
#include <cstring>

#include "platform/widgets/style_pictures.h"

namespace kalorvis {
namespace {

bool imagePluginLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/imageformats/"))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// The key is the one QPixmap::load() files the picture under, and the
// picture the one it reads.
TEST(StylePictures, PictureReadAheadIsWhatQtWouldRead) {
    const QString file = QString::fromLatin1(fusionGroupBoxPictureFile());
    if (!QFileInfo::exists(file)) GTEST_SKIP() << "this Qt has no such picture";
    const QString key = pixmapCacheKeyForFile(file);
    QPixmapCache::remove(key);
    const QPixmap byQt(file);
    ASSERT_FALSE(byQt.isNull());
    QPixmap found;
    ASSERT_TRUE(QPixmapCache::find(key, &found)) << "Qt files it under another key";
    EXPECT_EQ(found.cacheKey(), byQt.cacheKey());

    QPixmapCache::remove(key);
    readStylePicturesAhead();
    QPixmap kept;
    ASSERT_TRUE(QPixmapCache::find(key, &kept));
    EXPECT_NE(kept.cacheKey(), byQt.cacheKey());
    EXPECT_EQ(kept.toImage(), byQt.toImage());
}

TEST(StylePictures, FusionFindsThePictureReadAhead) {
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        GTEST_SKIP() << "the style is not Fusion";
    if (imagePluginLoaded()) GTEST_SKIP() << "an earlier test in this process loaded a plugin";
    readStylePicturesAhead();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QGroupBox(QStringLiteral("Odczyt"));
    layout->addWidget(box);
    (new QVBoxLayout(box))->addWidget(new QLabel(QStringLiteral("21,5 °C")));
    window.resize(200, 120);
    const QPixmap painted = window.grab();
    EXPECT_FALSE(painted.isNull());
    EXPECT_FALSE(imagePluginLoaded());
}

}  // namespace
}  // namespace kalorvis
