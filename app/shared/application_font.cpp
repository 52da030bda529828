#include "app/shared/application_font.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>

#include "app/shared/window_layout.h"

namespace kalorvis {

namespace {

// QGuiApplication's setFont, not QApplication's: the latter also drops the
// fonts the desktop gives menus, tooltips and message boxes of their own.
void setApplicationFont(const QFont& given) {
    const QFont font = withWindowFontHint(given);
    if (font != QGuiApplication::font()) QGuiApplication::setFont(font);
}

}  // namespace

QFont withWindowFontHint(QFont font) {
    const QFont window = windowFont();
    if (font.styleHint() == QFont::AnyStyle && font.family() == window.family())
        font.setStyleHint(window.styleHint());
    return font;
}

ApplicationFontHint::ApplicationFontHint(QApplication& app) {
    setApplicationFont(QGuiApplication::font());
    // On the application, the filter sees every object's events: Qt 6.4 tells
    // the windows of a theme change, later versions the application object.
    app.installEventFilter(this);
}

bool ApplicationFontHint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ThemeChange) {
        // The desktop's font, as Qt itself takes it anew when none was set.
        setApplicationFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    } else if (event->type() == QEvent::ApplicationFontChange &&
               watched == QCoreApplication::instance()) {
        // A font someone else set: a desktop's own Qt plugin sets its font so.
        setApplicationFont(QGuiApplication::font());
    }
    return false;
}

}  // namespace kalorvis
