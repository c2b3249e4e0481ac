#pragma once
// x, y, z text of a regular grid (one node a line) to VRML elevation grids without the
// grid engine (the GeoTIFF of the same heights: convert/geotiff.h). Plain functions, no Qt.
#include <string>
#include <vector>

#include "shared/points.h"

namespace orv {

// The document of a point text whose nodes run x fastest, row by row: nc nodes a row,
// one height a line, heights and spacings as read. Throws UserError naming `origPath`
// for a single row or column or a node count that is not whole rows.
std::string TiffTextVrml(const std::vector<XYZPoint>& nodes, const std::string& origPath);

// Heights of a point text on a regular grid, placed by position: x or y may run fastest,
// each increasing or decreasing. M(i, j) is the height at the i-th x and j-th y position
// (both from 1, from the smallest); blank nodes (above 1e38) take the lowest height, and
// `blank` marks them (empty when the text has none).
struct PositionedGrid {
    int nx = 0, ny = 0;
    double dx = 0, dy = 0;      // absolute spacings
    double xmin = 0, ymin = 0;  // the first positions
    double zmin = 100000, zmax = -100000;
    std::vector<double> M;             // j by j, i fastest
    std::vector<unsigned char> blank;  // as M: 1 at a blank node; empty when none is
    double at(int i, int j) const {
        return M[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) +
                 static_cast<std::size_t>(i - 1)];
    }
    bool IsBlank(int i, int j) const {
        return !blank.empty() && blank[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) +
                                       static_cast<std::size_t>(i - 1)];
    }
};
// Throws UserError "Incorrect number of lines - error in parsing xlines" (or "ylines"),
// followed by the file and the rule ("333 lines are not whole rows of 21"), when the nodes
// do not make whole rows, and a message naming `path` when the first two nodes share x
// and y or the file holds fewer than two nodes.
PositionedGrid PlaceGridNodes(const std::vector<XYZPoint>& nodes, const std::string& path);

// The document with one "Start" viewpoint, each row from the last x position to the first.
std::string CsvVrml(const PositionedGrid& g, const std::string& origPath);

}  // namespace orv
