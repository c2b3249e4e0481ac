#pragma once
// The one place where a window asks the grid engine for something: a function for each
// engine member the windows use, writing the call in the dialect the version keyword
// chooses (version 6 positional, version 8 named), and one error wrapper. A failing call
// stops the step with one message that names the call and the grid; the engine leaves
// nothing under the output's name.
//
// The two dialects' forms are those the windows have always written; where a window's
// version-6 form differs from its version-8 one in more than spelling (another gridding
// method, the lattice from spacings), the record below says so field by field.
#include <optional>
#include <string>
#include <vector>

#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "surfer/connection.h"
#include "surfer/gridstats.h"

namespace orv {

// The engine of a window's own reference; UserError when none is attached.
engine::Application& EngineOf(const SurferRef& ref);

// Runs `call`; an engine failure becomes the UserError
// "<member> failed for <grid>: <engine's message>".
template <class F>
auto OnGrid(const std::string& member, const std::string& grid, F&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const engine::EngineError& e) {
        throw UserError(member + " failed for " + grid + ": " + e.what());
    }
}

// The grid's geometry: version 8 from its XYZ export (ReadGridStats), version 6 from the
// cells `v6Cells` of its volume report (ReadGridStatsV6), where a maximum not read is
// worked out from the count, spacing and minimum read (the last node's coordinate). An
// engine failure names the grid.
GridStats ReadGridGeometry(const SurferRef& app, const std::string& grid, unsigned v6Cells,
                           bool fileNewFirst, bool closeTwice);

// ---- what the chosen version's engine offers, for the windows' choice of features
// Version 6 has no GridFilter (it smooths by GridMatrixSmooth, one pass a call), no
// results array from GridVolume, and its aspect grid takes no minimum slope; its batch
// processing makes terrain grids only (slope and aspect), not the transforms.
bool GridFilterAvailable();
bool VolumeResultsAvailable();
bool AspectTakesMinSlope();
bool TransformProcessingAvailable();

// ---- blanking, slicing, export

// GridBlank(in, bln, out) to a grid in the instance's own layout.
void CallGridBlank(engine::Application& app, const std::string& in, const std::string& bln,
                   const std::string& out);
// GridBlank to XYZ text, a node a line (version 6 format 3, version 8 format 4).
void CallGridBlankXYZ(engine::Application& app, const std::string& in, const std::string& bln,
                      const std::string& out);
// GridSlice(grid, bln, -, out): the grid's heights along the lines of `bln`.
void CallGridSlice(engine::Application& app, const std::string& grid, const std::string& bln,
                   const std::string& out);
// The grid as XYZ text, a node a line (version 6 format 3, version 8 format 4).
void CallGridConvertXYZ(engine::Application& app, const std::string& in, const std::string& out);

// ---- transforms, grid math, calculus, extraction

// GridTransform: the geometry moved by (dx, dy).
void CallGridOffset(engine::Application& app, const std::string& grid, double dx, double dy,
                    const std::string& out);
// GridTransform: mirrored in x (columns reversed) or in y (rows reversed); `xyz` writes
// XYZ text instead of a grid.
enum class MirrorAxis { X, Y };
// `named`: the grid a failure names (empty: `grid`).
void CallGridMirror(engine::Application& app, const std::string& grid, MirrorAxis axis,
                    const std::string& out, bool xyz = false, const std::string& named = {});
// GridTransform: turned in place by `degrees` (whole quarter turns; negative clockwise).
void CallGridRotate(engine::Application& app, const std::string& grid, double degrees,
                    const std::string& out);
// GridMath(function, A, B, C); `b` empty: the function uses A only. The error names `grid`.
void CallGridMath(engine::Application& app, const std::string& grid, const std::string& function,
                  const std::string& a, const std::string& b, const std::string& c);
// GridCalculus: directional curvature at `degrees` counterclockwise from +x.
void CallGridCurvature(engine::Application& app, const std::string& grid, double degrees,
                       const std::string& out);
// GridCalculus: terrain slope (degrees) or aspect. Version 8 blanks nodes flatter than
// `minSlopeRadians` and writes the aspect as a float32 grid; the version-6 form gives no
// minimum slope.
void CallGridTerrain(engine::Application& app, const std::string& grid, bool slope,
                     double minSlopeRadians, const std::string& out);
// GridExtract: rows r1..r2 every rFreq-th, columns c1..c2 every cFreq-th (from 1; -1
// the first, the last or a step of 1).
struct ExtractBox {
    int r1 = -1, r2 = -1, rFreq = -1;
    int c1 = -1, c2 = -1, cFreq = -1;
};
void CallGridExtract(engine::Application& app, const std::string& grid, const ExtractBox& box,
                     const std::string& out);

// ---- smoothing

// GridFilter (version 8 only): filter number 1-16, its size n x n, passes, Param1 (filters
// 2-4; absent: none given) and a KernelSize x KernelSize kernel, row-major (filter 5 reads
// it; the others are given whatever kernel the window last built, or none).
struct FilterCall {
    std::string InGrid{};
    int Filter = 1;
    double NumPasses = 1;
    double Size = 3;
    std::optional<double> Param1{};
    int KernelSize = 0;
    std::vector<double> Kernel{};
    std::string OutGrid{};
};
void CallGridFilter(engine::Application& app, const FilterCall& f);
// GridMatrixSmooth (version 6 only): one pass of a (2h+1) x (2h+1) moving average whose
// centre weighs `weight`.
void CallGridMatrixSmooth(engine::Application& app, const std::string& in, double weight,
                          double h, const std::string& out);

// ---- gridding

// GridData of x, y, z text (columns 1-3). Version 8 gives NumCols/NumRows, the limits,
// Algorithm and, when set, ExclusionFilter; version 6 gives the limits (left out with
// V6DataExtent), the spacings when set (else the counts: rows, then columns) and
// AlgorithmV6.
struct GridDataCall {
    std::string DataFile{};
    std::optional<double> XMin{}, XMax{}, YMin{}, YMax{};
    std::optional<double> NumCols{}, NumRows{};
    std::optional<double> xSpacing{}, ySpacing{};
    int Algorithm = 9;    // version-8 code: 1 inverse distance, 2 kriging, 6 nearest, 9 triangulation
    int AlgorithmV6 = 6;  // version-6 code: 1 kriging, 6 triangulation
    std::string ExclusionFilter{};
    bool V6DataExtent = false;
    std::string OutGrid{};
    std::string NameInErrors{};  // the file a failure names (empty: DataFile)
};
void CallGridData(engine::Application& app, const GridDataCall& c);

// GridData by a first-order polynomial regression of the data file's points (x, y, z in
// its first three columns) over the lattice: version 6 with 54 positions, putting the
// plane's formula line on the clipboard; version 8 named, opening the fit's report.
// Spacings absent: the version-6 form leaves them out (the engine derives them from the
// counts).
struct PlaneGridLattice {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::optional<double> xInt{}, yInt{};
    long numCols = 0, numRows = 0;
};
void CallGridRegressionPlane(engine::Application& app, const std::string& dataFile,
                             const PlaneGridLattice& l, const std::string& outGrid);

// ---- residuals, volumes

// GridResiduals(grid, data): the residuals are added to `dataFile` as a fourth column and
// the file saved in place (version 6 FileSaveAs + FileClose, version 8 Save + Close).
void CallGridResiduals(engine::Application& app, const std::string& grid,
                       const std::string& dataFile);

// GridVolume over a level or a lower grid: the figures the windows read. Version 8 from
// the results array; version 6 from the volume report, saved as `report` and read as a
// worksheet: over a level the positive planar and surface areas (cells 27,3 and 34,3),
// over a grid the positive volume and surface area (27,3 and 40,3). A figure the report
// does not hold is refused with a UserError naming the report (never read as 0).
struct VolumeFigures {
    double positiveVolume = 0;       // upper above lower (over a grid)
    double positivePlanarArea = 0;   // (over a level)
    double positiveSurfaceArea = 0;
};
VolumeFigures CallGridVolumeOverLevel(engine::Application& app, const std::string& upper,
                                      double level, const std::string& report);
// The eleven results of GridVolume over the level 0 (version 8 only; ops/volume.h).
std::vector<double> CallGridVolumeResults(engine::Application& app, const std::string& upper);
VolumeFigures CallGridVolumeOverGrid(engine::Application& app, const std::string& upper,
                                     const std::string& lower, const std::string& report);

}  // namespace orv
