#include "app/recorder/form7_help.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "app/recorder/help_text.h"
#include "app/shared/secondary_window.h"
#include "app/shared/window_layout.h"

namespace kalorvis {

namespace {

QString helpText() {
    QStringList lines;
    for (std::string_view line : kHelpLines)
        lines << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

TForm7::TForm7(QWidget* parent) : QWidget(parent, kToolWindowFlags) {
    setUpSecondaryWindow(this, QStringLiteral("Form7"), QStringLiteral("Pomoc"));
    placeWindow(this, 297, 201, 247, 251);
    setFixedSize(size());

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(scaledRect(0, 0, 247, 209));
    RichEdit1->setFont(windowFont());
    RichEdit1->setBackgroundRole(QPalette::Base);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control instead of typing a tab.
    RichEdit1->setTabChangesFocus(true);
    RichEdit1->setPlainText(helpText());
    RichEdit1->moveCursor(QTextCursor::Start);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(scaledRect(96, 224, 75, 25));
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // OK comes first in the Tab order and has the focus the first time the
    // window becomes active; the text box follows.
    setTabOrder(Button1, RichEdit1);
    Button1->setFocus();
}

void TForm7::Button1Click() {
    close();
}

}  // namespace kalorvis
