// Grid statistics from the engine's export.
#include <filesystem>

#include "platform/core/errors.h"
#include "surfer/gridstats.h"
#include "surfer_fixture.h"

namespace orv::test {
namespace {

// Writes each case's grid by hand, so a test sets every header value and node height the
// statistics are read from.
class GridStatsTest : public SurferTest {
  protected:
    // A text grid with the given geometry and values, row by row from y min.
    std::string Grid(const std::string& name, int nx, int ny, double x0, double x1, double y0,
                     double y1, const std::vector<double>& z) {
        // Binary mode keeps the "\r\n" line ends byte for byte instead of letting the stream
        // translate them.
        std::ofstream f(dir.file(name), std::ios::binary);
        // Seventeen significant digits let each double, such as 10.25 or the blank height, be read
        // back as the same number.
        f.precision(17);
        // The z range line is always "0 1", yet the first case expects z min 1 and max 6, so the
        // statistics must come from the node heights and not from this header.
        f << "DSAA\r\n"
          << nx << " " << ny << "\r\n"
          << x0 << " " << x1 << "\r\n"
          << y0 << " " << y1 << "\r\n0 1\r\n";
        for (double v : z)
            f << v << "\r\n";
        return dir.file(name);
    }
};

TEST_F(GridStatsTest, GeometryAndHeightsInBothVersions) {
    // The height the cases use for a blank node. In "one column" the heights are 7, blank, 9, and
    // the expected z range is 7 to 9, so blanks are skipped.
    const double B = 1.70141e38;
    struct Case {
        const char* what;
        int nx, ny;
        double x0, x1, y0, y1;
        std::vector<double> z;
        // In field order, the first case is 3 columns with x spacing (1 - 0) / (3 - 1) = 0.5 and 2
        // rows with y spacing (10.25 - 10) / (2 - 1) = 0.25. A single column or row gives a
        // spacing of 0. An all-blank grid leaves z min 1000000 above z max -1000000.
        GridStats want;
    };
    // The last two cases put heights beyond plus and minus a million, and z min and max must still
    // reach them.
    const std::vector<Case> cases = {
        {"3 x 2 example",
         3,
         2,
         0,
         1,
         10,
         10.25,
         {1, 2, 3, 4, 5, 6},
         {3, 0, 1, 0.5, 2, 10, 10.25, 0.25, 1, 6}},
        {"all blank", 2, 2, 0, 1, 0, 1, {B, B, B, B}, {2, 0, 1, 1, 2, 0, 1, 1, 1000000, -1000000}},
        {"one column", 1, 3, 5, 5, 0, 2, {7, B, 9}, {1, 5, 5, 0, 3, 0, 2, 1, 7, 9}},
        {"one row", 4, 1, 0, 3, 2, 2, {1, 2, B, 4}, {4, 0, 3, 1, 1, 2, 2, 0, 1, 4}},
        {"coordinates and heights above a million",
         2,
         2,
         2e6,
         2.5e6,
         3e6,
         4e6,
         {5e6, 6e6, 7e6, 8e6},
         {2, 2e6, 2.5e6, 5e5, 2, 3e6, 4e6, 1e6, 5e6, 8e6}},
        {"below minus a million",
         2,
         2,
         -9e6,
         -8e6,
         -7e6,
         -6e6,
         {-3e6, -2e6, -4e6, -5e6},
         {2, -9e6, -8e6, 1e6, 2, -7e6, -6e6, 1e6, -5e6, -2e6}},
    };
    for (int version : {6, 8}) {
        UseVersion(version);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " v" + std::to_string(version));
            const std::string g = Grid("m1.grd", c.nx, c.ny, c.x0, c.x1, c.y0, c.y1, c.z);
            const GridStats s = ReadGridStats(AttachSurfer(false), g);
            EXPECT_EQ(s.GridNumCols, c.want.GridNumCols);
            EXPECT_EQ(s.GridNumRows, c.want.GridNumRows);
            EXPECT_DOUBLE_EQ(s.GridXMin, c.want.GridXMin);
            EXPECT_DOUBLE_EQ(s.GridXMax, c.want.GridXMax);
            EXPECT_DOUBLE_EQ(s.GridXInt, c.want.GridXInt);
            EXPECT_DOUBLE_EQ(s.GridYMin, c.want.GridYMin);
            EXPECT_DOUBLE_EQ(s.GridYMax, c.want.GridYMax);
            EXPECT_DOUBLE_EQ(s.GridYInt, c.want.GridYInt);
            EXPECT_DOUBLE_EQ(s.GridZMin, c.want.GridZMin);
            EXPECT_DOUBLE_EQ(s.GridZMax, c.want.GridZMax);
            // The engine handed in is the only one asked: the session's stays unset.
            EXPECT_EQ(Surfer().app, nullptr);
        }
        // Ends every engine started under this version before the other version is selected.
        engine::QuitAllInstances();
    }
}

TEST_F(GridStatsTest, TheExportNeverTouchesTheGridsFolder) {
    const std::string g = Grid("m1.grd", 3, 2, 0, 1, 10, 10.25, {1, 2, 3, 4, 5, 6});
    // A file named like a temporary beside the grid must come through the read untouched.
    dir.write("m1temp.dat", "a researcher's own file\r\n");
    ReadGridStats(AttachSurfer(false), g);
    EXPECT_EQ(dir.read("m1temp.dat"), "a researcher's own file\r\n");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    // Only the grid and that file remain, so the export leaves nothing of its own in the folder.
    EXPECT_EQ(files, 2);
}

TEST_F(GridStatsTest, YSpacingBelowSixDecimalsIsNoRowChange) {
    // The first three points differ in y by only 0.0000002, so they count as one row of three
    // columns. The next row starts at y 1, which gives a y spacing of 1.
    dir.write("tiny.xyz", "0 0 1\r\n1 0.0000002 1\r\n2 0.0000004 1\r\n0 1 1\r\n1 1 1\r\n");
    const GridStats s = ScanXYZExport(dir.file("tiny.xyz"));
    EXPECT_EQ(s.GridNumCols, 3);
    EXPECT_DOUBLE_EQ(s.GridYInt, 1);
}

TEST_F(GridStatsTest, UnreadableGridAndNoEngineAreRefusedNamingTheGrid) {
    dir.write("bad.grd", "DSXX");
    for (int version : {6, 8}) {
        UseVersion(version);
        try {
            ReadGridStats(AttachSurfer(false), dir.file("bad.grd"));
            ADD_FAILURE() << "read an unreadable grid";
        } catch (const UserError& e) {
            // In each dialect the refusal must name the grid's full path.
            EXPECT_NE(std::string(e.what()).find(dir.file("bad.grd")), std::string::npos)
                << e.what();
        }
    }
    // A null engine is refused even for a readable grid.
    EXPECT_THROW(ReadGridStats(nullptr, WritePlaneGrid("t1.grd")), UserError);
}

}  // namespace
}  // namespace orv::test
