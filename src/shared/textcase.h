#pragma once
// Letter case in the program's names (member and argument names, program identifiers,
// document names, keywords): A-Z and a-z only, whatever the locale; other bytes, UTF-8
// included, compare as they are.
#include <string>
#include <string_view>

namespace orv {

constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view s);

// Same text when letter case is ignored: EqualsNoCase("GridData", "griddata").
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace orv
