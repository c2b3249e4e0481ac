#include "surfer/connection.h"

#include "engine/automation/application.h"
#include "engine/automation/registry.h"
#include "platform/core/errors.h"
#include "platform/core/events.h"
#include "platform/core/msgbox.h"

namespace orv {
namespace {
MainWindowLink g_link;
}

std::string& SurferVersion() {
    static std::string v = "SurferV8";
    return v;
}

void SetMainWindowLink(MainWindowLink link) {
    g_link = std::move(link);
}
const MainWindowLink& GetMainWindowLink() {
    return g_link;
}

std::string GetSurferProgID() {
    if (g_link.surf6Checked && g_link.surf6Checked()) {
        SurferVersion() = "SurferV6";
        return "Surfer.APP";
    }
    if (g_link.surf8Checked && g_link.surf8Checked()) {
        SurferVersion() = "SurferV8";
        return "Surfer.Application";
    }
    return {};
}

void StartSurferFromMenu() {
    RunHandler("Start Surfer", [] {
        const std::string id = GetSurferProgID();
        if (id.empty())
            throw UserError("Choose Surfer6 or Surfer8 in the \"Surfer version\" menu first.");
        // The reference is dropped at the end: later attaches find this instance running.
        SurferRef app = engine::CreateInstance(id);
        if (SurferVersion() == "SurferV8") {
            app->SetVisible(true);
            app->DocumentsAdd(engine::kDocPlot);
        }
    });
}

SurferRef& SurferApp() {
    static SurferRef app;
    return app;
}

bool SurferIsV6() {
    return SurferVersion() == "SurferV6";
}

SurferRef AttachSurfer(bool createNew, bool addPlotDocument) {
    std::string id = GetSurferProgID();
    if (id.empty()) id = SurferIsV6() ? engine::kProgIdV6 : engine::kProgIdV8;
    SurferRef app = createNew ? engine::CreateInstance(id) : engine::AttachInstance(id);
    if (SurferVersion() == "SurferV8") {
        app->SetVisible(true);
        if (createNew && addPlotDocument) app->DocumentsAdd(engine::kDocPlot);
    }
    return app;
}

void PauseShort() {
    PauseFor(0.2);
}

long long& SurferPID() {
    static long long pid = 0;
    return pid;
}

}  // namespace orv
