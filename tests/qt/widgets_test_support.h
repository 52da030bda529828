#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kalorvis::widget_testing {

// Runs the event loop until done() holds or timeoutMs pass; returns done().
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs the event loop for about ms milliseconds.
inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Shows the widget and waits until its first paint has been done, then
// resets the counter; returns false if it was never painted.
inline bool showAndSettle(QWidget& widget, PaintCounter& counter) {
    widget.show();
    if (!pumpUntil([&] { return counter.count > 0; })) return false;
    pumpFor(50);  // let any follow-up paint of the first show go by
    counter.count = 0;
    return true;
}

// Runs answer on the first modal window or popup of type W that comes up.
template <typename W>
void whenShown(std::function<void(W&)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        W* widget = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!widget) widget = qobject_cast<W*>(QApplication::activePopupWidget());
        if (!widget || !widget->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(*widget);
    });
    poll->start(5);
}

}  // namespace kalorvis::widget_testing
