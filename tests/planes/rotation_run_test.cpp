// The area a rotation starts from, without the window: the whole grid's points, or the
// points of the grid blanked outside a digitised outline.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/grid/gridfile.h"
#include "planes/rotation.h"
#include "support/text_lines.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class RotateAreaRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    // z = x + y over [0, 5] x [0, 4], nodes 1 apart in x and 0.5 in y.
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
        std::ofstream f(dir.file("t1.grd"), std::ios::binary);
        f << "DSAA\r\n6 9\r\n0 5\r\n0 4\r\n0 9\r\n";
        for (int r = 0; r <= 8; ++r) {
            for (int c = 0; c <= 5; ++c)
                f << c + 0.5 * r << " ";
            f << "\r\n";
        }
    }
    SurferRef app;
};

TEST_P(RotateAreaRun, TheWholeGridOrItsOutlinedAreaAsPoints) {
    Progress progress;
    const RotateAreaResult whole = RunRotateArea(
        app, {.grid = dir.file("t1.grd"), .stem = dir.file("t1"), .outlineBln = {}}, progress);
    EXPECT_EQ(whole.areaGrid, dir.file("t1.grd"));
    EXPECT_EQ(whole.areaPoints, dir.file("t1_tab.dat"));
    EXPECT_EQ(SplitLines(dir.read("t1_tab.dat")).size(), 6u * 9u);
    EXPECT_DOUBLE_EQ(whole.xInt, 1);
    EXPECT_DOUBLE_EQ(whole.yInt, 0.5);

    // A closed square around the nodes x 1..3, y 1..2: the rest is blanked.
    dir.write("t1_tap.bln", "5,0\r\n0.5,0.75\r\n3.5,0.75\r\n3.5,2.25\r\n0.5,2.25\r\n0.5,0.75\r\n");
    std::vector<std::string> written;
    const RotateAreaResult area = RunRotateArea(
        app, {.grid = dir.file("t1.grd"), .stem = dir.file("t1"), .outlineBln = dir.file("t1_tap.bln")},
        progress, [&](const std::string& f) { written.push_back(f); });
    EXPECT_EQ(written, (std::vector<std::string>{dir.file("t1_tab.grd"), dir.file("t1_tab.dat")}));
    EXPECT_EQ(area.areaGrid, dir.file("t1_tab.grd"));
    EXPECT_EQ(area.areaPoints, dir.file("t1_tab.dat"));
    const engine::Grid g = engine::ReadGridFile(area.areaGrid);
    int kept = 0;
    for (const double z : g.z) kept += engine::IsBlank(z) ? 0 : 1;
    EXPECT_EQ(kept, 3 * 3);
    EXPECT_EQ(SplitLines(dir.read("t1_tab.dat")).size(), 6u * 9u);  // blank nodes included
    EXPECT_DOUBLE_EQ(area.xInt, 1);
    EXPECT_DOUBLE_EQ(area.yInt, 0.5);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, RotateAreaRun, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
