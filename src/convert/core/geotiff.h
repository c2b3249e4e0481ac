#pragma once
// A grid of heights as a GeoTIFF for GIS tools, written with libtiff and libgeotiff.
#include <string>

#include "convert/core/matrixvrml.h"

namespace orv {

// The heights as a single-band 32-bit float GeoTIFF, north up, pixels as areas centred
// on the nodes, with the pixel size and the origin in its model tags. Blank nodes are
// NaN, declared as the no-data value (GDAL_NODATA "nan"), so GIS tools leave them out.
// The model system is user-defined with no unit: the coordinates are those of the
// point file (millimetres or micrometres), not metres of a map. Written whole or not
// at all; throws UserError naming the file.
void WriteGeoTiff(const PositionedGrid& g, const std::string& path);

}  // namespace orv
