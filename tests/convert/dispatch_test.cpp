// The conversion window's list, examine and dispatcher, and grids converted end to end
// through the engine in both dialects.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "convert/frmConversion.h"
#include "engine/automation/documents.h"
#include "engine/automation/plotmodel.h"
#include "engine/grid/gridfile.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/events.h"
#include "platform/core/progress.h"
#include "platform/progressbar.h"
#include "platform/vrmlscene.h"
#include "shared/scratch.h"
#include "shell/controls.h"
#include "support/esc_on_progress.h"
#include "support/scripted_msgbox.h"
#include "surfer/surfer_fixture.h"

#include "conversion_fixture.h"

namespace orv::test {
namespace {

TEST_F(Conversion, FromTypesFillTheToListAndPresetInGridText) {
    Types("Surfer grid file (*.grd)", nullptr);
    EXPECT_EQ(w->cmbToFileType->count(), 7);
    EXPECT_EQ(w->cmbToFileType->itemText(3), "VRML file Polygons - surface (*.wrl)");
    EXPECT_EQ(w->cmbToFileType->currentText(), "");
    EXPECT_TRUE(w->chkRemoveUndercuts->isChecked());

    // A type with one way on has it chosen (Convert needs no second choice); of several the
    // user picks one, after a type with one too.
    Types("Text file (in grid) (*.txt)", nullptr);
    EXPECT_EQ(w->cmbToFileType->count(), 1);
    EXPECT_EQ(w->cmbToFileType->currentText(), "Surfer grid file (*.grd)");
    Types("Picza file (*.pix)", nullptr);
    EXPECT_EQ(w->cmbToFileType->currentText(), "");
    Types("Text file (in grid) (*.txt)", nullptr);
    EXPECT_TRUE(w->optAutoInt->isChecked());
    EXPECT_TRUE(w->optNearNeigh->isChecked());
    EXPECT_FALSE(w->chkRemoveUndercuts->isChecked());
    EXPECT_FALSE(w->chkBlankOutline->isChecked());
    Types("Text file (irregular, e.g. Hawk) (*.txt)", nullptr);
    EXPECT_TRUE(w->optAutoInt->isChecked());  // not restored

    for (const char* from : {"VRML file (*.wrl)", "Show all files (*.*)"}) {
        Types(from, nullptr);
        EXPECT_EQ(w->cmbToFileType->count(), 0);
        ScriptedMsgBox box;
        box.Expect("Choose From and To file types", MsgResult::OK, "File type");
        w->cmdConvert_Click();
    }
}

TEST_F(Conversion, AddingRefusesPatternsDuplicatesAndUnsafeSuffixes) {
    for (const char* name : {"", "*.grd", "*.txt", "*.*", "noextension"}) {
        ScriptedMsgBox box;
        box.Expect("Choose filename", MsgResult::OK, "Filename");
        Choose(name);
        w->cmdAddFilename_Click();
    }
    EXPECT_EQ(w->FileCount, 0);

    WritePlaneGrid("t1.grd");
    WritePlaneGrid("t2.grd");
    Choose("t1.grd");
    w->cmdAddFilename_Click();
    ASSERT_EQ(w->FileCount, 1);
    const auto& f = w->File(1);
    EXPECT_EQ(f.InPath, dir.file("t1.grd"));
    EXPECT_EQ(f.Base, "t1");
    EXPECT_EQ(f.DirBase, dir.file("t1"));
    EXPECT_EQ(f.Dir + "t1.grd", f.InPath);
    {
        ScriptedMsgBox box;
        box.Expect("Filename already added", MsgResult::OK, "Filename");
        w->cmdAddFilename_Click();
    }
    EXPECT_EQ(w->txtNoFiles->text(), "1");

    // Typed text that becomes part of the output names may not leave the folder.
    w->chkAddOutText->setChecked(true);
    for (const char* bad : {"..", "a/b", "c:", "x\\y", "_.."}) {
        w->txtAddOutText->setText(bad);
        Choose("t2.grd");
        ScriptedMsgBox box;
        box.Expect("may not hold", MsgResult::OK, "Filename");
        EXPECT_FALSE(RunHandler("Add filename", [&] { w->cmdAddFilename_Click(); })) << bad;
        EXPECT_EQ(w->FileCount, 1) << bad;
    }
    w->txtAddOutText->setText("_a");
    w->cmdAddFilename_Click();
    EXPECT_EQ(w->FileCount, 2);
    EXPECT_EQ(w->OutSuffix, "_a");
    w->cmdClearFilenames_Click();
    EXPECT_EQ(w->FileCount, 0);
    EXPECT_EQ(w->txtNoFiles->text(), "0");
}

// The name box keeps a file's name when the folder changes: that name, or one typed that
// names no file, is refused as it is added, and by a conversion of the chosen file.
TEST_F(Conversion, AddingRefusesANameThatIsNoFileOfTheFolder) {
    std::filesystem::create_directory(dir.file("other"));
    WritePlaneGrid("other/t9.grd");
    Types("Surfer grid file (*.grd)", "XYZ text file (*.xyz)");
    w->File1->SetPath(QStr(dir.file("other")));
    Choose("t9.grd");
    w->File1->SetPath(QStr(dir.str()));
    ASSERT_EQ(w->Text1->text(), "t9.grd");
    {
        ScriptedMsgBox box;
        box.Expect("There is no file " + dir.file("t9.grd") + ".", MsgResult::OK, "Filename");
        w->cmdAddFilename_Click();
    }
    EXPECT_EQ(w->FileCount, 0);
    {
        ScriptedMsgBox box;
        box.Expect("There is no file " + dir.file("t9.grd") + ".", MsgResult::OK, "Filename");
        EXPECT_TRUE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
    }
    EXPECT_EQ(Files(), std::set<std::string>{"other"});
}

TEST_F(Conversion, ExamineShowsRangesAndTheIntervalProduct) {
    dir.write("a.txt", "0 0 1\r\n3,2,1\r\n1.5 1\r\n 0.5\r\n");
    dir.write("b.txt", "10 10 1\n");
    Choose("a.txt");
    w->cmdAddFilename_Click();
    Choose("b.txt");  // selected, but the first listed file is examined
    w->cmdExamineFile_Click();
    EXPECT_EQ(w->txtNoPts->text(), "3");
    EXPECT_EQ(w->txtRXMax->text(), "3");
    EXPECT_EQ(w->txtRYMax->text(), "2");
    EXPECT_EQ(w->txtRXMin->text(), "0");
    EXPECT_EQ(w->txtNoOutputPts->text(), "6667");

    w->cmdClearFilenames_Click();
    ScriptedMsgBox box;
    box.Expect("Choose text filename", MsgResult::OK, "Filename");
    Choose("*.txt");
    w->cmdExamineFile_Click();
}

class ConversionDialects : public Conversion, public ::testing::WithParamInterface<int> {};

TEST_P(ConversionDialects, GridsBecomeVrmlDatXyzAndDxf) {
    UseVersion(GetParam());
    WritePlaneGrid("t1.grd");
    WritePlaneGrid("t2.grd");
    // Users' files named like the intermediates of older versions are left alone.
    dir.write("mir.dat", "mine");
    dir.write("temp.dat", "mine too");

    struct Case {
        const char* to;
        const char* out;
        std::size_t triangles;
    } vrml[] = {{"VRML file ElevationGrid (*.wrl)", "t1.wrl", 2 * 12 * 10},
                {"VRML file Polygons (*.wrl)", "t1P.wrl", 2 * 10 * 8},
                {"VRML file Polygons - surface (*.wrl)", "t1PS.wrl", 2 * 10 * 8}};
    for (const auto& c : vrml) {
        Types("Surfer grid file (*.grd)", c.to);
        Choose("t1.grd");
        w->cmdConvert_Click();  // an empty list converts the chosen grid
        EXPECT_EQ(w->FileCount, 0);
        VrmlScene scene;
        QString error;
        ASSERT_TRUE(ReadVrmlFile(QStr(dir.file(c.out)), scene, &error)) << error.toStdString();
        EXPECT_EQ(scene.triangles.size(), c.triangles) << c.out;
        // z = 0.5x - 0.25y + 3 runs from 1 to 8; the scale is 10 for a spacing of 1.
        EXPECT_NEAR(scene.min.y(), 10, 1e-4) << c.out;
        EXPECT_NEAR(scene.max.y(), 80, 1e-4) << c.out;
    }

    // A list of two grids to DXF: the node exports stay private; a user's t1.dat is kept.
    dir.write("t1.dat", "the user's own");
    Types("Surfer grid file (*.grd)", "AutoCAD DXF file (*.dxf)");
    Choose("t1.grd");
    w->cmdAddFilename_Click();
    Choose("t2.grd");
    w->cmdAddFilename_Click();
    w->cmdConvert_Click();
    for (const char* name : {"t1.dxf", "t2.dxf"})
        EXPECT_EQ(LineCount(dir.file(name)), 10u + 56u * 10 * 8) << name;
    EXPECT_EQ(dir.read("t1.dat"), "the user's own");

    Types("Surfer grid file (*.grd)", "XYZ text file (*.xyz)");
    Choose("t1.grd");
    w->cmdConvert_Click();
    EXPECT_EQ(LineCount(dir.file("t1.xyz")), 99u);
    EXPECT_EQ(dir.read("t1.xyz").substr(0, 13), "0.0\t0.0\t2.0\r\n");  // z at (0,0) minus 1

    Types("Surfer grid file (*.grd)", "DAT text file (*.dat)");
    w->chkRenameExt->setChecked(true);
    w->txtRenameExt->setText(".txt");
    Choose("t1.grd");
    w->cmdConvert_Click();
    EXPECT_EQ(LineCount(dir.file("t1.txt")), 99u);

    EXPECT_EQ(dir.read("mir.dat"), "mine");
    EXPECT_EQ(dir.read("temp.dat"), "mine too");
    const std::set<std::string> expected = {"t1.grd",  "t2.grd",   "mir.dat", "temp.dat", "t1.wrl",
                                            "t1P.wrl", "t1PS.wrl", "t1.dxf",  "t2.dxf",   "t1.dat",
                                            "t1.xyz",  "t1.txt"};
    EXPECT_EQ(Files(), expected);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, ConversionDialects, ::testing::Values(6, 8));

TEST_F(Conversion, DatRenameRefusesUnsafeTextAndTheGridItself) {
    WritePlaneGrid("t1.grd");
    Types("Surfer grid file (*.grd)", "DAT text file (*.dat)");
    w->chkRenameExt->setChecked(true);
    struct Case {
        const char* ext;
        const char* says;
    } cases[] = {{"/../x", "may not hold"}, {".grd", "would replace the grid"}};
    for (const auto& [ext, says] : cases) {
        w->txtRenameExt->setText(ext);
        Choose("t1.grd");
        ScriptedMsgBox box;
        box.Expect(says, MsgResult::OK, "Filename");
        EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); })) << ext;
        EXPECT_EQ(w->FileCount, 0);
    }
    const std::set<std::string> only = {"t1.grd"};
    EXPECT_EQ(Files(), only);
    // "Rename as" with txt and no dot gives t1txt; blanks kept when not removed.
    w->txtRenameExt->setText("txt");
    w->chkRemoveBPts->setChecked(false);
    w->cmdConvert_Click();
    EXPECT_EQ(LineCount(dir.file("t1txt")), 99u);
}

TEST_F(Conversion, TextMatricesBecomeVrmlAndGeoTiffBesideTheInput) {
    dir.write("molar.csv", "0,0,1\r\n0.5,0,2\r\n1,0,3\r\n0,0.5,4\r\n0.5,0.5,5\r\n1,0.5,6\r\n");
    Types("CSV file (*.csv,*.dat)", "VRML file (*.wrl)");
    Choose("molar.csv");
    w->cmdConvert_Click();
    VrmlScene scene;
    ASSERT_TRUE(ReadVrmlFile(QStr(dir.file("molar.wrl")), scene));
    EXPECT_EQ(scene.triangles.size(), 4u);
    Types("CSV file (*.csv,*.dat)", "Tiff DEM file (*.tif)");
    Choose("molar.csv");
    w->cmdConvert_Click();
    EXPECT_TRUE(Files().count("molar.tif"));
    Types("Tiff text file (*.txt)", "VRML file (*.wrl)");
    dir.write("t.txt", "0 0 1\n1 0 2\n0 1 3\n1 1 4\n");
    Choose("t.txt");
    w->cmdConvert_Click();
    ASSERT_TRUE(ReadVrmlFile(QStr(dir.file("t.wrl")), scene));
    EXPECT_EQ(scene.triangles.size(), 2u);
    ScriptedMsgBox box;
    box.Expect("Choose text filename", MsgResult::OK, "Filename");
    Choose("*.txt");
    w->cmdConvert_Click();
}

// ---- point files and STL to grid

// A dome over [0, 1] x [0, 1], nodes 0.02 apart, as comma-separated lines.
std::string Dome(double extraX = -1, double extraY = -1) {
    std::string s;
    char line[100];
    for (int r = 0; r <= 50; ++r)
        for (int c = 0; c <= 50; ++c) {
            const double x = c * 0.02, y = r * 0.02;
            std::snprintf(line, sizeof line, "%.2f,%.2f,%.6f\r\n", x, y,
                          1 - (x - 0.5) * (x - 0.5) - (y - 0.5) * (y - 0.5));
            s += line;
        }
    if (extraX >= -0.5) {
        std::snprintf(line, sizeof line, "%.2f,%.2f,0.5\r\n", extraX, extraY);
        s += line;
    }
    return s;
}

bool BlankNear(const engine::Grid& g, double x, double y) {
    const int c = static_cast<int>(std::lround((x - g.xMin) / g.dx()));
    const int r = static_cast<int>(std::lround((y - g.yMin) / g.dy()));
    return g.at(c, r) >= 1e37;
}

class TextToGrid : public Conversion, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        Conversion::SetUp();
        UseVersion(GetParam());
        Types("Text file (irregular, e.g. Hawk) (*.txt)", "Surfer grid file (*.grd)");
        w->optNearNeigh->setChecked(true);
        w->chkPlotSurfer->setChecked(false);
    }
};

TEST_P(TextToGrid, UndercutOutlineGriddingAndBlankingHandOverByName) {
    dir.write("x.txt", Dome());
    w->chkPlotSurfer->setChecked(true);
    Choose("x.txt");
    w->cmdConvert_Click();
    // The interval 0.03 would give the radius 0.018, under the lattice's spacing of 0.02:
    // the radius used is 0.021, the threshold 0.084.
    const std::set<std::string> expected = {"x.txt",
                                            "x-uct84_21.txt",
                                            "x-uct84_21_rej.txt",
                                            "x-uct84_21pblnpts.bln",
                                            "x-uct84_21pblnptsinfo.txt",
                                            "x-uct84_21p.txt",
                                            "x-uct84_21p.grd",
                                            "x-uct84_21pb.grd"};
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(w->txtSearchRadius->text(), "0.021");
    EXPECT_NE(w->stepStatus->Text().indexOf("the undercut search radius 0.021 (the interval "
                                            "gives 0.018) was used"),
              -1)
        << w->stepStatus->Text().toStdString();
    const engine::Grid g = engine::ReadGridFile(dir.file("x-uct84_21p.grd"));
    EXPECT_NEAR(g.xMin, 0, 1e-9);
    EXPECT_NEAR(g.xMax, 0.99, 1e-9);  // 1 / 0.03 = 33.3 rounds to 33
    EXPECT_EQ(g.nCols, 34);
    const engine::Grid b = engine::ReadGridFile(dir.file("x-uct84_21pb.grd"));
    EXPECT_FALSE(BlankNear(b, 0.51, 0.51));
    EXPECT_FALSE(w->Frame13->isHidden());
    EXPECT_EQ(w->FileCount, 0);
    EXPECT_EQ(w->txtProgress->text(), "");
}

TEST_P(TextToGrid, MouldMirrorsOnceWhateverStagesRun) {
    dir.write("x.txt", Dome());
    w->chkMould->setChecked(true);
    Choose("x.txt");
    w->cmdConvert_Click();
    EXPECT_TRUE(Files().count("x-uct84_21mpmb.grd")) << ::testing::PrintToString(Files());
    const engine::Grid g = engine::ReadGridFile(dir.file("x-uct84_21mpm.grd"));
    EXPECT_NEAR(g.xMax, 0, 1e-9);
    EXPECT_NEAR(g.xMin, -0.99, 1e-9);
    const engine::Grid b = engine::ReadGridFile(dir.file("x-uct84_21mpmb.grd"));
    // The outline lies over the mirrored cloud: the middle is kept, heights negated.
    ASSERT_FALSE(BlankNear(b, -0.51, 0.51));
    const int c = static_cast<int>(std::lround((-0.51 - b.xMin) / b.dx()));
    const int r = static_cast<int>(std::lround((0.51 - b.yMin) / b.dy()));
    EXPECT_NEAR(b.at(c, r), -1, 0.01);
    // The user's names never include the private mirrored copy.
    for (const auto& f : Files())
        EXPECT_EQ(f.find("temp"), std::string::npos) << f;
}

TEST_P(TextToGrid, MaxRowsOutputTextAndMouldNameTheGrid) {
    dir.write("x.txt", Dome());
    dir.write("xtemp.txt", "a user's file");
    w->chkRemoveUndercuts->setChecked(false);
    w->chkBlankOutline->setChecked(false);
    w->optMaxNoRows->setChecked(true);
    w->chkMould->setChecked(true);
    w->chkAddOutText->setChecked(true);
    Choose("x.txt");
    w->cmdAddFilename_Click();
    w->cmdConvert_Click();
    const std::set<std::string> expected = {"x.txt", "xtemp.txt", "x_200m.grd"};
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(dir.read("xtemp.txt"), "a user's file");
    const engine::Grid g = engine::ReadGridFile(dir.file("x_200m.grd"));
    // A square cloud: the rows take the count, interval Round(1 / 199, 3) = 0.005.
    EXPECT_EQ(g.nRows, 200);
    EXPECT_EQ(g.nCols, 201);
    EXPECT_NEAR(g.xMin, -1, 1e-9);

    // The rows text becomes part of the name: folder signs are refused.
    w->txtMaxNoRows->setText("../5");
    Choose("x.txt");
    ScriptedMsgBox box;
    box.Expect("may not hold", MsgResult::OK, "Filename");
    EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
}

TEST_P(TextToGrid, OutlineFailureStillWritesTheGridUnblankedAndSaysSo) {
    // A stray point far below the cloud starts every walk and has no way on.
    dir.write("x.txt", Dome(0.5, -3));
    w->chkRemoveUndercuts->setChecked(false);
    Choose("x.txt");
    ScriptedMsgBox box;
    box.Expect("E004");
    w->cmdConvert_Click();
    ASSERT_FALSE(box.Shown().empty());
    // The message names the grid, whose name says it is not blanked, and tells how to
    // choose the outline's bin size.
    const std::string& text = box.Shown()[0].text;
    EXPECT_NE(text.find("The grid " + dir.file("x_unblanked.grd") + " of " + dir.file("x.txt") +
                        " is written without blanking."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("The outline's bin size was 0.045. To choose it yourself, untick \"Use "
                        "default settings\""),
              std::string::npos)
        << text;
    const std::set<std::string> expected = {"x.txt", "x_unblanked.grd"};
    EXPECT_EQ(Files(), expected);
    // Once the box is gone the status line still says so.
    EXPECT_EQ(w->stepStatus->Text().toStdString(),
              "x_unblanked.grd is not blanked: the outline failed at bin size 0.045 (more than "
              "1,000 points excluded; remove stray points in point cloud: E004).");
}

// A large scan is read once, and its stages work on it for seconds: Esc while the read
// moves the step's bar, or while the undercut stage moves its own, stops the run there;
// nothing is written and the line says so.
TEST_P(TextToGrid, EscInTheReadOrInAStageStopsBeforeAnythingIsWritten) {
    std::string scan;
    char line[64];
    for (int r = 0; r < 250; ++r)  // about 1.5 MB
        for (int c = 0; c < 250; ++c) {
            const double x = c * 0.004, y = r * 0.004;
            std::snprintf(line, sizeof line, "%.3f,%.3f,%.6f\r\n", x, y, 1 - x * x - y * y);
            scan += line;
        }
    dir.write("scan.txt", scan);
    struct Case {
        const char* name;
        QProgressBar* bar;
        const char* points;  // the undercut stage's count of points taken up
    } cases[] = {{"read", w->stepStatus->Bar(), ""}, {"undercuts", w->pbarUCPtsPrcd, "62500"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose("scan.txt");
        w->txtNoUCPts->clear();
        {
            ScriptedMsgBox none;
            EscWhenProgressMoves esc({c.bar});
            EXPECT_THROW(w->cmdConvert_Click(), OperationCancelled);
        }
        EXPECT_EQ(w->txtNoUCPts->text().toStdString(), c.points);
        EXPECT_EQ(Files(), std::set<std::string>{"scan.txt"});
        EXPECT_EQ(w->stepStatus->Text().toStdString(), "Stopped: Convert. Nothing was written.");
        EXPECT_TRUE(w->stepStatus->Bar()->isHidden());
    }
}

// A run that ends early leaves no "Progress" of a file it did not finish; Esc says
// where the run stopped and what it wrote.
TEST_P(TextToGrid, StopsAndErrorsClearTheProgressLine) {
    dir.write("x.txt", Dome(0.5, -3));
    dir.write("y.txt", Dome());
    w->chkRemoveUndercuts->setChecked(false);
    for (const char* name : {"x.txt", "y.txt"}) {
        Choose(name);
        w->cmdAddFilename_Click();
    }
    ScriptedMsgBox box;
    // Esc pressed while the first file's message shows: the run stops in the read that
    // follows, before the first file's grid.
    box.Expect("E004", MsgResult::OK, "", [] { SetAbortRequested(true); });
    EXPECT_THROW(w->cmdConvert_Click(), OperationCancelled);
    SetAbortRequested(false);
    EXPECT_EQ(w->txtProgress->text(), "");
    EXPECT_EQ(w->txtCurrentFilename->text(), "");
    EXPECT_EQ(w->stepStatus->Text().toStdString(), "Stopped: Convert. Nothing was written.");
    EXPECT_EQ(Files(), (std::set<std::string>{"x.txt", "y.txt"}));

    // A file that fails: no progress of it stays, and no stop is claimed.
    dir.write("z.txt", "no points here\r\n");
    Choose("z.txt");
    w->cmdAddFilename_Click();
    box.AllowAny();
    EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
    EXPECT_EQ(w->txtProgress->text(), "");
    EXPECT_EQ(w->txtCurrentFilename->text(), "");
    EXPECT_EQ(w->stepStatus->Text(), "");
}

// A batch that meets a file it cannot convert sets it aside and converts the others; the
// end of the run names the file with its reason. Point files and grids alike.
TEST_P(TextToGrid, ABatchGoesOnPastARefusedFileAndNamesIt) {
    std::string lattice;  // z = x + y on a 5 x 5 lattice 0.25 apart
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            lattice += std::to_string(c * 0.25) + "," + std::to_string(r * 0.25) + "," +
                       std::to_string((c + r) * 0.25) + "\r\n";
    dir.write("a.txt", "");
    for (const char* name : {"b.txt", "c.txt", "d.txt", "e.txt"})
        dir.write(name, lattice);
    WritePlaneGrid("g1.grd");
    dir.write("g2.grd", "DSAA\r\nnot a grid\r\n");
    WritePlaneGrid("g3.grd");
    w->chkRemoveUndercuts->setChecked(false);
    w->chkBlankOutline->setChecked(false);
    w->txtXInt->setText("0.25");
    w->chkPlotSurfer->setChecked(true);

    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> list;
        std::string refused, reason;
        std::set<std::string> written;
    } cases[] = {
        {"Text file (irregular, e.g. Hawk) (*.txt)",
         "Surfer grid file (*.grd)",
         {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"},
         "a.txt",
         "holds no point to grid",
         {"b.grd", "c.grd", "d.grd", "e.grd"}},
        {"Surfer grid file (*.grd)",
         "XYZ text file (*.xyz)",
         {"g1.grd", "g2.grd", "g3.grd"},
         "g2.grd",
         "g2.grd",
         {"g1.xyz", "g3.xyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Types(c.from, c.to);
        for (const auto& name : c.list) {
            Choose(name);
            w->cmdAddFilename_Click();
        }
        const std::set<std::string> before = Files();
        const int n = static_cast<int>(c.list.size());
        ScriptedMsgBox box;
        box.Expect("Not converted: 1 of " + std::to_string(n) + " files.", MsgResult::OK,
                   "Convert");
        EXPECT_TRUE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
        ASSERT_EQ(box.Shown().size(), 1u);
        const std::string& text = box.Shown()[0].text;
        EXPECT_NE(text.find(dir.file(c.refused) + ":"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("The other " + std::to_string(n - 1) + " files were converted."),
                  std::string::npos)
            << text;
        EXPECT_EQ(w->stepStatus->Text().toStdString(),
                  "Convert: " + std::to_string(n - 1) + " of " + std::to_string(n) +
                      " files converted; not converted: " + c.refused + ".");
        std::set<std::string> added;
        for (const auto& f : Files())
            if (!before.count(f)) added.insert(f);
        EXPECT_EQ(added, c.written);
        EXPECT_EQ(w->txtNoFiles->text(), "0");
    }
    // Every grid of the point batch was plotted, the refused file's place left empty.
    EXPECT_EQ(engine::AsPlot(Surfer().app->ActiveDocument(), "test")->Page().Maps().size(), 4u);
}

TEST_P(TextToGrid, OutlineClosedEarlyOnADenseLatticeIsRefusedWithItsOwnMessage) {
    // Bins nine nodes wide: the ring closes a short way up the left side; its offset
    // would blank the whole grid.
    dir.write("x.txt", Dome());
    w->chkRemoveUndercuts->setChecked(false);
    w->chkDefaultSet->setChecked(false);
    w->txtBlnBinSize->setText("0.18");
    Choose("x.txt");
    ScriptedMsgBox box;
    box.Expect("closed around less than half of the points; change bin size: E005");
    w->cmdConvert_Click();
    ASSERT_FALSE(box.Shown().empty());
    EXPECT_NE(box.Shown()[0].text.find("without blanking"), std::string::npos);
    EXPECT_NE(box.Shown()[0].text.find("The outline's bin size was 0.18. Change it in \"Bin "
                                       "size\" under \"Blanking outline settings\""),
              std::string::npos)
        << box.Shown()[0].text;
    const std::set<std::string> expected = {"x.txt", "x_unblanked.grd"};
    EXPECT_EQ(Files(), expected);
}

TEST_P(TextToGrid, StlVerticesAreGriddedOnce) {
    // A plane z = x + y over an 11 x 11 lattice, every inner vertex shared by six faces.
    std::string stl = "solid p\r\n";
    auto v = [](int c, int r) {
        char t[80];
        std::snprintf(t, sizeof t, "      vertex %.1f %.1f %.1f\r\n", c * 0.1, r * 0.1,
                      c * 0.1 + r * 0.1);
        return std::string(t);
    };
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            stl += "  facet normal 0 0 1\r\n    outer loop\r\n" + v(c, r) + v(c + 1, r) +
                   v(c, r + 1) + "    endloop\r\n  endfacet\r\n";
            stl += "  facet normal 0 0 1\r\n    outer loop\r\n" + v(c + 1, r) + v(c + 1, r + 1) +
                   v(c, r + 1) + "    endloop\r\n  endfacet\r\n";
        }
    stl += "endsolid p\r\n";
    dir.write("s.stl", stl);
    Types("STL surface file (*.stl)", "Surfer grid file (*.grd)");
    w->chkRemoveUndercuts->setChecked(false);
    w->chkBlankOutline->setChecked(false);
    w->txtXInt->setText("0.1");
    Choose("s.stl");
    w->cmdConvert_Click();
    const std::set<std::string> expected = {"s.stl", "sv.txt", "svt.txt", "svt.grd"};
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(LineCount(dir.file("sv.txt")), 600u);
    EXPECT_EQ(LineCount(dir.file("svt.txt")), 121u);
    const engine::Grid g = engine::ReadGridFile(dir.file("svt.grd"));
    EXPECT_EQ(g.nCols, 11);
    EXPECT_NEAR(g.at(10, 10), 2, 1e-6);
}

TEST_P(TextToGrid, InGridTextTakesItsOwnIntervals) {
    std::string s;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 30; ++c)
            s += std::to_string(1 + c * 0.03) + " " + std::to_string(2 + r * 0.05) + " " +
                 std::to_string(c * 0.1) + "\n";
    dir.write("g.txt", s);
    Types("Text file (in grid) (*.txt)", "Surfer grid file (*.grd)");
    Choose("g.txt");
    w->cmdConvert_Click();
    EXPECT_EQ(w->txtXInt->text(), ".03");
    EXPECT_EQ(w->txtYInt->text(), ".05");
    const engine::Grid g = engine::ReadGridFile(dir.file("g.grd"));
    EXPECT_EQ(g.nCols, 30);
    EXPECT_EQ(g.nRows, 20);
    // The first and last nodes on the data's first and last lines (x from 1, which is no
    // whole number of intervals from 0).
    EXPECT_NEAR(g.xMin, 1, 1e-9);
    EXPECT_NEAR(g.xMax, 1.87, 1e-9);
    EXPECT_NEAR(g.yMin, 2, 1e-9);
    EXPECT_NEAR(g.yMax, 2.95, 1e-9);
}

TEST_P(TextToGrid, AvizoSurfaceRunsThePointChain) {
    // A dome in centimetres, its vertex block in an Avizo surface file with CR LF ends;
    // vertices 0.1 mm apart, as the outline's bins of 6 x 0.03 mm suit.
    std::string surf = "# HyperSurface 0.1 ASCII\r\n\r\nParameters {\r\n}\r\nVertices 121\r\n";
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 10; ++c) {
            const double x = c * 0.01, y = r * 0.01;
            char line[80];
            std::snprintf(line, sizeof line, "        %.3f %.3f %.6f\r\n", x, y,
                          0.1 - 10 * ((x - 0.05) * (x - 0.05) + (y - 0.05) * (y - 0.05)));
            surf += line;
        }
    surf += "Patches 1\r\n";
    dir.write("t12.surf", surf);
    dir.write("t12.txt", "an earlier run's vertex text");  // written again beside the input
    Types("Avizo surf file (*.surf)", "Surfer grid file (*.grd)");
    w->chkSurfRevZ->setChecked(false);
    Choose("t12.surf");
    {
        // The interval 0.03 is finer than the vertices' spacing: asked before the run; the
        // undercut radius follows the spacing (0.11, threshold 0.44).
        ScriptedMsgBox spacing;
        spacing.Expect("The points of t12.surf are about 0.1 apart", MsgResult::Yes,
                       "Point spacing");
        w->cmdConvert_Click();
    }
    const std::set<std::string> expected = {"t12.surf",
                                            "t12dos.txt",
                                            "t12.txt",
                                            "t12-uct440_110.txt",
                                            "t12-uct440_110_rej.txt",
                                            "t12-uct440_110pblnpts.bln",
                                            "t12-uct440_110pblnptsinfo.txt",
                                            "t12-uct440_110p.txt",
                                            "t12-uct440_110p.grd",
                                            "t12-uct440_110pb.grd"};
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(LineCount(dir.file("t12.txt")), 121u);
    EXPECT_EQ(dir.read("t12.txt").substr(0, 12), "0,0,.5\r\n.1,0");  // in mm
    EXPECT_EQ(w->txtBlnBinSize->text(), "0.18");
    EXPECT_EQ(w->txtBlnOffset->text(), ".1");
    const engine::Grid g = engine::ReadGridFile(dir.file("t12-uct440_110p.grd"));
    EXPECT_NEAR(g.xMax, 0.99, 1e-9);
    EXPECT_EQ(g.nCols, 34);
    const engine::Grid b = engine::ReadGridFile(dir.file("t12-uct440_110pb.grd"));
    EXPECT_FALSE(BlankNear(b, 0.51, 0.51)) << dir.read("t12-uct440_110pblnpts.bln");

    // "Use converted surf txt file" reads that text back: the same grid without the
    // surface file's vertex block, whose units the options would change.
    const std::string grid = dir.read("t12-uct440_110p.grd");
    std::filesystem::remove(dir.file("t12-uct440_110p.grd"));
    dir.write("t12.surf", "Parameters {\n}\n");
    w->chkSurfUseTxt->setChecked(true);
    w->chkSurfCmMm->setChecked(false);
    Choose("t12.surf");
    {
        ScriptedMsgBox spacing;
        spacing.Expect("The points of t12.surf are about 0.1 apart", MsgResult::Yes,
                       "Point spacing");
        w->cmdConvert_Click();
    }
    EXPECT_EQ(dir.read("t12-uct440_110p.grd"), grid);
    w->chkSurfUseTxt->setChecked(false);

    // A file without its vertex block: a message naming it, nothing gridded.
    dir.write("bad.surf", "Parameters {\n}\n");
    Choose("bad.surf");
    ScriptedMsgBox box;
    box.Expect("bad.surf");
    EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
    EXPECT_FALSE(Files().count("bad.grd"));
}

TEST_P(TextToGrid, GreyMatrixBecomesAPointFileAndAGrid) {
    dir.write("scan.txt", "12\t30\t7\t\r\n1\t2\t3\r\n");
    dir.write("scan.csv", "an earlier point file");
    Types("Tiff text file (*.txt)", "Surfer grid file (*.grd)");
    Choose("scan.txt");
    // Refused runs leave an existing point file as it was.
    {
        ScriptedMsgBox box;
        box.Expect("Input voxel sizes and z height", MsgResult::OK, "Input voxel sizes");
        w->cmdConvert_Click();
    }
    w->X_Input_Int->setText("10");
    w->Y_Input_Int->setText("20 um");  // leading-number rule
    w->Z_Input_Height->setText("255");
    dir.write("bad.txt", "1\t2\t3\r\n4\t5\r\n");
    Choose("bad.txt");
    dir.write("bad.csv", "kept");
    {
        ScriptedMsgBox box;
        box.Expect("must be equal");
        EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
    }
    EXPECT_EQ(dir.read("bad.csv"), "kept");
    EXPECT_EQ(dir.read("scan.csv"), "an earlier point file");

    Choose("scan.txt");
    w->cmdConvert_Click();
    // The point file the engine grids is private: a user's scan.csv stays as it was.
    EXPECT_EQ(dir.read("scan.csv"), "an earlier point file");
    EXPECT_EQ(w->X_Field->text(), "30");
    EXPECT_EQ(w->Y_Field->text(), "40");
    const engine::Grid g = engine::ReadGridFile(dir.file("scan.grd"));
    EXPECT_EQ(g.nCols, 3);
    EXPECT_EQ(g.nRows, 2);
    EXPECT_NEAR(g.xMax, 20, 1e-9);
    EXPECT_NEAR(g.yMax, 20, 1e-9);
    EXPECT_NEAR(g.at(1, 1), 30, 1e-6);

    // Fields of view 300 and 200 over 3 x 2 pixels: pixels of 100.
    w->optInFOV->setChecked(true);
    w->X_Field->setText("300");
    w->Y_Field->setText("200");
    w->Z_Field->clear();
    w->chkUseZInFile->setChecked(true);
    w->cmdConvert_Click();
    const engine::Grid fov = engine::ReadGridFile(dir.file("scan.grd"));
    EXPECT_NEAR(fov.xMax, 200, 1e-9);
    EXPECT_NEAR(fov.at(0, 0), 1, 1e-6);  // the file's own values

    // A matrix saved as .csv: gridding it used to replace it with its own point file.
    dir.write("m.csv", "12\t30\t7\t\r\n1\t2\t3\r\n");
    Choose("m.csv");
    w->cmdConvert_Click();
    EXPECT_EQ(dir.read("m.csv"), "12\t30\t7\t\r\n1\t2\t3\r\n");
    EXPECT_TRUE(Files().count("m.grd"));
}

TEST_P(TextToGrid, PiczaFilesBothWays) {
    std::string pix =
        "VERSION=5\r\nX\r\n10\r\nY\r\n10\r\nZ\r\n0\r\nD\r\n0\r\nB\r\n0\r\nW\r\n"
        "0,0,100,100\r\nL\r\n210\r\n";
    for (int r = 0; r <= 10; ++r) {
        pix += "S\r\n";
        for (int c = 0; c <= 10; ++c)
            pix += std::to_string(c * 10) + "," + std::to_string(r * 10) + "," +
                   std::to_string(c * 4 + r * 8) + "\r\n";
    }
    pix += "E\r\nFaceColor\r\n0,1,FFFFFF\r\nE\r\n";
    dir.write("tooth.b.pix", pix);
    Types("Picza file (*.pix)", "Surfer grid file (*.grd)");
    Choose("tooth.b.pix");
    w->cmdConvert_Click();
    EXPECT_FALSE(Files().count("tooth.b.csv"));  // the engine's point file is private
    const engine::Grid g = engine::ReadGridFile(dir.file("tooth.b.grd"));
    EXPECT_EQ(g.nCols, 11);
    EXPECT_NEAR(g.xMax, 2.5, 1e-9);
    EXPECT_NEAR(g.at(10, 10), (40 + 80) * 0.025, 1e-6);

    Types("Picza file (*.pix)", "CSV file (*.csv,*.dat)");
    Choose("tooth.b.pix");
    w->cmdConvert_Click();
    EXPECT_EQ(LineCount(dir.file("tooth.b.csv")), 121u);  // Full CSV over the nodes
    // A file without an extension, in a folder with a dot in its name: the CSV goes beside
    // it, named after the file, not after the folder.
    std::filesystem::create_directory(dir.file("scans.v2"));
    dir.write("scans.v2/tooth", pix);
    w->File1->SetPath(QStr(dir.file("scans.v2")));
    Choose("tooth");
    w->cmdConvert_Click();
    EXPECT_EQ(LineCount(dir.file("scans.v2/tooth.csv")), 121u);
    EXPECT_FALSE(Files().count("scans.csv"));
    w->File1->SetPath(QStr(dir.str()));

    WritePlaneGrid("molar.grd");
    Types("Surfer grid file (*.grd)", "Picza file (*.pix)");
    Choose("molar.grd");
    w->cmdConvert_Click();
    const std::string out = dir.read("molar.pix");
    EXPECT_EQ(out.substr(0, 21), "VERSION=5\r\nX\r\n40\r\nY\r\n");
    EXPECT_FALSE(Files().count("molarmir.dat"));
    ScriptedMsgBox box;
    box.Expect("Choose Picza filename", MsgResult::OK, "Filename");
    Types("Picza file (*.pix)", "CSV file (*.csv,*.dat)");
    Choose("*.pix");
    w->cmdConvert_Click();
}

TEST_P(TextToGrid, PlotsTileByListPositionAndLabelUnderVersion8) {
    WritePlaneGrid("X.grd");
    w->PrepareSurfer();
    w->chkLabelSurfer->setChecked(true);
    for (int i : {1, 9}) {
        w->FileIndex = i;
        w->PlotSurfer(dir.file("X.grd"), i == 1 ? 1 : 4);
    }
    const auto doc = engine::AsPlot(Surfer().app->ActiveDocument(), "test");
    const auto maps = doc->Page().Maps();
    ASSERT_EQ(maps.size(), 2u);
    std::vector<std::shared_ptr<engine::plot::Text>> texts;
    for (const auto& sh : doc->Page().Shapes())
        if (auto t = std::dynamic_pointer_cast<engine::plot::Text>(sh)) texts.push_back(t);
    if (GetParam() == 8) {
        // The ninth file starts the second row, 18 below; labels 1 below each map.
        EXPECT_NEAR(maps[0]->Left() + maps[0]->XLength() / 2, 10.44, 1e-9);
        EXPECT_NEAR(maps[1]->Left() + maps[1]->XLength() / 2, 10.44, 1e-9);
        EXPECT_NEAR(maps[1]->Top() - maps[1]->YLength() / 2, 14.5 - 18, 1e-9);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0]->Content(), "X.grd");
        EXPECT_NEAR(texts[1]->Y(), 13.5 - maps[1]->YLength() / 2 - 18, 1e-9);
    } else {
        // Version 6: relief maps with their texts drawn always; ten a row.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_NEAR(maps[1]->Left() - maps[0]->Left(), 4 * 9 - 4, 1e-9);
    }
}

TEST_P(TextToGrid, AliconaExportsTakeTheirCountFromTheFirstLineAndListsGrowByAddAll) {
    std::string s = "{ 600 }\r\n";
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 30; ++c)
            s += std::to_string(c * 0.03) + " " + std::to_string(r * 0.05) + " 1\r\n";
    s += "trailing text the count leaves unread\r\n";
    dir.write("a1.txt", s);
    dir.write("a2.txt", s);
    Types("Alicona text file (in grid) (*.txt)", "Surfer grid file (*.grd)");
    w->cmdRefreshDir_Click();
    w->cmdAddAllFilenames_Click();
    EXPECT_EQ(w->FileCount, 2);
    {
        ScriptedMsgBox box;
        box.Expect("Filename already added").Expect("Filename already added");
        w->cmdAddAllFilenames_Click();
    }
    w->cmdConvert_Click();
    for (const char* g : {"a1.grd", "a2.grd"}) {
        const engine::Grid grid = engine::ReadGridFile(dir.file(g));
        EXPECT_EQ(grid.nCols, 30) << g;
        EXPECT_EQ(grid.nRows, 20) << g;
    }
    EXPECT_EQ(w->FileCount, 0);
}

TEST_P(TextToGrid, AutoIntervalsComputeARealIntervalOrRefuseNamingTheFile) {
    Types("Text file (irregular, e.g. Hawk) (*.txt)", "Surfer grid file (*.grd)");
    w->chkRemoveUndercuts->setChecked(false);
    w->chkBlankOutline->setChecked(false);
    w->optAutoInt->setChecked(true);
    w->txtXInt->setText("0.03");
    // Scattered points: no spacing to find; refused, nothing gridded, the box kept.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0, 1);
    std::string scattered;
    for (int k = 0; k < 300; ++k)
        scattered += std::to_string(u(gen)) + "," + std::to_string(u(gen)) + ",1\r\n";
    dir.write("hawk.txt", scattered);
    Choose("hawk.txt");
    {
        ScriptedMsgBox box;
        box.Expect("found no regular", MsgResult::OK, "Gridding options");
        EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
        ASSERT_EQ(box.Shown().size(), 1u);
        EXPECT_NE(box.Shown()[0].text.find(dir.file("hawk.txt")), std::string::npos);
    }
    EXPECT_FALSE(Files().count("hawk.grd"));
    EXPECT_EQ(w->txtXInt->text(), "0.03");

    // Points listed column by column with columns of 150: the listing order finds the y
    // spacing only; the x spacing comes from the lattice of the x values.
    std::string columns;
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < 150; ++r)
            columns += std::to_string(c * 0.04) + "," + std::to_string(r * 0.01) + ",2\r\n";
    dir.write("cols.txt", columns);
    Choose("cols.txt");
    w->cmdConvert_Click();
    EXPECT_EQ(w->txtXInt->text(), ".04");
    EXPECT_EQ(w->txtYInt->text(), ".01");
    const engine::Grid g = engine::ReadGridFile(dir.file("cols.grd"));
    EXPECT_EQ(g.nCols, 12);
    EXPECT_EQ(g.nRows, 150);

    // An interval larger than the cloud: a grid of one node is no success.
    w->optInterval->setChecked(true);
    w->txtXInt->setText("5");
    Choose("cols.txt");
    ScriptedMsgBox box;
    box.Expect("at least 2 x 2", MsgResult::OK, "Gridding options");
    std::filesystem::remove(dir.file("cols.grd"));
    EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
    EXPECT_FALSE(Files().count("cols.grd"));
}

// Lattices written with few decimals: 1/30 with three (whose least gap, 0.033, was once
// taken for 61 steps along a line of 60) and 1/60 with four, its lines 0.2 and 0.8 of a
// step off whole steps from 0. The boxes show the step to a decimal more than the data,
// and the grid's first and last nodes lie on the data's first and last lines.
TEST_P(TextToGrid, AutoIntervalsFitTheWrittenPrecision) {
    Types("Text file (irregular, e.g. Hawk) (*.txt)", "Surfer grid file (*.grd)");
    w->chkRemoveUndercuts->setChecked(false);
    w->chkBlankOutline->setChecked(false);
    w->optAutoInt->setChecked(true);
    auto write = [&](const char* name, int nx, int ny, double x0, double y0, double h,
                     int decimals) {
        std::string s;
        char line[96];
        for (int r = 0; r < ny; ++r)
            for (int c = 0; c < nx; ++c) {
                std::snprintf(line, sizeof line, "%.*f %.*f 1\r\n", decimals, x0 + c * h, decimals,
                              y0 + r * h);
                s += line;
            }
        dir.write(name, s);
    };
    write("thirtieths.txt", 61, 3, 0, 0, 1.0 / 30, 3);
    write("sixtieths.txt", 4, 3, 0.2 / 60, 0.8 / 60, 1.0 / 60, 4);
    const struct {
        const char* name;
        const char *xText, *yText;
        double x0, x1, y0, y1;
        int cols, rows;
    } cases[] = {{"thirtieths", ".0333", ".0335", 0, 2, 0, 0.067, 61, 3},
                 {"sixtieths", ".01667", ".0167", 0.0033, 0.0533, 0.0133, 0.0467, 4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(std::string(c.name) + ".txt");
        w->cmdConvert_Click();
        EXPECT_EQ(w->txtXInt->text(), c.xText);
        EXPECT_EQ(w->txtYInt->text(), c.yText);
        const engine::Grid g = engine::ReadGridFile(dir.file(std::string(c.name) + ".grd"));
        EXPECT_EQ(g.nCols, c.cols);
        EXPECT_EQ(g.nRows, c.rows);
        EXPECT_NEAR(g.xMin, c.x0, 1e-9);
        EXPECT_NEAR(g.xMax, c.x1, 1e-9);
        EXPECT_NEAR(g.yMin, c.y0, 1e-9);
        EXPECT_NEAR(g.yMax, c.y1, 1e-9);
    }
}

TEST_P(TextToGrid, AnEmptyPointFileIsRefusedNamingItWhicheverStageComesFirst) {
    dir.write("e.txt", "");
    const struct {
        bool undercuts, outline, autoIntervals;
    } cases[] = {
        {true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.undercuts) + std::to_string(c.outline) +
                     std::to_string(c.autoIntervals));
        w->chkRemoveUndercuts->setChecked(c.undercuts);
        w->chkBlankOutline->setChecked(c.outline);
        (c.autoIntervals ? w->optAutoInt : w->optInterval)->setChecked(true);
        Choose("e.txt");
        ScriptedMsgBox box;
        box.Expect("\"" + dir.file("e.txt") + "\" holds no point");
        EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
        EXPECT_EQ(Files(), std::set<std::string>{"e.txt"});
    }
}

TEST_P(TextToGrid, MessagesNameTheUsersFileNeverAPrivateCopy) {
    // A mould scan whose outline fails: the private mirrored copy is what the stage read.
    dir.write("x.txt", Dome(0.5, -3));
    w->chkRemoveUndercuts->setChecked(false);
    w->chkMould->setChecked(true);
    Choose("x.txt");
    {
        ScriptedMsgBox box;
        box.Expect("E004");
        w->cmdConvert_Click();
        ASSERT_EQ(box.Shown().size(), 1u);
        EXPECT_NE(box.Shown()[0].text.find(dir.file("x.txt")), std::string::npos)
            << box.Shown()[0].text;
        EXPECT_EQ(box.Shown()[0].text.find(ScratchPrefix()), std::string::npos);
    }
    w->chkMould->setChecked(false);

    // A truncated STL: its last vertex line is cut short.
    dir.write("trunc.stl",
              "solid p\r\n facet normal 0 0 1\r\n  outer loop\r\n   vertex 0 0 0\r\n"
              "   vertex 1 0 0\r\n   vertex 0 1");
    Types("STL surface file (*.stl)", "Surfer grid file (*.grd)");
    w->chkBlankOutline->setChecked(false);
    Choose("trunc.stl");
    {
        ScriptedMsgBox box;
        box.Expect("trunc.stl");
        EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
        ASSERT_EQ(box.Shown().size(), 1u);
        EXPECT_EQ(box.Shown()[0].text.find("truncv.txt"), std::string::npos) << box.Shown()[0].text;
        EXPECT_NE(box.Shown()[0].text.find("Vertex line 3"), std::string::npos) << box.Shown()[0].text;
    }

    // A grid of one row to VRML, Picza and DXF: the message names the grid.
    {
        std::ofstream row(dir.file("row.grd"), std::ios::binary);
        row << "DSAA\r\n5 1\r\n0 4\r\n0 0\r\n0 4\r\n0 1 2 3 4\r\n";
    }
    for (const char* to : {"VRML file ElevationGrid (*.wrl)", "Picza file (*.pix)",
                           "AutoCAD DXF file (*.dxf)"}) {
        SCOPED_TRACE(to);
        Types("Surfer grid file (*.grd)", to);
        Choose("row.grd");
        ScriptedMsgBox box;
        box.Expect("single row");
        EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
        ASSERT_EQ(box.Shown().size(), 1u);
        EXPECT_NE(box.Shown()[0].text.find(dir.file("row.grd")), std::string::npos)
            << box.Shown()[0].text;
    }
    EXPECT_FALSE(Files().count("row.dat"));
}

TEST_P(TextToGrid, AnOutputNeverReplacesItsOwnInput) {
    struct Case {
        const char* from;
        const char* to;
        const char* input;
    } cases[] = {{"Picza file (*.pix)", "CSV file (*.csv,*.dat)", "p.csv"},
                 {"CSV file (*.csv,*.dat)", "Tiff DEM file (*.tif)", "q.tif"},
                 {"Text file (in grid) (*.txt)", "Surfer grid file (*.grd)", "g.grd"},
                 // a surface file named like the vertex text written beside it
                 {"Avizo surf file (*.surf)", "Surfer grid file (*.grd)", "s.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        dir.write(c.input, "0,0,1\r\n1,0,2\r\n0,1,3\r\n1,1,4\r\n");
        Types(c.from, c.to);
        Choose(c.input);
        ScriptedMsgBox box;
        box.Expect("would replace the input file", MsgResult::OK, "Filename");
        EXPECT_FALSE(RunHandler("Convert", [&] { w->cmdConvert_Click(); }));
        EXPECT_EQ(dir.read(c.input), "0,0,1\r\n1,0,2\r\n0,1,3\r\n1,1,4\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(BothDialects, TextToGrid, ::testing::Values(6, 8));

}  // namespace
}  // namespace orv::test
