// The CSV viewer's analyses as plain runs, and the batch over a folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csvview/core/analyses.h"
#include "csvview/core/batch.h"
#include "platform/core/errors.h"

namespace orv {
namespace {

// A plane rising one unit per column at a spacing of 1: a gradient of 1 (45 degrees)
// wherever the operator has its eight neighbours.
XYZMatrix Plane(int n) {
    XYZMatrix m(n, n);
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            m(x, y) = XYZPoint{static_cast<double>(x), static_cast<double>(y),
                               static_cast<double>(x)};
    return m;
}

AspectSlopeRunOptions SlopeOptions() {
    AspectSlopeRunOptions o;
    o.mode = o.selected = AspectSlopeMode::Slope;
    o.withStats = true;
    return o;
}

TEST(CSVViewAnalyses, AspectSlopeRunGivesTheResultFieldAndTheChosenTables) {
    Progress progress;
    const AspectSlopeRun run = RunAspectSlope(Plane(6), SlopeOptions(), progress);
    ASSERT_EQ(run.result.nx, 6);
    EXPECT_NEAR(run.result(3, 3).z, 1.0, 1e-12);  // the ratio, not degrees
    EXPECT_EQ(run.result(1, 3).z, kEmptyZ);       // the border has no gradient
    ASSERT_TRUE(run.stats.has_value());
    EXPECT_TRUE(run.tables);
    EXPECT_EQ(run.stats->n, 16);  // the 4 x 4 interior
    EXPECT_NEAR(run.stats->sample.SampleMean, 45.0, 1e-9);

    // The tables follow the option chosen, not the field the result shows.
    AspectSlopeRunOptions o = SlopeOptions();
    o.mode = AspectSlopeMode::Orientation;
    o.selected = AspectSlopeMode::Angularity;
    const AspectSlopeRun angular = RunAspectSlope(Plane(6), o, progress);
    EXPECT_EQ(angular.fields.angularity.nx, 6);
    ASSERT_TRUE(angular.stats.has_value());
    EXPECT_EQ(angular.stats->kind, AspectSlopeMode::Angularity);

    // The shaded relief has no tables, asked for or not.
    o.mode = o.selected = AspectSlopeMode::ShadedRelief;
    const AspectSlopeRun shade = RunAspectSlope(Plane(6), o, progress);
    EXPECT_FALSE(shade.tables);
    EXPECT_FALSE(shade.stats.has_value());
}

TEST(CSVViewAnalyses, AspectSlopeRunRefusesBeforeItReturnsAnything) {
    Progress progress;
    AspectSlopeRunOptions o = SlopeOptions();
    o.slopeCategories = 0;
    EXPECT_THROW(RunAspectSlope(Plane(6), o, progress), UserError);
    EXPECT_THROW(RunAspectSlope(Plane(2), SlopeOptions(), progress), UserError);
    Progress stopped;
    stopped.Cancel();
    EXPECT_THROW(RunAspectSlope(Plane(6), SlopeOptions(), stopped), OperationCancelled);
}

TEST(CSVViewAnalyses, PatchCountRefusesRepeatsAndCategoriesBeforeAnythingRuns) {
    struct Case {
        bool contour;
        double repeats, noCat;
        bool refused;
    } cases[] = {
        {false, 8, 8, false}, {false, 0, 8, true},  {false, 2.5, 8, true},
        {true, 2.5, 8, true}, {false, 1, 0, true},  {true, 1, 0, false},  // contour: no categories
    };
    for (const Case& c : cases) {
        PatchCountRunOptions o;
        o.contour = c.contour;
        o.repeats = c.repeats;
        o.noCat = c.noCat;
        SCOPED_TRACE(std::to_string(c.repeats) + " repeats, " + std::to_string(c.noCat));
        if (c.refused)
            EXPECT_THROW(CheckPatchCountOptions(o), UserError);
        else
            EXPECT_NO_THROW(CheckPatchCountOptions(o));
    }
}

TEST(CSVViewAnalyses, PatchCountFindsTheTwoHalvesAndNamesTheRun) {
    // Orientations 0 (left half) and 180 degrees (right half): two classes, two patches.
    const int n = 8;
    XYZMatrix classes(n, n);
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            classes(x, y) = XYZPoint{static_cast<double>(x), static_cast<double>(y),
                                     x <= n / 2 ? 0.0 : 180.0};
    PatchCountRunOptions o;
    o.minPatch = 2;
    Progress progress;
    const PatchCountRun run = RunPatchCount(classes, Plane(n), 0, 180, o, progress);
    EXPECT_EQ(run.name, "cl_asp8_2");
    EXPECT_EQ(run.counts.repeats, 1);
    EXPECT_EQ(run.counts.first.NoClumps, 2);

    // The layers as matrices keep the x and y of the classes and empty the unlabelled.
    XYZMatrix layer(n, n);
    FillPatchLayer(run.counts.firstLayers, 7, classes, layer);
    EXPECT_EQ(layer(2, 3).x, 2);
    EXPECT_EQ(layer(2, 3).y, 3);
    EXPECT_NE(layer(2, 3).z, layer(n - 1, 3).z);
}

}  // namespace
}  // namespace orv
