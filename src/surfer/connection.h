#pragma once
// The connection to the grid engine: the version keyword, the identifier that follows
// from the main window's version menu, and the attach / create steps.
#include <functional>
#include <string>

namespace orv {

// "SurferV6" or "SurferV8": set at start-up, by the version menu and by GetSurferProgID.
std::string& SurferVersion();

// What the connection reads of the main window; the main window installs it.
struct MainWindowLink {
    std::function<bool()> surf6Checked;
    std::function<bool()> surf8Checked;
    std::function<bool()> useSurferPID;          // chkSurferPID
    std::function<std::string()> surferPIDText;  // txtSurferPID
};
void SetMainWindowLink(MainWindowLink link);
const MainWindowLink& GetMainWindowLink();

// "Surfer.APP" when Surfer6 is checked, "Surfer.Application" when Surfer8 is; sets
// SurferVersion to match. Empty when neither is checked (SurferVersion unchanged).
std::string GetSurferProgID();

// File, "Start Surfer": creates a new engine instance of the chosen version (with its
// window; a plot document under version 8). Shows a message when it cannot.
void StartSurferFromMenu();

}  // namespace orv
