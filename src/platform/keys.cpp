/*
 * Parses keystroke text into KeyStroke values and delivers them as synthetic key events to this
 * program's own windows; it also activates those windows by title or process id. ParseSendKeys
 * hands the text to ParseRange, which builds each stroke with CharStroke or NamedStroke and
 * recurses into parenthesised groups. SendKeys either delivers the strokes in a loop that
 * processes events after each key, or queues them for PumpOne to deliver one per event-loop turn.
 * Deliver asks KeyTargetWindow for a window before every key, and that choice rests on History,
 * which NoteActive fills from the focus signal and from Activate.
 */
#include "platform/keys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <stdexcept>

#include "platform/core/events.h"

namespace orv {
namespace {

// Windows in the order they became active, the latest last. When the latest closes
// (a dialog), the keys go back to the window active before it, as on a desktop.
std::vector<QPointer<QWidget>>& History() {
    static std::vector<QPointer<QWidget>> h;
    return h;
}
// Moves `w` to the end of History after dropping destroyed windows and any earlier entry for `w`,
// so each window appears once; past 32 entries the oldest is dropped.
void NoteActive(QWidget* w) {
    auto& h = History();
    std::erase_if(h, [w](const QPointer<QWidget>& p) { return p.isNull() || p == w; });
    h.emplace_back(w);
    if (h.size() > 32) h.erase(h.begin());
}
QPointer<QWidget>& PidWindow() {
    static QPointer<QWidget> w;
    return w;
}

bool IsUsableWindow(const QWidget* w) {
    if (!w || !w->isWindow() || !w->isVisible()) return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

QWidget* FirstVisibleWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsUsableWindow(w)) return w;
    return nullptr;
}

QWidget* LastActive() {
    return RecentWindow([](const QWidget*) { return true; });
}

// Records the window in History at once rather than waiting for the focus signal, so
// KeyTargetWindow picks it even before the window system reports the change.
void Activate(QWidget* w) {
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
    NoteActive(w);
}

// --- keystroke text -------------------------------------------------------------

[[noreturn]] void Malformed(const QString& keys, const QString& why) {
    throw std::invalid_argument(("Keystroke text \"" + keys + "\": " + why).toStdString());
}

// For 'a' the key is Qt::Key_A with text "a"; 'A' or "+a" adds Shift and gives text "A"; "^a"
// gives Ctrl and Qt::Key_A with no text.
KeyStroke CharStroke(QChar c, Qt::KeyboardModifiers mods) {
    KeyStroke k;
    k.modifiers = mods;
    if (c == u'\n' || c == u'\r') {
        k.key = Qt::Key_Return;
        k.text = QStringLiteral("\r");
    } else if (c == u'\t') {
        k.key = Qt::Key_Tab;
        k.text = QStringLiteral("\t");
    } else {
        if (c.isUpper()) k.modifiers |= Qt::ShiftModifier;
        // Qt's key codes for printable characters are the upper-case code points.
        k.key = int(c.toUpper().unicode());
        k.text = (k.modifiers & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c);
    }
    // A Ctrl or Alt combination is a command, not typed text.
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) k.text.clear();
    return k;
}

struct NamedKey {
    const char* name;
    int key;
    const char* text;
};
constexpr NamedKey kNamedKeys[] = {
    {"BACKSPACE", Qt::Key_Backspace, "\b"},
    {"BS", Qt::Key_Backspace, "\b"},
    {"BKSP", Qt::Key_Backspace, "\b"},
    {"BREAK", Qt::Key_Pause, ""},
    {"CAPSLOCK", Qt::Key_CapsLock, ""},
    {"DELETE", Qt::Key_Delete, ""},
    {"DEL", Qt::Key_Delete, ""},
    {"DOWN", Qt::Key_Down, ""},
    {"END", Qt::Key_End, ""},
    {"ENTER", Qt::Key_Return, "\r"},
    {"ESC", Qt::Key_Escape, "\x1b"},
    {"HELP", Qt::Key_Help, ""},
    {"HOME", Qt::Key_Home, ""},
    {"INSERT", Qt::Key_Insert, ""},
    {"INS", Qt::Key_Insert, ""},
    {"LEFT", Qt::Key_Left, ""},
    {"NUMLOCK", Qt::Key_NumLock, ""},
    {"PGDN", Qt::Key_PageDown, ""},
    {"PGUP", Qt::Key_PageUp, ""},
    {"PRTSC", Qt::Key_Print, ""},
    {"RIGHT", Qt::Key_Right, ""},
    {"SCROLLLOCK", Qt::Key_ScrollLock, ""},
    {"TAB", Qt::Key_Tab, "\t"},
    {"UP", Qt::Key_Up, ""},
    {"ADD", Qt::Key_Plus, "+"},
    {"SUBTRACT", Qt::Key_Minus, "-"},
    {"MULTIPLY", Qt::Key_Asterisk, "*"},
    {"DIVIDE", Qt::Key_Slash, "/"},
};

// Names are upper-cased before lookup, so {enter} equals {ENTER}. False leaves `out` untouched so
// that ParseRange can report the unknown name.
bool NamedStroke(const QString& name, Qt::KeyboardModifiers mods, KeyStroke& out) {
    const QString upper = name.toUpper();
    for (const NamedKey& n : kNamedKeys)
        if (upper == QLatin1String(n.name)) {
            out = KeyStroke{n.key, mods, QString::fromLatin1(n.text)};
            if (mods & (Qt::ControlModifier | Qt::AltModifier)) out.text.clear();
            return true;
        }
    if (upper.size() >= 2 && upper[0] == u'F') {
        bool ok = false;
        const int f = upper.mid(1).toInt(&ok);
        // Accepts only F1 to F16 without leading zeros: "F04" fails the round trip through
        // QString::number, and "F17" is out of range.
        if (ok && f >= 1 && f <= 16 && upper.mid(1) == QString::number(f)) {
            out = KeyStroke{Qt::Key_F1 + f - 1, mods, {}};
            return true;
        }
    }
    return false;
}

// Parses keys[begin, end) with the modifiers of an enclosing group.
void ParseRange(const QString& keys, qsizetype begin, qsizetype end, Qt::KeyboardModifiers outer,
                std::vector<KeyStroke>& out) {
    // `mods` holds the signs for the next key or group only and falls back to `outer` after each
    // one: in "+(ab)c" both a and b are shifted, but c is not.
    Qt::KeyboardModifiers mods = outer;
    qsizetype i = begin;
    while (i < end) {
        const QChar c = keys[i];
        if (c == u'+' || c == u'^' || c == u'%') {
            mods |=
                c == u'+' ? Qt::ShiftModifier : (c == u'^' ? Qt::ControlModifier : Qt::AltModifier);
            if (++i >= end) Malformed(keys, "a Shift, Ctrl or Alt sign has no key after it");
            continue;
        }
        if (c == u'(') {
            // The group ends at the matching parenthesis; braces inside are literals.
            qsizetype j = i + 1;
            int level = 1;
            while (j < end && level > 0) {
                if (keys[j] == u'{') {
                    // A brace inside a group is skipped as a whole, starting two characters on, so
                    // "{)}" or "{}}" leaves the nesting level unchanged.
                    const qsizetype close = keys.indexOf(u'}', j + 2);
                    if (close < 0 || close >= end) Malformed(keys, "a brace is not closed");
                    j = close + 1;
                    continue;
                }
                if (keys[j] == u'(') ++level;
                if (keys[j] == u')') --level;
                ++j;
            }
            if (level > 0) Malformed(keys, "a parenthesis is not closed");
            // j is one past the closing parenthesis, so the contents run from i+1 to j-1. The
            // signs gathered so far become the group's outer modifiers.
            ParseRange(keys, i + 1, j - 1, mods, out);
            mods = outer;
            i = j;
            continue;
        }
        if (c == u')') Malformed(keys, "a closing parenthesis has no opening one");
        if (c == u'}') Malformed(keys, "a closing brace has no opening one");
        if (c == u'{') {
            // "{}}" is a literal closing brace; otherwise the text up to the next '}'.
            const qsizetype close = keys.indexOf(u'}', i + 2);
            if (close < 0 || close >= end) Malformed(keys, "a brace is not closed");
            QString inner = keys.mid(i + 1, close - i - 1);
            int repeat = 1;
            // A number after the last space is a repeat count: "{LEFT 3}" gives three LEFT strokes
            // and "{a 0}" gives none. A leading space or a word that is not a non-negative number
            // leaves the text whole.
            const qsizetype space = inner.lastIndexOf(u' ');
            if (space > 0) {
                bool ok = false;
                const int n = inner.mid(space + 1).toInt(&ok);
                if (ok && n >= 0) {
                    repeat = n;
                    inner.truncate(space);
                }
            }
            KeyStroke k;
            // A single character in braces is taken literally, which is how {+} and the other
            // reserved signs are typed.
            if (inner.size() == 1)
                k = CharStroke(inner[0], mods);
            else if (!NamedStroke(inner, mods, k))
                Malformed(keys, "unknown key name {" + inner + "}");
            for (int r = 0; r < repeat; ++r)
                out.push_back(k);
            mods = outer;
            i = close + 1;
            continue;
        }
        if (c == u'~') {
            KeyStroke enter;
            NamedStroke(QStringLiteral("ENTER"), mods, enter);
            out.push_back(enter);
        } else {
            out.push_back(CharStroke(c, mods));
        }
        mods = outer;
        ++i;
    }
}

// --- delivery -------------------------------------------------------------------

std::deque<KeyStroke>& Queue() {
    static std::deque<KeyStroke> q;
    return q;
}
bool g_pumpScheduled = false;

// Keys go to the focus widget, or to the window itself when that widget is hidden, disabled or in
// another window. Returns false only when there is no window; whether the widget used the key is
// not reported.
bool Deliver(const KeyStroke& k) {
    QWidget* win = KeyTargetWindow();
    if (!win) return false;
    QWidget* target = win->focusWidget();
    if (!target || !target->isVisible() || !target->isEnabled() || target->window() != win)
        target = win;
    // The press may delete the target; the guard then reads null and the release is skipped.
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
    QApplication::sendEvent(target, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QApplication::sendEvent(guard, &release);
    }
    return true;
}

void PumpOne() {
    // Cleared first so that a SendKeys call made while this key is handled can schedule the pump
    // again.
    g_pumpScheduled = false;
    if (Queue().empty()) return;
    const KeyStroke k = Queue().front();
    Queue().pop_front();
    // The next key is scheduled before this one is delivered: a key that opens a
    // dialog with its own event loop still sees the following keys arrive there.
    if (!Queue().empty()) {
        g_pumpScheduled = true;
        QTimer::singleShot(0, qApp, PumpOne);
    }
    Deliver(k);
}

}  // namespace

std::vector<KeyStroke> ParseSendKeys(const QString& keys) {
    std::vector<KeyStroke> out;
    ParseRange(keys, 0, keys.size(), Qt::NoModifier, out);
    return out;
}

// "a+b(1)" becomes "a{+}b{(}1{)}", which ParseSendKeys reads back one literal character at a time.
QString EscapeSendKeys(const QString& literal) {
    static const QString reserved = QStringLiteral("+^%~(){}[]");
    QString out;
    out.reserve(literal.size() + 8);
    for (const QChar c : literal) {
        if (reserved.contains(c)) {
            out += u'{';
            out += c;
            out += u'}';
        } else {
            out += c;
        }
    }
    return out;
}

QWidget* RecentWindow(const std::function<bool(const QWidget*)>& accept) {
    const auto& h = History();
    for (auto it = h.rbegin(); it != h.rend(); ++it)
        if (IsUsableWindow(*it) && accept(*it)) return *it;
    return nullptr;
}

// If an application-modal dialog is open, it gets the keys. A window-modal dialog gets them only
// when one of its ancestors lies in the chosen window; otherwise that window keeps them.
QWidget* KeyTargetWindow() {
    QWidget* w = LastActive();
    if (!w && IsUsableWindow(QApplication::activeWindow())) w = QApplication::activeWindow();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != w && IsUsableWindow(modal)) {
        if (!w || modal->windowModality() == Qt::ApplicationModal) return modal;
        // A window-modal dialog takes the keys of the window it blocks.
        for (QWidget* p = modal->parentWidget(); p; p = p->parentWidget())
            if (p->window() == w) return modal;
    }
    return w;
}

// An exact title match wins at once; otherwise the first prefix match in topLevelWidgets order is
// used.
bool AppActivate(const QString& title) {
    if (title.isEmpty()) return false;
    QWidget* prefix = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!IsUsableWindow(w)) continue;
        const QString t = QString(w->windowTitle()).remove(QStringLiteral("[*]"));
        if (t.compare(title, Qt::CaseInsensitive) == 0) {
            Activate(w);
            return true;
        }
        if (!prefix && t.startsWith(title, Qt::CaseInsensitive)) prefix = w;
    }
    if (!prefix) return false;
    Activate(prefix);
    return true;
}

// Falls through the stored window, the latest active one, Qt's active window and the first usable
// top-level window, until one is usable.
bool AppActivateByPid(qint64 pid) {
    if (pid != QCoreApplication::applicationPid()) return false;
    QWidget* w = PidWindow();
    if (!IsUsableWindow(w)) w = LastActive();
    if (!IsUsableWindow(w)) w = QApplication::activeWindow();
    if (!IsUsableWindow(w)) w = FirstVisibleWindow();
    if (!w) return false;
    Activate(w);
    return true;
}

void SetPidWindow(QWidget* window) {
    PidWindow() = window;
}

// Parsing comes first, so a malformed text throws even with no window. A text that yields no
// strokes, such as "{a 0}", returns true without looking for a window.
bool SendKeys(const QString& keys, bool wait) {
    const std::vector<KeyStroke> strokes = ParseSendKeys(keys);
    if (strokes.empty()) return true;
    if (!KeyTargetWindow()) return false;
    Queue().insert(Queue().end(), strokes.begin(), strokes.end());
    if (wait) {
        bool all = true;
        while (!Queue().empty()) {
            const KeyStroke k = Queue().front();
            Queue().pop_front();
            // Deliver is evaluated before the &&, so a failed key does not stop the later ones.
            // Processing events after each key lets a dialog opened by one key receive the next.
            all = Deliver(k) && all;
            NestedEventScope nested;
            QCoreApplication::processEvents();
        }
        return all;
    }
    // Keys are appended to the queue shared with earlier calls; a pump that is already scheduled
    // will reach them as well.
    if (!g_pumpScheduled) {
        g_pumpScheduled = true;
        QTimer::singleShot(0, qApp, PumpOne);
    }
    return true;
}

// Connects only once. Before the application object exists it does nothing, so a later call can
// still install it. Each focus change is mapped back to its top-level widget and recorded in
// History.
void InstallKeyTracking() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* win) {
        if (!win) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == win) {
                NoteActive(w);
                return;
            }
    });
}

}  // namespace orv
