#include "app/report_pane.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <memory>

namespace kalorvis {

ReportPane::ReportPane(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setReadOnly(false);
    // Tab and Shift+Tab move the keyboard focus through the window, as in
    // every other control; the report never holds a typed TAB.
    setTabChangesFocus(true);
    // One empty line, followed by the caret's line: the pane's text is CR LF.
    setPlainText(QStringLiteral("\n"));
}

void ReportPane::addContextAction(QAction* action) {
    contextActions_.append(action);
}

void ReportPane::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!contextActions_.isEmpty()) {
        menu->addSeparator();
        menu->addActions(contextActions_);
    }
    menu->exec(event->globalPos());
}

std::string ReportPane::paneText() const {
    // The raw text, not toPlainText(): that one turns every no-break space
    // (0xA0 in Windows-1250) into a plain space.
    return paneTextFromDocumentText(document()->toRawText());
}

void ReportPane::setPaneText(std::string_view text) {
    setPlainText(widgetTextFromPaneText(text));
}

void ReportPane::replaceLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    setPlainText(QString::fromStdString(text));
}

void ReportPane::clearPane() {
    clear();
}

std::string paneTextFromDocumentText(QString documentText) {
    // Block and line separators of the document, and the frame marks a plain
    // text never holds, all stand for a line break.
    for (QChar& c : documentText) {
        switch (c.unicode()) {
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
            case 0xFDD0:  // beginning of a frame
            case 0xFDD1:  // end of a frame
                c = u'\n';
                break;
            default:
                break;
        }
    }
    const std::string utf8 = documentText.toStdString();
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

QString widgetTextFromPaneText(std::string_view paneText) {
    std::string out;
    out.reserve(paneText.size());
    for (std::size_t i = 0; i < paneText.size(); ++i) {
        const char c = paneText[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < paneText.size() && paneText[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return QString::fromStdString(out);
}

}  // namespace kalorvis
