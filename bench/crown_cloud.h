#pragma once
// The scanned crown the point-cloud benchmarks share: a dome with four cusps and bulging,
// overhanging flanks, its surface sampled `h` apart with scanner noise (Crown(0.015) is
// about a million points, Crown(0.0075) about four million).
#include <cmath>
#include <numbers>
#include <vector>

#include "shared/points.h"
#include "support/scatter.h"

namespace orv::bench {

// Half-axes 5 and 4 mm, flanks 6 mm high bulging 10 % outwards at two thirds of their
// height (the lower third lies under the bulge), a top rising 2 mm to four cusps. The
// top is a jittered lattice in x and y, the flanks one in angle and height, both `h`
// apart; every point moved by scanner noise of a tenth of `h`.
inline std::vector<XYZPoint> Crown(double h) {
    using std::numbers::pi;
    constexpr double a = 5, b = 4, wall = 6;
    test::Scatter s{29};
    auto noise = [&] { return (s.Next() + s.Next() + s.Next() - 1.5) * 0.2 * h; };
    std::vector<XYZPoint> p;
    // The top: inside the ellipse, cusps at (+-2.5, +-2).
    for (double y = -b; y <= b; y += h)
        for (double x = -a; x <= a; x += h) {
            const double px = x + (s.Next() - 0.5) * 0.3 * h, py = y + (s.Next() - 0.5) * 0.3 * h;
            const double e = (px / a) * (px / a) + (py / b) * (py / b);
            if (e >= 1) continue;
            double z = wall + 1.2 * (1 - e);
            for (const double cx : {-2.5, 2.5})
                for (const double cy : {-2.0, 2.0})
                    z += 0.8 * std::exp(-((px - cx) * (px - cx) + (py - cy) * (py - cy)) / 2);
            p.push_back({px + noise(), py + noise(), z + noise()});
        }
    // The flanks: the footprint's ellipse widened by the bulge.
    const double around = pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
    const int steps = static_cast<int>(around / h);
    for (double z = 0; z < wall; z += h) {
        const double bulge = 1 + 0.1 * std::sin(pi * z / wall * 0.75);
        for (int k = 0; k < steps; ++k) {
            const double t = 2 * pi * (k + (s.Next() - 0.5) * 0.3) / steps;
            p.push_back({a * bulge * std::cos(t) + noise(), b * bulge * std::sin(t) + noise(),
                         z + noise()});
        }
    }
    return p;
}

}  // namespace orv::bench
