#pragma once
// Typed texts that become part of output file names, and output names checked against
// the run's input.
#include <string>
#include <string_view>

namespace orv {

// False when the text could lead a name out of its folder or onto another drive:
// it holds "\", "/", ":" or "..".
bool IsSafeNameText(std::string_view text);

// Throws UserError (title "Filename") naming the box when IsSafeNameText is false.
void RequireSafeNameText(std::string_view text, const std::string& boxCaption);

// True when `output` names the same file as `input` (the same path once made absolute and
// normal, or the same file on disk).
bool SameFile(const std::string& output, const std::string& input);

// Throws UserError (title "Filename") naming both files when writing `output` would
// replace the run's own input file `input`.
void RefuseReplacingInput(const std::string& output, const std::string& input);

}  // namespace orv
