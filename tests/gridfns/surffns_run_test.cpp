// The grid functions window's tools without the window: the built-in engine in process on
// grids in a temporary folder, in both dialects, the digitised points handed in as the
// window does. Each run names the files it writes, in order, as it writes them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/grid/gridfile.h"
#include "gridfns/surffns_run.h"
#include "platform/core/errors.h"
#include "shared/scratch.h"
#include "support/blank_pattern.h"
#include "support/recording_feedback.h"
#include "surfer/enginecalls.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class GridToolRun : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        app = AttachSurfer(false);
    }
    void TearDown() override {
        // No scratch of the runs left in the temporary folder.
        const std::string ours = ScratchPrefix();
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            EXPECT_NE(e.path().filename().string().rfind(ours, 0), 0u) << e.path();
        SurferTest::TearDown();
    }
    bool V6() const { return GetParam() == 6; }

    // A grid of cols x rows nodes over [x0, x1] x [y0, y1]; `blank` marks blank nodes.
    std::string WriteGrid(const std::string& name, int cols, int rows, double x0, double x1,
                          double y0, double y1, const std::function<double(double, double)>& z,
                          const std::function<bool(int, int)>& blank = {}) const {
        engine::Grid g(cols, rows, x0, x1, y0, y1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                g.at(c, r) = blank && blank(c, r) ? engine::kBlank : z(g.X(c), g.Y(r));
        engine::WriteGridFile(dir.file(name), g, engine::GridFormat::DSAA);
        return dir.file(name);
    }
    engine::Grid Read(const std::string& name) const {
        return engine::ReadGridFile(dir.file(name));
    }
    // The listed grid `name` of the test folder, as the window's list names it.
    BatchFile Listed(const std::string& name) const {
        BatchFile f;
        EXPECT_EQ(NameBatchFile(dir.str(), name, BaseRule::LastFourOff, f), AddResult::Added);
        return f;
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    // The full paths of `names` in the test folder; version 6 reads a geometry from the
    // volume report it leaves, named first.
    std::vector<std::string> Paths(std::initializer_list<const char*> names,
                                   bool report = false) const {
        std::vector<std::string> p;
        if (report && V6()) p.push_back(dir.file("volume.dat"));
        for (const char* n : names)
            p.push_back(dir.file(n));
        return p;
    }
    // "cols x rows over x0..x1, y0..y1", the limits to 6 significant digits.
    static std::string Geometry(const engine::Grid& g) {
        char text[120];
        std::snprintf(text, sizeof text, "%d x %d over %.6g..%.6g, %.6g..%.6g", g.nCols, g.nRows,
                      g.xMin + 0.0, g.xMax + 0.0, g.yMin + 0.0, g.yMax + 0.0);
        return text;
    }

    const Plane plane{};
    SurferRef app;
    RecordingFeedback log;
};

// ---- blanking

// The points the user saved from the digitising prompt, and the blanking they give:
// bubbles refilled inside the grid's own outline, one area, and three teeth.
TEST_P(GridToolRun, BlankingByTheDigitisedPointsOfEachMode) {
    WritePlaneGrid("X.grd");
    dir.write("Xblnpts.bln", "5,0\r\n1,1\r\n9,1\r\n9,7\r\n1,7\r\n1,1\r\n");
    const std::string all = "...........\n", none = "###########\n";
    const auto rows = [&](int from, int to) {  // rows y = from .. to kept
        std::string p;
        for (int y = 8; y >= 0; --y)
            p += y >= from && y <= to ? all : none;
        return p;
    };
    struct Case {
        const char* name;
        BlankMode mode;
        bool regrid;
        const char* points;
        std::vector<const char*> written;  // in order
        const char* grid;                  // the blanked grid; empty: teeth
        std::vector<std::pair<const char*, std::string>> patterns;
    };
    const Case cases[] = {
        {"bubbles refilled",
         BlankMode::Bubbles,
         true,
         "1.5,1.5\r\n3.5,1.5\r\n3.5,3.5\r\n1.5,3.5\r\n",
         {"Xblnmpts.dat", "Xblnmpts.bln", "Xu.grd", "Xub.grd"},
         "Xub.grd",
         {{"Xu.grd", all + all + all + all + all + "..##.......\n..##.......\n" + all + all},
          {"Xub.grd", none +
                          "#.........#\n#.........#\n#.........#\n#.........#\n"
                          "#.........#\n#.........#\n#.........#\n" +
                          none}}},
        // Last of the one-file modes: it replaces the outline the bubbles were refilled in.
        {"outside",
         BlankMode::Outside,
         false,
         "2,2\r\n8,2\r\n8,6\r\n2,6\r\n",
         {"Xblnpts.dat", "Xblnpts.bln", "Xb.grd"},
         "Xb.grd",
         {{"Xb.grd", none + none +
                         "##.......##\n##.......##\n##.......##\n##.......##\n"
                         "##.......##\n" +
                         none + none}}},
        {"teeth",
         BlankMode::Teeth,
         false,
         "0,5.5\r\n5,5.5\r\n10,5.5\r\n-1\r\n0,2.5\r\n10,2.5\r\n",
         {"X-sm1m2m3bordblnmpts.dat", "X-sm1blnpts.bln", "X-sm2blnpts.bln", "X-sm3blnpts.bln",
          "X-sm1b.grd", "X-sm2b.grd", "X-sm3b.grd"},
         "",
         {{"X-sm1b.grd", rows(6, 8)}, {"X-sm2b.grd", rows(3, 5)}, {"X-sm3b.grd", rows(0, 2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.written.clear();
        dir.write("digit.dat", c.points);
        BlankOptions o{.file = Listed("X.grd"), .mode = c.mode, .regrid = c.regrid};
        if (c.mode == BlankMode::Teeth) o.codes = {"m1", "m2", "m3"};
        const BlankResult r = RunBlank(app, o, log);
        EXPECT_EQ(r.outcome, BlankResult::Outcome::Done);
        std::vector<std::string> want;
        for (const char* n : c.written)
            want.push_back(dir.file(n));
        EXPECT_EQ(log.written, want);
        if (*c.grid) {
            EXPECT_EQ(r.grid, dir.file(c.grid));
            EXPECT_TRUE(r.toothGrids.empty());
        } else {
            EXPECT_EQ(r.toothGrids, (std::vector<std::string>{want.end() - 3, want.end()}));
        }
        for (const auto& [grid, pattern] : c.patterns)
            EXPECT_EQ(BlankPattern(Read(grid)), pattern) << grid;
    }
}

// Blanking files of a shorter name reused (d = 4 finds X... for Xb150); missing ones end
// the grid's work before anything is written, and a missing outline after the bubbles.
TEST_P(GridToolRun, BlankingReusesFilesOrSaysWhichIsMissing) {
    WritePlaneGrid("Xb150.grd");
    const BlankOptions teeth{.file = Listed("Xb150.grd"),
                             .mode = BlankMode::Teeth,
                             .useExisting = true,
                             .d = 4,
                             .codes = {"m1", "m2"}};
    dir.write("Xb-sm1blnpts.bln", "5,0\r\n0,5\r\n10,5\r\n10,8\r\n0,8\r\n0,5\r\n");
    BlankResult r = RunBlank(app, teeth, log);
    EXPECT_EQ(r.outcome, BlankResult::Outcome::MissingReusedFile);
    EXPECT_EQ(Files(), (std::set<std::string>{"Xb150.grd", "Xb-sm1blnpts.bln"}));
    EXPECT_TRUE(log.written.empty());

    dir.write("Xb-sm2blnpts.bln", "5,0\r\n0,0\r\n10,0\r\n10,5\r\n0,5\r\n0,0\r\n");
    r = RunBlank(app, teeth, log);
    EXPECT_EQ(r.outcome, BlankResult::Outcome::Done);
    EXPECT_EQ(log.written, Paths({"Xb150-sm1blnpts.bln", "Xb150-sm2blnpts.bln", "Xb150-sm1b.grd",
                                  "Xb150-sm2b.grd"}));
    EXPECT_EQ(dir.read("Xb150-sm2blnpts.bln"), dir.read("Xb-sm2blnpts.bln"));

    // Bubbles to refill with no outline Xblnpts.bln: the bubbles' grid stays.
    log.written.clear();
    dir.write("digit.dat", "1,1\r\n3,1\r\n3,3\r\n");
    r = RunBlank(app,
                 {.file = Listed("Xb150.grd"), .mode = BlankMode::Bubbles, .regrid = true, .d = 4},
                 log);
    EXPECT_EQ(r.outcome, BlankResult::Outcome::MissingOutline);
    EXPECT_EQ(r.grid, dir.file("Xb150u.grd"));
    EXPECT_EQ(log.written, Paths({"Xb150blnmpts.dat", "Xb150blnmpts.bln", "Xb150u.grd"}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Xb150ub.grd")));
}

TEST_P(GridToolRun, BlankingRefusesTooFewTeethOrBorders) {
    WritePlaneGrid("X.grd");
    dir.write("digit.dat", "0,5\r\n10,5\r\n");  // one border
    struct Case {
        std::vector<std::string> codes;
        const char* message;
    };
    const Case cases[] = {
        {{"m1"}, "tick at least two teeth in the frame \"Teeth\" (1 ticked)"},
        {{"m1", "m2", "m3"}, "holds 1 border; 3 teeth need 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            RunBlank(app, {.file = Listed("X.grd"), .mode = BlankMode::Teeth, .codes = c.codes},
                     log);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"X.grd", "digit.dat"}));
}

// ---- compare, rezero, surface areas

TEST_P(GridToolRun, CompareWritesTheLargerOrSmallerNodeUnderTheFirstGridsName) {
    const auto low = [](double x, double) { return x - 3; };
    WriteGrid("A.grd", 11, 9, 0, 10, 0, 8, plane);
    const std::string b = WriteGrid("B.grd", 11, 9, 0, 10, 0, 8, low);
    for (const bool maximum : {true, false}) {
        SCOPED_TRACE(maximum);
        log.written.clear();
        const std::string out = RunCompare(
            app, {.file = Listed("A.grd"), .other = b, .tag = "_t", .maximum = maximum}, log);
        EXPECT_EQ(out, dir.file("A_t.grd"));
        EXPECT_EQ(log.written, Paths({"A_t.grd"}));
        const engine::Grid g = Read("A_t.grd");
        for (auto [c, r] : {std::pair{0, 0}, {10, 0}, {0, 8}, {10, 8}}) {
            const double p = plane(c, r), l = low(c, r);
            EXPECT_NEAR(g.at(c, r), maximum ? std::max(p, l) : std::min(p, l), 1e-6);
        }
    }
}

TEST_P(GridToolRun, RezeroMovesTheLowestCornerAndHeightToZero) {
    WriteGrid("G.grd", 11, 4, 10, 20, 5, 8, [](double x, double) { return -2 + 0.5 * (x - 10); });
    EXPECT_EQ(RunRezero(app, Listed("G.grd"), log), dir.file("Grz.grd"));
    const engine::Grid g = Read("Grz.grd");
    EXPECT_EQ(Geometry(g), "11 x 4 over 0..10, 0..3");
    EXPECT_NEAR(g.at(0, 0), 0, 1e-6);
    EXPECT_NEAR(g.at(10, 3), 5, 1e-6);
    EXPECT_EQ(log.written, Paths({"Grz.grd"}, true));
}

TEST_P(GridToolRun, SurfaceAreaRowsAreAddedToTheWholeTableEachTime) {
    // Version 6 gives no volume figures: the window refuses the tool before any run.
    if (V6()) {
        EXPECT_FALSE(VolumeResultsAvailable());
        return;
    }
    EXPECT_TRUE(VolumeResultsAvailable());
    WriteGrid("P.grd", 11, 9, 0, 10, 0, 8, [](double x, double) { return x - 4; });
    WriteGrid("Q.grd", 11, 9, 0, 10, 0, 8, plane);
    const std::string table = dir.file("00SAallresults.csv");
    dir.write("00SAallresults.csv", "an older table");
    const std::string first =
        RunSurfaceAreaRow(app, {.file = Listed("P.grd"), .table = table, .tableSoFar = {}}, log);
    EXPECT_EQ(first.rfind(SATableHeader(), 0), 0u) << first;
    // Half of P lies above 0: planar area 48 of the 80 positive.
    EXPECT_NE(first.find("\"P\",48,32,"), std::string::npos) << first;
    EXPECT_EQ(dir.read("00SAallresults.csv"), first);
    const std::string both =
        RunSurfaceAreaRow(app, {.file = Listed("Q.grd"), .table = table, .tableSoFar = first}, log);
    EXPECT_EQ(both.rfind(first, 0), 0u);
    EXPECT_NE(both.find("\"Q\","), std::string::npos) << both;
    EXPECT_EQ(dir.read("00SAallresults.csv"), both);
    EXPECT_EQ(log.written, (std::vector<std::string>{table, table}));
}

// ---- extract

// The kept part of an 11 x 9 grid over [0, 10] x [0, 8] unblanked in columns 5 to 7 and
// rows 4 to 6 (from 1), by each area and step; the cases that cut nothing write nothing.
TEST_P(GridToolRun, ExtractCutsTheChosenAreaAtTheChosenStep) {
    using Area = ExtractOptions::Area;
    using Outcome = ExtractResult::Outcome;
    const auto island = [](int c, int r) { return c < 4 || c > 6 || r < 3 || r > 5; };
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane, island);
    WriteGrid("Z.grd", 11, 9, 0, 10, 0, 8, plane, [](int, int) { return true; });
    struct Case {
        const char* name;
        const char* grid;
        Area area;
        XYPoint lowerLeft, upperRight;
        bool rows;
        const char* factor;  // empty: "Max no." 4
        Outcome outcome;
        const char* out;
        const char* geometry;
    };
    const Case cases[] = {
        // Three nodes beyond the island, cut at the grid's rows.
        {"unblanked",
         "X.grd",
         Area::Unblanked,
         {},
         {},
         false,
         "",
         Outcome::Written,
         "Xem.grd",
         "9 x 9 over 1..9, 0..8"},
        {"unblanked, every 2nd",
         "X.grd",
         Area::Unblanked,
         {},
         {},
         true,
         "2",
         Outcome::Written,
         "Xemrf2.grd",
         "5 x 5 over 1..9, 0..8"},
        // Corners on nodes: the first corner's column and row are left out.
        {"corners",
         "X.grd",
         Area::Corners,
         {2, 2},
         {6, 5},
         false,
         "",
         Outcome::Written,
         "Xed.grd",
         "4 x 3 over 3..6, 3..5"},
        {"whole, at most 4 a side",
         "X.grd",
         Area::Whole,
         {},
         {},
         true,
         nullptr,
         Outcome::Written,
         "Xrm4.grd",
         "4 x 3 over 0..9, 0..6"},
        {"corners off the grid",
         "X.grd",
         Area::Corners,
         {20, 20},
         {30, 30},
         false,
         "",
         Outcome::CornersOffGrid,
         "",
         ""},
        {"every node blank",
         "Z.grd",
         Area::Unblanked,
         {},
         {},
         false,
         "",
         Outcome::NoUnblankedNode,
         "",
         ""},
        {"every node of the whole grid",
         "X.grd",
         Area::Whole,
         {},
         {},
         true,
         "1",
         Outcome::NotRequired,
         "Xrf1.grd",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.written.clear();
        const std::set<std::string> before = Files();
        ExtractOptions o;
        o.file = Listed(c.grid);
        o.area = c.area;
        o.lowerLeft = c.lowerLeft;
        o.upperRight = c.upperRight;
        o.rows = c.rows;
        o.factor = c.factor != nullptr;
        o.factorText = c.factor ? c.factor : "";
        o.maxText = "4";
        const ExtractResult r = RunExtract(app, o, log);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.grid, *c.out ? dir.file(c.out) : "");
        if (c.outcome != Outcome::Written) {
            EXPECT_EQ(Files(), V6() ? [&] {
                auto b = before;
                b.insert("volume.dat");
                return b;
            }()
                                    : before);
            continue;
        }
        EXPECT_EQ(log.written, Paths({c.out}, true));
        const engine::Grid g = Read(c.out);
        EXPECT_EQ(Geometry(g), c.geometry);
        // The kept nodes hold the grid's heights.
        int kept = 0;
        for (int row = 0; row < g.nRows; ++row)
            for (int col = 0; col < g.nCols; ++col)
                if (g.at(col, row) < 1e37) {
                    ++kept;
                    EXPECT_NEAR(g.at(col, row), plane(g.X(col), g.Y(row)), 1e-6);
                }
        EXPECT_GT(kept, 0);
    }
}

// A "Factor" or "Max no." that gives no step is refused before the grid is read.
TEST_P(GridToolRun, ExtractRefusesAStepOfNoRows) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    struct Case {
        bool factor;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {true, "0", "\"Factor\" must be a whole number of at least 1"},
        {true, "-2", "\"Factor\" must be a whole number of at least 1"},
        {false, "0", "\"Max no.\" must be a number of at least 1"},
        {false, "1e-12", "\"Max no.\" must be a number of at least 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExtractOptions o;
        o.file = Listed("X.grd");
        o.rows = true;
        o.factor = c.factor;
        (c.factor ? o.factorText : o.maxText) = c.text;
        try {
            RunExtract(app, o, log);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Files(), std::set<std::string>{"X.grd"});
    EXPECT_TRUE(log.written.empty());
}

// ---- fix resolution

TEST_P(GridToolRun, FixResolutionRoundsTheGeometryOrRefusesASpacingThatVanishes) {
    WriteGrid("V.grd", 11, 9, -0.0004, -0.0004 + 10 * 1.0001, 0.0123, 0.0123 + 8 * 0.4999, plane);
    EXPECT_EQ(RunFixResolution(app, Listed("V.grd"), log), dir.file("Vfixres.grd"));
    const engine::Grid v = Read("Vfixres.grd");
    EXPECT_EQ(Geometry(v), "11 x 9 over 0..10, 0.012..4.012");
    EXPECT_NEAR(v.at(4, 4), plane(4, 0.012 + 4 * 0.5), 1e-3);
    EXPECT_EQ(log.written, Paths({"Vfixres.grd"}, true));

    // Nodes 0.0001 apart round to a spacing of 0: refused, nothing written.
    WriteGrid("F.grd", 11, 9, 0, 0.001, 0, 0.0008, plane);
    log.written.clear();
    try {
        RunFixResolution(app, Listed("F.grd"), log);
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("The node spacing of " + dir.file("F.grd")),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("Ffixres.grd")));
}

// ---- regrid at exact resolution

TEST_P(GridToolRun, ExactRegridWritesTheGridTheBlankedGridAndItsPoints) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane, [](int c, int r) { return c == 5 && r == 4; });
    dir.write("Xblnpts.bln", "5,0\r\n1,1\r\n9,1\r\n9,7\r\n1,7\r\n1,1\r\n");
    // The row's outline cuts off x > 5.
    dir.write("Row.bln", "5,0\r\n-1,-1\r\n5,-1\r\n5,9\r\n-1,9\r\n-1,-1\r\n");
    ExactRegridOptions o{
        .file = Listed("X.grd"), .nodesText = "11", .outline = dir.file("Xblnpts.bln")};
    ExactRegridResult r = RunExactRegrid(app, o, log);
    ASSERT_TRUE(r.regridded);
    EXPECT_EQ(r.names.blanked, dir.file("11b_grd/X11b.grd"));
    EXPECT_EQ(log.written, Paths({"11_grd/X11.grd", "11b_grd/X11b.grd", "11b_dat/X11b.dat"}));
    const engine::Grid g = Read("11_grd/X11.grd");
    EXPECT_EQ(Geometry(g), "11 x 8 over 0..10, 0..7");  // the short side ends a spacing short
    EXPECT_NEAR(g.at(5, 4), plane(5, 4), 0.05);         // the blank node kriged from its neighbours
    const engine::Grid b = Read("11b_grd/X11b.grd");
    int kept = 0;
    for (double z : b.z)
        kept += z < 1e37;
    EXPECT_EQ(kept, 9 * 7);
    const std::string pts = dir.read("11b_dat/X11b.dat");
    EXPECT_EQ(static_cast<int>(std::count(pts.begin(), pts.end(), '\n')), 9 * 7);

    // With the row's outline too: only x up to 5 stays.
    log.written.clear();
    o.rowOutline = dir.file("Row.bln");
    r = RunExactRegrid(app, o, log);
    kept = 0;
    const engine::Grid row = Read("11b_grd/X11b.grd");
    for (int rr = 0; rr < row.nRows; ++rr)
        for (int c = 0; c < row.nCols; ++c)
            if (row.at(c, rr) < 1e37) {
                ++kept;
                EXPECT_LE(row.X(c), 5 + 1e-9);
            }
    EXPECT_EQ(kept, 5 * 7);
    EXPECT_EQ(log.written.size(), 3u);
}

TEST_P(GridToolRun, ExactRegridOfPointTextOrOfTooFewNodes) {
    dir.write("S.txt", "0,0,1\r\n4,0,2\r\n0,2,3\r\n4,2,4\r\n2,1,2.5\r\n");
    dir.write("Sblnpts.bln", "5,0\r\n-1,-1\r\n5,-1\r\n5,3\r\n-1,3\r\n-1,-1\r\n");
    ExactRegridOptions o{.file = Listed("S.txt"),
                         .textInput = true,
                         .nodesText = " 5",
                         .outline = dir.file("Sblnpts.bln")};
    ExactRegridResult r = RunExactRegrid(app, o, log);
    ASSERT_TRUE(r.regridded);
    EXPECT_EQ(Geometry(Read(" 5b_grd/S 5b.grd")), "5 x 2 over 0..4, 0..1");
    EXPECT_EQ(dir.read("S.txt"), "0,0,1\r\n4,0,2\r\n0,2,3\r\n4,2,4\r\n2,1,2.5\r\n");

    // Two nodes on the long side leave the short one a single node: nothing written.
    log.written.clear();
    o.nodesText = "2";
    r = RunExactRegrid(app, o, log);
    EXPECT_FALSE(r.regridded);
    EXPECT_NEAR(r.spanX, 4, 1e-12);
    EXPECT_NEAR(r.spanY, 2, 1e-12);
    EXPECT_TRUE(log.written.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("2_grd")));
}

// ---- process

// Each choice on a 4 x 3 grid of distinct heights z = c + 10 r + 1 over [0, 3] x [0, 2];
// version 6 makes terrain grids only.
TEST_P(GridToolRun, ProcessTurnsMirrorsInvertsOrMeasuresTheTerrain) {
    const auto z = [](double x, double y) { return x + 10 * y + 1; };
    WriteGrid("X.grd", 4, 3, 0, 3, 0, 2, z);
    const double zmin = 1, zmax = 24;
    using C = ProcessChoice;
    struct Case {
        C choice;
        const char* out;
        int cols;                              // the result's columns (rows: the others)
        std::function<double(int, int)> want;  // node (c, r) of the result; empty: not checked
    };
    const auto in = [&](int c, int r) { return z(c, r); };
    const Case cases[] = {
        {C::MirrorX, "Xmx.grd", 4, [&](int c, int r) { return in(3 - c, r); }},
        {C::MirrorY, "Xmy.grd", 4, [&](int c, int r) { return in(c, 2 - r); }},
        {C::MirrorZ, "Xmz.grd", 4, [&](int c, int r) { return zmax - in(c, r) + zmin; }},
        {C::Rotate90, "Xr90.grd", 3, {}},
        {C::Rotate180, "Xr180.grd", 4, [&](int c, int r) { return in(3 - c, 2 - r); }},
        {C::Rotate270, "Xr270.grd", 3, {}},
        {C::Inverse, "Xinv.grd", 4, [&](int c, int r) { return 1 / in(c, r); }},
        {C::Mould, "Xmr.grd", 4, [&](int c, int r) { return zmax - in(3 - c, r) + zmin; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        log.written.clear();
        const ProcessOptions o{.file = Listed("X.grd"), .choice = c.choice, .minSlopeText = "10"};
        if (V6()) {
            EXPECT_THROW(RunProcess(app, o, log), UserError);
            EXPECT_FALSE(std::filesystem::exists(dir.file(c.out)));
            continue;
        }
        EXPECT_EQ(RunProcess(app, o, log), dir.file(c.out));
        EXPECT_EQ(log.written, Paths({c.out}));
        const engine::Grid g = Read(c.out);
        ASSERT_EQ(g.nCols, c.cols);
        ASSERT_EQ(g.nRows, 7 - c.cols);
        std::multiset<double> heights(g.z.begin(), g.z.end());
        if (c.choice == C::Rotate90 || c.choice == C::Rotate270) {
            for (int k = 1; k <= 4; ++k)
                EXPECT_EQ(heights.count(k), 1u) << k;  // the same nodes, turned
            continue;
        }
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(g.at(col, r), c.want(col, r), 1e-5) << col << "," << r;
    }

    // Terrain: the grid and its histogram table, named by the minimum slope (version 8).
    for (const C t : {C::Slope, C::Aspect}) {
        log.written.clear();
        const std::string out =
            RunProcess(app, {.file = Listed("X.grd"), .choice = t, .minSlopeText = "10"}, log);
        const std::string stem = t == C::Slope ? "Xts" : V6() ? "Xta" : "Xta10";
        EXPECT_EQ(out, dir.file(stem + ".grd"));
        EXPECT_EQ(log.written, Paths({(stem + ".grd").c_str(), (stem + "results.csv").c_str()}));
        EXPECT_EQ(dir.read(stem + "results.csv").rfind("\"Bin\",\"Frequency\"", 0), 0u);
    }
}

// ---- smoothing and curvature

// One pass of the 3 x 3 filters over a spike of 9 at (5, 4): the own kernel with the
// centre weighed 4 keeps 9 * 4 / 12 there (version 6 smooths that way too); the moving
// average keeps 1 and is handed the own kernel kept from before.
TEST_P(GridToolRun, SmoothingByTheOwnKernelOrAPredefinedFilter) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8,
              [](double x, double y) { return x == 5 && y == 4 ? 9 : 0; });
    SmoothOptions o{.file = Listed("X.grd"),
                    .predefined = false,
                    .sizeText = "3",
                    .weightText = "4",
                    .centralWeightText = "3",
                    .passesText = "1"};
    const SmoothResult own = RunSmooth(app, o, log);
    const std::string tag = V6() ? "3sm" : "_fwa3,4";
    EXPECT_EQ(own.tag, tag);
    EXPECT_EQ(own.grid, dir.file("X" + tag + ".grd"));
    EXPECT_EQ(log.written, (std::vector<std::string>{own.grid}));
    EXPECT_EQ(log.stages, (std::vector<std::string>{"smooth"}));
    EXPECT_NEAR(Read("X" + tag + ".grd").at(5, 4), 3, 1e-5);
    if (V6()) {
        EXPECT_EQ(own.kernelSize, 0);  // version 6 builds no kernel
        return;
    }
    EXPECT_EQ(own.kernelSize, 3);
    EXPECT_EQ(own.kernel, (std::vector<double>{1, 1, 1, 1, 4, 1, 1, 1, 1}));

    o.predefined = true;
    o.filter = 1;
    o.filterItem = "Moving average (nxn)";
    o.passesText = "2";
    o.keptKernelSize = own.kernelSize;
    o.keptKernel = own.kernel;
    const SmoothResult avg = RunSmooth(app, o, log);
    EXPECT_EQ(avg.tag, "_fa3x2");
    EXPECT_EQ(avg.kernel, own.kernel);  // kept
    // Two passes of the mean: the spike's node gathers 1/9 of its nine neighbours' 1.
    EXPECT_NEAR(Read("X_fa3x2.grd").at(5, 4), 1, 1e-5);
}

TEST_P(GridToolRun, SmoothingRefusesASizeOrFilterItCannotUse) {
    struct Case {
        const char* size;
        bool predefined;
        int filter;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {"4", false, 0, "Filter size must be odd number."},
        {"1003", false, 0,
         "\"Filter size (n)\" must be an odd number from 1 to 1001; it is \"1003\"."},
        {"3", true, 1, V6() ? "Must only use 'Define filter' option with Surfer v6." : ""},
        {"3", true, 0,
         V6() ? "Must only use 'Define filter' option with Surfer v6." : "Choose filter."},
        {"3", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        SmoothOptions o{.sizeText = c.size};
        o.predefined = c.predefined;
        o.filter = c.filter;
        if (!*c.message) {
            EXPECT_NO_THROW(CheckSmoothOptions(o));
            continue;
        }
        try {
            CheckSmoothOptions(o);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The curvature grid is node by node the largest of the engine's directional curvatures
// at 0, 10, ..., 180 degrees; one stage a member, and only the result is left.
TEST_P(GridToolRun, CurvatureGridIsTheLargestOverEveryTenDegrees) {
    const std::string grid = WriteGrid("X_fa3.grd", 11, 9, 0, 10, 0, 8, [](double x, double y) {
        return x * (y - 4) * (y - 4) / 10 + 0.05 * x * x;
    });
    const std::string out = RunCurvatureGrid(app, grid, log);
    EXPECT_EQ(out, dir.file("X_fa3_curv10.grd"));
    EXPECT_EQ(log.written, (std::vector<std::string>{out}));
    ASSERT_EQ(log.stages.size(), 37u);
    EXPECT_EQ(log.stages.front(), "curvature at 0 degrees");
    EXPECT_EQ(log.stages[18], "curvature at 180 degrees");
    EXPECT_EQ(log.stages.back(), "largest curvature");
    EXPECT_EQ(Files(), (std::set<std::string>{"X_fa3.grd", "X_fa3_curv10.grd"}));

    TempDir own;
    std::vector<double> want;
    for (int a = 0; a <= 180; a += 10) {
        const std::string one = own.file(std::to_string(a) + ".grd");
        CallGridCurvature(*app, grid, a, one);
        const engine::Grid g = engine::ReadGridFile(one);
        if (want.empty()) want.assign(g.z.size(), -1e300);
        for (std::size_t k = 0; k < g.z.size(); ++k)
            want[k] = std::max(want[k], g.z[k]);
    }
    const engine::Grid g = Read("X_fa3_curv10.grd");
    ASSERT_EQ(g.z.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(g.z[k], want[k], 1e-6 * (1 + std::abs(want[k]))) << k;
}

// An "Exact no." that gives no N (or whose name no folder may take) is refused before the
// grid is read.
TEST_P(GridToolRun, ExactRegridRefusesANodeCountItCannotUse) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    for (const char* text : {"1", "0.4", "x11", "", "1/1", "1000000"}) {
        SCOPED_TRACE(text);
        try {
            RunExactRegrid(app, {.file = Listed("X.grd"), .nodesText = text}, log);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find("\"Exact no.\" must be a number from 2 to 999999"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(Files(), std::set<std::string>{"X.grd"});
}

// A stop before the run's first engine member: nothing written, nothing named.
TEST_P(GridToolRun, AStoppedRunWritesNothing) {
    const std::string b = WriteGrid("B.grd", 11, 9, 0, 10, 0, 8, plane);
    WriteGrid("A.grd", 11, 9, 0, 10, 0, 8, plane);
    const std::set<std::string> before = Files();
    log.Cancel();
    const std::function<void()> runs[] = {
        [&] { RunCompare(app, {.file = Listed("A.grd"), .other = b, .tag = "_t"}, log); },
        [&] { RunRezero(app, Listed("A.grd"), log); },
        [&] { RunFixResolution(app, Listed("A.grd"), log); },
        [&] { RunProcess(app, {.file = Listed("A.grd"), .choice = ProcessChoice::Slope}, log); },
        [&] {
            RunSmooth(app, {.file = Listed("A.grd"), .predefined = false, .sizeText = "3"}, log);
        },
        [&] { RunCurvatureGrid(app, dir.file("A.grd"), log); },
        [&] {
            RunExactRegrid(app, {.file = Listed("A.grd"), .nodesText = "5", .outline = b}, log);
        },
    };
    for (const auto& run : runs)
        EXPECT_THROW(run(), OperationCancelled);
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(log.written.empty());
}

// Esc between the steps of a grid: the run ends there, and what it wrote so far is what
// it named, file by file (the window lists these when a run stops).
TEST_P(GridToolRun, AStopBetweenStepsLeavesWhatTheLogNamed) {
    WritePlaneGrid("X.grd");
    dir.write("Xblnpts.bln", "5,0\r\n1,1\r\n9,1\r\n9,7\r\n1,7\r\n1,1\r\n");
    dir.write("digit.dat", "0,5.5\r\n10,5.5\r\n-1\r\n0,2.5\r\n10,2.5\r\n");
    struct Case {
        const char* name;
        std::string at;
        std::function<void(RunFeedback&)> run;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"exact regrid, after its first grid",
         dir.file("11_grd/X11.grd"),
         [&](RunFeedback& l) {
             RunExactRegrid(
                 app,
                 {.file = Listed("X.grd"), .nodesText = "11", .outline = dir.file("Xblnpts.bln")},
                 l);
         },
         {dir.file("11_grd/X11.grd")}},
        {"teeth, after the first tooth's grid", dir.file("X-sm1b.grd"),
         [&](RunFeedback& l) {
             RunBlank(
                 app,
                 {.file = Listed("X.grd"), .mode = BlankMode::Teeth, .codes = {"m1", "m2", "m3"}},
                 l);
         },
         Paths({"X-sm1m2m3bordblnmpts.dat", "X-sm1blnpts.bln", "X-sm2blnpts.bln", "X-sm3blnpts.bln",
                "X-sm1b.grd"})},
        {"curvature, at its third direction",
         "curvature at 20 degrees",
         [&](RunFeedback& l) { RunCurvatureGrid(app, dir.file("X.grd"), l); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFeedback stopping;
        stopping.StopAt(c.at);
        const std::set<std::string> before = Files();
        EXPECT_THROW(c.run(stopping), OperationCancelled);
        EXPECT_EQ(stopping.written, c.written);
        // Nothing but the named files is new (their folders aside).
        std::set<std::string> now = Files();
        for (const std::string& f : c.written) {
            EXPECT_TRUE(std::filesystem::exists(f)) << f;
            now.erase(std::filesystem::relative(f, dir.path()).begin()->string());
        }
        EXPECT_EQ(now, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, GridToolRun, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
