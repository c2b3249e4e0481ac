// The curvature window as the user runs it, with the built-in engine in process, in
// both dialects: the scripted prompt saves digit.dat, the buttons are clicked, and the
// grids and tables written are checked against figures worked out by hand from
// synthetic grids (a flat topography and a curvature rising along x).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/automation/application.h"
#include "engine/automation/documents.h"
#include "engine/automation/plotmodel.h"
#include "engine/grid/gridfile.h"
#include "features/frmCurvature.h"
#include "platform/core/busy.h"
#include "platform/progressbar.h"
#include "shell/filepicker.h"
#include "support/esc_on_progress.h"
#include "support/scripted_msgbox.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

bool Listed(const FileListBox& list, const QString& name) {
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == name) return true;
    return false;
}


constexpr double kBlankZ = 1.70141e38;

class CurvatureWindow : public SurferTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurferTest::SetUp();
        UseVersion(GetParam());
        w = std::make_unique<frmCurvature>();
        w->Form_Load();
        w->picker1->MoveTo(QString::fromStdString(dir.str()));
    }
    void TearDown() override {
        w.reset();
        EXPECT_EQ(BusyCursorDepth(), 0);
        SurferTest::TearDown();
    }
    bool V6() const { return GetParam() == 6; }

    // An 11 x 9 text grid of z = f(x, y) over [0, 10] x [0, 8], nodes one unit apart.
    void WriteGrid(const std::string& name, const std::function<double(double, double)>& f) {
        std::ofstream o(dir.file(name), std::ios::binary);
        o.precision(17);
        double lo = 1e300, hi = -1e300;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 11; ++c)
                if (f(c, r) < 1e37) {
                    lo = std::min(lo, f(c, r));
                    hi = std::max(hi, f(c, r));
                }
        o << "DSAA\r\n11 9\r\n0 10\r\n0 8\r\n" << lo << " " << hi << "\r\n";
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 11; ++c)
                o << f(c, r) << " ";
            o << "\r\n";
        }
    }
    // The flat topography t1.grd (z = 1) and its curvature grid under the default tag,
    // curvature x / 100.
    void WriteTooth(const std::function<double(double, double)>& curv = [](double x, double) {
        return x / 100;
    }) {
        WriteGrid("t1.grd", [](double, double) { return 1.0; });
        WriteGrid("t1_fwa9,4x3_curv10.grd", curv);
    }
    // "Input smoothed topo grid" on t1.grd with the automatic curvature grid.
    void InputTooth() {
        w->Text7->setText("t1.grd");
        w->Command3->click();
    }
    void Digitise(ScriptedMsgBox& box, const std::string& instruction, const std::string& points) {
        box.Expect(instruction + "\n\rSave as digit.dat in same directory as grid then press 'OK'.",
                   MsgResult::OK, "Digitise map",
                   [this, points] { dir.write("digit.dat", points); });
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

    std::unique_ptr<frmCurvature> w;
};

// Thresholds 0.101 - 0.05 k; a crest along y = 4 from x = 0 to 10 over the flat tooth:
// rows at x = 0 .. 10 with curvature x / 100; SD sqrt(110 / 10) / 100.
const char* kCrestTable =
    "\"Interval\",\"Curvature\",\"Length of surface with curvature above threshold\"\r\n"
    "\"1\",.051,4\r\n"
    "\"2\",.001,9\r\n"
    "\"3\",-.049,10\r\n"
    "\"4\",-.099,10\r\n"
    "\r\n"
    "\"MinCurv\",\"MaxCurv\",\"MeanCurv\",\"SDCurv\",\"3DCrestLength\",\"2DCrestLength\"\r\n"
    "0,.1,.05,.033166247903554,10,10\r\n";

TEST_P(CurvatureWindow, CrestStatisticsForBothPresetLengths) {
    WriteTooth();
    InputTooth();
    EXPECT_EQ(w->SSTab2->currentIndex(), 2);
    EXPECT_EQ(w->lblCurrentGridS->text(), "t1");
    EXPECT_EQ(w->lblCurrentGridA->text(), "t1");
    EXPECT_EQ(w->txtCrestLength->text(), "0.5");
    EXPECT_EQ(w->Text5->text(), "50");

    ScriptedMsgBox box;
    const std::string crest = "0,4\r\n10,4\r\n";
    Digitise(box, "Use 'Digitise' to define slice profile.", crest);
    Digitise(box, "Use 'Digitise' to define slice profile.", crest);
    w->Command5->click();
    EXPECT_EQ(box.Pending(), 0u);

    for (const std::string tag : {"t10.5", "t11.0"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(dir.read(tag + "_curvslresults.csv"), kCrestTable);
        EXPECT_EQ(dir.read(tag + ".dat"), crest);
        // The open line to slice along, in print zones.
        EXPECT_EQ(dir.read(tag + ".bln").substr(0, 17), std::string(" 2            0\r\n"));
        EXPECT_TRUE(Exists(tag + "ts.dat"));
        EXPECT_TRUE(Exists(tag + "cs.dat"));
    }
    EXPECT_EQ(w->txtCrestLength->text(), "0.5");
    // The click ends naming everything it wrote, both crests'.
    EXPECT_EQ(w->stepStatus->Text().toStdString(),
              "Done: t10.5.dat, t10.5.bln, t10.5ts.dat, t10.5cs.dat, t10.5_curvslresults.csv, "
              "t11.0.dat, t11.0.bln, t11.0ts.dat, t11.0cs.dat, t11.0_curvslresults.csv.");
    EXPECT_EQ(w->Label6->text(), "0");
    EXPECT_EQ(w->Label8->text(), "0.1");
    EXPECT_EQ(w->Text8->text(), "0.101");
    EXPECT_EQ(w->Text10->text(), "4");
    EXPECT_EQ(w->Label9->text(), "-0.049");

    // "Next crest" clears the range; Calculate then asks for all values.
    w->Command1->click();
    EXPECT_EQ(w->Text8->text(), "");
    EXPECT_EQ(w->Label9->text(), "");
    box.Expect("Error - Enter all values", MsgResult::OK, "Values");
    w->Command11->click();
    EXPECT_EQ(box.Pending(), 0u);
    // A range typed by hand: Calculate names the table after the length now in the box.
    w->Text8->setText("0.1");
    EXPECT_EQ(w->Label9->text(), "-0.05");  // 0.1 - 0.05 * 3
    w->txtCrestLength->setText("2");
    w->Command11->click();
    EXPECT_EQ(w->stepStatus->Text().toStdString(), "Done: t12_curvslresults.csv.");
    EXPECT_EQ(
        dir.read("t12_curvslresults.csv").substr(0, 75),
        "\"Interval\",\"Curvature\",\"Length of surface with curvature above threshold\"\r\n");
    EXPECT_NE(dir.read("t12_curvslresults.csv").find("\"1\",.05,5\r\n"), std::string::npos);
}

TEST_P(CurvatureWindow, ANewGridDropsTheSliceAndCalculateAsksForOne) {
    WriteTooth();
    WriteGrid("t2.grd", [](double, double) { return 2.0; });
    WriteGrid("t2_fwa9,4x3_curv10.grd", [](double x, double) { return x / 50; });
    struct Case {
        const char* how;
        std::function<void()> load;
        const char* gridNamed;  // the grid the refusal names
    };
    const Case cases[] = {
        {"Input smoothed topo grid",
         [&] {
             w->Text7->setText("t2.grd");
             w->Command3->click();
         },
         "(t2)"},
        {"Input curvature grid and plot",
         [&] {
             w->chkInputCurvGrid->setChecked(false);
             w->Text7->setText("t2_fwa9,4x3_curv10.grd");
             w->Command6->click();
         },
         "(t1)"},
        {"Smoothing",
         [&] {
             w->Text1->setText("t2.grd");
             w->txtNoSmooth->setText("0");
             w->Command2->click();
         },
         "(t2)"},
        {"Curvature",
         [&] {
             w->Text3->setText("90");
             w->Command4->click();
         },
         "(t1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        w = std::make_unique<frmCurvature>();
        w->Form_Load();
        w->picker1->MoveTo(QString::fromStdString(dir.str()));
        InputTooth();
        w->chkAltValuesS->setChecked(false);
        ScriptedMsgBox box;
        Digitise(box, "Use 'Digitise' to define slice profile.", "0,4\r\n10,4\r\n");
        w->Command5->click();
        w->Command11->click();
        ASSERT_EQ(dir.read("t10.5_curvslresults.csv"), kCrestTable);
        std::filesystem::remove(dir.file("t10.5_curvslresults.csv"));

        c.load();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_TRUE(w->CrestRows.empty());
        for (QLabel* l : {w->Label6, w->Label8, w->Label9})
            EXPECT_EQ(l->text(), "") << l->objectName().toStdString();
        EXPECT_EQ(w->Text8->text(), "");
        // Calculate writes nothing, whatever the boxes hold, and names the step to run.
        w->Text8->setText("0.101");
        const auto before = Files();
        box.Expect(std::string("Run \"Slice and analyse grids\" first: \"Calculate\" works on "
                               "the rows of a slice of the grids now chosen ") +
                   c.gridNamed);
        w->Command11->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(Files(), before);
    }
    // Sliced anew, the new grid's own table.
    w = std::make_unique<frmCurvature>();
    w->Form_Load();
    w->picker1->MoveTo(QString::fromStdString(dir.str()));
    InputTooth();
    w->Text7->setText("t2.grd");
    w->Command3->click();
    w->chkAltValuesS->setChecked(false);
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define slice profile.", "0,4\r\n10,4\r\n");
    w->Command5->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(w->Label8->text(), "0.2");
    EXPECT_NE(dir.read("t20.5_curvslresults.csv").find("\r\n0,.2,.1,"), std::string::npos);
}

TEST_P(CurvatureWindow, CancelEndsOnlyTheRunItIsIn) {
    WriteTooth();
    InputTooth();
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define slice profile.", "0,4\r\n10,4\r\n");
    box.Expect("Use 'Digitise' to define slice profile.", MsgResult::Cancel, "Digitise map");
    w->Command5->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(dir.read("t10.5_curvslresults.csv"), kCrestTable);
    EXPECT_FALSE(Exists("t11.0.dat"));
    EXPECT_FALSE(Exists("t11.0_curvslresults.csv"));
    EXPECT_EQ(w->txtCrestLength->text(), "1.0");  // switched before the second run began

    // Cancel in the occlusal-angle prompt: nothing written, the label kept.
    box.Expect("Use 'Digitise' to define occlusal vector with two points.", MsgResult::Cancel,
               "Digitise map");
    const auto before = Files();
    w->Command15->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(w->Label12->text(), "");
}

TEST_P(CurvatureWindow, ACurvatureGridOfOtherNodesIsRefused) {
    WriteGrid("t1.grd", [](double, double) { return 1.0; });
    // The same extent with half the nodes a side: its slice has other rows.
    std::ofstream o(dir.file("t1_fwa9,4x3_curv10.grd"), std::ios::binary);
    o << "DSAA\r\n6 5\r\n0 10\r\n0 8\r\n0 1\r\n";
    for (int r = 0; r < 5; ++r)
        o << "0 0.2 0.4 0.6 0.8 1\r\n";
    o.close();
    InputTooth();
    w->chkAltValuesS->setChecked(false);
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define slice profile.", "0,4\r\n10,4\r\n");
    box.Expect("the two grids must have the same nodes");
    w->Command5->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_TRUE(w->CrestRows.empty());
    EXPECT_FALSE(Exists("t10.5_curvslresults.csv"));
}

TEST_P(CurvatureWindow, BlankCurvatureNodesAreLeftOutOfTheCrestStatistics) {
    // The curvature grid blank at the node (5, 4) on the crest: the row there is blank,
    // the rows on the nodes beside it are not.
    WriteTooth([](double x, double y) { return x == 5 && y == 4 ? kBlankZ : x / 100; });
    InputTooth();
    w->chkAltValuesS->setChecked(false);
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define slice profile.", "0,4\r\n10,4\r\n");
    w->Command5->click();
    EXPECT_EQ(box.Pending(), 0u);
    const std::string t = dir.read("t10.5_curvslresults.csv");
    // Above -0.099 (the last threshold): the segments 0-4 and 6-10 only, 8 in all (the
    // two beside the blank row are no crest); the mean of the ten rows left is 0.05.
    EXPECT_NE(t.find("\r\n0,.1,.05,"), std::string::npos) << t;
    EXPECT_NE(t.find(",8,10\r\n"), std::string::npos) << t;
}

TEST_P(CurvatureWindow, SquareAreaInMicrometresAndMillimetres) {
    WriteTooth();
    InputTooth();
    w->chkAltValues->setChecked(false);
    w->chkUsePrevDig->setChecked(false);
    w->optUnitsUM->setChecked(true);
    w->Text5->setText("4");
    EXPECT_EQ(w->Label25->text(), " 16");
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define bottom left corner of cusp area.", "2,2\r\n");
    w->Command13->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(w->stepStatus->Text().toStdString(),
              "Done: t1_cac4.dat, t1_cac4.bln, t1_cac4out.dat, t1_cac4outstr.dat, "
              "t1_cac4_curvaresults.csv.");
    EXPECT_EQ(dir.read("t1_cac4.bln"), "5,0\r\n2,2\r\n2,6\r\n6,6\r\n6,2\r\n2,2\r\n");
    // The 25 nodes x, y = 2 .. 6 (the outline's own nodes inside): mean 0.04, SD
    // sqrt(5 * 0.001 / 24).
    EXPECT_EQ(dir.read("t1_cac4_curvaresults.csv"),
              "\"Ave Curvature\",\"SD Curvature\",\"Length of square\",\"Area\"\r\n"
              ".04,.0144337567297406,4,16\r\n");
    const std::string kept = dir.read("t1_cac4outstr.dat");
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 25);

    // Millimetres: the side of 4000 µm is 4 grid units, the same 25 nodes; the table
    // keeps the side as typed.
    w->optUnitsMM->setChecked(true);
    w->Text5->setText("4000");
    // Reusing a corner that was never digitised for this side names the step to run.
    w->chkUsePrevDig->setChecked(true);
    box.Expect("Run \"Digitise area\" first");
    w->Command13->click();
    EXPECT_EQ(box.Pending(), 0u);
    w->chkUsePrevDig->setChecked(false);
    Digitise(box, "Use 'Digitise' to define bottom left corner of cusp area.", "2,2\r\n");
    w->Command13->click();
    EXPECT_EQ(dir.read("t1_cac4000.bln"), "5,0\r\n2,2\r\n2,6\r\n6,6\r\n6,2\r\n2,2\r\n");
    EXPECT_EQ(dir.read("t1_cac4000_curvaresults.csv"),
              "\"Ave Curvature\",\"SD Curvature\",\"Length of square\",\"Area\"\r\n"
              ".04,.0144337567297406,4000,16000000\r\n");
    // Now the corner is there: ticked, no prompt.
    w->chkUsePrevDig->setChecked(true);
    std::filesystem::remove(dir.file("t1_cac4000_curvaresults.csv"));
    w->Command13->click();
    EXPECT_TRUE(Exists("t1_cac4000_curvaresults.csv"));
}

TEST_P(CurvatureWindow, SquareSidesWithTooFewNodesAcrossAreRefusedBeforeAnyPrompt) {
    WriteTooth();  // nodes one unit apart
    InputTooth();  // "50" in the box, alternating with "100"
    w->chkUsePrevDig->setChecked(false);
    struct Case {
        bool micrometres;
        const char* side;
        const char* alt1;  // nullptr: no alternation
        const char* alt2;
        const char* refusal;  // nullptr: measured
    };
    const Case cases[] = {
        // The defaults on a grid in millimetres: 0.05 and 0.1 grid units.
        {false, "50", "50", "100", "A square of side 50 \u00b5m on the grid "},
        // The side that comes second in the alternation is checked before the first runs.
        {true, "5", "5", "2", "A square of side 2 \u00b5m on the grid "},
        {true, "2.9", nullptr, nullptr, "A square of side 2.9 \u00b5m"},
        {true, "3", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        (c.micrometres ? w->optUnitsUM : w->optUnitsMM)->setChecked(true);
        w->chkAltValues->setChecked(c.alt1 != nullptr);
        if (c.alt1) {
            w->txtAlt1->setText(c.alt1);
            w->txtAlt2->setText(c.alt2);
        }
        w->Text5->setText(c.side);
        const auto before = Files();
        ScriptedMsgBox box;
        if (c.refusal) {
            box.Expect(c.refusal, MsgResult::OK, "Length of square");
        } else {
            Digitise(box, "Use 'Digitise' to define bottom left corner of cusp area.",
                     "1.5,1.5\r\n");
        }
        w->Command13->click();
        EXPECT_EQ(box.Pending(), 0u);
        if (c.refusal) {
            EXPECT_EQ(Files(), before);
            const std::string m = box.Shown().back().text;
            EXPECT_NE(
                m.find("(node spacing 1 " + std::string(c.micrometres ? "\u00b5m" : "mm") + ")"),
                std::string::npos)
                << m;
            const std::string least = c.micrometres ? "3" : "3000";
            EXPECT_NE(m.find("of at least " + least + " \u00b5m."), std::string::npos) << m;
        } else {
            // The nodes x, y = 2, 3, 4: mean 0.03, SD sqrt(6 * 0.0001 / 8).
            EXPECT_EQ(dir.read("t1_cac3_curvaresults.csv"),
                      "\"Ave Curvature\",\"SD Curvature\",\"Length of square\",\"Area\"\r\n"
                      ".03,.00866025403784439,3,9\r\n");
        }
    }
}

TEST_P(CurvatureWindow, SquareSidesAlternateOnce) {
    WriteTooth();
    InputTooth();  // "50" in the box
    w->optUnitsUM->setChecked(true);
    w->chkUsePrevDig->setChecked(false);
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define bottom left corner of cusp area.", "1,1\r\n");
    Digitise(box, "Use 'Digitise' to define bottom left corner of cusp area.", "1,1\r\n");
    w->Command13->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_TRUE(Exists("t1_cac50_curvaresults.csv"));
    EXPECT_TRUE(Exists("t1_cac100_curvaresults.csv"));
    EXPECT_EQ(w->Text5->text(), "50");
    // Equal presets: one run, not one after another for ever.
    w->txtAlt1->setText("7");
    w->txtAlt2->setText("7");
    w->Text5->setText("7");
    Digitise(box, "Use 'Digitise' to define bottom left corner of cusp area.", "1,1\r\n");
    w->Command13->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_TRUE(Exists("t1_cac7_curvaresults.csv"));
}

TEST_P(CurvatureWindow, IrregularAreaWithItsPlanarAndSurfaceArea) {
    WriteTooth();
    InputTooth();
    w->chkAltValues->setChecked(false);
    w->optAreaIrreg->setChecked(true);
    w->Text4->setText("A");
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define irregular area.", "1,1\r\n5,1\r\n5,5\r\n1,5\r\n");
    w->Command13->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(dir.read("t1_ciac-A.dat"), "1,1\r\n5,1\r\n5,5\r\n1,5\r\n");
    EXPECT_TRUE(Exists("t1_tiac-Aout.grd"));
    // Nodes x, y = 1 .. 5: mean 0.03, SD as the square's; the flat tooth at height 1 over
    // the 4 x 4 square: planar and surface area 16.
    EXPECT_EQ(dir.read("t1_ciac-A_curvaresults.csv"),
              "\"Ave Curvature\",\"SD Curvature\",\"Planar irreg area\",\"3D irreg area\"\r\n"
              ".03,.0144337567297406,16,16\r\n");
}

// Version 8 hands the areas back without a report; version 6 goes through one.
class CurvatureWindowV6 : public CurvatureWindow {};

TEST_P(CurvatureWindowV6, AnAreaReportThatCannotBeSavedWritesNoTable) {
    WriteTooth();
    InputTooth();
    std::filesystem::create_directory(dir.file("volume.dat"));  // the report cannot go there
    w->chkAltValues->setChecked(false);
    w->optAreaIrreg->setChecked(true);
    w->Text4->setText("B");
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define irregular area.", "1,1\r\n5,1\r\n5,5\r\n1,5\r\n");
    box.Expect("FileSaveAs failed");
    w->Command13->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_FALSE(Exists("t1_ciac-B_curvaresults.csv"));
}

TEST_P(CurvatureWindow, StepsOutOfOrderNameTheStepToRunFirst) {
    WriteTooth();
    ScriptedMsgBox box;
    struct Case {
        QPushButton* button;
        std::string message;
    };
    w->Text8->setText("0.1");
    const std::string first =
        "Run \"Smoothing\" (tab \"1a. Smooth and curvature\") or \"Input smoothed topo grid\" "
        "first: ";
    const Case cases[] = {
        {w->Command4, first + "\"Curvature\" needs"},
        {w->Command15, first + "\"Curvature\" (Occlusal angle) needs"},
        {w->Command5, first + "\"Slice and analyse grids\" needs"},
        {w->Command13, first + "\"Digitise area\" needs"},
        {w->Command11, "Run \"Slice and analyse grids\" first"},
    };
    for (const Case& c : cases) {
        box.Expect(c.message);
        c.button->click();
        EXPECT_EQ(box.Pending(), 0u) << c.message;
    }
    // The topography grid alone (no automatic curvature grid): the crest needs the
    // curvature grid, also when one was taken with an earlier topography grid.
    InputTooth();
    w->chkInputCurvGrid->setChecked(false);
    InputTooth();
    box.Expect("needs the curvature grid");
    w->Command5->click();
    EXPECT_EQ(box.Pending(), 0u);
    // "Use CrestID" without a crest.
    w->chkCID->setChecked(true);
    box.Expect("Choose crest name", MsgResult::OK, "Crest name");
    w->Command5->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(Files(), (std::set<std::string>{"t1.grd", "t1_fwa9,4x3_curv10.grd"}));
}

// "Input curvature grid automat." names the curvature grid of the chosen topography
// grid without reading it: when that grid was never made, the crest and area steps refuse
// before the prompt, naming it, and nothing is written (before, the user digitised and
// the slice then failed, leaving the digitised points and the slice line). A topography
// grid that is not there is refused so too.
TEST_P(CurvatureWindow, GridsThatAreNotThereAreRefusedBeforeThePrompt) {
    WriteGrid("t1.grd", [](double, double) { return 1.0; });
    InputTooth();
    ScriptedMsgBox box;
    struct Case {
        const char* what;
        std::function<void()> set;
        QPushButton* button;
        std::string message;
    };
    const std::string curv = "The curvature grid " + dir.file("t1_fwa9,4x3_curv10.grd") +
                             " is not there, so ";
    const Case cases[] = {
        {"crest", [] {}, w->Command5, curv + "\"Slice and analyse grids\" cannot run. Nothing"},
        {"square area", [] {}, w->Command13, curv + "\"Digitise area\" cannot run."},
        {"irregular area", [&] { w->optAreaIrreg->setChecked(true); }, w->Command13,
         curv + "\"Digitise area\" cannot run."},
        {"topography", [&] {
             w->Text7->setText("t2.grd");
             w->chkInputCurvGrid->setChecked(false);
             w->Command3->click();
         },
         w->Command4,
         "The smoothed topography grid " + dir.file("t2.grd") +
             " is not there, so \"Curvature\" cannot run."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        box.Expect(c.message);
        c.button->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(Files(), std::set<std::string>{"t1.grd"});
    }
}

TEST_P(CurvatureWindow, TypedTextsEnteringFileNamesAreRefused) {
    WriteTooth();
    ScriptedMsgBox box;
    w->txtInputCurvText->setText("_curv/../x");
    box.Expect("may not hold");
    InputTooth();
    EXPECT_EQ(box.Pending(), 0u);
    w->txtInputCurvText->setText("_fwa9,4x3_curv10");
    InputTooth();
    struct Case {
        std::function<void()> set;
        QPushButton* button;
    };
    const Case cases[] = {
        {[&] { w->txtCrestLength->setText("..\\1"); }, w->Command5},
        {[&] { w->txtCrestLength->setText("c:1"); }, w->Command11},
        {[&] { w->Text5->setText("20/"); }, w->Command13},
        {[&] {
             w->Text5->setText("20");
             w->optAreaIrreg->setChecked(true);
             w->Text4->setText("..");
         },
         w->Command13},
    };
    w->Text8->setText("0.1");
    for (const Case& c : cases) {
        c.set();
        box.Expect("may not hold");
        c.button->click();
        EXPECT_EQ(box.Pending(), 0u);
    }
    w->txtNoRow->setText("9/");
    w->Text1->setText("t1.grd");
    box.Expect("may not hold");
    w->Command2->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(Files(), (std::set<std::string>{"t1.grd", "t1_fwa9,4x3_curv10.grd"}));
}

TEST_P(CurvatureWindow, SmoothingNamesAndRefusals) {
    WriteGrid("t1.grd", [](double x, double y) { return 0.1 * x * x + 0.05 * y * y; });
    ScriptedMsgBox box;
    box.Expect("Choose grid filename", MsgResult::OK, "Filename");
    w->Command2->click();
    w->Text1->setText("t1.grd");
    for (const char* n : {"4", "10", "-1"}) {
        w->txtNoRow->setText(n);
        box.Expect("No. row/col must be odd number.");
        w->Command2->click();
        EXPECT_EQ(box.Pending(), 0u) << n;
    }
    w->txtNoRow->setText("1003");  // odd, but beyond the largest filter
    box.Expect("\"No. row/col\" must be an odd number from 1 to 1001; it is \"1003\".");
    w->Command2->click();
    EXPECT_EQ(box.Pending(), 0u);
    w->txtNoRow->setText("3");
    w->txtNoSmooth->setText("-1");
    box.Expect("No. of times to smooth");
    w->Command2->click();
    EXPECT_EQ(box.Pending(), 0u);

    // No pass: a copy named "sm0", whose curvature grid follows that name.
    w->txtNoSmooth->setText("0");
    w->Command2->click();
    EXPECT_EQ(w->TopoGrid, dir.file("t1sm0.grd"));
    EXPECT_EQ(dir.read("t1sm0.grd"), dir.read("t1.grd"));
    EXPECT_EQ(w->stepStatus->Text().toStdString(), "Done: t1sm0.grd.");
    // Tab 1b lists the grids tab 1a makes, at once.
    EXPECT_TRUE(Listed(*w->File3, "t1sm0.grd"));
    w->Text3->setText("90");
    // The directions' progress shows in this window's own bar.
    std::vector<int> shown;
    QObject::connect(w->stepStatus->Bar(), &QProgressBar::valueChanged, [&](int v) {
        if (!w->stepStatus->Bar()->isHidden() && v > 0) shown.push_back(v);
    });
    w->Command4->click();
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(w->stepStatus->Bar()->isHidden());
    EXPECT_EQ(w->stepStatus->Text().toStdString(), "Done: t1sm0_curv90.grd.");
    EXPECT_EQ(w->CurvGrid, dir.file("t1sm0_curv90.grd"));
    EXPECT_TRUE(Exists("t1sm0_curv90.grd"));
    EXPECT_TRUE(Listed(*w->File3, "t1sm0_curv90.grd"));
    EXPECT_TRUE(Listed(*w->File1, "t1sm0_curv90.grd"));

    // A refused smoothing of another grid forgets the grids of the one before.
    w->Text1->setText("t2.grd");
    w->txtNoSmooth->setText("1");
    w->txtNoRow->setText("4");
    box.Expect("No. row/col must be odd number.");
    w->Command2->click();
    EXPECT_EQ(w->TopoGrid, "");
    EXPECT_EQ(w->CurvGrid, "");
    w->Text1->setText("t1.grd");
    w->txtNoRow->setText("3");

    w->txtNoSmooth->setText("2");
    w->optSmGauss->setChecked(true);
    w->Command2->click();
    EXPECT_EQ(w->SmoothTag, "_glp3,4x2");
    EXPECT_TRUE(Exists("t1_glp3,4x2.grd"));
    EXPECT_EQ(box.Pending(), 0u);
}

TEST_P(CurvatureWindow, AverageSmoothingWeighsTheCentre) {
    // A single spike of 1: with a 3 x 3 kernel of ones and the centre weight 4, one pass
    // leaves 4 / 12 at the spike and 1 / 12 on each node around it.
    WriteGrid("t1.grd", [](double x, double y) { return x == 5 && y == 4 ? 1.0 : 0.0; });
    w->Text1->setText("t1.grd");
    w->txtNoRow->setText("3");
    w->txtNoSmooth->setText("1");
    w->Command2->click();
    const engine::Grid g = engine::ReadGridFile(dir.file("t1_fwa3,4x1.grd"));
    EXPECT_NEAR(g.at(5, 4), 1.0 / 3, 1e-6);
    for (const auto& [c, r] : {std::pair{4, 4}, {6, 4}, {5, 3}, {5, 5}, {4, 3}, {6, 5}})
        EXPECT_NEAR(g.at(c, r), 1.0 / 12, 1e-6) << c << "," << r;
    EXPECT_NEAR(g.at(3, 4), 0, 1e-9);
    if (!V6()) { EXPECT_EQ(w->KernelMatrix, (std::vector<double>{1, 1, 1, 1, 4, 1, 1, 1, 1})); }
}

TEST_P(CurvatureWindow, CurvatureGridChosenByHandAndPlotted) {
    WriteTooth();
    w->chkInputCurvGrid->setChecked(false);
    EXPECT_TRUE(w->Command6->isEnabled());
    InputTooth();
    EXPECT_EQ(w->SSTab2->currentIndex(), 0);  // no automatic curvature grid: no move
    w->Text7->setText("t1_fwa9,4x3_curv10.grd");
    w->Check1->setChecked(true);
    w->Command6->click();
    EXPECT_EQ(w->CurvGrid, dir.file("t1_fwa9,4x3_curv10.grd"));
    EXPECT_EQ(w->TopoGrid, dir.file("t1.grd"));
    if (!V6()) {
        auto doc =
            std::dynamic_pointer_cast<engine::PlotDocument>(w->SurferApp->ActiveDocumentOrNull());
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->Page().Shapes().size(), 1u);
        const auto map = std::dynamic_pointer_cast<engine::plot::Map>(doc->Page().Shapes()[0]);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->GridPath(), w->CurvGrid);
        EXPECT_TRUE(map->ScaleBars().empty());
    }
    // The crest is measured on the grids chosen.
    w->chkAltValuesS->setChecked(false);
    w->txtCrestLength->setText("0.5");
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define slice profile.", "0,4\r\n10,4\r\n");
    w->Command5->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(dir.read("t10.5_curvslresults.csv"), kCrestTable);
}

TEST_P(CurvatureWindow, CurvatureIsTheLargestOverTheDirectionsAndTouchesNoOtherSpecimen) {
    WriteGrid("t1.grd", [](double x, double y) {
        return 0.1 * (x - 5) * (x - 5) - 0.05 * (y - 4) * (y - 4) + 0.02 * x * y;
    });
    // Other specimens' grids under the names the directional grids, running maxima and
    // smoothing passes would take beside t1.grd.
    const std::vector<std::string> others = {"t10.grd",  "t11.grd",   "t12.grd",   "t1m0.grd",
                                             "t1m1.grd", "t1sm0.grd", "t1sm1.grd", "t118.grd"};
    for (const std::string& n : others)
        dir.write(n, "another specimen");
    w->Text1->setText("t1.grd");
    w->txtNoRow->setText("3");
    w->txtNoSmooth->setText("1");
    w->Command2->click();
    const std::string smoothed = "t1_fwa3,4x1.grd";
    ASSERT_TRUE(Exists(smoothed));
    w->Text3->setText("90");  // directions 0, 90 and 180
    ScriptedMsgBox box;
    w->Command4->click();
    EXPECT_EQ(box.Pending(), 0u);
    const engine::Grid curv = engine::ReadGridFile(dir.file("t1_fwa3,4x1_curv90.grd"));

    TempDir mine;
    std::vector<double> want(curv.z.size(), -1e300);
    for (int a : {0, 90, 180}) {
        const std::string out = mine.file(std::to_string(a) + ".grd");
        w->SurferApp->v8(
            "GridCalculus",
            {{"InGrid", dir.file(smoothed)}, {"Operation", 3}, {"Param1", a}, {"OutGrid", out}});
        const engine::Grid d = engine::ReadGridFile(out);
        for (std::size_t k = 0; k < want.size(); ++k)
            want[k] = d.z[k] >= 1e37 || want[k] >= 1e37 ? kBlankZ : std::max(want[k], d.z[k]);
    }
    int compared = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(curv.z[k] >= 1e37, want[k] >= 1e37) << k;
        if (curv.z[k] < 1e37 && want[k] < 1e37) {
            EXPECT_NEAR(curv.z[k], want[k], 1e-6) << k;
            ++compared;
        }
    }
    EXPECT_GT(compared, 20);
    for (const std::string& n : others)
        EXPECT_EQ(dir.read(n), "another specimen") << n;
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert({"t1.grd", smoothed, "t1_fwa3,4x1_curv90.grd"});
    EXPECT_EQ(Files(), expected);

    if (!V6()) {
        // The map with its label under it in the active plot document.
        auto doc =
            std::dynamic_pointer_cast<engine::PlotDocument>(w->SurferApp->ActiveDocumentOrNull());
        ASSERT_TRUE(doc);
        const auto& shapes = doc->Page().Shapes();
        ASSERT_EQ(shapes.size(), 2u);
        const auto map = std::dynamic_pointer_cast<engine::plot::Map>(shapes[0]);
        const auto label = std::dynamic_pointer_cast<engine::plot::Text>(shapes[1]);
        ASSERT_TRUE(map && label);
        EXPECT_EQ(map->Type(), engine::plot::MapType::Contour);
        EXPECT_EQ(map->GridPath(), dir.file("t1_fwa3,4x1_curv90.grd"));
        EXPECT_FALSE(map->Layer().ShowColorScale());  // the contours' own colours, no scale
        ASSERT_EQ(map->ScaleBars().size(), 1u);
        EXPECT_EQ(map->ScaleBars()[0]->CycleSpacing(), 0.05);
        EXPECT_EQ(map->ScaleBars()[0]->LabelIncrement(), 0.05);
        EXPECT_EQ(map->ScaleBars()[0]->NumCycles(), 8);
        // One inch under the map's centre line, at its left edge.
        EXPECT_EQ(label->Content(), "t1_fwa3,4x1_curv90.grd");
        EXPECT_DOUBLE_EQ(label->X(), 10.44 - map->XLength() / 2);
        EXPECT_DOUBLE_EQ(label->Y(), 13.5 - map->YLength() / 2);
        EXPECT_EQ(label->GetFont().hAlign, 1);
        EXPECT_EQ(label->GetFont().vAlign, 4);
    }

    // Angle intervals outside (0, 180] are refused before any engine call.
    for (const char* bad : {"0", "-10", "200", ""}) {
        w->Text3->setText(bad);
        box.Expect("angle interval");
        w->Command4->click();
        EXPECT_EQ(box.Pending(), 0u) << bad;
    }
}

TEST_P(CurvatureWindow, OcclusalAngleCurvature) {
    WriteGrid("t1.grd", [](double x, double y) {
        return 0.1 * (x - 5) * (x - 5) + 0.05 * (y - 4) * (y - 4);
    });
    w->Text1->setText("t1.grd");
    w->txtNoSmooth->setText("0");
    w->Command2->click();
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define occlusal vector with two points.", "1,1\r\n0,0\r\n");
    w->Command15->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(w->Label12->text(), QString::fromUtf8("45.00\u00b0"));
    EXPECT_EQ(w->stepStatus->Text().toStdString(), "Done: t1OV.dat, t1curvOV45.00.grd.");
    // Named after the grid's stem without the smoothing tag.
    EXPECT_EQ(w->CurvGrid, dir.file("t1curvOV45.00.grd"));
    EXPECT_EQ(dir.read("t1OV.dat"), "1,1\r\n0,0\r\n");
    // The bowl's bottom at (5, 4), level there: along 45 degrees the profile's second
    // derivative is (0.2 + 0.1) / 2, a concave profile.
    const engine::Grid g = engine::ReadGridFile(w->CurvGrid);
    EXPECT_NEAR(g.at(5, 4), -0.15, 1e-6);

    Digitise(box, "Use 'Digitise' to define occlusal vector with two points.", "2,3\r\n2,3\r\n");
    box.Expect("coincide");
    w->Command15->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(w->Label12->text(), QString::fromUtf8("45.00\u00b0"));
}

// Esc in the occlusal-angle curvature or the area steps, as soon as their progress moves
// (here or in the engine's status bar): the status line says the step stopped and names
// what it wrote before the stop (the digitised points, the outline, the blanked nodes).
TEST_P(CurvatureWindow, AStoppedStepSaysWhatItLeft) {
    struct Case {
        const char* what;
        bool area;           // "Digitise area" (irregular "A"); else the occlusal angle
        const char* after;   // Esc once this file is there; empty: at once
        const char* line;
    };
    const Case cases[] = {
        {"occlusal angle", false, "",
         "Stopped: Curvature (occlusal angle). Written before the stop: t1OV.dat."},
        {"area, blanking the curvature", true, "",
         "Stopped: Area curvature. Written before the stop: t1_ciac-A.dat, t1_ciac-A.bln."},
        {"area, blanking the topography", true, "t1_ciac-Aout.dat",
         "Stopped: Area curvature. Written before the stop: t1_ciac-A.dat, t1_ciac-A.bln, "
         "t1_ciac-Aout.dat."},
    };
    WriteTooth();
    InputTooth();
    w->chkAltValues->setChecked(false);
    w->optAreaIrreg->setChecked(true);
    w->Text4->setText("A");
    const SurferRef app = AttachSurfer(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"t1OV.dat", "t1_ciac-A.dat", "t1_ciac-A.bln", "t1_ciac-Aout.dat"})
            std::filesystem::remove(dir.file(f));
        ScriptedMsgBox box;
        if (c.area)
            Digitise(box, "Use 'Digitise' to define irregular area.", "1,1\r\n5,1\r\n5,5\r\n1,5\r\n");
        else
            Digitise(box, "Use 'Digitise' to define occlusal vector with two points.",
                     "1,1\r\n0,0\r\n");
        {
            const std::string after = *c.after ? dir.file(c.after) : std::string();
            EscWhenProgressMoves esc({w->stepStatus->Bar(), EngineMemberBar(app.get())},
                                     [after] { return after.empty() || std::filesystem::exists(after); });
            (c.area ? w->Command13 : w->Command15)->click();
        }
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(w->stepStatus->Text().toStdString(), c.line);
        EXPECT_FALSE(Exists("t1_ciac-A_curvaresults.csv"));
        EXPECT_FALSE(Exists("t1curvOV45.00.grd"));
    }
}

TEST_P(CurvatureWindow, ADoubleClickOnTabOnesFileInputsIt) {
    WriteTooth();
    // The folder chosen on tab 0 is tab 1's folder too, so the grids made there show.
    EXPECT_EQ(w->Dir3->Path(), QString::fromStdString(dir.str()));
    w->File3->Refresh();
    int row = -1;
    for (int i = 0; i < w->File3->ListCount(); ++i)
        if (w->File3->List(i) == "t1.grd") row = i;
    ASSERT_GE(row, 0);
    w->File3->SetListIndex(row);
    emit w->File3->DblClick();
    EXPECT_EQ(w->TopoGrid, dir.file("t1.grd"));
    EXPECT_EQ(w->CurvGrid, dir.file("t1_fwa9,4x3_curv10.grd"));
    EXPECT_EQ(w->Label1->text(), w->Label3->text());
    EXPECT_EQ(w->SSTab2->currentIndex(), 2);
}

TEST_P(CurvatureWindow, CrestCodeInTheNamesAndTheRangeBoxes) {
    WriteTooth();
    InputTooth();
    w->chkAltValuesS->setChecked(false);
    w->chkCID->setChecked(true);
    w->Combo1->setCurrentText("Paracristid");
    EXPECT_EQ(w->Label14->text(), "pacd");
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define slice profile.", "0,4\r\n10,4\r\n");
    w->Command5->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(dir.read("t1pacd0.5_curvslresults.csv"), kCrestTable);

    // The lowest threshold shown follows the boxes: top - step * (count - 1).
    struct Case {
        QLineEdit* box;
        const char* text;
        const char* lowest;
    };
    const Case cases[] = {
        {w->Text10, "3", "0.001"},                             // 0.101 - 0.05 * 2
        {w->Text6, "0.02", "0.061"},                           // 0.101 - 0.02 * 2
        {w->Text8, "0.2", "0.16"},   {w->Text8, "", "0.16"},   // emptied: unchanged
        {w->Text8, "-", "0.16"},                               // no number yet: unchanged
        {w->Text10, "", "0.16"},     {w->Text6, "0", "0.16"},  // a zero step: unchanged
    };
    for (const Case& c : cases) {
        c.box->setText(c.text);
        EXPECT_EQ(w->Label9->text(), c.lowest) << c.box->objectName().toStdString() << c.text;
    }
    w->Text5->setText("0.5");
    EXPECT_EQ(w->Label25->text(), " .25");
    w->Text5->setText("");
    EXPECT_EQ(w->Label25->text(), " .25");
}

auto DialectName = [](const auto& info) { return "V" + std::to_string(info.param); };
INSTANTIATE_TEST_SUITE_P(Dialects, CurvatureWindow, ::testing::Values(6, 8), DialectName);
INSTANTIATE_TEST_SUITE_P(Dialect6, CurvatureWindowV6, ::testing::Values(6), DialectName);

}  // namespace
}  // namespace orv::test
