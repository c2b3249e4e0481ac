#include "platform/core/events.h"

#include <chrono>

namespace orv {
namespace {
std::function<void()>& Pump() {
    static std::function<void()> p;
    return p;
}
bool g_abort = false;
}  // namespace

void DoEvents() {
    if (Pump()) Pump()();
}
void SetEventPump(std::function<void()> pump) {
    Pump() = std::move(pump);
}
bool AbortRequested() {
    return g_abort;
}
void SetAbortRequested(bool on) {
    g_abort = on;
}

void PauseFor(double seconds) {
    // A monotonic clock: the pause ends correctly even when the day changes during it.
    const auto start = std::chrono::steady_clock::now();
    const auto length = std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() - start < length)
        DoEvents();
}

}  // namespace orv
