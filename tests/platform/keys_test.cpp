/*
 * Tests how key text is turned into keystrokes and sent to this program's own windows.
 * ParseSendKeys turns text into KeyStroke values (key, modifiers, text), and refuses malformed
 * text with std::invalid_argument. EscapeSendKeys quotes a literal so that parsing it types the
 * literal back unchanged. AppActivate or AppActivateByPid must pick a visible window first;
 * SendKeys then delivers to KeyTargetWindow, which follows a dialog the keys open. Hidden windows
 * are never chosen, and with waiting off the keys come later through the event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/keys.h"

using orv::KeyStroke;

namespace {

// A window that records the keys it receives.
class KeyRecorder : public QWidget {
  public:
    // Strong focus lets this bare widget take keyboard focus, so the key events sent to it reach
    // keyPressEvent.
    explicit KeyRecorder(const QString& title) {
        setWindowTitle(title);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Presses are kept in arrival order. Releases are only counted, so a test can check that each
    // press was followed by its release.
    std::vector<KeyStroke> pressed;
    int released = 0;
    // Keys with empty text, such as Alt+F or Left, add nothing here, so "%fs" contributes only
    // "s".
    QString Typed() const {
        QString s;
        for (const auto& k : pressed)
            s += k.text;
        return s;
    }

  protected:
    // Each press is stored as a KeyStroke so it compares directly with what ParseSendKeys returns.
    void keyPressEvent(QKeyEvent* e) override {
        pressed.push_back({e->key(), e->modifiers(), e->text()});
    }
    void keyReleaseEvent(QKeyEvent*) override { ++released; }
};

constexpr auto Alt = Qt::AltModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto None = Qt::NoModifier;

// Every expected text in these tests is ASCII, so reading it as Latin-1 is exact.
KeyStroke K(int key, Qt::KeyboardModifiers m, const char* text) {
    return {key, m, QString::fromLatin1(text)};
}

// Prints strokes for failure messages; K(Qt::Key_Y, Shift, "Y") shows as "[89 m33554432 'Y']",
// because Key_Y is 0x59 and ShiftModifier is 0x02000000.
std::string Show(const std::vector<KeyStroke>& v) {
    std::string s;
    for (const auto& k : v)
        s += "[" + std::to_string(k.key) + " m" + std::to_string(int(k.modifiers)) + " '" +
             k.text.toStdString() + "']";
    return s;
}

}  // namespace

// A letter under Alt or Ctrl carries empty text, while Shift gives the uppercase text. Braces
// quote a special character or name a key, with an optional repeat count. Parentheses spread one
// modifier over several keys.
TEST(SendKeysText, ParsesTheClassicSyntax) {
    const struct {
        const char* keys;
        std::vector<KeyStroke> strokes;
    } cases[] = {
        {"%fs", {K(Qt::Key_F, Alt, ""), K(Qt::Key_S, None, "s")}},
        {"%fc", {K(Qt::Key_F, Alt, ""), K(Qt::Key_C, None, "c")}},
        {"%{TAB}", {K(Qt::Key_Tab, Alt, "")}},
        {"~", {K(Qt::Key_Return, None, "\r")}},
        {"{enter}", {K(Qt::Key_Return, None, "\r")}},
        {"y", {K(Qt::Key_Y, None, "y")}},
        {"Y", {K(Qt::Key_Y, Shift, "Y")}},
        {"+a", {K(Qt::Key_A, Shift, "A")}},
        {"^s", {K(Qt::Key_S, Ctrl, "")}},
        {"^+s", {K(Qt::Key_S, Ctrl | Shift, "")}},
        {"+(ab)c", {K(Qt::Key_A, Shift, "A"), K(Qt::Key_B, Shift, "B"), K(Qt::Key_C, None, "c")}},
        {"{LEFT 3}",
         {K(Qt::Key_Left, None, ""), K(Qt::Key_Left, None, ""), K(Qt::Key_Left, None, "")}},
        {"{x 2}", {K(Qt::Key_X, None, "x"), K(Qt::Key_X, None, "x")}},
        {"{F4}%{F4}", {K(Qt::Key_F4, None, ""), K(Qt::Key_F4, Alt, "")}},
        {"{+}{%}{^}{~}",
         {K('+', None, "+"), K('%', None, "%"), K('^', None, "^"), K('~', None, "~")}},
        {"{(}{)}{{}{}}{[}{]}",
         {K('(', None, "("), K(')', None, ")"), K('{', None, "{"), K('}', None, "}"),
          K('[', None, "["), K(']', None, "]")}},
        {"^({+})", {K('+', Ctrl, "")}},
        {"1 .",
         {K(Qt::Key_1, None, "1"), K(Qt::Key_Space, None, " "), K(Qt::Key_Period, None, ".")}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto got = orv::ParseSendKeys(QString::fromLatin1(c.keys));
        EXPECT_EQ(got, c.strokes) << c.keys << " gave " << Show(got);
    }
}

// The bad texts cover unclosed or empty braces, unknown key names, unbalanced parentheses and a
// modifier with no key after it. Each one must be refused.
TEST(SendKeysText, MalformedTextIsRefusedWithItsFault) {
    for (const char* bad :
         {"{", "{TAB", "{NOSUCHKEY}", "(ab", "ab)", "%", "x+", "}", "{F17}", "{}"}) {
        try {
            orv::ParseSendKeys(QString::fromLatin1(bad));
            ADD_FAILURE() << bad << " should be refused";
        } catch (const std::invalid_argument& e) {
            // The message must contain the refused text itself, so the user can see which input
            // failed.
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

// The literals hold every special character, backslashes and non-Latin letters. These are read as
// UTF-8 so the umlaut survives.
TEST(SendKeysText, EscapedTextArrivesUnchanged) {
    for (const char* literal : {"C:\\data\\Report1.txt", "/home/r+d/100%/tooth^2~(a){b}[c].txt",
                                "plain", "+%^~(){}[]", "Zähne (Ober+Unter)\\Report.txt"}) {
        const QString s = QString::fromUtf8(literal);
        const auto strokes = orv::ParseSendKeys(orv::EscapeSendKeys(s));
        QString typed;
        for (const auto& k : strokes) {
            typed += k.text;
            // Shift is allowed, because an uppercase letter such as "Y" parses with Shift.
            EXPECT_FALSE(k.modifiers & (Qt::ControlModifier | Qt::AltModifier)) << literal;
        }
        EXPECT_EQ(typed, s) << literal;
    }
}

TEST(SendKeys, GoesToTheActivatedWindowOfThisProgramOnly) {
    // Both titles are shown, but only the one that AppActivate matches should receive keys.
    KeyRecorder report("Surfer - Report1"), other("The Orvelin");
    other.show();
    report.show();

    // A title that no window has, an empty title, another process id and pid 0 are all refused.
    EXPECT_FALSE(orv::AppActivate("Kelvora"));
    EXPECT_FALSE(orv::AppActivate(""));
    EXPECT_FALSE(orv::AppActivateByPid(QCoreApplication::applicationPid() + 1));
    EXPECT_FALSE(orv::AppActivateByPid(0));

    ASSERT_TRUE(orv::AppActivate("surfer - "));  // the title's beginning, any letter case
    EXPECT_EQ(orv::KeyTargetWindow(), &report);

    const QString path = "/data/teeth+molars/100%/Report1.txt";
    ASSERT_TRUE(orv::SendKeys("%fs"));
    ASSERT_TRUE(orv::SendKeys(orv::EscapeSendKeys(path)));
    ASSERT_TRUE(orv::SendKeys("~"));
    // The "%fs" keys, the path and the Enter give at least three presses.
    ASSERT_GE(report.pressed.size(), 3u);
    EXPECT_EQ(report.pressed[0], K(Qt::Key_F, Alt, ""));
    EXPECT_EQ(report.pressed[1], K(Qt::Key_S, None, "s"));
    EXPECT_EQ(report.pressed.back(), K(Qt::Key_Return, None, "\r"));
    const QString typed = report.Typed();
    // Character 0 is the "s" from "%fs", because Alt+F typed nothing; the path follows it.
    EXPECT_EQ(typed.mid(1, path.size()), path);
    EXPECT_EQ(report.released, int(report.pressed.size()));
    EXPECT_TRUE(other.pressed.empty());

    // An exact title wins over a window whose title merely begins with it.
    KeyRecorder surfer("Surfer");
    surfer.show();
    // Both "Surfer" and "Surfer - Report1" begin with "Surfer", yet the exact title is chosen.
    ASSERT_TRUE(orv::AppActivate("Surfer"));
    EXPECT_EQ(orv::KeyTargetWindow(), &surfer);

    // By process id: only this program's, and then its chosen window.
    orv::SetPidWindow(&report);
    ASSERT_TRUE(orv::AppActivateByPid(QCoreApplication::applicationPid()));
    EXPECT_EQ(orv::KeyTargetWindow(), &report);
    orv::SetPidWindow(nullptr);

    // A hidden window cannot be activated or take keys.
    report.hide();
    surfer.hide();
    // With report and surfer hidden, no visible title begins with "Surfer - ", so activation
    // fails.
    EXPECT_FALSE(orv::AppActivate("Surfer - "));
    other.hide();
    // Once every window is hidden, there is no target, so both SendKeys and the pid route fail.
    EXPECT_EQ(orv::KeyTargetWindow(), nullptr);
    EXPECT_FALSE(orv::SendKeys("y"));
    EXPECT_FALSE(orv::AppActivateByPid(QCoreApplication::applicationPid()));
}

TEST(SendKeys, TypesIntoTheFocusedFieldAndADialogItOpens) {
    // A window that opens a save dialog on Alt+F, S (without a nested event loop)
    // and closes on Alt+F, C: the keys that follow go into the dialog's field.
    class ReportWindow : public QWidget {
      public:
        ReportWindow() { setWindowTitle("Surfer - Report"); }
        QDialog* dialog = nullptr;
        QLineEdit* name = nullptr;
        bool fileMenu = false, closed = false;
        QString saved;

      protected:
        // Alt+F arms the file menu, and the next key picks S (save) or C (close). Any key disarms
        // it, because fileMenu is cleared at the end.
        void keyPressEvent(QKeyEvent* e) override {
            if (e->key() == Qt::Key_F && (e->modifiers() & Qt::AltModifier)) {
                fileMenu = true;
                return;
            }
            if (fileMenu && e->key() == Qt::Key_S) {
                dialog = new QDialog(this);
                name = new QLineEdit(dialog);
                auto* ok = new QPushButton("Save", dialog);
                ok->setDefault(true);
                auto* lay = new QVBoxLayout(dialog);
                lay->addWidget(name);
                lay->addWidget(ok);
                QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
                QObject::connect(dialog, &QDialog::accepted, this,
                                 [this] { saved = name->text(); });
                name->setFocus();
                // open() shows the dialog window-modal and returns at once, so SendKeys finishes
                // and the test goes on while the dialog is up.
                dialog->open();
            }
            if (fileMenu && e->key() == Qt::Key_C) closed = true;
            fileMenu = false;
        }
    } win;
    win.show();
    ASSERT_TRUE(orv::AppActivate("Surfer - "));
    const QString path = "/tmp/a+b/Report1.txt";
    orv::SendKeys("%fs");
    ASSERT_NE(win.dialog, nullptr);
    // The dialog that the keys opened becomes the target, so the path goes into its focused field.
    EXPECT_EQ(orv::KeyTargetWindow(), win.dialog);
    orv::SendKeys(orv::EscapeSendKeys(path));
    EXPECT_EQ(win.name->text(), path);
    // Enter presses the default Save button, which accepts the dialog and stores the field's text.
    // The target then returns to the window.
    orv::SendKeys("~");
    EXPECT_EQ(win.saved, path);
    EXPECT_FALSE(win.dialog->isVisible());
    EXPECT_EQ(orv::KeyTargetWindow(), &win);
    orv::SendKeys("%fc");
    EXPECT_TRUE(win.closed);

    // A window with a focused field takes the text there.
    QWidget form;
    form.setWindowTitle("Form");
    auto* field = new QLineEdit(&form);
    field->setFocus();
    form.show();
    ASSERT_TRUE(orv::AppActivate("Form"));
    // "{+}" is a quoted plus, so the field receives "12+3" and no Shift is applied.
    orv::SendKeys("12{+}3");
    EXPECT_EQ(field->text(), "12+3");
}

// When false is passed, SendKeys returns before delivery and the keys are handled later by the
// event loop. The loop is bounded to ten passes.
TEST(SendKeys, WithoutWaitingTheKeysArriveFromTheEventLoop) {
    KeyRecorder w("Worksheet");
    w.show();
    ASSERT_TRUE(orv::AppActivate("Worksheet"));
    ASSERT_TRUE(orv::SendKeys("ab", false));
    ASSERT_TRUE(orv::SendKeys("c", false));
    // Nothing has arrived yet, because no events have been processed since the keys were sent.
    EXPECT_TRUE(w.pressed.empty());
    for (int i = 0; i < 10 && w.pressed.size() < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(w.Typed(), "abc");
}
