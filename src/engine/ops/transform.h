#pragma once
// Moving, rotating and mirroring a grid. Every transform moves node values unchanged
// (no interpolation): a rotation by quarter turns and a mirror only reorder the nodes,
// an offset only moves the geometry.
#include <string>

#include "engine/grid/grid.h"
#include "engine/ops/blank.h"

namespace orv::engine {

// The grid moved by (dx, dy): the same nodes and values, xMin..xMax and yMin..yMax
// shifted.
Grid OffsetGrid(const Grid& g, double dx, double dy);

// The grid turned in place by `degrees`, counterclockwise positive (the mathematical
// sense), so -90 is a quarter turn clockwise: the picture turns and its lower-left
// corner stays where it was. A clockwise quarter turn takes the node at (x, y) to
// (xMin + (y - yMin), yMin + (xMax - x)): the lower-left node goes to the upper left, the
// lower-right one to the lower left. A quarter turn swaps the node counts and the
// spacings (the new extent is the lower-left node plus the spacing times the nodes); a
// half turn reverses both directions over the same extent. Only whole quarter turns (any
// multiple of 90, of either sign) are possible; anything else throws EngineError.
//
// The spacings travel with the nodes: a grid read from a tagged binary file (lower-left
// node and spacing) comes back to the same bytes after four quarter turns. Files that
// store the extent instead get the far edges recomputed from the spacing, which may
// differ from the stored ones in the last digit unless the coordinates lie on a binary
// lattice (0.5, 0.125, ...).
Grid RotateGrid(const Grid& g, double degrees);

// Mirror in x: the columns in reverse order over the same extent (the node at column c
// takes the value of column nCols-1-c). Mirror in y: the rows likewise.
Grid MirrorGridX(const Grid& g);
Grid MirrorGridY(const Grid& g);

// Operation codes (the version-8 numbers; version 6 counts from 0).
inline constexpr int kTransformOffset = 1;
inline constexpr int kTransformScale = 2;  // not offered by the built-in engine
inline constexpr int kTransformRotate = 3;
inline constexpr int kTransformMirrorX = 4;
inline constexpr int kTransformMirrorY = 5;

struct TransformArgs {
    std::string InGrid{};
    int Operation = kTransformOffset;
    double XOffset = 0, YOffset = 0;  // operation 1
    double Rotation = 0;              // operation 3, degrees
    std::string OutGrid{};
    GridOutput out{};
};

// Checks the operation, reads InGrid, transforms, writes OutGrid (grid or XYZ text)
// through a temporary file renamed into place. Throws EngineError naming what is wrong.
// `progress` (null: none) hears the read and the write in turn; a stop asked for ends
// the member with OperationCancelled and nothing written under the output's name.
void GridTransform(const TransformArgs& a, Progress* progress = nullptr);

}  // namespace orv::engine
