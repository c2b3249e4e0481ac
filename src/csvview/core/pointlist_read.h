#pragma once
// The CSV viewer's read of a point list, streamed: neither the text nor its numbers nor
// its points are ever held whole. The file is cut into stretches of whole lines, one per
// thread (a line too long to find its end near a cut is cut between two of its numbers),
// and each thread goes through its stretch in small blocks, twice: the first time
// to check every line and find the count, bounds and spacing of the points, the second
// time to place every point into the grid. Parsing the text twice costs less than keeping
// its points: memory taken fresh is slow to come by (every page is cleared by the system
// on first touch), and the grid is then the only large memory the read takes.
//
// ReadCSVGrid and ReadPointList (csvgrid.h) are these reads; the forms here take the
// number of stretches, which never changes what a read gives, so that tests can cut a
// small file at many places.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "csvview/core/csvgrid.h"
#include "platform/core/progress.h"
#include "shared/numtext.h"
#include "shared/points.h"

namespace orv {

// `stretches` 0: one per thread, fewer for a small file.
CSVReadResult ReadCSVGridStreaming(const std::string& path, bool originalModelFile,
                                   GridSizeRule rule, Progress& progress,
                                   std::uint64_t availableBytes, unsigned stretches = 0,
                                   double keptBytesPerCell = 0);
std::vector<XYZPoint> ReadPointListStreaming(const std::string& path, Progress& progress,
                                             std::uint64_t availableBytes,
                                             unsigned stretches = 0);

// The spacing search of FindCSVSpacing over a run of steps in file order: a step whose
// value at 6 decimals is above 0 and below the spacing so far becomes the spacing, kept
// at 10 decimals. Runs are searched side by side and joined in file order:
//   spacing = run.After(spacing)
// gives what the search step by step gives. Once a run holds a step at its least
// 6-decimal value m, what the spacing was before it no longer matters, provided it was
// above m: every step before the first such one leaves a spacing above m (its 10-decimal
// value is above m because its 6-decimal one is), so the first such step takes over, and
// from there on the run goes the same way from any start.
class SpacingRun {
  public:
    void Add(double step) {
        if (!(step > 0) || step >= skipFrom_) return;
        AddRounded(step);
    }
    double After(double before) const { return least_ < before ? last_ : before; }

  private:
    static constexpr double kNone = std::numeric_limits<double>::infinity();
    void AddRounded(double step);
    double least_ = kNone;     // least 6-decimal value of a step above 0
    double last_ = kNone;      // the spacing the run leaves, from a start above least_
    double skipFrom_ = kNone;  // steps from here on change neither
};

// One step of the search on its own.
double SpacingAfterStep(double spacing, double step);

// The whole number nearest to d / s as RoundHalfEven rounds it (halves to even), found
// from d * perS, perS being 1 / s: the product lies within a few units in the last place
// of the quotient, so where it lies clearly off a half, the quotient has the same nearest
// whole number. Only near a half is the quotient itself worked out and rounded.
inline double NearestWholeOfQuotient(double d, double s, double perS) {
    const double m = d * perS;
    if (std::fabs(m) < 0x1p31) {
        const double towardZero = static_cast<double>(static_cast<std::int64_t>(m));
        const double below = towardZero > m ? towardZero - 1 : towardZero;
        const double fraction = m - below;  // exact
        if (std::fabs(fraction - 0.5) > (std::fabs(m) + 1) * 0x1p-44)
            return fraction < 0.5 ? below : below + 1;
    }
    return RoundHalfEven(d / s);
}

// The cells of a grid, as the read places its points: the cell of a point is its
// rounded position (halves to even); a cell left empty holds its own grid position and
// z = 9999, and so does one whose point is (0, 0, 0).
struct GridCells {
    const CSVSpacing& spacing;
    const CSVGridGeometry& geometry;
    // A multiply is cheaper than a divide; see NearestWholeOfQuotient.
    double perX = 1 / spacing.XInt;
    double perY = 1 / spacing.YInt;

    static constexpr std::ptrdiff_t kOutside = -1;
    // The index of the cell of `p` in XYZMatrix::cells, or kOutside.
    std::ptrdiff_t CellOf(const XYZPoint& p) const {
        const std::ptrdiff_t column = ColumnOf(p.x), row = RowOf(p.y);
        if (column == kOutside || row == kOutside) return kOutside;
        return row * geometry.ReadXLines + column;
    }
    // The column (from 0) of the cells at `x`, or kOutside; the row at `y` likewise.
    // Neither goes down as its coordinate goes up.
    std::ptrdiff_t ColumnOf(double x) const {
        return LineOf(x - geometry.GridXStart, spacing.XInt, perX, geometry.ReadXLines);
    }
    std::ptrdiff_t RowOf(double y) const {
        return LineOf(y - geometry.GridYStart, spacing.YInt, perY, geometry.ReadYLines);
    }
    XYZPoint Empty(int column, int row) const;
    // What the cell `cell` holds once `p` is placed there.
    XYZPoint Placed(const XYZPoint& p, std::ptrdiff_t cell) const;

  private:
    static std::ptrdiff_t LineOf(double offset, double step, double perStep, int lines) {
        const double at = NearestWholeOfQuotient(offset, step, perStep);
        return at >= 0 && at < lines ? static_cast<std::ptrdiff_t>(at) : kOutside;
    }
};

}  // namespace orv
