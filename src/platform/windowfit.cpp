#include "platform/windowfit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace orv {
namespace {

QMargins& MeasuredFrame() {
    static QMargins frame;
    return frame;
}

// Windows, dialogs and tool windows: not menus, tool tips and the like, which place
// themselves.
bool IsFittedWindow(const QWidget* w) {
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        break;
    default:
        return false;
    }
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

QRect AvailableArea(const QWidget& w) {
    const QScreen* s = w.screen();
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

// The frame to leave room for: the expected one, or the window's own where the window
// manager has drawn a larger one around it.
QMargins FrameOf(const QWidget& w) {
    const QMargins expected = WindowFrame();
    const QWindow* h = w.windowHandle();
    if (!h) return expected;
    const QMargins own = h->frameMargins();
    return QMargins(std::max(own.left(), expected.left()), std::max(own.top(), expected.top()),
                    std::max(own.right(), expected.right()),
                    std::max(own.bottom(), expected.bottom()));
}

void FitSize(QWidget& w, QSize wanted) {
    const QRect area = AvailableArea(w);
    if (area.isEmpty()) return;
    const QSize size =
        FittedWindowSize(wanted, w.minimumSize(), area, FrameOf(w)).boundedTo(w.maximumSize());
    if (size != w.size()) w.resize(size);
}

// Set on a window from its showing until the window manager's frame around it is known.
constexpr char kFramePending[] = "orvFramePending";

// The window manager frames a window after it is shown: the first move or resize that
// comes with a known frame measures it, and the window is fitted again with it (a frame
// taller than expected would otherwise push the window's bottom off the screen).
class WindowFitter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        const QEvent::Type type = ev->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
            return false;
        if (!obj->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(obj);
        if (!IsFittedWindow(w)) return false;
        if (type == QEvent::Show) {
            FitSize(*w, w->size());
            w->setProperty(kFramePending, true);
            return false;
        }
        if (!w->isVisible() || !w->property(kFramePending).toBool()) return false;
        const QWindow* h = w->windowHandle();
        if (!h || h->frameMargins().isNull()) return false;
        w->setProperty(kFramePending, false);
        NoteWindowFrame(h->frameMargins());  // the expected frame from now on
        FitSize(*w, w->size());
        const QRect area = AvailableArea(*w);
        const QPoint at = w->frameGeometry().topLeft();
        const QPoint fitted = FittedWindowPos(at, w->size(), area, h->frameMargins());
        if (!area.isEmpty() && fitted != at) w->move(fitted);
        return false;
    }
};

}  // namespace

QMargins WindowFrame() {
    const QMargins& m = MeasuredFrame();
    return m.isNull() ? QMargins(4, 30, 4, 4) : m;
}

void NoteWindowFrame(const QMargins& frame) {
    if (!frame.isNull()) MeasuredFrame() = frame;
}

QSize FittedWindowSize(QSize wanted, QSize least, const QRect& available,
                       const QMargins& frame) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    return wanted.boundedTo(room).expandedTo(least);
}

QPoint FittedWindowPos(QPoint at, QSize size, const QRect& available, const QMargins& frame) {
    const int outerW = size.width() + frame.left() + frame.right();
    const int outerH = size.height() + frame.top() + frame.bottom();
    // Right and bottom edges first, so that a window larger than the area keeps its
    // title bar and left edge on the screen.
    const int x = std::max(available.left(), std::min(at.x(), available.right() + 1 - outerW));
    const int y = std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outerH));
    return QPoint(x, y);
}

void FitToScreen(QWidget& w, QSize wanted) {
    FitSize(w, wanted.isValid() ? wanted : w.size());
}

void InstallWindowFitting() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new WindowFitter(qApp));
}

}  // namespace orv
