#pragma once
// Every window of the program opens within the screen it is shown on: its outside, the
// window manager's title bar and borders included, lies in the screen's available area
// (the screen less its panels and docks), so that no control of a window starts below
// the bottom of a laptop's screen.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace orv {

// The frame the window manager draws around the program's windows: the one measured on
// the last window shown with a frame, else an assumed one (a 30-pixel title bar and
// 4-pixel borders), since a window is sized before its own frame can be measured.
QMargins WindowFrame();
// Records the frame measured around a shown window; null margins (no window manager)
// are not a measurement and are ignored.
void NoteWindowFrame(const QMargins& frame);

// The size for a window whose outside, `frame` included, has to lie in `available`:
// `wanted` as far as that room allows, never below `least` (what its controls need).
QSize FittedWindowSize(QSize wanted, QSize least, const QRect& available,
                       const QMargins& frame);
// Where a window of `size` goes so that its outside lies in `available`: the outside's
// top-left `at`, moved as little as that needs (to the area's top-left when the window
// is larger than the area).
QPoint FittedWindowPos(QPoint at, QSize size, const QRect& available, const QMargins& frame);

// Resizes the top-level window `w` to `wanted` (its present size when not given) as far
// as the room on its screen allows, leaving room for the expected frame (or the window's
// own, where that is larger).
void FitToScreen(QWidget& w, QSize wanted = QSize());

// From now on every top-level window is fitted to its screen as it is shown, and again
// once the window manager has framed it (when its real frame becomes known). Called by
// InstallQtPlatform.
void InstallWindowFitting();

}  // namespace orv
