#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

class QLabel;

namespace kalorvis {

class Clock;
class FramedPanel;
class QtTimer;

// The busy window shown while a log download is under way: "Ładowanie danych"
// followed by dots that grow from none to five and vanish again, one step
// every 100 ms. Its timer runs for the whole life of the window, shown or not,
// so the animation may be at any phase when the window comes up. While the
// window is off screen the timer sleeps instead of waking the program ten
// times a second; on showing, the steps it slept through are made at once,
// so the window comes up exactly as if the timer had ticked all along.
class TForm2 : public QWidget {
    Q_OBJECT
  public:
    // clock measures the time spent off screen; the system's steady clock
    // when null. madeAtMs (on that clock): when the window set was made, for
    // a busy window made later, on its first use; its animation is then at
    // the phase it would have reached had it been made with the others.
    explicit TForm2(QWidget* parent = nullptr, const Clock* clock = nullptr,
                    std::optional<std::int64_t> madeAtMs = std::nullopt);

    // One step of the dot animation; the window's timer calls it every
    // 100 ms. Public so the animation can be stepped without waiting.
    void Timer1Timer();
    std::int32_t DotPhase() const { return dotPhase_; }
    // The animation's timer, e.g. to stop it while stepping by hand.
    QtTimer* Timer1() const { return timer1_; }

    FramedPanel* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    // The dot labels ".", "..", "...", "....", "....." stacked at one place.
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void FormCreate();
    void hideDots();
    void catchUp(std::int64_t missedTicks);

    std::int32_t dotPhase_ = 0;
    QtTimer* timer1_ = nullptr;
};

}  // namespace kalorvis
