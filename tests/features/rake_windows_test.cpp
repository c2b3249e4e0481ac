// The rake angle window run as the user runs it, with the built-in engine in process, in
// both dialects: the scripted prompt saves the digit files, the handlers are clicked,
// the files they write are read back.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/automation/documents.h"
#include "engine/automation/plotmodel.h"
#include "engine/grid/gridfile.h"
#include "features/frmRake.h"
#include "gridfns/frmSurfFns.h"
#include "platform/core/events.h"
#include "platform/progressbar.h"
#include "shared/frame.h"
#include "shared/textio.h"
#include "shell/filepicker.h"
#include "support/esc_on_progress.h"
#include "support/scripted_msgbox.h"
#include "support/text_lines.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

constexpr const char* kSliceInstruction =
    "Use 'Digitise' to define three points: \n\r1) point on crest to take rake angle from.\n\r2) "
    "point along crest. \n\r3) point on rake surface. \n\rSave as digit2.dat in same directory as "
    "grid then press 'OK'.";


std::vector<double> NumberFields(const std::string& line) {
    std::vector<double> v;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');)
        v.push_back(std::stod(f));
    return v;
}

class RakeWindow : public SurferTest {
  protected:
    // A facet z = 0.5 x + 3 over [0, 20] x [0, 16], nodes one apart, with a tall last
    // column: the two points (20, 8) and (19, 8) give a steep occlusal vector.
    void SetUp() override {
        SurferTest::SetUp();
        std::ofstream f(dir.file("t1.grd"), std::ios::binary);
        f << "DSAA\r\n21 17\r\n0 20\r\n0 16\r\n3 100\r\n";
        for (int r = 0; r <= 16; ++r) {
            for (int c = 0; c <= 20; ++c)
                f << (c == 20 ? 100.0 : 0.5 * c + 3) << " ";
            f << "\r\n";
        }
    }
    void Digitise(ScriptedMsgBox& box, const std::string& text, const std::string& file,
                  const std::string& content) {
        box.Expect(text, MsgResult::OK, "Digitise map",
                   [this, file, content] { dir.write(file, content); });
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

    // The window on t1.grd with the occlusal vector found and the cusp area translated.
    void Prepare(frmRake& w, ScriptedMsgBox& box) {
        w.picker->MoveTo(QString::fromStdString(dir.str()));
        w.Text2->setText("t1.grd");
        Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", "20,8\r\n19,8\r\n");
        w.cmdOccVect->click();
        dir.write("t1_tl.txt", "2\r\n");
        Digitise(box, "Use 'Digitise' to define cusp area.", "digit1.dat",
                 "0.5,0.5\r\n16.5,0.5\r\n16.5,15.5\r\n0.5,15.5\r\n");
        w.cmdDigCuspArea->click();
    }

    Vec3 Occ() const {
        const double len = std::sqrt(1 + 87.5 * 87.5);
        return {1 / len, 0, 87.5 / len};
    }
    // Three points in the translated grid: on a level line of the facet through the
    // middle of the grid, further along it, and one step down the facet.
    std::string RakePoints(double alongScale = 1) const {
        const engine::Grid g = engine::ReadGridFile(dir.file("t1_cabtrs.grd"));
        const double cu = (g.xMin + g.xMax) / 2, cv = (g.yMin + g.yMax) / 2;
        const double k = std::sqrt(1.25);
        const Vec3 n = AlignToVector({-0.5 / k, 0, 1 / k}, Occ());
        const double len = std::hypot(n.x, n.y);
        const double gx = n.x / len, gy = n.y / len;  // down the facet
        std::ostringstream s;
        s.precision(17);
        s << cu << "," << cv << "\r\n"
          << cu - gy * alongScale << "," << cv + gx * alongScale << "\r\n"
          << cu + gx << "," << cv + gy << "\r\n";
        return s.str();
    }
    // The facet's angle to the plane perpendicular to the occlusal vector.
    double ExpectedRake() const {
        const double k = std::sqrt(1.25);
        const Vec3 a = Occ();
        return std::acos((-0.5 * a.x + a.z) / k) * 180 / 3.14159265358979;
    }
};

TEST_F(RakeWindow, MeasuresTheFacetsRakeAngleInBothModes) {
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmRake w;
        ScriptedMsgBox box;
        Prepare(w, box);
        ASSERT_TRUE(w.OccVector);
        EXPECT_NEAR(w.OccVector->x, Occ().x, 1e-12);
        EXPECT_NEAR(w.OccVector->z, Occ().z, 1e-12);
        EXPECT_TRUE(Exists("t1_ovp.dat"));
        EXPECT_TRUE(Exists("t1_ovpz.dat"));
        EXPECT_FALSE(Exists("t1_ovp0.dat"));
        // Node spacing 1: the translated grid at half of it; the tooth length read in.
        EXPECT_EQ(w.Label9->text(), "1");
        EXPECT_EQ(w.Label10->text(), "1");
        EXPECT_EQ(w.Text3->text(), "0.5");
        EXPECT_EQ(w.Text4->text(), "0.5");
        EXPECT_EQ(w.txtRakeLengthF->text(), "2");
        EXPECT_EQ(w.TransGrid, dir.file("t1_cabtrs.grd"));
        // The translated grid is in the window's file list at once.
        bool listed = false;
        for (int i = 0; i < w.File2->ListCount(); ++i)
            listed = listed || w.File2->List(i) == "t1_cabtrs.grd";
        EXPECT_TRUE(listed);
        EXPECT_EQ(SplitLines(dir.read("t1_cabtrs.dat")).size(), 16u * 15u);
        const engine::Grid g = engine::ReadGridFile(w.TransGrid);
        EXPECT_NEAR((g.xMax - g.xMin) / (g.nCols - 1), 0.5, 1e-9);
        // Plotted as a surface through the grid functions window.
        const auto maps = engine::AsPlot(AttachSurfer()->ActiveDocument(), "test")->Page().Maps();
        ASSERT_FALSE(maps.empty());
        EXPECT_EQ(maps.back()->GridPath(), w.TransGrid);

        w.Combo1->setCurrentText("Paracristid");
        w.txtRakeIntF->setText("0.25");  // steps of 0.5 up to the tooth length 2
        w.txtRakeIntM->setText("8");     // steps of 0.25 up to 2
        Digitise(box, kSliceInstruction, "digit2.dat", RakePoints());
        w.cmdSlice->click();
        EXPECT_EQ(box.Pending(), 0u);

        struct Pass {
            const char* tail;
            size_t rows;
            double step;
        };
        for (const Pass& p : {Pass{"pacd_-f2", 4, 0.5}, Pass{"pacd_-m0.25", 8, 0.25}}) {
            SCOPED_TRACE(p.tail);
            const std::string t = p.tail;
            EXPECT_EQ(dir.read("t1_rkpt" + t + ".dat"), dir.read("digit2.dat"));
            const auto bln = SplitLines(dir.read("t1_rkpt" + t + ".bln"));
            ASSERT_EQ(bln.size(), 3u);
            EXPECT_EQ(bln[0], "2, 0");
            EXPECT_TRUE(Exists("t1_rksl" + t + ".dat"));
            const auto table = SplitLines(dir.read("t1_rksl" + t + "_rakeresults.csv"));
            ASSERT_EQ(table.size(), p.rows + 1);
            EXPECT_EQ(table[0],
                      "\"Threshold_rake_length\",\"Actual_rake_length\",\"No_rake_pts\","
                      "\"Slope\",\"Rake_angle\",\"Intercept\",\"S_XZ\",\"S_XX\",\"S_ZZ\","
                      "\"Ave_X\",\"Ave_Z\"");
            for (size_t k = 1; k <= p.rows; ++k) {
                const auto v = NumberFields(table[k]);
                ASSERT_EQ(v.size(), 11u);
                EXPECT_NEAR(v[0], p.step * static_cast<double>(k), 1e-12);
                EXPECT_GE(v[1], v[0]);
                EXPECT_NEAR(v[4], ExpectedRake(), version == 6 ? 1e-3 : 1e-6);
                EXPECT_NEAR(std::atan(v[3]) * 180 / 3.14159265358979, v[4], 1e-9);
            }
        }
        engine::QuitAllInstances();
    }
}

// The translated grid is plotted from above, as a relief map and as a surface, with the
// grid functions window's other options; that window's own choices stay as they were.
TEST_F(RakeWindow, TranslatedGridPlottedFromAboveLeavingTheGridFunctionsWindowAlone) {
    using engine::plot::MapType;
    UseVersion(8);
    PlotSettings plot;
    frmSurfFns fns(plot);
    fns.Form_Load();
    frmRake w(plot);
    ScriptedMsgBox box;
    Prepare(w, box);
    // The surface would stand over the relief map: it goes to a page of its own.
    std::vector<std::shared_ptr<engine::plot::Map>> maps;
    for (const auto& d : AttachSurfer()->AllDocuments())
        if (const auto doc = std::dynamic_pointer_cast<engine::PlotDocument>(d))
            for (const auto& m : doc->Page().Maps())
                if (m->GridPath() == w.TransGrid) {
                    EXPECT_EQ(doc->Page().Maps().size(), 1u);
                    maps.push_back(m);
                }
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0]->Type(), MapType::Relief);
    EXPECT_EQ(maps[0]->Layer().HLightAngle(), 0);
    EXPECT_EQ(maps[0]->Layer().VLightAngle(), 90);
    EXPECT_EQ(maps[1]->Type(), MapType::Surface);
    const engine::plot::SurfaceView& v = maps[1]->View();
    EXPECT_EQ(v.lightAzimuth, 0);
    EXPECT_EQ(v.lightZenith, 90);
    EXPECT_EQ(v.projection, engine::plot::kOrthographic);
    EXPECT_EQ(v.rotation, 0);
    EXPECT_EQ(v.tilt, 90);
    EXPECT_TRUE(fns.optRelief->isChecked());
    EXPECT_EQ(fns.txtAzimuth->text(), "135");
    EXPECT_EQ(fns.txtTilt->text(), "30");
    EXPECT_TRUE(fns.optProjP->isChecked());
}

TEST_F(RakeWindow, SliceLeavingTheCuspAreaIsMeasuredUpToItsFirstBlankRow) {
    frmRake w;
    ScriptedMsgBox box;
    Prepare(w, box);
    w.Combo1->setCurrentText("Hypocristid");
    w.Option1->setChecked(true);
    w.optLengthM->setChecked(true);
    w.txtRakeLengthM->setText("1");
    w.txtRakeIntM->setText("40");  // a line 80 long: far beyond the area
    Digitise(box, kSliceInstruction, "digit2.dat", RakePoints());
    box.Expect("reaches a blank part of the translated grid", MsgResult::OK, "Rake angle");
    w.cmdSlice->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_FALSE(Exists("t1_rksl_hycd-f2_rakeresults.csv"));
    const auto table = SplitLines(dir.read("t1_rkslhycd-m1_rakeresults.csv"));
    ASSERT_GT(table.size(), 2u);
    EXPECT_LT(table.size(), 40u);
    for (size_t k = 1; k < table.size(); ++k)
        EXPECT_NEAR(NumberFields(table[k])[4], ExpectedRake(), 1e-6);
}

// A cone-shaped cusp with sides at 45 degrees. Turned into the frame of a vector tilted
// 20 degrees it stays a surface and is gridded; tilted 60 degrees, part of its sides face
// away from the vector and the turned cusp would fold over itself: refused before
// gridding, and nothing of the step is written.
TEST_F(RakeWindow, CuspFoldingOverInTheVectorsFrameIsRefusedBeforeGridding) {
    // 31 by 31 nodes one apart; the cone at (8, 8), radius and height 6; the last two
    // columns a ledge of height 10, so that the vector's two points (30, 30) on the ledge
    // and one on the flat floor give any tilt.
    auto writeCone = [this](const std::string& name) {
        std::ofstream f(dir.file(name), std::ios::binary);
        f << "DSAA\r\n31 31\r\n0 30\r\n0 30\r\n0 10\r\n";
        for (int r = 0; r <= 30; ++r) {
            for (int c = 0; c <= 30; ++c)
                f << (c >= 29 ? 10.0 : std::max(0.0, 6 - std::hypot(c - 8.0, r - 8.0))) << " ";
            f << "\r\n";
        }
    };
    struct Case {
        const char* grid;
        double tilt;
        bool refused;
    };
    for (const Case& c : {Case{"c20.grd", 20, false}, Case{"c60.grd", 60, true}}) {
        SCOPED_TRACE(c.grid);
        writeCone(c.grid);
        const std::string stem = std::string(c.grid).substr(0, 3);
        frmRake w;
        ScriptedMsgBox box;
        w.picker->MoveTo(QString::fromStdString(dir.str()));
        w.Text2->setText(c.grid);
        // d = (3, 30 - y2, 10): its horizontal part is 10 tan(tilt).
        const double h = 10 * std::tan(c.tilt * 3.14159265358979 / 180);
        std::ostringstream pts;
        pts.precision(17);
        pts << "30,30\r\n27," << 30 - std::sqrt(h * h - 9) << "\r\n";
        Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", pts.str());
        w.cmdOccVect->click();
        ASSERT_TRUE(w.OccVector);
        EXPECT_NEAR(std::acos(w.OccVector->z) * 180 / 3.14159265358979, c.tilt, 1e-6);
        EXPECT_NE(w.stepStatus->Text().toStdString().find(
                      (c.tilt == 20 ? "20.0" : "60.0") +
                      std::string(" degrees from +z, by the two-point method")),
                  std::string::npos)
            << w.stepStatus->Text().toStdString();
        Digitise(box, "Use 'Digitise' to define cusp area.", "digit1.dat",
                 "0.5,0.5\r\n15.5,0.5\r\n15.5,15.5\r\n0.5,15.5\r\n");
        if (c.refused)
            box.Expect("nodes face away from the occlusal vector (60.0 degrees from +z)",
                       MsgResult::OK, "Rake angle");
        dir.write(stem + "_tl.txt", "2\r\n");
        w.cmdDigCuspArea->click();
        EXPECT_EQ(box.Pending(), 0u);
        for (const char* tail : {"_cap.dat", "_cap.bln", "_cab.dat", "_cabtrs.dat", "_cabtrs.grd"})
            EXPECT_EQ(Exists(stem + tail), !c.refused) << tail;
        EXPECT_EQ(w.TransGrid.empty(), c.refused);
        if (c.refused) continue;
        // Gridded as before: the area's nodes turned, at half the node spacing.
        EXPECT_EQ(w.Text3->text(), "0.5");
        EXPECT_EQ(SplitLines(dir.read(stem + "_cabtrs.dat")).size(), 15u * 15u);
        EXPECT_EQ(dir.read(stem + "_cap.dat"), dir.read("digit1.dat"));
    }
}

TEST_F(RakeWindow, TypedSpacingsAreHonouredAndTranslatedGridsCanBeInput) {
    frmRake w;
    ScriptedMsgBox box;
    w.Check1->setChecked(false);
    w.Text3->setText("0.25");
    w.Text4->setText("2");
    Prepare(w, box);
    EXPECT_EQ(w.Text3->text(), "0.25");
    const engine::Grid g = engine::ReadGridFile(w.TransGrid);
    EXPECT_NEAR((g.xMax - g.xMin) / (g.nCols - 1), 0.25, 1e-9);
    EXPECT_NEAR((g.yMax - g.yMin) / (g.nRows - 1), 2, 1e-9);

    // A new window takes the translated grid, its base name and the tooth length.
    frmRake again;
    again.picker->MoveTo(QString::fromStdString(dir.str()));
    dir.write("t1_len.txt", "7.5\r\n");
    again.txtInputLengthFile->setText("_len");
    again.Text2->setText("t1_cabtrs.grd");
    again.cmdInputTransGrid->click();
    EXPECT_EQ(again.TransGrid, dir.file("t1_cabtrs.grd"));
    EXPECT_EQ(again.RakeBase, "t1");
    EXPECT_EQ(again.txtRakeLengthF->text(), "7.5");
    // Unticked, the length box keeps its text.
    again.chkInputLengthFile->setChecked(false);
    again.txtRakeLengthF->setText("3");
    again.cmdInputTransGrid->click();
    EXPECT_EQ(again.txtRakeLengthF->text(), "3");
}

TEST_F(RakeWindow, CarnassialVectorCarriesTheCrestCodeInItsNames) {
    // The facet z = 0.5 x + 3 (normal (-0.5, 0, 1)) crossed with (1, 0, 87.5): (0, 44.75, 0).
    dir.write("t1planeform.txt", "z(x,y) =  3 +  0y +  .5x\r\n");
    for (const char* crest : {"Paracristid", ""}) {
        SCOPED_TRACE(crest);
        frmRake w;
        w.picker->MoveTo(QString::fromStdString(dir.str()));
        w.Text2->setText("t1.grd");
        w.optCarnass->setChecked(true);
        if (*crest) w.Combo1->setCurrentText(crest);
        ScriptedMsgBox box;
        Digitise(box, "Use 'Digitise' to define two cusp tips.", "digit.dat", "20,8\r\n19,8\r\n");
        w.cmdOccVect->click();
        ASSERT_TRUE(w.OccVector);
        EXPECT_NEAR(w.OccVector->x, 0, 1e-12);
        EXPECT_NEAR(w.OccVector->y, 1, 1e-12);
        EXPECT_NEAR(w.OccVector->z, 0, 1e-12);
        const std::string code = *crest ? "pacd" : "";
        EXPECT_TRUE(Exists("t1" + code + "_ctp.dat"));
        EXPECT_TRUE(Exists("t1" + code + "_ctpz.dat"));
        EXPECT_FALSE(Exists("t1" + code + "_ctp0.dat"));
    }
}

TEST_F(RakeWindow, CancelOnANewGridDropsTheLastGridsVector) {
    frmRake w;
    ScriptedMsgBox box;
    Prepare(w, box);
    ASSERT_TRUE(w.OccVector);
    WritePlaneGrid("t2.grd");
    w.Text2->setText("t2.grd");
    box.Expect("Use 'Digitise' to define occlusal vector.", MsgResult::Cancel, "Digitise map");
    w.cmdOccVect->click();
    EXPECT_FALSE(w.OccVector);
    box.Expect("Run \"Find occlusal vector\" first");
    w.cmdDigCuspArea->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_FALSE(Exists("t2_cap.dat"));
}

// A cusp area stopped while its points are gridded leaves no translated grid to slice:
// the grid of that name from the earlier area is not taken for the new one's.
TEST_F(RakeWindow, AStoppedCuspAreaLeavesNoTranslatedGridToSlice) {
    frmRake w;
    ScriptedMsgBox box;
    Prepare(w, box);
    ASSERT_EQ(w.TransGrid, dir.file("t1_cabtrs.grd"));
    const std::string earlier = dir.read("t1_cabtrs.grd");

    Digitise(box, "Use 'Digitise' to define cusp area.", "digit1.dat",
             "0.5,0.5\r\n8.5,0.5\r\n8.5,7.5\r\n0.5,7.5\r\n");
    // Esc as soon as the step's progress shows (as a user would press it while the bar
    // moves): a key posted before the click could be taken by an earlier pump.
    const auto esc = QObject::connect(w.stepStatus->Bar(), &QProgressBar::valueChanged,
                                      [] { SetAbortRequested(true); });
    w.cmdDigCuspArea->click();
    QObject::disconnect(esc);
    SetAbortRequested(false);
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_TRUE(dir.read("t1_cabtrs.grd") == earlier);  // the earlier area's grid stays
    EXPECT_EQ(w.TransGrid, "");

    w.Combo1->setCurrentText("Paracristid");
    box.Expect("Run \"Digitise cusp area and trans\" first");
    w.cmdSlice->click();
    EXPECT_EQ(box.Pending(), 0u);
}

// Esc in either part of the cusp area step, as soon as its progress moves (in this
// window or in the engine's status bar, wherever a part of it reports): the status line
// says the step stopped where it did, and nothing of it is left beside the grid.
TEST_F(RakeWindow, AStoppedCuspAreaSaysWhereItStoppedAndLeavesNothing) {
    struct Case {
        const char* what;
        // Esc once the step's bar is past the blanking's share (the gridding reports); else
        // at once.
        bool gridding;
        const char* line;
    };
    const Case cases[] = {
        {"while blanking", false, "Stopped: Blanking the cusp area. Nothing was written."},
        {"while gridding", true,
         "Stopped: Regridding the translated cusp area. Nothing was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmRake w;
        w.picker->MoveTo(QString::fromStdString(dir.str()));
        w.Text2->setText("t1.grd");
        ScriptedMsgBox box;
        Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", "20,8\r\n19,8\r\n");
        w.cmdOccVect->click();
        ASSERT_TRUE(w.OccVector);
        ASSERT_NE(EngineMemberBar(w.RakeSurfer.get()), nullptr);
        Digitise(box, "Use 'Digitise' to define cusp area.", "digit1.dat",
                 "0.5,0.5\r\n16.5,0.5\r\n16.5,15.5\r\n0.5,15.5\r\n");
        {
            EscWhenProgressMoves esc({w.stepStatus->Bar(), EngineMemberBar(w.RakeSurfer.get())},
                                     [&] {
                                         const QProgressBar* bar = w.stepStatus->Bar();
                                         return !c.gridding || bar->value() > 0.3 * bar->maximum();
                                     });
            w.cmdDigCuspArea->click();
        }
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(w.stepStatus->Text().toStdString(), c.line);
        EXPECT_EQ(w.TransGrid, "");
        for (const char* f :
             {"t1_cap.dat", "t1_cap.bln", "t1_cab.dat", "t1_cabtrs.dat", "t1_cabtrs.grd"})
            EXPECT_FALSE(Exists(f)) << f;
    }
}

TEST_F(RakeWindow, StepsOutOfOrderAndUnsafeTextsGiveMessages) {
    struct Case {
        const char* what;
        std::function<void(frmRake&)> set;
        QPushButton* frmRake::*button;
        const char* message;
        const char* digits;  // digit2.dat written at the prompt, when it comes
    };
    auto crest = [](frmRake& w) { w.Combo1->setCurrentText("Paracristid"); };
    const Case cases[] = {
        {"no grid chosen", [](frmRake&) {}, &frmRake::cmdOccVect, "Choose grid filename",
         nullptr},
        {"cusp area before the vector", [](frmRake&) {}, &frmRake::cmdDigCuspArea,
         "Run \"Find occlusal vector\" first", nullptr},
        {"slice without a crest", [](frmRake&) {}, &frmRake::cmdSlice, "Choose crest name",
         nullptr},
        {"slice before the translated grid", crest, &frmRake::cmdSlice,
         "Run \"Digitise cusp area and trans\" first", nullptr},
        {"not a translated grid",
         [](frmRake& w) { w.Text2->setText("t1_CABTRS.grd"); }, &frmRake::cmdInputTransGrid,
         "Selected file is not a translated grid. File should end with _cabtrs.grd", nullptr},
        {"missing tooth length file",
         [](frmRake& w) { w.Text2->setText("t2_cabtrs.grd"); }, &frmRake::cmdInputTransGrid,
         "t2_tl.txt", nullptr},
        {"length-file suffix with a folder",
         [](frmRake& w) {
             w.Text2->setText("t1_cabtrs.grd");
             w.txtInputLengthFile->setText("..\\_tl");
         },
         &frmRake::cmdInputTransGrid, "The length file suffix", nullptr},
        {"crest info with a separator",
         [&](frmRake& w) {
             crest(w);
             w.TransGrid = "x_cabtrs.grd";
             w.optCrestInfo1->setChecked(true);
             w.txtCrestInfo->setText("a/b");
         },
         &frmRake::cmdSlice, "\"a/b\" cannot be part of a file name: The crest info", nullptr},
        {"step length with a drive",
         [&](frmRake& w) {
             crest(w);
             w.TransGrid = "x_cabtrs.grd";
             w.txtRakeLengthM->setText("c:0.25");
         },
         &frmRake::cmdSlice, "The step length", nullptr},
        {"fraction of 0",
         [&](frmRake& w) {
             crest(w);
             w.TransGrid = "x_cabtrs.grd";
             w.txtRakeIntF->setText("0");
         },
         &frmRake::cmdSlice, "is no fraction", nullptr},
        {"two digitised points",
         [&](frmRake& w) {
             crest(w);
             w.TransGrid = WritePlaneGrid("x_cabtrs.grd");  // the prompt's map needs a grid
         },
         &frmRake::cmdSlice, "Digitise three points on map", "1,1\r\n2,2\r\n"},
        {"crest points that coincide",
         [&](frmRake& w) {
             crest(w);
             w.TransGrid = WritePlaneGrid("x_cabtrs.grd");
         },
         &frmRake::cmdSlice, "coincide", "1,1\r\n1,1\r\n2,2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmRake w;
        w.picker->MoveTo(QString::fromStdString(dir.str()));
        w.RakeDir = dir.str() + "/";
        c.set(w);
        ScriptedMsgBox box;
        if (c.digits) Digitise(box, kSliceInstruction, "digit2.dat", c.digits);
        box.Expect(c.message);
        (w.*c.button)->click();
        EXPECT_EQ(box.Pending(), 0u);
        std::filesystem::remove(dir.file("digit2.dat"));
    }
    // Nothing of a refused pass was written.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("_rk"), std::string::npos)
            << e.path().filename();
}

}  // namespace
}  // namespace orv::test
