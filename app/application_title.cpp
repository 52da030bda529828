/*
 * Stores a text and a window, and whenever either is set gives the text to the window, if any.
 */
#include "app/application_title.h"

namespace kalorvis {

void ApplicationTitle::setText(const std::string& text) {
    text_ = text;
    publish();
}

void ApplicationTitle::publishOn(QWidget* window) {
    window_ = window;
    publish();
}

void ApplicationTitle::publish() {
    if (window_) window_->setWindowIconText(QString::fromStdString(text_));
}

}  // namespace kalorvis
