#pragma once

#include <functional>

namespace kalorvis {

// Hands work from a background thread to the user-interface thread. The Qt
// program posts to its event loop; tests may run the task on a thread of
// their own or queue it and run it by hand.
class UiDispatcher {
  public:
    virtual ~UiDispatcher() = default;
    // Queues task to run on the user-interface thread and returns at once.
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace kalorvis
