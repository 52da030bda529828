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
    return paneTextFromWidgetText(toPlainText());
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

std::string paneTextFromWidgetText(const QString& widgetText) {
    const std::string utf8 = widgetText.toStdString();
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
