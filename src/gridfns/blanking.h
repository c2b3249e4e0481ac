#pragma once
// Blanking grids: the file names of each mode, the polygons of the teeth of a jaw cut
// apart by digitised borders, the bubble areas, and the prompts' instructions.
//
// S stands for a listed grid's folder and base name (BatchFile::DirBase); every file of
// a grid is named S followed by a suffix.
#include <array>
#include <string>
#include <vector>

#include "surfer/digitise.h"

namespace orv {

// ---- teeth

inline constexpr int kTeethBoxes = 12;
// The box captions of teeth box 0 to 11, from the front of the jaw to the back:
// "i1" "i2" "i3" "c" "p1" ... "p4" "m1" ... "m4".
const char* ToothCaption(int box);
// The codes that enter file names for the ticked boxes, in box order: as the captions but
// "c1" for the box captioned "c".
std::vector<std::string> TickedToothCodes(const std::array<bool, kTeethBoxes>& ticked);

struct GridBox {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The closed polygon (flag 0, blank outside) of tooth t (1 to n) between the borders
// b(1) .. b(n - 1), drawn across the grid from left to right, from the front tooth to the
// back one; tooth 1 lies on the side of the largest y:
//   t = 1:     (xmin, ymax), b(1) in order, (xmax, ymax), (xmin, ymax)
//   1 < t < n: b(t - 1) in order, b(t) reversed, the first point of b(t - 1)
//   t = n:     (xmin, ymin), b(n - 1) in order, (xmax, ymin), (xmin, ymin)
// Needs n >= 2 and at least n - 1 borders (later ones are not used); throws
// std::invalid_argument otherwise.
BlnBlock ToothPolygon(int t, int n, const std::vector<std::vector<XYPoint>>& borders,
                      const GridBox& grid);

// ---- bubbles

// One closed block (flag 1, blank inside) per area, in file order.
std::vector<BlnBlock> BubbleBlocks(const std::vector<std::vector<XYPoint>>& areas);

// ---- file names

std::string OutlinePointsName(const std::string& S);  // S "blnpts.dat"
std::string OutlineBlnName(const std::string& S);     // S "blnpts.bln"
std::string BlankedGridName(const std::string& S);    // S "b.grd"
std::string BubblePointsName(const std::string& S);   // S "blnmpts.dat"
std::string BubbleBlnName(const std::string& S);      // S "blnmpts.bln"
std::string BubbleGridName(const std::string& S);     // S "u.grd"
std::string RefilledGridName(const std::string& S);   // S "ub.grd"
// S "-s" all codes "bordblnmpts.dat"
std::string BorderPointsName(const std::string& S, const std::vector<std::string>& codes);
std::string ToothBlnName(const std::string& S,
                         const std::string& code);  // S "-s" code "blnpts.bln"
std::string ToothGridName(const std::string& S, const std::string& code);  // S "-s" code "b.grd"

// Blanking files reused from an earlier grid of the same specimen whose name the
// current one only lengthens: the first (length of S - d) characters of S (all of S
// when d is 0 or less; the count rounded half to even), followed by "blnpts.bln", or by
// "b-s", the tooth's code and "blnpts.bln". Xb150 with d = 4 finds Xblnpts.bln and
// Xb-sm1blnpts.bln. The caller checks DeletionFits first.
std::string ReusedOutlineName(const std::string& S, double d);
std::string ReusedToothBlnName(const std::string& S, double d, const std::string& code);
// Whether d characters can be taken off the grid's base name: d is at most its length
// (deleting more would cut into the folder's name).
bool DeletionFits(const std::string& base, double d);

// ---- prompt instructions

std::string OneAreaInstruction(const std::string& base);
std::string TeethInstruction(int teeth, const std::string& base);
std::string BubblesInstruction(const std::string& base);

}  // namespace orv
