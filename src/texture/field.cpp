#include "texture/field.h"

#include <stdexcept>

namespace orv {

XYZMatrix WithCoordinates(const XYZMatrix& coords, const ZField& values) {
    if (coords.nx != values.nx || coords.ny != values.ny)
        throw std::invalid_argument("WithCoordinates: the field and the matrix differ in size");
    XYZMatrix out;
    out.nx = coords.nx;
    out.ny = coords.ny;
    out.cells.reserve(coords.cells.size());  // written once, not cleared first
    for (std::size_t k = 0; k < coords.cells.size(); ++k)
        out.cells.push_back(XYZPoint{coords.cells[k].x, coords.cells[k].y, values.z[k]});
    return out;
}

}  // namespace orv
