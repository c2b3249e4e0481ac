// Every analysis over one synthetic tooth-like surface, checking the written files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "support/tempdir.h"
#include "texture/contour.h"
#include "texture/render.h"
#include "texture/slope_orient.h"
#include "texture/surface_area.h"
#include "texture/tables.h"

namespace orv {
namespace {

// Four cusps on a low crown, gridded with one empty column and row on every side as the
// point-list reader leaves them. Cusp centres lie off the grid nodes.
XYZMatrix ToothSurface(int nx, int ny, double d) {
    // Each cusp is a Gaussian bump centred at (x, y), with height h and spread s.
    struct Cusp {
        double x, y, h, s;
    };
    // The grid spans x 0 to 3.15 and y 0 to 2.45 (63 and 49 steps of 0.05), so every centre lies
    // well inside the data.
    const Cusp cusps[] = {{0.83, 0.71, 1.2, 0.32},
                          {2.12, 0.77, 1.0, 0.35},
                          {0.91, 1.73, 0.9, 0.30},
                          {2.07, 1.69, 1.1, 0.33}};
    XYZMatrix m(nx, ny);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i) {
            // Nodes start at 0: node i lies at d * (i - 1), whereas MakeGrid puts node i at xInt *
            // i.
            const double x = d * (i - 1), y = d * (j - 1);
            // A tilt of 0.05 per unit along x lies under the cusps, so the crown is not level.
            double z = 0.2 + 0.05 * x;
            for (const Cusp& c : cusps)
                z += c.h *
                     std::exp(-((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) / (2 * c.s * c.s));
            // Valid heights fill only nodes 2..nx-1 by 2..ny-1, which is 62 x 48 here.
            const bool edge = i == 1 || j == 1 || i == nx || j == ny;
            m(i, j) = XYZPoint{x, y, edge ? kEmptyZ : z};
        }
    return m;
}

// Splits a file into CRLF-terminated lines. A trailing fragment without CRLF fails the test and is
// dropped, and an empty file gives no lines.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "line without CR LF in " << path;
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Parses the comma-separated field at zero-based index as a double; std::stod throws on a quoted
// text field.
double Field(const std::string& line, int index) {
    std::stringstream ss(line);
    std::string item;
    for (int k = 0; k <= index; ++k)
        std::getline(ss, item, ',');
    return std::stod(item);
}

TEST(ToothSurface, EveryAnalysisWritesPlausibleTables) {
    test::TempDir dir;
    const int nx = 64, ny = 50;
    const double d = 0.05;
    const XYZMatrix work = ToothSurface(nx, ny, d);
    double zMin = 1e300, zMax = -1e300;
    // The range covers non-empty cells only, so the kEmptyZ marker does not stretch it.
    for (const XYZPoint& p : work.cells)
        if (p.z != kEmptyZ) zMin = std::min(zMin, p.z), zMax = std::max(zMax, p.z);
    // The ring next to the empty border also lacks a gradient, leaving 60 x 46 = 2760 cells.
    const int withGradient = (nx - 4) * (ny - 4);  // not next to the empty ring

    const AspectSlopeFields f = ComputeAspectSlopeFields(work, {.xInt = d});
    SummaryTable slopeSummary, angSummary;
    Progress quiet;
    // Both files use the same data, so their summary lines must match apart from the file name.
    for (int file = 0; file < 2; ++file) {  // a batch of two files over the same surface
        const std::string base = file == 0 ? "tooth1" : "tooth2";
        for (AspectSlopeMode mode : {AspectSlopeMode::Slope, AspectSlopeMode::Orientation,
                                     AspectSlopeMode::Angularity, AspectSlopeMode::ShadedRelief}) {
            const XYZMatrix proc = ResultFieldFor(work, f, mode);
            // 9 and 8 match the 9 slope categories and 8 orientation categories checked below.
            const AspectSlopeStats st = SummariseAspectSlope(f, mode, 9, 8);
            WriteAspectSlopeStats(dir.str(), base, st);
            WriteAspectSlopeData(dir.str(), base, work, f, mode, quiet);
            if (mode == AspectSlopeMode::Slope)
                WriteAspectSlopeSummary(dir.str(), base, st, file == 0 ? 0 : -1, slopeSummary);
            if (mode == AspectSlopeMode::Angularity)
                WriteAspectSlopeSummary(dir.str(), base, st, file == 0 ? 0 : -1, angSummary);
            const RenderedImage img =
                RenderResult(proc, {.kind = ResultKindFor(mode)}, &f.gradient, &f.aspect);
            // One pixel per node, the empty ring included.
            ASSERT_EQ(img.pixels.size(), static_cast<std::size_t>(nx * ny));
            // The top byte is alpha, so every pixel must be fully opaque.
            for (std::uint32_t px : img.pixels)
                EXPECT_EQ(px >> 24, 0xFFu);
        }
    }

    // Slope: a value for every cell with a gradient, between 0 and 90 degrees.
    const auto slopeStats = Lines(dir.file("slope/tooth1slopestats.csv"));
    // Four lines (header, summary row, blank line, category header) followed by 9 categories.
    ASSERT_EQ(slopeStats.size(), 4u + 9u);
    EXPECT_EQ(slopeStats[0],
              "\"Info\",\"NoPts\",\"SlopeMean\",\"SlopeSD\",\"SlopeMin\",\"SlopeMax\",\"SlopeMed\","
              "\"Slope1Q\",\"Slope3Q\"");
    EXPECT_EQ(Field(slopeStats[1], 1), withGradient);
    EXPECT_GT(Field(slopeStats[1], 2), 5);                        // mean
    EXPECT_LT(Field(slopeStats[1], 5), 90);                       // max
    EXPECT_LE(Field(slopeStats[1], 7), Field(slopeStats[1], 6));  // 1Q <= median
    EXPECT_LE(Field(slopeStats[1], 6), Field(slopeStats[1], 8));  // median <= 3Q
    EXPECT_EQ(slopeStats[3], "\"IntStart\",\"NoPts\"");
    double binned = 0;
    // The nine category counts add up to every point, so no slope falls outside the categories.
    for (int k = 4; k < 13; ++k)
        binned += Field(slopeStats[k], 1);
    EXPECT_EQ(binned, withGradient);
    EXPECT_EQ(Lines(dir.file("slope/tooth1slopedata.csv")).size(),
              static_cast<std::size_t>(withGradient));

    // Orientation: the categories share out every cell that has an orientation.
    const auto orient = Lines(dir.file("orient/tooth1orientstats.csv"));
    ASSERT_EQ(orient.size(), 4u + 8u);
    EXPECT_EQ(orient[0], "\"Info\"");
    EXPECT_EQ(orient[1], "\"Orient\"");
    EXPECT_EQ(orient[2], "");
    EXPECT_EQ(orient[3], "\"IntCentre\",\"NoPts\"");
    double counted = 0;
    for (int k = 4; k < 12; ++k) {
        // The category centres step by 45 degrees, from 0 to 315.
        EXPECT_EQ(Field(orient[k], 0), (k - 4) * 45.0);
        EXPECT_GT(Field(orient[k], 1), 0) << "a domed surface faces every way";
        counted += Field(orient[k], 1);
    }
    EXPECT_EQ(counted, withGradient);
    EXPECT_EQ(Lines(dir.file("orient/tooth1orientdata.csv")).size(),
              static_cast<std::size_t>(withGradient));

    // Angularity: two cells in from the empty ring.
    const auto ang = Lines(dir.file("angularity/tooth1angularitystats.csv"));
    ASSERT_EQ(ang.size(), 2u);
    // Angularity needs one more ring of neighbours, leaving (64 - 6) x (50 - 6) = 58 x 44 = 2552
    // cells.
    EXPECT_EQ(Field(ang[1], 1), (nx - 6) * (ny - 6));
    EXPECT_EQ(Lines(dir.file("angularity/tooth1angularitydata.csv")).size(),
              static_cast<std::size_t>((nx - 6) * (ny - 6)));

    // The batch summaries hold a header and one line per file.
    const auto slopeSum = Lines(dir.file("slope/00slopestats.csv"));
    ASSERT_EQ(slopeSum.size(), 3u);
    EXPECT_EQ(slopeSum[1].substr(0, 8), "\"tooth1\"");
    EXPECT_EQ(slopeSum[2].substr(0, 8), "\"tooth2\"");
    // After the 8-character quoted name, both rows are the per-file summary row with a comma in
    // front.
    EXPECT_EQ(slopeSum[1].substr(8), slopeSum[2].substr(8));
    EXPECT_EQ(slopeSum[1].substr(8), "," + slopeStats[1]);
    EXPECT_EQ(Lines(dir.file("angularity/00angularstats.csv")).size(), 3u);

    // Contour bands of both scales cover the heights.
    const XYZMatrix bandsZ = ContourBands(
        work,
        {.scale = ContourScale::XYInterval, .factor = 2, .xInt = d, .zMin = zMin, .zMax = zMax});
    const XYZMatrix bandsR = ContourBands(
        work, {.scale = ContourScale::ZRange, .levels = 10, .xInt = d, .zMin = zMin, .zMax = zMax});
    const RenderedImage conImg = RenderResult(bandsR, {.kind = ResultKind::Contour});
    EXPECT_EQ(conImg.zMin, 0);
    // ZRange with 10 levels numbers the bands 0..9.
    EXPECT_EQ(conImg.zMax, 9);
    const RenderedImage conZ = RenderResult(bandsZ, {.kind = ResultKind::Contour});
    EXPECT_EQ(conZ.zMin, 0);
    // XYInterval with factor 2 makes bands 2d deep, so the top band is the count of d-steps
    // between zMin and zMax, halved and floored.
    EXPECT_EQ(conZ.zMax, std::floor((std::floor(zMax / d) - std::floor(zMin / d)) / 2));

    // Height runs: more than one run per interior row on a domed surface.
    const HeightRunResult runs = HeightRunStatistic(work, d, zMin);
    // 62 x 48 = 2976 cells, all the nodes that hold heights.
    EXPECT_EQ(runs.cells, (nx - 2) * (ny - 2));  // every cell inside the empty ring
    EXPECT_GT(runs.runs, ny - 4);
    EXPECT_GE(runs.H, 1);
    EXPECT_LE(runs.H, runs.runs);

    // Surface and volume.
    const SurfaceStats s = MeasureSurface(work, d, d, zMin);
    // 62 valid columns span 61 intervals, that is (nx - 3) * d = 3.05, and 48 rows span 2.35,
    // giving an area of 7.1675.
    EXPECT_NEAR(s.planarArea, (nx - 3) * d * (ny - 3) * d, 1e-9);  // the area the data cover
    EXPECT_GE(*s.ReliefIndex(), 1);
    EXPECT_GT(s.volume, 0);
    WriteSAVolStats(dir.str(), "tooth1", s);
    const auto savol = Lines(dir.file("savol/tooth1savolstats.csv"));
    ASSERT_EQ(savol.size(), 2u);
    EXPECT_EQ(savol[0],
              "\"Info\",\"SurfaceArea\",\"PlanarArea\",\"ReliefIndex\",\"Volume\",\"SAVolRatio\"");
    // The printed ReliefIndex and SAVolRatio agree with the printed area and volume columns within
    // rounding.
    EXPECT_NEAR(Field(savol[1], 3), Field(savol[1], 1) / Field(savol[1], 2), 1e-12);
    EXPECT_NEAR(Field(savol[1], 5), Field(savol[1], 1) / Field(savol[1], 4), 1e-9);
}

}  // namespace
}  // namespace orv
