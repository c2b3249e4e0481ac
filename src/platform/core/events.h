#pragma once
// Event pump and the Esc abort flag, as hooks the Qt layer fills in.
#include <functional>

namespace orv {

// Lets pending window events run (repaints, clicks). A no-op until a pump is installed.
void DoEvents();
void SetEventPump(std::function<void()> pump);

// Set by the Esc key in windows that run long loops over teeth; cleared by the loop.
bool AbortRequested();
void SetAbortRequested(bool on);

// Waits `seconds` while the event pump runs (robust against the clock passing midnight).
void PauseFor(double seconds);

}  // namespace orv
