#pragma once
// The grid functions window's tools as plain functions over the client layer, one listed
// grid (or pair) a call. The window reads its boxes into the options, runs the digitising
// prompts and hands in what they gave, calls for each file of its list, and shows the
// result (its messages, the maps). Names, boxes and tables come from gridops.h and
// blanking.h.
//
// Each run reports into `feedback` (the engine members it calls report there too), stops
// on Esc between its steps (OperationCancelled), names its parts as it enters them, and
// tells `feedback` of each file as it writes it, so that a stopped run can name every one.
#include <string>
#include <vector>

#include "gridfns/blanking.h"
#include "gridfns/gridops.h"
#include "platform/core/runfeedback.h"
#include "shared/batchlist.h"
#include "shared/points.h"
#include "surfer/connection.h"
#include "surfer/gridstats.h"

namespace orv {

// The grid's geometry for a tool (ReadGridGeometry). Version 6 reads it from a volume
// report it leaves beside the grid as "volume.dat", which `feedback` is told of.
GridStats ToolGeometry(const SurferRef& app, const std::string& grid, unsigned v6Cells,
                       RunFeedback& feedback);

// ---- blanking

// "Digitise and blank area": the grid blanked outside or inside one digitised area,
// inside several (bubbles, which "Regrid and blank" fills again from their neighbours
// before blanking the grid's outline), or cut into one grid per tooth along digitised
// borders. Without "Use existing bln file" the caller has run the digitising prompt for
// the grid: the points are read from the digit file of the grid's folder (one area: the
// prompt copied it to OutlinePointsName already). The blanking files reused from a shorter
// name are found with `d` characters cut (the caller checked DeletionFits).
enum class BlankMode { Outside, Inside, Bubbles, Teeth };
struct BlankOptions {
    BatchFile file{};
    BlankMode mode = BlankMode::Outside;
    bool regrid = false;               // bubbles: "Regrid and blank"
    bool useExisting = false;          // "Use existing bln file"
    double d = 0;                      // "Del. no. char. from grd fname"
    std::vector<std::string> codes{};  // teeth: the ticked teeth's codes, front to back
};
// Refuses (UserError, title "Blank") "Multiple teeth" with fewer than two teeth ticked.
void CheckBlankOptions(const BlankOptions& o);
struct BlankResult {
    enum class Outcome {
        Done,
        MissingReusedFile,  // a blanking file to reuse is missing: nothing was written
        MissingOutline,     // "Regrid and blank" found no outline: the bubbles' grid is written
    };
    Outcome outcome = Outcome::Done;
    std::string grid{};                     // the blanked grid (all but teeth)
    std::vector<std::string> toothGrids{};  // teeth: their grids, front to back
};
BlankResult RunBlank(const SurferRef& app, const BlankOptions& o, RunFeedback& feedback);

// ---- compare, rezero, surface areas

// The pair node by node: the larger (`maximum`) or the smaller of `file`'s grid and
// `other`, written to CompareOutName(file.DirBase, tag), which is returned.
struct CompareOptions {
    BatchFile file{};
    std::string other{};
    std::string tag{};
    bool maximum = true;
};
std::string RunCompare(const SurferRef& app, const CompareOptions& o, RunFeedback& feedback);

// The grid moved so that its lowest corner lies at (0, 0) and its lowest node at height
// 0, written to RezeroOutName(file.DirBase), which is returned. The moved grid between
// the two steps is a file of the run's own.
std::string RunRezero(const SurferRef& app, const BatchFile& file, RunFeedback& feedback);

// The surface-area table with the grid's row: `tableSoFar` (empty for the run's first
// grid, which starts it with the header) and the row of the engine's volume figures,
// written whole to `table` (replacing it, so that a failure later in a run leaves the
// rows of the grids done). Returns the table so far. Version 8 only.
struct SurfaceAreaOptions {
    BatchFile file{};
    std::string table{};  // SATableName of the first listed grid's folder
    std::string tableSoFar{};
};
std::string RunSurfaceAreaRow(const SurferRef& app, const SurfaceAreaOptions& o,
                              RunFeedback& feedback);

// ---- extract

// "Extract smaller grid": the part of the grid kept, every f-th row and column of it.
struct ExtractOptions {
    BatchFile file{};
    enum class Area {
        Whole,
        Unblanked,  // three nodes beyond the unblanked ones (suffix "em")
        Corners,    // between two digitised corners (suffix "ed")
    };
    Area area = Area::Whole;
    // Corners: as digitised, the first below and left of the second.
    XYPoint lowerLeft{}, upperRight{};
    bool rows = false;   // "Reduce no. row/col"
    bool factor = true;  // "Factor" (else "Max no.")
    std::string factorText{}, maxText{};
};
// Refuses (UserError, title "Extract") a "Factor" or "Max no." that gives no step, before
// any grid is touched.
void CheckExtractOptions(const ExtractOptions& o);
struct ExtractResult {
    enum class Outcome {
        Written,
        NotRequired,      // the whole grid at every node: nothing to cut
        NoUnblankedNode,  // Unblanked: every node is blank
        CornersOffGrid,   // Corners: off the grid, or fewer than 2 nodes a side between them
    };
    Outcome outcome = Outcome::Written;
    // file.DirBase, the suffixes and ".grd": written (Written) or named only (NotRequired).
    std::string grid{};
};
// The grid's export for the unblanked nodes is a file of the run's own (a digit.dat
// beside the grid is the user's).
ExtractResult RunExtract(const SurferRef& app, const ExtractOptions& o, RunFeedback& feedback);

// ---- fix resolution

// The grid regridded (triangulation) at its geometry rounded to 3 decimals (FixResolution)
// from its own non-blank nodes, written to FixResOutName(file.DirBase), which is
// returned. A spacing that rounds to 0, or fewer than 2 nodes a side, is refused
// (UserError naming the grid) before anything is written.
std::string RunFixResolution(const SurferRef& app, const BatchFile& file, RunFeedback& feedback);

// ---- regrid at exact resolution

// "Regrid at exact resolution": the points (the grid's own non-blank nodes, or the listed
// point text) kriged on a lattice of N nodes on the chosen side over their extent, the
// result blanked outside the tooth's outline (and the row's, for a tooth cut from a row),
// and the blanked grid's nodes as point text: the three ExactOutputNames, their folders
// made when missing. The grid's points are files of the run's own (X.txt beside X.grd is
// often the scanner text the grid was made from).
struct ExactRegridOptions {
    BatchFile file{};
    bool textInput = false;  // the listed file is point text, not a grid
    // "Exact no." as typed: N (ExactNodeCount), and as typed it names the outputs.
    std::string nodesText{};
    ExactSide side = ExactSide::RowsCols;
    std::string outline{};     // the outline's blanking file (the caller checked it is there)
    std::string rowOutline{};  // the row's outline; empty: none
};
struct ExactRegridResult {
    // False when the spacing rounds to 0 or a side gets fewer than 2 nodes: nothing is
    // written.
    bool regridded = true;
    double spanX = 0, spanY = 0;  // the points' extent
    ExactNames names{};
};
// Refuses (UserError, title "Regrid") an "Exact no." that gives no N, before any grid is
// touched.
void CheckExactRegridOptions(const ExactRegridOptions& o);
// Points without a height are refused (UserError naming the file).
ExactRegridResult RunExactRegrid(const SurferRef& app, const ExactRegridOptions& o,
                                 RunFeedback& feedback);

// ---- process

// "Process grid": the grid mirrored, rotated clockwise, inverted, turned as a mould
// (upside down within its height range, then mirrored in x), or its terrain slope or
// aspect, written to ProcessOutName (returned). Terrain also writes the histogram table
// of its non-blank nodes (TerrainTableName). The steps between are files of the run's own.
struct ProcessOptions {
    BatchFile file{};
    ProcessChoice choice = ProcessChoice::MirrorX;
    std::string minSlopeText{};  // "Terrain aspect min slope" as typed, in degrees
};
// Version 6 makes terrain grids only: the other choices are refused (UserError) before
// any grid is touched.
void CheckProcessOptions(const ProcessOptions& o);
std::string RunProcess(const SurferRef& app, const ProcessOptions& o, RunFeedback& feedback);

// ---- smoothing and curvature

// "Smooth grid": version 8 filters the grid by GridFilter, a pre-defined filter or the
// window's own n x n kernel of ones with the centre weighed w, `passes` times; version 6
// smooths it once by GridMatrixSmooth (its own kernel only). The result is named
// file.DirBase, the filter's tag and ".grd".
struct SmoothOptions {
    BatchFile file{};
    bool predefined = true;    // "Pre-defined filters" (else "Define filter")
    int filter = 0;            // the pre-defined filter's number; 0: none chosen
    std::string filterItem{};  // its item in the list (it names the tag)
    std::string sizeText{}, weightText{}, centralWeightText{}, passesText{};  // as typed
    // The own kernel kept from the last "Define filter" run (rows and columns from 1), which
    // a pre-defined filter is handed too; size 0: none.
    int keptKernelSize = 0;
    std::vector<double> keptKernel{};
    // The curvature grid follows: the smoothing's stage takes a fifth of the grid's share.
    bool curvatureFollows = false;
};
// Refuses (UserError, title "Filter") a size that is not an odd whole number up to
// kMaxFilterSize (before an own kernel of n x n values is built), a pre-defined filter
// under version 6, and none chosen under version 8.
void CheckSmoothOptions(const SmoothOptions& o);
struct SmoothResult {
    std::string grid{};
    std::string tag{};
    int kernelSize = 0;  // the own kernel now kept (the one handed in, when none was built)
    std::vector<double> kernel{};
};
SmoothResult RunSmooth(const SurferRef& app, const SmoothOptions& o, RunFeedback& feedback);

// The largest directional curvature of a smoothed grid over 0 to 180 degrees in steps of
// kCurvatureStep, written to CurvatureOutName(smoothed), which is returned. Its stages
// take the last four fifths of the grid's share, one engine member each, and a stop is
// honoured as each begins. The directional grids and the running maxima live in a folder
// of the run's own, removed whatever happens (LargestDirectionalCurvature says why); the
// result is copied into place through a temporary, so a failure leaves nothing under its
// name.
std::string RunCurvatureGrid(const SurferRef& app, const std::string& smoothed,
                             RunFeedback& feedback);

}  // namespace orv
