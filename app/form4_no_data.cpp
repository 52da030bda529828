#include "app/form4_no_data.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "app/framed_panel.h"
#include "app/window_layout.h"
#include "platform/widgets/pictures.h"

namespace kalorvis {

namespace {

// The notice's size is given for the whole window. Until the desktop's frame
// is known, take off that of a sizeable tool window: a 4-pixel border all
// round and a small caption bar of 17 pixels.
constexpr int kFrameBorder = 4;
constexpr int kSmallCaption = 17;

}  // namespace

TForm4::TForm4(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Ostrzeżenie"));
    setFont(windowFont());
    setAttribute(Qt::WA_QuitOnClose, false);
    placeWindow(this, 332, 265, kOuterWidth - 2 * kFrameBorder,
                kOuterHeight - 2 * kFrameBorder - kSmallCaption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new FramedPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setBevels(FramedPanel::Bevel::Raised, FramedPanel::Bevel::Raised, 2);
    Panel1->setFaceColor(QColor(192, 192, 192));
    Panel1->setFont(windowFont(13, true));
    // The leading blanks move the centred words right of the picture.
    Panel1->setCaption(QStringLiteral("      Brak danych "));
    layout->addWidget(Panel1);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(scaledRect(24, 8, 33, 33));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    Image1->setPixmap(pictures::exclamation());
}

bool TForm4::event(QEvent* e) {
    // The frame the desktop really draws is known only once the window is on
    // screen. The first time it is, size the client so the whole window meets
    // its stored outer size; afterwards the user's resizing stands.
    if (!outerSizeMet_ && isVisible() &&
        (e->type() == QEvent::Show || e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
        const QRect outer = frameGeometry();
        const QRect inner = geometry();
        if (outer != inner) {
            outerSizeMet_ = true;
            resize(scaled(kOuterWidth) - (outer.width() - inner.width()),
                   scaled(kOuterHeight) - (outer.height() - inner.height()));
        }
    }
    return QWidget::event(e);
}

}  // namespace kalorvis
