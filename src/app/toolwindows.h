#pragma once
// Each tool window exists at most once. Loading it creates it and runs its load
// handler (a public `Form_Load()`, where the window has one) once; showing it shows it
// modeless and brings it to the front. A loaded window keeps all its state until it is
// unloaded: when it closes (its own Exit button or close box), by File, New, or at the
// end.
//
//   ShowToolWindow<frmPlaneFit>();        // menu item: load if needed, show, raise
//   auto& fns = LoadToolWindow<frmSurfFns>();  // load without showing
//   UnloadToolWindow<frmRake>();          // discard it and everything it holds
//
// The windows that plot grids the way the grid functions window does share one set of
// plot choices and one map counter, held here: a window that takes them in its
// constructor is made with them.
#include <QWidget>
#include <type_traits>
#include <typeindex>

#include "surfer/plotsettings.h"

namespace orv {

namespace detail {
QWidget* FindLoadedWindow(std::type_index type);
void RegisterLoadedWindow(std::type_index type, QWidget* window);
void UnloadWindow(std::type_index type);
void ShowAndRaise(QWidget* window);
}  // namespace detail

// The plot choices of the loaded windows: the grid functions window edits them, the
// others read them.
PlotSettings& ToolWindowPlotSettings();

// The loaded instance, or nullptr.
template <class W>
W* FindToolWindow() {
    return static_cast<W*>(detail::FindLoadedWindow(std::type_index(typeid(W))));
}

template <class W>
W& LoadToolWindow() {
    if (W* w = FindToolWindow<W>()) return *w;
    W* w = nullptr;
    if constexpr (std::is_constructible_v<W, PlotSettings&>)
        w = new W(ToolWindowPlotSettings());
    else
        w = new W();
    detail::RegisterLoadedWindow(std::type_index(typeid(W)), w);
    if constexpr (requires(W & x) { x.Form_Load(); }) w->Form_Load();
    return *w;
}

template <class W>
W& ShowToolWindow() {
    W& w = LoadToolWindow<W>();
    detail::ShowAndRaise(&w);
    return w;
}

template <class W>
void UnloadToolWindow() {
    detail::UnloadWindow(std::type_index(typeid(W)));
}

// Discards every loaded tool window at once, without their close handling.
void UnloadAllToolWindows();

// How many tool windows are loaded (tests).
int LoadedToolWindowCount();

}  // namespace orv
