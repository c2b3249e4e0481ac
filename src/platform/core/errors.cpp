#include "platform/core/errors.h"

#include "platform/core/cpu.h"
#include "platform/core/memory.h"
#include "platform/core/msgbox.h"
#include "platform/core/progress.h"

namespace orv {

namespace {
// How many handlers are running, one inside the other.
int g_handlerDepth = 0;
struct HandlerDepth {
    HandlerDepth() { ++g_handlerDepth; }
    ~HandlerDepth() { --g_handlerDepth; }
    HandlerDepth(const HandlerDepth&) = delete;
    HandlerDepth& operator=(const HandlerDepth&) = delete;
};
}  // namespace

bool HandlerRunning() {
    return g_handlerDepth > 0;
}

bool RunHandler(const std::string& step, const std::function<void()>& body) {
    // Each step starts with clean vector registers, whatever the event loop ran before.
    ClearUpperVectorState();
    // The memory the step freed goes back to the system when the step the user started
    // ends, however it ends (the grids of a run are kept for reuse only while it runs).
    struct ReleaseAtEnd {
        ~ReleaseAtEnd() {
            if (g_handlerDepth == 0) ReleaseFreedMemory();
        }
    } release;
    const HandlerDepth depth;
    try {
        body();
        return true;
    } catch (const OperationCancelled&) {
        // The user stopped it: nothing to report, but the step did not complete. A stop
        // ends the whole action the user started, so a handler called by another handler
        // passes it on.
        if (g_handlerDepth > 1) throw;
    } catch (const UserError& e) {
        MsgBox(e.what(), MsgButtons::OK, e.title());
    } catch (const std::exception& e) {
        MsgBox(step.empty() ? std::string(e.what()) : step + ": " + e.what(), MsgButtons::OK);
    } catch (...) {
        MsgBox(step + ": an unexpected error ended the step.", MsgButtons::OK);
    }
    return false;
}

}  // namespace orv
