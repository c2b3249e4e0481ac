#include "planes/outline_run.h"

#include "engine/automation/application.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"

namespace orv {

void RunEnamelOutline(const SurferRef& app, const EnamelOutlineOptions& o, RunFeedback& feedback) {
    WriteClosedBln(o.digitFile, o.copy, o.bln, "0");
    feedback.Wrote({o.copy, o.bln});
    engine::Application::ProgressScope scope(EngineOf(app), &feedback);
    CallGridSlice(EngineOf(app), o.grid, o.bln, o.slice);
    feedback.Wrote(o.slice);
}

}  // namespace orv
