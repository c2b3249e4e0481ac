/*
 * Builds a GridStats for a grid in one of two ways: by scanning the engine's XYZ text export node
 * by node, or by reading chosen cells of the engine's volume report opened as a worksheet.
 * ReadGridStats has the engine write the export into a private temporary file and passes its path
 * to ScanXYZExport. ReadGridStatsV6 drives the engine through a fixed order of document calls,
 * then reads only the cells whose flags the caller set. No state is kept between calls.
 */
#include "surfer/gridstats.h"

#include <cmath>
#include <filesystem>

#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "surfer/connection.h"
#include "surfer/enginecalls.h"

namespace orv {

GridStats ScanXYZExport(const std::string& xyzPath) {
    GridStats s;
    // The z range starts at these values so that a grid whose nodes are all blank reports them;
    // the first non-blank z replaces both, so heights beyond ±1000000 are not clipped.
    s.GridZMin = 1000000;
    s.GridZMax = -1000000;
    long lines = 0;
    double x1 = 0, y0 = 0;
    bool colsSet = false, anyZ = false;
    std::vector<double> v;
    LineReader in(xyzPath, "grid export");
    for (std::string_view line; in.Next(line);) {
        // Lines that are not all numbers, or that hold fewer than three, are skipped before
        // `lines` is counted, so a header does not shift the column count.
        if (!ParseNumberLine(line, v, EmptyFields::Refuse) || v.size() < 3) continue;
        const double x = v[0], y = v[1], z = v[2];
        // The first node fixes the origin and the extents, and the second gives the x spacing; for
        // example, x 10 then 12.5 gives GridXInt 2.5.
        if (lines == 0) {
            x1 = x;
            y0 = y;
            s.GridXMin = s.GridXMax = x;
            s.GridYMin = s.GridYMax = y;
        } else if (lines == 1) {
            s.GridXInt = std::abs(x - x1);
        }
        // The first node whose y differs from the first node's starts the second row, so its index
        // is the length of a row. For example, with four nodes a row, y changes at index 4, giving
        // GridNumCols 4.
        if (y != y0 && s.GridYInt == 0) {
            s.GridYInt = RoundHalfEven(std::abs(y - y0), 6);
            s.GridNumCols = static_cast<int>(lines);
            colsSet = true;
        }
        s.GridXMin = std::min(s.GridXMin, x);
        s.GridXMax = std::max(s.GridXMax, x);
        s.GridYMin = std::min(s.GridYMin, y);
        s.GridYMax = std::max(s.GridYMax, y);
        // z values of 1e37 and above are taken as blank nodes and kept out of the z range.
        if (z < 1e37) {
            if (!anyZ) {
                s.GridZMin = s.GridZMax = z;
                anyZ = true;
            }
            s.GridZMin = std::min(s.GridZMin, z);
            s.GridZMax = std::max(s.GridZMax, z);
        }
        ++lines;
    }
    // An export with no parsable node is refused here, before any division by the column count.
    if (lines == 0) throw UserError("The grid export " + xyzPath + " holds no nodes.");
    if (!colsSet) {
        // One row: y never changes.
        s.GridNumCols = static_cast<int>(lines);
        s.GridNumRows = 1;
    } else {
        // Rows are counted as nodes divided by columns, rounded half to even; for example, 20
        // nodes over 4 columns give 5 rows.
        s.GridNumRows =
            static_cast<long>(RoundHalfEven(static_cast<double>(lines) / s.GridNumCols, 0));
    }
    return s;
}

GridStats ReadGridStats(const SurferRef& app, const std::string& grid) {
    // The export goes to a temporary file owned by this scope rather than beside the grid, and it
    // is deleted after the scan.
    const PrivateTempFile temp(".dat");
    CallGridConvertXYZ(EngineOf(app), grid, temp.path);
    return ScanXYZExport(temp.path);
}

GridStats ReadGridStatsV6(const SurferRef& surfer, const std::string& grid, unsigned cells,
                          bool fileNewFirst, bool closeTwice) {
    using engine::Missing;
    // The report path depends only on the grid's folder, so each call overwrites the same
    // "volume.dat" there.
    const std::string report = (std::filesystem::path(grid).parent_path() / "volume.dat").string();
    if (fileNewFirst) surfer->v6("FileNew", {});
    // The order matters: GridVolume leaves its report as the active document, FileSaveAs writes
    // it, FileClose closes it, and FileOpen with 1 reopens it as the worksheet whose handle
    // GetWksCell reads.
    surfer->v6("GridVolume", {grid, Missing, Missing, 0});
    surfer->v6("FileSaveAs", {report});
    surfer->v6("FileClose", {});
    const engine::Variant ws = surfer->v6("FileOpen", {report, 1});

    GridStats s;
    struct Cell {
        unsigned flag;
        int row, col;
        const char* what;
    };
    // Entry i carries flag 1 << i and lands in value[i]; the assignments below depend on this
    // order matching the fields.
    static const Cell kCells[] = {
        {kV6NumCols, 4, 4, "number of columns"},
        {kV6NumRows, 4, 7, "number of rows"},
        {kV6XInt, 5, 2, "x spacing"},
        {kV6YInt, 6, 2, "y spacing"},
        {kV6XMin, 7, 1, "x minimum"},
        {kV6XMax, 7, 3, "x maximum"},
        {kV6YMin, 8, 1, "y minimum"},
        {kV6YMax, 8, 3, "y maximum"},
        {kV6ZMin, 9, 1, "z minimum"},
        {kV6ZMax, 9, 3, "z maximum"},
    };
    double value[10] = {};
    for (int i = 0; i < 10; ++i) {
        // Cells the caller did not ask for are never read and stay 0.
        if (!(cells & kCells[i].flag)) continue;
        value[i] =
            Val(surfer->v6("GetWksCell", {ws, kCells[i].row, kCells[i].col}).ToText("GetWksCell"));
    }
    // The worksheet is closed before any check below can throw, so a refused report does not leave
    // documents open.
    surfer->v6("FileClose", {});
    if (closeTwice) surfer->v6("FileClose", {});

    // Counts and spacings are divided by and counted with: 0 means the report was not read.
    for (int i = 0; i < 4; ++i)
        if ((cells & kCells[i].flag) && !(value[i] > 0))
            throw UserError("The " + std::string(kCells[i].what) + " of the grid " + grid +
                            " reads as " + FormatGeneral(value[i]) + " in its volume report " +
                            report +
                            "; the grid's geometry could not be read. Check that the grid "
                            "has at least two rows and two columns and that its folder can "
                            "be written to.");
    // The count read from the report is truncated to an integer.
    s.GridNumCols = static_cast<int>(value[0]);
    s.GridNumRows = static_cast<long>(value[1]);
    s.GridXInt = value[2];
    s.GridYInt = value[3];
    s.GridXMin = value[4];
    s.GridXMax = value[5];
    s.GridYMin = value[6];
    s.GridYMax = value[7];
    s.GridZMin = value[8];
    s.GridZMax = value[9];
    return s;
}

}  // namespace orv
