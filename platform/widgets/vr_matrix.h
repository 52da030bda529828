#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace kalorvis {

// LED-matrix text display: a row of Leds character cells, each a 5 x 7 dot
// pattern of 14 x 20 pixels, 2 pixels apart, in a raised outer and lowered
// inner bevel on a black face. The text is shown upper-cased from the left,
// one character per cell; what does not fit is not shown, cells past the end
// and spaces stay dark. It never scrolls. Repaints only when the text changes.
class VrMatrix : public QWidget {
    Q_OBJECT
  public:
    explicit VrMatrix(int leds, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    int leds() const { return leds_; }
    // The characters shown, one per cell ("" past the text), after upper-casing.
    // Each character (Unicode code point) takes one cell.
    QString shownText() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int leds_;
    QString text_;
    std::vector<char32_t> cells_;  // upper-cased code points shown, at most leds_
    QColor low_{Qt::blue};
    QColor high_{166, 202, 240};  // sky blue
};

}  // namespace kalorvis
