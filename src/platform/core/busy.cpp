/*
 * Counts live BusyCursor guards, calling the installed show hook on each construction and the hide
 * hook on each restore; active_ lets an early Restore and the destructor decrement only once.
 */
#include "platform/core/busy.h"

namespace orv {
namespace {
std::function<void()> g_show, g_hide;
int g_depth = 0;
}  // namespace

void SetBusyCursorHooks(std::function<void()> show, std::function<void()> hide) {
    g_show = std::move(show);
    g_hide = std::move(hide);
}
int BusyCursorDepth() {
    return g_depth;
}

BusyCursor::BusyCursor() {
    ++g_depth;
    if (g_show) g_show();
}
BusyCursor::~BusyCursor() {
    Restore();
}
void BusyCursor::Restore() {
    if (!active_) return;
    active_ = false;
    --g_depth;
    if (g_hide) g_hide();
}

}  // namespace orv
