#include "app/recorder/form6_no_device.h"

#include "app/shared/secondary_window.h"
#include "app/shared/window_layout.h"
#include "platform/widgets/pictures.h"

namespace kalorvis {

TForm6::TForm6(QWidget* parent) : QWidget(parent, kToolWindowFlags) {
    setUpSecondaryWindow(this, QStringLiteral("Form6"), QStringLiteral("Ostrzeżenie"));
    placeWindow(this, 329, 270, 192, 60);
    setFixedSize(size());

    // The leading blanks move the centred words right of the picture.
    Panel1 = addNoticePanel(this, QStringLiteral("        Brak układu"));
    Image1 = addPicture(Panel1, pictures::exclamation(), 32, 16);
}

}  // namespace kalorvis
