// The batch tools end to end, with the engine in process, in both dialects where both
// have the tool: compare, rezero, surface areas, extract, fix resolution, exact regrid,
// process, smoothing and curvature. The user's own files beside the grids stay as they
// were, and no intermediate file is left anywhere.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <functional>

#include "engine/automation/application.h"
#include "engine/automation/documents.h"
#include "engine/grid/gridfile.h"
#include "gridfns/gridops.h"
#include "gridfns_fixture.h"
#include "platform/core/events.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "support/scripted_msgbox.h"

namespace orv::test {
namespace {

using ZFn = std::function<double(double, double)>;

class SurfFnsTools : public SurfFnsTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurfFnsTest::SetUp();
        UseVersion(GetParam());
        w->chkPlotSurfer->setChecked(false);
    }
    void TearDown() override {
        NoScratchLeft();
        SurfFnsTest::TearDown();
    }
    bool V6() const { return GetParam() == 6; }
    // The files a tool that reads the grid's geometry leaves: under version 6 also the
    // volume report it read it from.
    std::set<std::string> WithReport(std::set<std::string> names) const {
        if (V6()) names.insert("volume.dat");
        return names;
    }

    // A grid of cols x rows nodes over [x0, x1] x [y0, y1]; `blank` marks blank nodes.
    void WriteGrid(const std::string& name, int cols, int rows, double x0, double x1, double y0,
                   double y1, const ZFn& z, const std::function<bool(int, int)>& blank = {}) const {
        engine::Grid g(cols, rows, x0, x1, y0, y1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                g.at(c, r) = blank && blank(c, r) ? engine::kBlank : z(g.X(c), g.Y(r));
        engine::WriteGridFile(dir.file(name), g, engine::GridFormat::DSAA);
    }
    engine::Grid Read(const std::string& name) const {
        return engine::ReadGridFile(dir.file(name));
    }
    // Lists files as "Add filename" does after a click on each.
    void List(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            Choose(n);
            w->cmdAddFilename->click();
        }
    }
    static void ExpectGeometry(const engine::Grid& g, int cols, int rows, double x0, double x1,
                               double y0, double y1) {
        EXPECT_EQ(g.nCols, cols);
        EXPECT_EQ(g.nRows, rows);
        EXPECT_NEAR(g.xMin, x0, 1e-9);
        EXPECT_NEAR(g.xMax, x1, 1e-9);
        EXPECT_NEAR(g.yMin, y0, 1e-9);
        EXPECT_NEAR(g.yMax, y1, 1e-9);
    }
    static int NonBlank(const engine::Grid& g) {
        int n = 0;
        for (double z : g.z)
            n += z < 1e37;
        return n;
    }
    // The user's own files that no tool may touch.
    void WriteUserFiles() const {
        dir.write("digit.dat", "1,1\r\n2,2\r\n");
        dir.write("X.txt", "0 0 1\r\n1 0 2\r\n0 1 3\r\n");
        dir.write("t10.grd", "a grid of the user's");
    }
    void ExpectUserFilesKept() const {
        EXPECT_EQ(dir.read("digit.dat"), "1,1\r\n2,2\r\n");
        EXPECT_EQ(dir.read("X.txt"), "0 0 1\r\n1 0 2\r\n0 1 3\r\n");
        EXPECT_EQ(dir.read("t10.grd"), "a grid of the user's");
    }
    // No file or folder of this process's steps in the temporary folder.
    static void NoScratchLeft() {
        const std::string ours = ScratchPrefix();
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            EXPECT_NE(e.path().filename().string().rfind(ours, 0), 0u) << e.path();
    }

    const ZFn plane = Plane{};
};

// ---- a bad grid in a list

// A list with a grid in the middle that no tool can read (a header promising 10 x 10
// nodes and no values): every operation treats the grids around it, sets it aside, and
// ends with a message and a status line naming it; nothing of it is written.
TEST_P(SurfFnsTools, EveryOperationSetsABadGridAsideAndGoesOn) {
    const char* bad = "DSAA\r\n10 10\r\n0 9\r\n0 9\r\n0 1\r\n";
    // A blanking outline around the whole grid, for the tools that blank.
    const char* outline = "5,0\r\n-1,-1\r\n15,-1\r\n15,13\r\n-1,13\r\n-1,-1\r\n";
    for (const char* g : {"a", "c", "a2", "b2", "c2"}) {
        WriteGrid(std::string(g) + ".grd", 15, 13, 0, 14, 0, 12, plane);
        dir.write(std::string(g) + "blnpts.bln", outline);
    }
    dir.write("b_half.grd", bad);
    dir.write("b_halfblnpts.bln", outline);
    w->txtRegridDelChar->setText("0");
    w->chkBlankUseBlnFile->setChecked(true);
    w->txtBlankDelChar->setText("0");
    w->txtExactNoRC->setText("20");

    auto maps = [this] {  // on every page
        std::size_t n = 0;
        for (const auto& d : w->SurferApp->AllDocuments())
            if (const auto doc = std::dynamic_pointer_cast<engine::PlotDocument>(d))
                n += doc->Page().Maps().size();
        return n;
    };
    struct Case {
        const char* caption;
        const char* done;
        bool pairs;
        std::function<void()> run;
        bool v8Only = false;
    };
    const Case cases[] = {
        {"Blank", "blanked", false, [&] { w->cmdBlank->click(); }},
        {"Extract", "extracted", false,
         [&] {
             w->chkRedRow->setChecked(true);
             w->cmdExtract->click();
         }},
        {"Fix resolution", "regridded", false, [&] { w->cmdFixResolution->click(); }},
        {"Regrid", "regridded", false, [&] { w->cmdRegridExactResol->click(); }},
        {"Process", "processed", false,
         [&] {
             if (V6()) {
                 w->optTerrain->setChecked(true);
                 w->cmbProcess->setCurrentText("Terrain slope");
             } else {
                 w->optMirror->setChecked(true);
                 w->optMirrorX->setChecked(true);
             }
             w->cmdProcess->click();
         }},
        {"Smooth", "smoothed", false,
         [&] {
             if (V6()) w->optDefFilter->setChecked(true);
             w->cmdSmooth->click();
         }},
        {"Compare", "compared", true, [&] { w->cmdCompareGrids->click(); }},
        {"Rezero", "rezeroed", false, [&] { w->cmdReZero->click(); }},
        {"SA and Vol", "measured", false, [&] { w->cmdSAVol->click(); }, true},
        {"Plot grid", "plotted", false, [&] { w->cmdPlotGrid->click(); }},
    };
    auto allFiles = [this] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file())
                names.insert(std::filesystem::relative(e.path(), dir.path()).generic_string());
        return names;
    };
    for (const Case& c : cases) {
        if (c.v8Only && V6()) continue;
        SCOPED_TRACE(c.caption);
        if (c.pairs)
            List({"a.grd", "a2.grd", "b_half.grd", "b2.grd", "c.grd", "c2.grd"});
        else
            List({"a.grd", "b_half.grd", "c.grd"});
        const std::set<std::string> before = allFiles();
        const std::size_t mapsBefore = w->SurferApp ? maps() : 0;
        const std::string items = c.pairs ? "pairs" : "grids";
        ScriptedMsgBox box;
        box.Expect(std::string("Not ") + c.done + ": 1 of 3 " + items + ".", MsgResult::OK,
                   c.caption);
        c.run();
        EXPECT_EQ(box.Pending(), 0u);
        ASSERT_FALSE(box.Shown().empty());
        // The reason is the engine's, naming the grid.
        EXPECT_NE(box.Shown().back().text.find(dir.file("b_half.grd") + ":\r\n"),
                  std::string::npos)
            << box.Shown().back().text;
        EXPECT_EQ(Str(w->stepStatus->Text()), std::string(c.caption) + ": 2 of 3 " + items +
                                                  " " + c.done + "; not " + c.done +
                                                  ": b_half.grd.");
        // The grids after the bad one were treated, and nothing of the bad one was written.
        std::set<std::string> made;
        for (const std::string& n : allFiles())
            if (!before.count(n)) made.insert(n);
        bool ofA = false, ofC = false;
        for (const std::string& n : made) {
            const std::string name = std::filesystem::path(n).filename().string();
            EXPECT_EQ(name.find("b_half"), std::string::npos) << n;
            ofA = ofA || name[0] == 'a';
            ofC = ofC || name[0] == 'c';
        }
        if (c.caption == std::string("Plot grid")) {
            EXPECT_EQ(maps() - mapsBefore, 2u);
        } else if (c.caption == std::string("SA and Vol")) {
            const std::string table = dir.read("00SAallresults.csv");
            EXPECT_NE(table.find("\r\n\"a\","), std::string::npos) << table;
            EXPECT_NE(table.find("\r\n\"c\","), std::string::npos) << table;
            EXPECT_EQ(table.find("b_half"), std::string::npos) << table;
        } else {
            EXPECT_TRUE(ofA && ofC) << made.size() << " files made";
        }
        w->cmdClearFilenames->click();
    }
}

// A run that got through says so, naming what it wrote (each file once, however often a
// table of the run was rewritten), or how many grids it plotted.
TEST_P(SurfFnsTools, ARunThatGotThroughSaysWhatItWrote) {
    for (const char* g : {"a.grd", "c.grd"})
        WriteGrid(g, 15, 13, 0, 14, 0, 12, plane);
    struct Case {
        const char* caption;
        std::function<void()> run;
        std::string line;
        bool v8Only = false;
    };
    const std::string report = V6() ? dir.file("volume.dat") + ", " : "";
    const Case cases[] = {
        {"SA and Vol", [&] { w->cmdSAVol->click(); },
         "Done: " + dir.file("00SAallresults.csv") + ".", true},
        {"Rezero", [&] { w->cmdReZero->click(); },
         "Done: " + report + dir.file("arz.grd") + ", " + dir.file("crz.grd") + "."},
        {"Plot grid", [&] { w->cmdPlotGrid->click(); }, "Done: 2 grids plotted."},
    };
    for (const Case& c : cases) {
        if (c.v8Only && V6()) continue;
        SCOPED_TRACE(c.caption);
        List({"a.grd", "c.grd"});
        c.run();
        EXPECT_EQ(Str(w->stepStatus->Text()), c.line);
        w->cmdClearFilenames->click();
    }
}

// ---- compare

TEST_P(SurfFnsTools, CompareTakesPairsAndNamesTheUnpairedGrid) {
    const ZFn low = [](double x, double) { return x - 3; };  // below the plane for x < ~6
    for (const char* n : {"A.grd", "C.grd"})
        WriteGrid(n, 11, 9, 0, 10, 0, 8, plane);
    for (const char* n : {"B.grd", "D.grd", "E.grd"})
        WriteGrid(n, 11, 9, 0, 10, 0, 8, low);
    List({"A.grd", "B.grd", "C.grd", "D.grd", "E.grd"});
    ScriptedMsgBox box;
    box.Expect("The last grid listed, " + dir.file("E.grd") + ", has no partner", MsgResult::OK,
               "Compare");
    w->cmdCompareGrids->click();
    EXPECT_EQ(box.Pending(), 0u);
    for (const char* n : {"A_top+plane.grd", "C_top+plane.grd"}) {
        const engine::Grid g = Read(n);
        for (int c = 0; c <= 10; c += 5)
            for (int r = 0; r <= 8; r += 4)
                EXPECT_NEAR(g.at(c, r), std::max(plane(c, r), low(c, r)), 1e-6) << n;
    }
    EXPECT_FALSE(IsPlainFile(dir.file("E_top+plane.grd")));
    EXPECT_EQ(w->FileList.FileCount(), 0);
    EXPECT_EQ(w->MapIndex(), 7);

    // Minimum and a tag of the user's.
    w->optCompareMin->setChecked(true);
    w->txtCompGridOutGridText->setText("_low");
    List({"A.grd", "B.grd"});
    w->cmdCompareGrids->click();
    EXPECT_NEAR(Read("A_low.grd").at(10, 0), std::min(plane(10, 0), low(10, 0)), 1e-6);
    EXPECT_NEAR(Read("A_low.grd").at(0, 8), std::min(plane(0, 8), low(0, 8)), 1e-6);

    // One grid: nothing to compare, no message, the list kept.
    List({"A.grd"});
    w->cmdCompareGrids->click();
    EXPECT_EQ(w->FileList.FileCount(), 1);
}

// ---- rezero

TEST_P(SurfFnsTools, RezeroMovesTheLowestCornerAndHeightToZero) {
    // x 10 to 20, y 5 to 8, heights -2 to 3.
    WriteGrid("G.grd", 11, 4, 10, 20, 5, 8, [](double x, double) { return -2 + 0.5 * (x - 10); });
    WriteGrid("H.grd", 11, 9, 0, 10, 0, 8, plane);
    List({"G.grd", "H.grd"});
    w->cmdReZero->click();
    const engine::Grid g = Read("Grz.grd");
    ExpectGeometry(g, 11, 4, 0, 10, 0, 3);
    EXPECT_NEAR(g.at(0, 0), 0, 1e-6);
    EXPECT_NEAR(g.at(10, 3), 5, 1e-6);
    const engine::Grid h = Read("Hrz.grd");
    ExpectGeometry(h, 11, 9, 0, 10, 0, 8);
    EXPECT_NEAR(*std::min_element(h.z.begin(), h.z.end()), 0, 1e-6);
    EXPECT_EQ(Files(), WithReport({"G.grd", "H.grd", "Grz.grd", "Hrz.grd"}));
    EXPECT_EQ(w->FileList.FileCount(), 0);
}

// ---- surface areas

TEST_P(SurfFnsTools, SurfaceAreaTableHoldsTheEngineFiguresOrIsRefusedInVersion6) {
    WriteGrid("P.grd", 11, 9, 0, 10, 0, 8, [](double x, double y) { return x - 4 + 0 * y; });
    WriteGrid("Q.grd", 11, 9, 0, 10, 0, 8, plane, [](int c, int r) { return c < 2 && r < 3; });
    List({"P.grd", "Q.grd"});
    ScriptedMsgBox box;
    if (V6()) {
        box.Expect("This function is not available in Surfer v6.");
        w->cmdSAVol->click();
        EXPECT_FALSE(IsPlainFile(dir.file("00SAallresults.csv")));
        EXPECT_EQ(w->FileList.FileCount(), 2);
        return;
    }
    dir.write("00SAallresults.csv", "an older table");
    w->cmdSAVol->click();
    std::string want = SATableHeader();
    for (const char* n : {"P", "Q"}) {
        auto r = engine::DoubleArray::List(11);
        Surfer().app->v8(
            "GridVolume",
            {{"Upper", dir.file(std::string(n) + ".grd")}, {"Lower", 0}, {"pResults", r}});
        want += SATableRow(n, r->values);
    }
    EXPECT_EQ(dir.read("00SAallresults.csv"), want);
    // P: half of the area lies above 0, Q: 6 blank nodes' cells are blanked area.
    EXPECT_NE(want.find("\"P\",48,32,"), std::string::npos) << want;
    EXPECT_EQ(w->FileList.FileCount(), 0);
}

// ---- extract

TEST_P(SurfFnsTools, ExtractToTheUnblankedAreaKeepsTheUsersDigitFile) {
    WriteUserFiles();
    // Unblanked in columns 5 to 7 and rows 4 to 6 (from 1).
    const auto island = [](int c, int r) { return c < 4 || c > 6 || r < 3 || r > 5; };
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane, island);
    WriteGrid("Z.grd", 11, 9, 0, 10, 0, 8, plane, [](int, int) { return true; });
    WriteGrid("Y.grd", 11, 9, 0, 10, 0, 8, plane, island);
    w->chkRedArea->setChecked(true);
    List({"X.grd", "Z.grd", "Y.grd"});
    ScriptedMsgBox box;
    box.Expect("The grid has no unblanked node: Z was not extracted.", MsgResult::OK, "Extract");
    w->cmdExtract->click();
    EXPECT_EQ(box.Pending(), 0u);
    // Three nodes beyond the island, cut at the grid's rows.
    ExpectGeometry(Read("Xem.grd"), 9, 9, 1, 9, 0, 8);
    ExpectGeometry(Read("Yem.grd"), 9, 9, 1, 9, 0, 8);
    ExpectUserFilesKept();

    // With every second row and column.
    w->chkRedRow->setChecked(true);
    List({"X.grd"});
    w->cmdExtract->click();
    ExpectGeometry(Read("Xemrf2.grd"), 5, 5, 1, 9, 0, 8);
    ExpectUserFilesKept();
    EXPECT_EQ(Files(), WithReport({"digit.dat", "X.txt", "t10.grd", "X.grd", "Y.grd", "Z.grd",
                                   "Xem.grd", "Yem.grd", "Xemrf2.grd"}));
}

TEST_P(SurfFnsTools, ExtractADigitisedBox) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    WriteGrid("W.grd", 11, 9, 0, 10, 0, 8, plane);
    w->chkRedArea->setChecked(true);
    w->optRedAreaDig->setChecked(true);
    auto prompt = [&](ScriptedMsgBox& box, const char* base, const std::string& points) {
        box.Expect(std::string("Use 'Digitise' to digitise bottom left and top right of area in ") +
                       base + " to keep.",
                   MsgResult::OK, "Digitise map",
                   [this, points] { dir.write("digit.dat", points); });
    };
    {
        // Corners on nodes: the first corner's column and row are left out. The second
        // grid's corners lie off the grid: a message, and the run goes on.
        List({"X.grd", "W.grd"});
        ScriptedMsgBox box;
        prompt(box, "X", "2,2\r\n6,5\r\n");
        prompt(box, "W", "20,20\r\n30,30\r\n");
        box.Expect("The digitised corners lie off the grid", MsgResult::OK, "Extract");
        w->cmdExtract->click();
        EXPECT_EQ(box.Pending(), 0u);
        ExpectGeometry(Read("Xed.grd"), 4, 3, 3, 6, 3, 5);
        EXPECT_NEAR(Read("Xed.grd").at(0, 0), plane(3, 3), 1e-6);
        EXPECT_EQ(dir.read("Xextpts.dat"), "2,2\r\n6,5\r\n");
        EXPECT_FALSE(IsPlainFile(dir.file("Wed.grd")));
        EXPECT_EQ(w->FileList.FileCount(), 0);
    }
    {
        // Corners in the wrong order: the run ends, the list kept.
        List({"X.grd"});
        ScriptedMsgBox box;
        prompt(box, "X", "6,5\r\n2,2\r\n");
        box.Expect("Points invalid - redigitise points.");
        w->cmdExtract->click();
        EXPECT_EQ(w->FileList.FileCount(), 1);
        w->cmdClearFilenames->click();
    }
}

TEST_P(SurfFnsTools, ThePointerIsBusyAgainAfterAMessageTheRunGoesOnFrom) {
    for (const char* g : {"W.grd", "V.grd", "X.grd"})
        WriteGrid(g, 11, 9, 0, 10, 0, 8, plane);
    w->chkRedArea->setChecked(true);
    w->optRedAreaDig->setChecked(true);
    std::vector<int> depth;  // the busy pointer's depth at each digitising prompt
    auto prompt = [&](ScriptedMsgBox& box, const char* base, const std::string& points) {
        box.Expect(std::string("Use 'Digitise' to digitise bottom left and top right of area in ") +
                       base + " to keep.",
                   MsgResult::OK, "Digitise map", [this, points, &depth] {
                       depth.push_back(BusyCursorDepth());
                       dir.write("digit.dat", points);
                   });
    };
    List({"W.grd", "V.grd", "X.grd"});
    ScriptedMsgBox box;
    prompt(box, "W", "20,20\r\n30,30\r\n");
    box.Expect("The digitised corners lie off the grid", MsgResult::OK, "Extract");
    prompt(box, "V", "-1,-1\r\n20,20\r\n");
    box.Expect("Grid extraction for V not required");
    prompt(box, "X", "2,2\r\n6,5\r\n");
    w->cmdExtract->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(depth, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(IsPlainFile(dir.file("Xed.grd")));
}

TEST_P(SurfFnsTools, ExtractRefusalsAndNothingToCut) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    ScriptedMsgBox box;
    // Neither box ticked: nothing happens.
    Choose("X.grd");
    w->cmdExtract->click();
    EXPECT_EQ(w->FileList.FileCount(), 0);

    w->chkRedRow->setChecked(true);
    struct Case {
        QRadioButton* option;
        QLineEdit* box;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {w->optRedRowFactor, w->txtRedRowFactor, "0", "\"Factor\" must be a whole number"},
        {w->optRedRowFactor, w->txtRedRowFactor, "-2", "\"Factor\" must be a whole number"},
        {w->optRedRowMax, w->txtRedRowMax, "0", "\"Max no.\" must be a number of at least 1"},
        {w->optRedRowMax, w->txtRedRowMax, "1e-12", "\"Max no.\" must be a number of at least 1"},
        {w->optRedRowFactor, w->txtRedRowFactor, "1", "Grid extraction for X not required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        c.option->setChecked(true);
        c.box->setText(c.text);
        List({"X.grd"});
        box.Expect(c.message);
        w->cmdExtract->click();
        EXPECT_EQ(box.Pending(), 0u);
        w->cmdClearFilenames->click();
    }
    EXPECT_EQ(Files(), WithReport({"X.grd"}));
}

// ---- fix resolution

TEST_P(SurfFnsTools, FixResolutionRoundsTheGeometryAndKeepsTheHeights) {
    // A geometry already at 3 decimals: the nodes stay and so do their heights; the blank
    // node is filled by the gridding.
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane, [](int c, int r) { return c == 5 && r == 4; });
    // Origin and spacing a little off: rounded to 3 decimals.
    WriteGrid("V.grd", 11, 9, -0.0004, -0.0004 + 10 * 1.0001, 0.0123, 0.0123 + 8 * 0.4999, plane);
    w->chkClearFilenames->setChecked(false);
    List({"X.grd", "V.grd"});
    w->cmdFixResolution->click();
    const engine::Grid in = Read("X.grd");
    const engine::Grid out = Read("Xfixres.grd");
    ExpectGeometry(out, 11, 9, 0, 10, 0, 8);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 11; ++c)
            if (in.at(c, r) < 1e37) {
                EXPECT_NEAR(out.at(c, r), in.at(c, r), 1e-6) << c << "," << r;
            }
    EXPECT_LT(out.at(5, 4), 1e37);
    ExpectGeometry(Read("Vfixres.grd"), 11, 9, 0, 10, 0.012, 0.012 + 8 * 0.5);
    // The list stays when "Clear filenames after fn" is not ticked; no scratch beside it.
    EXPECT_EQ(w->FileList.FileCount(), 2);
    EXPECT_EQ(Files(), WithReport({"X.grd", "V.grd", "Xfixres.grd", "Vfixres.grd"}));
}

// ---- regrid at exact resolution

TEST_P(SurfFnsTools, ExactRegridWritesItsThreeFoldersAndKeepsTheUsersFiles) {
    WriteUserFiles();
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    dir.write("Xblnpts.bln", "5,0\r\n1,1\r\n9,1\r\n9,7\r\n1,7\r\n1,1\r\n");
    w->txtRegridDelChar->setText("0");
    w->txtExactNoRC->setText("11");
    List({"X.grd"});
    w->cmdRegridExactResol->click();

    const engine::Grid g = Read("11_grd/X11.grd");
    ExpectGeometry(g, 11, 8, 0, 10, 0, 7);  // the short side ends a spacing short
    EXPECT_NEAR(g.at(3, 2), plane(3, 2), 0.05);
    const engine::Grid b = Read("11b_grd/X11b.grd");
    ExpectGeometry(b, 11, 8, 0, 10, 0, 7);
    EXPECT_TRUE(BlankAt(b, 0, 0));
    EXPECT_FALSE(BlankAt(b, 5, 4));
    EXPECT_EQ(NonBlank(b), 9 * 7);
    // The blanked grid's points, blank nodes left out.
    const std::string pts = dir.read("11b_dat/X11b.dat");
    EXPECT_EQ(static_cast<int>(std::count(pts.begin(), pts.end(), '\n')), 9 * 7);
    EXPECT_EQ(pts.find("E+38"), std::string::npos);
    ExpectUserFilesKept();
    EXPECT_EQ(Files(), (std::set<std::string>{"digit.dat", "X.txt", "t10.grd", "X.grd",
                                              "Xblnpts.bln", "11_grd", "11b_grd", "11b_dat"}));
    EXPECT_EQ(w->FileList.FileCount(), 0);
}

TEST_P(SurfFnsTools, ExactRegridOfSingleTeethAndOfScannerText) {
    WriteGrid("Xb-sm1b.grd", 11, 9, 0, 10, 0, 8, plane);
    // The tooth's outline (found with one character cut) and the row's outline.
    dir.write("Xb-sm1blnpts.bln", "5,0\r\n1,1\r\n9,1\r\n9,7\r\n1,7\r\n1,1\r\n");
    dir.write("Xblnpts.bln", "5,0\r\n-1,-1\r\n5,-1\r\n5,9\r\n-1,9\r\n-1,-1\r\n");
    w->chkRegridIndivTeeth->setChecked(true);
    w->optExactNoC->setChecked(true);
    w->txtExactNoRC->setText("6");
    List({"Xb-sm1b.grd"});
    w->cmdRegridExactResol->click();
    const engine::Grid b = Read("6b_grd/Xb-sm1b6b.grd");
    ExpectGeometry(b, 6, 4, 0, 10, 0, 6);  // spacing 2
    EXPECT_FALSE(BlankAt(b, 4, 4));
    EXPECT_TRUE(BlankAt(b, 6, 4));  // outside the row's outline
    EXPECT_TRUE(BlankAt(b, 0, 0));  // outside the tooth's

    // Scanner text: the listed file is the point file, and stays.
    dir.write("S.txt", "0,0,1\r\n4,0,2\r\n0,2,3\r\n4,2,4\r\n2,1,2.5\r\n");
    dir.write("Sblnpts.bln", "5,0\r\n-1,-1\r\n5,-1\r\n5,3\r\n-1,3\r\n-1,-1\r\n");
    w->chkRegridIndivTeeth->setChecked(false);
    w->optRegridTxt->setChecked(true);
    w->optExactNoRC->setChecked(true);
    w->txtExactNoRC->setText("5");
    List({"S.txt"});
    w->cmdRegridExactResol->click();
    ExpectGeometry(Read("5b_grd/S5b.grd"), 5, 2, 0, 4, 0, 1);
    EXPECT_EQ(dir.read("S.txt"), "0,0,1\r\n4,0,2\r\n0,2,3\r\n4,2,4\r\n2,1,2.5\r\n");
    // "Exact no." as typed: a blank before the digits reaches the names.
    ScriptedMsgBox box;  // none expected
    w->txtExactNoRC->setText(" 5");
    List({"S.txt"});
    w->cmdRegridExactResol->click();
    ExpectGeometry(Read(" 5b_grd/S 5b.grd"), 5, 2, 0, 4, 0, 1);
}

TEST_P(SurfFnsTools, ExactRegridRefusals) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    ScriptedMsgBox box;
    for (const char* text : {"1", "0.4", "x11", "", "1/1"}) {
        SCOPED_TRACE(text);
        w->txtExactNoRC->setText(text);
        List({"X.grd"});
        box.Expect("\"Exact no.\" must be a number from 2 to 999999", MsgResult::OK, "Regrid");
        w->cmdRegridExactResol->click();
        EXPECT_EQ(w->FileList.FileCount(), 1);  // refused before any file: the list stays
        w->cmdClearFilenames->click();
    }
    // More characters to cut than the name has.
    w->txtExactNoRC->setText("11");
    w->txtRegridDelChar->setText("2");
    List({"X.grd"});
    box.Expect("\"Del from grd fname\" is 2, more characters than the name X (file no. 1) has.",
               MsgResult::OK, "Regrid");
    w->cmdRegridExactResol->click();
    EXPECT_EQ(w->FileList.FileCount(), 1);
    w->cmdClearFilenames->click();
    // No blanking file (X has no Xblnpts.bln; one character cut leaves "blnpts.bln").
    w->txtRegridDelChar->setText("1");
    List({"X.grd"});
    box.Expect("Check that blanking file (file no. 1) is in correct directory.");
    w->cmdRegridExactResol->click();
    EXPECT_EQ(w->FileList.FileCount(), 0);
    EXPECT_EQ(Files(), (std::set<std::string>{"X.grd"}));
}

// ---- process

TEST_P(SurfFnsTools, SlopeTableOfAPlaneTiltedThirtyDegrees) {
    const double t = std::tan(30 * 3.14159265358979 / 180);
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, [t](double x, double) { return t * x; });
    w->optTerrain->setChecked(true);
    List({"X.grd"});
    w->cmdProcess->click();
    const engine::Grid s = Read("Xts.grd");
    const int n = NonBlank(s);
    EXPECT_GT(n, 0);
    const std::string table = dir.read("Xtsresults.csv");
    EXPECT_EQ(
        table.substr(0, table.find("\"Mean Slope\"")),
        "\"Bin\",\"Frequency\"\r\n\"0\",\"0\"\r\n\"11.25\",\"0\"\r\n\"22.5\",\"0\"\r\n"
        "\"33.75\",\"" +
            std::to_string(n) +
            "\"\r\n\"45\",\"0\"\r\n\"56.25\",\"0\"\r\n\"67.5\",\"0\"\r\n\"78.75\",\"0\"\r\n\r\n");
    const std::string summary = table.substr(table.find("\"Mean Slope\",\"SD Slope\"\r\n\"") + 26);
    EXPECT_NEAR(Val(summary), 30, 1e-3);
    EXPECT_EQ(Files(), (std::set<std::string>{"X.grd", "Xts.grd", "Xtsresults.csv"}));
}

TEST_P(SurfFnsTools, AspectNamesAndBlocks) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);  // slope about 29 degrees
    w->optTerrain->setChecked(true);
    w->cmbProcess->setCurrentText("Terrain aspect");
    List({"X.grd"});
    w->cmdProcess->click();
    const std::string name = V6() ? "Xta" : "Xta10";
    EXPECT_TRUE(IsPlainFile(dir.file(name + ".grd")));
    const std::string table = dir.read(name + "results.csv");
    std::size_t blocks = 0;
    for (std::size_t at = 0; (at = table.find("\"Bin\",\"Frequency\"", at)) != std::string::npos;
         ++at)
        ++blocks;
    EXPECT_EQ(blocks, 4u);
    EXPECT_EQ(table.find("Mean"), std::string::npos);
}

TEST_P(SurfFnsTools, ProcessRefusals) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    ScriptedMsgBox box;
    w->optTerrain->setChecked(true);
    w->cmbProcess->setCurrentIndex(-1);
    List({"X.grd"});
    box.Expect("Choose processing procedure.", MsgResult::OK, "Process");
    w->cmdProcess->click();
    EXPECT_EQ(w->FileList.FileCount(), 1);
    if (V6()) {
        w->optMirror->setChecked(true);
        box.Expect("This function is not available in Surfer v6.");
        w->cmdProcess->click();
        EXPECT_EQ(w->FileList.FileCount(), 1);
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"X.grd"}));
}

// Mirror, rotate, invert and mould are version-8 tools.
class SurfFnsTools8 : public SurfFnsTools {};

TEST_P(SurfFnsTools8, MirrorRotateInvertAndMould) {
    const ZFn bowl = [](double x, double y) { return 1 + 0.02 * (x - 3) * (x - 3) + 0.1 * y; };
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, bowl);
    const engine::Grid in = Read("X.grd");
    auto run = [&](QRadioButton* option, QRadioButton* sub, const char* grid) {
        option->setChecked(true);
        if (sub) sub->setChecked(true);
        List({grid});
        w->cmdProcess->click();
    };
    run(w->optMirror, w->optMirrorX, "X.grd");
    run(w->optMirror, w->optMirrorX, "Xmx.grd");
    const engine::Grid twice = Read("Xmxmx.grd");
    ExpectGeometry(twice, 11, 9, 0, 10, 0, 8);
    for (std::size_t k = 0; k < in.z.size(); ++k)
        EXPECT_NEAR(twice.z[k], in.z[k], 1e-9);
    EXPECT_NEAR(Read("Xmx.grd").at(10, 0), in.at(0, 0), 1e-9);

    run(w->optMirror, w->optMirrorY, "X.grd");
    EXPECT_NEAR(Read("Xmy.grd").at(0, 8), in.at(0, 0), 1e-9);

    // Heights turned within their range: the lowest node becomes the highest.
    run(w->optMirror, w->optMirrorZ, "X.grd");
    const engine::Grid mz = Read("Xmz.grd");
    const double lo = *std::min_element(in.z.begin(), in.z.end());
    const double hi = *std::max_element(in.z.begin(), in.z.end());
    EXPECT_NEAR(mz.at(3, 0), hi, 1e-9);
    EXPECT_NEAR(*std::min_element(mz.z.begin(), mz.z.end()), lo, 1e-9);

    run(w->optRotate, w->optRotate90, "X.grd");
    const engine::Grid r90 = Read("Xr90.grd");
    EXPECT_EQ(r90.nCols, 9);
    EXPECT_EQ(r90.nRows, 11);
    run(w->optRotate, w->optRotate180, "X.grd");
    EXPECT_NEAR(Read("Xr180.grd").at(10, 8), in.at(0, 0), 1e-9);
    run(w->optRotate, w->optRotate270, "X.grd");
    EXPECT_EQ(Read("Xr270.grd").nCols, 9);

    run(w->optInverse, nullptr, "X.grd");
    EXPECT_NEAR(Read("Xinv.grd").at(4, 2), 1 / in.at(4, 2), 1e-9);

    // Mould: upside down within the range, then mirrored in x; its intermediate grid
    // is not left beside the input.
    run(w->optMouldRotate, nullptr, "X.grd");
    EXPECT_NEAR(Read("Xmr.grd").at(10 - 3, 0), hi, 1e-9);
    EXPECT_FALSE(IsPlainFile(dir.file("Xtemp.grd")));
    EXPECT_EQ(Files(),
              (std::set<std::string>{"X.grd", "Xmx.grd", "Xmxmx.grd", "Xmy.grd", "Xmz.grd",
                                     "Xr90.grd", "Xr180.grd", "Xr270.grd", "Xinv.grd", "Xmr.grd"}));
}

// ---- smoothing and curvature

TEST_P(SurfFnsTools, SmoothingNamesAndRefusals) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    ScriptedMsgBox box;
    if (V6()) {
        // Only the own kernel; one pass whatever "No. times" says.
        List({"X.grd"});
        box.Expect("Must only use 'Define filter' option with Surfer v6.", MsgResult::OK, "Filter");
        w->cmdSmooth->click();
        EXPECT_EQ(w->FileList.FileCount(), 1);
        w->optDefFilter->setChecked(true);
        w->txtNoTimes->setText("3");
        w->cmdSmooth->click();
        EXPECT_EQ(w->SmoothTag, "3sm");
        EXPECT_NEAR(Read("X3sm.grd").at(5, 4), plane(5, 4), 1e-6);
    } else {
        List({"X.grd"});
        w->cmdSmooth->click();  // "Moving average (nxn)" as the window opens
        EXPECT_NEAR(Read("X_fa3.grd").at(5, 4), plane(5, 4), 1e-6);
        w->cmbPDFilter->setCurrentText("Gaussian (3x3)");
        w->txtNoTimes->setText("2");
        List({"X.grd"});
        w->cmdSmooth->click();
        EXPECT_TRUE(IsPlainFile(dir.file("X_glp3x2.grd")));
        w->optDefFilter->setChecked(true);
        w->txtNoTimes->setText("1");
        List({"X.grd"});
        w->cmdSmooth->click();
        EXPECT_TRUE(IsPlainFile(dir.file("X_fwa3,3.grd")));
        w->optPDFilter->setChecked(true);
        w->cmbPDFilter->setCurrentIndex(-1);
        List({"X.grd"});
        box.Expect("Choose filter.", MsgResult::OK, "Filter");
        w->cmdSmooth->click();
        EXPECT_EQ(w->FileList.FileCount(), 1);
        w->optDefFilter->setChecked(true);
    }
    w->txtFilterSize->setText("4");
    box.Expect("Filter size must be odd number.", MsgResult::OK, "Filter");
    w->cmdSmooth->click();
    EXPECT_EQ(w->FileList.FileCount(), 1);
    // Beyond the largest filter: refused before the own kernel is built.
    w->txtFilterSize->setText("2001");
    box.Expect("\"Filter size (n)\" must be an odd number from 1 to 1001; it is \"2001\".",
               MsgResult::OK, "Filter");
    w->cmdSmooth->click();
    EXPECT_EQ(w->FileList.FileCount(), 1);
    // With no file listed or chosen the options are checked all the same, after the
    // refused add.
    w->cmdClearFilenames->click();
    Choose("*.grd");
    w->txtFilterSize->setText("4");
    box.Expect("Choose grid filename", MsgResult::OK, "Filename");
    box.Expect("Filter size must be odd number.", MsgResult::OK, "Filter");
    w->cmdSmooth->click();
    EXPECT_EQ(box.Pending(), 0u);
}

TEST_P(SurfFnsTools, CurvaturePresetsFollowTheBox) {
    // The lists as the window opens.
    EXPECT_EQ(Str(w->cmbPDFilter->currentText()), "Moving average (nxn)");
    EXPECT_EQ(Str(w->cmbProcess->currentText()), "Terrain slope");
    w->txtFilterSize->setText("7");
    w->chkCurvature->click();
    EXPECT_EQ(Str(w->txtFilterSize->text()), "9");
    EXPECT_EQ(Str(w->txtWeight->text()), "4");
    EXPECT_EQ(Str(w->txtNoTimes->text()), "3");
    EXPECT_TRUE(w->optDefFilter->isChecked());
    w->chkCurvature->click();
    EXPECT_EQ(Str(w->txtFilterSize->text()), "3");
    EXPECT_EQ(Str(w->txtWeight->text()), "3");
    EXPECT_EQ(Str(w->txtNoTimes->text()), "1");
    EXPECT_TRUE(w->optPDFilter->isChecked());
}

TEST_P(SurfFnsTools, CurvatureIsTheLargestDirectionalCurvatureAndLeavesOnlyItsResult) {
    WriteUserFiles();
    const ZFn saddle = [](double x, double y) {
        return 0.1 * (x - 5) * (x - 5) - 0.05 * (y - 4) * (y - 4) + 0.02 * x * y;
    };
    WriteGrid("X.grd", 15, 13, 0, 14, 0, 12, saddle);
    // Files of the user's under the names the directional grids and maxima would get
    // beside the grid.
    const std::string S = V6() ? "X9sm" : "X_fwa9,4x3";
    for (const std::string& n : {S + "0.grd", S + "18.grd", S + "m0.grd", S + "m17.grd"})
        dir.write(n, "the user's");
    w->chkCurvature->click();
    List({"X.grd"});
    w->cmdSmooth->click();

    const std::string smoothed = dir.file(S + ".grd");
    const engine::Grid curv = Read(S + "_curv10.grd");
    // The largest of the 19 directions, each asked of the engine here.
    TempDir mine;
    std::vector<double> want(curv.z.size(), -1e300);
    for (int a = 0; a <= 18; ++a) {
        const std::string out = mine.file(std::to_string(a) + ".grd");
        Surfer().app->v8(
            "GridCalculus",
            {{"InGrid", smoothed}, {"Operation", 3}, {"Param1", a * 10}, {"OutGrid", out}});
        const engine::Grid d = engine::ReadGridFile(out);
        for (std::size_t k = 0; k < want.size(); ++k)
            want[k] =
                d.z[k] >= 1e37 || want[k] >= 1e37 ? engine::kBlank : std::max(want[k], d.z[k]);
    }
    int compared = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(curv.z[k] >= 1e37, want[k] >= 1e37) << k;
        if (curv.z[k] < 1e37 && want[k] < 1e37) {
            EXPECT_NEAR(curv.z[k], want[k], 1e-5) << k;
            ++compared;
        }
    }
    EXPECT_GT(compared, 20);
    // The result holds the very bytes the engine's "C=A" of it writes.
    Surfer().app->v8("GridMath", {{"Function", "C=A"},
                                  {"InGridA", dir.file(S + "_curv10.grd")},
                                  {"OutGridC", mine.file("copy.grd")}});
    EXPECT_EQ(dir.read(S + "_curv10.grd"), mine.read("copy.grd"));
    ExpectUserFilesKept();
    for (const std::string& n : {S + "0.grd", S + "18.grd", S + "m0.grd", S + "m17.grd"})
        EXPECT_EQ(dir.read(n), "the user's");
    EXPECT_EQ(Files().size(), 3u + 1 + 4 + 2);  // user's, X, the four above, the outputs
}

TEST_P(SurfFnsTools, AFailingCurvatureStepNamesTheGridAndLeavesNoScratch) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    const std::string S = V6() ? "X3sm" : "X_fa3";
    if (V6()) w->optDefFilter->setChecked(true);
    // A folder under the result's name: the last copy cannot be written.
    std::filesystem::create_directory(dir.file(S + "_curv10.grd"));
    w->chkCurvature->setChecked(true);  // no presets: n 3
    List({"X.grd"});
    ScriptedMsgBox box;
    box.Expect("The curvature grid " + dir.file(S + "_curv10.grd") + " cannot be written");
    w->cmdSmooth->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_TRUE(IsPlainFile(dir.file(S + ".grd")));
    EXPECT_EQ(Files(), (std::set<std::string>{"X.grd", S + ".grd", S + "_curv10.grd"}));
    // NoScratchLeft (TearDown): the directional grids went with their folder.
}

TEST_P(SurfFnsTools, AFailingEngineCallNamesTheGridAndTheCall) {
    WriteGrid("A.grd", 11, 9, 0, 10, 0, 8, plane);
    WriteGrid("B.grd", 6, 5, 0, 10, 0, 8, plane);  // another geometry
    dir.write("bad.grd", "no grid at all");
    struct Case {
        std::vector<const char*> files;
        QPushButton* button;
        std::string message;
    };
    const Case cases[] = {
        {{"A.grd", "B.grd"}, w->cmdCompareGrids, "GridMath failed for " + dir.file("A.grd")},
        {{"bad.grd"},
         w->cmdReZero,
         V6() ? "GridVolume (the grid's geometry) failed for " + dir.file("bad.grd")
              : dir.file("bad.grd")},
        {{"bad.grd"}, w->cmdSmooth, "failed for " + dir.file("bad.grd")},
    };
    w->optDefFilter->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (const char* f : c.files)
            List({f});
        ScriptedMsgBox box;
        box.Expect(c.message);
        c.button->click();
        EXPECT_EQ(box.Pending(), 0u);
        w->cmdClearFilenames->click();
    }
    // Nothing under an output's name.
    EXPECT_EQ(Files(), (std::set<std::string>{"A.grd", "B.grd", "bad.grd"}));
}

// Esc at a digitising prompt: the grid the prompt was for is not extracted, and the line
// names every file the run wrote before the stop: the first grid's copy of the corners
// (Esc at its own prompt), or also its extracted grid and the second grid's copy.
TEST_P(SurfFnsTools, EscStopsTheBatchAndNamesEveryFileWritten) {
    WriteGrid("X.grd", 11, 9, 0, 10, 0, 8, plane);
    WriteGrid("W.grd", 11, 9, 0, 10, 0, 8, plane);
    w->chkRedArea->setChecked(true);
    w->optRedAreaDig->setChecked(true);
    // Version 6 reads each grid's geometry from a volume report it leaves beside the grid,
    // once the corners are digitised: a stop at the first prompt leaves none.
    struct Case {
        int escAt;  // the prompt at which the user presses Esc
        std::vector<std::string> written, writtenV6;
    };
    const Case cases[] = {
        {1, {"Xextpts.dat"}, {"Xextpts.dat"}},
        {2, {"Xextpts.dat", "Xed.grd", "Wextpts.dat"},
         {"Xextpts.dat", "volume.dat", "Xed.grd", "Wextpts.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escAt);
        for (const char* n : {"Xextpts.dat", "Xed.grd", "Wextpts.dat", "volume.dat"})
            std::filesystem::remove(dir.file(n));
        List({"X.grd", "W.grd"});
        ScriptedMsgBox box;
        for (int k = 1; k <= c.escAt; ++k)
            box.Expect("Use 'Digitise'", MsgResult::OK, "Digitise map", [this, k, &c] {
                dir.write("digit.dat", "2,2\r\n6,5\r\n");
                if (k == c.escAt) SetAbortRequested(true);
            });
        w->cmdExtract->click();
        EXPECT_EQ(box.Pending(), 0u);
        const std::vector<std::string>& written = V6() ? c.writtenV6 : c.written;
        std::string names;
        for (const std::string& n : written) {
            EXPECT_TRUE(IsPlainFile(dir.file(n))) << n;
            names += (names.empty() ? "" : ", ") + dir.file(n);
        }
        EXPECT_EQ(Str(w->stepStatus->Text()),
                  "Stopped: the run over the list of 2 grids. Written before the stop: " + names +
                      ".");
        EXPECT_FALSE(IsPlainFile(dir.file(c.escAt == 1 ? "Xed.grd" : "Wed.grd")));
        EXPECT_EQ(w->FileList.FileCount(), 2);  // stopped: the list stays
        SetAbortRequested(false);
        w->cmdClearFilenames->click();
    }
}

// Esc once a smoothed grid is written (as its map appears), before its curvature grid:
// the line names every grid written, the first four of a longer list with the whole
// list in its tooltip, and the stopped grid's curvature grid is not made.
TEST_P(SurfFnsTools, EscAfterASmoothingNamesEveryGridWritten) {
    for (const char* n : {"X.grd", "W.grd", "V.grd"})
        WriteGrid(n, 15, 13, 0, 14, 0, 12, plane);
    w->chkCurvature->click();
    w->chkPlotSurfer->setChecked(true);
    const std::string tag = V6() ? "9sm" : "_fwa9,4x3";
    auto smoothed = [&](const char* base) { return dir.file(base + tag + ".grd"); };
    auto curvature = [&](const char* base) { return dir.file(base + tag + "_curv10.grd"); };
    struct Case {
        std::vector<const char*> grids;    // base names
        std::vector<std::string> written;  // in the order written
    };
    const Case cases[] = {
        {{"X"}, {smoothed("X")}},
        {{"X", "W", "V"},
         {smoothed("X"), curvature("X"), smoothed("W"), curvature("W"), smoothed("V")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grids.size());
        for (const std::string& f : cases[1].written)
            std::filesystem::remove(f);
        for (const char* g : c.grids) {
            Choose(std::string(g) + ".grd");
            w->cmdAddFilename->click();
        }
        w->PrepareSurfer();  // the instance the run attaches to
        const std::string last = c.written.back();
        const QMetaObject::Connection esc =
            QObject::connect(Surfer().app.get(), &engine::Application::PlotChanged, [&] {
                if (IsPlainFile(last)) SetAbortRequested(true);
            });
        w->cmdSmooth->click();
        QObject::disconnect(esc);
        for (const std::string& f : c.written)
            EXPECT_TRUE(IsPlainFile(f)) << f;
        EXPECT_FALSE(IsPlainFile(curvature(c.grids.back())));
        std::string shown, all;
        for (std::size_t k = 0; k < c.written.size(); ++k) {
            if (k < 4) shown += (k ? ", " : "") + c.written[k];
            all += (k ? "\n" : "") + c.written[k];
        }
        const int n = static_cast<int>(c.grids.size());
        const std::string head = "Stopped: the run over the list of " + std::to_string(n) +
                                 (n == 1 ? " grid" : " grids") + ". Written before the stop: ";
        if (c.written.size() <= 4) {
            EXPECT_EQ(Str(w->stepStatus->Text()), head + shown + ".");
            EXPECT_EQ(Str(w->stepStatus->Line()->toolTip()), "");
        } else {
            EXPECT_EQ(Str(w->stepStatus->Text()),
                      head + shown + " and 1 more (all 5 in the tooltip).");
            EXPECT_EQ(Str(w->stepStatus->Line()->toolTip()), all);
        }
        SetAbortRequested(false);
        w->cmdClearFilenames->click();
    }
}

// One bar for the whole run that only moves forward, with the file and its step beside
// it: smoothing and curvature of two grids.
TEST_P(SurfFnsTools, OneBarForTheRunWithTheFileAndStepBesideIt) {
    WriteGrid("X.grd", 15, 13, 0, 14, 0, 12, plane);
    WriteGrid("W.grd", 15, 13, 0, 14, 0, 12, plane);
    w->chkCurvature->click();
    List({"X.grd", "W.grd"});
    std::vector<int> values;
    std::set<QString> lines;
    QProgressBar* bar = w->stepStatus->Bar();
    const QMetaObject::Connection c =
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
            if (v < 0) return;  // the bar's reset as the run ends
            values.push_back(v);
            lines.insert(w->stepStatus->Text());
        });
    w->cmdSmooth->click();
    QObject::disconnect(c);
    ASSERT_GT(values.size(), 20u);
    for (std::size_t k = 1; k < values.size(); ++k)
        EXPECT_GE(values[k], values[k - 1]) << k;
    EXPECT_GE(values.back(), 990);
    for (const char* want :
         {"file 1 of 2: smooth", "file 1 of 2: curvature at 0 degrees",
          "file 1 of 2: curvature at 180 degrees", "file 2 of 2: largest curvature"})
        EXPECT_EQ(lines.count(want), 1u) << want;
    // A finished run says what it wrote.
    const std::string tag = V6() ? "9sm" : "_fwa9,4x3";
    std::string done = "Done: ";
    for (const char* g : {"X", "W"})
        done += dir.file(g + tag + ".grd") + ", " + dir.file(g + tag + "_curv10.grd") +
                (g[0] == 'X' ? ", " : ".");
    EXPECT_EQ(Str(w->stepStatus->Text()), done);
}

TEST_P(SurfFnsTools8, ResultsArePlottedOnTheTilesOfTheirFiles) {
    w->chkPlotSurfer->setChecked(true);
    for (const char* n : {"A.grd", "B.grd", "C.grd", "D.grd"})
        WriteGrid(n, 11, 9, 0, 10, 0, 8, plane);
    List({"A.grd", "B.grd", "C.grd", "D.grd"});
    w->cmdCompareGrids->click();
    // Terrain results are drawn as images whatever the map option says.
    w->optTerrain->setChecked(true);
    List({"A.grd"});
    w->cmdProcess->click();
    // The smoothed grid is plotted, its curvature grid is not.
    w->chkCurvature->setChecked(true);
    List({"A.grd"});
    w->cmdSmooth->click();

    // Each run's maps on the tiles of their files; a run whose tile is taken on the page
    // goes to a page of its own.
    std::vector<std::shared_ptr<engine::plot::Map>> maps;
    std::vector<std::size_t> perPage;
    for (const auto& d : Surfer().app->AllDocuments())
        if (const auto doc = std::dynamic_pointer_cast<engine::PlotDocument>(d)) {
            const auto onPage = doc->Page().Maps();
            maps.insert(maps.end(), onPage.begin(), onPage.end());
            perPage.push_back(onPage.size());
        }
    EXPECT_EQ(perPage, (std::vector<std::size_t>{2, 1, 1}));
    ASSERT_EQ(maps.size(), 4u);
    EXPECT_EQ(maps[0]->GridPath(), dir.file("A_top+plane.grd"));
    EXPECT_EQ(maps[1]->GridPath(), dir.file("C_top+plane.grd"));
    EXPECT_NEAR(maps[1]->Left() - maps[0]->Left(), 2 * 18, 1e-9);  // tile 3
    EXPECT_EQ(maps[0]->Type(), engine::plot::MapType::Relief);
    EXPECT_EQ(maps[2]->GridPath(), dir.file("Ats.grd"));
    EXPECT_EQ(maps[2]->Type(), engine::plot::MapType::Image);
    EXPECT_EQ(maps[3]->GridPath(), dir.file("A_fa3.grd"));
    EXPECT_TRUE(IsPlainFile(dir.file("A_fa3_curv10.grd")));
}

INSTANTIATE_TEST_SUITE_P(Dialects, SurfFnsTools, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Dialects, SurfFnsTools8, ::testing::Values(8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
