#include "engine/ops/residuals.h"

#include <cmath>

#include "engine/data/datafile.h"
#include "engine/grid/fileio.h"
#include "engine/grid/gridfile.h"
#include "engine/grid/interp.h"

namespace orv::engine {

namespace {

bool CellNumber(const std::string& s, double& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && (*b == ' ' || *b == '\t'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t'))
        --e;
    return ParseNumberField(b, e, v);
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
        if (!CellNumber(w.Cell(r, a.xCol + 1), x) || !CellNumber(w.Cell(r, a.yCol + 1), y) ||
            !CellNumber(w.Cell(r, a.zCol + 1), z))
            continue;
        double gz = InterpolateBilinear(g, x, y);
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
