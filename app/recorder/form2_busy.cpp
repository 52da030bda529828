#include "app/recorder/form2_busy.h"

#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>

#include "app/shared/framed_panel.h"
#include "app/shared/secondary_window.h"
#include "app/shared/timing.h"
#include "app/shared/window_layout.h"
#include "platform/widgets/qt_timer.h"

namespace kalorvis {

namespace {

constexpr int kDotsLeft = 184;
constexpr int kDotsTop = 16;
constexpr int kDotsHeight = 20;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  bool bold) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(windowFont(16, bold));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The caption was laid out for a narrow bitmap font; the sans-serif that
// stands in for it may be wider. Take the font down a pixel at a time until
// the words end before the dots that follow them.
void shrinkToFit(QLabel* label) {
    QFont font = label->font();
    while (font.pixelSize() > 8 &&
           QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

}  // namespace

TForm2::TForm2(QWidget* parent, const Clock* clock, std::optional<std::int64_t> madeAtMs)
    : QWidget(parent, kToolWindowFlags) {
    setUpSecondaryWindow(this, QStringLiteral("Form2"), QStringLiteral("Info"));
    placeWindow(this, 306, 265, 252, 48);
    setFixedSize(size());

    Panel1 = addFillingPanel(this, 2);
    Panel1->setFaceColor(QColor(192, 192, 192));

    Label1 = makeLabel(Panel1, "Label1", QStringLiteral("Ładowanie danych"),
                       scaledRect(48, 16, 137, 20), false);
    shrinkToFit(Label1);
    // Created in this order so that each later label lies above the earlier
    // ones; they share one place and each is one dot longer.
    Label2 = makeLabel(Panel1, "Label2", QStringLiteral("."),
                       scaledRect(kDotsLeft, kDotsTop, 6, kDotsHeight), true);
    Label3 = makeLabel(Panel1, "Label3", QStringLiteral(".."),
                       scaledRect(kDotsLeft, kDotsTop, 11, kDotsHeight), true);
    Label4 = makeLabel(Panel1, "Label4", QStringLiteral("..."),
                       scaledRect(kDotsLeft, kDotsTop, 16, kDotsHeight), true);
    Label5 = makeLabel(Panel1, "Label5", QStringLiteral("...."),
                       scaledRect(kDotsLeft, kDotsTop, 21, kDotsHeight), true);
    Label6 = makeLabel(Panel1, "Label6", QStringLiteral("....."),
                       scaledRect(kDotsLeft, kDotsTop, 26, kDotsHeight), true);

    timer1_ = new QtTimer(
        kBusyAnimationStepMs, true, [this] { Timer1Timer(); }, this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    if (clock) timer1_->setClock(*clock);
    timer1_->setMissedTicksHandler([this](std::int64_t missed) { catchUp(missed); });
    // Created hidden: nothing to animate until the window is shown.
    timer1_->setAsleep(true);

    FormCreate();
    if (madeAtMs) timer1_->setCountdownStart(*madeAtMs);
}

void TForm2::FormCreate() {
    dotPhase_ = 0;
    hideDots();
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Before the first paint: the steps missed while hidden are made first.
    timer1_->setAsleep(false);
}

void TForm2::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer1_->setAsleep(true);
}

void TForm2::catchUp(std::int64_t missedTicks) {
    // From the second tick on, the phase and the dots shown repeat every
    // seven ticks, so a long sleep is made up by at most eight steps.
    if (missedTicks > 8) missedTicks = 2 + (missedTicks - 2) % 7;
    for (std::int64_t i = 0; i < missedTicks; ++i) Timer1Timer();
}

void TForm2::hideDots() {
    for (QLabel* label : {Label2, Label3, Label4, Label5, Label6}) label->hide();
}

void TForm2::Timer1Timer() {
    switch (dotPhase_) {
        case 1:
            hideDots();
            break;
        case 2:
            Label2->show();
            break;
        case 3:
            Label3->show();
            break;
        case 4:
            Label4->show();
            break;
        case 5:
            Label5->show();
            break;
        case 6:
            Label6->show();
            break;
        case 7:
            dotPhase_ = 0;
            break;
        default:  // 0: only the very first tick after creation
            break;
    }
    ++dotPhase_;
}

}  // namespace kalorvis
