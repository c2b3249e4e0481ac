#pragma once
// The point-cloud window's tools on point files as plain runs, one listed file (or the
// listed pair) a call: the window reads its boxes into the options, calls with its
// StepFeedback and shows the result; none of them reaches the engine. Every output is
// named after its listed file (BatchFile: DirBase, a suffix of the tool, Ext) and written
// through a temporary, so that nothing half-written stands under its name; each is told to
// `feedback` as soon as it stands. The reads and the long computations report into
// `feedback` and stop when it asks to (OperationCancelled): what was written before
// stays, what was under construction is not put in place. A file that cannot be read, or
// holds no point, is refused with a UserError naming it before anything of it is written.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/runfeedback.h"
#include "shared/batchlist.h"

namespace orv {

// What a run shows as it goes: the points of the file it read ("No. points in file") and
// the points it has dealt with ("Points processed"); and what it asks mid-run. The base
// shows nothing and goes on.
class PtCloudView {
  public:
    virtual ~PtCloudView() = default;
    virtual void PointsRead(std::int64_t count) { (void)count; }
    virtual void PointsDone(std::int64_t count) { (void)count; }
    // Settings finer than the points' spacing (the warning says which and what to do),
    // before anything of the file is written: true goes on with them.
    virtual bool GoOnDespite(const std::string& warning) {
        (void)warning;
        return true;
    }
};

// "Join files": the files' lines in list order into files[0]'s DirBase & "_jnd" & Ext,
// each line ended by CR LF; with `reZero` their points instead, moved so that the
// smallest x, y and z are 0 (to 6 decimals), as comma lines into DirBase & "_jndr" & Ext.
// Fewer than two files: UserError, nothing written.
struct PtJoinOptions {
    std::vector<BatchFile> files;
    bool reZero = true;
};
struct PtJoinResult {
    std::string joined;
};
PtJoinResult RunPtJoin(const PtJoinOptions& o, RunFeedback& feedback);

// "Adjust for tip calibration": every point of `file` moved by the offsets, as comma lines
// into DirBase & "tipcal" & Ext.
struct PtTipCalOptions {
    BatchFile file;
    double dx = 0, dy = 0, dz = 0;
};
struct PtTipCalResult {
    std::string adjusted;
    std::int64_t points = 0;
};
PtTipCalResult RunPtTipCalibration(const PtTipCalOptions& o, RunFeedback& feedback,
                                   PtCloudView& view);

// "Enamel thickness": for every point of `surface` the distance to the nearest point of
// `to` (NearestDistances with cells of side `binSize`): the distance file `surface`'s
// DirBase & "_dist" & Ext (x, y, z, distance in the surface's order) and the search log
// DirBase & "_temp" & Ext, the log first. A bin size that is not a positive number is
// refused as NearestDistances refuses it.
struct PtThicknessOptions {
    BatchFile surface, to;
    double binSize = 0.25;
};
struct PtThicknessResult {
    std::string distances, searchLog;
    std::int64_t points = 0;  // of the surface
};
PtThicknessResult RunPtThickness(const PtThicknessOptions& o, RunFeedback& feedback,
                                 PtCloudView& view);

// "Create blanking file": the outline of `file`'s cloud (x and z negated first for a
// mould scan) traced over bins of `binSize` (TraceBlankingOutline under the point-cloud
// window's rules), into DirBase & "pblnpts.bln" in print zones; with `fillers` the cloud
// followed by a point at the centre of every empty bin into DirBase & "p" & Ext. A walk
// that gives no outline is refused with its message (OutlineFailureMessage), nothing
// written for the cloud.
struct PtOutlineOptions {
    BatchFile file;
    double binSize = 0.1;
    bool mould = false;
    bool fillers = true;
};
struct PtOutlineResult {
    std::string blankingFile, pointsFile;  // pointsFile empty without fillers
};
PtOutlineResult RunPtOutline(const PtOutlineOptions& o, RunFeedback& feedback);

// "Remove undercuts": every point of `file` (x and z negated first for a mould scan)
// judged against the highest point of the square window about it (RemoveUndercutPoints).
// First the radius is held against the points' spacing (PointSpacing): a radius finer
// than the spacing draws the conversion's warning (PlanForSpacing), which `view` answers
// before anything is written; when it declines, `feedback` is asked to stop and the run
// ends with OperationCancelled.
// The settings come from the boxes' texts, as typed: each is read by its leading number,
// and the names are made of the texts themselves. With `defaults` the bin size and the
// threshold rule follow from the radius (DefaultUndercutSettings), whatever `proportion`
// says. Written in print zones, in bin order: the kept points into DirBase & stem & Ext,
// with `writeRejected` the others into DirBase & stem & "_rej" & Ext (stem as
// UndercutStemFromTexts names the rule that ran).
struct PtUndercutOptions {
    BatchFile file;
    std::string radiusText = "0.020", binSizeText = "0.030", growthText = "0.25",
                thresholdText = "0.05", proportionText = "0.9";
    bool defaults = true;
    bool proportion = false;  // the proportion rule, when the settings are not the defaults
    bool alwaysFindNeighbour = true;
    bool writeRejected = true;
    bool mould = false;
};
struct PtUndercutResult {
    std::string kept, rejected;  // rejected empty when not written
    std::int64_t points = 0, removed = 0;
    // With default settings, the bin size and threshold in force as their boxes show them;
    // empty otherwise.
    std::string binSizeShown, thresholdShown;
    bool radiusGrew = false;     // a window was empty and the radius had to grow
    double spacing = 0;          // of the points in x and y
    std::string spacingWarning;  // the warning the user went on despite; empty when none
};
PtUndercutResult RunPtUndercuts(const PtUndercutOptions& o, RunFeedback& feedback,
                                PtCloudView& view);

// "Convert": the points of `points` (x, y, z, and t when `coloured`) matched to the
// vertices of the VRML polygon file `polygons`, and the faces whose corners all matched
// written again into `points`' DirBase & "_poly" & `polygons`' Ext, coloured per vertex
// from t when `coloured` (ColouredVrmlText).
struct PtColouredVrmlOptions {
    BatchFile points, polygons;
    bool coloured = true;
    bool onlyPolygonPoints = true;
};
struct PtColouredVrmlResult {
    std::string vrml;
    std::int64_t points = 0;
    std::int64_t fourCornerFaces = 0;  // faces of the polygon file whose fourth corner was dropped
    std::int64_t faces = 0;            // of the polygon file
    std::int64_t closeFaces = 0;       // left out: corners closer than the matching tolerance
    std::int64_t unmatchedFaces = 0;   // left out: a corner that no point matched
};
PtColouredVrmlResult RunPtColouredVrml(const PtColouredVrmlOptions& o, RunFeedback& feedback,
                                       PtCloudView& view);
// What became of the polygon file's faces: "29,640 of 29,652 faces written; 12 left out ..."
std::string ColouredVrmlFacesText(const PtColouredVrmlResult& r);

}  // namespace orv
