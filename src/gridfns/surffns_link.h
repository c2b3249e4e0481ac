#pragma once
// Lets another window reach this Surfer functions window (its PlotSurfer and the options
// of its "Plot output" frame) without knowing the program's window registry. The registry
// installs a loader that loads the window without showing it; where none is installed (a
// window made on its own), the caller keeps a hidden one of its own.
#include <functional>
#include <memory>

namespace orv {

class frmSurfFns;

void SetSurfFnsLoader(std::function<frmSurfFns&()> loader);
// The window through the installed loader; nullptr when none is installed.
frmSurfFns* LoadSurfFnsWindow();
// The window through the installed loader, or else the caller's hidden one in `own`,
// made and loaded on first use.
frmSurfFns& SurfFnsWindow(std::unique_ptr<frmSurfFns>& own);

}  // namespace orv
