// The application's font gets the window font's style hint at start and keeps
// following the desktop's font afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>

#include "app/shared/application_font.h"
#include "app/shared/window_layout.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

QFont fontOf(const char* family, QFont::StyleHint hint = QFont::AnyStyle) {
    QFont font{QString::fromLatin1(family)};
    if (hint != QFont::AnyStyle) font.setStyleHint(hint);
    return font;
}

TEST(WithWindowFontHint, AddsTheHintOnlyToAnUnhintedWindowFamily) {
    const QString family = windowFont().family();
    ASSERT_EQ(family, QStringLiteral("Sans Serif"));
    struct Case {
        QFont given;
        QFont::StyleHint expected;
    } cases[] = {
        {fontOf("Sans Serif"), QFont::SansSerif},
        {fontOf("Sans Serif", QFont::Monospace), QFont::Monospace},  // the desktop's own
        {fontOf("DejaVu Serif"), QFont::AnyStyle},
        {fontOf("Cantarell"), QFont::AnyStyle},
    };
    for (const Case& c : cases) {
        const QFont hinted = withWindowFontHint(c.given);
        EXPECT_EQ(hinted.styleHint(), c.expected) << c.given.family().toStdString();
        QFont withoutHint = hinted;
        withoutHint.setStyleHint(c.given.styleHint());
        EXPECT_EQ(withoutHint, c.given) << "nothing but the hint changes";
    }
}

// Leaves the process's application font (and the per-class ones the test
// sets) as they were, for the tests that run after.
class ApplicationFontHintTest : public ::testing::Test {
  protected:
    void TearDown() override { QApplication::setFont(original_); }
    static QApplication& app() { return *static_cast<QApplication*>(QCoreApplication::instance()); }
    const QFont original_ = QGuiApplication::font();
};

TEST_F(ApplicationFontHintTest, HintsTheFontQtStartsWithAndNothingElse) {
    QFont desktop = fontOf("Sans Serif");
    desktop.setPointSize(9);
    QGuiApplication::setFont(desktop);
    ApplicationFontHint hint(app());
    EXPECT_EQ(QGuiApplication::font().styleHint(), QFont::SansSerif);
    EXPECT_EQ(QGuiApplication::font().family(), desktop.family());
    EXPECT_EQ(QGuiApplication::font().pointSize(), 9);
}

TEST_F(ApplicationFontHintTest, KeepsTheDesktopsFontsForMenusAndTooltips) {
    QFont menus = fontOf("DejaVu Serif");
    menus.setPixelSize(17);
    QApplication::setFont(menus, "QMenu");
    QGuiApplication::setFont(fontOf("Sans Serif"));
    ApplicationFontHint hint(app());
    EXPECT_EQ(QApplication::font("QMenu"), menus);
}

TEST_F(ApplicationFontHintTest, HintsAgainAFontSetLater) {
    ApplicationFontHint hint(app());
    QFont changed = fontOf("Sans Serif");
    changed.setPixelSize(15);
    QGuiApplication::setFont(changed);  // as a desktop's own plugin does
    EXPECT_EQ(QGuiApplication::font().styleHint(), QFont::SansSerif);
    EXPECT_EQ(QGuiApplication::font().pixelSize(), 15);
    QLabel label;
    EXPECT_EQ(label.font().styleHint(), QFont::SansSerif);
    EXPECT_EQ(label.font().pixelSize(), 15);
}

TEST_F(ApplicationFontHintTest, TakesTheDesktopsFontAgainOnAThemeChange) {
    ApplicationFontHint hint(app());
    QLabel label;
    label.show();
    // Any font the program holds when the theme changes: the desktop's
    // own (with the hint) must come back, as it would without the hint.
    QFont other = fontOf("DejaVu Serif");
    other.setPixelSize(23);
    QGuiApplication::setFont(other);
    ASSERT_TRUE(widget_testing::pumpUntil([&] { return label.font().pixelSize() == 23; }));
    QEvent themeChange(QEvent::ThemeChange);
    QCoreApplication::sendEvent(label.windowHandle(), &themeChange);
    const QFont expected =
        withWindowFontHint(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    EXPECT_EQ(QGuiApplication::font(), expected);
    EXPECT_TRUE(widget_testing::pumpUntil([&] { return label.font() == expected; }));
}

}  // namespace
}  // namespace kalorvis
