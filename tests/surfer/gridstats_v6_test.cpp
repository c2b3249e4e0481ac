// Grid geometry the version-6 way: through the volume report saved beside the grid and
// read back cell by cell.
#include <filesystem>

#include "engine/automation/variant.h"
#include "platform/core/errors.h"
#include "surfer/gridstats.h"
#include "surfer_fixture.h"

namespace orv::test {
namespace {

class GridStatsV6Test : public SurferTest {};

// The ten statistics from the report equal those of the export scan for the same grid;
// the documents opened on the way are closed as the options say.
TEST_F(GridStatsV6Test, SameGeometryAsTheExportScan) {
    const std::string g = WritePlaneGrid("t1.grd");
    const GridStats want = ReadGridStats(AttachSurfer(false), g);
    auto six = engine::CreateInstance(engine::kProgIdV6);
    const GridStats got = ReadGridStatsV6(six, g, kV6All, true, true);
    EXPECT_EQ(got.GridNumCols, want.GridNumCols);
    EXPECT_EQ(got.GridNumRows, want.GridNumRows);
    EXPECT_EQ(got.GridXInt, want.GridXInt);
    EXPECT_EQ(got.GridYInt, want.GridYInt);
    EXPECT_EQ(got.GridXMin, want.GridXMin);
    EXPECT_EQ(got.GridXMax, want.GridXMax);
    EXPECT_EQ(got.GridYMin, want.GridYMin);
    EXPECT_EQ(got.GridYMax, want.GridYMax);
    EXPECT_EQ(got.GridZMin, want.GridZMin);
    EXPECT_EQ(got.GridZMax, want.GridZMax);
    EXPECT_EQ(six->DocumentsCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("volume.dat")));

    // Spacings only, no new document, one close (the rotate window's form): nothing else
    // is read and nothing stays open. With a new document and one close, it stays.
    const GridStats sp = ReadGridStatsV6(six, g, kV6XInt | kV6YInt, false, false);
    EXPECT_EQ(sp.GridXInt, 1);
    EXPECT_EQ(sp.GridYInt, 1);
    EXPECT_EQ(sp.GridNumCols, 0);
    EXPECT_EQ(sp.GridZMax, 0);
    EXPECT_EQ(six->DocumentsCount(), 0);
    ReadGridStatsV6(six, g, kV6Geometry, true, false);
    EXPECT_EQ(six->DocumentsCount(), 1);
}

// Two grids of one folder one after the other: the second report replaces the first and
// the numbers are the second grid's.
TEST_F(GridStatsV6Test, SecondGridOfTheFolderReplacesTheReport) {
    const std::string a = WritePlaneGrid("a.grd");
    Plane steep;
    steep.a = 3;
    steep.c = -40;
    const std::string b = WritePlaneGrid("b.grd", steep);
    auto six = engine::CreateInstance(engine::kProgIdV6);
    const GridStats sa = ReadGridStatsV6(six, a, kV6ZMin | kV6ZMax, true, true);
    const GridStats sb = ReadGridStatsV6(six, b, kV6ZMin | kV6ZMax, true, true);
    EXPECT_EQ(sa.GridZMin, 1);
    EXPECT_EQ(sb.GridZMin, -42);
    EXPECT_EQ(sb.GridZMax, -10);
}

// A geometry that reads as 0 (here the y spacing of a grid of one row) is refused with a
// message naming the grid, after the report's documents are closed; a caller that wants
// only z is not refused.
TEST_F(GridStatsV6Test, ZeroSpacingIsRefusedClearly) {
    dir.write("row.grd", "DSAA\r\n4 1\r\n0 3\r\n5 5\r\n1 4\r\n1 2 3 4\r\n");
    const std::string g = dir.file("row.grd");
    auto six = engine::CreateInstance(engine::kProgIdV6);
    try {
        ReadGridStatsV6(six, g, kV6Geometry, true, true);
        ADD_FAILURE() << "no refusal";
    } catch (const UserError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("y spacing"), std::string::npos) << msg;
        EXPECT_NE(msg.find("row.grd"), std::string::npos) << msg;
    }
    EXPECT_EQ(six->DocumentsCount(), 0);
    const GridStats z = ReadGridStatsV6(six, g, kV6ZMin | kV6ZMax, true, true);
    EXPECT_EQ(z.GridZMin, 1);
    EXPECT_EQ(z.GridZMax, 4);
    // A grid that cannot be read is the engine's error, naming the file.
    dir.write("bad.grd", "no grid here\r\n");
    EXPECT_THROW(ReadGridStatsV6(six, dir.file("bad.grd"), kV6All, false, false),
                 engine::AutomationError);
}

}  // namespace
}  // namespace orv::test
