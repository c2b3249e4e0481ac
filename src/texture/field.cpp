/*
 * Joins a computed field's values with the x and y of its work matrix, rejecting fields of another
 * size.
 */
#include "texture/field.h"

#include <stdexcept>

namespace orv {

XYZMatrix WithCoordinates(const XYZMatrix& coords, const ZField& values) {
    if (coords.nx != values.nx || coords.ny != values.ny)
        throw std::invalid_argument("WithCoordinates: the field and the matrix differ in size");
    XYZMatrix out = coords;
    for (std::size_t k = 0; k < out.cells.size(); ++k)
        out.cells[k].z = values.z[k];
    return out;
}

}  // namespace orv
