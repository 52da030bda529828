#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <set>
#include <string>

#include "app/shared/application_title.h"

namespace kalorvis {

// The standard error box: the error's text (with a full stop added after a
// last character that sorts after "."), the error icon, an OK button and the
// application title as caption. Modal; timers go on while it is open.
class ErrorBox {
  public:
    virtual ~ErrorBox() = default;
    // Shows message and returns once the user has dismissed it.
    virtual void show(const std::string& message) = 0;
};

// The error box as a QMessageBox.
//
// Error boxes do not pile up: while a box is open the timers go on, and a
// failing timer handler (cyclic reading on a dead line fails every 4 s) would
// otherwise stack one box on another for as long as the user is away. While a
// box with a text is open, the same text again opens no second box.
class QtErrorBox final : public ErrorBox {
  public:
    explicit QtErrorBox(const ApplicationTitle& title, QWidget* parent = nullptr)
        : title_(title), parent_(parent) {}

    void show(const std::string& message) override;
    // The window the box belongs to (centred on it while it is shown).
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    // Runs with each box once it is built and about to be shown; tests use it
    // to look at the box and to close it.
    void setShownHook(std::function<void(QMessageBox&)> hook) { shownHook_ = std::move(hook); }
    // Texts of the boxes open right now.
    const std::multiset<std::string>& openTexts() const { return open_; }

  private:
    const ApplicationTitle& title_;
    QPointer<QWidget> parent_;
    std::function<void(QMessageBox&)> shownHook_;
    std::multiset<std::string> open_;
};

}  // namespace kalorvis
