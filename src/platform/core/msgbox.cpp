/*
 * Every prompt goes through one handler kept in a function-local static; while it waits, a
 * NestedEventScope stays open. With no handler, the text goes to stderr and the answer is Yes for
 * the yes/no button sets, OK otherwise.
 */
#include "platform/core/msgbox.h"

#include <iostream>

#include "platform/core/events.h"

namespace orv {
namespace {
MsgBoxHandler& Handler() {
    static MsgBoxHandler h;
    return h;
}
}  // namespace

MsgResult MsgBox(const std::string& text, MsgButtons buttons, const std::string& title) {
    const std::string shownTitle = title.empty() ? std::string(kProgramTitle) : title;
    if (Handler()) {
        // The user may work in other windows while the prompt waits.
        NestedEventScope nested;
        return Handler()(text, buttons, shownTitle);
    }
    std::cerr << "[" << shownTitle << "] " << text << "\n";
    return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgResult::Yes
                                                                              : MsgResult::OK;
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler) {
    // The old handler is moved out before the new one goes in, so a caller can put it back later
    // by passing the returned value.
    MsgBoxHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

}  // namespace orv
