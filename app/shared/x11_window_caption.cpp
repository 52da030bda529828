/*
 * Overwrites a window's two X11 title properties with zero-length text, talking to the display
 * over Qt's own xcb connection. Built without xcb, the function has an empty body.
 */
#include "app/shared/x11_window_caption.h"

#include <QWidget>

#ifdef KALORVIS_HAVE_XCB
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#endif

namespace kalorvis {

#ifdef KALORVIS_HAVE_XCB
namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create the atom if it does not exist yet. Waiting for the reply
    // costs a round trip.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    // A failed request gives no reply; the caller then skips the property that needs this atom.
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace
#endif

void keepEmptyCaptionOnX11([[maybe_unused]] QWidget* window) {
#ifdef KALORVIS_HAVE_XCB
    if (!window || !window->windowTitle().isEmpty()) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // winId() would itself create a native window, so a window that has none yet is left alone
    // here.
    if (!x11 || !x11->connection() || !window->testAttribute(Qt::WA_WState_Created)) return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t netWmName = atomNamed(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8String = atomNamed(connection, "UTF8_STRING");
    if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8String, 8, 0,
                            nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    // xcb buffers requests; without the flush the empty titles might reach the server only later.
    xcb_flush(connection);
#endif
}

}  // namespace kalorvis
