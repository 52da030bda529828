/*
 * Builds the common parts of secondary windows: their basic properties, a panel filling the
 * window, and a picture at a fixed place. The notice panel is the filling panel with its own
 * colour, font and caption. Each widget made here is a child of the widget passed in, which
 * deletes it, so callers must not.
 */
#include "app/shared/secondary_window.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "app/shared/window_layout.h"

namespace kalorvis {

void setUpSecondaryWindow(QWidget* window, const QString& name, const QString& caption) {
    window->setObjectName(name);
    window->setWindowTitle(caption);
    window->setFont(windowFont());
    // A secondary window never keeps the program running on its own.
    window->setAttribute(Qt::WA_QuitOnClose, false);
}

FramedPanel* addFillingPanel(QWidget* window, int bevelWidth) {
    // The layout installs itself on the window, which can hold only one, so call this once per
    // window and before giving it another layout.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new FramedPanel(window);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setBevels(FramedPanel::Bevel::Raised, FramedPanel::Bevel::Raised, bevelWidth);
    layout->addWidget(panel);
    return panel;
}

FramedPanel* addNoticePanel(QWidget* window, const QString& caption) {
    // Both bevels are raised, so a width of 2 gives a frame of 2 + 2 = 4 pixels.
    FramedPanel* panel = addFillingPanel(window, 2);
    panel->setFaceColor(QColor(192, 192, 192));
    panel->setFont(windowFont(13, true));
    panel->setCaption(caption);
    return panel;
}

QLabel* addPicture(QWidget* parent, const QPixmap& picture, int left, int top) {
    auto* image = new QLabel(parent);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(scaledRect(left, top, 33, 33));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The pixmap keeps its own size; whatever exceeds the label is cut off at the right and
    // bottom.
    image->setScaledContents(false);
    image->setPixmap(picture);
    return image;
}

}  // namespace kalorvis
