#include "pointcloud/gridtools.h"

#include <algorithm>
#include <cmath>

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
    if (!std::isfinite(v)) return std::nullopt;
    const double f = RoundHalfEven(v);
    if (f < 1 || f > 1e9) return std::nullopt;
    return static_cast<int>(f);
}

std::string ExtractSuffix(bool reduceArea, std::optional<int> step) {
    std::string s = reduceArea ? "e" : "";
    if (step) s += "r" + std::to_string(*step);
    return s;
}

bool BoxCornersValid(const XYPoint& lowerLeft, const XYPoint& upperRight) {
    return lowerLeft.x < upperRight.x && lowerLeft.y < upperRight.y;
}

NodeBox NodesInside(const XYPoint& lowerLeft, const XYPoint& upperRight, const GridOrigin& g) {
    return NodesBetweenCorners(lowerLeft, upperRight, {g.xMin, g.xInt, g.yMin, g.yInt});
}

}  // namespace orv::ptgrid
