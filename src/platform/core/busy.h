#pragma once
// The hourglass pointer while a step runs; the normal pointer comes back on every way out.
#include <functional>

namespace orv {

class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    // Shows the normal pointer early (before a message about missing input).
    void Restore();

  private:
    bool active_ = true;
};

// Hooks the Qt layer installs: show / hide the busy pointer.
void SetBusyCursorHooks(std::function<void()> show, std::function<void()> hide);
// Nesting depth of live guards (tests check it returns to 0).
int BusyCursorDepth();

}  // namespace orv
