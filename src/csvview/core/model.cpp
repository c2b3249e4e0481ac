/*
 * Holds the viewer's state in CSVViewModel and moves it between reads, analyses and outputs. The
 * state is the loaded read with its names and key, a work matrix copied from the read or a box,
 * the result field with its z range, the patch layers and image boxes, and the multi-tooth store
 * with its statistic lists. Most changes build every new matrix or list first and then move them
 * into place, so a failure part way leaves the state as it was. A new work matrix drops the
 * earlier results. A batch runs one step per file and marks each as first or later, so a summary
 * table is begun once and then added to.
 */
#include "csvview/core/model.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {

void CSVViewModel::TakeRead(CSVReadResult read, CSVFileNames names,
                            std::optional<CSVReadKey> key) {
    // The work matrix and the result field are made first: when memory runs out for
    // them, the file before stays loaded whole, with its own work matrix.
    WorkMatrices work = MakeWorkFrom(read, names);
    CSVFile = std::move(names);
    CSV = std::move(read);
    // The key lets a later read be compared with this one. ChangeLoadedGrid, TakeTeeth and
    // ToothToCSV drop it.
    LoadedRead = std::move(key);
    // The old results are dropped before the new work matrix is taken, so no statistic or field is
    // left describing another grid.
    ForgetResults();
    TakeWork(std::move(work));
}

void CSVViewModel::RetakeRead() {
    // A work matrix that lost the loaded-copy mark, because CopyMatrix put a copy in it, is remade
    // from the loaded read. One that still has the mark is kept, and only the result field is
    // emptied.
    if (!WorkIsLoadedCopy) {
        WorkMatrices work = MakeWorkFrom(CSV, CSVFile);
        ForgetResults();
        TakeWork(std::move(work));
        return;
    }
    // The result field is made afresh only when its size differs from the work matrix. Otherwise
    // its cells are reset in place to default points.
    if (ProcGrid.nx != WorkGrid.nx || ProcGrid.ny != WorkGrid.ny)
        ProcGrid = XYZMatrix(WorkGrid.nx, WorkGrid.ny);
    else
        std::fill(ProcGrid.cells.begin(), ProcGrid.cells.end(), XYZPoint{});
    ForgetResults();
    ClearLayersAndBoxes();
}

void CSVViewModel::ChangeLoadedGrid(void (*change)(XYZMatrix&)) {
    // The key is dropped before the change, so a changed grid is not taken for the file's own
    // read.
    LoadedRead.reset();
    change(CSV.Grid);
}

// This clears the analysis results: the surface statistics, the fields, the shade gradient and the
// result type. The result field's cells are left.
void CSVViewModel::ForgetResults() {
    SAVolStats.reset();
    Fields = AspectSlopeFields{};
    ShadeGradGrid = ZField{};
    ProcType = ResultType::None;
}

// This copies the loaded grid, which keeps its own, and makes a result field of its size. Here the
// allocation happens, so a shortage stops the run before any state changes.
CSVViewModel::WorkMatrices CSVViewModel::MakeWorkFrom(const CSVReadResult& read,
                                                       const CSVFileNames& file) {
    WorkMatrices w;
    w.file = file;
    w.spacing = read.Spacing;
    w.bounds = read.Bounds;
    w.grid = read.Grid;
    w.proc = XYZMatrix(read.Grid.nx, read.Grid.ny);
    w.zMin = read.Bounds.ZMin;
    w.zMax = read.Bounds.ZMax;
    return w;
}

// This is made of moves, plain assignments and ClearLayersAndBoxes, so once MakeWorkFrom has
// succeeded the switch completes.
void CSVViewModel::TakeWork(WorkMatrices&& w) noexcept {
    WorkGrid = std::move(w.grid);
    WorkZMin = w.zMin;
    WorkZMax = w.zMax;
    WorkFile = std::move(w.file);
    WorkSpacing = w.spacing;
    WorkBounds = w.bounds;
    ProcGrid = std::move(w.proc);
    // The work matrix is marked as the loaded read's copy again, which is what RetakeRead checks.
    WorkIsLoadedCopy = true;
    ClearLayersAndBoxes();
}

void CSVViewModel::ClearLayersAndBoxes() noexcept {
    // Layers and boxes described the earlier work matrix, so each is reset to empty.
    for (auto& layer : ClumpLayers)
        layer = XYZMatrix();
    for (ImageBox& box : Boxes)
        box = ImageBox{};
}

bool CSVViewModel::MakeWork() {
    // With no columns loaded, there is nothing to copy, and the work matrix stays as it is.
    if (CSVXLines() == 0) return false;
    TakeWork(MakeWorkFrom(CSV, CSVFile));
    return true;
}

void CSVViewModel::RequireWorkMatrix(const std::string& step) const {
    // A work matrix needs cells and a file stem as well, because the outputs are named from the
    // stem.
    if (WorkGrid.Empty() || WorkFile.Stem.empty())
        throw UserError("Read a point list first: there is no work matrix yet.", step);
}

void CSVViewModel::TakeResult(XYZMatrix result, ResultType type) {
    ProcGrid = std::move(result);
    // The type is set with the field, so drawing and writing know what it holds.
    ProcType = type;
}

namespace {
ResultType ResultTypeOf(AspectSlopeMode m) {
    switch (m) {
        case AspectSlopeMode::Slope:
            return ResultType::Slope;
        case AspectSlopeMode::Orientation:
            return ResultType::Aspect;
        case AspectSlopeMode::Angularity:
            return ResultType::Angular;
        case AspectSlopeMode::ShadedRelief:
            return ResultType::ShadedRelief;
    }
    // Reached only for a value outside the four modes.
    return ResultType::None;
}

// The summary tables' own code for a file's place: 0 begins them, -1 adds to them.
int SummaryNext(BatchPosition at) {
    return at == BatchPosition::Later ? -1 : 0;
}
}  // namespace

std::optional<AspectSlopeMode> AspectSlopeModeOf(ResultType type) {
    // This maps the four aspect/slope types back to their mode. Contour, filter and none come from
    // no aspect/slope run and give no mode.
    switch (type) {
        case ResultType::Slope:
            return AspectSlopeMode::Slope;
        case ResultType::Aspect:
            return AspectSlopeMode::Orientation;
        case ResultType::Angular:
            return AspectSlopeMode::Angularity;
        case ResultType::ShadedRelief:
            return AspectSlopeMode::ShadedRelief;
        case ResultType::None:
        case ResultType::Contour:
        case ResultType::Filter:
            break;
    }
    return std::nullopt;
}

void CSVViewModel::TakeAspectSlope(AspectSlopeFields fields, XYZMatrix result,
                                   AspectSlopeMode mode) {
    // The run's gradient is taken when KeepsShadeGradient(mode) holds; otherwise the current one
    // is carried forward. It is copied before the fields are moved in.
    ZField gradient = KeepsShadeGradient(mode) ? fields.gradient : ShadeGradGrid;
    ProcGrid = std::move(result);
    ShadeGradGrid = std::move(gradient);
    Fields = std::move(fields);
    ProcType = ResultTypeOf(mode);
}

RenderedImage CSVViewModel::RenderProc(const RenderOptions& o) {
    // Shading is used only for a shaded-relief render whose gradient and aspect fields match the
    // result field in size. Otherwise the result is drawn plain.
    const bool shade = o.kind == ResultKind::ShadedRelief && ShadeGradGrid.nx == ProcXLines() &&
                       ShadeGradGrid.ny == ProcYLines() && Fields.aspect.nx == ProcXLines() &&
                       Fields.aspect.ny == ProcYLines();
    RenderedImage img = RenderResult(ProcGrid, o, shade ? &ShadeGradGrid : nullptr,
                                     shade ? &Fields.aspect : nullptr);
    // The z range of this render is what CopyMatrix copies with the result field and what the
    // patch count uses as its band range.
    ProcZMin = img.zMin;
    ProcZMax = img.zMax;
    return img;
}

AspectSlopeRun CSVViewModel::RunAspectSlopeOnWork(const AspectSlopeRunOptions& o,
                                                  Progress& progress) {
    // The tables' figures come first, so that a setting they refuse changes nothing.
    AspectSlopeRun run = RunAspectSlope(WorkGrid, o, progress);
    progress.Step(2, 5);  // a stop here leaves the result field as it was
    TakeAspectSlope(std::move(run.fields), std::move(run.result), o.mode);
    // The fields and result now live in the model, and the returned run keeps only the statistics
    // and flags.
    run.fields = AspectSlopeFields{};
    run.result = XYZMatrix{};
    return run;
}

void CSVViewModel::WriteAspectSlopeTables(const AspectSlopeRun& run, AspectSlopeMode selected,
                                          bool saveData, BatchPosition at,
                                          RunFeedback& feedback) {
    // Statistics are written only when the run made them. The angularity or slope summary gets a
    // row only in a batch, and a first file begins it.
    if (run.stats) {
        feedback.Wrote(WriteAspectSlopeStats(WorkFile.Dir, WorkFile.Base, *run.stats));
        if (at != BatchPosition::Alone) {
            SummaryTable& table =
                selected == AspectSlopeMode::Angularity ? AngularSummary : SlopeSummary;
            feedback.Wrote(WriteAspectSlopeSummary(WorkFile.Dir, WorkFile.Base, *run.stats,
                                                   SummaryNext(at), table));
        }
    }
    feedback.Step(4, 5);  // the run's share before its data table
    // The data table is written from the model's Fields, which hold the run's fields after
    // RunAspectSlopeOnWork.
    if (run.tables && saveData)
        feedback.Wrote(WriteAspectSlopeData(WorkFile.Dir, WorkFile.Base, WorkGrid, Fields, selected,
                                            feedback));
}

void CSVViewModel::RunContourOnWork(ContourOptions o) {
    // The spacing and z range come from the work matrix and override whatever the caller set.
    o.xInt = WorkSpacing.XInt;
    o.zMin = WorkBounds.ZMin;
    o.zMax = WorkBounds.ZMax;
    TakeResult(ContourBands(WorkGrid, o), ResultType::Contour);
}

SurfaceStats CSVViewModel::MeasureSurfaceOfWork(bool save, BatchPosition at,
                                                RunFeedback& feedback) {
    // This uses the work matrix's x and y spacing and its least height. The statistics are kept
    // even when nothing is saved.
    const SurfaceStats s =
        MeasureSurface(WorkGrid, WorkSpacing.XInt, WorkSpacing.YInt, WorkBounds.ZMin);
    SAVolStats = s;
    if (save) {
        feedback.Wrote(WriteSAVolStats(WorkFile.Dir, WorkFile.Base, s));
        if (at != BatchPosition::Alone)
            feedback.Wrote(
                WriteSAVolSummary(WorkFile.Dir, WorkFile.Base, s, SummaryNext(at), SAVolSummary));
    }
    return s;
}

PatchCountRun CSVViewModel::RunPatchCountOnResult(const PatchCountRunOptions& o,
                                                  Progress& progress) {
    // The result field is the classes field, and the z range of its last render is the band range
    // handed to the count.
    return RunPatchCount(ProcGrid, WorkGrid, ProcZMin, ProcZMax, o, progress);
}

void CSVViewModel::KeepPatchLayers(const PatchLayers& layers) {
    // Every layer and box is made before any is kept.
    std::array<XYZMatrix, 8> filled;
    for (int k = 1; k <= 7; ++k) {
        XYZMatrix& layer = filled[static_cast<std::size_t>(k)];
        // Each layer starts from the one kept and is resized only when its size differs from the
        // work matrix.
        layer = ClumpLayers[static_cast<std::size_t>(k)];
        if (layer.nx != WorkXLines() || layer.ny != WorkYLines())
            layer.Resize(WorkXLines(), WorkYLines());
        FillPatchLayer(layers, k, ProcGrid, layer);
    }
    // Layers 1, 2, 5 and 7 go to image boxes 1, 2, 3 and 4.
    const std::array<std::pair<int, int>, 4> shown{{{1, 1}, {2, 2}, {5, 3}, {7, 4}}};
    std::array<ImageBox, 4> boxes;
    for (std::size_t b = 0; b < shown.size(); ++b)
        boxes[b] = BoxOf(filled[static_cast<std::size_t>(shown[b].first)]);
    // Only when every layer and box exists are they moved in, so a failure leaves the old ones
    // whole.
    for (int k = 1; k <= 7; ++k)
        ClumpLayers[static_cast<std::size_t>(k)] = std::move(filled[static_cast<std::size_t>(k)]);
    for (std::size_t b = 0; b < shown.size(); ++b)
        Boxes[static_cast<std::size_t>(shown[b].second)] = std::move(boxes[b]);
}

PatchFiles CSVViewModel::WritePatchCountTables(const PatchCountRun& run, bool singleFile,
                                               BatchPosition at, RunFeedback& feedback) {
    const OPCRResult& r = run.counts;
    const PatchFiles files = WritePatchFiles(WorkFile.Dir, WorkFile.Base, run.name, ProcGrid,
                                             r.firstLayers, r.first, singleFile, SummaryNext(at),
                                             ClumpSummary);
    // Each of the three paths WritePatchFiles returns is reported.
    for (const std::string* f : {&files.cellFile, &files.resultsFile, &files.summaryFile})
        feedback.Wrote(*f);
    // The OPCR summary is written only with a single file, and uses the pixel count in clumps from
    // the patch files.
    if (singleFile)
        feedback.Wrote(WriteOPCRSummary(WorkFile.Dir, WorkFile.Base, run.name, r,
                                        files.PixelsInClumps, SummaryNext(at), OPCRSummary));
    return files;
}

bool CSVViewModel::CopyMatrix(int from, int to, bool resultDrawn) {
    // -1 is the work matrix, 0 the result field and 1 to 4 the image boxes. Other sources and
    // targets copy nothing and return false.
    if (from == to || to == 0) return false;  // the result field is filled only by analyses
    const XYZMatrix* src = nullptr;
    double zmin = 0, zmax = 0;
    std::string what;
    if (from == -1) {
        src = &WorkGrid;
        zmin = WorkZMin;
        zmax = WorkZMax;
        what = "The work view";
    } else if (from == 0) {
        src = &ProcGrid;
        zmin = ProcZMin;
        zmax = ProcZMax;
        what = "The result view";
    } else if (from >= 1 && from <= 4) {
        src = &Boxes[static_cast<std::size_t>(from)].Grid;
        zmin = Boxes[static_cast<std::size_t>(from)].ZMin;
        zmax = Boxes[static_cast<std::size_t>(from)].ZMax;
        what = "Image box " + std::to_string(from);
    } else {
        return false;
    }
    // The result field counts as empty until it is drawn, since only a render sets its z range.
    if (src->Empty() || (from == 0 && !resultDrawn)) {
        throw UserError(what + " holds nothing to copy yet: read a file or run an analysis first.",
                        "Copy");
    }
    XYZMatrix copy = *src;  // the source may be the target's own storage
    if (to == -1) {
        // Clearing the mark makes RetakeRead remake the work matrix from the loaded read instead
        // of keeping this copy.
        WorkIsLoadedCopy = false;
        WorkGrid = std::move(copy);
        WorkZMin = zmin;
        WorkZMax = zmax;
        return true;
    }
    if (to >= 1 && to <= 4) {
        ImageBox& box = Boxes[static_cast<std::size_t>(to)];
        box.Grid = std::move(copy);
        box.ZMin = zmin;
        box.ZMax = zmax;
        return true;
    }
    return false;
}

ImageBox CSVViewModel::BoxOf(const XYZMatrix& l) const {
    // The box takes the part both matrices share. For example, a layer of 100 by 80 with a result
    // field of 90 by 90 gives 90 by 80.
    const int X = std::min(ProcXLines(), l.nx), Y = std::min(ProcYLines(), l.ny);
    XYZMatrix m(X, Y);
    // Empty cells are left out of the range. A layer with no other cell keeps the start values,
    // with ZMin above ZMax.
    double zmin = 100000000, zmax = -100000000;
    for (int r = 1; r <= Y; ++r)
        for (int c = 1; c <= X; ++c) {
            m(c, r) = l(c, r);
            const double z = m(c, r).z;
            if (z != kEmptyZ) {
                zmin = std::min(zmin, z);
                zmax = std::max(zmax, z);
            }
        }
    ImageBox b;
    b.Grid = std::move(m);
    b.ZMin = zmin;
    b.ZMax = zmax;
    return b;
}

void CSVViewModel::TakeTeeth(MultiToothStore store, const MultiToothReadReport& report,
                             GridSizeRule rule, CSVFileNames names) {
    MultiTeeth = std::move(store);
    TeethStatsDone = false;  // the statistics describe the teeth of another read
    // The loaded grid shows these teeth from now on, with their spacing and bounds.
    CSVFile = names;
    TeethFile = std::move(names);
    // The loaded grid now shows teeth, not the file's read, so no key matches it.
    LoadedRead.reset();
    // The loaded grid keeps its cells; its rule, spacing, bounds and geometry become those of the
    // last tooth read.
    CSV.Rule = rule;
    CSV.Spacing = report.lastSpacing;
    CSV.Bounds = report.lastBounds;
    CSV.Geometry = report.lastGeometry;
}

void CSVViewModel::WritePreview(const std::string& path, Progress& progress) const {
    VrmlPreviewInput in;
    in.grid = &CSV.Grid;
    in.xInt = CSV.Spacing.XInt;
    in.yInt = CSV.Spacing.YInt;
    in.readXLines = CSV.Geometry.ReadXLines;
    in.readYLines = CSV.Geometry.ReadYLines;
    in.zMin = CSV.Bounds.ZMin;
    in.zMax = CSV.Bounds.ZMax;
    WriteTextFile(path, VrmlPreviewText(in, progress));
}

void CSVViewModel::WriteLoadedGridCSV(const std::string& path, RunFeedback& feedback) const {
    WritePointListCSV(path, CSV.Grid);
    feedback.Wrote(path);
}

CSVViewModel::TeethRead CSVViewModel::ReadTeethFile(const CSVFileNames& file,
                                                    const TeethReadOptions& o,
                                                    RunFeedback& feedback) {
    // The limit is rounded halves to even, so 0.4 gives 0 and is refused, and 1.5 gives 2. A NaN
    // fails the test as well.
    const double maxTeeth = RoundHalfEven(o.maxTeeth);
    if (!(maxTeeth >= 1))
        throw UserError("\"Split file to max:\" must be at least 1 tooth.", "Multi-tooth file");
    const ToothFileCount count = CountToothFile(file.Path, feedback);
    TeethRead r;
    r.teeth = count.NoTeeth();
    // An empty file, or one with more teeth than the limit, clears the store and loads nothing.
    // With split on, the file is cut into pieces of the limit.
    if (count.lines == 0 || static_cast<double>(count.NoTeeth()) > maxTeeth) {
        // The store is made afresh for the file counted, before anything is written.
        MultiTeeth = MultiToothStore{};
        TeethStatsDone = false;
        if (count.lines == 0) {
            r.outcome = TeethRead::Outcome::Empty;
        } else if (!o.split) {
            r.outcome = TeethRead::Outcome::TooMany;
        } else {
            r.outcome = TeethRead::Outcome::Split;
            r.pieces = SplitToothFile(file.Path, file.Dir, file.Base,
                                      static_cast<std::int64_t>(maxTeeth), feedback);
        }
        return r;
    }
    MultiToothStore store;
    // A stop keeps the teeth read so far as the loaded store and then passes on. Any other error
    // leaves the store as it was.
    try {
        ReadMultiToothFile(file.Path, count, o.rule, store, r.report, feedback);
    } catch (const OperationCancelled&) {
        TakeTeeth(std::move(store), r.report, o.rule, file);  // the teeth read so far stay
        throw;
    }
    TakeTeeth(std::move(store), r.report, o.rule, file);
    return r;
}

std::int64_t CSVViewModel::MeasureTeeth(const ToothStatsOptions& o, const std::string& path,
                                        RunFeedback& feedback) {
    const std::size_t n = MultiTeeth.teeth.size();
    std::vector<ToothStats> stats(n);
    std::int64_t withEmpty = 0;
    for (std::size_t t = 0; t < n; ++t) {
        // Progress is reported once every 256 teeth.
        if (t % 256 == 0) feedback.Step(static_cast<std::int64_t>(t), static_cast<std::int64_t>(n));
        const Tooth& tooth = MultiTeeth.teeth[t];
        stats[t] = MeasureTooth(tooth.grid, tooth.zMax, o);
        if (stats[t].hadEmptyCells) ++withEmpty;
    }
    // Every tooth is measured and the table written before any list is kept, so a failure leaves
    // the lists as they were. The result is the number of teeth with empty cells.
    WriteToothStatsTable(path, o, stats);
    feedback.Wrote(path);
    KeepToothStats(o, stats);
    return withEmpty;
}

namespace {
const Tooth* GriddedTooth(const MultiToothStore& store, int t) {
    // Teeth are numbered from 1. An index out of range, or a tooth that was not gridded, gives
    // none.
    if (t < 1 || t > store.NoTeeth()) return nullptr;
    const Tooth& tooth = store.teeth[static_cast<std::size_t>(t - 1)];
    return tooth.gridded ? &tooth : nullptr;
}
}  // namespace

std::string CSVViewModel::ExportToothCSV(const std::string& dirWithSep, RunFeedback& feedback) {
    const Tooth* tooth = GriddedTooth(MultiTeeth, CurrTooth);
    // When no current tooth is gridded, nothing is written and the path returned is empty.
    if (!tooth) return {};
    const std::string path = dirWithSep + ToothFileName(*tooth) + ".csv";
    WriteToothCSV(path, *tooth);
    feedback.Wrote(path);
    return path;
}

std::string CSVViewModel::ExportToothVrml(const std::string& dirWithSep, RunFeedback& feedback) {
    const Tooth* tooth = GriddedTooth(MultiTeeth, CurrTooth);
    if (!tooth) return {};
    const std::string path = dirWithSep + ToothFileName(*tooth) + ".wrl";
    WriteTextFile(path, ToothVrmlText(*tooth, path));
    feedback.Wrote(path);
    return path;
}

CSVViewModel::TeethExport CSVViewModel::ExportTeethCSV(const std::string& dirWithSep,
                                                       RunFeedback& feedback) {
    TeethExport r;
    const std::int64_t n = MultiTeeth.NoTeeth();
    // Each tooth in turn becomes the current tooth, so CurrTooth ends at the last tooth tried. A
    // tooth set aside is labelled "tooth t", and only teeth whose file was written are counted.
    r.aside = EachSettingAside(
        static_cast<int>(n), [](int t) { return "tooth " + std::to_string(t); },
        [&](int t) {
            feedback.Step(t - 1, n);
            CurrTooth = t;
            if (!ExportToothCSV(dirWithSep, feedback).empty()) ++r.written;
        });
    return r;
}

bool CSVViewModel::ToothToCSV(bool sameGreyScaleForAll) {
    if (CurrTooth < 1 || CurrTooth > MultiTeeth.NoTeeth()) return false;
    const Tooth& t = MultiTeeth.teeth[static_cast<std::size_t>(CurrTooth - 1)];
    CSV.Grid = t.grid;  // all or nothing: a copy that fails leaves the grid shown before
    LoadedRead.reset();
    // The grid is taken and the key dropped even for a tooth that was not gridded; then the bounds
    // stay and false is returned.
    if (!t.gridded) return false;
    if (sameGreyScaleForAll) {
        // One grey scale for all teeth uses the store's overall range, so their greys compare.
        CSV.Bounds.ZMin = MultiTeeth.AllTeethZMin;
        CSV.Bounds.ZMax = MultiTeeth.AllTeethZMax;
    } else {
        CSV.Bounds.ZMin = t.zMin;
        CSV.Bounds.ZMax = t.zMax;
    }
    return true;
}

void CSVViewModel::KeepToothStats(const ToothStatsOptions& o, const std::vector<ToothStats>& stats) {
    // The lists are made first and kept together: a figure not measured keeps its list.
    auto list = [&](bool on, const std::vector<double>& kept, auto get) {
        // A figure that was not asked for keeps its earlier list, and one that was gets a value
        // for each tooth.
        if (!on) return kept;
        std::vector<double> l(stats.size(), 0);
        for (std::size_t t = 0; t < stats.size(); ++t)
            l[t] = get(stats[t]);
        return l;
    };
    std::vector<double> maxHt =
        list(o.maxHt, MaxHtList, [](const ToothStats& s) { return s.MaxHt; });
    std::vector<double> sa = list(o.sa, TotalSAList, [](const ToothStats& s) { return s.TotalSA; });
    std::vector<double> vol =
        list(o.vol, TotalVolList, [](const ToothStats& s) { return s.TotalVol; });
    std::vector<double> ratio = list(HasRatio(o), TotalSAVolRatList, [](const ToothStats& s) {
        // A tooth with no ratio counts as infinity.
        return s.TotalSAVolRat ? *s.TotalSAVolRat : std::numeric_limits<double>::infinity();
    });
    MaxHtList = std::move(maxHt);
    TotalSAList = std::move(sa);
    TotalVolList = std::move(vol);
    TotalSAVolRatList = std::move(ratio);
    TeethStatsDone = true;
}

void CSVViewModel::SortTeethBy(ToothKey key, bool reorder) {
    // Any key other than the first three picks the ratio list.
    std::vector<double>* keys = key == ToothKey::MaxHt ? &MaxHtList
                                : key == ToothKey::SA  ? &TotalSAList
                                : key == ToothKey::Vol ? &TotalVolList
                                                       : &TotalSAVolRatList;
    const std::size_t n = static_cast<std::size_t>(MultiTeeth.NoTeeth());
    // A list whose length differs from the teeth count was measured for other teeth and cannot
    // order these.
    if (keys->size() != n)
        throw UserError("The statistic chosen for the sort was not computed for these teeth: "
                        "tick it and run \"All teeth\" first.",
                        "Sort");
    // SortOrder gives tooth numbers counted from 1 in their new order. For example, {3, 1, 2} puts
    // tooth 3 first.
    const std::vector<std::int64_t> order = SortOrder(*keys);
    if (reorder) {
        // The new orders are made before any is kept, so that the teeth and every list
        // keep one order whatever happens.
        std::array<std::vector<double>*, 4> lists{&MaxHtList, &TotalSAList, &TotalVolList,
                                                  &TotalSAVolRatList};
        std::array<std::vector<double>, 4> sorted;
        for (std::size_t l = 0; l < lists.size(); ++l) {
            // Lists of another length are left as they are.
            if (lists[l]->size() != n) continue;
            sorted[l].resize(n);
            for (std::size_t k = 0; k < n; ++k)
                sorted[l][k] = (*lists[l])[static_cast<std::size_t>(order[k] - 1)];
        }
        std::vector<Tooth> teeth(n);
        for (std::size_t k = 0; k < n; ++k)  // moves only, once everything is made
            teeth[k] = std::move(MultiTeeth.teeth[static_cast<std::size_t>(order[k] - 1)]);
        MultiTeeth.teeth = std::move(teeth);
        for (std::size_t l = 0; l < lists.size(); ++l)
            if (lists[l]->size() == n) *lists[l] = std::move(sorted[l]);
    }
    // The current tooth goes back to the first, whether or not the teeth moved.
    CurrTooth = 1;
}

FolderBatchResult CSVViewModel::RunBatch(
    const std::string& dirWithSep, const std::vector<std::string>& names,
    const std::function<void(const std::string&, BatchPosition)>& step, Progress& progress) {
    // The batch result is reset first and kept in the model as well as returned.
    LastBatch = FolderBatchResult{};
    LastBatch.files = names.size();
    const auto total = static_cast<std::int64_t>(names.size());
    std::vector<SetAside> aside;
    try {
        aside = EachSettingAside(
            static_cast<int>(names.size()), [&](int i) { return dirWithSep + names[i - 1]; },
            [&](int i) {
                const std::string& name = names[static_cast<std::size_t>(i - 1)];
                progress.Step(i - 1, total);
                LastBatch.stoppedAt = name;  // kept only when a stop comes in it
                // The first file done, not the first one listed, begins the summary tables. If the
                // first file is set aside, the next one is still First.
                step(name, LastBatch.done == 0 ? BatchPosition::First : BatchPosition::Later);
                ++LastBatch.done;
                LastBatch.stoppedAt.clear();
            });
    } catch (const OperationCancelled&) {
        throw;
    } catch (...) {
        LastBatch.stoppedAt.clear();  // a single file's failure, not a stop
        throw;
    }
    LastBatch.stoppedAt.clear();
    LastBatch.aside = std::move(aside);
    // A last step to the total marks the end. An empty list reports nothing.
    if (total > 0) progress.Step(total, total);
    return LastBatch;
}

}  // namespace orv
