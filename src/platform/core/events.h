#pragma once
// Event pump and the Esc abort flag, as hooks the Qt layer fills in.
#include <functional>

namespace orv {

// Lets pending window events run (repaints, clicks). A no-op until a pump is installed.
void DoEvents();
void SetEventPump(std::function<void()> pump);

// While a handler waits for the user (a message box, a modal dialog, DoEvents), other
// handlers run nested inside it: a menu item may unload the very window whose handler
// waits. Every such wait is marked with this scope, so that no window is deleted while
// one is open; deletions wait for the outermost one to end.
class NestedEventScope {
  public:
    NestedEventScope();
    ~NestedEventScope();
    NestedEventScope(const NestedEventScope&) = delete;
    NestedEventScope& operator=(const NestedEventScope&) = delete;
};
// How many nested event scopes are open (0: no handler is waiting).
int NestedEventDepth();
// Calls fn when the outermost nested event scope ends, still inside the handler that
// opened it (so fn must only schedule work), or at once when none is open.
void WhenNestedEventsEnd(std::function<void()> fn);

// Set by the Esc key in windows that run long loops over teeth; cleared by the loop.
bool AbortRequested();
void SetAbortRequested(bool on);

// Waits `seconds` while the event pump runs (robust against the clock passing midnight).
void PauseFor(double seconds);

}  // namespace orv
