// The long members with the caller's progress, in both dialects: the same grid with it
// as without, one report sequence in order, and a stop that reaches the caller as
// OperationCancelled (never an AutomationError) with nothing under OutGrid.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "support/recording_progress.h"

using namespace orv;
using namespace orv::engine;
using orv::test::EngineTest;
using orv::test::RecordingProgress;

namespace {

struct MemberCase {
    const char* name;
    int version;
    std::function<void(Application&, const std::string& data, const std::string& grid,
                       const std::string& out)>
        call;
};

}  // namespace

// Each case runs its member four times against one app: once plain to get the reference file, once
// under a recording progress, once under a progress built with 3, which should end the run, and
// once more after that scope has closed.
TEST_F(EngineTest, LongMembersReportToTheCallersProgressAndStopWhenAsked) {
    // The input grid is made once by a version 8 GridData in its own block, so that application is
    // gone before any case runs; every case that filters, smooths, differentiates or converts
    // reads this file.
    const std::string data = WritePlaneData("plane.dat");
    const std::string grid = dir.file("in.grd");
    {
        auto app = V8();
        app->GridData(
            {.DataFile = data, .NumCols = 81, .NumRows = 65, .Algorithm = 9, .OutGrid = grid});
    }
    // Each lambda uses only the paths its member needs: the GridData cases read the data file, and
    // the others read the input grid.
    const std::vector<MemberCase> cases = {
        {"GridData, triangulation (version 8)", 8,
         [](Application& app, const std::string& d, const std::string&, const std::string& o) {
             app.v8("GridData", {{"DataFile", d},
                                 {"NumCols", 81},
                                 {"NumRows", 65},
                                 {"Algorithm", 9},
                                 {"OutGrid", o}});
         }},
        {"GridData, kriging (version 6)", 6,
         [](Application& app, const std::string& d, const std::string&, const std::string& o) {
             app.v6("GridData",
                    {d, 0, 1, 2, 0.0, 10.0, 0.0, 8.0, 0.25, 0.25, Missing, Missing, 1, o});
         }},
        {"GridFilter, five passes", 8,
         [](Application& app, const std::string&, const std::string& g, const std::string& o) {
             app.v8("GridFilter", {{"InGrid", g}, {"Filter", 1}, {"NumPasses", 5}, {"OutGrid", o}});
         }},
        {"GridMatrixSmooth", 6,
         [](Application& app, const std::string&, const std::string& g, const std::string& o) {
             app.v6("GridMatrixSmooth", {g, 0, 4.0, Missing, 2.0, 2.0, o});
         }},
        {"GridCalculus, slope", 8,
         [](Application& app, const std::string&, const std::string& g, const std::string& o) {
             app.GridCalculus({.InGrid = g, .Operation = 4, .OutGrid = o});
         }},
        {"GridConvert to XYZ", 8,
         [](Application& app, const std::string&, const std::string& g, const std::string& o) {
             app.GridConvert({.InGrid = g, .OutGrid = o, .OutFmt = kOutFmtXYZ});
         }},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The version field picks the dialect, so the same case list covers both V6 and V8
        // applications.
        auto app = c.version == 6 ? V6() : V8();
        const std::string out = dir.file("out.grd");
        c.call(*app, data, grid, out);
        // The plain result is kept as text for comparison and the file is removed, so that after
        // the stopped run below, existence can show whether anything was left under OutGrid.
        const std::string plain = dir.read("out.grd");
        std::filesystem::remove(out);

        RecordingProgress progress;
        {
            // The scope ties the progress to this application only for the inner block; the
            // unscoped call at the end of the loop shows what happens once it is released.
            Application::ProgressScope scope(*app, &progress);
            c.call(*app, data, grid, out);
        }
        EXPECT_EQ(dir.read("out.grd"), plain);
        std::filesystem::remove(out);
        EXPECT_TRUE(progress.InOrder());
        // The stopped run below is expected to end with exactly 3 reports, so a member that
        // reports 3 or fewer times could not show a stop partway through; the case ends here
        // instead of giving a misleading pass.
        ASSERT_GT(progress.reports.size(), 3u);

        RecordingProgress stop(3);
        {
            Application::ProgressScope scope(*app, &stop);
            // Reaching the line after the call means no stop came through. A cancellation that
            // arrives as any other std::exception fails with its message, and OperationCancelled
            // is quietly accepted.
            try {
                c.call(*app, data, grid, out);
                ADD_FAILURE() << "the member was not stopped";
            } catch (const OperationCancelled&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the stop came back as: " << e.what();
            }
        }
        EXPECT_FALSE(std::filesystem::exists(out));

        // Once the scope has ended the member runs on without the caller's progress.
        c.call(*app, data, grid, out);
        // The unscoped run must match the plain file, and the count on stop must still be 3, which
        // shows that no further reports reached it.
        EXPECT_EQ(dir.read("out.grd"), plain);
        EXPECT_EQ(stop.reports.size(), 3u);
        std::filesystem::remove(out);
    }
}

// GridVolume fills the caller's array only when it ran to the end.
TEST_F(EngineTest, AStoppedGridVolumeLeavesTheResultsAlone) {
    const std::string data = WritePlaneData("plane.dat");
    const std::string grid = dir.file("in.grd");
    auto app = V8();
    app->GridData(
        {.DataFile = data, .NumCols = 81, .NumRows = 65, .Algorithm = 9, .OutGrid = grid});
    // The list has 11 elements, read below with indices 1 through 11; each must still hold 0.0
    // after the stop, so a partial volume result never reaches the caller.
    ArrayRef results = DoubleArray::List(11);
    // Built with 2, so the stop comes on the second report, before GridVolume can finish.
    RecordingProgress stop(2);
    Application::ProgressScope scope(*app, &stop);
    EXPECT_THROW(app->GridVolume({.Upper = grid, .Lower = 1.0, .pResults = results}),
                 OperationCancelled);
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ((*results)(i), 0.0) << "element " << i;
}
