/*
 * Builds a small warning window of fixed size: one raised panel with a bold caption and an
 * exclamation picture over its left part.
 */
#include "app/form6_no_device.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/framed_panel.h"
#include "app/window_layout.h"
#include "platform/widgets/pictures.h"

namespace kalorvis {

TForm6::TForm6(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Ostrzeżenie"));
    setFont(windowFont());
    // Closing this window does not count towards Qt's quitting when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    placeWindow(this, 329, 270, 192, 60);
    // Freezes the size the window has now, so it must come after placeWindow.
    setFixedSize(size());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new FramedPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setBevels(FramedPanel::Bevel::Raised, FramedPanel::Bevel::Raised, 2);
    Panel1->setFaceColor(QColor(192, 192, 192));
    Panel1->setFont(windowFont(13, true));
    // The leading blanks move the centred words right of the picture.
    Panel1->setCaption(QStringLiteral("        Brak układu"));
    layout->addWidget(Panel1);

    // The picture is a child of the panel but in no layout, so its place is set by hand and
    // scaled.
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(scaledRect(32, 16, 33, 33));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(pictures::exclamation());
}

}  // namespace kalorvis
