#include "platform/core/events.h"

#include <chrono>
#include <utility>
#include <vector>

namespace orv {
namespace {
std::function<void()>& Pump() {
    static std::function<void()> p;
    return p;
}
bool g_abort = false;
// Per thread: only the windowing thread's scopes say anything about its windows.
thread_local int g_depth = 0;
std::vector<std::function<void()>>& AtNestEnd() {
    thread_local std::vector<std::function<void()>> v;
    return v;
}
}  // namespace

NestedEventScope::NestedEventScope() {
    ++g_depth;
}
NestedEventScope::~NestedEventScope() {
    if (--g_depth > 0) return;
    auto due = std::move(AtNestEnd());
    AtNestEnd().clear();
    for (auto& fn : due)
        fn();
}
int NestedEventDepth() {
    return g_depth;
}
void WhenNestedEventsEnd(std::function<void()> fn) {
    if (g_depth == 0) {
        fn();
        return;
    }
    AtNestEnd().push_back(std::move(fn));
}

void DoEvents() {
    if (!Pump()) return;
    NestedEventScope nested;
    Pump()();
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
