#pragma once
// The running engine instances, keyed by their automation identifier. "Create" starts a
// new instance with its window; "attach" returns the running one and starts one when
// none runs, so the toolkit never needs anything else installed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace orv::engine {

class Application;

inline constexpr const char* kProgIdV6 = "Surfer.APP";
inline constexpr const char* kProgIdV8 = "Surfer.Application";

// 6 or 8 for a known identifier (letter case ignored), 0 otherwise.
int VersionOfProgID(const std::string& progId);

// Who asks for a new instance: the client, which uses it (a window that starts its own
// engine keeps it for its steps), or the user (File, Start Surfer), whose instance the
// client uses only when an attach finds it: while one of its version started before it
// still runs, it is not in use (Application::InUse), says so in its window and shows
// none of the client's digitising prompts, which would otherwise show in two windows
// both titled after their "Plot1".
enum class StartedBy { Client, User };

// A new instance of the identifier's version, with its window (shown at once under
// version 6; version 8 shows it when Visible is set). Throws AutomationError for an
// unknown identifier.
std::shared_ptr<Application> CreateInstance(const std::string& progId,
                                            StartedBy startedBy = StartedBy::Client);
// The instance running under the identifier (the first started that still runs), or a
// new one, opened with an empty plot document, when none runs.
std::shared_ptr<Application> AttachInstance(const std::string& progId);
// The version of the last instance attached or created (0 when none runs). The client
// speaks one version at a time: when it turns to the other one, the instances of the
// version it left are no longer in use (Application::InUse), and say so in their windows.
int VersionInUse();
// The instance an attach under `version` would find (the first started that still runs),
// or null.
std::shared_ptr<Application> FirstRunningInstance(int version);
// The running instance, or null.
std::shared_ptr<Application> RunningInstance(const std::string& progId);
std::vector<std::shared_ptr<Application>> RunningInstances();
// Ends every instance (tests, program end).
void QuitAllInstances();

// Makes the window of a new instance. The engine's windows install theirs at start-up
// (InstallEngineWindows in engine/ui/enginewindow.h; tests that look at the window do
// the same); without one, an instance runs without a window. The registry owns the
// window from then on and deletes it when the instance quits.
using WindowFactory = std::function<QWidget*(Application&)>;
void SetWindowFactory(WindowFactory factory);

// The window of an instance (null once it has quit, or when no factory is installed).
QWidget* InstanceWindow(const Application* app);

// Called by Application::Quit.
void UnregisterInstance(const Application* app);

}  // namespace orv::engine
