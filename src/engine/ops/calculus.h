#pragma once
// Terrain slope, terrain aspect and directional curvature of a grid.
//
// Derivatives are central finite differences on the node spacing hx = dx(), hy = dy(),
// at node (c, r) with z(c±1, r) the nodes beside it in x and z(c, r±1) in y:
//
//   zx  = (z(c+1,r) - z(c-1,r)) / (2 hx)          zy  = (z(c,r+1) - z(c,r-1)) / (2 hy)
//   zxx = (z(c+1,r) - 2 z(c,r) + z(c-1,r)) / hx²   zyy = (z(c,r+1) - 2 z(c,r) + z(c,r-1)) / hy²
//   zxy = (z(c+1,r+1) - z(c+1,r-1) - z(c-1,r+1) + z(c-1,r-1)) / (4 hx hy)
//
// All are exact for quadratic surfaces and second-order accurate otherwise (error of
// order h² times the third or fourth derivatives).
//
// A node gets a value only when every node its formula reads is a value: slope and
// aspect read the four nodes beside it, curvature all eight around it. So every edge
// node is blank, and so is every node next to a blank one (diagonally too for
// curvature). Grids of fewer than three columns or rows come out all blank.
//
//  - Terrain slope, degrees in [0, 90]:  atan(sqrt(zx² + zy²)).
//  - Terrain aspect, degrees in [0, 360): the compass direction the surface faces, i.e.
//    of steepest descent, measured clockwise from north (+y): atan2(-zx, -zy), so a
//    surface falling towards +y has aspect 0, towards +x 90, towards -y 180, towards
//    -x 270. A node whose slope (atan of the gradient length, in radians) is below the
//    given minimum slope, or whose gradient is exactly zero, has no direction and is
//    blank.
//  - Directional curvature at angle θ (degrees counterclockwise from +x, the direction
//    (cos θ, sin θ) = (u, v)): the curvature of the vertical profile of the surface in
//    that direction,
//        zs  = zx u + zy v,   zss = zxx u² + 2 zxy u v + zyy v²,
//        curvature = -zss / (1 + zs²)^(3/2),
//    in inverse length units. Convex profiles (a crest, a dome) are positive, concave
//    ones (a valley, a bowl) negative; a plane is 0. θ and θ + 180 give the same value.
//    On a sphere of radius R every profile is a circle, so the value is 1/r for the
//    radius r of that circle (1/R through the top).
#include <string>

#include "engine/grid/grid.h"
#include "engine/ops/blank.h"
#include "platform/core/progress.h"

namespace orv::engine {

// `progress` (null: none) hears the rows computed, from the calling thread; when it asks
// to stop, the computation ends with OperationCancelled. It does not change the result.
Grid TerrainSlope(const Grid& g, Progress* progress = nullptr);
Grid TerrainAspect(const Grid& g, double minSlopeRadians = 0.0, Progress* progress = nullptr);
Grid DirectionalCurvature(const Grid& g, double angleDegrees, Progress* progress = nullptr);

// Operation codes (the version-8 numbers).
inline constexpr int kCalcDirectionalCurvature = 3;
inline constexpr int kCalcTerrainSlope = 4;
inline constexpr int kCalcTerrainAspect = 5;

struct CalculusArgs {
    std::string InGrid{};
    int Operation = kCalcTerrainSlope;
    // Curvature: the angle in degrees; aspect: the minimum slope in radians (default 0).
    double Param1 = 0;
    std::string OutGrid{};
    GridOutput out{};
};

// Checks the operation, reads InGrid, computes, writes OutGrid through a temporary file
// renamed into place. Throws EngineError naming what is wrong.
// `progress` (null: none) hears the read, the rows and the write in turn; a stop asked
// for ends the member with OperationCancelled and nothing written under OutGrid.
void GridCalculus(const CalculusArgs& a, Progress* progress = nullptr);

}  // namespace orv::engine
