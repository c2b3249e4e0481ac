/*
 * Measures one tooth grid and writes the per-tooth table and ranking. MeasureTooth walks every
 * cell once, adding surface area from each cell's four corners and volume from its own height, and
 * sets a flag when empty cells were left out. WriteToothStatsTable builds the whole table in
 * memory and hands it to WriteWholeFile in one call. It writes a column only when its option is
 * set, so the header and every row always have the same columns. SortOrder turns a list of keys
 * into the 1-based tooth numbers in ascending key order.
 */
#include "texture/tooth_stats.h"

#include <cmath>
#include <sstream>

#include "shared/files.h"
#include "shared/stats.h"
#include "shared/textio.h"

namespace orv {

// The ToothStats fields for unchecked options stay at their zero defaults, and the ratio stays
// unset.
ToothStats MeasureTooth(const XYZMatrix& g, double zMax, const ToothStatsOptions& o) {
    ToothStats s;
    // The ratio is formed only with both of its figures; a ratio box left ticked after
    // "SA" or "Vol" was cleared changes neither sum.
    const bool ratio = HasRatio(o);
    const bool sa = o.sa, vol = o.vol;
    if (o.maxHt) s.MaxHt = zMax;
    if (sa || vol) {
        // The grid is indexed from 1 in both directions. Cells in the last column or row have no
        // right or upper neighbour, so they add volume only and are never tested against the cusp
        // threshold.
        for (int y = 1; y <= g.ny; ++y)
            for (int x = 1; x <= g.nx; ++x) {
                const double z00 = g(x, y).z;
                if (sa && x < g.nx && y < g.ny) {
                    const double z10 = g(x + 1, y).z, z01 = g(x, y + 1).z, z11 = g(x + 1, y + 1).z;
                    const bool empty =
                        z00 == kEmptyZ || z10 == kEmptyZ || z01 == kEmptyZ || z11 == kEmptyZ;
                    // A cell with an empty corner is never skipped here. It goes on to the empty
                    // branch, and its own height can still count towards the volume below. The
                    // skip also bypasses the volume step, but only when `sa` is set, so without it
                    // every non-empty height is summed.
                    if (!empty && z00 < o.minCuspHeight && z10 < o.minCuspHeight &&
                        z01 < o.minCuspHeight && z11 < o.minCuspHeight)
                        continue;  // below the cusp threshold: neither area nor volume
                    if (empty) {
                        s.hadEmptyCells = true;
                    } else {
                        // This is the area of a right triangle with unit legs whose heights rise
                        // by a and b along them: half the length of the normal (−a, −b, 1).
                        auto tri = [](double a, double b) { return 0.5 * std::sqrt(1 + a * a + b * b); };
                        // a1 splits the cell along the 10–01 diagonal (triangles at corners 00 and
                        // 11), and a2 splits it along 00–11. For the plane z = x, with z00=0,
                        // z10=1, z01=0, z11=1, each triangle is √2/2, both splits give √2, and the
                        // cell adds √2. A flat cell adds 1.
                        const double a1 = tri(z10 - z00, z01 - z00) + tri(z10 - z11, z01 - z11);
                        const double a2 = tri(z00 - z10, z11 - z10) + tri(z00 - z01, z11 - z01);
                        s.TotalSA += (a1 + a2) / 2;
                    }
                }
                if (vol) {
                    if (z00 == kEmptyZ)
                        s.hadEmptyCells = true;
                    else
                        s.TotalVol += z00;
                }
            }
    }
    // A zero volume, including when nothing was summed, leaves the ratio unset so that it is
    // written as an empty field.
    if (ratio && s.TotalVol != 0) s.TotalSAVolRat = s.TotalSA / s.TotalVol;
    return s;
}

void WriteToothStatsTable(const std::string& path, const ToothStatsOptions& o,
                          const std::vector<ToothStats>& teeth) {
    std::ostringstream out;
    WriteForm w(out);
    w.Text("ToothNo");
    if (o.maxHt) w.Text("MaxHt");
    if (o.sa) w.Text("TotalSA");
    if (o.vol) w.Text("TotalVol");
    const bool ratio = HasRatio(o);
    if (ratio) w.Text("TotalSAVolRat");
    w.EndLine(true);
    for (std::size_t t = 0; t < teeth.size(); ++t) {
        const ToothStats& s = teeth[t];
        // The tooth number is the position in `teeth` plus one and is written as text, not as a
        // number.
        w.Text(std::to_string(t + 1));
        if (o.maxHt) w.Num(s.MaxHt);
        if (o.sa) w.Num(s.TotalSA);
        if (o.vol) w.Num(s.TotalVol);
        if (ratio) {
            // The ratio is tested as an optional, not by value: it is unset only when the volume
            // was 0.
            if (s.TotalSAVolRat)
                w.Num(*s.TotalSAVolRat);
            else
                w.Empty();
        }
        w.EndLine(true);
    }
    WriteWholeFile(path, out.str(), "statistics table");
}

std::vector<std::int64_t> SortOrder(const std::vector<double>& keys) {
    const int n = static_cast<int>(keys.size());
    // The keys and indices are copied into 1-based arrays with slot 0 unused, because
    // QuickSortPaired is called with bounds 1..n. Each index starts equal to its own position, so
    // after the sort it names the original tooth.
    std::vector<double> k(static_cast<std::size_t>(n) + 1, 0);
    std::vector<std::int64_t> index(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        k[i] = keys[static_cast<std::size_t>(i) - 1];
        index[i] = i;
    }
    // With fewer than two keys there is nothing to order. Empty input gives one-slot arrays and an
    // empty result.
    if (n >= 2) QuickSortPaired(k, index, 1, n);
    // Slot 0 is dropped. For example, keys {3.0, 1.0, 2.0} give {2, 3, 1}.
    return std::vector<std::int64_t>(index.begin() + 1, index.end());
}

}  // namespace orv
