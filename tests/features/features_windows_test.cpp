// The approach angle and capture area windows as the user runs them, with the built-in
// engine in process, in both dialects: the scripted prompt saves the digit files, the
// buttons are clicked, the tables they write are read back and checked against answers
// that follow by hand from the geometry of the synthetic tooth grids.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "features/capture.h"
#include "features/frmAppAng.h"
#include "features/frmCapture.h"
#include "planes/frmPlaneFit.h"
#include "platform/core/errors.h"
#include "platform/progressbar.h"
#include "shared/numberline.h"
#include "shell/filepicker.h"
#include "support/file_list_wait.h"
#include "support/esc_on_progress.h"
#include "support/scripted_msgbox.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

constexpr const char* kCapInstr =
    "Use 'Digitise' to define anterior and posterior of cusp area, and cusp tip.";

class FeatureWindows : public SurferTest {
  protected:
    QString Dir() const { return QString::fromStdString(dir.str()); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
    // The digitising prompt, answered OK after the scripted user saved `content`.
    void Digitise(ScriptedMsgBox& box, const std::string& instruction, const std::string& file,
                  const std::string& content) {
        box.Expect(instruction + "\n\rSave as " + file, MsgResult::OK, "Digitise map",
                   [this, file, content] { dir.write(file, content); });
    }
    // An 11 x 9 text grid of z = f(x, y) over [0, 10] x [0, 8], nodes one unit apart.
    void WriteGrid(const std::string& name, const std::function<double(double, double)>& f) {
        std::ofstream o(dir.file(name), std::ios::binary);
        o.precision(17);
        double lo = 1e300, hi = -1e300;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 11; ++c) {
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
    // The lines of a comma-separated file, each split into its fields (empty ones kept).
    std::vector<std::vector<std::string>> Fields(const std::string& name) const {
        std::vector<std::vector<std::string>> out;
        std::istringstream in(dir.read(name));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> f;
            std::size_t start = 0;
            for (std::size_t c; (c = line.find(',', start)) != std::string::npos; start = c + 1)
                f.push_back(line.substr(start, c - start));
            f.push_back(line.substr(start));
            out.push_back(f);
        }
        return out;
    }
    static double Num(const std::string& s) {
        double v = 0;
        EXPECT_TRUE(ParseNumberField(s, v)) << "\"" << s << "\"";
        return v;
    }
    template <class W>
    void Choose(W& w, const std::string& grid, const char* crest) {
        w.picker->MoveTo(Dir());
        w.Text2->setText(QString::fromStdString(grid));
        if (crest) w.Combo1->setCurrentText(crest);
    }
    // The capture window on the trough t1.grd (z = x^2 / 10) with the protocristid chosen,
    // the occlusal vector from (5, 6) to (5, 2) and the capture area capped by `cap`.
    void PrepareCapture(frmCapture& w, ScriptedMsgBox& box, const std::string& cap) {
        WriteGrid("t1.grd", [](double x, double) { return 0.1 * x * x; });
        Choose(w, "t1.grd", "Protocristid");
        Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", "5,6\r\n5,2\r\n");
        w.cmdOccVect->click();
        Digitise(box, kCapInstr, "digit1.dat", cap);
        w.cmdDigCBound->click();
    }
};

constexpr double kPiShort = 3.14159;

// A crest along a straight ramp: the plane z = x/2 + 3; the occlusal vector from (6, 4)
// to... the points (6, 4) and (2, 4) are 4 apart and 2 apart in height, so V = (2, 0, 1)
// / sqrt(5). The crest runs from (0, 0) in steps of (1, .5) on the plane, direction
// t = (1, .5, .5): its angle to the plane at right angles to V is asin(t.V / |t|).
// The approach-angle window's file list shows a grid another window writes into its
// folder while it is open (the plane fit window's plane grid), with no click of its own.
TEST_F(FeatureWindows, ApproachWindowListShowsGridsOtherWindowsWrite) {
    WriteGrid("t1.grd", [](double x, double y) { return 0.5 * x + 0.25 * y; });
    frmAppAng w;
    w.picker->MoveTo(Dir());
    ASSERT_TRUE(Lists(w.File2, "t1.grd"));
    ASSERT_FALSE(Lists(w.File2, "t1plane.grd"));
    frmPlaneFit fit;
    fit.picker->MoveTo(Dir());
    fit.Text1->setText("t1.grd");
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define points to fit plane.", "digit.dat",
             "1,1\r\n8,2\r\n4,7\r\n");
    fit.cmdPFit->click();
    ASSERT_TRUE(Exists("t1plane.grd"));
    EXPECT_TRUE(ListShowsSoon(w.File2, "t1plane.grd"));
}

TEST_F(FeatureWindows, ApproachAngleOfACrestAlongAStraightRamp) {
    WriteGrid("m1.grd", [](double x, double) { return 0.5 * x + 3; });
    const double theta = std::asin(2.5 / (std::sqrt(5.0) * std::sqrt(1.5)));
    const double deg = theta * 180 / kPiShort;
    std::string crest;
    for (int i = 0; i <= 10; ++i)
        crest += std::to_string(i) + "," + std::to_string(0.5 * i) + "\r\n";
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmAppAng w;
        Choose(w, "m1.grd", "Preparacrista");
        ScriptedMsgBox box;
        Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat",
                 "6,4\r\n2,4\r\n9,9\r\n");
        w.cmdOccVect->click();
        ASSERT_TRUE(w.OccVector);
        EXPECT_NEAR(w.OccVector->x, 2 / std::sqrt(5.0), 1e-12);
        EXPECT_NEAR(w.OccVector->y, 0, 1e-12);
        EXPECT_NEAR(w.OccVector->z, 1 / std::sqrt(5.0), 1e-12);
        EXPECT_TRUE(Exists("m1prpac_ovp.dat"));
        EXPECT_TRUE(Exists("m1prpac_ovpz.dat"));
        EXPECT_FALSE(Exists("m1prpac_ovp0.dat"));

        Digitise(box, "Use 'Digitise' to define crest.", "digit1.dat", crest);
        w.cmdDigCrestLength->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(dir.read("m1prpac_crp.dat"), crest);
        EXPECT_TRUE(Exists("m1prpac_crp.bln"));
        const auto t = Fields("m1prpac_crsltrs_aaresults.csv");
        ASSERT_EQ(t.size(), 12u);  // the header and 11 slice rows
        EXPECT_EQ(dir.read("m1prpac_crsltrs_aaresults.csv").substr(0, 32),
                  "XTrans, YTrans, ZTrans, deltaXY,");
        ASSERT_EQ(t[1].size(), 15u);
        EXPECT_NEAR(Num(t[1][13]), deg, 1e-9);  // GrandMeanZ5
        EXPECT_NEAR(Num(t[1][14]), deg, 1e-9);  // GrandMeanZ9
        for (int i = 1; i <= 10; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(t[i + 1].size(), 13u);
            EXPECT_NEAR(Num(t[i + 1][3]), std::sqrt(1.5 - std::pow(2.5 / std::sqrt(5.0), 2)),
                        1e-12);  // deltaXY: the step less its part along V
            const bool z5 = i >= 3 && i <= 8, z9 = i >= 5 && i <= 6;
            EXPECT_EQ(t[i + 1][7].empty(), !z5);
            if (z5) { EXPECT_NEAR(Num(t[i + 1][7]), deg, 1e-9); }
            EXPECT_EQ(t[i + 1][11].empty(), !z9);
            if (z9) { EXPECT_NEAR(Num(t[i + 1][11]), deg, 1e-9); }
        }
        EXPECT_NEAR(Num(t[6][8]), (theta + 1.5708) * 180 / kPiShort - 90, 1e-9);  // row 5
        engine::QuitAllInstances();
    }
}

TEST_F(FeatureWindows, CarnassialVectorOfTheApproachWindowUsesTheGridsFacetPlane) {
    // Tips (2, 3) and (2, 2) on z = x/2 + 3: D = (0, 1, 0); facet z = x: n = (-1, 0, 1),
    // n x D = (-1, 0, -1), turned up: V = (1, 0, 1) / sqrt(2).
    WriteGrid("m1.grd", [](double x, double) { return 0.5 * x + 3; });
    dir.write("m1planeform.txt", "z(x,y) = 0 + 0y + 1x\r\n");
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmAppAng w;
        Choose(w, "m1.grd", "Hypocristid");
        w.optCarnass->click();
        ScriptedMsgBox box;
        Digitise(box, "Use 'Digitise' to define cusp tips.", "digit.dat", "2,3\r\n2,2\r\n");
        w.cmdOccVect->click();
        ASSERT_TRUE(w.OccVector);
        EXPECT_NEAR(w.OccVector->x, std::sqrt(0.5), 1e-12);
        EXPECT_NEAR(w.OccVector->z, std::sqrt(0.5), 1e-12);
        EXPECT_TRUE(Exists("m1hycd_ctp.dat"));
        EXPECT_TRUE(Exists("m1hycd_ctpz.dat"));
        // The status line names the method and the facet plane file it read.
        EXPECT_NE(w.stepStatus->Text().toStdString().find(
                      "), 45.0 degrees from +z, by the carnassial method (the line of the two "
                      "cusp tips crossed with the normal of the facet plane " +
                      dir.file("m1planeform.txt") + ")."),
                  std::string::npos)
            << w.stepStatus->Text().toStdString();
        engine::QuitAllInstances();
    }
}

TEST_F(FeatureWindows, ApproachWindowChecksAndStepsOutOfOrder) {
    WriteGrid("m1.grd", [](double x, double) { return 0.5 * x + 3; });
    struct Case {
        const char* what;
        const char* grid;
        const char* crest;  // nullptr: none chosen
        bool crestStep;     // "Digitise crest and translate" instead of the vector
        const char* message;
        const char* title;
    };
    const Case cases[] = {
        {"no grid", "*.grd", "Paracristid", false, "Choose grid filename", "Filename"},
        {"empty grid", "", nullptr, false, "Choose grid filename", "Filename"},
        {"no crest", "m1.grd", nullptr, false, "Choose crest name", "Crest name"},
        {"folder in name", "../m1.grd", "Paracristid", false, "cannot be part of a file name", ""},
        {"crest before vector", "m1.grd", "Paracristid", true, "Run \"Find occlusal vector\" first",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmAppAng w;
        Choose(w, c.grid, c.crest);
        ScriptedMsgBox box;
        box.Expect(c.message, MsgResult::OK, c.title);
        (c.crestStep ? w.cmdDigCrestLength : w.cmdOccVect)->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_FALSE(w.OccVector);
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.str()))
        EXPECT_EQ(e.path().filename(), "m1.grd");
}

TEST_F(FeatureWindows, ApproachVectorBelongsToItsGrid) {
    WriteGrid("m1.grd", [](double x, double) { return 0.5 * x + 3; });
    WriteGrid("m2.grd", [](double x, double) { return 0.5 * x + 3; });
    frmAppAng w;
    Choose(w, "m1.grd", "Paracristid");
    ScriptedMsgBox box;
    // Cancel at the prompt: no vector, nothing written.
    box.Expect("Save as digit.dat", MsgResult::Cancel, "Digitise map");
    w.cmdOccVect->click();
    EXPECT_FALSE(w.OccVector);
    EXPECT_FALSE(Exists("m1pacd_ovp.dat"));
    Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", "6,4\r\n2,4\r\n");
    w.cmdOccVect->click();
    ASSERT_TRUE(w.OccVector);
    // Another grid picked without its own vector.
    w.Text2->setText("m2.grd");
    box.Expect("Run \"Find occlusal vector\" first: for m2.grd");
    w.cmdDigCrestLength->click();
    // "Next grid" forgets the vector of the last grid.
    w.cmdNextGrid->click();
    EXPECT_FALSE(w.OccVector);
    box.Expect("Run \"Find occlusal vector\" first");
    w.cmdDigCrestLength->click();
    // So does a run on another grid that ends at its prompt.
    w.Text2->setText("m1.grd");
    emit w.Combo1->activated(w.Combo1->currentIndex());  // the crest chosen again
    Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", "6,4\r\n2,4\r\n");
    w.cmdOccVect->click();
    ASSERT_TRUE(w.OccVector);
    w.Text2->setText("m2.grd");
    box.Expect("Save as digit.dat", MsgResult::Cancel, "Digitise map");
    w.cmdOccVect->click();
    EXPECT_FALSE(w.OccVector);
    box.Expect("Run \"Find occlusal vector\" first");
    w.cmdDigCrestLength->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_FALSE(Exists("m1pacd_crp.dat"));
    EXPECT_FALSE(Exists("m2_crp.dat"));
}

TEST_F(FeatureWindows, ApproachWarnsOfBlankRowsAndShortSlices) {
    // A crest starting off the grid: its first two rows are blank; 7 rows on the grid.
    WriteGrid("m1.grd", [](double x, double) { return 0.5 * x + 3; });
    frmAppAng w;
    Choose(w, "m1.grd", "Paracristid");
    ScriptedMsgBox box;
    Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", "6,4\r\n2,4\r\n");
    w.cmdOccVect->click();
    Digitise(box, "Use 'Digitise' to define crest.", "digit1.dat",
             "-2,1\r\n-1,1\r\n0,1\r\n1,1\r\n2,1\r\n3,1\r\n4,1\r\n5,1\r\n6,1\r\n");
    box.Expect("2 of the 9 slice rows lie off the grid", MsgResult::OK, "Approach angle");
    w.cmdDigCrestLength->click();
    EXPECT_EQ(box.Pending(), 0u);
    const std::string warning = box.Shown().back().text;
    EXPECT_NE(warning.find("GrandMeanZ9 needs 10 or more"), std::string::npos) << warning;
    const auto t = Fields("m1pacd_crsltrs_aaresults.csv");
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(t[1][0], "");  // the blank first row has no point
    EXPECT_NE(t[1][13], "");
    EXPECT_EQ(t[1][14], "");
    // A crest wholly off the grid writes no table.
    std::filesystem::remove(dir.file("m1pacd_crsltrs_aaresults.csv"));
    Digitise(box, "Use 'Digitise' to define crest.", "digit1.dat", "-5,1\r\n-3,1\r\n");
    box.Expect("No point of the crest");
    w.cmdDigCrestLength->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_FALSE(Exists("m1pacd_crsltrs_aaresults.csv"));
}

// The capture area on the trough z = x^2 / 10, seen along V = (0, 1, 0) (two points of
// equal height along y): the frame is u = -z, v = -x, w = y. The capture points at
// y = 7 cap the area at w = 7 (the third raised by .0001); the crest at y = 3 lies 4
// below, so the strip stands 4 high over the crest's length in (u, v).
double TroughCrestLength(int x0, int x1) {
    double len = 0;
    for (int x = x0; x < x1; ++x)
        len += std::sqrt(1 + std::pow(0.1 * (2 * x + 1), 2));
    return len;
}

TEST_F(FeatureWindows, CaptureAreaOfACrestUnderALevelCap) {
    std::string crest;
    for (int x = 1; x <= 9; ++x)
        crest += std::to_string(x) + ",3\r\n";
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmCapture w;
        ScriptedMsgBox box;
        PrepareCapture(w, box, "2,7\r\n8,7\r\n5,7\r\n1,1\r\n");
        ASSERT_TRUE(w.OccVector);
        EXPECT_NEAR(w.OccVector->y, 1, 1e-12);
        EXPECT_EQ(w.stepStatus->Text().toStdString(),
                  "Occlusal vector (0, 1, 0), 90.0 degrees from +z, by the two-point method "
                  "(from the second digitised point to the first).");
        ASSERT_TRUE(w.Capture);
        EXPECT_NEAR(w.Capture->pts[2].z, 2.5, 1e-12);  // the tip's height on the grid
        EXPECT_TRUE(Exists("t1prcd_CPlpz.dat"));
        EXPECT_FALSE(Exists("t1prcd_CPlp0.dat"));
        Digitise(box, "Use 'Digitise' to define crest.", "digit2.dat", crest);
        w.cmdDigCrestLength->click();
        EXPECT_EQ(box.Pending(), 0u);
        // The finished step leaves the vector's line.
        EXPECT_EQ(w.stepStatus->Text().toStdString(),
                  "Occlusal vector (0, 1, 0), 90.0 degrees from +z, by the two-point method "
                  "(from the second digitised point to the first).");

        const auto t = Fields("t1prcd_capresults.csv");
        ASSERT_EQ(t.size(), 9u);  // 8 segments and the total
        double sum = 0;
        for (int k = 0; k < 8; ++k) {
            ASSERT_EQ(t[k].size(), 2u);
            const double half = 4 * TroughCrestLength(k + 1, k + 2) / 2;
            EXPECT_NEAR(Num(t[k][0]), half, 2e-3);
            EXPECT_NEAR(Num(t[k][1]), half, 2e-3);
            sum += Num(t[k][0]) + Num(t[k][1]);
        }
        ASSERT_EQ(t[8].size(), 1u);
        EXPECT_NEAR(Num(t[8][0]), 4 * TroughCrestLength(1, 9), 1e-2);
        EXPECT_NEAR(Num(t[8][0]), sum, 1e-9);
        // The crest-coded capture plane: w = 7 nearly, as a formula line.
        const std::string formula = dir.read("t1prcdplaneform.txt");
        EXPECT_EQ(formula.substr(0, 9), "z(x,y) = ");
        EXPECT_NEAR(Num(formula.substr(9, formula.find(" + ") - 9)), 7, 1e-3);
        for (const char* f : {"t1prcd_crp.dat", "t1prcd_crp.bln", "t1prcd_crsl.dat",
                              "t1prcd_crsltrz.dat", "t1prcd_CPlpt.dat", "t1prcd_CPlpt.grd",
                              "t1prcd_crsltrpp0.dat", "t1prcd_crsltrppZ.dat"})
            EXPECT_TRUE(Exists(f)) << f;
        EXPECT_EQ(Exists("t1prcd_report.txt"), version == 8);
        EXPECT_FALSE(Exists("Report.txt"));  // no fixed names in the user's folder
        EXPECT_FALSE(Exists("t1planeform.txt"));
        engine::QuitAllInstances();
    }
}

// Esc while the capture plane is gridded (as soon as the progress moves, in the window or
// in the engine's status bar): the status line says the step stopped and names the files
// it wrote; no plane grid and no table.
TEST_F(FeatureWindows, AStoppedCaptureAreaSaysWhatItWrote) {
    UseVersion(6);  // the fit in the positional dialect
    frmCapture w;
    ScriptedMsgBox box;
    PrepareCapture(w, box, "2,7\r\n8,7\r\n5,7\r\n1,1\r\n");
    ASSERT_TRUE(w.Capture);
    Digitise(box, "Use 'Digitise' to define crest.", "digit2.dat", "1,3\r\n9,3\r\n");
    {
        const std::string points = dir.file("t1prcd_CPlpt.dat");
        EscWhenProgressMoves esc({w.stepStatus->Bar(), EngineMemberBar(w.CapSurfer.get())},
                                 [points] { return std::filesystem::exists(points); });
        w.cmdDigCrestLength->click();
    }
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_EQ(w.stepStatus->Text().toStdString(),
              "Stopped: Digitise crest. Written before the stop: t1prcd_crp.dat, "
              "t1prcd_crp.bln, t1prcd_crsl.dat, t1prcd_crsltrz.dat, t1prcd_CPlpt.dat.");
    EXPECT_FALSE(Exists("t1prcd_CPlpt.grd"));
    EXPECT_FALSE(Exists("t1prcd_capresults.csv"));
}

// Two capture points on one line along the occlusal vector (x = 5, the vector along y):
// "Digitise crest" names them and asks for no crest, so nothing of the step is written.
TEST_F(FeatureWindows, CapturePointsAlongTheVectorAreRefusedBeforeTheCrestPrompt) {
    frmCapture w;
    ScriptedMsgBox box;
    PrepareCapture(w, box, "5,7\r\n5,3\r\n2,7\r\n");
    ASSERT_TRUE(w.Capture);
    box.Expect(
        "Capture points 1 (5, 7, 2.5) and 2 (5, 3, 2.5) lie on one line along the "
        "occlusal vector",
        MsgResult::OK, "Capture area");
    w.cmdDigCrestLength->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_FALSE(Exists("t1prcd_crp.dat"));
    EXPECT_FALSE(Exists("t1prcd_capresults.csv"));
}

TEST_F(FeatureWindows, CaptureAreaLeavesBlankRowsOutAndSaysSo) {
    // The crest starts two units off the grid: those rows are left out, and the area is
    // the one of the crest's part on the grid, x = 0 .. 9.
    frmCapture w;
    ScriptedMsgBox box;
    PrepareCapture(w, box, "2,7\r\n8,7\r\n5,7\r\n");
    std::string crest;
    for (int x = -2; x <= 9; ++x)
        crest += std::to_string(x) + ",3\r\n";
    Digitise(box, "Use 'Digitise' to define crest.", "digit2.dat", crest);
    box.Expect("2 of the 12 slice rows lie off the grid", MsgResult::OK, "Capture area");
    w.cmdDigCrestLength->click();
    EXPECT_EQ(box.Pending(), 0u);
    const auto t = Fields("t1prcd_capresults.csv");
    ASSERT_EQ(t.size(), 10u);
    EXPECT_NEAR(Num(t.back()[0]), 4 * TroughCrestLength(0, 9), 1e-2);
    // The probe holds the crest points with a height, one a line.
    EXPECT_EQ(Fields("t1prcd_crsltrpp0.dat").size(), 10u);
    EXPECT_EQ(Fields("t1prcd_crsltrz.dat").size(), 10u);
}

TEST_F(FeatureWindows, CaptureAreaDetectsAReportThatCouldNotBeSaved) {
    frmCapture w;
    ScriptedMsgBox box;
    PrepareCapture(w, box, "2,7\r\n8,7\r\n5,7\r\n");
    // A folder (not empty) where the report's copy should go: the save fails.
    std::filesystem::create_directory(dir.file("t1prcd_report.txt"));
    dir.write("t1prcd_report.txt/keep", "x");
    Digitise(box, "Use 'Digitise' to define crest.", "digit2.dat", "1,3\r\n5,3\r\n9,3\r\n");
    box.Expect("report could not be saved");
    w.cmdDigCrestLength->click();
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_FALSE(Exists("t1prcdplaneform.txt"));
    EXPECT_FALSE(Exists("t1prcd_capresults.csv"));
}

TEST_F(FeatureWindows, CapturePlaneFormulaIsNeverReadFromAMissingReport) {
    // Version 8: no report open (the fit did not run or did not report).
    const SurferRef app = AttachSurfer();
    try {
        CapturePlaneFormula(app, dir.file("t1_report.txt"));
        ADD_FAILURE() << "no report, yet a formula";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("left no report"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Exists("t1_report.txt"));
    // Version 6: the clipboard holds no formula line.
    UseVersion(6);
    QGuiApplication::clipboard()->setText("Report1");
    EXPECT_THROW(CapturePlaneFormula(AttachSurfer(), dir.file("t1_report.txt")), UserError);
    QGuiApplication::clipboard()->setText("z(x,y) = 7 + .5y + -.25x");
    EXPECT_EQ(CapturePlaneFormula(AttachSurfer(), dir.file("t1_report.txt")),
              "z(x,y) = 7 + .5y + -.25x");
}

TEST_F(FeatureWindows, CaptureStepsOutOfOrderAndTheCarnassialCap) {
    WriteGrid("t1.grd", [](double x, double) { return 0.5 * x + 3; });
    dir.write("t1planeform.txt", "z(x,y) = 3 + 0y + .5x\r\n");
    frmCapture w;
    Choose(w, "t1.grd", nullptr);
    ScriptedMsgBox box;
    // Checks: the grid first, then the crest (here under the cusp texts).
    w.Text2->setText("*.grd");
    box.Expect("Choose grid filename", MsgResult::OK, "Grid filename");
    w.cmdOccVect->click();
    w.Text2->setText("t1.grd");
    box.Expect("Choose cusp name", MsgResult::OK, "Cusp name");
    w.cmdOccVect->click();
    box.Expect("Choose cusp name", MsgResult::OK, "Cusp name");
    w.cmdDigCBound->click();
    box.Expect("Choose crest name", MsgResult::OK, "Crest name");
    w.cmdDigCrestLength->click();
    // A crest, but no vector yet.
    w.Combo1->setCurrentText("Entocristid");
    box.Expect("Run \"Find occlusal vector\" first");
    w.cmdDigCBound->click();
    box.Expect("Run \"Find occlusal vector\" first");
    w.cmdDigCrestLength->click();
    // A tribo-type vector, then the carnassial cap asked for.
    Digitise(box, "Use 'Digitise' to define occlusal vector.", "digit.dat", "6,4\r\n2,4\r\n");
    w.cmdOccVect->click();
    box.Expect("Run \"Find occlusal vector\" with \"Carnassial\" first");
    w.optCarnass->click();
    w.cmdDigCBound->click();
    box.Expect("Run \"Delimit top of capture area\" first");
    w.cmdDigCrestLength->click();
    EXPECT_EQ(box.Pending(), 0u);

    // The carnassial cap: no prompt, no file; P1, P2 and P1 + (-a, -b, 1).
    Digitise(box, "Use 'Digitise' to define cusp tips.", "digit.dat", "2,3\r\n4,3\r\n");
    w.cmdOccVect->click();
    ASSERT_TRUE(w.Kept);
    w.cmdDigCBound->click();
    EXPECT_EQ(box.Pending(), 0u);
    ASSERT_TRUE(w.Capture);
    const auto& p = w.Capture->pts;
    EXPECT_NEAR(p[0].x, 2, 1e-12);
    EXPECT_NEAR(p[0].z, 4, 1e-12);
    EXPECT_NEAR(p[1].x, 4, 1e-12);
    EXPECT_NEAR(p[1].z, 5, 1e-12);
    EXPECT_NEAR(p[2].x, 2 - 0.5, 1e-12);
    EXPECT_NEAR(p[2].y, 3, 1e-12);
    EXPECT_NEAR(p[2].z, 4 + 1, 1e-12);
    EXPECT_FALSE(Exists("t1encd_CPlp.dat"));
    // The cap belongs to its crest: another crest needs its own.
    w.cmdNextCrest->click();
    w.Combo1->setCurrentText("Hypocristid");
    box.Expect("Run \"Delimit top of capture area\" first");
    w.cmdDigCrestLength->click();
    // "Next grid" forgets the vector and the points.
    w.cmdNextGrid->click();
    EXPECT_FALSE(w.OccVector);
    EXPECT_FALSE(w.Kept);
    EXPECT_FALSE(w.Capture);
    EXPECT_EQ(box.Pending(), 0u);
}

}  // namespace
}  // namespace orv::test
