#include "app/shared/error_box.h"

#include <QTimer>

#include "app/shared/x11_window_caption.h"
#include "platform/error_box_text.h"

namespace kalorvis {

void QtErrorBox::show(const std::string& message) {
    const std::string text = errorBoxText(message);
    if (open_.count(text) > 0) return;  // the same error is already on screen

    // A hidden parent (the main window during start-up) would only misplace
    // the box; it then stands on its own.
    QWidget* parent = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_.text()),
                    QString::fromStdString(text), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setWindowModality(Qt::ApplicationModal);
    // Before the first reading the caption is the empty title, and it must
    // show as empty, not as the program's name.
    box.winId();
    keepEmptyCaptionOnX11(&box);

    auto it = open_.insert(text);
    if (shownHook_) {
        // After exec() has shown the box, so that the hook sees it on screen.
        QPointer<QMessageBox> guard(&box);
        QTimer::singleShot(0, &box, [this, guard] {
            if (guard && shownHook_) shownHook_(*guard);
        });
    }
    box.exec();
    open_.erase(it);
}

}  // namespace kalorvis
