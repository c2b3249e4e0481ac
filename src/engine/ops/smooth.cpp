/*
 * Builds the matrix-smoothing window as a filter kernel and runs it once over a grid read from
 * file. GridMatrixSmooth checks the window before it reads anything, so a bad half size fails
 * without touching the input.
 */
#include "engine/ops/smooth.h"

#include "engine/grid/gridfile.h"
#include "engine/ops/convert.h"

namespace orv::engine {

FilterKernel MatrixSmoothKernel(int rowHalf, int colHalf, double centreWeight) {
    for (auto [name, h] : {std::pair{"row", rowHalf}, std::pair{"column", colHalf}})
        if (h < 0 || h > kMaxFilterSize / 2)
            throw EngineError(std::string("the ") + name + " half size " + std::to_string(h) +
                              " must be from 0 to " + std::to_string(kMaxFilterSize / 2));
    FilterKernel k;
    k.rows = 2 * rowHalf + 1;
    k.cols = 2 * colHalf + 1;
    k.w.assign(static_cast<std::size_t>(k.rows) * k.cols, 1.0);
    // Both sides are odd, so the middle index is the centre node. For example, 3 x 3 gives 9
    // weights, and index 4 is row 1, column 1.
    k.w[k.w.size() / 2] = centreWeight;
    return k;
}

void GridMatrixSmooth(const MatrixSmoothArgs& a, Progress* progress) {
    const FilterKernel k = MatrixSmoothKernel(a.RowHalf, a.ColHalf, a.CentreWeight);
    ProgressPart reading(progress, 0.0, 0.15), smoothing(progress, 0.15, 0.85),
        writing(progress, 0.85, 1.0);
    const Grid g = ReadGridFile(a.InGrid, &reading);
    WriteGridOutput(a.OutGrid, ApplyKernel(g, k, 1, &smoothing), a.out, &writing);
}

}  // namespace orv::engine
