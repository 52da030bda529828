#pragma once

#include <QObject>

#include "platform/ui_dispatcher.h"

namespace kalorvis {

// Posts tasks to the Qt event loop of the thread this object lives on.
class QtUiDispatcher final : public QObject, public UiDispatcher {
    Q_OBJECT
  public:
    explicit QtUiDispatcher(QObject* parent = nullptr) : QObject(parent) {}
    void post(std::function<void()> task) override;
};

}  // namespace kalorvis
