#pragma once
// The point chain: point files, STL surfaces and Avizo surfaces gridded by the engine, each
// listed file through its stages (first stage, mould mirror, automatic intervals, undercut
// removal, blanking outline, gridding, blanking). A plain function: the options come as a
// record, and what the window shows as the chain goes (file, derived settings, counters)
// goes to a PointChainView.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "convert/core/listedfile.h"
#include "convert/core/pointconvert.h"
#include "platform/core/runfeedback.h"
#include "pointcloud/core/undercuts.h"
#include "surfer/connection.h"

namespace orv {

struct PointChainOptions {
    enum class Input { PointText, Alicona, Stl, Surface };
    Input input = Input::PointText;
    // Avizo surfaces: cm to mm, reversed in z, or the converted text beside the file.
    bool surfCmToMm = true, surfReverseZ = true, surfUseTxt = false;
    bool mould = false;  // a negative impression: mirrored once, before any stage
    // The lattice as chosen; an Avizo surface is gridded at the intervals whatever is
    // chosen.
    enum class Geometry { Intervals, MaxRows, Auto };
    Geometry geometry = Geometry::Intervals;
    double xInt = 0, yInt = 0;  // the interval boxes as the run starts
    std::string maxRows;        // "Max. no. rows/cols" as typed
    std::string addToName;      // "Add to output filename" as the files were listed
    int algorithm = 2;          // the engine's gridding method (version 8)

    // "Use default settings": the undercut and outline settings from the X interval (an
    // Avizo surface's outline bins 6 X intervals wide with the offset factor 0.1, a
    // scan's 1.5 X intervals with the typed offset).
    bool defaults = true;
    bool removeUndercuts = true;
    UndercutSettings undercut;  // as typed (used without default settings)
    bool writeRejected = true;
    bool blankOutline = true;
    double outlineBinSize = 0;  // as typed
    double outlineOffset = 0;   // as typed
    bool fillBlankedArea = true;
};

class PointChainView {
  public:
    virtual ~PointChainView() = default;
    // File i of `count` starts (Base as listed); the stages' counters are emptied at each
    // file of a scan and run on over the files of Avizo surfaces.
    virtual void StartFile(int i, int count, const std::string& baseName, bool clearCounters) = 0;
    // Texts of the settings boxes the chain works out.
    enum class Box {
        XInt,
        YInt,
        SearchRadius,
        UndercutBinSize,
        Threshold,
        SearchRadiusInc,
        OutlineBinSize,
        OutlineOffset
    };
    virtual void ShowSetting(Box box, const std::string& text) = 0;
    enum class Counter { UndercutPoints, UndercutsDone, OutlinePoints };
    virtual void ShowCount(Counter counter, std::size_t n) = 0;
    // The progress of a stage (the running count of points taken up or of outline steps).
    virtual std::unique_ptr<Progress> StageProgress(Counter counter) = 0;
    // The outline of a file did not close: its grid is written without blanking.
    virtual void OutlineFailed(const std::string& message) = 0;
    // Settings finer than the points' spacing (SpacingPlan::warning), before anything of
    // the file is written, when a single file is converted: true to go on, false to stop.
    virtual bool GoOnDespite(const std::string& warning) = 0;
    // A line for the status line: what the spacing made of a file's settings.
    virtual void Note(const std::string& line) = 0;
};

// The intervals the last file was gridded at; `stopped` when the user stopped at the
// spacing warning (nothing was written); the files of a batch that were not gridded.
struct PointChainResult {
    double xInt = 0, yInt = 0;
    bool stopped = false;
    std::vector<RefusedFile> refused;
};

// The log a batch writes beside each listed file of which it has something to say:
// "<base>_spacing.log". Each run adds its entry after what the file held: the time, the
// file and the program's version (VersionText), then what the status line gives of a
// single file (the spacing's warning in full, the settings raised, the points taken out
// as undercuts, an outline's bin that grew or an outline that failed).
std::string SpacingLogPath(const ListedFile& listed);

// The status line's and the log's sentence on the undercut stage: "1,333 of 5,109 points
// taken out as undercuts (26 %)."; the share in whole percents, "under 1" or "over 99"
// where rounding would say none or all.
std::string UndercutsTakenOut(std::size_t removed, std::size_t of);

// What a grid's name takes after the listed file's base: "Add to output filename", then
// for a scan (not an Avizo surface) the "Max. no. rows/cols" text when it sets the
// lattice and "m" for a mould. A text that cannot stand in a file name is refused with a
// UserError naming its box.
std::string PointChainSuffix(const PointChainOptions& o);

// Every file of `files` through the chain; the grid of each (blanked when blanking ran)
// is left in its OutName, named with PointChainSuffix (whose refusals come before
// anything is written). A listed file is read once: each stage writes its file beside it
// and hands its points on to the next in memory, as that file holds them. In a batch a
// file that is refused or fails is set aside in `refused` (its OutName empty) and the
// chain goes on with the next (ConvertEachListed); a single file's refusal is thrown.
// `feedback` steps by file and stops on Esc within a read and between stages; it is told
// of every file a stage writes beside the listed one as soon as it is there, so that a
// stop names them all. The engine grids through `app`.
// Before a file's first stage its points' spacing is checked against the settings
// (PlanForSpacing): a single file asks the view whether to go on; in a batch the view
// notes the warning and it is written to the file's SpacingLogPath. With default
// settings the undercut radius and outline bin are raised to the spacing where the
// interval would make them finer. The view notes, after each file, the values used,
// the points the undercut stage took out (UndercutsTakenOut), and the outline's bin
// where its walks grew too long and it grew, or that the outline failed and the grid
// is not blanked.
PointChainResult RunPointChain(const SurferRef& app, ConversionList& files,
                               const PointChainOptions& o, PointChainView& view,
                               RunFeedback& feedback);

}  // namespace orv
