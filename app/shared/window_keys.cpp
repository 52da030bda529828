/*
 * Gives a window its Escape and Enter answers through shortcuts made as the window's children, so
 * they last as long as it does.
 */
#include "app/shared/window_keys.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace kalorvis {

void answerWindowKeys(QWidget* window, QAbstractButton* enterButton) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("escapeShortcut"));
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, [window] { window->close(); });
    if (!enterButton) return;
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), window);
        enter->setContext(Qt::WindowShortcut);
        // With the button as context, the connection ends when the button is destroyed, and the
        // captured pointer is not used after that.
        QObject::connect(enter, &QShortcut::activated, enterButton, [enterButton] {
            if (enterButton->isEnabled()) enterButton->click();
        });
    }
}

}  // namespace kalorvis
