#pragma once
// The blank nodes of a grid as text, to compare with the pattern a test expects: the
// rows from the top, "." a value, "#" blank, each row ending "\n".
#include <string>

#include "engine/grid/grid.h"

namespace orv::test {

inline std::string BlankPattern(const engine::Grid& g) {
    std::string s;
    for (int r = g.nRows - 1; r >= 0; --r) {
        for (int c = 0; c < g.nCols; ++c)
            s += g.at(c, r) >= 1e37 ? '#' : '.';
        s += '\n';
    }
    return s;
}

}  // namespace orv::test
