// Plane formula lines, grid heights at digitised points, and the whole digitise - heights
// - fit - formula file - read back path in both dialects.
#include <QClipboard>
#include <QGuiApplication>

#include "engine/data/datafile.h"
#include "platform/core/errors.h"
#include "shared/numtext.h"
#include "support/scripted_msgbox.h"
#include "support/datarows.h"
#include "surfer/digitise.h"
#include "surfer/planes.h"
#include "surfer_fixture.h"

namespace orv::test {
namespace {

// Each line gives the constant, then the y coefficient, then the x coefficient. The parsed a is
// the x coefficient, b the y coefficient and c the constant, so "-2.5E-02 + -0.25y + 0.5x" gives a
// 0.5, b -0.25 and c -0.025.
TEST(PlaneFormula, ParsersReadTheLayout) {
    struct Case {
        std::string line;
        double a, b, c;
    };
    // The cases vary letter case, exponent signs, field widths and a trailing carriage return, and
    // every one must parse.
    const Case cases[] = {
        {"z(x,y) = -2.5E-02 + -0.25y + 0.5x", 0.5, -0.25, -0.025},
        {"z(x,y) = -4.5 + 0.125Y + 2X", 2, 0.125, -4.5},
        {"Z(X,Y) = 12.75 + -3.5E-07y + 1.5E+15x", 1.5e15, -3.5e-7, 12.75},
        // Longer than the fixed positions were made for: a 19-character constant.
        {"z(x,y) = -0.0249999999999992 + -0.25y + 0.5x", 0.5, -0.25, -0.0249999999999992},
        // Shorter: constant and y coefficient of one character each.
        {"z(x,y) = 1 + 2y + 3x", 3, 2, 1},
        // A constant with an explicit "+" in its exponent.
        {"z(x,y) = 1E+20 + 4y + -1x", -1, 4, 1e20},
        {"z(x,y) = 0 + 0y + -1x\r", -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const PlaneCoefs f = ReadPlaneFormula(c.line);
        EXPECT_DOUBLE_EQ(f.a, c.a);
        EXPECT_DOUBLE_EQ(f.b, c.b);
        EXPECT_DOUBLE_EQ(f.c, c.c);
        // The slopes reader is checked for a and b only; its c is not compared.
        const PlaneCoefs s = ReadPlaneSlopes(c.line);
        EXPECT_DOUBLE_EQ(s.a, c.a);
        EXPECT_DOUBLE_EQ(s.b, c.b);
    }
    // Writing keeps the same term order and prints -0.025 without an exponent, so the parser must
    // accept both plain and exponent forms.
    EXPECT_EQ(PlaneFormulaLine(0.5, -0.25, -0.025), "z(x,y) = -0.025 + -0.25y + 0.5x");
}

// Each line stops short of a full constant, y and x term list. Both readers must throw rather than
// read past its end.
TEST(PlaneFormula, LinesWithoutTheLayoutAreRefusedNotOverrun) {
    for (const char* line :
         {"", "z(x,y)", "z(x,y) = 3", "z(x,y) = 3 + 2", "z(x,y) = 3 + 2y + 1", "garbage + text"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(ReadPlaneFormula(line), PlaneFormulaError);
        EXPECT_THROW(ReadPlaneSlopes(line), PlaneFormulaError);
    }
}

class PlanesTest : public SurferTest {};

TEST_F(PlanesTest, FormulaFileRoundTripAndFirstLineOnly) {
    WritePlaneFormulaFile(dir.file("m1planeform.txt"), PlaneFormulaLine(0.5, -0.25, -0.025));
    EXPECT_EQ(dir.read("m1planeform.txt"), "z(x,y) = -0.025 + -0.25y + 0.5x\r\n");
    dir.write("two.txt", "z(x,y) = 1 + 2y + 3x\r\nz(x,y) = 9 + 9y + 9x\r\n");
    // Only the first line counts: a is 3 from it, not 9 from the second.
    EXPECT_DOUBLE_EQ(ReadPlaneFormulaFile(dir.file("two.txt")).a, 3);
    EXPECT_DOUBLE_EQ(ReadPlaneSlopesFile(dir.file("two.txt")).b, 2);
    dir.write("short.txt", "z(x,y) = 1\r\n");
    // Lone carriage returns still end the first line, so c is 1.
    dir.write("cr.txt", "z(x,y) = 1 + 2y + 3x\rz(x,y) = 9 + 9y + 9x\r");  // lone CRs
    EXPECT_DOUBLE_EQ(ReadPlaneFormulaFile(dir.file("cr.txt")).c, 1);
    // A folder named like a formula file is the third unreadable case, alongside a line that is
    // too short and a file that does not exist.
    std::filesystem::create_directory(dir.path() / "folder.txt");
    // Each failure must name its file in the message.
    for (const char* f : {"short.txt", "absent.txt", "folder.txt"}) {
        try {
            ReadPlaneSlopesFile(dir.file(f));
            ADD_FAILURE() << f;
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
        }
    }
}

TEST_F(PlanesTest, HeightsAreTheNegatedResidualsInEachDialect) {
    const Plane plane;
    const std::string grid = WritePlaneGrid("m1.grd", plane);
    // The second line separates x and y with a space instead of a comma. With a count of 2, the
    // third point (9, 1) is not read.
    dir.write("m1pl.dat", "1.5,2.5\r\n7.25 6\r\n9,1\r\n");
    struct Case {
        int version;
        bool positional;
    };
    // Version 6, version 8, and version 8 with the positional flag must all give the same heights.
    for (const Case c : {Case{6, false}, Case{8, false}, Case{8, true}}) {
        SCOPED_TRACE(std::to_string(c.version) + (c.positional ? " positional" : ""));
        UseVersion(c.version);
        SurferRef app = AttachSurfer();
        const auto pts = FindGridHeights(app, grid, dir.file("m1pl.dat"), 2, dir.file("m1pl0.dat"),
                                         dir.file("m1plz.dat"), c.positional);
        ASSERT_EQ(pts.size(), 2u);
        EXPECT_EQ(pts[1].x, 7.25);
        EXPECT_EQ(pts[1].y, 6);
        for (const auto& p : pts)
            EXPECT_NEAR(p.z, plane(p.x, p.y), 1e-12);
        // The intermediate probe file is deleted once its heights have been read.
        EXPECT_FALSE(std::filesystem::exists(dir.file("m1pl0.dat"))) << "probe deleted";
        const auto rows = test::DataRows(dir.file("m1plz.dat"));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_NEAR(rows[0][2], plane(1.5, 2.5), 1e-12);
        // The x value starts with a space and is padded to a fixed width, so the layout is checked
        // character by character.
        EXPECT_EQ(dir.read("m1plz.dat").substr(0, 14), " 1.5          ");
        EXPECT_EQ(app->DocumentsCount(), 1) << "the probe's worksheet was closed";
        // Ends every engine before the next case attaches.
        engine::QuitAllInstances();
    }
}

TEST_F(PlanesTest, PointsOffTheGridOrTooFewAreMessages) {
    const std::string grid = WritePlaneGrid("m1.grd");
    SurferRef app = AttachSurfer();
    dir.write("off.dat", "1,1\r\n30,2\r\n");
    try {
        FindGridHeights(app, grid, dir.file("off.dat"), 2, dir.file("p0.dat"), dir.file("pz.dat"));
        ADD_FAILURE() << "no message";
    } catch (const UserError& e) {
        // The message must quote the point as "(30, 2)" and say that it is outside the grid.
        EXPECT_NE(std::string(e.what()).find("(30, 2)"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("outside the grid"), std::string::npos) << e.what();
    }
    // No heights file is written when a point fails.
    EXPECT_FALSE(std::filesystem::exists(dir.file("pz.dat")));
    // One point where two are asked for is also refused.
    dir.write("one.dat", "1,1\r\n");
    EXPECT_THROW(
        FindGridHeights(app, grid, dir.file("one.dat"), 2, dir.file("p0.dat"), dir.file("pz.dat")),
        UserError);
}

// The plane fit as a window runs it: the digitising prompt (the scripted user saves
// digit.dat), heights from the grid, a first-order regression over the grid's geometry,
// the formula from the clipboard (version 6) or the saved report (version 8), written
// as the plane formula file and read back.
TEST_F(PlanesTest, DigitiseFitAndFormulaFileInBothDialects) {
    // A plane with known coefficients, so the fitted formula can be checked against them.
    const Plane plane{0.125, -0.5, 4.0};
    const std::string grid = WritePlaneGrid("m1.grd", plane);
    const std::string folder = dir.str() + "/";
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        SurferRef app = AttachSurfer();
        ScriptedMsgBox box;
        // The scripted user answers the prompt by writing four points to digit.dat.
        box.Expect("Save as digit.dat in same directory as grid then press 'OK'.", MsgResult::OK,
                   "Digitise map",
                   [&] { dir.write("digit.dat", "1,1\r\n8.5,2\r\n4,7.25\r\n2.5,5\r\n"); });
        auto pts = GetDigitisedPoints("Use 'Digitise' to define points to fit plane.",
                                      DigitFileName(), folder, dir.file("m1pl.dat"), 3);
        ASSERT_TRUE(pts);
        // Heights are taken for as many points as the prompt returned.
        FindGridHeights(app, grid, dir.file("m1pl.dat"), static_cast<int>(pts->size()),
                        dir.file("m1pl0.dat"), dir.file("m1plz.dat"));
        if (version == 6) {
            std::vector<engine::Variant> args = {
                dir.file("m1plz.dat"),   0, 1, 2, 0.0, 10.0, 0.0, 8.0, 1.0, 1.0, 9, 11, 3,
                dir.file("m1plane.grd"), 1};
            // Resizing pads the list up to position 49 with default variants, so the four trailing
            // 1s sit at positions 50 to 53.
            args.resize(50);
            for (int i = 0; i < 4; ++i)
                args.emplace_back(1);
            app->v6("GridData", args);
        } else {
            // The named form asks for 11 columns and 9 rows over x 0 to 10 and y 0 to 8, with
            // every regression order capped at 1.
            app->v8("GridData", {{"DataFile", dir.file("m1plz.dat")},
                                 {"NumCols", 11},
                                 {"NumRows", 9},
                                 {"XMin", 0.0},
                                 {"XMax", 10.0},
                                 {"YMin", 0.0},
                                 {"YMax", 8.0},
                                 {"Algorithm", 7},
                                 {"ShowReport", true},
                                 {"OutGrid", dir.file("m1plane.grd")},
                                 {"RegrMaxXOrder", 1},
                                 {"RegrMaxYOrder", 1},
                                 {"RegrMaxTotalOrder", 1}});
        }
        // Version 6 gets the line from the clipboard and version 8 from the saved report, as the
        // checks below show.
        const std::string line = ReadPlaneReport(app, folder, dir.file("m1plane_report.txt"));
        WritePlaneFormulaFile(dir.file("m1planeform.txt"), line);
        const PlaneCoefs f = ReadPlaneFormulaFile(dir.file("m1planeform.txt"));
        // The heights lie exactly on the plane, so a first-order fit recovers its coefficients to
        // within 1e-9.
        EXPECT_NEAR(f.a, plane.a, 1e-9);
        EXPECT_NEAR(f.b, plane.b, 1e-9);
        EXPECT_NEAR(f.c, plane.c, 1e-9);
        if (version == 6) {
            EXPECT_EQ(line, QGuiApplication::clipboard()->text().toStdString());
        } else {
            EXPECT_TRUE(std::filesystem::exists(dir.file("m1plane_report.txt")));
            // The plot is the active document again, so the report and the worksheet opened by the
            // fit are closed.
            EXPECT_EQ(app->ActiveDocument()->Kind(), engine::DocKind::Plot)
                << "report and its worksheet closed";
        }
        engine::QuitAllInstances();
    }
}

// A slice along a digitised crest line: every vertex is a row, heights on the plane.
TEST_F(PlanesTest, SliceAlongADigitisedLine) {
    const Plane plane;
    const std::string grid = WritePlaneGrid("m1.grd", plane);
    // Three vertices of a crest line, read back and written out as a blanking line.
    dir.write("digit2.dat", "0.3,0.7\r\n4.125,3.5\r\n9.9,7.2\r\n");
    const auto line = ReadDigitPoints(dir.file("digit2.dat"));
    WriteBlankingLine(dir.file("m1_crp.bln"), line, 0, false);
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        SurferRef app = AttachSurfer();
        const std::string out = dir.file("m1_crsl" + std::to_string(version) + ".dat");
        if (version == 6)
            app->v6("GridSlice", {grid, dir.file("m1_crp.bln"), engine::Missing, out});
        else
            app->v8(
                "GridSlice",
                {{"InGrid", grid}, {"BlankFile", dir.file("m1_crp.bln")}, {"OutDataFile", out}});
        const auto rows = test::DataRows(out);
        // v counts the vertices found so far, in order. Rows in between may be added points along
        // the line.
        std::size_t v = 0;
        for (const auto& r : rows) {
            EXPECT_NEAR(r[2], plane(r[0], r[1]), 1e-9);
            // A vertex matches only with exactly equal x and y, and only after the vertices before
            // it have matched.
            if (v < line.size() && r[0] == line[v].x && r[1] == line[v].y) ++v;
        }
        EXPECT_EQ(v, line.size()) << "every vertex in order, with exactly its x and y";
        engine::QuitAllInstances();
    }
}

// A device in the plane formula file's place is refused naming it, not read without end.
TEST(PlaneFormula, ADeviceInTheFilesPlaceIsNamed) {
    // The unary plus turns each captureless lambda into a function pointer, so both share one type
    // in the list.
    for (auto read : {+[](const std::string& p) { ReadPlaneFormulaFile(p); },
                      +[](const std::string& p) { ReadPlaneSlopesFile(p); }}) {
        try {
            // /dev/zero yields zero bytes and never reaches an end of file. Both readers must
            // refuse it with the path in the message.
            read("/dev/zero");
            ADD_FAILURE() << "a device read as a formula";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find("/dev/zero"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace orv::test
