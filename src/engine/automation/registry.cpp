#include "engine/automation/registry.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "engine/automation/application.h"
#include "shared/textcase.h"

namespace orv::engine {

namespace {

struct Entry {
    std::shared_ptr<Application> app;
    QPointer<QWidget> window;
    StartedBy startedBy = StartedBy::Client;
};

WindowFactory& Factory() {
    static WindowFactory f;
    return f;
}

std::vector<Entry>& Entries() {
    static std::vector<Entry> e;
    return e;
}

int g_versionInUse = 0;

// An instance is in use when it is of the version the client speaks and the client may
// reach it: it started it for itself, or an attach finds it.
void UpdateInUse() {
    for (const auto& e : Entries()) {
        const bool reached = e.startedBy == StartedBy::Client ||
                             FirstRunningInstance(e.app->Version()) == e.app;
        e.app->SetInUse(e.app->Version() == g_versionInUse && reached);
    }
}

// The client has just asked for an instance of `version`: that version is the one in use.
void NoteVersionUsed(int version) {
    if (g_versionInUse == version) return;
    g_versionInUse = version;
    UpdateInUse();
}

}  // namespace

int VersionOfProgID(const std::string& progId) {
    if (EqualsNoCase(progId, kProgIdV6)) return 6;
    if (EqualsNoCase(progId, kProgIdV8)) return 8;
    return 0;
}

std::shared_ptr<Application> CreateInstance(const std::string& progId, StartedBy startedBy) {
    const int version = VersionOfProgID(progId);
    if (version == 0)
        throw AutomationError("No grid engine is registered as \"" + progId +
                              "\" (known: " + kProgIdV6 + ", " + kProgIdV8 + ")");
    NoteVersionUsed(version);
    auto app = std::make_shared<Application>(version);
    Entry e{app, Factory() ? Factory()(*app) : nullptr, startedBy};
    if (e.window) e.window->setAttribute(Qt::WA_DeleteOnClose, false);
    Entries().push_back(e);
    UpdateInUse();
    // A version-6 engine shows itself; a version-8 one waits for Visible.
    if (version == 6) app->SetVisible(true);
    return app;
}

std::shared_ptr<Application> FirstRunningInstance(int version) {
    for (const auto& e : Entries())
        if (e.app->Version() == version && e.app->Running()) return e.app;
    return nullptr;
}

std::shared_ptr<Application> RunningInstance(const std::string& progId) {
    return FirstRunningInstance(VersionOfProgID(progId));
}

int VersionInUse() {
    return g_versionInUse;
}

std::shared_ptr<Application> AttachInstance(const std::string& progId) {
    if (auto app = RunningInstance(progId)) {
        NoteVersionUsed(app->Version());
        return app;
    }
    // Started because none ran: open as the user would find it, with a plot document.
    auto app = CreateInstance(progId);
    app->DocumentsAdd(kDocPlot);
    return app;
}

std::vector<std::shared_ptr<Application>> RunningInstances() {
    std::vector<std::shared_ptr<Application>> out;
    for (const auto& e : Entries())
        if (e.app->Running()) out.push_back(e.app);
    return out;
}

void SetWindowFactory(WindowFactory factory) {
    Factory() = std::move(factory);
}

QWidget* InstanceWindow(const Application* app) {
    for (const auto& e : Entries())
        if (e.app.get() == app) return e.window.data();
    return nullptr;
}

void QuitAllInstances() {
    auto copy = Entries();
    for (auto& e : copy)
        e.app->Quit();
}

void UnregisterInstance(const Application* app) {
    auto& all = Entries();
    auto it =
        std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.app.get() == app; });
    if (it == all.end()) return;
    Entry e = *it;
    all.erase(it);
    // With nothing running, the next instance of either version starts afresh; else an
    // instance the user started may now be the one an attach finds.
    if (all.empty())
        g_versionInUse = 0;
    else
        UpdateInUse();
    if (e.window) e.window->deleteLater();
    // The caller may be the instance itself (its window was closed): keep the object
    // alive; it holds no documents any more.
    static std::vector<std::shared_ptr<Application>> ended;
    ended.push_back(e.app);
}

}  // namespace orv::engine
