#pragma once
// The grid functions window's batch tools without the window: output names, the
// functions and boxes passed to the engine, and the tables written beside the grids.
//
// S stands for a listed grid's folder and base name (BatchFile::DirBase); every output
// of a grid is named S followed by a suffix.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/cornerbox.h"
#include "shared/filtersize.h"
#include "surfer/gridstats.h"

namespace orv {

// ---- compare, rezero, surface areas

// "C=max(A,B)" or "C=min(A,B)".
std::string CompareFunction(bool maximum);
// S tag ".grd": the combined grid of a pair, named after its first grid.
std::string CompareOutName(const std::string& S, const std::string& tag);
// The message for the last grid of an odd list, which has no partner.
std::string UnpairedGridMessage(const std::string& fullName);

std::string RezeroOutName(const std::string& S);  // S "rz.grd"
// "C = A - " and the minimum in the general number form ("C = A - -2" for -2).
std::string RezeroFunction(double zmin);

// folder "00SAallresults.csv"
std::string SATableName(const std::string& dirWithSep);
// The header line and one grid's line (base name, results 5 to 9 of the eleven the
// volume gives, counted from 1), each ended by CR LF.
std::string SATableHeader();
std::string SATableRow(const std::string& base, const std::vector<double>& results11);

// ---- extract

// The box between two digitised corners (x1 < x2 and y1 < y2): the nodes strictly right
// of and above the first corner, and at or left of and below the second, cut to the grid.
NodeBox BoxFromCorners(const GridStats& g, double x1, double y1, double x2, double y2);
// The box three nodes beyond the unblanked nodes (z below 1e38) on each side, within the
// grid; `z` holds the nodes row after row from the y minimum, x fastest. None when no
// node is unblanked.
std::optional<NodeBox> UnblankedBox(const std::vector<double>& z, int cols, int rows);
// Whether the engine can cut the box: within the grid and at least 2 nodes a side.
bool BoxFits(const NodeBox& b, const GridStats& g);

// The row and column step of "Reduce no. row/col", with what it adds to the suffix.
struct ExtractStep {
    int f = 1;
    std::string suffix;
};
// "Factor": the box's value rounded (halves to even), the suffix "rf" and the text.
// "Max no.": f = 1 when the value is at least the box's longer span, else
// Int(span / value) + 1 with the suffix "rm" and the text. A step below 1, or a
// "Max no." below 1, gives none.
std::optional<ExtractStep> FactorStep(const std::string& factorText);
std::optional<ExtractStep> MaxNodesStep(const std::string& maxText, const NodeBox& box);

// ---- fix resolution

// The grid's geometry with its origin and spacings rounded to 3 decimals (halves to
// even) and the node counts kept.
struct FixedGeometry {
    double x0 = 0, x1 = 0, dx = 0, y0 = 0, y1 = 0, dy = 0;
    int cols = 0, rows = 0;
};
FixedGeometry FixResolution(const GridStats& g);
std::string FixResOutName(const std::string& S);  // S "fixres.grd"

// XYZ point text: the records (x, y, z) of an XYZ export whose z is below 1e37, one
// "x,y,z" line each (numbers as the write statement gives them), CR LF. Written whole or
// not at all. Returns the number of points written. Throws UserError naming the file
// when the export cannot be read.
std::size_t WriteXYZPointText(const std::string& exportPath, const std::string& outPath);

// ---- regrid at exact resolution

// N of "Exact no.": the number the text begins with, rounded half to even, from 2 to
// kMaxExactNodes. The text names the outputs as typed (" 150" puts a blank in the names),
// so a text with a path separator, a character no file name may hold or a control
// character gives none, as does a number outside that range.
inline constexpr int kMaxExactNodes = 999999;
std::optional<int> ExactNodeCount(const std::string& text);

enum class ExactSide { RowsCols, Rows, Cols };
struct ExactGeometry {
    int cols = 0, rows = 0;
    double spacing = 0, xmax = 0, ymax = 0;
};
// The node lattice over the points' extent with N nodes on the chosen side and the
// spacing rounded to 3 decimals (5 when "rows/cols" gives y the nodes and 3 decimals
// leave less than 0.005). None when the spacing rounds to 0 or a side gets fewer than
// 2 nodes.
std::optional<ExactGeometry> ExactLattice(double xmin, double xmax, double ymin, double ymax, int N,
                                          ExactSide side);

// The row's outline for a single tooth cut from a row: S ends in "b-s", two characters
// and one more; its first (length - 6) characters followed by "blnpts.bln". None for a
// name of another form.
std::optional<std::string> RowBlankingName(const std::string& S);

// The three outputs under the input's folder, named after the node count's text.
struct ExactNames {
    std::string gridFolder, grid;        // dir N "_grd", base N ".grd"
    std::string blankedFolder, blanked;  // dir N "b_grd", base N "b.grd"
    std::string pointsFolder, points;    // dir N "b_dat", base N "b.dat"
};
ExactNames ExactOutputNames(const std::string& dirWithSep, const std::string& base,
                            const std::string& ntext);

// ---- process

enum class ProcessChoice {
    MirrorX,
    MirrorY,
    MirrorZ,
    Rotate90,
    Rotate180,
    Rotate270,
    Slope,
    Aspect,
    Inverse,
    Mould
};
// The output grid: S "mx" / "my" / "mz" / "r90" / "r180" / "r270" / "ts" / "ta" + the
// minimum slope's text (version 8) / "inv" / "mr", then ".grd".
std::string ProcessOutName(const std::string& S, ProcessChoice c, const std::string& minSlopeText,
                           bool v6);
// The histogram table of a terrain grid: its output less ".grd", then "results.csv".
std::string TerrainTableName(const std::string& outGrid);
// "C=<zmax>-A +<zmin>": heights turned upside down within their range, both numbers as
// plain decimals (never an exponent).
std::string MirrorZFunction(double zmax, double zmin);

// Counts of bins of width w, bin k (from 1) holding the values from (k - 1.5) w up to
// (k - 0.5) w. Aspect (n = 360 / w): the values from 360 - w/2 join bin 1. Slope
// (n = 90 / w): the values from 90 - w/2 up count in the last bin. Values below -w/2
// count nowhere.
std::vector<std::uint32_t> TerrainCounts(const std::vector<double>& values, double w, int n,
                                         bool aspect);
// The whole table: blocks of "Bin","Frequency" and n lines of label and count, each
// block followed by an empty line; slope: one block of 11.25 and the mean and SD (the SD
// field empty below 2 values, both empty for none); aspect: blocks of 11.25, 22.5, 45
// and 90.
std::string TerrainTable(const std::vector<double>& values, bool slope);

// ---- smoothing and curvature

struct PredefinedFilter {
    const char* item;
    int number;
};
// The pre-defined filters of the list, in list order.
const std::vector<PredefinedFilter>& PredefinedFilters();
// The tag of a pre-defined filter (by its item text) from the boxes' texts n, w and cw;
// empty for an unknown item.
std::string PredefinedTag(const std::string& item, const std::string& n, const std::string& w,
                          const std::string& cw);
// The tag of the window's own kernel: "_fwa" n "," w.
std::string OwnKernelTag(double n, double w);
// The tag with the passes: "x" and the text added when more than one pass.
std::string WithPasses(const std::string& tag, double passes, const std::string& passesText);
// Version 6: n "sm".
std::string MatrixSmoothTag(double n);
// FilterSizeOdd and kMaxFilterSize: shared/filtersize.h.

// The curvature grid of a smoothed grid G: G less ".grd", then "_curv10.grd".
std::string CurvatureOutName(const std::string& smoothed);
inline constexpr int kCurvatureStep = 10;                     // degrees
inline constexpr int kCurvatureSteps = 180 / kCurvatureStep;  // 0 to 180: 19 directions

}  // namespace orv
