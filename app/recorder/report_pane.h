#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

namespace kalorvis {

// The report pane Memo1: an editable, wrapping text box with a vertical
// scroll bar; Tab moves the focus on rather than typing a TAB. Its text, as
// the report files see it, is UTF-8 with every line break written CR LF; the
// widget itself holds plain "\n".
class ReportPane : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit ReportPane(QWidget* parent = nullptr);

    // The whole text, lines separated by "\r\n". A fresh pane holds one empty
    // line and gives "\r\n"; a cleared pane gives "".
    std::string paneText() const;
    // Replaces the whole text; any line break ("\r\n", "\r", "\n") counts as one.
    // A long text (a large file) is shown from its beginning at once and
    // taken in by parts as the event loop runs, the pane read-only meanwhile;
    // paneText() gives all of it from the start.
    void setPaneText(std::string_view text);
    // True while a long text is still being taken in.
    bool isLoading() const { return !loading_.empty(); }
    // Replaces the pane's lines; each line is followed by a line break.
    void replaceLines(const std::vector<std::string>& lines);
    // Empties the pane: no line at all, not even an empty one.
    void clearPane();

    // Actions of the program's own, shown under the editing actions of the
    // pane's context menu, in the order added.
    void addContextAction(QAction* action);
    const QList<QAction*>& contextActions() const { return contextActions_; }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void takeNextPart();
    void stopLoading();

    QList<QAction*> contextActions_;
    QTimer* loader_ = nullptr;
    std::string loading_;  // the long text being taken in, empty when none
    std::size_t loadedUpTo_ = 0;
    bool wasReadOnly_ = false;
};

// Conversions between the pane's text and the widget's, kept apart so they
// can be checked on their own. The document's raw text separates its blocks
// with U+2029 and keeps every other character as it was put in.
std::string paneTextFromDocumentText(QString documentText);
QString widgetTextFromPaneText(std::string_view paneText);

}  // namespace kalorvis
