#pragma once
// A scripted stand-in for the message-box service: each expected prompt is checked
// (text contains, title equals when given) and answered, optionally after acting as
// the user would (writing digit.dat before pressing OK). An unexpected prompt fails
// the test with its text. Expectations left unanswered fail the test at destruction.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/msgbox.h"

namespace orv::test {

struct ShownMsg {
    std::string text, title;
    MsgButtons buttons;
};

class ScriptedMsgBox {
  public:
    ScriptedMsgBox();
    ~ScriptedMsgBox();
    ScriptedMsgBox& Expect(std::string textContains, MsgResult answer = MsgResult::OK,
                           std::string title = {}, std::function<void()> action = {});
    // Accept any further prompts with OK, recording them (for smoke tests).
    ScriptedMsgBox& AllowAny();
    const std::vector<ShownMsg>& Shown() const { return shown_; }
    size_t Pending() const { return expected_.size(); }

  private:
    struct Step {
        std::string text, title;
        MsgResult answer;
        std::function<void()> action;
    };
    MsgResult Answer(const std::string& text, MsgButtons buttons, const std::string& title);
    std::deque<Step> expected_;
    std::vector<ShownMsg> shown_;
    bool allowAny_ = false;
    MsgBoxHandler previous_;
};

}  // namespace orv::test
