#include "platform/widgets/after_first_paint.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <utility>

namespace kalorvis {
namespace {

// Watches the window's events until its first paint, then hands `then` to
// the event loop and goes: the paint and its way to the screen finish first.
class FirstPaintWatch final : public QObject {
  public:
    FirstPaintWatch(QWidget& window, std::function<void()> then, int latestMs)
        : QObject(&window), window_(window), then_(std::move(then)) {
        window.installEventFilter(this);
        latest_.setSingleShot(true);
        connect(&latest_, &QTimer::timeout, this, [this] { handOver(); });
        latest_.start(latestMs);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) handOver();
        return false;
    }

  private:
    void handOver() {
        window_.removeEventFilter(this);
        latest_.stop();
        if (then_) QTimer::singleShot(0, &window_, std::move(then_));
        then_ = nullptr;
        deleteLater();
    }

    QWidget& window_;
    std::function<void()> then_;
    QTimer latest_;
};

}  // namespace

void afterFirstPaint(QWidget& window, std::function<void()> then, int latestMs) {
    new FirstPaintWatch(window, std::move(then), latestMs);
}

}  // namespace kalorvis
