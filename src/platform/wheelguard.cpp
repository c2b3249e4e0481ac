#include "platform/wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

namespace orv {
namespace {

// A scroll bar that scrolls its scroll area (a panel, a list, a text): the wheel is its own.
bool ScrollsAnArea(const QWidget* w) {
    const auto* bar = qobject_cast<const QScrollBar*>(w);
    if (!bar) return false;
    // The area keeps its bars in small containers of its own, one or two levels down.
    int depth = 0;
    for (const QWidget* p = w->parentWidget(); p && depth < 3; p = p->parentWidget(), ++depth) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            return area->verticalScrollBar() == bar || area->horizontalScrollBar() == bar;
    }
    return false;
}

// The guarded control `w` stands in (itself or what holds it: a spin box's text line, a
// combo box's open list, which is a window of its own).
QWidget* GuardedControlOf(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (IsWheelGuarded(w)) return w;
        if (w->isWindow() && w->windowType() != Qt::Popup) break;
    }
    return nullptr;
}

class WheelGuard : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* obj, QEvent* ev) override {
        switch (ev->type()) {
            case QEvent::Polish:
                if (auto* w = qobject_cast<QWidget*>(obj); w && IsWheelGuarded(w))
                    TakeNoWheelFocus(w);
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (auto* w = qobject_cast<QWidget*>(obj))
                    NotePress(w, static_cast<QMouseEvent*>(ev));
                return false;
            case QEvent::FocusIn: {
                // The focus the user moves (a click, Tab, a shortcut) chooses; the focus a
                // window gives its first control when it opens does not, and the focus
                // that comes back with the window or after a list closes keeps the choice.
                const auto reason = static_cast<QFocusEvent*>(ev)->reason();
                if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                    reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
                    if (auto* w = qobject_cast<QWidget*>(obj)) chosen_ = GuardedControlOf(w);
                return false;
            }
            case QEvent::Wheel: {
                auto* w = qobject_cast<QWidget*>(obj);
                if (!w || !IsWheelGuarded(w) || Chosen(w)) return false;
                PassOn(w, static_cast<QWheelEvent*>(ev));
                return true;
            }
            default:
                return false;
        }
    }

  private:
    // A wheel turn over a control never gives it the focus (and with it the wheel).
    static void TakeNoWheelFocus(QWidget* w) {
        if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    }

    // Each click is a new choice: it arms the control pressed, or none (a click on the
    // panel beside a spin box leaves it the focus, but not the wheel). A press the widget
    // under the pointer did not take goes on to its parents (the same press, at the same
    // moment and place), which must not undo the choice.
    void NotePress(QWidget* w, const QMouseEvent* ev) {
        const bool passedOn = lastPressAt_ == ev->globalPosition() &&
                              lastPressTime_ == ev->timestamp() && lastReceiver_ &&
                              w->isAncestorOf(lastReceiver_);
        lastReceiver_ = w;
        lastPressAt_ = ev->globalPosition();
        lastPressTime_ = ev->timestamp();
        if (!passedOn) chosen_ = GuardedControlOf(w);
    }

    // The user's last click, or the last move of the focus by the user, went to `w`, and
    // it holds the focus still.
    bool Chosen(QWidget* w) const {
        if (chosen_ != w) return false;
        const QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == w || w->isAncestorOf(focus))) return true;
        // A control a click gives no focus (a scroll bar, a row of tabs) is chosen by the
        // click alone.
        return !(w->focusPolicy() & Qt::ClickFocus);
    }

    // Delivers the turn to what holds `w`, from the nearest up, until one takes it (the
    // panel's scroll area), as it would have gone on had `w` not wanted it.
    static void PassOn(QWidget* w, QWheelEvent* ev) {
        QPointF pos = ev->position();
        for (QWidget* p = w; !p->isWindow() && p->parentWidget();) {
            pos += p->pos();
            p = p->parentWidget();
            QWheelEvent passed(pos, ev->globalPosition(), ev->pixelDelta(), ev->angleDelta(),
                               ev->buttons(), ev->modifiers(), ev->phase(), ev->inverted(),
                               ev->source(), ev->pointingDevice());
            passed.setTimestamp(ev->timestamp());
            passed.setAccepted(true);
            if (QApplication::sendEvent(p, &passed) && passed.isAccepted()) break;
            if (p->testAttribute(Qt::WA_NoMousePropagation)) break;
        }
        // Passed on already: the turn goes no further from the control.
        ev->accept();
    }

    QPointer<QWidget> chosen_;        // the control the user last clicked or moved the focus to
    QPointer<QWidget> lastReceiver_;  // where the last press (or its passing on) went
    QPointF lastPressAt_;
    quint64 lastPressTime_ = 0;
};

}  // namespace

bool IsWheelGuarded(const QWidget* w) {
    if (!w) return false;
    // A row of tabs turns to the next tab under the wheel, and the panel stops scrolling.
    if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QTabBar*>(w))
        return true;
    return qobject_cast<const QAbstractSlider*>(w) && !ScrollsAnArea(w);
}

void InstallWheelGuard() {
    static QPointer<WheelGuard> guard;
    if (guard) return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

}  // namespace orv
