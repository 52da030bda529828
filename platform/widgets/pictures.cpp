// Placeholder pictures until the drawings are made.
#include "platform/widgets/pictures.h"

namespace kalorvis::pictures {
namespace {
QPixmap blank(int size) {
    QPixmap p(size, size);
    p.fill(Qt::lightGray);
    return p;
}
}  // namespace
QPixmap openFolder() { return blank(21); }
QPixmap floppyDisk() { return blank(21); }
QPixmap redCross() { return blank(21); }
QPixmap thermometer() { return blank(21); }
QPixmap cyclicArrows() { return blank(21); }
QPixmap greenArrow() { return blank(21); }
QPixmap bluePlus() { return blank(21); }
QPixmap infoBubble() { return blank(21); }
QPixmap helpCircle() { return blank(21); }
QPixmap powerButton() { return blank(21); }
QPixmap programPicture() { return blank(32); }
QIcon programIcon() { return QIcon(programPicture()); }
QPixmap exclamation() { return blank(32); }
}  // namespace kalorvis::pictures
