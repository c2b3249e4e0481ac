#pragma once
// Undercut removal: every point is judged against the highest point of a square window
// around it in the x-y plane, and points lying too far below that top are rejected.
// One implementation for the point-cloud window and the conversion window, with one set
// of default settings (DefaultUndercutSettings); they differ only in the radius they
// start from, the names and the file form, which stay theirs:
//   point-cloud window: UndercutStemFromTexts, files in PointFileForm::Print;
//   conversion window:  UndercutStemFromValues, files in PointFileForm::Comma.
#include <string>
#include <vector>

#include "platform/core/progress.h"
#include "shared/points.h"

namespace orv {

enum class UndercutRule {
    Threshold,   // rejected when (top - threshold) > z: a point exactly `threshold` below stays
    Proportion,  // rejected when z < proportion * top: a point exactly at it stays
};

struct UndercutSettings {
    double radius = 0.02;   // primary search radius r0: half-width of the square window
    double binSize = 0.03;  // side of the square bins that keep the search local
    double growth = 0.25;   // the radius grows by growth * r0 while the window is empty
    bool alwaysFindNeighbour = true;
    UndercutRule rule = UndercutRule::Threshold;
    double threshold = 0.05;
    double proportion = 0.9;
};

// Both lists in bin order (bins row by row from the lowest y, columns from the lowest x,
// points of a bin in input order), which is the order the files are written in.
struct UndercutResult {
    std::vector<XYZPoint> kept;
    std::vector<XYZPoint> rejected;
    bool radiusGrew = false;  // some window was empty and the radius had to grow
};

// The "Use default settings" derivation shared by both windows: the threshold is four
// times the radius, to 3 decimals (halves to even).
double DefaultUndercutThreshold(double radius);

// The settings "Use default settings" puts in force for the primary search radius
// `radius`: bins as wide as the radius, the threshold rule at
// DefaultUndercutThreshold(radius), the radius growing by a quarter of itself where a
// window is empty. Whether a neighbour is always found stays the user's choice.
UndercutSettings DefaultUndercutSettings(double radius, bool alwaysFindNeighbour);

// Judges every point against the cloud as read (a rejected point still counts in the
// windows of later points). The window of a point is searched only in the
// (2w + 1) x (2w + 1) bins around its own, w = max(1, Int(r / b)); it is strict on all
// four sides. The radius starts at r0 for every bin and a growth carries over to the
// later points of the same bin. Points at one x and y are met and judged as one place, so
// the time grows with the points however many share a place (a scanner's "0 0 0"
// records); the bins are judged in parallel.
//
// Refused with UserError (nothing judged): no points, a radius or bin size that is not a
// positive number, and, with alwaysFindNeighbour, a window that stays empty because the
// growth is not positive or the radius cannot separate the coordinates (it is given up
// after kMaxRadiusGrowths growths). Reports the points judged to `progress` (from the
// calling thread, every 65,536 points or so) and stops with OperationCancelled when it
// asks to.
UndercutResult RemoveUndercutPoints(const std::vector<XYZPoint>& points,
                                    const UndercutSettings& settings, Progress& progress);

inline constexpr int kMaxRadiusGrowths = 10000;

// Names. The point-cloud window builds the stem from its boxes' texts: tag, the last
// three characters of the method's box text, "_", the last three of the radius box text,
// and "m" for a mould scan ("-uct080_020", "-ucp0.9_020m"). `rule` is the rule that was
// run, so forced defaults name themselves "-uct" whatever option is selected.
std::string UndercutStemFromTexts(UndercutRule rule, const std::string& methodText,
                                  const std::string& radiusText, bool mould);

// The conversion window writes values instead: below 0.1 the last two digits of the
// "#.000" text (0.05 -> "50"), below 1 the last three (0.25 -> "250"), from 1 on the
// value times 1000 as a whole number (1.5 -> "1500").
std::string UndercutNumberText(double value);
// "-uct72_18" / "-ucp900_20" and "m" for a mould scan.
std::string UndercutStemFromValues(UndercutRule rule, double methodValue, double radius,
                                   bool mould);

}  // namespace orv
