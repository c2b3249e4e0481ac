#pragma once
// The connection to the grid engine: the version keyword, the identifier that follows
// from the main window's version menu, and the attach / create steps.
#include <functional>
#include <memory>
#include <string>

namespace orv::engine {
class Application;
}

namespace orv {

// What the connection reads of the main window.
struct MainWindowLink {
    std::function<bool()> surf6Checked;
    std::function<bool()> surf8Checked;
    std::function<bool()> useSurferPID;          // chkSurferPID
    std::function<std::string()> surferPIDText;  // txtSurferPID
};

// The automation reference of a window (or of the session's shared one).
using SurferRef = std::shared_ptr<engine::Application>;

// The program's session with the grid engine: one record for what the start-up, the
// version menu and the windows share.
struct SurferSession {
    // "SurferV6" or "SurferV8": set at start-up, by the version menu and by
    // GetSurferProgID.
    std::string version = "SurferV8";
    // Installed by the main window while it stands; empty otherwise.
    MainWindowLink link;
    // The reference the grid functions and conversion windows attached last (through
    // AttachSharedSurfer), on which a version-6 plot draws (PlotGrid); the runs are
    // handed their session instead.
    SurferRef app;
    // The process id last taken from the main window's "Use Surfer PID" box.
    long long pid = 0;
};
SurferSession& Surfer();

// "Surfer.APP" when Surfer6 is checked, "Surfer.Application" when Surfer8 is; sets
// SurferVersion to match. Empty when neither is checked (SurferVersion unchanged).
std::string GetSurferProgID();

// File, "Start Surfer": creates a new engine instance of the chosen version (with its
// window; a plot document under version 8). Shows a message when it cannot.
void StartSurferFromMenu();

// The attach step every window repeats before its first engine call: the identifier
// from GetSurferProgID (when no menu is installed, the one that matches SurferVersion);
// with `createNew` a new instance, otherwise the running one (started when none runs).
// Under "SurferV8" the instance is made visible and, when it was created here and
// `addPlotDocument` is set, given a new plot document. Throws on an unknown identifier.
SurferRef AttachSurfer(bool createNew = false, bool addPlotDocument = true);

// AttachSurfer for the windows whose version-6 plots draw on the session's reference (the
// grid functions and conversion windows): the reference is kept as Surfer().app too.
SurferRef AttachSharedSurfer(bool createNew);

// True when SurferVersion is "SurferV6" (the positional dialect).
bool SurferIsV6();

// Waits 0.2 s while window events go on being processed.
void PauseShort();

}  // namespace orv
