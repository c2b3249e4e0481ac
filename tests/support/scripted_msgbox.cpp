/*
 * Puts its own answerer in place of the message-box handler for as long as the object lives, and
 * puts the previous handler back when it is destroyed. Each prompt shown is recorded first, then
 * checked against the front of a queue of expected steps and answered from it. Steps are used
 * strictly in order, so Expect calls must come in the order the prompts will appear, and steps
 * still queued at destruction are reported as failures.
 */
#include "support/scripted_msgbox.h"

#include <gtest/gtest.h>

namespace orv::test {

ScriptedMsgBox::ScriptedMsgBox() {
    // The handler captures this, so the object has to outlive every prompt shown while it is
    // installed.
    previous_ = SetMsgBoxHandler([this](const std::string& t, MsgButtons b, const std::string& ti) {
        return Answer(t, b, ti);
    });
}

ScriptedMsgBox::~ScriptedMsgBox() {
    SetMsgBoxHandler(std::move(previous_));
    for (const auto& s : expected_)
        ADD_FAILURE() << "Expected prompt never shown: \"" << s.text << "\"";
}

ScriptedMsgBox& ScriptedMsgBox::Expect(std::string textContains, MsgResult answer,
                                       std::string title, std::function<void()> action) {
    expected_.push_back({std::move(textContains), std::move(title), answer, std::move(action)});
    return *this;
}

ScriptedMsgBox& ScriptedMsgBox::AllowAny() {
    allowAny_ = true;
    return *this;
}

MsgResult ScriptedMsgBox::Answer(const std::string& text, MsgButtons buttons,
                                 const std::string& title) {
    shown_.push_back({text, title, buttons});
    // With the queue empty, an OKCancel prompt gets Cancel and any other prompt gets OK; AllowAny
    // only stops the failure from being reported.
    if (expected_.empty()) {
        if (!allowAny_) ADD_FAILURE() << "Unexpected prompt [" << title << "]: \"" << text << "\"";
        return buttons == MsgButtons::OKCancel ? MsgResult::Cancel : MsgResult::OK;
    }
    // The step leaves the queue before its checks, so a mismatch cannot make the next prompt match
    // the same step again.
    Step s = std::move(expected_.front());
    expected_.pop_front();
    EXPECT_NE(text.find(s.text), std::string::npos)
        << "Prompt text \"" << text << "\" does not contain \"" << s.text << "\"";
    if (!s.title.empty()) {
        EXPECT_EQ(title, s.title) << "for prompt \"" << text << "\"";
    }
    // The action runs before the answer is returned, so a file it writes is already there when the
    // code under test acts on OK.
    if (s.action) s.action();
    return s.answer;
}

}  // namespace orv::test
