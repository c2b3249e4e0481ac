/*
 * Holds the tooth codes and the one caption that differs from them, and builds the blanking
 * polygons of teeth and bubbles as BLN blocks. Each polygon closes by repeating its first point.
 * Every file name of a mode is S followed by a fixed suffix. Reused names first cut S by a rounded
 * character count, and DeletionFits tells whether that cut stays within the base name. The
 * instructions word the digitising prompts for one area, for teeth and for bubbles.
 */
#include "gridfns/blanking.h"

#include <stdexcept>

#include "shared/numtext.h"

namespace orv {

namespace {
// Indexed by box number 0 to 11; box 3 holds the code "c1", while its caption is "c".
const char* const kCodes[kTeethBoxes] = {"i1", "i2", "i3", "c1", "p1", "p2",
                                         "p3", "p4", "m1", "m2", "m3", "m4"};
}  // namespace

const char* ToothCaption(int box) {
    // Box 3 is the only one whose caption differs from its code; box must lie in 0 to 11, since
    // kCodes is indexed without a check.
    return box == 3 ? "c" : kCodes[box];
}

std::vector<std::string> TickedToothCodes(const std::array<bool, kTeethBoxes>& ticked) {
    std::vector<std::string> codes;
    for (int k = 0; k < kTeethBoxes; ++k)
        if (ticked[static_cast<std::size_t>(k)]) codes.emplace_back(kCodes[k]);
    return codes;
}

BlnBlock ToothPolygon(int t, int n, const std::vector<std::vector<XYPoint>>& borders,
                      const GridBox& g) {
    // Turns away the inputs the branches below would index out of range: tooth 1 and tooth n each
    // need one border, and a middle tooth needs borders t - 1 and t.
    if (n < 2 || t < 1 || t > n || static_cast<int>(borders.size()) < n - 1)
        throw std::invalid_argument("ToothPolygon: tooth " + std::to_string(t) + " of " +
                                    std::to_string(n) + " with " + std::to_string(borders.size()) +
                                    " borders");
    BlnBlock b;
    b.flag = 0;
    auto& p = b.pts;
    // Borders are numbered from 1, as in b(1) .. b(n - 1).
    auto border = [&](int k) -> const std::vector<XYPoint>& {
        return borders[static_cast<std::size_t>(k - 1)];
    };
    if (t == 1) {
        // Tooth 1 runs from the top left corner along border 1 to the top right corner and back to
        // its start, enclosing the strip above border 1.
        p.push_back({g.xmin, g.ymax});
        p.insert(p.end(), border(1).begin(), border(1).end());
        p.push_back({g.xmax, g.ymax});
        p.push_back({g.xmin, g.ymax});
    } else if (t == n) {
        p.push_back({g.xmin, g.ymin});
        p.insert(p.end(), border(n - 1).begin(), border(n - 1).end());
        p.push_back({g.xmax, g.ymin});
        p.push_back({g.xmin, g.ymin});
    } else {
        p.insert(p.end(), border(t - 1).begin(), border(t - 1).end());
        // The second border is walked backwards, so the outline goes out along one border and
        // comes back along the other; with n = 3 and t = 2 this is b(1) forward, b(2) reversed,
        // then b(1)'s first point.
        p.insert(p.end(), border(t).rbegin(), border(t).rend());
        p.push_back(border(t - 1).front());
    }
    return b;
}

std::vector<BlnBlock> BubbleBlocks(const std::vector<std::vector<XYPoint>>& areas) {
    std::vector<BlnBlock> blocks;
    for (const auto& a : areas) {
        BlnBlock b{a, 1};
        // An empty area gives a block with no points; any other area has its first point repeated
        // to close it.
        if (!a.empty()) b.pts.push_back(a.front());
        blocks.push_back(std::move(b));
    }
    return blocks;
}

std::string OutlinePointsName(const std::string& S) {
    return S + "blnpts.dat";
}
std::string OutlineBlnName(const std::string& S) {
    return S + "blnpts.bln";
}
std::string BlankedGridName(const std::string& S) {
    return S + "b.grd";
}
std::string BubblePointsName(const std::string& S) {
    return S + "blnmpts.dat";
}
std::string BubbleBlnName(const std::string& S) {
    return S + "blnmpts.bln";
}
std::string BubbleGridName(const std::string& S) {
    return S + "u.grd";
}
std::string RefilledGridName(const std::string& S) {
    return S + "ub.grd";
}

std::string BorderPointsName(const std::string& S, const std::vector<std::string>& codes) {
    std::string all;
    for (const auto& c : codes)
        all += c;
    // Codes are joined with no separator: S with the codes i1 and m1 gives S-si1m1bordblnmpts.dat.
    return S + "-s" + all + "bordblnmpts.dat";
}

std::string ToothBlnName(const std::string& S, const std::string& code) {
    return S + "-s" + code + "blnpts.bln";
}

std::string ToothGridName(const std::string& S, const std::string& code) {
    return S + "-s" + code + "b.grd";
}

namespace {
// The first (length of S - d) characters of S.
std::string KeptPart(const std::string& S, double d) {
    if (d <= 0) return S;
    // The kept count is rounded half to even: d = 2.5 on a 10-character S keeps CLngHalfEven(7.5)
    // = 8 characters.
    const auto keep = CLngHalfEven(static_cast<double>(S.size()) - d);
    // Deleting as many characters as S has, or more, leaves only the suffix.
    if (keep <= 0) return {};
    return S.substr(0, static_cast<std::size_t>(keep));
}
}  // namespace

std::string ReusedOutlineName(const std::string& S, double d) {
    return KeptPart(S, d) + "blnpts.bln";
}

std::string ReusedToothBlnName(const std::string& S, double d, const std::string& code) {
    return KeptPart(S, d) + "b-s" + code + "blnpts.bln";
}

bool DeletionFits(const std::string& base, double d) {
    // d equal to the base's length fits; a NaN d makes the comparison false, so it also counts as
    // fitting.
    return !(d > static_cast<double>(base.size()));
}

std::string OneAreaInstruction(const std::string& base) {
    return "Use 'Digitise' to digitise area of " + base + " to be blanked.";
}

std::string TeethInstruction(int teeth, const std::string& base) {
    // The border count is one less than the tooth count: 3 teeth ask for 2 borders.
    return "Use 'Digitise' to digitise " + std::to_string(teeth - 1) + " borders between " +
           std::to_string(teeth) + " teeth of " + base +
           " from anterior to posterior. Draw borders from left to right and type '-1' between "
           "borders.";
}

std::string BubblesInstruction(const std::string& base) {
    return "Use 'Digitise' to digitise multiple areas of " + base +
           " to be blanked. Type '-1' between separate areas.";
}

}  // namespace orv
