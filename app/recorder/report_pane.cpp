#include "app/recorder/report_pane.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextCursor>
#include <QTimer>
#include <memory>

#include "report/line_breaks.h"

namespace kalorvis {

namespace {

// The most bytes of text the pane takes in one turn of the event loop. The
// text document spends about 0.1 s per million characters on a new text
// (making one block per line), so a 10 MiB report given at once would keep
// the window frozen for a second; in parts of this size it stays responsive
// and shows the beginning at once.
constexpr std::size_t kPartBytes = 128 * 1024;

// Where the part of text starting at from ends: after its last line break.
// A line longer than a part makes a part of its own: the document lays a
// line out anew whenever text is added to it, so a line given in pieces
// would be laid out again and again.
std::size_t partEnd(const std::string& text, std::size_t from) {
    if (text.size() - from <= kPartBytes) return text.size();
    const std::size_t limit = from + kPartBytes;
    std::size_t lineEnd = text.rfind('\n', limit - 1);
    if (lineEnd == std::string::npos || lineEnd < from) lineEnd = text.find('\n', limit);
    return lineEnd == std::string::npos ? text.size() : lineEnd + 1;
}

}  // namespace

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

    loader_ = new QTimer(this);
    loader_->setInterval(0);
    connect(loader_, &QTimer::timeout, this, &ReportPane::takeNextPart);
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
    // While a long text is still being taken in, the pane's text is all of it.
    if (isLoading()) return loading_;
    // The raw text, not toPlainText(): that one turns every no-break space
    // (0xA0 in Windows-1250) into a plain space.
    return paneTextFromDocumentText(document()->toRawText());
}

void ReportPane::setPaneText(std::string_view text) {
    stopLoading();
    if (text.size() <= kPartBytes) {
        setPlainText(widgetTextFromPaneText(text));
        return;
    }
    // A long text goes in by parts, one per turn of the event loop. The pane
    // cannot be edited meanwhile, so that its text is always exactly the text
    // given, which paneText() returns as it is until the last part is in.
    clear();
    wasReadOnly_ = isReadOnly();
    setReadOnly(true);
    document()->setUndoRedoEnabled(false);
    loading_ = normaliseLineBreaks(text);
    loadedUpTo_ = 0;
    takeNextPart();
    if (isLoading()) loader_->start();
}

void ReportPane::takeNextPart() {
    const std::size_t end = partEnd(loading_, loadedUpTo_);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(
        widgetTextFromPaneText(std::string_view(loading_).substr(loadedUpTo_, end - loadedUpTo_)));
    loadedUpTo_ = end;
    if (loadedUpTo_ >= loading_.size()) stopLoading();
}

void ReportPane::stopLoading() {
    if (!isLoading()) return;
    loader_->stop();
    loading_ = std::string();
    loadedUpTo_ = 0;
    document()->setUndoRedoEnabled(true);
    setReadOnly(wasReadOnly_);
}

void ReportPane::replaceLines(const std::vector<std::string>& lines) {
    stopLoading();
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    setPlainText(QString::fromStdString(text));
}

void ReportPane::clearPane() {
    stopLoading();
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
