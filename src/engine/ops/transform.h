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

// The grid turned about the origin (0, 0) by `degrees`, counterclockwise positive (the
// mathematical sense), so -90 is a quarter turn clockwise: the node at (x, y) moves to
// (y, -x). Only whole quarter turns (any multiple of 90, of either sign) are possible;
// anything else throws EngineError. A quarter turn swaps the node counts and spacings.
// The coordinates are only negated and swapped, never recomputed, so four quarter turns
// give the grid back exactly.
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
void GridTransform(const TransformArgs& a);

}  // namespace orv::engine
