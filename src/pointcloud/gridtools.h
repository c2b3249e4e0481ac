#pragma once
// The point-cloud window's two grid tools ("Digitise and blank grid", "Extract smaller
// grid"): the names of the files they write beside each grid, the prompts' instructions
// and the node box of a digitised area. Plain functions; the window asks the user and
// the engine.
#include <optional>
#include <string>

#include "shared/cornerbox.h"
#include "surfer/digitise.h"

// A namespace of their own: the grid functions window has blanking names of its own,
// with other rules.
namespace orv::ptgrid {

// Files beside the grid; `dirBase` is the grid's folder and base name ("C:\t\X").
std::string BlankPointsName(const std::string& dirBase);    // "Xblnpts.dat", the digitised copy
std::string BlankFileName(const std::string& dirBase);      // "Xblnpts.bln"
std::string BlankedGridName(const std::string& dirBase);    // "Xb.grd"
std::string ExtractPointsName(const std::string& dirBase);  // "Xextpts.dat", the digitised copy
// dirBase, the suffix of ExtractSuffix and ".grd": "Xer2.grd".
std::string ExtractedGridName(const std::string& dirBase, const std::string& suffix);

// The first lines of the "Digitise map" prompts (DigitisePromptText adds the second).
std::string BlankInstruction(const std::string& base);
std::string ExtractInstruction(const std::string& base);

// The row and column step of "Reduce no. rows/cols": the box's number (leading-number
// rule) rounded to a whole number, halves to even. nullopt when that is not 1 or more
// (0, a negative step or no number would only be refused by the engine after the
// user had digitised).
std::optional<int> RowColStep(const std::string& text);
// The same, or UserError (title "Extract smaller grid") saying what the box takes.
int RequireRowColStep(const std::string& text);

// The name suffix: "e" when the area is cut down, then "r" and the step when the rows
// and columns are: "er2", "e", "r3" or "".
std::string ExtractSuffix(bool reduceArea, std::optional<int> step);

// The node geometry the box needs.
struct GridOrigin {
    double xMin = 0, xInt = 1, yMin = 0, yInt = 1;
};

// The digitised corners are usable when the first is below and left of the second.
bool BoxCornersValid(const XYPoint& lowerLeft, const XYPoint& upperRight);
// UserError "Points invalid - redigitise points." unless they are.
void RequireBoxCorners(const XYPoint& lowerLeft, const XYPoint& upperRight);

// The nodes inside the digitised box, by the rule every window cuts by
// (NodesBetweenCorners, not cut to the grid): the first node beyond the lower-left
// corner and the last not beyond the upper-right one. The engine refuses a box off the
// grid with its own message.
NodeBox NodesInside(const XYPoint& lowerLeft, const XYPoint& upperRight, const GridOrigin& g);

}  // namespace orv::ptgrid
