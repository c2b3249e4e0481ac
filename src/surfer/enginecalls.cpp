/*
 * Wraps each grid-engine operation the program uses in a function that speaks both automation
 * dialects. Under version 6 the member is called with positional arguments, with Missing filling
 * unused positions; under version 8 it is called with named arguments. SurferIsV6 chooses the
 * dialect on every call, so the session's version keyword must be settled before these functions
 * run. Each call goes through OnGrid together with the grid or file name it concerns. Figures come
 * back either from an array that the version 8 engine fills, or, under version 6, from a saved
 * report reopened as a worksheet.
 */
#include "surfer/enginecalls.h"

#include "shared/numtext.h"

namespace orv {

using engine::Missing;
using engine::Variant;

// Turns an empty reference into a UserError before any engine call is attempted.
engine::Application& EngineOf(const SurferRef& ref) {
    if (!ref) throw UserError("The grid engine is not attached. Repeat the step.");
    return *ref;
}

namespace {

Variant V6(engine::Application& app, const std::string& grid, const std::string& member,
           const std::vector<Variant>& args) {
    return OnGrid(member, grid, [&] { return app.v6(member, args); });
}

Variant V8(engine::Application& app, const std::string& grid, const std::string& member,
           const std::vector<engine::NamedArg>& named) {
    return OnGrid(member, grid, [&] { return app.v8(member, named); });
}

// An absent optional becomes Missing, so the engine sees the argument as omitted rather than as 0.
Variant OrMissing(const std::optional<double>& v) {
    return v ? Variant(*v) : Variant(Missing);
}

}  // namespace

GridStats ReadGridGeometry(const SurferRef& app, const std::string& grid, unsigned v6Cells,
                           bool fileNewFirst, bool closeTwice) {
    if (!SurferIsV6()) return ReadGridStats(app, grid);
    GridStats s = OnGrid("GridVolume (the grid's geometry)", grid, [&] {
        return ReadGridStatsV6(app, grid, v6Cells, fileNewFirst, closeTwice);
    });
    // `has` is true only when every bit of `cells` is set in the mask; kV6NumCols | kV6XInt |
    // kV6XMin needs all three bits.
    const auto has = [v6Cells](unsigned cells) { return (v6Cells & cells) == cells; };
    // An XMax that was not read is derived from the other values: 11 columns at interval 2 from
    // XMin 100 give (11 − 1) × 2 + 100 = 120. The Y side does the same with rows.
    if (!has(kV6XMax) && has(kV6NumCols | kV6XInt | kV6XMin))
        s.GridXMax = (s.GridNumCols - 1) * s.GridXInt + s.GridXMin;
    if (!has(kV6YMax) && has(kV6NumRows | kV6YInt | kV6YMin))
        s.GridYMax = (s.GridNumRows - 1) * s.GridYInt + s.GridYMin;
    return s;
}

// ---- what the chosen version's engine offers

bool GridFilterAvailable() {
    // Each of these answers follows the version keyword at the moment of the call, so it changes
    // whenever the version menu does.
    return !SurferIsV6();
}

bool VolumeResultsAvailable() {
    return !SurferIsV6();
}

bool AspectTakesMinSlope() {
    return !SurferIsV6();
}

bool TransformProcessingAvailable() {
    return !SurferIsV6();
}

// ---- blanking, slicing, export

void CallGridBlank(engine::Application& app, const std::string& in, const std::string& bln,
                   const std::string& out) {
    // The fourth positional value stands where version 8 takes OutFmt. It is 1 here and 3 in the
    // XYZ form, where version 8 passes OutFmt 4.
    if (SurferIsV6())
        V6(app, in, "GridBlank", {in, bln, out, 1});
    else
        V8(app, in, "GridBlank", {{"InGrid", in}, {"BlankFile", bln}, {"OutGrid", out}});
}

void CallGridBlankXYZ(engine::Application& app, const std::string& in, const std::string& bln,
                      const std::string& out) {
    if (SurferIsV6())
        V6(app, in, "GridBlank", {in, bln, out, 3});
    else
        V8(app, in, "GridBlank",
           {{"InGrid", in}, {"BlankFile", bln}, {"OutGrid", out}, {"OutFmt", 4}});
}

void CallGridSlice(engine::Application& app, const std::string& grid, const std::string& bln,
                   const std::string& out) {
    // Version 6 has an extra third position between the blanking file and the output, filled with
    // Missing.
    if (SurferIsV6())
        V6(app, grid, "GridSlice", {grid, bln, Missing, out});
    else
        V8(app, grid, "GridSlice", {{"InGrid", grid}, {"BlankFile", bln}, {"OutDataFile", out}});
}

void CallGridConvertXYZ(engine::Application& app, const std::string& in, const std::string& out) {
    if (SurferIsV6())
        V6(app, in, "GridConvert", {in, out, 3});
    else
        V8(app, in, "GridConvert", {{"InGrid", in}, {"OutGrid", out}, {"OutFmt", 4}});
}

// ---- transforms, grid math, calculus, extraction

// Version 6 counts the transform operations from 0, version 8 from 1.
void CallGridOffset(engine::Application& app, const std::string& grid, double dx, double dy,
                    const std::string& out) {
    // Offset is operation 0 under version 6 and 1 under version 8. The unused parameter positions
    // hold Missing.
    if (SurferIsV6())
        V6(app, grid, "GridTransform", {grid, 0, dx, dy, Missing, Missing, Missing, out});
    else
        V8(app, grid, "GridTransform",
           {{"InGrid", grid}, {"Operation", 1}, {"XOffset", dx}, {"YOffset", dy}, {"OutGrid", out}});
}

void CallGridMirror(engine::Application& app, const std::string& grid, MirrorAxis axis,
                    const std::string& out, bool xyz, const std::string& named) {
    // The operation is kept in version 8 numbering and lowered by one for version 6: X gives 4 (3
    // under version 6), Y gives 5 (4).
    const int op8 = axis == MirrorAxis::X ? 4 : 5;
    // `named` changes only the name handed to OnGrid; the engine still receives `grid`.
    const std::string& name = named.empty() ? grid : named;
    if (SurferIsV6()) {
        std::vector<Variant> args = {grid, op8 - 1, Missing, Missing, Missing, Missing, Missing, out};
        // XYZ output adds a ninth positional value of 3 under version 6, and OutFmt 4 under
        // version 8, matching the conversion calls above.
        if (xyz) args.emplace_back(3);
        V6(app, name, "GridTransform", args);
    } else {
        std::vector<engine::NamedArg> args = {{"InGrid", grid}, {"Operation", op8}, {"OutGrid", out}};
        if (xyz) args.push_back({"OutFmt", 4});
        V8(app, name, "GridTransform", args);
    }
}

void CallGridRotate(engine::Application& app, const std::string& grid, double degrees,
                    const std::string& out) {
    // Rotation is operation 2 under version 6 and 3 under version 8. Under version 6 the angle
    // sits in the seventh position.
    if (SurferIsV6())
        V6(app, grid, "GridTransform", {grid, 2, Missing, Missing, Missing, Missing, degrees, out});
    else
        V8(app, grid, "GridTransform",
           {{"InGrid", grid}, {"Operation", 3}, {"Rotation", degrees}, {"OutGrid", out}});
}

void CallGridMath(engine::Application& app, const std::string& grid, const std::string& function,
                  const std::string& a, const std::string& b, const std::string& c) {
    if (SurferIsV6()) {
        // An absent second grid goes to version 6 as Missing in its place, while version 8 leaves
        // InGridB out. Version 6 takes the function text last.
        V6(app, grid, "GridMath", {a, b.empty() ? Variant(Missing) : Variant(b), c, Missing, function});
    } else if (b.empty()) {
        V8(app, grid, "GridMath", {{"Function", function}, {"InGridA", a}, {"OutGridC", c}});
    } else {
        V8(app, grid, "GridMath",
           {{"Function", function}, {"InGridA", a}, {"InGridB", b}, {"OutGridC", c}});
    }
}

void CallGridCurvature(engine::Application& app, const std::string& grid, double degrees,
                       const std::string& out) {
    if (SurferIsV6())
        V6(app, grid, "GridCalculus", {grid, 0, 2, degrees, Missing, Missing, Missing, Missing, out});
    else
        V8(app, grid, "GridCalculus",
           {{"InGrid", grid}, {"Operation", 3}, {"Param1", degrees}, {"OutGrid", out}});
}

void CallGridTerrain(engine::Application& app, const std::string& grid, bool slope,
                     double minSlopeRadians, const std::string& out) {
    // Version 6 chooses slope or aspect with 0 or 1 in the fifth position and takes no minimum
    // slope. Version 8 uses operations 4 and 5, and only operation 5 takes Param1 and OutFmt 3.
    if (SurferIsV6())
        V6(app, grid, "GridCalculus",
           {grid, 1, Missing, Missing, slope ? 0 : 1, Missing, Missing, Missing, out});
    else if (slope)
        V8(app, grid, "GridCalculus", {{"InGrid", grid}, {"Operation", 4}, {"OutGrid", out}});
    else
        V8(app, grid, "GridCalculus",
           {{"InGrid", grid},
            {"Operation", 5},
            {"Param1", minSlopeRadians},
            {"OutGrid", out},
            {"OutFmt", 3}});
}

void CallGridExtract(engine::Application& app, const std::string& grid, const ExtractBox& b,
                     const std::string& out) {
    // Version 6 takes the box in the order row start, column start, row end, column end, then the
    // two frequencies. Version 8 names each field, so only the positional list depends on order.
    if (SurferIsV6())
        V6(app, grid, "GridExtract", {grid, b.r1, b.c1, b.r2, b.c2, b.rFreq, b.cFreq, out});
    else
        V8(app, grid, "GridExtract",
           {{"InGrid", grid},
            {"r1", b.r1},
            {"r2", b.r2},
            {"rFreq", b.rFreq},
            {"c1", b.c1},
            {"c2", b.c2},
            {"cFreq", b.cFreq},
            {"OutGrid", out}});
}

// ---- smoothing

void CallGridFilter(engine::Application& app, const FilterCall& f) {
    // There is no version 6 branch here; GridFilterAvailable reports false under version 6. The
    // filter is square, so Size sets both NumRow and NumCol.
    std::vector<engine::NamedArg> named = {{"InGrid", f.InGrid},
                                           {"Filter", f.Filter},
                                           {"NumPasses", f.NumPasses},
                                           {"NumRow", f.Size},
                                           {"NumCol", f.Size}};
    if (f.Param1) named.push_back({"Param1", *f.Param1});
    // A user kernel is passed only when KernelSize is positive, as a KernelSize × KernelSize
    // matrix filled from Kernel. OutGrid is appended after all the optional entries.
    if (f.KernelSize > 0) {
        auto kernel = engine::DoubleArray::Matrix(f.KernelSize, f.KernelSize);
        kernel->values = f.Kernel;
        named.push_back({"UserFilter", kernel});
    }
    named.push_back({"OutGrid", f.OutGrid});
    V8(app, f.InGrid, "GridFilter", named);
}

void CallGridMatrixSmooth(engine::Application& app, const std::string& in, double weight,
                          double h, const std::string& out) {
    // Only the version 6 dialect is used, and `h` fills both of its positions.
    V6(app, in, "GridMatrixSmooth", {in, 0, weight, Missing, h, h, out});
}

// ---- gridding

void CallGridData(engine::Application& app, const GridDataCall& c) {
    // Errors name NameInErrors when it is set, otherwise the data file.
    const std::string& name = c.NameInErrors.empty() ? c.DataFile : c.NameInErrors;
    if (SurferIsV6()) {
        // If either spacing is given, the row and column counts are sent as Missing, so spacing
        // and counts never go together. With V6DataExtent set, all four limits are sent as
        // Missing.
        const bool spacing = c.xSpacing || c.ySpacing;
        auto limit = [&](const std::optional<double>& v) {
            return c.V6DataExtent ? Variant(Missing) : OrMissing(v);
        };
        V6(app, name, "GridData",
           {c.DataFile, 0, 1, 2, limit(c.XMin), limit(c.XMax), limit(c.YMin), limit(c.YMax),
            OrMissing(c.xSpacing), OrMissing(c.ySpacing),
            spacing ? Variant(Missing) : OrMissing(c.NumRows),
            spacing ? Variant(Missing) : OrMissing(c.NumCols), c.AlgorithmV6, c.OutGrid});
        return;
    }
    std::vector<engine::NamedArg> named = {
        {"DataFile", c.DataFile}, {"XCol", 1}, {"yCol", 2}, {"zCol", 3}};
    // Each optional field is added only when it is set; unset fields are left out of the call.
    if (!c.ExclusionFilter.empty()) named.push_back({"ExclusionFilter", c.ExclusionFilter});
    if (c.NumCols) named.push_back({"NumCols", *c.NumCols});
    if (c.NumRows) named.push_back({"NumRows", *c.NumRows});
    if (c.XMin) named.push_back({"XMin", *c.XMin});
    if (c.XMax) named.push_back({"XMax", *c.XMax});
    if (c.YMin) named.push_back({"YMin", *c.YMin});
    if (c.YMax) named.push_back({"YMax", *c.YMax});
    named.push_back({"Algorithm", c.Algorithm});
    named.push_back({"ShowReport", false});
    named.push_back({"OutGrid", c.OutGrid});
    V8(app, name, "GridData", named);
}

void CallGridRegressionPlane(engine::Application& app, const std::string& dataFile,
                             const PlaneGridLattice& l, const std::string& outGrid) {
    if (SurferIsV6()) {
        std::vector<Variant> args = {dataFile, 0,          1,          2,         l.xMin,
                                     l.xMax,   l.yMin,     l.yMax,     OrMissing(l.xInt),
                                     OrMissing(l.yInt),    l.numRows,  l.numCols, 3,
                                     outGrid,  1};
        // The list holds 15 values; resizing to 50 fills positions 16 to 50 with
        // default-constructed Variants, so the four 1s land at positions 51 to 54.
        args.resize(50);  // positions 16 to 50 omitted
        for (int i = 0; i < 4; ++i)
            args.emplace_back(1);  // orders x, y, total; the formula line to the clipboard
        V6(app, dataFile, "GridData", args);
    } else {
        // Unlike CallGridData, this call asks for the report (ShowReport true) and sets all three
        // maximum regression orders to 1.
        V8(app, dataFile, "GridData",
           {{"DataFile", dataFile},
            {"NumCols", l.numCols},
            {"NumRows", l.numRows},
            {"XMin", l.xMin},
            {"XMax", l.xMax},
            {"YMin", l.yMin},
            {"YMax", l.yMax},
            {"Algorithm", 7},
            {"ShowReport", true},
            {"OutGrid", outGrid},
            {"RegrMaxXOrder", 1},
            {"RegrMaxYOrder", 1},
            {"RegrMaxTotalOrder", 1}});
    }
}

// ---- residuals, volumes

void CallGridResiduals(engine::Application& app, const std::string& grid,
                       const std::string& dataFile) {
    if (SurferIsV6()) {
        // Version 6 saves and closes the data file by name. Version 8 saves and closes whichever
        // document is active after the residual call.
        V6(app, grid, "GridResiduals", {grid, dataFile, 0, 1, 2, 3});
        V6(app, dataFile, "FileSaveAs", {dataFile});
        V6(app, dataFile, "FileClose", {});
    } else {
        V8(app, grid, "GridResiduals", {{"InGrid", grid}, {"DataFile", dataFile}});
        OnGrid("Save", dataFile, [&] { app.ActiveDocument()->Save(); });
        OnGrid("Close", dataFile, [&] { app.ActiveDocument()->Close(); });
    }
}

namespace {

// The version-6 volume report of the call just made: saved as `report`, reopened as a
// worksheet, the two cells read by the leading-number rule.
std::pair<double, double> ReportCells(engine::Application& app, const std::string& upper,
                                      const std::string& report, int row1, int row2,
                                      const std::string& what) {
    // The report is saved and closed before it is reopened, and both cells are read from column 3
    // of the reopened worksheet.
    V6(app, upper, "FileSaveAs", {report});
    V6(app, upper, "FileClose", {});
    const Variant ws = V6(app, report, "FileOpen", {report, 1});
    const std::string a = V6(app, report, "GetWksCell", {ws, row1, 3}).ToText("GetWksCell");
    const std::string b = V6(app, report, "GetWksCell", {ws, row2, 3}).ToText("GetWksCell");
    V6(app, report, "FileClose", {});
    // A report that was not saved or holds no figures there must not pass for a 0.
    if (!ParseWholeNumber(a) || !ParseWholeNumber(b))
        throw UserError("The volume report " + report + " of " + upper + " holds no " + what +
                        " (\"" + a + "\", \"" + b + "\"); nothing was written from it.");
    return {Val(a), Val(b)};
}

}  // namespace

VolumeFigures CallGridVolumeOverLevel(engine::Application& app, const std::string& upper,
                                      double level, const std::string& report) {
    VolumeFigures v;
    if (SurferIsV6()) {
        // Under version 6 the level goes in the fourth position; under version 8 it is passed as
        // Lower.
        V6(app, upper, "GridVolume", {upper, Missing, Missing, level});
        const auto [planar, surface] =
            ReportCells(app, upper, report, 27, 34, "planar and surface area");
        v.positivePlanarArea = planar;
        v.positiveSurfaceArea = surface;
        return v;
    }
    // The engine fills the 11-slot array, and slots 1, 5 and 7 are read from it. The version 6
    // path above returns only the two areas and leaves the volume unset.
    auto results = engine::DoubleArray::List(11);
    V8(app, upper, "GridVolume",
       {{"Upper", upper}, {"Lower", level}, {"pResults", results}, {"ShowReport", false}});
    v.positiveVolume = (*results)(1);
    v.positivePlanarArea = (*results)(5);
    v.positiveSurfaceArea = (*results)(7);
    return v;
}

// Version 8 only, measured against 0. All 11 slots are returned as they came.
std::vector<double> CallGridVolumeResults(engine::Application& app, const std::string& upper) {
    auto results = engine::DoubleArray::List(11);
    V8(app, upper, "GridVolume",
       {{"Upper", upper}, {"Lower", 0}, {"pResults", results}, {"ShowReport", false}});
    return results->values;
}

VolumeFigures CallGridVolumeOverGrid(engine::Application& app, const std::string& upper,
                                     const std::string& lower, const std::string& report) {
    VolumeFigures v;
    if (SurferIsV6()) {
        // The lower grid takes the third position, which the level call leaves Missing.
        V6(app, upper, "GridVolume", {upper, Missing, lower});
        // With a lower grid the report holds the positive (cut) volume in 27,3.
        const auto [volume, surface] = ReportCells(app, upper, report, 27, 40, "volume and surface area");
        v.positiveVolume = volume;
        v.positiveSurfaceArea = surface;
        return v;
    }
    auto results = engine::DoubleArray::List(11);
    // Unlike the level call, this call does not pass ShowReport.
    V8(app, upper, "GridVolume", {{"Upper", upper}, {"Lower", lower}, {"pResults", results}});
    v.positiveVolume = (*results)(1);
    v.positivePlanarArea = (*results)(5);
    v.positiveSurfaceArea = (*results)(7);
    return v;
}

}  // namespace orv
