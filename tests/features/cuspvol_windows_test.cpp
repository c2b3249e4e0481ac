// The cusp volume window run as the user runs it, in both dialects, with the scripted
// prompt saving the cusp outline.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "features/frmCuspVol.h"
#include "platform/core/events.h"
#include "platform/progressbar.h"
#include "shared/numtext.h"
#include "shell/filepicker.h"
#include "support/esc_on_progress.h"
#include "support/file_list_wait.h"
#include "support/scripted_msgbox.h"
#include "support/text_lines.h"
#include "surfer/planes.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {


std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> v;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');)
        v.push_back(f);
    return v;
}

class CuspVolWindow : public SurferTest {
  protected:
    // A cone of radius 4 and height 4 standing on z = 0 at (5, 5), over [0, 10]^2 at
    // spacing 0.1, with its basal plane grid and formula file and a tooth length of 50.
    void SetUp() override {
        SurferTest::SetUp();
        auto grid = [&](const std::string& name, bool cone) {
            std::ofstream f(dir.file(name), std::ios::binary);
            f.precision(17);
            f << "DSAA\r\n101 101\r\n0 10\r\n0 10\r\n0 " << (cone ? 4 : 0) << "\r\n";
            for (int r = 0; r <= 100; ++r) {
                for (int c = 0; c <= 100; ++c) {
                    const double d = std::hypot(c * 0.1 - 5, r * 0.1 - 5);
                    f << (cone ? std::max(0.0, 4 - d) : 0.0) << " ";
                }
                f << "\r\n";
            }
        };
        grid("c1.grd", true);
        grid("c1ovplane.grd", false);
        WritePlaneFormulaFile(dir.file("c1ovplaneform.txt"), PlaneFormulaLine(0, 0, 0));
        dir.write("c1_tl.txt", "50\r\n");
    }
    void Open(frmCuspVol& w) {
        w.picker->MoveTo(QString::fromStdString(dir.str()));
        w.Text7->setText("c1.grd");
    }
    // The outline: an octagon around the cone's foot.
    void Outline(ScriptedMsgBox& box) {
        std::ostringstream s;
        for (int k = 0; k < 8; ++k)
            s << 5 + 4.8 * std::cos(k * M_PI / 4) << "," << 5 + 4.8 * std::sin(k * M_PI / 4)
              << "\r\n";
        const std::string text = s.str();
        box.Expect("Use 'Digitise' to outline cusp.", MsgResult::OK, "Digitise map",
                   [this, text] { dir.write("digit.dat", text); });
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
    // The cone taken in with its plane and measured as the paracone in 4 intervals.
    void MeasureParacone(frmCuspVol& w, ScriptedMsgBox& box) {
        Open(w);
        w.Command3->click();
        w.Combo1->setCurrentText("Paracone");
        w.Text10->setText("4");
        Outline(box);
        w.Command5->click();
    }
};

TEST_F(CuspVolWindow, ConeVolumeAboveItsBasePlane) {
    std::map<int, std::vector<double>> volumes;  // the Volume column of each dialect
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmCuspVol w;
        Open(w);
        w.Command3->click();
        EXPECT_EQ(w.Label7->text(), "50");
        EXPECT_EQ(w.Text5->text(), "1");  // 50 / 50
        EXPECT_EQ(w.Label3->text(), "0");
        EXPECT_EQ(w.BasalPlaneGrid, dir.file("c1ovplane.grd"));
        w.Combo1->setCurrentText("Paracone");
        EXPECT_EQ(w.Label14->text(), "pa");
        w.Text10->setText("4");
        ScriptedMsgBox box;
        Outline(box);
        w.Command5->click();  // blanks and, as "Automatically calculate" is ticked, calculates
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_EQ(w.Label12->text(), "Done");
        EXPECT_EQ(w.Label13->text(), "Done");
        EXPECT_EQ(w.Label6->text(), "0");
        EXPECT_EQ(w.Label8->text(), "4");
        EXPECT_EQ(w.Text8->text(), "4");
        EXPECT_TRUE(Exists("c1pab.grd"));
        EXPECT_TRUE(Exists("c1pabtmp.grd"));
        // The window's list shows the grids written since it opened.
        EXPECT_TRUE(ListShowsSoon(w.File3, "c1pab.grd"));
        EXPECT_TRUE(ListShowsSoon(w.File3, "c1pabtmp.grd"));
        EXPECT_TRUE(Exists("c1papoints.bln"));
        // The level grids were private and are gone.
        EXPECT_FALSE(Exists("Plane1.grd"));

        const auto t = SplitLines(dir.read("c1pa-50_cuspvolresults.csv"));
        ASSERT_EQ(t.size(), 6u);
        EXPECT_EQ(t[0],
                  "\"IntZMin\",\"IntZMax\",\"Fract_IL\",\"Vert_dist_from_tip\","
                  "\"Dist_from_tip\",\"Volume\",\"Pos_Surf_Area\"");
        const auto first = Fields(t[1]);
        ASSERT_EQ(first.size(), 8u);
        EXPECT_EQ(first[0], "\"4\"");
        EXPECT_EQ(first[1], "\"4\"");
        EXPECT_EQ(first[2], "\"0/50il\"");
        EXPECT_EQ(first[3], "0");
        EXPECT_EQ(first[4], "0");
        EXPECT_EQ(first[7], "\"\"");
        const auto last = Fields(t[5]);
        EXPECT_EQ(last[2], "\"4/50il\"");
        EXPECT_NEAR(std::stod(last[3]), 4, 1e-9);
        EXPECT_EQ(last[4], "4");
        // The plane at the cone's foot: the cone's volume, pi r^2 h / 3.
        const double cone = M_PI * 16 * 4 / 3;
        EXPECT_NEAR(std::stod(last[5]), cone, 0.01 * cone);
        // Its lateral surface: pi r sqrt(r^2 + h^2), within the grid's error.
        const double side = M_PI * 4 * std::sqrt(32.0);
        EXPECT_NEAR(std::stod(last[6]), side, 0.02 * side);
        // Each plane's volume is the cone's part above it, a cone of height and radius
        // 4 - level: nothing above the tip plane, then growing plane by plane (the net
        // figure would go negative near the tip instead).
        for (size_t i = 1; i < t.size(); ++i) {
            const auto row = Fields(t[i]);
            const double rise = 4 - std::stod(row[0].substr(1));
            const double volume = std::stod(row[5]);
            volumes[version].push_back(volume);
            const double above = M_PI * std::pow(rise, 3) / 3;
            EXPECT_NEAR(volume, above, i == 1 ? 1e-9 : 0.01 * above) << i;
            if (i > 1) { EXPECT_GT(volume, volumes[version][i - 2]) << i; }
        }

        // Kept planes stay in the folder.
        w.Check1->setChecked(false);
        w.Command11->click();
        for (int i = 1; i <= 5; ++i)
            EXPECT_TRUE(Exists("Plane" + std::to_string(i) + ".grd")) << i;
        for (int i = 1; i <= 5; ++i)
            std::filesystem::remove(dir.file("Plane" + std::to_string(i) + ".grd"));
        engine::QuitAllInstances();
    }
    // Both dialects measure the same volumes (version 6 keeps its grids in single
    // precision).
    ASSERT_EQ(volumes[6].size(), volumes[8].size());
    for (size_t i = 0; i < volumes[6].size(); ++i)
        EXPECT_NEAR(volumes[6][i], volumes[8][i], 1e-6 * (1 + volumes[8][i])) << i;
}

TEST_F(CuspVolWindow, RefusalsNameTheirCause) {
    struct Case {
        const char* what;
        std::function<void(frmCuspVol&)> set;
        QPushButton* frmCuspVol::*button;
        const char* message;
    };
    auto topo = [this](frmCuspVol& w) {
        Open(w);
        w.Command3->click();
    };
    const Case cases[] = {
        {"no grid", [](frmCuspVol& w) { w.Text7->setText("*.grd"); }, &frmCuspVol::Command3,
         "Please choose grid filename"},
        {"missing tooth length file",
         [this](frmCuspVol& w) {
             Open(w);
             w.Text7->setText("c2.grd");
         },
         &frmCuspVol::Command3, "c2_tl.txt"},
        {"divisor 0",
         [this](frmCuspVol& w) {
             Open(w);
             w.Text1->setText("0");
         },
         &frmCuspVol::Command3, "must not be 0"},
        {"divisor not a number",
         [this](frmCuspVol& w) {
             Open(w);
             w.Text1->setText("fifty");
         },
         &frmCuspVol::Command3, "\"Divide TL by\" must be a number"},
        {"plane text with a folder",
         [this](frmCuspVol& w) {
             Open(w);
             w.txtPlaneOpt->setText("../ov");
         },
         &frmCuspVol::Command3, "cannot be part of a file name"},
        {"no cusp", topo, &frmCuspVol::Command5, "Choose cusp name"},
        {"blank before the topography",
         [](frmCuspVol& w) { w.Combo1->setCurrentText("Metacone"); }, &frmCuspVol::Command5,
         "Run \"Input topo grid\" first"},
        {"calculate before blanking", topo, &frmCuspVol::Command11,
         "Run \"Blank and analyse grids\" first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmCuspVol w;
        c.set(w);
        ScriptedMsgBox box;
        box.Expect(c.message);
        (w.*c.button)->click();
        EXPECT_EQ(box.Pending(), 0u);
    }
    // Boxes that are no numbers stop the calculation before any plane is made.
    frmCuspVol w;
    topo(w);
    w.Combo1->setCurrentText("Metacone");
    w.chkAutoCalc->setChecked(false);
    ScriptedMsgBox box;
    Outline(box);
    w.Command5->click();
    for (auto [box_, text, caption] :
         {std::tuple{w.Text10, "4x", "No. of intervals"}, std::tuple{w.Text5, "", "Interval size"},
          std::tuple{w.Text8, "tip", "Max to use"}}) {
        SCOPED_TRACE(caption);
        const QString old = box_->text();
        box_->setText(text);
        box.Expect(std::string("\"") + caption + "\" must be a number");
        w.Command11->click();
        EXPECT_EQ(box.Pending(), 0u);
        box_->setText(old);
    }
    EXPECT_FALSE(Exists("c1me-50_cuspvolresults.csv"));

    // After "Next cusp" the blanked cusp keeps its own name.
    w.Command1->click();
    EXPECT_EQ(w.CuspCode, "");
    w.Text8->setText("4");
    w.Command11->click();
    EXPECT_TRUE(Exists("c1me-50_cuspvolresults.csv"));
    EXPECT_FALSE(Exists("c1-50_cuspvolresults.csv"));
    // A grid taken in anew has no cusp blanked on it yet.
    w.Command3->click();
    box.Expect("Run \"Blank and analyse grids\" first");
    w.Command11->click();
    EXPECT_EQ(box.Pending(), 0u);
    // No report or plane grid is left in the folder.
    EXPECT_FALSE(Exists("volume.dat"));
    EXPECT_FALSE(Exists("Plane1.grd"));
}

// The window shows the progress of its steps itself, says when Esc stopped one, and
// keeps no figure of an earlier grid or run.
// The status lines name the plane's grid and formula file with their folders: on a
// laptop's screen, in a folder of a long name, the line shows the whole text, growing
// where the window has room, or ends cut in "..." with the whole text in its tooltip; it
// is never clipped in mid-line (it was a one-line strip under the buttons).
TEST_F(CuspVolWindow, StatusLinesWithLongFolderNamesAreShownWhole) {
    const std::string sub = "Research data of the primate molar project/Specimens of the "
                            "second field season/scans at 0.025 mm";
    std::filesystem::create_directories(dir.file(sub));
    for (const char* f : {"c1.grd", "c1ovplane.grd", "c1ovplaneform.txt", "c1_tl.txt"})
        std::filesystem::copy_file(dir.file(f), dir.file(sub + "/" + f));
    frmCuspVol w;
    w.resize(w.sizeHint().boundedTo(QSize(1366, 740)));
    w.show();
    w.picker->MoveTo(QString::fromStdString(dir.file(sub)));
    w.Text7->setText("c1.grd");
    w.Command3->click();
    QCoreApplication::processEvents();
    const QLabel* line = w.stepStatus->Line();
    const std::string text = w.stepStatus->Text().toStdString();
    EXPECT_NE(text.find(dir.file(sub + "/c1ovplaneform.txt")), std::string::npos) << text;
    EXPECT_GE(line->height(), 2 * line->fontMetrics().lineSpacing());
    if (w.stepStatus->IsCut())
        EXPECT_EQ(w.stepStatus->ToolTipShown(), w.stepStatus->Text());
    else
        EXPECT_GE(line->height(), line->heightForWidth(line->width()));
}

TEST_F(CuspVolWindow, ProgressStopsAndFiguresBelongToTheRunShown) {
    frmCuspVol w;
    std::vector<int> shownValues;  // bar values set while the bar was shown
    QObject::connect(w.stepStatus->Bar(), &QProgressBar::valueChanged, [&](int v) {
        if (!w.stepStatus->Bar()->isHidden() && v > 0) shownValues.push_back(v);
    });
    ScriptedMsgBox box;
    MeasureParacone(w, box);
    ASSERT_EQ(w.Label13->text(), "Done");
    EXPECT_FALSE(shownValues.empty());
    EXPECT_TRUE(w.stepStatus->Bar()->isHidden());
    EXPECT_EQ(w.stepStatus->Text().toStdString(),
              "Done: c1pa-50_cuspvolresults.csv, volumes above the plane " +
                  dir.file("c1ovplane.grd") + " (formula " + dir.file("c1ovplaneform.txt") +
                  "), tip 4 above it.");

    // A new run clears the last one's figures before the user outlines the cusp.
    box.Expect("Use 'Digitise' to outline cusp.", MsgResult::Cancel, "Digitise map", [&] {
        for (QLabel* l : {w.Label6, w.Label8, w.Label12, w.Label13})
            EXPECT_EQ(l->text(), "") << l->objectName().toStdString();
        EXPECT_EQ(w.Text8->text(), "");
    });
    w.Command5->click();
    EXPECT_EQ(box.Pending(), 0u);

    // Esc during a long calculation: the window says what stopped and that nothing was
    // written; no "Done" and no table.
    Outline(box);
    w.chkAutoCalc->setChecked(false);
    w.Command5->click();
    ASSERT_EQ(w.Label12->text(), "Done");
    std::filesystem::remove(dir.file("c1pa-50_cuspvolresults.csv"));
    w.Text10->setText("5000");
    w.Text5->setText("0.0008");
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    w.Command11->click();
    EXPECT_EQ(w.stepStatus->Text(), "Stopped: Calculate. Nothing was written.");
    EXPECT_EQ(w.Label13->text(), "");
    EXPECT_FALSE(Exists("c1pa-50_cuspvolresults.csv"));
    SetAbortRequested(false);

    // Another grid taken in: nothing of the last one's figures stays.
    w.Command3->click();
    for (QLabel* l : {w.Label6, w.Label8, w.Label12, w.Label13})
        EXPECT_EQ(l->text(), "") << l->objectName().toStdString();
    EXPECT_EQ(w.Text8->text(), "");
    // The status line names the plane the grid was taken with.
    EXPECT_EQ(w.stepStatus->Text().toStdString(), "Plane read: plane " + dir.file("c1ovplane.grd") +
                                                      " (formula " + dir.file("c1ovplaneform.txt") +
                                                      ").");
}

// A plane the cusp does not rise above (the plane of an occlusal vector that lies nearly
// flat stands nearly upright) is refused at "Blank and analyse grids", where the tip's
// height above it is first known: no "Done", and the earlier cusp's outline and grids
// stay. Levels all above the cusp give no volume: refused at "Calculate". Either way the
// message names the plane and the tip's height, and the earlier table stays.
TEST_F(CuspVolWindow, NoVolumeAboveThePlaneIsRefusedKeepingTheEarlierTable) {
    // A plane over the cone's lattice at z = 10, above its tip.
    {
        std::ofstream f(dir.file("c1hiplane.grd"), std::ios::binary);
        f << "DSAA\r\n101 101\r\n0 10\r\n0 10\r\n10 10\r\n";
        for (int r = 0; r <= 100; ++r) {
            for (int c = 0; c <= 100; ++c)
                f << "10 ";
            f << "\r\n";
        }
    }
    WritePlaneFormulaFile(dir.file("c1hiplaneform.txt"), PlaneFormulaLine(0, 0, 10));
    const std::string table = "c1pa-50_cuspvolresults.csv";
    struct Case {
        const char* what;
        const char* planeText;
        const char* tip;  // typed into "Max to use" before "Calculate"; null: as measured
        std::string message;
    };
    const std::string hi =
        "plane " + dir.file("c1hiplane.grd") + " (formula " + dir.file("c1hiplaneform.txt") + ")";
    const std::string ov =
        "plane " + dir.file("c1ovplane.grd") + " (formula " + dir.file("c1ovplaneform.txt") + ")";
    const Case cases[] = {
        {"plane above the tip", "hi", nullptr, "The cusp tip stands -6 above the " + hi},
        {"levels above the cusp", "ov", "100",
         "The cusp has no volume above any of the 5 levels: its tip stands 100 above the " + ov},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmCuspVol w;
        ScriptedMsgBox box;
        MeasureParacone(w, box);  // a sound run on the basal plane first
        ASSERT_EQ(w.Label13->text(), "Done");
        const std::string good = dir.read(table);

        const bool atBlank = c.tip == nullptr;
        std::map<std::string, std::string> blanked;
        for (const char* f : {"c1papoints.dat", "c1papoints.bln", "c1pab.grd", "c1pabtmp.grd"})
            blanked[f] = dir.read(f);

        w.txtPlaneOpt->setText(c.planeText);
        w.Command3->click();
        w.Combo1->setCurrentText("Paracone");
        w.chkAutoCalc->setChecked(false);
        Outline(box);
        if (atBlank) box.Expect(c.message, MsgResult::OK);
        w.Command5->click();
        if (atBlank) {
            EXPECT_EQ(w.Label12->text(), "");
            EXPECT_EQ(w.Text8->text(), "");
            for (const auto& [f, text] : blanked)
                EXPECT_EQ(dir.read(f), text) << f;
            box.Expect("Run \"Blank and analyse grids\" first", MsgResult::OK);
        } else {
            EXPECT_EQ(w.Label12->text(), "Done");
            w.Text8->setText(c.tip);
            box.Expect(c.message, MsgResult::OK);
        }
        w.Command11->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_NE(box.Shown()[box.Shown().size() - (atBlank ? 2 : 1)].text.find(
                      "Nothing was written."),
                  std::string::npos);
        EXPECT_EQ(w.Label13->text(), "");
        EXPECT_EQ(dir.read(table), good);
        EXPECT_NE(
            w.stepStatus->Text().toStdString().find(c.planeText == std::string("hi") ? hi : ov),
            std::string::npos)
            << w.stepStatus->Text().toStdString();
        // The plane came with "Optional text for plane file" ticked: the refusal says to
        // untick it for the basal plane.
        const std::string refusal = box.Shown()[box.Shown().size() - (atBlank ? 2 : 1)].text;
        EXPECT_NE(refusal.find("The plane was read with \"Optional text for plane file\" ticked "
                               "(\"" +
                               std::string(c.planeText) +
                               "\" in its names): untick that box and click \"Input topo "
                               "grid\" again to take the tooth's basal plane " +
                               dir.file("c1plane.grd")),
                  std::string::npos)
            << refusal;
    }
}

// The tip's height is measured in full and the levels start from it, not from the 15
// digits "Max to use" shows. A height typed into the box is taken as typed.
TEST_F(CuspVolWindow, LevelsStartFromTheTipAtFullPrecision) {
    {
        std::ofstream f(dir.file("c1.grd"), std::ios::binary);
        f.precision(17);
        f << "DSAA\r\n101 101\r\n0 10\r\n0 10\r\n0 5\r\n";
        for (int r = 0; r <= 100; ++r) {
            for (int c = 0; c <= 100; ++c)
                f << std::max(0.0, 4.123456789012345 - std::hypot(c * 0.1 - 5.03, r * 0.1 - 4.97))
                  << " ";
            f << "\r\n";
        }
    }
    const std::string table = "c1pa-50_cuspvolresults.csv";
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmCuspVol w;
        ScriptedMsgBox box;
        MeasureParacone(w, box);
        EXPECT_EQ(box.Pending(), 0u);
        ASSERT_EQ(w.Label13->text(), "Done");
        EXPECT_EQ(w.Text8->text().toStdString(), FormatGeneral(w.TipHeight));
        EXPECT_NE(std::stod(w.Text8->text().toStdString()), w.TipHeight);  // the box rounds
        auto t = SplitLines(dir.read(table));
        ASSERT_EQ(t.size(), 6u);
        for (int k = 0; k <= 4; ++k)
            EXPECT_EQ(Fields(t[static_cast<std::size_t>(k) + 1])[0],
                      "\"" + TrimmedForm(w.TipHeight - w.VerticalStep * k) + "\"")
                << k;
        w.Text8->setText("4.1");
        w.Command11->click();
        t = SplitLines(dir.read(table));
        EXPECT_EQ(Fields(t[1])[0], "\"4.1\"");
        EXPECT_EQ(Fields(t[2])[0], "\"" + TrimmedForm(4.1 - w.VerticalStep) + "\"");
        engine::QuitAllInstances();
    }
}

// A plane grid on another lattice than the topography is refused before the user
// outlines the cusp, naming both grids; nothing is written.
// Esc while the plane is checked against the topography, before the prompt: the status
// line says the step stopped and that nothing was written.
TEST_F(CuspVolWindow, EscWhileThePlaneIsCheckedSaysSo) {
    frmCuspVol w;
    Open(w);
    w.Command3->click();
    w.Combo1->setCurrentText("Paracone");
    ScriptedMsgBox box;  // no prompt may come
    {
        EscWhenProgressMoves esc({w.stepStatus->Bar(), EngineMemberBar(w.CuspSurfer.get())});
        w.Command5->click();
    }
    EXPECT_EQ(box.Pending(), 0u);
    EXPECT_TRUE(box.Shown().empty());
    EXPECT_EQ(w.stepStatus->Text().toStdString(),
              "Stopped: Checking the plane against the topography. Nothing was written.");
    for (const char* f : {"c1papoints.dat", "c1papoints.bln", "c1pab.grd", "c1pabtmp.grd"})
        EXPECT_FALSE(Exists(f)) << f;
}

TEST_F(CuspVolWindow, PlaneOnAnotherLatticeIsRefusedBeforeThePrompt) {
    {
        std::ofstream f(dir.file("c1mmplane.grd"), std::ios::binary);
        f << "DSAA\r\n3 3\r\n0 10\r\n0 10\r\n0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n";
    }
    WritePlaneFormulaFile(dir.file("c1mmplaneform.txt"), PlaneFormulaLine(0, 0, 0));
    frmCuspVol w;
    Open(w);
    w.txtPlaneOpt->setText("mm");
    w.Command3->click();
    w.Combo1->setCurrentText("Paracone");
    ScriptedMsgBox box;  // no prompt may come
    box.Expect("the topography grid " + dir.file("c1.grd") + " less the plane " +
               dir.file("c1mmplane.grd"));
    w.Command5->click();
    EXPECT_EQ(box.Pending(), 0u);
    ASSERT_FALSE(box.Shown().empty());
    EXPECT_NE(box.Shown().back().text.find("Nothing was digitised"), std::string::npos);
    for (const char* f : {"c1papoints.dat", "c1papoints.bln", "c1pab.grd", "c1pabtmp.grd"})
        EXPECT_FALSE(Exists(f)) << f;
}

}  // namespace
}  // namespace orv::test
