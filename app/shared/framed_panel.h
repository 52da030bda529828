#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace kalorvis {

// A panel in the old desktop style: an outer and an inner bevel, each raised,
// lowered or absent, and an optional caption centred in the panel. The caption
// is drawn exactly as given, leading and trailing spaces included, because the
// notices rely on leading spaces to push the words to the right of a picture.
class FramedPanel : public QWidget {
    Q_OBJECT
  public:
    enum class Bevel { None, Raised, Lowered };

    explicit FramedPanel(QWidget* parent = nullptr);

    void setBevels(Bevel outer, Bevel inner, int bevelWidth);
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setFaceColor(const QColor& color);
    QColor faceColor() const { return face_; }

    // Width of the frame drawn by both bevels together.
    int frameWidth() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Bevel outer_ = Bevel::Raised;
    Bevel inner_ = Bevel::None;
    int bevelWidth_ = 1;
    QString caption_;
    QColor face_;
};

}  // namespace kalorvis
