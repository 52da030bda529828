#pragma once

class QAbstractButton;
class QWidget;

namespace kalorvis {

// The one way the program's own windows answer the keyboard: Escape closes
// the window wherever the focus is in it; Enter and Return click
// enterButton when one is given, else they stay with the control that has
// the focus (a list opens its row, a button clicks itself). Dialogs answer
// the same way on their own (Escape: cancel; Enter: the default button), and
// the recorder's seven windows keep the keys they always had.
void answerWindowKeys(QWidget* window, QAbstractButton* enterButton = nullptr);

}  // namespace kalorvis
