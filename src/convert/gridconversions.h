#pragma once
// The conversions that go through the grid engine, one plain function each (the engine of
// the session, attached before the call). Intermediate files are private (PrivateTempFile);
// every output is refused when it would replace its input.
#include <string>

#include "convert/core/conversions.h"
#include "convert/core/gridexport.h"

namespace orv {

// A grid to VRML (the geometry, units and Tessaview form of `o`; `o.gridPath` is set to
// `grid`), to DAT text (with `removeBlanks`, the blank nodes left out), to XYZ text shifted
// to the origin, to ASCII DXF (its block named `baseName`), and to a Picza file (counts per
// grid unit from `units`; Auto takes millimetres when the node spacing is 1 or less).
void ConvertGridToVrml(const std::string& grid, const std::string& out, VrmlOptions o);
void ConvertGridToDat(const std::string& grid, const std::string& out, bool removeBlanks);
void ConvertGridToXyz(const std::string& grid, const std::string& out);
void ConvertGridToDxf(const std::string& grid, const std::string& out, const std::string& baseName);
void ConvertGridToPicza(const std::string& grid, const std::string& out, VrmlUnits units);

// A Picza file gridded on its window's nodes (`unit` per count) by the engine.
void ConvertPiczaToGrid(const std::string& in, const std::string& grid, double unit);

// A planned grey-level matrix (read from `in`) gridded on its pixels by the engine.
void GridGreyMatrix(const GreyMatrixPlan& plan, const std::string& in, const std::string& grid);

}  // namespace orv
