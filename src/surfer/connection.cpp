/*
 * Holds the single session record shared with the grid engine and turns the main window's version
 * menu into an automation identifier. GetSurferProgID reads the menu through the link that the
 * main window installs and records the matching version keyword. StartSurferFromMenu, AttachSurfer
 * and AttachSharedSurfer all call it, so each of them also updates Surfer().version. After
 * attaching, a version 8 instance is made visible; a version 6 instance is left as it was
 * attached.
 */
#include "surfer/connection.h"

#include "engine/automation/application.h"
#include "engine/automation/registry.h"
#include "platform/core/errors.h"
#include "platform/core/events.h"
#include "platform/core/msgbox.h"

namespace orv {

SurferSession& Surfer() {
    // A function-local static, built on its first use, so code that runs before the main window
    // exists still sees the default keyword "SurferV8".
    static SurferSession session;
    return session;
}

std::string GetSurferProgID() {
    SurferSession& s = Surfer();
    // The link's callbacks are empty while no main window stands, so each one is tested before it
    // is called. Surfer6 is tested first, so when both entries are checked, version 6 wins.
    if (s.link.surf6Checked && s.link.surf6Checked()) {
        s.version = "SurferV6";
        return "Surfer.APP";
    }
    if (s.link.surf8Checked && s.link.surf8Checked()) {
        s.version = "SurferV8";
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
        SurferRef app = engine::CreateInstance(id, engine::StartedBy::User);
        if (Surfer().version == "SurferV8") {
            app->SetVisible(true);
            app->DocumentsAdd(engine::kDocPlot);
        }
    });
}

bool SurferIsV6() {
    return Surfer().version == "SurferV6";
}

SurferRef AttachSurfer(bool createNew, bool addPlotDocument) {
    std::string id = GetSurferProgID();
    // With no menu entry checked, the stored keyword decides; for example, a version left at
    // "SurferV8" gives engine::kProgIdV8.
    if (id.empty()) id = SurferIsV6() ? engine::kProgIdV6 : engine::kProgIdV8;
    SurferRef app = createNew ? engine::CreateInstance(id) : engine::AttachInstance(id);
    if (Surfer().version == "SurferV8") {
        app->SetVisible(true);
        if (createNew && addPlotDocument) app->DocumentsAdd(engine::kDocPlot);
    }
    return app;
}

SurferRef AttachSharedSurfer(bool createNew) {
    Surfer().app = AttachSurfer(createNew);
    return Surfer().app;
}

void PauseShort() {
    PauseFor(0.2);
}

}  // namespace orv
