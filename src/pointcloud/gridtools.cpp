/*
 * Builds the names of the files the point-cloud blank and extract tools write beside a grid, and
 * the first lines of their digitising prompts. It also parses and checks the row and column step
 * and turns two digitised corners into a box of grid nodes through the shared corner-box rule.
 * Each function stands alone; RunPtBlank and RunPtExtract call them for one grid at a time.
 */
#include "pointcloud/gridtools.h"

#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"
#include "shared/cornerbox.h"
#include "shared/numtext.h"

namespace orv::ptgrid {

std::string BlankPointsName(const std::string& dirBase) {
    return dirBase + "blnpts.dat";
}

std::string BlankFileName(const std::string& dirBase) {
    return dirBase + "blnpts.bln";
}

std::string BlankedGridName(const std::string& dirBase) {
    return dirBase + "b.grd";
}

std::string ExtractPointsName(const std::string& dirBase) {
    return dirBase + "extpts.dat";
}

std::string ExtractedGridName(const std::string& dirBase, const std::string& suffix) {
    return dirBase + suffix + ".grd";
}

std::string BlankInstruction(const std::string& base) {
    return "Use 'Digitise' to digitise area of " + base + " to be blanked.";
}

std::string ExtractInstruction(const std::string& base) {
    return "Use 'Digitise' to digitise bottom left and top right of area in " + base + " to keep.";
}

std::optional<int> RowColStep(const std::string& text) {
    const double v = Val(text);
    // Non-finite values are refused before rounding, so the cast below never sees NaN or an
    // infinity.
    if (!std::isfinite(v)) return std::nullopt;
    const double f = RoundHalfEven(v);
    // The 1e9 ceiling keeps the cast within int. For example, "0.4" rounds to 0 and is refused,
    // and "1e10" is refused instead of overflowing.
    if (f < 1 || f > 1e9) return std::nullopt;
    return static_cast<int>(f);
}

int RequireRowColStep(const std::string& text) {
    const std::optional<int> step = RowColStep(text);
    // The message repeats the user's text as typed, so an empty box shows as "".
    if (!step)
        throw UserError("\"Reduce no. rows/cols\" keeps every n-th row and column: \"" + text +
                            "\" is not a whole number of 1 or more. Enter one, such as 2.",
                        "Extract smaller grid");
    return *step;
}

std::string ExtractSuffix(bool reduceArea, std::optional<int> step) {
    std::string s = reduceArea ? "e" : "";
    if (step) s += "r" + std::to_string(*step);
    return s;
}

// Both comparisons are strict: corners with equal x or equal y give a box of zero width or height,
// which is refused.
bool BoxCornersValid(const XYPoint& lowerLeft, const XYPoint& upperRight) {
    return lowerLeft.x < upperRight.x && lowerLeft.y < upperRight.y;
}

void RequireBoxCorners(const XYPoint& lowerLeft, const XYPoint& upperRight) {
    if (!BoxCornersValid(lowerLeft, upperRight))
        throw UserError("Points invalid - redigitise points.");
}

NodeBox NodesInside(const XYPoint& lowerLeft, const XYPoint& upperRight, const GridOrigin& g) {
    // No clamp is passed, so CornerClamp::None applies and the lattice's cols and rows, left at 0
    // here, are never read.
    return NodesBetweenCorners(lowerLeft, upperRight, {g.xMin, g.xInt, g.yMin, g.yInt});
}

}  // namespace orv::ptgrid
