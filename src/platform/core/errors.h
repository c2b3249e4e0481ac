#pragma once
// The single error policy of every handler: any failure restores the pointer,
// shows one message naming the file or step and what to do, and ends the step.
#include <functional>
#include <stdexcept>
#include <string>

namespace orv {

// A failure the user can act on; `what()` is shown as it stands, under `title`
// (empty: the program title).
class UserError : public std::runtime_error {
  public:
    explicit UserError(const std::string& message, std::string title = {})
        : std::runtime_error(message), title_(std::move(title)) {}
    const std::string& title() const { return title_; }

  private:
    std::string title_;
};

// Runs a handler body. UserError shows its own text; OperationCancelled (the user
// pressed Esc) shows nothing, and in a handler run by another handler goes on to the
// outer one, so that the stop ends the whole action; any other exception shows
// "<step>: <what>" under the program title. Returns false when the body failed.
// Busy-cursor guards inside the body restore the pointer as the stack unwinds.
bool RunHandler(const std::string& step, const std::function<void()>& body);

// True while a handler run by RunHandler has not ended (a message box or a progress
// pump inside it may let other events run).
bool HandlerRunning();

}  // namespace orv
