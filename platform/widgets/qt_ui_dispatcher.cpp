/*
 * Defers work through Qt's event queue.
 */
#include "platform/widgets/qt_ui_dispatcher.h"

#include <QMetaObject>

namespace kalorvis {

void QtUiDispatcher::post(std::function<void()> task) {
    // Queued even on the same thread, so task never runs inside post().
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

}  // namespace kalorvis
