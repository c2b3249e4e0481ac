#pragma once
// The CSV viewer's state without its window, and the operations on it. The window
// (frmCSVView) is a view over it: its tabs read their options from their controls, call
// these operations (and the runs of csvview/core and texture/) and draw what they leave.
//
// Matrices (cells counted from 1, column first, an empty cell has z = 9999):
//   CSV.Grid  the loaded grid            (the view picBoxD)
//   WorkGrid  the work matrix            (picBoxW)
//   ProcGrid  the result field           (picBoxP)
//   Boxes     image boxes 1..4           (picBoxI[1..4])
//   ClumpLayers  layers 1..10 of the patch count
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "csvview/core/analyses.h"
#include "csvview/core/batch.h"
#include "csvview/core/csvgrid.h"
#include "csvview/core/multitooth.h"
#include "csvview/core/views.h"
#include "platform/core/progress.h"
#include "platform/core/runfeedback.h"
#include "texture/contour.h"
#include "texture/field.h"
#include "texture/matrix.h"
#include "texture/patch_count.h"
#include "texture/render.h"
#include "texture/slope_orient.h"
#include "texture/surface_area.h"
#include "texture/tables.h"
#include "texture/tooth_stats.h"

namespace orv {

// One of the four image boxes: a copy of a matrix with the height range it is drawn by
// (what the box shows of it is the window's).
struct ImageBox {
    XYZMatrix Grid;
    double ZMin = 0, ZMax = 0;
    int XLines() const { return Grid.nx; }
    int YLines() const { return Grid.ny; }
};

// What the result field holds: the field of an orientation/slope mode, contour bands, a
// filter's field (drawn plain), or nothing yet.
enum class ResultType { None, Aspect, Slope, Angular, ShadedRelief, Contour, Filter };
// The orientation/slope mode whose field a result of `type` is; none for the others.
std::optional<AspectSlopeMode> AspectSlopeModeOf(ResultType type);

// Where a file stands in a batch over a folder: the batch's first file begins its "00"
// summary tables, the later ones add a line each; a file analysed on its own writes no
// summary line.
enum class BatchPosition { Alone, First, Later };

class CSVViewModel {
  public:
    // ---- the loaded grid and the matrices made from it ----
    // The last read: points, bounds, spacing, sizing rule, extent and the loaded grid
    // (which mirroring, rotation and the multi-tooth copy change in place).
    CSVReadResult CSV;
    // The file of the loaded grid: the point list read, or the multi-tooth file whose
    // teeth it shows.
    CSVFileNames CSVFile;
    // The file the work matrix was made from, and the spacing and bounds of the grid it
    // was copied from: every output of the analyses is named from the file, and the
    // analyses measure with that spacing and base. A multi-tooth read, a tooth shown or
    // another grey scale changes the loaded grid's, not these.
    CSVFileNames WorkFile;
    CSVSpacing WorkSpacing;
    CSVBounds WorkBounds;
    XYZMatrix WorkGrid;
    XYZMatrix ProcGrid;
    std::array<ImageBox, 5> Boxes;          // 1..4 used
    std::array<XYZMatrix, 11> ClumpLayers;  // 1..10: a patch count's layers 1..7

    int CSVXLines() const { return CSV.Grid.nx; }
    int CSVYLines() const { return CSV.Grid.ny; }
    int WorkXLines() const { return WorkGrid.nx; }
    int WorkYLines() const { return WorkGrid.ny; }
    int ProcXLines() const { return ProcGrid.nx; }
    int ProcYLines() const { return ProcGrid.ny; }

    double WorkZMin = 0, WorkZMax = 0;
    double ProcZMin = 0, ProcZMax = 0;

    // ---- analyses ----
    ResultType ProcType = ResultType::None;
    std::string ProcImageSuffix;
    AspectSlopeFields Fields;  // of the last orientation/slope run
    ZField ShadeGradGrid;
    std::optional<SurfaceStats> SAVolStats;
    double MinCuspHeight = 0.1, CuspDiff = 0.1;


    // ---- multi-tooth files ----
    MultiToothStore MultiTeeth;
    CSVFileNames TeethFile;  // the multi-tooth file whose teeth the store holds
    int CurrTooth = 0;
    std::vector<double> MaxHtList, TotalSAList, TotalVolList, TotalSAVolRatList;
    bool TeethStatsDone = false;

    // Path of an output of the work matrix beside its file: the file's stem + suffix.
    std::string StemPath(const std::string& suffix) const { return WorkFile.Stem + suffix; }

    // ---- operations ----
    // Each operation changes the model all or nothing: what it keeps is made first and
    // taken over only when all of it is made, so that a step that fails (memory running
    // out among them: std::bad_alloc passes) leaves every matrix of one file, as it was.

    // A file read: it becomes the loaded grid, its copy the work matrix (MakeWork), and it
    // names every output; the results of the file before are forgotten (ForgetResults).
    // `key`: the file and options as they stood when the read began.
    void TakeRead(CSVReadResult read, CSVFileNames names,
                  std::optional<CSVReadKey> key = std::nullopt);
    // The read the loaded grid still shows as it was read; none once a turn, a tooth or a
    // multi-tooth read changed it.
    std::optional<CSVReadKey> LoadedRead;
    // True while the work matrix is the copy made from the loaded grid (no image box or
    // result was copied into it since).
    bool WorkIsLoadedCopy = false;
    // Whether reading the file of `key` now would give the loaded grid as it stands: the
    // same file unchanged, read with the same options, and the grid not changed since.
    bool ShowsRead(const CSVReadKey& key) const { return LoadedRead && *LoadedRead == key; }
    // What a read of the file the loaded grid shows (ShowsRead) leaves, without reading it
    // again: the work matrix made anew from the loaded grid where a copy replaced it, else
    // its result field cleared in place; the patch layers, image boxes and results
    // forgotten. A large file is thus never held twice for a read of what is shown.
    void RetakeRead();
    // Changes the loaded grid in place (a mirror or a turn): it no longer shows its read.
    void ChangeLoadedGrid(void (*change)(XYZMatrix&));
    // Forgets the results of the analyses: the statistics, the orientation/slope fields and
    // the kind of result in the result field.
    void ForgetResults();
    // The loaded grid becomes the work matrix with its height range and its file's name;
    // the result field is made at its size and cleared, and so are the patch layers and
    // the image boxes. False (nothing changed) before anything was read.
    bool MakeWork();
    // Throws UserError titled `step` when there is no work matrix (nothing read yet).
    void RequireWorkMatrix(const std::string& step) const;

    // A new result field from an analysis other than orientation/slope (contour bands, a
    // filter), of `type`.
    void TakeResult(XYZMatrix result, ResultType type);
    // The result of an orientation/slope run in `mode`: the field, and the fields the
    // renderer and the tables read (the gradient only where the shaded relief keeps it);
    // ProcType is the mode's.
    void TakeAspectSlope(AspectSlopeFields fields, XYZMatrix result, AspectSlopeMode mode);
    // Renders the result field with `o` (the shaded relief from the kept fields where they
    // are of its size) and keeps the height range it was drawn by.
    RenderedImage RenderProc(const RenderOptions& o);

    // ---- analyses of the work matrix, their results kept and their tables written ----
    // Orientation/slope in `o.mode`: the result field and fields are kept (a setting the
    // statistics refuse, UserError, or a stop, OperationCancelled, ends it before anything
    // changes); `progress` is the run's, at 2 of 5 when it returns. The image is the
    // window's; WriteAspectSlopeTables writes the tables of the run.
    AspectSlopeRun RunAspectSlopeOnWork(const AspectSlopeRunOptions& o, Progress& progress);
    // The statistics table of `run` (and in a batch, `at`, its summary line), and with
    // `saveData` the data table of the option `selected`. `feedback` is the run's: at 4 of 5
    // before the data table (which stops with OperationCancelled when asked to), and told
    // each file as it is written.
    void WriteAspectSlopeTables(const AspectSlopeRun& run, AspectSlopeMode selected, bool saveData,
                                BatchPosition at, RunFeedback& feedback);
    // Contour bands of the work matrix (spacing and height range of the loaded grid) as the
    // result field.
    void RunContourOnWork(ContourOptions o);
    // Surface area, volume and relief of the work matrix, kept in SAVolStats; with `save`
    // the statistics table, and in a batch, `at`, its summary line, each told to `feedback`.
    SurfaceStats MeasureSurfaceOfWork(bool save, BatchPosition at, RunFeedback& feedback);

    // The patch count of the classes in the result field (its drawn range ProcZMin..ProcZMax
    // bounds the contour bands), with the work matrix's heights.
    PatchCountRun RunPatchCountOnResult(const PatchCountRunOptions& o, Progress& progress);
    // A count's layers 1..7 (the x and y of the result field) into the patch layers, and
    // layers 1, 2, 5 (the last sweep's input) and 7 (the accepted patches) into the image
    // boxes 1 to 4.
    void KeepPatchLayers(const PatchLayers& layers);
    // The files of the count's first repeat in its analysis folder (with `singleFile` its
    // summary line, and the OPCR summary line), each told to `feedback`; in a batch, `at`,
    // the summaries gather a line for each file.
    PatchFiles WritePatchCountTables(const PatchCountRun& run, bool singleFile, BatchPosition at,
                                     RunFeedback& feedback);

    // Box codes of the copies: -1 the work matrix, 0 the result field, 1..4 the image boxes.
    // Copies the matrix of `from` with its height range into `to` (the work matrix or an
    // image box; the result field is filled only by the analyses). True when copied;
    // throws UserError (titled "Copy") when the source holds nothing yet (the result field:
    // nothing drawn yet, `resultDrawn` false).
    bool CopyMatrix(int from, int to, bool resultDrawn);

    // Writes the 3-D preview of the loaded grid (its VRML elevation grid) to `path`, a
    // scratch file of the viewer's; stops with OperationCancelled when asked to.
    void WritePreview(const std::string& path, Progress& progress) const;
    // Writes the loaded grid as a point list to `path` ("Output CSV"), told to `feedback`.
    void WriteLoadedGridCSV(const std::string& path, RunFeedback& feedback) const;

    // How a multi-tooth file is read: "Split file to max:" (ticked, and its box) and the
    // grid size of its teeth.
    struct TeethReadOptions {
        double maxTeeth = 10000;
        bool split = true;
        GridSizeRule rule = GridSizeRule::Minimum;
    };
    struct TeethRead {
        enum class Outcome { Read, Empty, TooMany, Split } outcome = Outcome::Read;
        std::int64_t teeth = 0;      // counted in the file
        int pieces = 0;              // written by a split
        MultiToothReadReport report;  // of a read
    };
    // Reads the multi-tooth file `file`: counts its teeth and, when they are no more than
    // `o.maxTeeth`, reads them into the store (TakeTeeth; a stop keeps the teeth read so
    // far). A file of more teeth is not read: with `o.split` it is cut into pieces beside
    // itself, named after it and told to `feedback`. Whether to split and the pieces'
    // names come from `file` alone, whatever was read before. After an empty file, a split
    // or a refusal the store is empty. Throws UserError for a maximum below 1 and where the
    // file cannot be counted or read (the store as it was).
    TeethRead ReadTeethFile(const CSVFileNames& file, const TeethReadOptions& o,
                            RunFeedback& feedback);

    // The teeth of a multi-tooth read of the file `names`: the store, and the sizing rule,
    // spacing, bounds and extent of its last tooth as the loaded grid's (which each tooth
    // shown takes, under that file's name); the statistics of the teeth before are
    // forgotten.
    void TakeTeeth(MultiToothStore store, const MultiToothReadReport& report, GridSizeRule rule,
                   CSVFileNames names);
    // The tooth CurrTooth becomes the loaded grid, with its own height range or that of
    // all teeth. False when no such tooth is stored; for a tooth without a grid, false
    // with the loaded grid emptied (it shows that tooth, which has none).
    bool ToothToCSV(bool sameGreyScaleForAll);
    // Keeps the statistics of the teeth (one list per figure measured) for the sort.
    void KeepToothStats(const ToothStatsOptions& o, const std::vector<ToothStats>& stats);
    // The statistics of every tooth ("All teeth"): written to the table `path`, told to
    // `feedback`, and kept for the sort. Returns how many teeth had empty cells (left out
    // of their area and volume).
    std::int64_t MeasureTeeth(const ToothStatsOptions& o, const std::string& path,
                              RunFeedback& feedback);

    // ---- exports of the teeth, into the folder `dirWithSep` ----
    // The point list of tooth CurrTooth as <dir>P<codes>.csv; its path, or empty for a
    // tooth without a grid (nothing written).
    std::string ExportToothCSV(const std::string& dirWithSep, RunFeedback& feedback);
    // Its VRML elevation grid as <dir>P<codes>.wrl; its path, or empty as above.
    std::string ExportToothVrml(const std::string& dirWithSep, RunFeedback& feedback);
    // The point list of every tooth with a grid ("Multi-tooth" csv). A tooth whose file
    // cannot be written is set aside ("tooth 7", with its reason) and the others are
    // written; with a single tooth its failure, and a stop, are thrown as they are.
    struct TeethExport {
        std::int64_t written = 0;
        std::vector<SetAside> aside;
    };
    TeethExport ExportTeethCSV(const std::string& dirWithSep, RunFeedback& feedback);
    // The kept list of a figure, for the sort.
    enum class ToothKey { MaxHt, SA, Vol, SAVolRat };
    // Sorts by the kept list of `key`: with `reorder`, the teeth and every kept list take the
    // ascending order of the key. Throws UserError (titled "Sort") when that figure was not
    // measured for these teeth. CurrTooth becomes 1.
    void SortTeethBy(ToothKey key, bool reorder);

    // ---- batch over a folder ----
    // The "00" summary tables the analyses gather a batch's lines in.
    SummaryTable SlopeSummary, AngularSummary, SAVolSummary, ClumpSummary, OPCRSummary;
    // What the last batch did: its files, those read and analysed, those set aside, and
    // the file a stop with Esc came in.
    FolderBatchResult LastBatch;

    // Runs `step` on each name of the folder `dirWithSep` in turn, with the file's place in
    // the batch: the first file that goes through begins the summary tables (a file set
    // aside before it leaves them to the next). A file whose step fails (for any reason but
    // a stop) is set aside with its message, named by its path, and the batch goes on; a
    // batch of one file throws its failure as it is, and a stop (OperationCancelled) ends
    // the batch. Reports one step per file. LastBatch holds what it did, also after a stop.
    FolderBatchResult RunBatch(
        const std::string& dirWithSep, const std::vector<std::string>& names,
        const std::function<void(const std::string& name, BatchPosition at)>& step,
        Progress& progress);

  private:
    // A work matrix with its height range and the cleared result field of its size.
    struct WorkMatrices {
        XYZMatrix grid, proc;
        double zMin = 0, zMax = 0;
        CSVFileNames file;
        CSVSpacing spacing;
        CSVBounds bounds;
    };
    static WorkMatrices MakeWorkFrom(const CSVReadResult& read, const CSVFileNames& file);
    // Takes them over, and clears the patch layers, the image boxes and the result view.
    void TakeWork(WorkMatrices&& w) noexcept;
    void ClearLayersAndBoxes() noexcept;
    // The image box showing layer `l` within the result field's size, ranged by its
    // filled cells.
    ImageBox BoxOf(const XYZMatrix& l) const;
};

}  // namespace orv
