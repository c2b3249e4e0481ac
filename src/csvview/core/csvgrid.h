#pragma once
// Reading an x, y, z point list and gridding it into the loaded height matrix of the
// CSV viewer. Plain functions, no window: the viewer's "Read CSV" calls ReadCSVGrid and
// shows the messages the result asks for.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/progress.h"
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

// Reads the numbers of a point list: separated by commas, blanks, tabs or line ends,
// three to a point, in file order (a point may run over a line end). Throws UserError
// naming the file (and the line where it can) when the file cannot be opened, holds a
// text that is not a number, holds no number, or does not hold whole points (a count
// that is not a multiple of three, or every line holding the same count that is not).
// Reports to `progress` as it reads and stops with OperationCancelled when asked to.
// With `availableBytes` (0: not known), a file whose points would take more memory than
// that (PointListReadBytes) is refused with a UserError before they are made.
std::vector<XYZPoint> ReadPointList(const std::string& path, Progress& progress,
                                    std::uint64_t availableBytes = 0);
std::vector<XYZPoint> ReadPointList(const std::string& path);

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
CSVSpacing FindCSVSpacing(const std::vector<XYZPoint>& points);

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

// Places each point in the cell of its rounded (halves to even) position; a later
// point in the same cell replaces an earlier one. A cell left (0, 0, 0) - also one whose
// only point was (0, 0, 0) - becomes empty: its grid position and z = 9999. Points that
// fall outside the grid are left out and counted in `skipped`.
XYZMatrix GridPoints(const std::vector<XYZPoint>& points, const CSVSpacing& spacing,
                     const CSVGridGeometry& geometry, std::int64_t* skipped = nullptr);

// One whole read: the count of points, bounds, spacing, geometry, the grid, and what
// the caller should tell the user.
struct CSVReadResult {
    std::size_t PointCount = 0;
    CSVBounds Bounds;
    CSVSpacing Spacing;
    GridSizeRule Rule = GridSizeRule::Minimum;
    CSVGridGeometry Geometry;
    XYZMatrix Grid;
    std::int64_t SkippedPoints = 0;  // points outside the grid (fixed extent only)
};
// `rule` Unset (the "Other" size before any rule was chosen) falls back to Minimum.
// The "no spacing" case is not an error: Spacing.Found() is false and the read goes on
// with kNoSpacing, as the viewer does after its "Error" message.
// The text is never held whole (see pointlist_read.h): the grid is the only large memory
// the read takes, and its size is checked against the memory free (`availableBytes`, by
// default asked of the system; 0 when not known) before it is made, together with the
// `keptBytesPerCell` the caller goes on to take for each cell (kViewerBytesPerCell for
// the viewer's copies and views). Reports to `progress` and stops with
// OperationCancelled when asked to.
CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule,
                          Progress& progress, std::uint64_t availableBytes,
                          double keptBytesPerCell = 0);
CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule);

// The names of a file read by the viewer, from which every output beside it is named:
// the folder with its closing separator, the name less its last four characters, the
// two joined, and the full path.
struct CSVFileNames {
    std::string Dir, Base, Stem, Path;
};
CSVFileNames NamesOfCSVFile(const std::string& dirWithSep, const std::string& name);

// The folder of a full path with its closing separator, and the file name after the
// last separator less its last four characters. "/" and the platform separator count;
// a path without one gives "" (folder) and the whole name less four characters.
std::string FindRootDir(const std::string& InputFilename);
std::string FindBaseFilename(const std::string& InputFilename);

}  // namespace orv
