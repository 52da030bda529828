#include "app/recorder/form4_no_data.h"

#include <QEvent>
#include <QLabel>

#include "app/shared/framed_panel.h"
#include "app/shared/secondary_window.h"
#include "app/shared/window_layout.h"
#include "platform/widgets/pictures.h"

namespace kalorvis {

namespace {

// The notice's size is given for the whole window. Until the desktop's frame
// is known, take off that of a sizeable tool window: a 4-pixel border all
// round and a small caption bar of 17 pixels.
constexpr int kFrameBorder = 4;
constexpr int kSmallCaption = 17;

}  // namespace

TForm4::TForm4(QWidget* parent) : QWidget(parent, kToolWindowFlags) {
    setUpSecondaryWindow(this, QStringLiteral("Form4"), QStringLiteral("Ostrzeżenie"));
    placeWindow(this, 332, 265, kOuterWidth - 2 * kFrameBorder,
                kOuterHeight - 2 * kFrameBorder - kSmallCaption);

    // The leading blanks move the centred words right of the picture.
    Panel1 = addNoticePanel(this, QStringLiteral("      Brak danych "));
    Image1 = addPicture(Panel1, pictures::exclamation(), 24, 8);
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
