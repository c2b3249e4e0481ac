#include "app/toolwindows.h"

#include <QEvent>
#include <QPointer>
#include <map>

namespace orv {
namespace {

std::map<std::type_index, QPointer<QWidget>>& Loaded() {
    static std::map<std::type_index, QPointer<QWidget>> m;
    return m;
}

// Removes the window from the registry at once (a new opening gets a fresh window even
// before the old one is deleted) and deletes it when the event loop next runs, so that
// a window may unload itself from inside one of its own handlers.
void Discard(QWidget* w) {
    for (auto it = Loaded().begin(); it != Loaded().end(); ++it) {
        if (it->second == w) {
            Loaded().erase(it);
            break;
        }
    }
    w->hide();
    w->deleteLater();
}

// A tool window closed by its close box is unloaded like one closed by its Exit button.
class CloseWatcher : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Close) {
            if (auto* w = qobject_cast<QWidget*>(obj)) Discard(w);
        }
        return false;
    }
};

}  // namespace

namespace detail {

QWidget* FindLoadedWindow(std::type_index type) {
    auto it = Loaded().find(type);
    if (it == Loaded().end()) return nullptr;
    if (!it->second) {
        Loaded().erase(it);
        return nullptr;
    }
    return it->second.data();
}

void RegisterLoadedWindow(std::type_index type, QWidget* window) {
    Loaded()[type] = window;
    window->installEventFilter(new CloseWatcher(window));
}

void UnloadWindow(std::type_index type) {
    if (QWidget* w = FindLoadedWindow(type)) Discard(w);
}

void ShowAndRaise(QWidget* window) {
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace detail

void UnloadAllToolWindows() {
    auto all = std::move(Loaded());
    Loaded().clear();
    for (auto& [type, w] : all) {
        if (w) delete w.data();
    }
}

int LoadedToolWindowCount() {
    int n = 0;
    for (const auto& [type, w] : Loaded())
        n += w ? 1 : 0;
    return n;
}

}  // namespace orv
