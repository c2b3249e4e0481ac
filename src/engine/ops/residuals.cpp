/*
 * Computes residuals of worksheet points against a grid. Each row whose x, y and z cells parse as
 * numbers gets z minus the grid's bilinear value at (x, y), written as text into the residual
 * column. Other rows are left as they are.
 */
#include "engine/ops/residuals.h"

#include <cmath>

#include "engine/data/datafile.h"
#include "engine/grid/fileio.h"
#include "engine/grid/gridfile.h"
#include "engine/grid/interp.h"
#include "shared/numberline.h"

namespace orv::engine {

namespace {

// Spaces and tabs at either end are trimmed before the cell is parsed.
bool CellNumber(const std::string& s, double& v) {
    std::string_view t = s;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return ParseNumberField(t, v);
}

}  // namespace

Worksheet GridResiduals(const ResidualsArgs& a) {
    if (a.xCol < 0 || a.yCol < 0 || a.zCol < 0 || a.ResidCol < 0)
        throw EngineError("GridResiduals: column numbers must not be negative");
    Grid g = ReadGridFile(a.InGrid);
    Worksheet w = Worksheet::Open(a.DataFile);
    int done = 0;
    for (int r = 1; r <= w.RowCount(); ++r) {
        double x, y, z;
        // The arguments hold 0-based columns while worksheet cells are addressed from 1, hence the
        // + 1.
        if (!CellNumber(w.Cell(r, a.xCol + 1), x) || !CellNumber(w.Cell(r, a.yCol + 1), y) ||
            !CellNumber(w.Cell(r, a.zCol + 1), z))
            continue;
        double gz = InterpolateBilinear(g, x, y);
        // A blank interpolation gives a kBlank residual, and the row still counts toward done.
        double res = IsBlank(gz) ? kBlank : z - gz;
        w.SetCell(r, a.ResidCol + 1, FormatRoundTrip(res));
        ++done;
    }
    if (done == 0)
        throw EngineError(
            FileMessage("data file", a.DataFile, "holds no rows of x, y and z numbers"));
    return w;
}

}  // namespace orv::engine
