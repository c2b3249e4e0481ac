#pragma once
// Esc pressed while a window's step runs, for tests of what the step then says: the abort
// flag is set (as the event pump sets it on the key) as soon as one of the given progress
// bars moves above 0, where the step's progress shows, in the tool window or in the
// engine's status bar.
#include <QMetaObject>
#include <QObject>
#include <QProgressBar>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "engine/automation/application.h"
#include "engine/automation/registry.h"
#include "platform/core/events.h"

namespace orv::test {

// The engine instance's status-bar progress, where a member called without the caller's
// own progress shows; null when the instance has no window.
inline QProgressBar* EngineMemberBar(const engine::Application* app) {
    QWidget* window = engine::InstanceWindow(app);
    return window ? window->findChild<QProgressBar*>("memberProgress") : nullptr;
}

// Lives for one click of a step; `when` (empty: always) holds off the Esc until it is true.
// The flag is cleared again when it ends.
class EscWhenProgressMoves {
  public:
    explicit EscWhenProgressMoves(const std::vector<QProgressBar*>& bars,
                                  std::function<bool()> when = {})
        : when_(std::move(when)) {
        for (QProgressBar* bar : bars)
            if (bar)
                connections_.push_back(
                    QObject::connect(bar, &QProgressBar::valueChanged, [this](int v) {
                        if (v > 0 && (!when_ || when_())) SetAbortRequested(true);
                    }));
    }
    ~EscWhenProgressMoves() {
        for (const auto& c : connections_)
            QObject::disconnect(c);
        SetAbortRequested(false);
    }
    EscWhenProgressMoves(const EscWhenProgressMoves&) = delete;
    EscWhenProgressMoves& operator=(const EscWhenProgressMoves&) = delete;

  private:
    std::function<bool()> when_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace orv::test
