// The point-cloud window's tools, run through their buttons on files in a temporary folder.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "platform/core/events.h"
#include "platform/progressbar.h"
#include "platform/vrmlview.h"
#include "pointcloud/frmPtCloud.h"
#include "shell/shell_fixture.h"
#include "support/esc_on_progress.h"
#include "support/scripted_msgbox.h"

namespace orv::test {
namespace {

class PtCloudTools : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        w.Form_Load();
        w.File2->SetPath(QString::fromStdString(tmp.str()));
    }
    void Add(const std::string& name) {
        w.File2->Refresh();
        w.Text2->setText(QString::fromStdString(name));
        w.cmdAddFilename->click();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(tmp.file(name)); }
    // A disc of 317 points of radius 0.5 around (2, 2) as "disc.txt", and the same with one
    // stray point far below it as "stray.txt"; the disc's text.
    std::string WriteDiscAndStray() {
        std::string disc;
        for (int i = -10; i <= 10; ++i)
            for (int j = -10; j <= 10; ++j)
                if (i * i + j * j <= 100)
                    disc += std::to_string(2 + i * 0.05) + "," + std::to_string(2 + j * 0.05) +
                            ",1\r\n";
        tmp.write("disc.txt", disc);
        tmp.write("stray.txt", disc + "2,0,0\r\n");
        return disc;
    }
    std::string Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string s;
        for (const auto& n : names)
            s += n + " ";
        return s;
    }
    frmPtCloud w;
};

TEST_F(PtCloudTools, FileListRefusesNoChoiceAndDuplicates) {
    ScriptedMsgBox box;
    box.Expect("Choose grid filename", MsgResult::OK, "Filename");
    w.Text2->setText("*.txt,*.dat");
    w.cmdAddFilename->click();
    tmp.write("a.txt", "1,2,3\r\n");
    Add("a.txt");
    box.Expect("Filename already added", MsgResult::OK, "Filename");
    Add("a.txt");
    // No base name before the extension to name the outputs from.
    box.Expect("\"a.t\" is too short", MsgResult::OK, "Filename");
    Add("a.t");
    EXPECT_EQ(w.txtNoFiles->text(), "1");
    EXPECT_EQ(w.FileList[1].DirBase, tmp.file("a"));
    EXPECT_EQ(w.FileList[1].Ext, ".txt");
}

TEST_F(PtCloudTools, JoinWithAndWithoutReZeroByteForByte) {
    tmp.write("a.txt", "1.5,2,3\r\n4,5,6.25\r\n");
    tmp.write("b.txt", "0.5 1 2\n");
    tmp.write("c.txt", "7,8,9");
    tmp.write("a_temp.txt", "the distance search log\r\n");  // must survive a join
    w.chkReZero->setChecked(false);
    for (auto n : {"a.txt", "b.txt", "c.txt"})
        Add(n);
    w.cmdJoinFiles->click();
    EXPECT_EQ(tmp.read("a_jnd.txt"), "1.5,2,3\r\n4,5,6.25\r\n0.5 1 2\r\n7,8,9\r\n");
    EXPECT_EQ(w.txtNoFiles->text(), "0");
    EXPECT_EQ(w.stepStatus->Text(), "Done: a_jnd.txt.");

    w.chkReZero->setChecked(true);
    for (auto n : {"a.txt", "b.txt", "c.txt"})
        Add(n);
    w.cmdJoinFiles->click();
    EXPECT_EQ(tmp.read("a_jndr.txt"), "1,1,1\r\n3.5,4,4.25\r\n0,0,0\r\n6.5,7,7\r\n");
    EXPECT_EQ(tmp.read("a_temp.txt"), "the distance search log\r\n");
    EXPECT_EQ(Files(), "a.txt a_jnd.txt a_jndr.txt a_temp.txt b.txt c.txt ");

    // One listed file: nothing written, the list kept.
    Add("b.txt");
    w.cmdJoinFiles->click();
    EXPECT_FALSE(Exists("b_jndr.txt"));
    EXPECT_EQ(w.txtNoFiles->text(), "1");
}

TEST_F(PtCloudTools, TipCalibration) {
    tmp.write("p.txt", "1,1,1\r\n");
    ScriptedMsgBox box;
    // All offsets 0: nothing written, the list kept.
    Add("p.txt");
    w.cmdTipCal->click();
    EXPECT_FALSE(Exists("ptipcal.txt"));
    EXPECT_EQ(w.txtNoFiles->text(), "1");
    w.cmbTipNo->setCurrentText("t8");
    w.cmbTipNo->setCurrentText("t3");  // leaves the t8 values
    EXPECT_EQ(w.txtTipCalZ->text(), "-0.023");
    w.cmbTipNo->setCurrentText("t5");
    EXPECT_EQ(w.txtTipCalX->text(), "-0.007");
    w.cmdTipCal->click();
    EXPECT_EQ(tmp.read("ptipcal.txt"), ".993,1.007,.975\r\n");
    EXPECT_EQ(w.txtNoFiles->text(), "0");
}

// A point file with no point (empty, or blank lines only) is refused by every tool with
// its path in the message; nothing is written and the list is kept for another try.
TEST_F(PtCloudTools, EveryToolRefusesAnEmptyPointFileByName) {
    tmp.write("empty.txt", "");
    tmp.write("blank.txt", "\r\n \r\n");
    tmp.write("good.txt", "0,0,1\r\n1,0,1\r\n0,1,1\r\n1,1,1\r\n");
    tmp.write("mesh.wrl", "#VRML V2.0 utf8\n");
    const std::string before = Files();
    w.txtTipCalX->setText("0.5");
    struct Case {
        const char* tool;
        std::vector<std::string> list;  // the file refused is named in the message
        std::string refused;
        QPushButton* button;
    } cases[] = {
        {"tip calibration", {"empty.txt"}, "empty.txt", w.cmdTipCal},
        {"tip calibration, blank lines", {"blank.txt"}, "blank.txt", w.cmdTipCal},
        {"undercuts", {"empty.txt"}, "empty.txt", w.cmdRemoveUndercuts},
        {"thickness, first file", {"empty.txt", "good.txt"}, "empty.txt", w.cmdEnamThickCalc},
        {"thickness, second file", {"good.txt", "blank.txt"}, "blank.txt", w.cmdEnamThickCalc},
        {"coloured VRML", {"empty.txt", "mesh.wrl"}, "empty.txt", w.cmdPointsToWrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        w.cmbFileType->setCurrentText("Show all files (*.*)");
        for (const auto& name : c.list)
            Add(name);
        ScriptedMsgBox box;
        box.Expect("\"" + tmp.file(c.refused) + "\" holds no points");
        c.button->click();
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(w.txtNoFiles->text(), QString::number(c.list.size()));
        w.cmdClearFilenames->click();
    }
    // The outline tool shows the refusal and goes on with the next cloud.
    Add("empty.txt");
    ScriptedMsgBox box;
    box.Expect("\"" + tmp.file("empty.txt") + "\" holds no points");
    w.cmdCreateBlankingFile->click();
    EXPECT_EQ(Files(), before);
}

TEST_F(PtCloudTools, EnamelThicknessBetweenParallelPlanes) {
    std::string top, bottom;
    for (int i = 0; i < 5; ++i) {
        top += std::to_string(i * 0.1) + "," + "0.2,0.6\r\n";
        bottom += std::to_string(i * 0.1) + "," + "0.2,0.1\r\n";
    }
    tmp.write("top.txt", top);
    tmp.write("bot.txt", bottom);
    // The list shows the files in their order, and which way the distances go.
    Add("top.txt");
    Add("bot.txt");
    ASSERT_EQ(w.lstFiles->count(), 2);
    EXPECT_EQ(w.lstFiles->item(0)->text(), "1  top.txt");
    EXPECT_EQ(w.lstFiles->item(1)->text(), "2  bot.txt");
    EXPECT_EQ(w.lstFiles->item(1)->toolTip().toStdString(), tmp.file("bot.txt"));
    EXPECT_EQ(w.lblThickDirection->text(),
              QString("Direction: top.txt ") + QChar(0x2192) +
                  " bot.txt (from each point of top.txt to the nearest point of bot.txt)");
    w.cmdEnamThickCalc->click();
    EXPECT_EQ(w.stepStatus->Text(),
              "Done: top_temp.txt, top_dist.txt. The distance from each point of top.txt to the "
              "nearest point of bot.txt.");
    EXPECT_EQ(w.lstFiles->count(), 0);
    const std::string dist = tmp.read("top_dist.txt");
    EXPECT_EQ(std::count(dist.begin(), dist.end(), '\n'), 5);
    EXPECT_NE(dist.find("0,.2,.6,.5\r\n"), std::string::npos);
    const std::string log = tmp.read("top_temp.txt");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5);
    EXPECT_EQ(log.substr(0, 2), "1,");
    EXPECT_EQ(w.txtNoFiles->text(), "0");

    // An empty second cloud is refused; nothing written, the list kept.
    tmp.write("empty.txt", "\r\n");
    Add("top.txt");
    Add("empty.txt");
    std::filesystem::remove(tmp.file("top_dist.txt"));
    ScriptedMsgBox box;
    box.Expect("holds no points");
    w.cmdEnamThickCalc->click();
    EXPECT_FALSE(Exists("top_dist.txt"));
    EXPECT_EQ(w.txtNoFiles->text(), "2");
}

TEST_F(PtCloudTools, BlankingOutlineOfADiscAndAStrayStartPoint) {
    WriteDiscAndStray();
    Add("stray.txt");
    Add("disc.txt");
    ScriptedMsgBox box;
    box.Expect("Error - more than 1,000 points excluded; remove stray points in point cloud: E004");
    w.cmdCreateBlankingFile->click();
    EXPECT_FALSE(Exists("straypblnpts.bln"));
    EXPECT_FALSE(Exists("strayp.txt"));
    const std::string bln = tmp.read("discpblnpts.bln");
    const int lines = static_cast<int>(std::count(bln.begin(), bln.end(), '\n'));
    EXPECT_GE(lines, 13);
    EXPECT_EQ(bln.substr(0, 1), " ");
    EXPECT_EQ(std::stoi(bln.substr(1, bln.find(' ', 1))), lines - 1);
    EXPECT_TRUE(Exists("discp.txt"));
    EXPECT_EQ(w.FileList.FileCount(), 0);  // the list is cleared
}

// Esc in the middle of a batch: the window says what stopped and what was written.
TEST_F(PtCloudTools, AStoppedBatchSaysWhatItWrote) {
    const std::string disc = WriteDiscAndStray();
    tmp.write("late.txt", disc);
    for (const char* name : {"disc.txt", "stray.txt", "late.txt"})
        Add(name);
    // An outline of an earlier run beside the cloud that fails is not counted.
    tmp.write("straypblnpts.bln", "an earlier outline");
    {
        // The second cloud fails and is set aside; the user presses Esc as the third is read.
        ScriptedMsgBox none;
        EscWhenProgressMoves esc({w.pbarPtsPrcd}, [&] { return w.CurrentFile == 3; });
        w.cmdCreateBlankingFile->click();
    }
    EXPECT_TRUE(Exists("discpblnpts.bln"));
    EXPECT_FALSE(Exists("latepblnpts.bln"));
    EXPECT_EQ(tmp.read("straypblnpts.bln"), "an earlier outline");
    EXPECT_EQ(w.stepStatus->Text(),
              "Stopped: Create blanking file. Written before the stop: the results of 1 file.");
    EXPECT_EQ(w.txtNoFiles->text(), "3");  // the list kept for another try
}

// A bad file in the middle of a list is set aside: the files after it are treated, and the
// tool ends with a message and a line naming it with its reason.
TEST_F(PtCloudTools, ABadFileInAListIsSetAsideAndTheOthersTreated) {
    const std::string disc = WriteDiscAndStray();
    tmp.write("late.txt", disc);
    tmp.write("bad.txt", "1,2,3\r\n4,5\r\n");  // its second line holds two numbers
    w.txtTipCalX->setText("0.5");
    w.txtSearchRadius->setText("0.06");  // wider than the points' spacing: nothing asked
    const struct {
        QPushButton* button;
        const char* step;
        const char* done;
        const char* written;  // of late.txt
    } tools[] = {
        {w.cmdTipCal, "Adjust for tip calibration", "adjusted", "latetipcal.txt"},
        {w.cmdCreateBlankingFile, "Create blanking file", "outlined", "latepblnpts.bln"},
        {w.cmdRemoveUndercuts, "Remove undercuts", "cleaned", "late-uct240_.06.txt"},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.step);
        for (const char* name : {"disc.txt", "bad.txt", "late.txt"})
            Add(name);
        ScriptedMsgBox box;
        box.Expect(std::string("Not ") + t.done + ": 1 of 3 files.\r\n\r\n" + tmp.file("bad.txt") +
                       ":\r\nThe point file \"" + tmp.file("bad.txt") +
                       "\", line 2 holds 2 numbers; each line must hold 3 (x, y, z). Nothing was "
                       "written from this file.\r\n\r\nThe other 2 files were " +
                       t.done + ".",
                   MsgResult::OK, t.step);
        t.button->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_TRUE(Exists(t.written));
        // The files set aside first, then what was written.
        const std::string line = w.stepStatus->Text().toStdString();
        EXPECT_EQ(line.find(std::string(t.step) + ": 2 of 3 files " + t.done + "; not " + t.done +
                            ": bad.txt. "),
                  0u)
            << line;
        EXPECT_NE(line.find(std::string("Done: ") + "disc"), std::string::npos) << line;
        EXPECT_EQ(w.txtNoFiles->text(), "0");
    }
}

// Esc in the middle of a large cloud's read, or while its points are made into text: the
// tool stops there, writes nothing, and says so.
TEST_F(PtCloudTools, EscWhileACloudIsReadOrWrittenStopsBeforeAnythingIsWritten) {
    std::string cloud;
    for (int k = 0; k < 20000; ++k)  // some hundred KB: many blocks of the reader
        cloud += std::to_string(k) + ".5," + std::to_string(k % 89) + ",1\r\n";
    tmp.write("a.txt", cloud);
    tmp.write("b.txt", cloud);
    tmp.write("mesh.wrl",
              "#VRML V2.0 utf8\n point [\n 0.5 0 1,\n ]\n coordIndex [\n 0,0,0,-1,\n ]\n");
    const std::string before = Files();
    w.txtTipCalX->setText("0.5");
    w.optXYZ->setChecked(true);
    // Reading takes the bar to 30 %, making the text from there on.
    const struct {
        const char* tool;
        bool reZero;
        int escAbove;  // the bar's value (of 1000)
        QPushButton* button;
        const char* line;
        const char* second = "b.txt";
    } cases[] = {
        {"tip calibration, reading", false, 0, w.cmdTipCal,
         "Stopped: Adjust for tip calibration. Nothing was written."},
        {"tip calibration, writing", false, 300, w.cmdTipCal,
         "Stopped: Adjust for tip calibration. Nothing was written."},
        {"join", false, 0, w.cmdJoinFiles, "Stopped: Join files. Nothing was written."},
        {"join, re-zeroed, reading", true, 0, w.cmdJoinFiles,
         "Stopped: Join files. Nothing was written."},
        {"join, re-zeroed, writing", true, 300, w.cmdJoinFiles,
         "Stopped: Join files. Nothing was written."},
        {"enamel thickness", false, 0, w.cmdEnamThickCalc,
         "Stopped: Enamel thickness. Nothing was written."},
        {"blanking outline", false, 0, w.cmdCreateBlankingFile,
         "Stopped: Create blanking file. Nothing was written."},
        {"undercuts", false, 0, w.cmdRemoveUndercuts,
         "Stopped: Remove undercuts. Nothing was written."},
        {"coloured VRML", false, 0, w.cmdPointsToWrl,
         "Stopped: Coloured VRML. Nothing was written.", "mesh.wrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        w.cmdClearFilenames->click();
        w.cmbFileType->setCurrentText("Show all files (*.*)");
        Add("a.txt");
        Add(c.second);
        w.chkReZero->setChecked(c.reZero);
        {
            ScriptedMsgBox none;
            EscWhenProgressMoves esc({w.pbarPtsPrcd},
                                     [&] { return w.pbarPtsPrcd->value() > c.escAbove; });
            c.button->click();
        }
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(w.stepStatus->Text().toStdString(), c.line);
        EXPECT_EQ(w.txtNoFiles->text(), "2");  // the list kept for another try
    }
}

TEST_F(PtCloudTools, BlankingOutlineClosedEarlyOnADenseLatticeIsRefused) {
    // Bins nine points wide: the ring closes a short way up the left side; writing it
    // would blank the whole cloud.
    std::string lattice;
    for (int j = 0; j < 45; ++j)
        for (int i = 0; i < 45; ++i)
            lattice += std::to_string(1 + i * 0.02) + "," + std::to_string(2 + j * 0.02) + ",1\r\n";
    tmp.write("grid.txt", lattice);
    Add("grid.txt");
    w.txtBlnBinSize->setText("0.18");
    ScriptedMsgBox box;
    box.Expect(
        "Error - blanking outline closed around less than half of the points; change bin size: "
        "E005");
    w.cmdCreateBlankingFile->click();
    EXPECT_FALSE(Exists("gridpblnpts.bln"));
    EXPECT_FALSE(Exists("gridp.txt"));
    EXPECT_EQ(w.txtNoFiles->text(), "1");  // kept for another try

    // Bins three points wide: the outline goes round the lattice.
    w.txtBlnBinSize->setText("0.06");
    w.cmdCreateBlankingFile->click();
    EXPECT_TRUE(Exists("gridpblnpts.bln"));
    EXPECT_TRUE(Exists("gridp.txt"));
}

TEST_F(PtCloudTools, UndercutRemovalNamesAndBoxes) {
    std::string pts;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            pts += std::to_string(i * 0.01) + "," + std::to_string(j * 0.01) + ",1\r\n";
    pts += "0.045,0.045,0.5\r\n";  // under the surface
    tmp.write("tooth.txt", pts);
    Add("tooth.txt");
    w.cmdRemoveUndercuts->click();
    EXPECT_EQ(w.txtNoPts->text(), "101");
    EXPECT_FALSE(w.txtNoPtsPrcd->text().isEmpty());
    EXPECT_EQ(w.txtBinSize->text(), "0.02");
    EXPECT_EQ(w.txtThresh->text(), "0.080");
    EXPECT_EQ(tmp.read("tooth-uct080_020_rej.txt"), " .045          .045          .5 \r\n");
    const std::string kept = tmp.read("tooth-uct080_020.txt");
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 100);

    // The proportion option under forced defaults runs (and names) the threshold rule.
    w.optProp->setChecked(true);
    w.chkMould->setChecked(true);
    w.chkWriteRej->setChecked(false);
    Add("tooth.txt");
    // The counts of the last run go as a file is chosen for the next.
    EXPECT_EQ(w.txtNoPts->text(), "");
    EXPECT_EQ(w.txtNoPtsPrcd->text(), "");
    w.cmdRemoveUndercuts->click();
    EXPECT_TRUE(Exists("tooth-uct080_020m.txt"));
    EXPECT_FALSE(Exists("tooth-uct080_020m_rej.txt"));

    // Defaults off: the proportion rule and its box in the name.
    w.chkDefaultSet->setChecked(false);
    w.chkMould->setChecked(false);
    Add("tooth.txt");
    w.cmdRemoveUndercuts->click();
    EXPECT_TRUE(Exists("tooth-ucp0.9_020.txt"));

    // A radius of 0 is refused with a message; nothing written.
    w.txtSearchRadius->setText("0");
    Add("tooth.txt");
    ScriptedMsgBox box;
    box.Expect("primary search radius must be a number greater than 0");
    w.cmdRemoveUndercuts->click();
    EXPECT_FALSE(Exists("tooth-ucp0.9_0.txt"));
}

// A radius finer than the points' spacing: asked once for a batch, before anything is
// written; what each file lost is said when it ends.
TEST_F(PtCloudTools, UndercutsAskOnceAboutARadiusFinerThanTheSpacing) {
    std::string pts;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            pts += std::to_string(i * 0.01) + "," + std::to_string(j * 0.01) + ",1\r\n";
    tmp.write("a.txt", pts + "0.045,0.045,0.5\r\n");
    tmp.write("b.txt", pts);
    const std::string before = Files();
    w.txtSearchRadius->setText("0.005");
    const char* question =
        "Go on with these settings for this file and the rest of the list? (No stops before "
        "anything of this file is written.)";
    Add("a.txt");
    Add("b.txt");
    {
        ScriptedMsgBox box;
        box.Expect(question, MsgResult::No, "Point spacing");
        w.cmdRemoveUndercuts->click();
    }
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(w.stepStatus->Text(), "Stopped: Remove undercuts. Nothing was written.");
    EXPECT_EQ(w.txtNoFiles->text(), "2");
    {
        ScriptedMsgBox box;
        box.Expect(question, MsgResult::Yes, "Point spacing");
        w.cmdRemoveUndercuts->click();
    }
    EXPECT_TRUE(Exists("b-uct020_005.txt"));
    // The point under a's surface stays in: the square about it holds only itself.
    EXPECT_EQ(w.stepStatus->Text().toStdString(),
              "a.txt: 0 of 101 points taken out as undercuts (0 %); b.txt: 0 of 100 points taken "
              "out as undercuts (0 %). Done: a-uct020_005.txt, a-uct020_005_rej.txt, "
              "b-uct020_005.txt, b-uct020_005_rej.txt.");
}

TEST_F(PtCloudTools, ColouredVrmlLoadsInTheViewer) {
    tmp.write("tooth.txt", "0,0,0,0\r\n1,0,0,0.1\r\n1,1,0,0.2\r\n0,1,0,0.3\r\n");
    tmp.write("mesh.wrl",
              "#VRML V2.0 utf8\nShape {\n  geometry IndexedFaceSet {\n    coord Coordinate {\n"
              "      point [\n 0 0 0, 1 0 0, 1 1 0, 0 1 0, 5 5 5,\n      ]\n    }\n"
              "    coordIndex [\n 0,1,2,-1, 0,2,3,-1, 2,3,4,-1,\n  0,1,2,3,-1,\n    ]\n    solid "
              "TRUE\n  }\n}\n");
    Add("tooth.txt");
    w.cmbFileType->setCurrentText("VRML file Polygons (*.wrl)");
    Add("mesh.wrl");
    ScriptedMsgBox box;
    box.Expect("mesh.wrl\" has 1 face with four corners");
    w.cmdPointsToWrl->click();
    ASSERT_TRUE(Exists("tooth_poly.wrl"));
    VrmlViewer viewer;
    ASSERT_TRUE(viewer.LoadFile(QString::fromStdString(tmp.file("tooth_poly.wrl"))))
        << viewer.LoadError().toStdString();
    EXPECT_EQ(viewer.TriangleCount(), 3);  // the face with the unmatched corner is left out
    EXPECT_EQ(w.txtNoFiles->text(), "0");
    EXPECT_EQ(w.stepStatus->Text(),
              "Done: tooth_poly.wrl. 3 of 4 faces written; 1 left out because a corner matched no "
              "point.");
}

}  // namespace
}  // namespace orv::test
