/*
 * Makes the largest directional curvature of a grid: first one curvature grid per stepped angle,
 * then a pairwise "C=max(A,B)" fold of those grids into a running maximum. Every engine call goes
 * through `run`, which calls the hooks and numbers the members in the order they run.
 */
#include "surfer/largestcurvature.h"

#include <stdexcept>

#include "surfer/enginecalls.h"

namespace orv {

std::string LargestDirectionalCurvature(engine::Application& app, const std::string& grid,
                                        double stepDegrees, int steps,
                                        const PrivateTempFolder& scratch,
                                        const CurvatureMemberHooks& hooks) {
    // `steps` counts the directions after the first, so any value below 1 would leave fewer than
    // two grids to compare.
    if (steps < 1) throw std::logic_error("The largest curvature needs at least two directions.");
    int member = 0;
    auto run = [&](const auto& call) {
        if (hooks.before) hooks.before(member);
        call();
        if (hooks.after) hooks.after(member);
        ++member;
    };
    // Direction grids are named by angle index and maxima carry an "m" prefix, so the two kinds
    // never share a file in `scratch`.
    auto direction = [&](int a) { return scratch.File(std::to_string(a) + ".grd"); };
    auto maximum = [&](int c) { return scratch.File("m" + std::to_string(c) + ".grd"); };
    auto max = [&](const std::string& a, const std::string& b, const std::string& c) {
        CallGridMath(app, grid, "C=max(A,B)", a, b, c);
    };
    for (int a = 0; a <= steps; ++a) {
        const double angle = a * stepDegrees;
        run([&] { CallGridCurvature(app, grid, angle, direction(a)); });
    }
    // For steps = 3, members 0 to 3 are the directions, then m0 = max(d0, d1), m1 = max(d2, m0)
    // and m2 = max(d3, m1). That makes 7 members, which is 2 × 3 + 1, and m2 is returned.
    run([&] { max(direction(0), direction(1), maximum(0)); });
    for (int c = 1; c <= steps - 1; ++c)
        run([&] { max(direction(c + 1), maximum(c - 1), maximum(c)); });
    return maximum(steps - 1);
}

}  // namespace orv
