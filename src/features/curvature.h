#pragma once
// The curvature window's computations without the window: names of the smoothed and
// curvature grids, the occlusal angle, the curvature thresholds along a crest and the
// two results tables (crest and area).
#include <optional>
#include <string>
#include <vector>

namespace orv {

// The smoothing tag: "_fwa" (average) or "_glp" (Gaussian), the row/column count, ",",
// the weight, "x" and the passes, each as typed ("_fwa9,4x3").
std::string CurvSmoothTag(bool gaussian, const std::string& nText, const std::string& wText,
                          const std::string& passesText);

// The directions of the all-angles curvature: K = Int(180 / d), directions 0, d, ...,
// K d. A step that is not a number above 0 and at most 180, or one finer than gives
// kMaxCurvatureDirections + 1 directions, is refused (UserError).
inline constexpr int kMaxCurvatureDirections = 1800;  // K for a step of 0.1 degree
struct AngleSteps {
    double d = 0;
    int K = 0;
};
AngleSteps CurvatureDirections(const std::string& stepText);

// The direction of the vector from the second digitised point to the first, counted
// anticlockwise from the x axis in degrees (0 to 360), with the degree factor
// 180 / 3.14159 the published curvature grids were named with; straight down the
// y axis stays at 90 (the directional curvature is the same both ways). `text` is the
// angle as "##0.00". Coinciding points give no direction: UserError.
struct OccAngle {
    double theta = 0;
    std::string text;
};
OccAngle OcclusalAngle(double x1, double y1, double x2, double y2);

// One row of the crest: the topography slice's x, y, z, dist and the curvature slice's
// z. `blank` when either slice is blank there (or off the grid).
struct CrestRow {
    double x = 0, y = 0, z = 0, dist = 0, curv = 0;
    bool blank = false;
};
inline constexpr double kCrestBlank = 1.7e38;  // slice heights above this are blank

// The smallest and largest curvature of the rows that are not blank; none when every
// row is blank.
struct CurvExtent {
    double min = 0, max = 0;
};
std::optional<CurvExtent> CrestCurvExtent(const std::vector<CrestRow>& rows);

// The thresholds' range: minR = Int(1000 min) / 1000, maxR = (Int(1000 max) + 1) / 1000,
// N = (maxR - minR) / step + 1 rounded (halves to even), raised until the lowest
// threshold shown, maxR - (N - 1) step, is not above the minimum. A step that is not
// above 0 is refused (UserError).
struct ThresholdRange {
    double minR = 0, maxR = 0, lowest = 0;
    int N = 0;
};
ThresholdRange CurvThresholds(double curvMin, double curvMax, double step);

// The length of crest whose curvature reaches `threshold`: the 3-D lengths of the
// segments between consecutive rows that are both at or above it (blank rows never).
double LengthAbove(const std::vector<CrestRow>& rows, double threshold);

// The mean and sample standard deviation; none for no value, the mean alone for one.
struct MeanSD {
    std::optional<double> mean, sd;
};
MeanSD MeanAndSD(const std::vector<double>& values);

// The crest curvature table: header, one line per threshold top - step k (k = 1 to N),
// an empty line, the summary header and the summary (min, max, mean, SD over the rows
// that are not blank, the length of the last threshold, the last row's dist). Lines end
// CR LF.
std::string CrestCurvatureTable(const std::vector<CrestRow>& rows, double curvMin, double curvMax,
                                double top, int N, double step);

// The area curvature tables.
std::string SquareAreaTable(const MeanSD& s, double side);
std::string IrregularAreaTable(const MeanSD& s, double planarArea, double surfaceArea);

// The square's outline: "5,0" and the corners (x0, y0), (x0, y0 + s), (x0 + s, y0 + s),
// (x0 + s, y0), (x0, y0) in the Write form.
std::string SquareBlanking(double x0, double y0, double s);

// A square of side s (grid units) holds at least Int(s / spacing) nodes across on a grid
// of that node spacing, wherever its corner is digitised (one more when a side falls on
// a row or column of nodes). Fewer than kMinSquareNodesAcross either way leave its mean
// and standard deviation to a handful of nodes, so such a side is refused (UserError)
// saying how many nodes it holds, naming the grid's spacing (dx by dy, in the grid's
// units `unitName`) and the smallest side in micrometres that holds enough on it. `sideUm` is the side as
// typed, in micrometres; `unitFactor` turns micrometres into grid units.
inline constexpr int kMinSquareNodesAcross = 3;
void CheckSquareSide(double sideUm, const std::string& sideText, double unitFactor, double dx,
                     double dy, const std::string& unitName, const std::string& grid);

// The z values of an XYZ export (x, y, z a record) that are not blank (at most 1e36),
// with the "x,y,z" lines of those records in the Write form.
struct KeptNodes {
    std::vector<double> z;
    std::string text;
};
KeptNodes KeepUnblanked(const std::vector<double>& xyz);

// The alternation of two preset texts: `current` equal to `a1` becomes `a2`, equal to
// `a2` becomes `a1`. `again` is true when the new text is `a2` and the two presets
// differ (equal presets would start run after run).
struct Alternation {
    std::string text;
    bool again = false;
};
Alternation Alternate(const std::string& current, const std::string& a1, const std::string& a2);

}  // namespace orv
