#include "surfer/connection.h"

#include "platform/core/msgbox.h"

namespace orv {
namespace {
MainWindowLink g_link;
}

std::string& SurferVersion() {
    static std::string v = "SurferV8";
    return v;
}

void SetMainWindowLink(MainWindowLink link) { g_link = std::move(link); }
const MainWindowLink& GetMainWindowLink() { return g_link; }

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
    // Replaced by the engine's create step once the built-in engine is in place.
    MsgBox("The built-in grid engine is not built yet.", MsgButtons::OK);
}

}  // namespace orv
