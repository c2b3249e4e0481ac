#include "platform/core/errors.h"

#include "platform/core/cpu.h"
#include "platform/core/msgbox.h"

namespace orv {

bool RunHandler(const std::string& step, const std::function<void()>& body) {
    // Each step starts with clean vector registers, whatever the event loop ran before.
    ClearUpperVectorState();
    try {
        body();
        return true;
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
