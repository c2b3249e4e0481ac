#include "engine/ops/convert.h"

#include <cmath>

#include "engine/data/datafile.h"
#include "engine/grid/atomic_write.h"
#include "engine/grid/gridfile.h"
#include "engine/grid/interp.h"

namespace orv::engine {

namespace {

// Appends the XYZ lines of the grid to `s`, handing `s` to `flush` whenever it grows
// past `chunk` bytes (and once at the end). `progress` hears the nodes done row by row.
template <class Flush>
void XYZLines(const Grid& g, std::string& s, std::size_t chunk, Flush flush,
              Progress* progress = nullptr) {
    const auto nodes = static_cast<std::int64_t>(g.z.size());
    // Node coordinates as every node reader sees them (last node exactly on the maximum).
    std::vector<std::string> xt(g.nCols);
    for (int c = 0; c < g.nCols; ++c)
        xt[c] = FormatRoundTrip(NodeX(g, c));
    std::string yt;
    for (int r = 0; r < g.nRows; ++r) {
        if (progress) progress->Step(static_cast<std::int64_t>(r) * g.nCols, nodes);
        yt = FormatRoundTrip(NodeY(g, r));
        for (int c = 0; c < g.nCols; ++c) {
            double v = g.at(c, r);
            s += xt[c];
            s += ' ';
            s += yt;
            s += ' ';
            AppendRoundTrip(s, (IsBlank(v) || std::isnan(v)) ? kBlank : v);
            s += "\r\n";
            if (s.size() >= chunk) flush(s);
        }
    }
    flush(s);
    if (progress) progress->Step(nodes, nodes);
}

}  // namespace

std::string GridToXYZText(const Grid& g) {
    std::string s;
    s.reserve(g.z.size() * 40);
    XYZLines(g, s, static_cast<std::size_t>(-1), [](std::string&) {});
    return s;
}

void WriteXYZFile(const std::string& path, const Grid& g, Progress* progress) {
    AtomicWriter w(path);
    std::string s;
    constexpr std::size_t kChunk = 1 << 20;
    s.reserve(kChunk + 256);
    XYZLines(
        g, s, kChunk,
        [&](std::string& buf) {
            w.Write(buf);
            buf.clear();
        },
        progress);
    w.Commit();
}

void WriteGridOutput(const std::string& path, const Grid& g, const GridOutput& out,
                     Progress* progress) {
    if (out.xyz)
        WriteXYZFile(path, g, progress);
    else
        WriteGridFile(path, g, out.format, progress);
}

void GridConvert(const ConvertArgs& a, Progress* progress) {
    ProgressPart reading(progress, 0.0, 0.5), writing(progress, 0.5, 1.0);
    Grid g = ReadGridFile(a.InGrid, &reading);
    WriteGridOutput(a.OutGrid, g, a.out, &writing);
}

}  // namespace orv::engine
