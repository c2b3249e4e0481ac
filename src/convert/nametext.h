#pragma once
// Typed texts that become part of output file names.
#include <string>
#include <string_view>

namespace orv {

// False when the text could lead a name out of its folder or onto another drive:
// it holds "\", "/", ":" or "..".
bool IsSafeNameText(std::string_view text);

// Throws UserError (title "Filename") naming the box when IsSafeNameText is false.
void RequireSafeNameText(std::string_view text, const std::string& boxCaption);

}  // namespace orv
