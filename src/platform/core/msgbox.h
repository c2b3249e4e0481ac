#pragma once
// The one message-box service of the program. Plain C++ so that shared procedures
// can report; the Qt layer installs the real dialog, tests a scripted stand-in.
#include <functional>
#include <string>

namespace orv {

inline constexpr const char* kProgramTitle = "The Orvelin";

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgResult { OK, Cancel, Yes, No };

// Shows `text` with `buttons`; an empty title shows the program title.
MsgResult MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                 const std::string& title = {});

// Receives the title already resolved (never empty).
using MsgBoxHandler =
    std::function<MsgResult(const std::string& text, MsgButtons buttons, const std::string& title)>;

// Installs a handler and returns the previous one. With none installed, MsgBox
// writes the text to stderr and answers OK (or Yes).
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);

}  // namespace orv
