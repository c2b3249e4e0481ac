#pragma once
// The engine calls the grid functions window makes, each in the dialect the version
// keyword chooses. A failing call stops the step with one message that names the grid
// and the call; the engine leaves nothing under the output's name.
#include <string>
#include <vector>

#include "engine/automation/application.h"

namespace orv {

// The session's engine reference; UserError when none is attached.
engine::Application& App();

// The calls in each dialect: an engine failure becomes a UserError
// "<member> failed for <grid>: <engine's message>".
engine::Variant Call6(const std::string& grid, const std::string& member,
                      const std::vector<engine::Variant>& args);
engine::Variant Call8(const std::string& grid, const std::string& member,
                      const std::vector<engine::NamedArg>& named);
engine::Variant Call8pos(const std::string& grid, const std::string& member,
                         const std::vector<engine::Variant>& positional);

// GridBlank(in, bln, out): version 6 with the output format 1, version 8 named.
void CallGridBlank(const std::string& in, const std::string& bln, const std::string& out);
// The grid as XYZ text, a node a line (version 6 format 3, version 8 named format 4).
void CallGridConvertXYZ(const std::string& in, const std::string& out);

}  // namespace orv
