// Volumes and areas against analytic surfaces, blanks, a lower grid, and the report's
// fixed cells.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/data/worksheet.h"
#include "engine/grid/gridfile.h"
#include "engine/ops/volume.h"
#include "support/tempdir.h"

using namespace orv::engine;
using orv::test::TempDir;

namespace {

constexpr double kPi = std::numbers::pi;

template <class F>
Grid Sample(int nc, int nr, double x0, double x1, double y0, double y1, F f) {
    Grid g(nc, nr, x0, x1, y0, y1, 0.0);
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c)
            g.at(c, r) = f(g.X(c), g.Y(r));
    return g;
}

}  // namespace

// A plane is measured exactly (linear on every cell): above the level, and crossing it
// along a line that is no grid line.
TEST(Volume, TiltedPlaneExactly) {
    const double a = 0.5, b = -0.25, c = 3;
    const Grid g =
        Sample(21, 17, 0, 10, 0, 8, [&](double x, double y) { return a * x + b * y + c; });
    const VolumeResult r = ComputeVolume(g, nullptr, 0.0);
    // Integral over [0,10] x [0,8]: a*x: a*50*8, b*y: b*32*10, c*80.
    const double vol = a * 400 + b * 320 + c * 80;
    EXPECT_NEAR(r.netVolume, vol, 1e-10);
    EXPECT_NEAR(r.positiveVolume, vol, 1e-10);
    EXPECT_EQ(r.negativeVolume, 0);
    EXPECT_NEAR(r.positivePlanarArea, 80, 1e-10);
    EXPECT_NEAR(r.positiveSurfaceArea, 80 * std::sqrt(1 + a * a + b * b), 1e-10);
    EXPECT_EQ(r.blankedPlanarArea, 0);
    EXPECT_NEAR(r.totalPlanarArea, 80, 1e-12);

    // z = x - 5.3 against the level 0.7: the surfaces cross at x = 6.
    const Grid h = Sample(11, 9, 0, 10, 0, 8, [](double x, double) { return x - 5.3; });
    const VolumeResult s = ComputeVolume(h, nullptr, 0.7);
    EXPECT_NEAR(s.positiveVolume, 8 * 4 * 4 / 2.0, 1e-10);
    EXPECT_NEAR(s.negativeVolume, 8 * 6 * 6 / 2.0, 1e-10);
    EXPECT_NEAR(s.netVolume, 8 * (16 - 36) / 2.0, 1e-10);
    EXPECT_NEAR(s.positivePlanarArea, 32, 1e-10);
    EXPECT_NEAR(s.negativePlanarArea, 48, 1e-10);
    EXPECT_NEAR(s.positiveSurfaceArea, 32 * std::sqrt(2.0), 1e-10);
    EXPECT_NEAR(s.negativeSurfaceArea, 48 * std::sqrt(2.0), 1e-10);
    // The caller's array, element 1 first.
    const auto arr = VolumeResultsArray(s);
    const double r2 = std::sqrt(2.0);
    const double want[11] = {64, 144, -80, -80, 32, 48, 32 * r2, 48 * r2, 0, 80, 80 * r2};
    for (int e = 0; e < 11; ++e)
        EXPECT_NEAR(arr[e], want[e], 1e-10) << "element " << e + 1;
}

// A square pyramid (base 2 x 2, height 1) and a hemisphere of radius 1 on the level 0.
// The grid is linear between nodes on two triangles per cell, so the figures approach
// the solids' own as the spacing h shrinks. Tolerances (relative) from the orders of the
// errors: volumes h^2 (the pyramid's is exactly h^2/4 too small); the pyramid's lateral
// area h/20 (only one of its two diagonal ridges follows the cells' diagonals); the
// hemisphere's base 2h (the rim is cut by cells) and its surface 0.1 h^(1/2), since the
// surface is vertical at the rim and its area converges slowly.
TEST(Volume, PyramidAndHemisphereAgainstTheirFormulas) {
    const double h = 0.01;
    const Grid pyr = Sample(201, 201, -1, 1, -1, 1, [](double x, double y) {
        return 1 - std::max(std::fabs(x), std::fabs(y));
    });
    const VolumeResult p = ComputeVolume(pyr, nullptr, 0.0);
    EXPECT_NEAR(p.netVolume, 4.0 / 3, 4.0 / 3 * h * h);
    EXPECT_NEAR(p.positiveVolume, 4.0 / 3, 4.0 / 3 * h * h);
    // Two corner triangles of the base lie wholly on the level: h^2 in all.
    EXPECT_NEAR(p.positivePlanarArea, 4.0, h * h + 1e-9);
    EXPECT_NEAR(p.positiveSurfaceArea, 4 * std::sqrt(2.0), 4 * std::sqrt(2.0) * h / 20);
    EXPECT_EQ(p.negativeVolume, 0);

    const double hs = 0.005;
    const Grid hemi = Sample(481, 481, -1.2, 1.2, -1.2, 1.2, [](double x, double y) {
        const double q = 1 - x * x - y * y;
        return q > 0 ? std::sqrt(q) : 0.0;
    });
    const VolumeResult s = ComputeVolume(hemi, nullptr, 0.0);
    EXPECT_NEAR(s.netVolume, 2 * kPi / 3, 2 * kPi / 3 * hs * hs);
    EXPECT_NEAR(s.positiveVolume, 2 * kPi / 3, 2 * kPi / 3 * hs * hs);
    EXPECT_NEAR(s.positivePlanarArea, kPi, kPi * 2 * hs);
    EXPECT_NEAR(s.positiveSurfaceArea, 2 * kPi, 2 * kPi * 0.1 * std::sqrt(hs));
    // Outside the disc the surface lies on the level: neither above nor below.
    EXPECT_NEAR(s.ZeroPlanarArea(), 2.4 * 2.4 - s.positivePlanarArea, 1e-9);
    EXPECT_EQ(s.negativeVolume, 0);
}

// A lower grid: the thickness between two surfaces; blank nodes in either blank the
// cells around them; another geometry is refused.
TEST(Volume, LowerGridAndBlanks) {
    const auto plane = [](double x, double y) { return 0.3 * x + 0.1 * y; };
    Grid lower = Sample(11, 9, 0, 10, 0, 8, plane);
    Grid upper = Sample(11, 9, 0, 10, 0, 8, [&](double x, double y) { return plane(x, y) + 2; });
    VolumeResult r = ComputeVolume(upper, &lower, 123.0);  // the level is not used
    EXPECT_NEAR(r.netVolume, 160, 1e-10);
    EXPECT_NEAR(r.positiveSurfaceArea, 80 * std::sqrt(1 + 0.09 + 0.01), 1e-10);

    upper.at(5, 4) = kBlank;  // inside: its four cells
    lower.at(0, 0) = kBlank;  // a corner: one cell
    r = ComputeVolume(upper, &lower, 0.0);
    EXPECT_EQ(r.blankedCells, 5);
    EXPECT_NEAR(r.blankedPlanarArea, 5, 1e-12);
    EXPECT_NEAR(r.netVolume, 2 * 75, 1e-10);
    EXPECT_NEAR(r.positivePlanarArea, 75, 1e-10);

    const Grid other = Sample(11, 9, 0, 10, 0, 8.5, plane);
    EXPECT_THROW(ComputeVolume(upper, &other, 0.0), EngineError);
    const Grid fewer = Sample(10, 9, 0, 10, 0, 8, plane);
    EXPECT_THROW(ComputeVolume(upper, &fewer, 0.0), EngineError);
}

// The report opened as a worksheet: the upper grid's geometry in rows 4-9 and the
// figures the callers read at their fixed cells, for either kind of lower surface.
TEST(Volume, ReportCells) {
    TempDir t;
    auto opened = [&](const Report& rep) {
        t.write("report.txt", rep.Text());
        return Worksheet::Open(t.file("report.txt"));
    };
    Grid g = Sample(21, 11, 1, 11, -2, 3, [](double x, double y) { return x + y; });
    g.at(0, 0) = kBlank;
    WriteGridFile(t.file("u.grd"), g, GridFormat::DSRB);
    WriteGridFile(t.file("l.grd"), Sample(21, 11, 1, 11, -2, 3, [](double, double) { return 1.0; }),
                  GridFormat::DSRB);
    Report rep;
    const VolumeResult lv = GridVolume({t.file("u.grd"), "", 0.5}, &rep);
    Worksheet ws = opened(rep);
    EXPECT_EQ(ws.Cell(4, 4), "21");
    EXPECT_EQ(ws.Cell(4, 7), "11");
    EXPECT_EQ(ws.Cell(5, 2), "0.5");
    EXPECT_EQ(ws.Cell(6, 2), "0.5");
    EXPECT_EQ(ws.Cell(7, 1), "1");
    EXPECT_EQ(ws.Cell(7, 3), "11");
    EXPECT_EQ(ws.Cell(8, 1), "-2");
    EXPECT_EQ(ws.Cell(8, 3), "3");
    EXPECT_EQ(ws.Cell(9, 1), "-0.5");  // the blank corner is left out
    EXPECT_EQ(ws.Cell(9, 3), "14");
    EXPECT_NEAR(std::stod(ws.Cell(kVolumeReportLevelPlanarRow, 3)), lv.positivePlanarArea,
                1e-13 * lv.positivePlanarArea);
    EXPECT_NEAR(std::stod(ws.Cell(kVolumeReportLevelSurfaceRow, 3)), lv.positiveSurfaceArea,
                1e-13 * lv.positiveSurfaceArea);
    EXPECT_EQ(ws.Cell(27, 1), "Positive planar area");
    EXPECT_EQ(ws.Cell(34, 1), "Positive surface area");

    const VolumeResult gv = GridVolume({t.file("u.grd"), t.file("l.grd"), 0}, &rep);
    ws = opened(rep);
    EXPECT_EQ(ws.Cell(4, 4), "21");
    EXPECT_EQ(ws.Cell(9, 3), "14");
    // The positive volume, not the net one: the surfaces cross, so the two differ.
    ASSERT_GT(gv.negativeVolume, 0);
    EXPECT_NEAR(std::stod(ws.Cell(kVolumeReportGridVolumeRow, 3)), gv.positiveVolume,
                1e-13 * gv.positiveVolume);
    EXPECT_NEAR(std::stod(ws.Cell(kVolumeReportGridSurfaceRow, 3)), gv.positiveSurfaceArea,
                1e-13 * gv.positiveSurfaceArea);
    EXPECT_EQ(ws.Cell(27, 1), "Positive volume");
    EXPECT_EQ(ws.Cell(40, 1), "Positive surface area");
    EXPECT_NE(gv.netVolume, lv.netVolume);
}
