/*
 * Stores a title text and a window separately, and setting either one publishes the text as the
 * window's icon name. Publishing goes through Qt first, then writes the older X11 property in XCB
 * builds. That second write is skipped until the native window exists, so publish has to run again
 * afterwards.
 */
#include "app/shared/application_title.h"

#ifdef KALORVIS_HAVE_XCB
#include <xcb/xcb.h>

#include <QGuiApplication>
#endif

namespace kalorvis {

namespace {

// Qt publishes the icon name only as _NET_WM_ICON_NAME; taskbars that read
// the older WM_ICON_NAME (a Latin-1 STRING) get it here as well.
void publishLegacyIconName([[maybe_unused]] QWidget* window,
                           [[maybe_unused]] const std::string& text) {
#ifdef KALORVIS_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Calling winId() further down would itself create the native window, so one not created yet
    // is left alone.
    if (!x11 || !x11->connection() || !window->testAttribute(Qt::WA_WState_Created)) return;
    const QByteArray latin1 = QString::fromStdString(text).toLatin1();
    xcb_connection_t* connection = x11->connection();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), XCB_ATOM_WM_ICON_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1.size()),
                        latin1.constData());
    // XCB only queues the request; without the flush the new name could wait in the buffer.
    xcb_flush(connection);
#endif
}

}  // namespace

void ApplicationTitle::setText(const std::string& text) {
    text_ = text;
    publish();
}

void ApplicationTitle::publishOn(QWidget* window) {
    window_ = window;
    publish();
}

void ApplicationTitle::publish() {
    // Null before publishOn and again once the window is destroyed; text_ is kept either way.
    if (!window_) return;
    window_->setWindowIconText(QString::fromStdString(text_));
    publishLegacyIconName(window_, text_);
}

}  // namespace kalorvis
