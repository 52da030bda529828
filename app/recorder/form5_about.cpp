#include "app/recorder/form5_about.h"

#include <QLabel>
#include <QPushButton>

#include "app/shared/framed_panel.h"
#include "app/shared/secondary_window.h"
#include "app/shared/window_layout.h"
#include "platform/widgets/pictures.h"

namespace kalorvis {

namespace {

// A label that takes the size of its text, at the given place.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(scaled(left), scaled(top));
    label->adjustSize();
    return label;
}

}  // namespace

TForm5::TForm5(QWidget* parent) : QWidget(parent, kDialogWindowFlags) {
    setUpSecondaryWindow(this, QStringLiteral("Form5"), QStringLiteral("O programie"));
    placeWindow(this, 272, 208, 289, 151);
    setFixedSize(size());

    Panel1 = addFillingPanel(this, 1);
    Image1 = addPicture(Panel1, pictures::programPicture(), 16, 16);

    Label1 = makeLabel(Panel1, "Label1", QStringLiteral("Velquist"), 72, 16);
    Label2 = makeLabel(Panel1, "Label2", QStringLiteral("v 2.5.22.03.04"), 72, 40);
    Label3 = makeLabel(Panel1, "Label3", QStringLiteral("© 2026 Kalorvis developers"), 72, 64);
    Label4 =
        makeLabel(Panel1, "Label4", QStringLiteral("Kalorvis: zgłoszenia w repozytorium"), 72, 88);
    QPalette green = Label4->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    Label4->setPalette(green);

    Button1 = new QPushButton(QStringLiteral("OK"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(scaledRect(192, 112, 75, 25));
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // The first time the window becomes active the OK button has the focus,
    // so Enter or Space right away closes it.
    Button1->setFocus();
}

void TForm5::Button1Click() {
    close();
}

}  // namespace kalorvis
