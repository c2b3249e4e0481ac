#pragma once
// Gridding a point list into the CSV viewer's loaded height matrix: the bounds, the
// spacing, the grid's extent and size under the sizing rules, the placing of the points in
// their cells, and the memory a read takes. Plain functions on points in memory; the read
// of a file (pointlist_read.h) uses them, and csvgrid.h gives the viewer its reads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "shared/numtext.h"
#include "shared/points.h"
#include "texture/matrix.h"

namespace orv {

// Start values of the spacing search; still there after the scan means "no spacing".
inline constexpr double kNoSpacing = 10000.0;
// Largest column or row count of a grid (the counts are 16-bit).
inline constexpr int kMaxGridLines = 32767;
// Memory the viewer keeps for each cell of a grid it has read, beside the grid itself:
// the work matrix and the result field (a point each), and the grey views of the grid and
// of the work matrix (for each cell a pixel, its height, fraction and grey, and the pixel
// of the image drawn from them). The image boxes and the analyses' fields are made when
// they are used.
inline constexpr double kViewerBytesPerCell = 2.0 * sizeof(XYZPoint) + 2.0 * (4 + 8 + 8 + 8 + 4);
// The cell limit when the free memory is not known.
inline constexpr std::int64_t kGridCellsIfMemoryUnknown = 16'000'000;

// Memory ReadCSVGrid takes at its peak for a grid of `cells` cells from a file of
// `textBytes` bytes: the grid, a byte per cell telling where points went, and the text
// in blocks, two for each thread at most (the default: a file of many blocks).
inline constexpr double kManyBlocks = 1e300;
double CSVGridReadBytes(double cells, double textBytes = kManyBlocks);

// The most cells a grid may have when `availableBytes` of memory are free (0: not
// known), so that a read into it fits, with `keptBytesPerCell` more for each cell that
// the caller keeps beside the grid (kViewerBytesPerCell for the viewer).
std::int64_t MaxGridCellsFor(std::uint64_t availableBytes, double keptBytesPerCell = 0,
                             double textBytes = kManyBlocks);

// Sizing rule of a read: 1 = the fixed 24 x 24 extent from (1, 1), 2 = the points'
// extent with one empty column and row on every side.
enum class GridSizeRule : int { Unset = 0, Default24 = 1, Minimum = 2 };

// Memory ReadPointList takes at its peak: the points, a third of one for each of the
// text's `fields` (runs of characters between separators), and a few blocks of the text.
double PointListReadBytes(double textBytes, double fields);

struct CSVBounds {
    double XMin = 0, YMin = 0, ZMin = 0, XMax = 0, YMax = 0, ZMax = 0;
};

// The bounds of the point list, as the viewer keeps them. Changes the points:
// - with `originalModelFile`, every height is negated first (a blank, |z| > 1e36, is
//   left as it is, so that one blank does not spoil every height), and afterwards every
//   height is moved so that the lowest is 0;
// - a blank height (z > 1e36) becomes the lowest height.
// The lowest height ignores values strictly between -0.0001 and 0. The minima start at
// 100000 and the maxima at -100000, so coordinates beyond those keep the start value.
CSVBounds FindCSVBounds(std::vector<XYZPoint>& points, bool originalModelFile);

// The least nonzero step between consecutive points in file order, in x and in y
// (compared at 6 decimals, kept at 10); kNoSpacing where none was found.
struct CSVSpacing {
    double XInt = kNoSpacing, YInt = kNoSpacing;
    bool Found() const { return XInt != kNoSpacing && YInt != kNoSpacing; }
};

struct CSVGridGeometry {
    double GridXStart = 0, GridXEnd = 0, GridYStart = 0, GridYEnd = 0;
    int ReadXLines = 0, ReadYLines = 0;
};
// The grid's extent under `rule` (Default24: 1..24 both ways; Minimum: one spacing beyond
// the points on every side) and its column and row counts, rounded halves to even; the
// counts are left as doubles because the callers bound them differently before use.
struct CSVGridExtent {
    CSVGridGeometry Geometry;  // GridXStart..GridYEnd set; ReadXLines/ReadYLines left 0
    double Columns = 0, Rows = 0;
};
CSVGridExtent GridExtent(const CSVBounds& bounds, const CSVSpacing& spacing, GridSizeRule rule);

// Extent and size of the grid under `rule` (Default24 or Minimum). Throws UserError
// naming `path`, the size and the limit when the counts exceed kMaxGridLines or the
// cells exceed MaxGridCellsFor(availableBytes, keptBytesPerCell) (the message quotes
// the memory the read and what is kept take, and the memory free; 0 when not known).
CSVGridGeometry GridGeometry(const CSVBounds& bounds, const CSVSpacing& spacing, GridSizeRule rule,
                             const std::string& path, std::uint64_t availableBytes,
                             double keptBytesPerCell = 0, double textBytes = kManyBlocks);

// One whole read (ReadCSVGrid): the count of points, bounds, spacing, geometry, the grid,
// and what the caller should tell the user.
struct CSVReadResult {
    std::size_t PointCount = 0;
    CSVBounds Bounds;
    CSVSpacing Spacing;
    GridSizeRule Rule = GridSizeRule::Minimum;
    CSVGridGeometry Geometry;
    XYZMatrix Grid;
    std::int64_t SkippedPoints = 0;  // points outside the grid (fixed extent only)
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

// The text a read holds at once is read in blocks of this size, at most two for each of
// its threads, and a file is gone through by at most this many threads.
inline constexpr std::size_t kReadBlockBytes = std::size_t{256} << 10;
inline constexpr unsigned kMaxReadStretches = 127;

}  // namespace orv
