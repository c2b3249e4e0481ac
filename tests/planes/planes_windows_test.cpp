// The plane, outline, landmark and rotation windows run as the user runs them, with the
// built-in engine in process, in both dialects: the scripted prompt saves the digit
// files, the handlers are clicked, the files they write are read back.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/automation/documents.h"
#include "engine/grid/gridfile.h"
#include "gridfns/frmSurfFns.h"
#include "planes/frmEnamOut.h"
#include "planes/frmLandFind.h"
#include "planes/frmPlaneFit.h"
#include "planes/frmRotateAll.h"
#include "planes/occvector_step.h"
#include "planes/planefit.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/textio.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "support/esc_on_progress.h"
#include "support/recording_feedback.h"
#include "support/scripted_msgbox.h"
#include "surfer/planes.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

class PlaneWindows : public SurferTest {
  protected:
    QString Dir() const { return QString::fromStdString(dir.str()); }
    std::string Read(const std::string& name) const { return dir.read(name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
    // The digitising prompt, answered OK after the scripted user saved `content`.
    void Digitise(ScriptedMsgBox& box, const std::string& instruction, const std::string& file,
                  const std::string& content) {
        box.Expect(instruction + "\n\rSave as " + file, MsgResult::OK, "Digitise map",
                   [this, file, content] { dir.write(file, content); });
    }
    // On an enamel window with its topography entered: the occlusal vector from (5, 6) to
    // (5, 2), then two outlines, a quadrilateral and a triangle.
    void DigitiseVectorAndTwoOutlines(frmEnamOut& w, ScriptedMsgBox& box) {
        Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", "5,6\r\n5,2\r\n");
        w.cmdDigOccVect->click();
        w.txtNoSeg->setText("2");
        Digitise(box, "Use 'Digitise' to define enamel outline 1.", "digit1.dat",
                 "2,2\r\n6,2\r\n6,5\r\n2,5\r\n");
        Digitise(box, "Use 'Digitise' to define enamel outline 2.", "digit2.dat",
                 "7,1\r\n9,1\r\n8,3\r\n");
        w.cmdDigEnamOut->click();
    }
    // On a loaded landmark window: the trials t1.dat .. t`count`.dat of the test folder
    // added one by one, then converted to slice lines.
    void AddAndConvertTrials(frmLandFind& w, int count) {
        w.Form_Load();
        w.picker1->MoveTo(Dir());
        w.Text5->setText(QString::number(count));
        for (int i = 1; i <= count; ++i) {
            w.Text1->setText(QString("t%1.dat").arg(i));
            w.Command4->click();
            EXPECT_EQ(w.Label7->text(), QString("%1/%2").arg(i).arg(count));
        }
        w.Command5->click();
    }
};

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ORV_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(PlaneWindows, PlaneFitGivesTheDigitisedPlaneInTheBoxAndTheFormulaFile) {
    const Plane plane{0.125, -0.5, 4.0};
    WritePlaneGrid("m1.grd", plane);
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmPlaneFit w;
        w.picker->MoveTo(Dir());
        w.Text1->setText("m1.grd");
        w.chkIntersectionGrid->setChecked(true);
        w.chkPlotIntersectionGrid->setChecked(true);
        if (version == 8) {  // four of the five points
            w.Option3->click();
            w.Text2->setText("4");
        }
        ScriptedMsgBox box;
        Digitise(box, "Use 'Digitise' to define points to fit plane.", "digit.dat",
                 "1,1\r\n8.5,2\r\n4,7.25\r\n2.5,5\r\n9 7\r\n");
        w.cmdPFit->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(w.Label4->text(), "5");
        const PlaneCoefs f = ReadPlaneFormula(Str(w.txtFormula->text()));
        EXPECT_NEAR(f.a, plane.a, 1e-9);
        EXPECT_NEAR(f.b, plane.b, 1e-9);
        EXPECT_NEAR(f.c, plane.c, 1e-9);
        EXPECT_EQ(Read("m1planeform.txt"), Str(w.txtFormula->text()) + "\r\n");
        const engine::Grid g = engine::ReadGridFile(dir.file("m1plane.grd"));
        EXPECT_EQ(g.nCols, 11);
        EXPECT_EQ(g.nRows, 9);
        EXPECT_DOUBLE_EQ(g.xMax, 10);
        EXPECT_NEAR(g.at(10, 8), plane(10, 8), 1e-9);
        const engine::Grid both = engine::ReadGridFile(dir.file("m1top+plane.grd"));
        EXPECT_NEAR(both.at(3, 3), plane(3, 3), 1e-9);
        EXPECT_FALSE(Exists("m1pl0.dat"));
        // The intersection grid plotted as a relief map through the grid functions window.
        const auto maps = engine::AsPlot(AttachSurfer()->ActiveDocument(), "test")->Page().Maps();
        ASSERT_FALSE(maps.empty());
        EXPECT_EQ(maps.back()->GridPath(), dir.file("m1top+plane.grd"));
        EXPECT_EQ(maps.back()->Type(), engine::plot::MapType::Relief);
        engine::QuitAllInstances();
    }
}

// The intersection grid is plotted as a relief map with the grid functions window's other
// plot choices, on the tile its batches have reached: as that window plots it.
TEST_F(PlaneWindows, PlaneFitPlotsWithTheGridFunctionsWindowsChoices) {
    WritePlaneGrid("m1.grd");
    PlotSettings plot;
    frmSurfFns fns(plot);
    fns.Form_Load();
    fns.optContour->setChecked(true);
    fns.chkLabelSurfer->setChecked(false);
    fns.txtNoInPlotRow->setText("2");
    plot.mapIndex = 4;
    frmPlaneFit w(plot);
    w.picker->MoveTo(Dir());
    w.Text1->setText("m1.grd");
    w.chkIntersectionGrid->setChecked(true);
    w.chkPlotIntersectionGrid->setChecked(true);
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define points to fit plane.", "digit.dat",
             "1,1\r\n8.5,2\r\n4,7.25\r\n");
    w.cmdPFit->click();
    EXPECT_EQ(box.Pending(), 0u);
    const std::string both = dir.file("m1top+plane.grd");
    const auto fitPage = engine::AsPlot(AttachSurfer()->ActiveDocument(), "test");
    fns.PlotSurfer(both, 1);
    // The same tile is taken on the fit's page: the second map goes to a page of its own,
    // where it stands as the fit's does.
    const auto fnsPage = engine::AsPlot(AttachSurfer()->ActiveDocument(), "test");
    ASSERT_NE(fnsPage, fitPage);
    ASSERT_FALSE(fitPage->Page().Maps().empty());
    ASSERT_EQ(fnsPage->Page().Maps().size(), 1u);
    const auto& byFit = *fitPage->Page().Maps().back();
    const auto& byFns = *fnsPage->Page().Maps().back();
    EXPECT_EQ(byFit.GridPath(), both);
    EXPECT_EQ(byFit.Type(), engine::plot::MapType::Relief);
    EXPECT_DOUBLE_EQ(byFit.Left(), byFns.Left());
    EXPECT_DOUBLE_EQ(byFit.Top(), byFns.Top());
    for (const auto& page : {fitPage, fnsPage})
        for (const auto& s : page->Page().Shapes())
            EXPECT_EQ(std::dynamic_pointer_cast<engine::plot::Text>(s), nullptr);
    EXPECT_EQ(fns.MapIndex(), 4);
}

TEST_F(PlaneWindows, PlaneGridHasTheTopographysLimitsForASpacingOfManyDecimals) {
    // A y spacing of 0.0123456789 (as an exact-resolution regrid gives): the plane grid
    // must match the topography node for node, or the intersection grid cannot be made.
    {
        std::ofstream f(dir.file("m2.grd"), std::ios::binary);
        f.precision(17);
        f << "DSAA\r\n11 9\r\n0 10\r\n0 " << 8 * 0.0123456789 << "\r\n0 1\r\n";
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 11; ++c)
                f << 0.1 * c << " ";
            f << "\r\n";
        }
    }
    const engine::Grid topo = engine::ReadGridFile(dir.file("m2.grd"));
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmPlaneFit w;
        w.picker->MoveTo(Dir());
        w.Text1->setText("m2.grd");
        w.chkIntersectionGrid->setChecked(true);
        ScriptedMsgBox box;
        Digitise(box, "Use 'Digitise' to define points to fit plane.", "digit.dat",
                 "1,0.01\r\n8.5,0.02\r\n4,0.09\r\n");
        w.cmdPFit->click();
        EXPECT_EQ(box.Pending(), 0u);
        const engine::Grid g = engine::ReadGridFile(dir.file("m2plane.grd"));
        EXPECT_EQ(g.nCols, topo.nCols);
        EXPECT_EQ(g.nRows, topo.nRows);
        EXPECT_DOUBLE_EQ(g.xMin, topo.xMin);
        EXPECT_DOUBLE_EQ(g.xMax, topo.xMax);
        EXPECT_DOUBLE_EQ(g.yMin, topo.yMin);
        EXPECT_DOUBLE_EQ(g.yMax, topo.yMax);
        EXPECT_TRUE(Exists("m2top+plane.grd"));
        std::filesystem::remove(dir.file("m2top+plane.grd"));
        engine::QuitAllInstances();
    }
}

TEST_F(PlaneWindows, PlaneFitPlotsNothingWhenNoIntersectionGridIsMade) {
    WritePlaneGrid("m1.grd");
    frmPlaneFit w;
    w.picker->MoveTo(Dir());
    w.Text1->setText("m1.grd");
    w.chkPlotIntersectionGrid->setChecked(true);
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define points to fit plane.", "digit.dat",
             "1,1\r\n8.5,2\r\n4,7.25\r\n");
    w.cmdPFit->click();
    EXPECT_TRUE(Exists("m1planeform.txt"));
    EXPECT_FALSE(Exists("m1top+plane.grd"));
    // (The engine window may show the grid being digitised; nothing else is drawn.)
    for (const auto& doc : AttachSurfer()->AllDocuments())
        if (doc->Kind() == engine::DocKind::Plot) {
            for (const auto& map : engine::AsPlot(doc, "test")->Page().Maps())
                EXPECT_EQ(map->GridPath(), dir.file("m1.grd"));
        }
}

TEST_F(PlaneWindows, PlaneFitRefusesMissingGridAndPointCountsWithoutAPlane) {
    WritePlaneGrid("m1.grd");
    struct Case {
        const char* grid;
        int option;
        const char* other;
        const char* digits;
        const char* message;
    };
    const Case cases[] = {
        {"*.grd", 1, "", nullptr, "Choose grid filename"},
        {"", 1, "", nullptr, "Choose grid filename"},
        {"m1.grd", 3, "7", "1,1\r\n2,5\r\n7,3\r\n", "only 3 were digitised"},
        {"m1.grd", 1, "", "1,1\r\n2,5\r\n", "at least 3 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        frmPlaneFit w;
        w.picker->MoveTo(Dir());
        w.Text1->setText(c.grid);
        if (c.option == 3) {
            w.Option3->click();
            w.Text2->setText(c.other);
        }
        ScriptedMsgBox box;
        if (c.digits)
            Digitise(box, "Use 'Digitise' to define points to fit plane.", "digit.dat", c.digits);
        box.Expect(c.message);
        w.cmdPFit->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_FALSE(Exists("m1planeform.txt"));
        EXPECT_FALSE(Exists("m1plane.grd"));
    }
}

TEST_F(PlaneWindows, OcclusalVectorOfTwoCuspTipsAndThePerpendicularPlane) {
    // Topography rising along x only, so tips at (2, 3) and (2, 2) give d = (0, 1, 0);
    // facet plane z = x: V = (1, 0, 1) and the plane at right angles is z = -x.
    WritePlaneGrid("m1.grd", Plane{0.5, 0, 3});
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        dir.write("m1planeform.txt", "z(x,y) = 0 + 0y + 1x\r\n");
        frmPlaneFit w;
        w.picker->MoveTo(Dir());
        w.Text1->setText("m1.grd");
        ScriptedMsgBox box;
        Digitise(box, "Use 'Digitise' to define two cusp tips.", "digit.dat", "2,3\r\n2,2\r\n");
        w.cmdOccVect->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(ReadNumberListFile(dir.file("m1_ovplpts.dat")).values,
                  (std::vector<double>{0, 0, 0, -1, 0, 1, 0, -2, 0}));
        const PlaneCoefs f = ReadPlaneFormulaFile(dir.file("m1ovplaneform.txt"));
        EXPECT_NEAR(f.a, -1, 1e-9);
        EXPECT_NEAR(f.b, 0, 1e-9);
        EXPECT_NEAR(f.c, 0, 1e-9);
        EXPECT_EQ(Read("m1ovplaneform.txt"), Str(w.txtOVFormula->text()) + "\r\n");
        // The status line says how steep the vector is, how it was made and from what.
        EXPECT_EQ(w.stepStatus->Text().toStdString(),
                  "Occlusal vector (1, 0, 1), 45.0 degrees from +z, by the carnassial method "
                  "(the line of the two cusp tips crossed with the normal of the facet plane " +
                      dir.file("m1planeform.txt") + "); the plane perpendicular to it: " +
                      dir.file("m1ovplane.grd") + ", " + dir.file("m1ovplaneform.txt") + ".");
        EXPECT_TRUE(Exists("m1_ctp.dat"));
        EXPECT_TRUE(Exists("m1_ctpz.dat"));
        EXPECT_TRUE(Exists("m1ovplane.grd"));
        engine::QuitAllInstances();
    }
}

// Esc while the plane fit's or the occlusal vector's grids are made (as soon as the
// progress moves, in the window or in the engine's status bar): the status line says the
// step stopped and names the files it wrote before the stop.
TEST_F(PlaneWindows, AStoppedPlaneStepSaysWhatItWrote) {
    WritePlaneGrid("m1.grd", Plane{0.5, 0, 3});
    struct Case {
        const char* what;
        bool occVector;     // "Find occlusal vector"; else "Digitise points for plane"
        const char* after;  // Esc once this file is there; empty: at once
        std::vector<std::string> written;  // before the report's files, after them
    };
    const Case cases[] = {
        {"plane grid", false, "", {"m1pl.dat", "m1plz.dat"}},
        {"intersection grid", false, "m1planeform.txt",
         {"m1pl.dat", "m1plz.dat", "m1plane.grd", "", "m1planeform.txt"}},
        {"occlusal vector", true, "", {"m1_ctp.dat", "m1_ctpz.dat"}},
        {"perpendicular plane", true, "m1_ovplpts.dat",
         {"m1_ctp.dat", "m1_ctpz.dat", "m1_ovplpts.dat"}},
    };
    for (int version : {6, 8}) {
        UseVersion(version);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(version));
            for (const char* f : {"m1planeform.txt", "m1plane.grd", "m1_ovplpts.dat"})
                std::filesystem::remove(dir.file(f));
            dir.write("m1planeform.txt", "z(x,y) = 0 + 0y + 1x\r\n");
            if (!c.occVector) std::filesystem::remove(dir.file("m1planeform.txt"));
            frmPlaneFit w;
            w.picker->MoveTo(Dir());
            w.Text1->setText("m1.grd");
            w.chkIntersectionGrid->setChecked(true);
            w.chkPlotIntersectionGrid->setChecked(false);
            ScriptedMsgBox box;
            if (c.occVector)
                Digitise(box, "Use 'Digitise' to define two cusp tips.", "digit.dat",
                         "2,3\r\n2,2\r\n");
            else
                Digitise(box, "Use 'Digitise' to define points to fit plane.", "digit.dat",
                         "1,1\r\n8.5,2\r\n4,7.25\r\n");
            const SurferRef app = AttachSurfer(false);
            {
                const std::string after = *c.after ? dir.file(c.after) : std::string();
                EscWhenProgressMoves esc(
                    {w.stepStatus->Bar(), EngineMemberBar(app.get())},
                    [after] { return after.empty() || std::filesystem::exists(after); });
                (c.occVector ? w.cmdOccVect : w.cmdPFit)->click();
            }
            EXPECT_EQ(box.Pending(), 0u);
            std::string names;
            for (const std::string& f : c.written) {
                std::vector<std::string> here{f};
                if (f.empty())
                    here = PlaneReportFiles(DirWithSep(dir.str()), dir.file("m1plane_report.txt"));
                for (const std::string& h : here)
                    names += (names.empty() ? "" : ", ") +
                             std::filesystem::path(h).filename().string();
            }
            EXPECT_EQ(w.stepStatus->Text().toStdString(),
                      std::string("Stopped: ") +
                          (c.occVector ? "Find occlusal vector" : "Digitise points for plane") +
                          ". Written before the stop: " + names + ".");
            EXPECT_FALSE(Exists(c.occVector ? "m1ovplane.grd" : "m1top+plane.grd"));
        }
        engine::QuitAllInstances();
    }
}

TEST_F(PlaneWindows, OcclusalVectorRefusesWhatHasNoDirection) {
    WritePlaneGrid("m1.grd", Plane{0.5, 0, 3});
    struct Case {
        const char* planeForm;  // nullptr: no file
        const char* digits;     // nullptr: no prompt
        const char* message;
    };
    const Case cases[] = {
        {nullptr, nullptr, "m1planeform.txt"},
        {"not a formula\r\n", nullptr, "m1planeform.txt"},
        {"z(x,y) = 0 + 0y + 1x\r\n", "2,2\r\n2,2\r\n", "coincide"},
        // A horizontal facet plane and tips along x: V = (0, 1, 0), the plane at right
        // angles would be vertical.
        {"z(x,y) = 5 + 0y + 0x\r\n", "3,2\r\n2,2\r\n", "horizontal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(dir.file("m1planeform.txt"));
        std::filesystem::remove(dir.file("m1ovplaneform.txt"));
        if (c.planeForm) dir.write("m1planeform.txt", c.planeForm);
        frmPlaneFit w;
        w.picker->MoveTo(Dir());
        w.Text1->setText("m1.grd");
        ScriptedMsgBox box;
        if (c.digits)
            Digitise(box, "Use 'Digitise' to define two cusp tips.", "digit.dat", c.digits);
        box.Expect(c.message);
        w.cmdOccVect->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_FALSE(Exists("m1ovplaneform.txt"));
    }
}

TEST_F(PlaneWindows, EnamelOutlinesWriteBothFilesWithSegmentSeparators) {
    const Plane plane{0.5, -0.25, 3};
    WritePlaneGrid("m1.grd", plane);
    const double w0 = plane.c / std::sqrt(0.25 + 0.0625 + 1);  // height above the plane's parallel
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        dir.write("m1planeform.txt", PlaneFormulaLine(plane.a, plane.b, plane.c) + "\r\n");
        frmEnamOut w;
        w.Form_Load();
        w.picker->MoveTo(Dir());
        w.Text7->setText("m1.grd");
        w.cmdInputTopo->click();
        w.cmdInputPlane->click();
        EXPECT_EQ(w.lblYValue->text(), "-0.25");
        ScriptedMsgBox box;
        DigitiseVectorAndTwoOutlines(w, box);
        EXPECT_EQ(Read("m1S1_crp.bln").substr(0, 2), " 5");
        // Neither option chosen: asked once, the answer stays.
        box.Expect("Upper outline?", MsgResult::No);
        w.cmdTransform->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_TRUE(w.optLower->isChecked());
        const int r1 = CountLines(dir.file("m1S1_crsl.dat"));
        const int r2 = CountLines(dir.file("m1S2_crsl.dat"));
        for (const char* name : {"m1Out.csv", "m1OutZ.csv"}) {
            std::istringstream in(Read(name));
            std::vector<std::string> lines;
            for (std::string l; std::getline(in, l);)
                lines.push_back(l);
            ASSERT_EQ(static_cast<int>(lines.size()), r1 + r2 + 2) << name;
            EXPECT_EQ(lines[r1], "99999,\r");
            EXPECT_EQ(lines[r1 + r2 + 1], "99999,\r");
        }
        // Every slice point lies on the plane: its w is the plane's own height.
        const NumberList lower = ReadNumberListFile(dir.file("m1OutZ.csv"));
        EXPECT_NEAR(lower.values[2], w0, 1e-9);
        EXPECT_NEAR(lower.values[3 * (r1 - 1) + 2], w0, 1e-9);
        // "Upper": every v changes sign.
        w.optUpper->setChecked(true);
        w.cmdTransform->click();
        const NumberList upper = ReadNumberListFile(dir.file("m1OutZ.csv"));
        ASSERT_EQ(upper.values.size(), lower.values.size());
        EXPECT_EQ(upper.values[0], lower.values[0]);
        EXPECT_EQ(upper.values[1], -lower.values[1]);
        EXPECT_EQ(upper.values[2], lower.values[2]);
        engine::QuitAllInstances();
    }
}

// An outline refused after it was digitised (two points enclose no area) leaves the
// last run's outline files whole, and the transform still reads them; a missing grid is
// refused before any prompt.
TEST_F(PlaneWindows, EnamelOutlineRefusedMidRunLeavesTheLastRunsFilesWhole) {
    WritePlaneGrid("m1.grd", Plane{0.5, -0.25, 3});
    frmEnamOut w;
    w.Form_Load();
    w.picker->MoveTo(Dir());
    w.Text7->setText("m1.grd");
    w.cmdInputTopo->click();
    ScriptedMsgBox box;
    DigitiseVectorAndTwoOutlines(w, box);
    ASSERT_EQ(w.NumSegments, 2);
    std::map<std::string, std::string> before;
    for (const char* f : {"m1S1_crp.dat", "m1S1_crp.bln", "m1S1_crsl.dat", "m1S2_crp.dat",
                          "m1S2_crp.bln", "m1S2_crsl.dat"})
        before[f] = Read(f);

    // A new run: the first outline is fine, the second has two points.
    Digitise(box, "Use 'Digitise' to define enamel outline 1.", "digit1.dat",
             "1,1\r\n4,1\r\n4,4\r\n");
    Digitise(box, "Use 'Digitise' to define enamel outline 2.", "digit2.dat", "7,1\r\n9,1\r\n");
    box.Expect(
        "holds 2 points; an area needs at least 3. Digitise the area again. Nothing of "
        "this run was written; the transform still reads the 2 outline(s) of the last run.");
    w.cmdDigEnamOut->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(w.NumSegments, 2);
    for (const auto& [f, text] : before)
        EXPECT_EQ(Read(f), text) << f;

    // The grid gone: refused before the prompt.
    std::filesystem::remove(dir.file("m1.grd"));
    box.Expect("The topography grid " + dir.file("m1.grd") + " is missing");
    w.cmdDigEnamOut->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(w.NumSegments, 2);
}

// Esc while a second run's outlines are sliced (as soon as the window's bar moves, once
// the first is done): the run stops, the status line says nothing of it was written, and
// the last run's outlines stay whole for the transform.
TEST_F(PlaneWindows, AStoppedOutlineRunSaysNothingWasWrittenAndKeepsTheLastRun) {
    WritePlaneGrid("m1.grd", Plane{0.5, -0.25, 3});
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmEnamOut w;
        w.Form_Load();
        w.picker->MoveTo(Dir());
        w.Text7->setText("m1.grd");
        w.cmdInputTopo->click();
        ScriptedMsgBox box;
        DigitiseVectorAndTwoOutlines(w, box);
        ASSERT_EQ(w.NumSegments, 2);
        std::map<std::string, std::string> before;
        for (const char* f : {"m1S1_crp.dat", "m1S1_crp.bln", "m1S1_crsl.dat", "m1S2_crp.dat",
                              "m1S2_crp.bln", "m1S2_crsl.dat"})
            before[f] = Read(f);
        Digitise(box, "Use 'Digitise' to define enamel outline 1.", "digit1.dat",
                 "1,1\r\n4,1\r\n4,4\r\n");
        {
            EscWhenProgressMoves esc({w.stepStatus->Bar()});
            w.cmdDigEnamOut->click();
        }
        EXPECT_EQ(box.Pending(), 0u) << "no prompt for the second outline";
        EXPECT_EQ(w.stepStatus->Text().toStdString(),
                  "Stopped: Digitise outline(s). Nothing was written.");
        EXPECT_EQ(w.NumSegments, 2);
        for (const auto& [f, text] : before)
            EXPECT_EQ(Read(f), text) << f;
        engine::QuitAllInstances();
    }
}

// The topography and plane entered first stay for the life of the window, whatever grid
// is chosen since: the status line says which are in use, and each step's line names the
// grid it worked on.
TEST_F(PlaneWindows, EnamelOutlinesSayWhichGridTheyUse) {
    WritePlaneGrid("m1.grd", Plane{0.5, -0.25, 3});
    WritePlaneGrid("m2.grd", Plane{0, 0, 1});
    dir.write("m1planeform.txt", "z(x,y) = 3 + -0.25y + 0.5x\r\n");
    frmEnamOut w;
    w.Form_Load();
    w.picker->MoveTo(Dir());
    w.Text7->setText("m1.grd");
    w.cmdInputTopo->click();
    EXPECT_EQ(w.stepStatus->Text().toStdString(),
              "In use: the topography " + dir.file("m1.grd") + ".");
    w.cmdInputPlane->click();
    const std::string inUse = "the topography " + dir.file("m1.grd") + " and the plane of m1planeform.txt";
    EXPECT_EQ(w.stepStatus->Text().toStdString(), "In use: " + inUse + ".");
    w.Text7->setText("m2.grd");
    for (QPushButton* b : {w.cmdInputTopo, w.cmdInputPlane}) {
        w.stepStatus->Clear();
        b->click();
        EXPECT_EQ(w.stepStatus->Text().toStdString(),
                  "The outlines use " + inUse +
                      ", entered first; m2.grd is not used. Close the window and open it "
                      "again to work on another grid.");
    }
    EXPECT_EQ(w.TopoGrid, dir.file("m1.grd"));
    ScriptedMsgBox box;
    DigitiseVectorAndTwoOutlines(w, box);
    EXPECT_EQ(w.stepStatus->Text().toStdString(),
              "Done: 2 outline(s) on " + dir.file("m1.grd") + ".");
    w.optUpper->setChecked(true);
    w.cmdTransform->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(w.stepStatus->Text().toStdString(),
              "Done: m1Out.csv, m1OutZ.csv, 2 outline(s) on " + dir.file("m1.grd") + ", upper.");
    EXPECT_TRUE(Exists("m1Out.csv"));
    EXPECT_FALSE(Exists("m2Out.csv"));
}

// A double-click in the grid list enters the topography, then the plane, then nothing.
TEST_F(PlaneWindows, EnamelDoubleClickEntersTopographyThenPlane) {
    WritePlaneGrid("m1.grd");
    dir.write("m1planeform.txt", "z(x,y) = 3 + -0.25y + 0.5x\r\n");
    frmEnamOut w;
    w.Form_Load();
    w.picker->MoveTo(Dir());
    ASSERT_EQ(w.File3->List(0), "m1.grd");
    w.File3->SetListIndex(0);
    for (int click = 1; click <= 3; ++click)
        emit w.File3->DblClick();
    EXPECT_TRUE(w.TopoEntered);
    EXPECT_TRUE(w.PlaneEntered);
    EXPECT_EQ(w.TopoStem, dir.file("m1"));
    EXPECT_EQ(w.lblXValue->text(), "0.5");
    EXPECT_EQ(w.lblCValue->text(), "3");
}

// The rake window's carnassial form: a crest code in the stem, the facet plane named by
// the grid alone, the unit vector.
TEST_F(PlaneWindows, OcclusalVectorWithACrestCodeReadsThePlaneOfTheGrid) {
    WritePlaneGrid("m1.grd", Plane{0.5, 0, 3});
    dir.write("m1planeform.txt", "z(x,y) = 0 + 0y + 1x\r\n");
    const SurferRef app = AttachSurfer();
    OccVectorOptions opt;
    opt.instruction = "Use 'Digitise' to define two cusp tips.";
    opt.folder = dir.str() + "/";
    opt.gridPath = dir.file("m1.grd");
    opt.base = "m1";
    opt.stem = opt.folder + "m1prpac";
    opt.tag = "_ctp";
    opt.carnassial = true;
    ScriptedMsgBox box;
    Digitise(box, opt.instruction, "digit.dat", "2,3\r\n2,2\r\n");
    RecordingFeedback feedback;
    const auto r = DigitiseOccVector(app, opt, feedback);
    ASSERT_TRUE(r);
    EXPECT_EQ(feedback.written, (std::vector<std::string>{dir.file("m1prpac_ctp.dat"),
                                                          dir.file("m1prpac_ctpz.dat")}));
    const Vec3 u = UnitVector(r->v, "occlusal vector");
    EXPECT_NEAR(u.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(u.z, std::sqrt(0.5), 1e-12);
    EXPECT_TRUE(Exists("m1prpac_ctp.dat"));
    EXPECT_TRUE(Exists("m1prpac_ctpz.dat"));
    // Cancel: nothing copied, no vector.
    std::filesystem::remove(dir.file("m1prpac_ctp.dat"));
    box.Expect("Save as digit.dat", MsgResult::Cancel, "Digitise map");
    RecordingFeedback cancelled;
    EXPECT_FALSE(DigitiseOccVector(app, opt, cancelled));
    EXPECT_TRUE(cancelled.written.empty());
    EXPECT_FALSE(Exists("m1prpac_ctp.dat"));
}

TEST_F(PlaneWindows, EnamelOccVectorIsTheUnitVectorOfTwoKnownPoints) {
    WritePlaneGrid("m1.grd", Plane{0, 0, 2});
    frmEnamOut w;
    w.Form_Load();
    w.picker->MoveTo(Dir());
    w.Text7->setText("m1.grd");
    ScriptedMsgBox box;
    box.Expect("Enter the topography grid first");  // steps out of order are refused
    w.cmdTransform->click();
    w.cmdInputTopo->click();
    Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", "0,0\r\n3,4\r\n");
    w.cmdDigOccVect->click();
    ASSERT_TRUE(w.OccVector);
    EXPECT_NEAR(w.OccVector->x, -0.6, 1e-12);
    EXPECT_NEAR(w.OccVector->y, -0.8, 1e-12);
    EXPECT_NEAR(w.OccVector->z, 0, 1e-12);
    EXPECT_TRUE(Exists("m1_ovpz.dat"));
    box.Expect("Enter the plane first");
    w.cmdTransform->click();
    w.txtNoSeg->setText("0");
    box.Expect("no number of enamel segments");
    w.cmdDigEnamOut->click();
    EXPECT_EQ(box.Pending(), 0u);
}

// Three trials of three landmarks on z = 0.5x + 0.25y + 1: the table against the
// fixture worked out apart from the program, the tooth length, the height files and
// the distances from a plane.
TEST_F(PlaneWindows, LandmarkRunWritesTheTableToothLengthAndPlaneDistances) {
    WritePlaneGrid("m1.grd", Plane{0.5, 0.25, 1});
    // Blank lines after the last landmark of the first trial are no landmarks.
    dir.write("t1.dat", "1,1\r\n4,5\r\n7,1\r\n\r\n \r\n");
    dir.write("t2.dat", "1,2\r\n4,5\r\n7,2\r\n");
    dir.write("t3.dat", "1 3\r\n4 5\r\n7 3\r\n");
    dir.write("pl.txt", "z(x,y) = 1.5 + 0.25y + -0.5x\r\n");
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        ScriptedMsgBox box;  // none expected
        frmLandFind w;
        AddAndConvertTrials(w, 3);
        EXPECT_EQ(w.Label13->text(), "3");
        w.Text2->setText("m1.grd");
        w.Command6->click();
        EXPECT_EQ(w.Text3->text(), "m1calcresults.csv");
        EXPECT_EQ(Read("t1z.dat"), "1,1,1.75\r\n4,5,4.25\r\n7,1,4.75\r\n");
        // Each trial's slice line, slice and slice match file in the trial folder.
        EXPECT_EQ(Read("tempbln1.bln"), "3,0\r\n1,1\r\n4,5\r\n7,1\r\n");
        EXPECT_EQ(Read("tempz1.dat"), "1,1,1.75\r\n4,5,4.25\r\n7,1,4.75\r\n");
        EXPECT_EQ(Read("tempz3.dat"), "1,3,2.25\r\n4,5,4.25\r\n7,3,5.25\r\n");
        for (const char* f : {"tempbln2.bln", "tempbln3.bln", "tempdat1.dat", "tempdat2.dat",
                              "tempdat3.dat", "tempz2.dat"})
            EXPECT_TRUE(Exists(f)) << f;
        w.chkToothLength->setChecked(true);
        w.Command3->click();
        EXPECT_EQ(Read("m1calcresults.csv"), Fixture("planes/landmarks_3x3_calcresults.csv"));
        EXPECT_EQ(Read("m1_tl.txt"), "4.802\r\n");
        w.Text4->setText("pl.txt");
        w.Command11->click();
        const std::string all = Read("m1calcresults.csv");
        const auto at = all.find("Distance of Point from plane\r\n");
        ASSERT_NE(at, std::string::npos);
        const NumberList d = [&] {
            dir.write("distances.dat", all.substr(at + 30));
            NumberList list = ReadNumberListFile(dir.file("distances.dat"));
            std::filesystem::remove(dir.file("distances.dat"));
            return list;
        }();
        ASSERT_EQ(d.values.size(), 6u);
        const double expected[] = {0.436435780471985, 3.05505046330389, 5.6736651461358};
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(d.values[2 * j], j + 1);
            EXPECT_NEAR(d.values[2 * j + 1], expected[j], 1e-12);
        }
        EXPECT_NE(all.find("\r\nz(x,y) = 1.5 + 0.25y + -0.5x\r\n"), std::string::npos);
        std::filesystem::remove(dir.file("m1calcresults.csv"));
        engine::QuitAllInstances();
    }
}

// Esc while the trials' lines are sliced (as soon as the window's progress moves, after
// the first slice, or once the second is there; the stop comes between two slices): the
// status line says the step stopped and names the slices written before the stop; no
// landmark is matched.
TEST_F(PlaneWindows, AStoppedLandmarkSliceSaysWhichSlicesItWrote) {
    WritePlaneGrid("m1.grd", Plane{0.5, 0.25, 1});
    for (int i = 1; i <= 3; ++i)
        dir.write("t" + std::to_string(i) + ".dat", "1," + std::to_string(i) + "\r\n4,5\r\n7,1\r\n");
    struct Case {
        const char* after;  // Esc once this file is there; empty: at once
        const char* line;
    };
    const Case cases[] = {
        {"", "Stopped: Slice grid. Written before the stop: tempdat1.dat."},
        {"tempdat2.dat",
         "Stopped: Slice grid. Written before the stop: tempdat1.dat, tempdat2.dat."},
    };
    for (int version : {6, 8}) {
        UseVersion(version);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.after) + " " + std::to_string(version));
            for (int i = 1; i <= 3; ++i)
                std::filesystem::remove(dir.file("tempdat" + std::to_string(i) + ".dat"));
            ScriptedMsgBox box;  // none expected
            frmLandFind w;
            AddAndConvertTrials(w, 3);
            w.Text2->setText("m1.grd");
            {
                const std::string after = *c.after ? dir.file(c.after) : std::string();
                EscWhenProgressMoves esc({w.stepStatus->Bar()}, [after] {
                    return after.empty() || std::filesystem::exists(after);
                });
                w.Command6->click();
            }
            EXPECT_EQ(w.stepStatus->Text().toStdString(), c.line);
            EXPECT_FALSE(Exists("tempdat3.dat"));
            EXPECT_FALSE(Exists("t1z.dat"));
            EXPECT_TRUE(w.Run.lm.empty());
        }
        engine::QuitAllInstances();
    }
}

// A trial in the middle of the list that holds a landmark too few is set aside by the
// conversion, with a message and a status line naming it; the slicing and the statistics
// go on with the others and say which trial they leave out. The table is the one of the
// good trials listed alone.
TEST_F(PlaneWindows, ABadTrialIsSetAsideAndTheOthersGoOn) {
    WritePlaneGrid("m1.grd", Plane{0.5, 0.25, 1});
    dir.write("t1.dat", "1,1\r\n4,5\r\n7,1\r\n");
    dir.write("t2.dat", "1,2\r\n4,5\r\n");
    dir.write("t3.dat", "1,3\r\n4,5\r\n7,3\r\n");
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        for (const char* f : {"tempbln2.bln", "t2z.dat"})
            std::filesystem::remove(dir.file(f));
        ScriptedMsgBox box;
        frmLandFind w;
        box.Expect("Not converted: 1 of 3 trials.\r\n\r\n" + dir.file("t2.dat") +
                       ":\r\nThe trial file " + dir.file("t2.dat") + " holds 2 landmarks",
                   MsgResult::OK, "Landmark");
        AddAndConvertTrials(w, 3);
        EXPECT_EQ(w.stepStatus->Text().toStdString(),
                  "Convert to .bln: 2 of 3 trials converted; not converted: t2.dat.");
        EXPECT_FALSE(Exists("tempbln2.bln"));
        w.Text2->setText("m1.grd");
        box.Expect("Not sliced: 1 of 3 trials.\r\n\r\n" + dir.file("t2.dat") +
                       ":\r\nSet aside by \"Convert to .bln\": The trial file",
                   MsgResult::OK, "Landmark");
        w.Command6->click();
        EXPECT_EQ(w.stepStatus->Text().toStdString(),
                  "Slice grid: 2 of 3 trials sliced; not sliced: t2.dat.");
        EXPECT_TRUE(Exists("t3z.dat"));
        EXPECT_FALSE(Exists("t2z.dat"));
        w.Text3->setText("three.csv");
        w.Command3->click();
        EXPECT_EQ(w.stepStatus->Text().toStdString(),
                  "Calculate: 2 of 3 trials in the statistics; not in the statistics: t2.dat.");
        EXPECT_EQ(box.Pending(), 0u);

        // The two good trials alone.
        std::filesystem::rename(dir.file("t3.dat"), dir.file("t2.dat"));
        AddAndConvertTrials(w, 2);
        w.Command6->click();
        w.Text3->setText("two.csv");
        w.Command3->click();
        EXPECT_EQ(w.stepStatus->Text().toStdString(), "");
        EXPECT_EQ(Read("three.csv"), Read("two.csv"));
        dir.write("t2.dat", "1,2\r\n4,5\r\n");
        dir.write("t3.dat", "1,3\r\n4,5\r\n7,3\r\n");
        engine::QuitAllInstances();
    }
}

TEST_F(PlaneWindows, LandmarkRefusalsAndTheListOfUnmatchedLandmarks) {
    WritePlaneGrid("m1.grd", Plane{0.5, 0.25, 1});
    dir.write("t1.dat", "1,1\r\n4,5\r\n7,1\r\n");
    dir.write("short.dat", "1,1\r\n4,5\r\n");
    // Digitised to more places than a slice line keeps: no slice row carries it.
    dir.write("fine.dat", "1.0000000000000002,2\r\n4,5\r\n7,2\r\n");
    dir.write("one.dat", "1,1\r\n");
    frmLandFind w;
    w.Form_Load();
    w.picker1->MoveTo(Dir());
    ScriptedMsgBox box;
    auto add = [&](const char* name) {
        w.Text1->setText(name);
        w.Command4->click();
    };
    w.Text5->setText("2");
    box.Expect("Choose dat filename", MsgResult::OK, "Filename");
    add("*.DAT");
    add("t1.dat");
    add("short.dat");
    box.Expect("all of them are added", MsgResult::OK, "Dat files");
    add("t1.dat");
    box.Expect("short.dat holds 2 landmarks");
    w.Command5->click();

    w.cmdReset->click();
    w.Text5->setText("1");
    add("one.dat");
    box.Expect("at least 2");
    w.Command5->click();

    w.cmdReset->click();
    w.Text5->setText("2");
    add("t1.dat");
    add("fine.dat");
    w.Command5->click();
    w.Text2->setText("*.GRD");
    box.Expect("Choose grid filename", MsgResult::OK, "Filename");
    w.Command6->click();
    w.Text2->setText("m1.grd");
    w.Command6->click();
    EXPECT_EQ(Read("finez.dat").substr(0, 6), "1,2,\r\n") << "no height for the unmatched one";
    w.Text3->setText(QString::fromStdString(dir.str()));
    box.Expect("Please select output file", MsgResult::OK, "Landmark");
    w.Command3->click();
    EXPECT_FALSE(Exists(dir.str()) && std::filesystem::is_regular_file(dir.path()));
    w.Text3->setText("res.csv");
    box.Expect("trial 2, landmark 1", MsgResult::OK, "Landmark");
    w.Command3->click();
    EXPECT_TRUE(Exists("res.csv"));
    EXPECT_FALSE(Exists("m1_tl.txt"));  // only when asked
    EXPECT_EQ(box.Pending(), 0u);
}

TEST_F(PlaneWindows, RotationByItsOwnPlaneIsFlatAndAboutXByZeroKeepsTheHeights) {
    const Plane plane{0.5, -0.25, 3};
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        WritePlaneGrid("m1.grd", plane);
        dir.write("m1planeform.txt", PlaneFormulaLine(plane.a, plane.b, plane.c) + "\r\n");
        frmRotateAll w;
        w.Form_Load();
        w.picker1->MoveTo(Dir());
        w.Text1->setText("m1.grd");
        w.Check1->setChecked(false);
        w.cmdEnterGrid->click();
        EXPECT_EQ(w.Label5->text(), "1");
        EXPECT_EQ(w.Label13->text(), "0.5");
        EXPECT_EQ(w.Text3->text(), "m1rxy.grd");
        EXPECT_EQ(w.stepStatus->Text(), "Done: m1_tab.dat.");

        w.chkXAxis->setChecked(true);
        EXPECT_EQ(w.Text3->text(), "m1trs0x.grd");
        w.RotXY->click();
        EXPECT_EQ(w.stepStatus->Text(), "Done: m1trs0x.grd.");
        const engine::Grid same = engine::ReadGridFile(dir.file("m1trs0x.grd"));
        int nodes = 0;
        for (int r = 0; r < same.nRows; ++r)
            for (int c = 0; c < same.nCols; ++c)
                if (!engine::IsBlank(same.at(c, r))) {
                    EXPECT_NEAR(same.at(c, r), plane(same.X(c), same.Y(r)), 1e-9);
                    ++nodes;
                }
        EXPECT_EQ(nodes, 99);
        EXPECT_FALSE(Exists("m1trs.dat")) << "the rotated points are not left behind";

        w.picker2->MoveTo(Dir());
        w.Text2->setText("m1planeform.txt");
        w.cmdRotPlane->click();
        EXPECT_EQ(w.stepStatus->Text(), "Done: m1trs.dat, m1trs.grd.");
        const engine::Grid flat = engine::ReadGridFile(dir.file("m1trs.grd"));
        double lo = 1e300, hi = -1e300;
        for (double z : flat.z)
            if (!engine::IsBlank(z)) {
                lo = std::min(lo, z);
                hi = std::max(hi, z);
            }
        EXPECT_LT(hi - lo, 1e-6);
        EXPECT_NEAR(lo, plane.c / std::sqrt(1.3125), 1e-6);
        EXPECT_TRUE(Exists("m1trs.dat"));
        std::filesystem::remove(dir.file("m1trs.dat"));
        engine::QuitAllInstances();
    }
}

// The grid of z = 0.5 y turned about x by atan(0.5) lies flat at 0 (a shear of the heights
// would slope it from 0 to -0.53 across the grid), and turned back by the same angle it
// is the plane again.
TEST_F(PlaneWindows, RotationAboutXByThePlanesSlopeLevelsIt) {
    const Plane plane{0, 0.5, 0};
    const QString angle = QString::number(std::atan(0.5) * 180 / 3.1415926535898, 'g', 15);
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        WritePlaneGrid("m1.grd", plane);
        frmRotateAll w;
        w.Form_Load();
        w.picker1->MoveTo(Dir());
        w.Text1->setText("m1.grd");
        w.Check1->setChecked(false);
        w.cmdEnterGrid->click();
        w.chkXAxis->setChecked(true);
        w.txtXAngle->setText(angle);
        w.Text3->setText("flat.grd");
        w.RotXY->click();
        const engine::Grid flat = engine::ReadGridFile(dir.file("flat.grd"));
        int nodes = 0;
        for (double z : flat.z)
            if (!engine::IsBlank(z)) {
                EXPECT_NEAR(z, 0, 1e-9);
                ++nodes;
            }
        EXPECT_GT(nodes, 80);

        w.Text1->setText("flat.grd");
        w.cmdEnterGrid->click();
        w.txtXAngle->setText("-" + angle);
        w.Text3->setText("back.grd");
        w.RotXY->click();
        const engine::Grid back = engine::ReadGridFile(dir.file("back.grd"));
        nodes = 0;
        for (int r = 0; r < back.nRows; ++r)
            for (int c = 0; c < back.nCols; ++c)
                if (!engine::IsBlank(back.at(c, r))) {
                    EXPECT_NEAR(back.at(c, r), plane(back.X(c), back.Y(r)), 1e-6);
                    ++nodes;
                }
        EXPECT_GT(nodes, 60);
        engine::QuitAllInstances();
    }
}

TEST_F(PlaneWindows, RotationOfADigitisedAreaLeavesTheBlankedNodesOut) {
    const Plane plane{0.5, -0.25, 3};
    WritePlaneGrid("m1.grd", plane);
    dir.write("m1planeform.txt", PlaneFormulaLine(plane.a, plane.b, plane.c) + "\r\n");
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmRotateAll w;
        w.Form_Load();
        w.picker1->MoveTo(Dir());
        w.Text1->setText("m1.grd");
        ScriptedMsgBox box;
        Digitise(box, "Use 'Digitise' to define area of tooth to rotate.", "digit.dat",
                 "1.5,1.5\r\n6.5,1.5\r\n6.5,5.5\r\n1.5,5.5\r\n");
        w.cmdEnterGrid->click();
        EXPECT_EQ(w.stepStatus->Text(),
                  "Done: m1_tap.dat, m1_tap.bln, m1_tab.grd, m1_tab.dat.");
        EXPECT_EQ(Read("m1_tap.bln").substr(0, 2), " 5");
        const engine::Grid area = engine::ReadGridFile(dir.file("m1_tab.grd"));
        int kept = 0;
        for (double z : area.z)
            kept += engine::IsBlank(z) ? 0 : 1;
        EXPECT_EQ(kept, 20);  // x 2..6, y 2..5
        w.Option2->click();
        w.picker2->MoveTo(Dir());
        w.Text2->setText("m1planeform.txt");
        w.cmdRotPlane->click();
        EXPECT_EQ(CountLines(dir.file("m1trs.dat")), kept);
        const engine::Grid g = engine::ReadGridFile(dir.file("m1trs.grd"));
        EXPECT_NEAR(g.dx(), 0.5, 1e-12) << "half the original spacing";
        engine::QuitAllInstances();
    }
}

// Esc while a rotation step blanks, converts, turns or regrids (as soon as the window's
// progress moves, or once a file is there): the status line says the step stopped and
// names the files it wrote before the stop; the grid the step makes is not there.
TEST_F(PlaneWindows, AStoppedRotationStepSaysWhatItWrote) {
    const Plane plane{0.5, -0.25, 3};
    WritePlaneGrid("m1.grd", plane);
    dir.write("m1planeform.txt", PlaneFormulaLine(plane.a, plane.b, plane.c) + "\r\n");
    enum Step { kEnter, kPlane, kXY };
    struct Case {
        const char* what;
        Step step;
        const char* after;  // Esc once this file is there; empty: at once
        const char* line;
        const char* notThere;
    };
    const Case cases[] = {
        {"blanking", kEnter, "", "Stopped: Enter grid. Written before the stop: m1_tap.dat, "
                                 "m1_tap.bln.", "m1_tab.grd"},
        {"conversion", kEnter, "m1_tab.grd", "Stopped: Enter grid. Written before the stop: "
                                             "m1_tap.dat, m1_tap.bln, m1_tab.grd.", "m1_tab.dat"},
        {"turning by plane", kPlane, "", "Stopped: Rotate by plane. Nothing was written.",
         "m1trs.dat"},
        {"regridding by plane", kPlane, "m1trs.dat",
         "Stopped: Rotate by plane. Written before the stop: m1trs.dat.", "m1trs.grd"},
        {"turning about x", kXY, "", "Stopped: Rotate x or y. Nothing was written.",
         "m1trs10x.grd"},
    };
    for (int version : {6, 8}) {
        UseVersion(version);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(version));
            for (const char* f : {"m1_tab.grd", "m1_tab.dat", "m1trs.dat", "m1trs.grd"})
                std::filesystem::remove(dir.file(f));
            frmRotateAll w;
            w.Form_Load();
            w.picker1->MoveTo(Dir());
            w.Text1->setText("m1.grd");
            w.picker2->MoveTo(Dir());
            w.Text2->setText("m1planeform.txt");
            ScriptedMsgBox box;
            Digitise(box, "Use 'Digitise' to define area of tooth to rotate.", "digit.dat",
                     "1.5,1.5\r\n6.5,1.5\r\n6.5,5.5\r\n1.5,5.5\r\n");
            if (c.step != kEnter) {
                w.cmdEnterGrid->click();
                ASSERT_TRUE(Exists("m1_tab.dat"));
                w.chkXAxis->setChecked(true);
                w.txtXAngle->setText("10");
            }
            {
                const std::string after = *c.after ? dir.file(c.after) : std::string();
                EscWhenProgressMoves esc({w.stepStatus->Bar()}, [after] {
                    return after.empty() || std::filesystem::exists(after);
                });
                (c.step == kEnter ? w.cmdEnterGrid : c.step == kPlane ? w.cmdRotPlane : w.RotXY)
                    ->click();
            }
            EXPECT_EQ(box.Pending(), 0u);
            EXPECT_EQ(w.stepStatus->Text().toStdString(), c.line);
            EXPECT_FALSE(Exists(c.notThere));
            if (c.step == kEnter) {
                EXPECT_TRUE(w.AreaPoints.empty());
            }
        }
        engine::QuitAllInstances();
    }
}

TEST_F(PlaneWindows, RotationRefusals) {
    WritePlaneGrid("m1.grd");
    dir.write("flat.txt", "z(x,y) = 3 + 0y + 0x\r\n");
    frmRotateAll w;
    w.Form_Load();
    w.picker1->MoveTo(Dir());
    ScriptedMsgBox box;
    box.Expect("Enter the grid first");
    w.RotXY->click();
    w.Text1->setText("*.GRD");
    box.Expect("Choose grid filename", MsgResult::OK, "Filename");
    w.cmdEnterGrid->click();
    w.Text1->setText("m1.grd");
    w.Check1->setChecked(false);
    w.cmdEnterGrid->click();

    box.Expect("Choose axis to rotate around");
    w.RotXY->click();
    w.chkXAxis->setChecked(true);
    w.txtXAngle->setText("abc");
    box.Expect("\"abc\" is not a number");
    w.RotXY->click();
    w.txtXAngle->setText("10");
    w.Option3->click();
    for (const char* bad : {"0", "abc"}) {
        w.Text5->setText("0.1");
        w.Text6->setText(bad);
        box.Expect("Choose x and y intervals for new grid");
        w.RotXY->click();
    }
    w.Option1->click();
    w.picker2->MoveTo(Dir());
    w.Text2->setText("*.TXT");
    box.Expect("Choose plane formula filename", MsgResult::OK, "Filename");
    w.cmdRotPlane->click();
    w.Text2->setText("flat.txt");
    box.Expect("horizontal already");
    w.cmdRotPlane->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_FALSE(Exists("m1trs.grd"));
    EXPECT_FALSE(Exists("m1trs10x.grd"));
}

}  // namespace
}  // namespace orv::test
