/*
 * Turns the work matrix into contour band numbers on one of two scales, and measures how the
 * interior cells split into runs of equal height level. ContourBands and HeightRunStatistic each
 * check their settings before writing any cell and throw UserError when one is unusable.
 * FormatHeightRun then gives the statistic its caption.
 */
#include "texture/contour.h"

#include <cmath>
#include <vector>

#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {

XYZMatrix ContourBands(const XYZMatrix& work, const ContourOptions& opt) {
    XYZMatrix out;
    out.nx = work.nx;
    out.ny = work.ny;
    out.cells.resize(work.cells.size());

    if (opt.scale == ContourScale::XYInterval) {
        // The negated test also rejects NaN as well as zero and negative spacings.
        if (!(opt.xInt > 0) || !std::isfinite(opt.xInt))
            throw UserError("The grid spacing is " + FormatGeneral(opt.xInt) +
                            "; contour bands of \"xy int ×\" need a positive spacing.");
        const double k = opt.factor;
        if (!(k > 0) || !std::isfinite(k))
            throw UserError("The factor of \"xy int ×\" is " + FormatGeneral(k) +
                            "; it must be a number above 0.");
        // Bands count from the loaded minimum: with xInt 0.5, zMin 1.2 and k 2, base is Int(2.4) =
        // 2, so z 3.1 gives (Int(6.2) - 2) / 2 = 2, band 2.
        const double base = Int(opt.zMin / opt.xInt);
        for (std::size_t c = 0; c < work.cells.size(); ++c) {
            const XYZPoint& p = work.cells[c];
            double band = kEmptyZ;
            // Empty cells keep kEmptyZ rather than getting a band.
            if (p.z != kEmptyZ) band = RoundHalfEven(Int((Int(p.z / opt.xInt) - base) / k));
            out.cells[c] = XYZPoint{p.x, p.y, band};
        }
        return out;
    }

    const double n = opt.levels;
    // Written negated so NaN is rejected too.
    if (!(n > 1)) throw UserError("Value must be >1");
    // With zMin 0, zMax 9 and n 10 the step is 1, so z 4.5 gives 4.5, which rounds half to even to
    // band 4.
    const double step = (opt.zMax - opt.zMin) / (n - 1);
    // A step of 0 comes from equal lowest and highest heights.
    if (!(step != 0) || !std::isfinite(step))
        throw UserError("The loaded heights span no range (lowest " + FormatGeneral(opt.zMin) +
                        ", highest " + FormatGeneral(opt.zMax) +
                        "), so \"z range /\" has no levels; use \"xy int ×\".");
    for (std::size_t c = 0; c < work.cells.size(); ++c) {
        const XYZPoint& p = work.cells[c];
        double band = kEmptyZ;
        if (p.z != kEmptyZ) band = RoundHalfEven((p.z - opt.zMin) / step);
        out.cells[c] = XYZPoint{p.x, p.y, band};
    }
    return out;
}

HeightRunResult HeightRunStatistic(const XYZMatrix& work, double xInt, double workZMin) {
    if (!(xInt > 0) || !std::isfinite(xInt))
        throw UserError("The grid spacing is " + FormatGeneral(xInt) +
                        "; the height-run statistic needs a positive spacing.");
    const int nx = work.nx, ny = work.ny;
    HeightRunResult res;
    res.scratch = ZField(nx, ny, 0.0);

    const double d = xInt;
    // With d 0.5 and workZMin 1.3, lowest is 0.5 × Int(2.6) = 1.0, so z 2.2 lies on level 1 +
    // Int(2.4) = 3.
    const double lowest = d * Int(workZMin / d);
    std::vector<long long> lengths;
    long long cells = 0;

    for (int i = 1; i <= ny; ++i) {
        // Each row starts a fresh run at its first counted cell, whatever its level.
        bool rowStarted = false;
        double previous = 0;
        for (int p = 1; p <= nx; ++p) {
            const double z = work(p, i).z;
            // Border and empty cells leave previous unchanged, so a run continues across them.
            if (i == 1 || i == ny || p == 1 || p == nx || z == kEmptyZ) {
                res.scratch(p, i) = kEmptyZ;
                continue;
            }
            const double level = 1 + Int((z - lowest) / d);
            // A new run of length 0 starts at the row's first counted cell or when the level
            // changes.
            if (!rowStarted || level != previous) lengths.push_back(0);
            rowStarted = true;
            ++lengths.back();
            ++cells;
            previous = level;
        }
    }

    // Without this check, sum would stay 0 and H would be infinite.
    if (cells == 0)
        throw UserError("The work matrix (" + std::to_string(nx) + " x " + std::to_string(ny) +
                        " cells) has no interior cell with a height, so the height-run "
                        "statistic has nothing to count.");
    double sum = 0;
    const double N = static_cast<double>(cells);
    for (long long l : lengths) {
        const double share = static_cast<double>(l) / N;
        if (share != 0) sum += share * share;
    }
    // Runs of 2 and 2 cells give shares 0.5 and 0.5, a sum of 0.5 and H 2; R runs of equal length
    // give H = R.
    res.H = 1 / sum;
    res.runs = static_cast<int>(lengths.size());
    res.cells = static_cast<int>(cells);
    return res;
}

std::string FormatHeightRun(double H) {
    return FormatGeneral(RoundHalfEven(H, 4));
}

}  // namespace orv
