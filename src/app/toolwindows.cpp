#include "app/toolwindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <map>
#include <vector>

#include "platform/core/events.h"
#include "platform/modal.h"

namespace orv {
namespace {

std::map<std::type_index, QPointer<QWidget>>& Loaded() {
    static std::map<std::type_index, QPointer<QWidget>> m;
    return m;
}

// Unloaded windows whose deletion waits until no handler waits in a nested event scope.
std::vector<QPointer<QWidget>>& Pending() {
    static std::vector<QPointer<QWidget>> v;
    return v;
}

void DeletePending() {
    auto due = std::move(Pending());
    Pending().clear();
    for (auto& w : due)
        delete w.data();
}

// Runs from the event loop, after the handler that waited has returned; if another
// wait has begun meanwhile, the deletion waits for that one to end too.
void ScheduleDeletePending() {
    QTimer::singleShot(0, qApp, [] {
        if (NestedEventDepth() > 0)
            WhenNestedEventsEnd(ScheduleDeletePending);
        else
            DeletePending();
    });
}

// Removes the window from the registry at once (a new opening gets a fresh window even
// before the old one is deleted), closes its open prompts as Cancel and hides it. It is
// deleted once none of its handlers can still be running: when the event loop next
// runs (so a window may unload itself from inside one of its own handlers), and never
// while a handler waits for the user or pumps events (the handler waiting may be this
// window's own, and goes on after its prompt returns).
void Discard(QWidget* w) {
    for (auto it = Loaded().begin(); it != Loaded().end(); ++it) {
        if (it->second == w) {
            Loaded().erase(it);
            break;
        }
    }
    CancelOpenPrompts(w);
    w->hide();
    if (NestedEventDepth() == 0) {
        w->deleteLater();
        return;
    }
    const bool first = Pending().empty();
    Pending().push_back(w);
    if (first) WhenNestedEventsEnd(ScheduleDeletePending);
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

PlotSettings& ToolWindowPlotSettings() {
    static PlotSettings plot;
    return plot;
}

void UnloadAllToolWindows() {
    // The next session's windows start from the default plot choices, as fresh windows.
    ToolWindowPlotSettings() = PlotSettings{};
    if (NestedEventDepth() > 0) {
        // A handler is waiting: the windows go once it has returned.
        std::vector<QWidget*> all;
        for (auto& [type, w] : Loaded())
            if (w) all.push_back(w.data());
        for (QWidget* w : all)
            Discard(w);
        return;
    }
    auto all = std::move(Loaded());
    Loaded().clear();
    for (auto& [type, w] : all) {
        if (w) delete w.data();
    }
    DeletePending();
}

int LoadedToolWindowCount() {
    int n = 0;
    for (const auto& [type, w] : Loaded())
        n += w ? 1 : 0;
    return n;
}

}  // namespace orv
