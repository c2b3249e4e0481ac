/*
 * Lowers text byte by byte with the single-character LowerAscii and compares two texts case-blind
 * on that basis, leaving non-ASCII bytes as they are.
 */
#include "shared/textcase.h"

#include <algorithm>

namespace orv {

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The lengths are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

}  // namespace orv
