#include "engine/ops/convert.h"

#include <cmath>

#include "engine/data/datafile.h"
#include "engine/grid/atomic_write.h"
#include "engine/grid/gridfile.h"
#include "engine/grid/interp.h"

namespace orv::engine {

std::string GridToXYZText(const Grid& g) {
    std::string s;
    s.reserve(g.z.size() * 40);
    // Node coordinates from the same formula the grid uses everywhere (Grid::X/Y), so an
    // exported row's x values are the node positions exactly.
    std::vector<std::string> xt(g.nCols);
    for (int c = 0; c < g.nCols; ++c)
        xt[c] = FormatRoundTrip(NodeX(g, c));
    std::string yt;
    for (int r = 0; r < g.nRows; ++r) {
        yt = FormatRoundTrip(NodeY(g, r));
        for (int c = 0; c < g.nCols; ++c) {
            double v = g.at(c, r);
            s += xt[c];
            s += ' ';
            s += yt;
            s += ' ';
            AppendRoundTrip(s, (IsBlank(v) || std::isnan(v)) ? kBlank : v);
            s += "\r\n";
        }
    }
    return s;
}

void WriteXYZFile(const std::string& path, const Grid& g) {
    WriteFileAtomic(path, GridToXYZText(g));
}

void WriteGridOutput(const std::string& path, const Grid& g, const GridOutput& out) {
    if (out.xyz)
        WriteXYZFile(path, g);
    else
        WriteGridFile(path, g, out.format);
}

void GridConvert(const ConvertArgs& a) {
    Grid g = ReadGridFile(a.InGrid);
    WriteGridOutput(a.OutGrid, g, a.out);
}

}  // namespace orv::engine
