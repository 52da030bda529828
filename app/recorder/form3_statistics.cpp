/*
 * Builds a fixed-size window with three boxed matrix displays stacked above an OK button, and
 * fills the displays on request. The constructor creates the boxes first, because each display is
 * made as a child of its box and placed in that box's coordinates. The displays stay as
 * constructed until showFigures hands them ready-made texts; no figure is computed here.
 */
#include "app/recorder/form3_statistics.h"

#include <QGroupBox>
#include <QPushButton>

#include "app/shared/secondary_window.h"
#include "app/shared/window_layout.h"
#include "platform/widgets/vr_matrix.h"

namespace kalorvis {

namespace {

constexpr int kDisplayCells = 8;

// The callers' tops are 88 apart and a box is 81 high, which leaves a gap of 7: the first ends at
// 8 + 81 = 89 and the next starts at 96.
QGroupBox* makeBox(QWidget* parent, const char* name, const QString& title, int top) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(scaledRect(48, top, 185, 81));
    return box;
}

VrMatrix* makeDisplay(QGroupBox* box, const char* name) {
    auto* display = new VrMatrix(kDisplayCells, box);
    display->setObjectName(QString::fromLatin1(name));
    display->setGeometry(scaledRect(25, 27, 136, 30));
    return display;
}

}  // namespace

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setUpSecondaryWindow(this, QStringLiteral("Form3"), QStringLiteral("Dodatkowe"));
    placeWindow(this, 281, 162, 276, 318);
    // Freezes whatever size the window has at this moment, so it has to follow placeWindow.
    setFixedSize(size());

    GroupBox1 = makeBox(this, "GroupBox1", QStringLiteral("Temperatura minimalna"), 8);
    // The caption's spelling is the one the window has always shown.
    GroupBox2 = makeBox(this, "GroupBox2", QStringLiteral("Tempearatura maksymalna"), 96);
    GroupBox3 = makeBox(this, "GroupBox3", QStringLiteral("Temperatura średnia"), 184);
    Wyswmin = makeDisplay(GroupBox1, "Wyswmin");
    Wyswmax = makeDisplay(GroupBox2, "Wyswmax");
    Wyswavr = makeDisplay(GroupBox3, "Wyswavr");

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(scaledRect(48, 280, 185, 25));
    // A focused button answers Enter as well as Space.
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    setTabOrder(GroupBox1, GroupBox2);
    setTabOrder(GroupBox2, GroupBox3);
    setTabOrder(GroupBox3, Button1);
}

// Texts go in as they come, without a check of their length against kDisplayCells.
void TForm3::showFigures(const StatisticsTexts& texts) {
    showWindow(this);
    Wyswmax->setText(QString::fromStdString(texts.max));
    Wyswmin->setText(QString::fromStdString(texts.min));
    Wyswavr->setText(QString::fromStdString(texts.avg));
}

void TForm3::Button1Click() {
    close();
}

}  // namespace kalorvis
