#pragma once
// The orientation patch count (OPC) and its rotated average (OPCR).
//
// Every cell of a result field (orientation in degrees, or contour band numbers) gets a
// class; cells joined through their four edge neighbours and of one class form a patch.
// The patches are found by the labelling the published counts were made with: one
// first pass that hands out provisional labels, then four equivalence sweeps, each
// followed by a flattening of the equivalence table and a rewrite of the labels. The
// sweeps join most regions but not all: a region whose provisional labels are linked
// only through a long chain can still carry two labels after the fourth sweep and then
// counts as two patches. That is the count, on purpose; it is NOT the number of
// connected regions, and must not be replaced by another labelling.
//
// Cells are counted from 1 (column x, row y), rows outer and columns inner, as in every
// matrix of the viewer. Counters are 32-bit: a field may hand out any number of labels.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/progress.h"
#include "shared/stats.h"
#include "texture/field.h"
#include "texture/matrix.h"
#include "texture/tables.h"

namespace orv {

// A cell without a class or label (empty in the field, or "Void horiz areas").
inline constexpr std::int32_t kNoLabel = -1;

// How the value v of a cell becomes its class (whole numbers from 1):
//   v == kEmptyZ                -> no class
//   v == -1 (below "Min slope") -> noCat + 1, or no class with voidHoriz
//   otherwise c = Int((v + offset) / binWidth) + 1; noCat + 1 becomes 1 and noCat + 2
//   becomes 2 (the categories wrap round), any other c stays.
struct PatchClassing {
    int noCat = 8;
    double offset = 22.5;
    int binWidth = 45;
    bool voidHoriz = false;
};

// Orientation classes for `noCat` categories (a whole number of at least 1) in repeat
// `rotation` (from 1) of `repeats`: width 360 / noCat rounded half to even, offset half
// of 360 / noCat (unrounded) plus (rotation - 1) * 360 / (noCat * repeats). Without OPCR
// pass repeats = 1, rotation = 1. Throws UserError for categories or repeats that are
// not whole numbers of at least 1.
PatchClassing OrientationClassing(double noCat, double repeats, int rotation, bool voidHoriz);
// Contour classes: noCat = bandMax - bandMin + 1 rounded, offset 0, width 1.
PatchClassing ContourClassing(double bandMin, double bandMax, bool voidHoriz);

// Class of one value (kNoLabel for none).
std::int32_t PatchClassOf(double v, const PatchClassing& c);

// The seven layers of a count, z only (kNoLabel where the viewer shows 9999):
//   [0] class, [1] provisional label of the first pass, [2]..[5] the labels after
//   sweeps 1..4 (so [5] is the final label), [6] patch number 1..NoClumps of an
//   accepted patch (kNoLabel for an empty cell and for a rejected patch).
struct PatchLayers {
    int nx = 0, ny = 0;
    std::vector<std::int32_t> layer[7];
    std::int32_t at(int k, int x, int y) const {
        return layer[k][static_cast<std::size_t>(y - 1) * nx + (x - 1)];
    }
};

struct PatchCountResult {
    std::int64_t NoLabels = 0;  // provisional labels of the first pass
    std::int64_t NoClumps = 0;  // patches larger than the minimum
    std::vector<double> ClumpSizeList;  // sizes of the accepted patches, label order
    // ClumpSizeMean .. ClumpSize3Q: all 0 without a patch; the one size (SD 0) for one.
    SampleStats Sizes;
    std::int64_t TotalPixels = 0;       // non-empty interior cells of the work matrix
    double PatchDiversityClump = 0;     // 1 / sum p^2 over the patches; 0 under 2 patches
};

// The whole count of one repeat on `values` (a result field, x and y not read).
// `work` gives TotalPixels. `layers`, when given, receives the seven layers.
// `minPatch`: a patch is accepted when its size is strictly greater.
PatchCountResult CountPatches(const ZField& values, const XYZMatrix& work,
                              const PatchClassing& classing, std::int64_t minPatch,
                              PatchLayers* layers = nullptr);

// The steps, for the tests and for anyone reading how the count is made. Each works on
// fields of nx * ny labels, rows outer.
//
// First labelling pass: a new label unless the cell below (x, y - 1) or to the left
// (x - 1, y) has the same class; when both do, the left one's label wins. Returns the
// number of labels handed out.
std::int64_t FirstLabelPass(int nx, int ny, const std::vector<std::int32_t>& cls,
                            std::vector<std::int32_t>& label);
// One equivalence sweep (1..4), its three steps in order: FindEquiv at every cell in
// the sweep's order, the flattening, FixEquiv into `out`. `equiv` (1..NoLabels, 0 = no
// link) carries over from one sweep to the next.
void EquivalenceSweep(int sweep, int nx, int ny, const std::vector<std::int32_t>& cls,
                      const std::vector<std::int32_t>& in, std::vector<std::int32_t>& out,
                      std::vector<std::int32_t>& equiv);
// The flattening of the equivalence table: for t = NoLabels down to 1, with p = equiv[t]
// and g = equiv[p] both nonzero, every entry whose value is p becomes g.
void FlattenEquiv(std::vector<std::int32_t>& equiv);

// ---- OPCR: the repeats together ----

struct OPCRResult {
    PatchCountResult first;   // repeat 1: the one whose files are written
    PatchLayers firstLayers;  // its layers (its patch image)
    PatchCountResult last;    // the last repeat (what the window's labels show)
    PatchLayers lastLayers;   // its layers (what the image boxes keep)
    // The means over the repeats of NoClumps, the seven statistics and the diversity.
    double NoClumps = 0, Mean = 0, SD = 0, Min = 0, Max = 0, Med = 0, Q1 = 0, Q3 = 0,
           Diversity = 0;
    int repeats = 1;
};
// Runs `repeats` counts, repeat r classed by classingFor(r); repeats run side by side,
// the sums are taken in repeat order. Reports one step per repeat to `progress`.
OPCRResult CountPatchesRepeated(const ZField& values, const XYZMatrix& work, int repeats,
                                const std::function<PatchClassing(int)>& classingFor,
                                std::int64_t minPatch, Progress& progress);

// ---- names and files ----

struct PatchNameOptions {
    bool contour = false;        // classes from contour bands
    bool contourByRange = false; // "z range /" rather than "xy int x"
    bool useMinSlope = false, voidHoriz = false;
};
// The analysis name of a run: "cl_asp" noCat "_" min [ "_" minSlopeText [ "vh" ] ],
// "cl_con" factor "_" min, "cl_cor" rangeText "_" min. Numbers are written as the number
// itself (8 -> "8"), the two texts as typed.
std::string PatchAnalysisName(const PatchNameOptions& o, int noCat, std::int64_t minPatch,
                              double contourFactor, const std::string& contourRangeText,
                              const std::string& minSlopeText);

// The files of one run in the analysis folder csvDir/<name> (created when missing):
// "<base>-<name>.csv" (x, y, patch number of every accepted cell; coordinates from
// `coords`), "<base>-<name>results.csv", and with `summary` a line of
// "00<name>allresults.csv" (created by the first file of a batch, appended after).
// Returns the number of cells written to the cell file (PixelsInClumps).
struct PatchFiles {
    std::string folder, cellFile, resultsFile, summaryFile;
    std::int64_t PixelsInClumps = 0;
};
PatchFiles WritePatchFiles(const std::string& csvDir, const std::string& csvBase,
                           const std::string& name, const XYZMatrix& coords,
                           const PatchLayers& layers, const PatchCountResult& r, bool summary,
                           int allFilesNext, SummaryTable& summaryTable);
// "00<name>_R<repeats>-OPCRallresults.csv" in the analysis folder: created by the first
// file of a batch, appended after.
std::string WriteOPCRSummary(const std::string& csvDir, const std::string& csvBase,
                             const std::string& name, const OPCRResult& r,
                             std::int64_t pixelsInClumps, int allFilesNext,
                             SummaryTable& summaryTable);

}  // namespace orv
