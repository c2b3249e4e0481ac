#pragma once
// Synthetic mouse input for window tests: clicks and wheel turns delivered to a widget
// as the windowing system would deliver them.
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace orv::test {

inline void Click(QWidget* w, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF global = w->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

inline void MoveTo(QWidget* w, QPointF pos, Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

inline void Drag(QWidget* w, QPointF from, QPointF to, Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    MoveTo(w, to, button);
    QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// `notches` wheel steps away from the user (positive: zoom in).
inline void Wheel(QWidget* w, QPointF pos, int notches) {
    QWheelEvent ev(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &ev);
}

}  // namespace orv::test
