// The long grid operations with progress: the same output with or without it, one
// report sequence from 0 to the total through read, work and write, and a stop at any
// report (the first, one in the middle, the very last) that ends the operation with
// OperationCancelled and nothing under the output's name.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/grid/gridfile.h"
#include "engine/ops/blank.h"
#include "engine/ops/calculus.h"
#include "engine/ops/convert.h"
#include "engine/ops/extract.h"
#include "engine/ops/filter.h"
#include "engine/ops/gridmath.h"
#include "engine/ops/smooth.h"
#include "engine/ops/transform.h"
#include "engine/ops/volume.h"
#include "support/recording_progress.h"
#include "support/tempdir.h"

using namespace orv::engine;
using orv::OperationCancelled;
using orv::Progress;
using orv::test::RecordingProgress;
using orv::test::TempDir;

namespace {

// More nodes than the readers and writers take in one chunk, with blanks.
Grid LargeBumpy() {
    // 200 by 180 nodes: x runs 0..199 at spacing 1 and y runs 0..89.5 at spacing 0.5. Nodes where
    // 7c + 3r is divisible by 97 are blank, for example (0, 0) and (1, 30).
    Grid g(200, 180, 0, 199, 0, 89.5, 0.0);
    for (int r = 0; r < g.nRows; ++r)
        for (int c = 0; c < g.nCols; ++c)
            g.at(c, r) = (c * 7 + r * 3) % 97 == 0
                             ? kBlank
                             : std::sin(0.13 * c + 0.07 * r * r) + 0.01 * c * r;
    return g;
}

// Counts every directory entry, to show that a stopped run leaves neither output nor temporary
// file.
int FilesIn(const TempDir& t) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(t.path()))
        (void)e, ++n;
    return n;
}

struct Case {
    const char* name;
    // Runs the operation into `out` (empty: it writes nothing) and returns a figure
    // that must not depend on the progress (0 when the output file says it all).
    std::function<double(const std::string& out, Progress* progress)> run;
    // False for operations whose only result is the returned figure.
    bool writes = true;
};

}  // namespace

TEST(OperationProgress, SameOutputReportsInOrderAndStopsAtAnyReport) {
    TempDir dir;
    const Grid g = LargeBumpy();
    const std::string text = dir.file("in.grd"), f32 = dir.file("in32.grd"),
                      f64 = dir.file("in64.grd");
    WriteGridFile(text, g, GridFormat::DSAA);
    WriteGridFile(f32, g, GridFormat::DSBB);
    WriteGridFile(f64, g, GridFormat::DSRB);
    dir.write("area.bln", "4,1\r\n20,20\r\n150,20\r\n150,70\r\n20,70\r\n");
    const std::string area = dir.file("area.bln");
    // The three grid files and area.bln, so inputs is 4.
    const int inputs = FilesIn(dir);

    // The inner lambda copies f, because the outer lambda's parameter is gone once filter returns;
    // the paths it takes by reference live for the whole test.
    auto filter = [&](GridFormat f) {
        return [&, f](const std::string& out, Progress* p) {
            FilterArgs a;
            a.InGrid = f64;
            a.NumPasses = 7;
            a.OutGrid = out;
            a.out.format = f;
            GridFilter(a, p);
            return 0.0;
        };
    };
    const Case cases[] = {
        {"filter, seven passes, tagged binary out", filter(GridFormat::DSRB)},
        {"filter, text out", filter(GridFormat::DSAA)},
        {"matrix smoothing, XYZ out",
         [&](const std::string& out, Progress* p) {
             MatrixSmoothArgs a{text, 2, 3, 4.0, out, {}};
             a.out.xyz = true;
             GridMatrixSmooth(a, p);
             return 0.0;
         }},
        {"slope, float32 binary out",
         [&](const std::string& out, Progress* p) {
             CalculusArgs a{f32, kCalcTerrainSlope, 0, out, {}};
             a.out.format = GridFormat::DSBB;
             GridCalculus(a, p);
             return 0.0;
         }},
        {"curvature",
         [&](const std::string& out, Progress* p) {
             GridCalculus({f64, kCalcDirectionalCurvature, 30, out, {}}, p);
             return 0.0;
         }},
        {"conversion, float32 to text",
         [&](const std::string& out, Progress* p) {
             ConvertArgs a{f32, out, {}};
             a.out.format = GridFormat::DSAA;
             GridConvert(a, p);
             return 0.0;
         }},
        {"conversion, text to XYZ",
         [&](const std::string& out, Progress* p) {
             ConvertArgs a{text, out, {}};
             a.out.xyz = true;
             GridConvert(a, p);
             return 0.0;
         }},
        {"grid math of two grids",
         [&](const std::string& out, Progress* p) {
             GridMath({"C = A * 2 - B", f64, text, out, {}}, p);
             return 0.0;
         }},
        {"rotation",
         [&](const std::string& out, Progress* p) {
             TransformArgs a;
             a.InGrid = f32;
             a.Operation = kTransformRotate;
             a.Rotation = 90;
             a.OutGrid = out;
             GridTransform(a, p);
             return 0.0;
         }},
        {"extraction",
         [&](const std::string& out, Progress* p) {
             GridExtract({f64, {3, 170, 2, 5, 190, 1}, out, {}}, p);
             return 0.0;
         }},
        {"blanking",
         [&](const std::string& out, Progress* p) {
             GridBlank({text, area, out, {}}, p);
             return 0.0;
         }},
        {"volume between two grids",
         [&](const std::string&, Progress* p) {
             // No file is written, and the weights make a change in any of the results change the
             // sum.
             const VolumeResult r = GridVolume({f64, f32, 0}, nullptr, p);
             return r.positiveVolume * 3 + r.negativeVolume * 5 + r.positiveSurfaceArea;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file("out.grd");
        // The run without progress gives the reference figure and, below, the reference output.
        const double plainFigure = c.run(out, nullptr);
        const std::string plain = c.writes ? dir.read("out.grd") : "";
        // Removed so that a leftover cannot pass the existence checks of the stopped runs.
        std::filesystem::remove(out);

        RecordingProgress progress;
        // Exact match: reporting may not change the work.
        EXPECT_EQ(c.run(out, &progress), plainFigure);
        if (c.writes) {
            EXPECT_EQ(dir.read("out.grd"), plain);
        }
        std::filesystem::remove(out);
        EXPECT_TRUE(progress.InOrder());
        const std::size_t n = progress.reports.size();
        // Four or more reports keep 1, n / 2 and n apart.
        ASSERT_GE(n, 4u);

        for (const std::size_t stopAt : {std::size_t{1}, n / 2, n}) {
            SCOPED_TRACE("stopped at report " + std::to_string(stopAt) + " of " +
                         std::to_string(n));
            // The recorder stops at report stopAt, which is also its last recorded one, as the
            // size check confirms.
            RecordingProgress stop(stopAt);
            EXPECT_THROW(c.run(out, &stop), OperationCancelled);
            EXPECT_EQ(stop.reports.size(), stopAt);
            // Stopping even at the very last report leaves no output, so the output takes its name
            // only after that report.
            EXPECT_FALSE(std::filesystem::exists(out));
            EXPECT_EQ(FilesIn(dir), inputs);  // no temporary file left either
        }
    }
}

// A stop asked for while an existing output is being replaced keeps the old file.
TEST(OperationProgress, AStoppedWriteKeepsTheFileItReplaces) {
    TempDir dir;
    const std::string out = dir.file("out.grd");
    dir.write("out.grd", "the old file");
    // The old content must survive a stopped write in each of the three layouts and then in XYZ
    // text.
    for (const GridFormat f : {GridFormat::DSAA, GridFormat::DSBB, GridFormat::DSRB}) {
        // LargeBumpy spans more than one chunk, so report 2 comes while the write is under way.
        RecordingProgress stop(2);
        EXPECT_THROW(WriteGridFile(out, LargeBumpy(), f, &stop), OperationCancelled);
        EXPECT_EQ(dir.read("out.grd"), "the old file");
    }
    RecordingProgress stop(2);
    EXPECT_THROW(WriteXYZFile(out, LargeBumpy(), &stop), OperationCancelled);
    EXPECT_EQ(dir.read("out.grd"), "the old file");
    // Only out.grd remains, so no stopped write left a temporary file.
    EXPECT_EQ(FilesIn(dir), 1);
}
