/*
 * Wraps the engine's three call dialects so that any engine failure turns into one UserError
 * naming the grid and the member. The blank and convert calls pick the version 6 or version 8 form
 * through SurferIsV6. App is looked up on every call, so each call finds the session's current
 * engine reference.
 */
#include "gridfns/enginecalls.h"

#include "platform/core/errors.h"
#include "surfer/connection.h"

namespace orv {

engine::Application& App() {
    // A detached session gives a user message here instead of a null dereference further on.
    if (!Surfer().app) throw UserError("The grid engine is not attached. Repeat the step.");
    return *Surfer().app;
}

namespace {
template <class F>
engine::Variant Named(const std::string& grid, const std::string& member, F&& call) {
    try {
        return call();
    } catch (const engine::EngineError& e) {
        throw UserError(member + " failed for " + grid + ": " + e.what());
    }
}
}  // namespace

engine::Variant Call6(const std::string& grid, const std::string& member,
                      const std::vector<engine::Variant>& args) {
    return Named(grid, member, [&] { return App().v6(member, args); });
}

engine::Variant Call8(const std::string& grid, const std::string& member,
                      const std::vector<engine::NamedArg>& named) {
    return Named(grid, member, [&] { return App().v8(member, named); });
}

engine::Variant Call8pos(const std::string& grid, const std::string& member,
                         const std::vector<engine::Variant>& positional) {
    return Named(grid, member, [&] { return App().v8pos(member, positional); });
}

void CallGridBlank(const std::string& in, const std::string& bln, const std::string& out) {
    // Version 6 takes positional arguments ending in a format code; version 8 takes the same
    // inputs by name.
    if (SurferIsV6())
        Call6(in, "GridBlank", {in, bln, out, 1});
    else
        Call8(in, "GridBlank", {{"InGrid", in}, {"BlankFile", bln}, {"OutGrid", out}});
}

void CallGridConvertXYZ(const std::string& in, const std::string& out) {
    if (SurferIsV6())
        Call6(in, "GridConvert", {in, out, 3});
    else
        Call8(in, "GridConvert", {{"InGrid", in}, {"OutGrid", out}, {"OutFmt", 4}});
}

}  // namespace orv
