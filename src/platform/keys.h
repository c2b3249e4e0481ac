#pragma once
// Keystrokes and window activation, delivered only to windows of this program.
// The keystroke text uses the classic syntax: "%" Alt, "^" Ctrl, "+" Shift for the
// next key or a group in parentheses ("+(ab)"), "~" Enter, named keys in braces
// ("{TAB}", "{ENTER}", "{F4}", "{LEFT 3}" repeats), and reserved characters
// as literals in braces ("{+}", "{%}", "{^}", "{~}", "{(}", "{)}", "{{}", "{}}",
// "{[}", "{]}"). Nothing is ever sent to another application.
#include <QKeyEvent>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace orv {

// Activates the visible top-level window of this program whose title equals
// `title`, or failing that begins with it (letter case ignored). False when none
// does or the title is empty.
bool AppActivate(const QString& title);
// Activates this program's main window when `pid` is this program's process id;
// any other process id returns false.
bool AppActivateByPid(qint64 pid);
// The window AppActivateByPid activates for this program (default: the window that
// last became active, else the first visible top-level window).
void SetPidWindow(QWidget* window);

// The window keystrokes go to: the one last activated by AppActivate or by the
// user, else the application's active window. A modal dialog open over it (or an
// application-modal one) takes the keys instead, as it would have the focus.
QWidget* KeyTargetWindow();

// The visible window of this program that became active most recently among those
// `accept` takes; nullptr when there is none.
QWidget* RecentWindow(const std::function<bool(const QWidget*)>& accept);

// One keystroke after parsing.
struct KeyStroke {
    int key = 0;  // Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;  // the character typed, if any
    bool operator==(const KeyStroke&) const = default;
};

// Parses the keystroke text; throws std::invalid_argument naming the fault
// (an unclosed brace or parenthesis, an unknown key name).
std::vector<KeyStroke> ParseSendKeys(const QString& keys);

// Sends the keystrokes, each as a press and a release, to the focus widget of
// KeyTargetWindow() (looked up again for every key, so keys typed after one that
// opens a dialog go into that dialog). With `wait` the keys are delivered before the
// call returns and the events they cause are processed; without it they are
// delivered from the event loop. Returns false when there was no window to take them
// (the keys are dropped). Throws std::invalid_argument for a malformed text.
bool SendKeys(const QString& keys, bool wait = true);

// `literal` with every reserved character enclosed in braces, so that a path holding
// "+", "%", "^", "~", "(", ")", "{", "}", "[" or "]" is typed unchanged.
QString EscapeSendKeys(const QString& literal);

// Starts following which window the user activates (called by InstallQtPlatform).
void InstallKeyTracking();

}  // namespace orv
