#pragma once
// Residuals of data points against a grid.
#include <string>

#include "engine/data/worksheet.h"

namespace orv::engine {

struct ResidualsArgs {
    std::string InGrid{};
    std::string DataFile{};
    // 0-based columns of x, y, z in the data and the column the residual goes into.
    int xCol = 0, yCol = 1, zCol = 2;
    int ResidCol = 3;
};

// Opens DataFile as a worksheet and writes, on each row whose x, y and z cells are
// numbers, residual = z - grid z at (x, y) (bilinear) into ResidCol; kBlank off the grid
// or at a blanked cell. Rows that are not numbers are left as they are. Returns the
// worksheet (named by DataFile); it is not saved here. Throws EngineError naming the
// file when the grid or the data cannot be read or no row holds numbers.
Worksheet GridResiduals(const ResidualsArgs& a);

}  // namespace orv::engine
