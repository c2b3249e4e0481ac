// Blanking end to end: the user's points (written by the scripted prompt, as the user
// saves them from the digitise tool), the blanking files, and the blanked grids the
// engine writes, in both dialects.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "engine/ops/blankfile.h"
#include "gridfns_fixture.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "support/blank_pattern.h"
#include "support/scripted_msgbox.h"

namespace orv::test {
namespace {

// Runs each blanking test once per dialect, 6 and 8, with chkPlotSurfer unticked after the dialect
// is set.
class SurfFnsBlank : public SurfFnsTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SurfFnsTest::SetUp();
        UseVersion(GetParam());
        w->chkPlotSurfer->setChecked(false);
    }
    // The prompt of `instruction`, answered OK after the user saved `points`.
    void UserDigitises(ScriptedMsgBox& box, const std::string& instruction,
                       const std::string& points) {
        // The expected text is the instruction followed by the fixed save request. The callback
        // writes digit.dat before the OK answer returns, as a user who saved from the digitise
        // tool would.
        box.Expect(instruction + "\n\rSave as digit.dat in same directory as grid then press 'OK'.",
                   MsgResult::OK, "Digitise map",
                   [this, points] { dir.write("digit.dat", points); });
    }
    engine::Grid Read(const std::string& name) const {
        return engine::ReadGridFile(dir.file(name));
    }
    // Blank nodes of the grid (an 11 x 9 one in these tests).
    std::string Pattern(const std::string& name) const { return BlankPattern(Read(name)); }
    // The blocks of a blanking file, "flag:x,y x,y ..." a line.
    std::string Blocks(const std::string& name) const {
        // Each block becomes its flag, a colon, then its vertices as x,y in general number format
        // joined by spaces; for the square this gives 0:2,2 8,2 8,6 2,6 2,2.
        std::string s;
        for (const auto& b : engine::ReadBlankingFile(dir.file(name))) {
            s += std::to_string(b.flag) + ":";
            for (std::size_t k = 0; k < b.pts.size(); ++k)
                s += (k ? " " : "") + FormatGeneral(b.pts[k].x) + "," + FormatGeneral(b.pts[k].y);
            s += "\n";
        }
        return s;
    }
    // Joins the given rows, each ending in a newline, for comparison with Pattern, whose first row
    // is y = 8.
    static std::string Rows(std::initializer_list<const char*> rows) {
        std::string s;
        for (const char* r : rows)
            s += std::string(r) + "\n";
        return s;
    }
    // The square's four corners, with x from 2 to 8 and y from 2 to 6, left open; the run closes
    // the polygon when it writes the .bln.
    static constexpr const char* kSquare = "2,2\r\n8,2\r\n8,6\r\n2,6\r\n";
};

// Outside (flag 0) blanks every node outside the square, and inside (flag 1) every node within it.
// The grid is chosen again for each case because each run empties the list.
TEST_P(SurfFnsBlank, OneAreaOutsideAndInside) {
    WritePlaneGrid("X.grd");
    struct Case {
        QRadioButton* option;
        const char* flag;
        bool centreBlank, cornerBlank;
    };
    const Case cases[] = {{w->optBlankOutside, "0", false, true},
                          {w->optBlankInside, "1", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        c.option->setChecked(true);
        Choose("X.grd");
        ScriptedMsgBox box;
        UserDigitises(box, "Use 'Digitise' to digitise area of X to be blanked.", kSquare);
        w->cmdBlank->click();
        // The .dat keeps the user's points byte for byte.
        EXPECT_EQ(dir.read("Xblnpts.dat"), kSquare);
        // Count 5 and the flag in the print zones, five vertices, the last the first.
        EXPECT_EQ(dir.read("Xblnpts.bln").substr(0, 17),
                  std::string(" 5            ") + c.flag + "\r\n");
        EXPECT_EQ(Blocks("Xblnpts.bln"), std::string(c.flag) + ":2,2 8,2 8,6 2,6 2,2\n");
        const engine::Grid g = Read("Xb.grd");
        // Node (5,4) is the square's centre; (0,0), (9,4) and (5,7) lie outside it, to the corner,
        // to the right and above.
        EXPECT_EQ(BlankAt(g, 5, 4), c.centreBlank);
        EXPECT_EQ(BlankAt(g, 2, 2), c.centreBlank);  // on the outline: inside
        EXPECT_EQ(BlankAt(g, 0, 0), c.cornerBlank);
        EXPECT_EQ(BlankAt(g, 9, 4), c.cornerBlank);
        EXPECT_EQ(BlankAt(g, 5, 7), c.cornerBlank);
        EXPECT_EQ(w->FileList.FileCount(), 0);  // the list is emptied
        EXPECT_EQ(w->MapIndex(), 2);
    }
}

// Multiple inside areas with regridding: the bubbles are blanked into Xu.grd, then refilled and
// cut to the earlier outline into Xub.grd.
TEST_P(SurfFnsBlank, BubblesAreBlankedAndRefilledInsideTheOutline) {
    WritePlaneGrid("X.grd");
    // The tooth's outline from an earlier one-area run, one unit in from the edges.
    dir.write("Xblnpts.bln", "5,0\r\n1,1\r\n9,1\r\n9,7\r\n1,7\r\n1,1\r\n");
    w->optBlankMultiInside->setChecked(true);
    w->chkMultiBlankRegrid->setChecked(true);
    w->txtBlankDelChar->setText("0");
    Choose("X.grd");
    ScriptedMsgBox box;
    // Two areas split by -1: a square from 1.5 to 3.5, and an open triangle with its base on y =
    // 4.5 and its tip at (7.5, 6.5).
    UserDigitises(
        box,
        "Use 'Digitise' to digitise multiple areas of X to be blanked. Type '-1' between "
        "separate areas.",
        "1.5,1.5\r\n3.5,1.5\r\n3.5,3.5\r\n1.5,3.5\r\n-1\r\n6.5,4.5\r\n8.5,4.5\r\n7.5,6.5\r\n");
    w->cmdBlank->click();

    // Both areas get flag 1 and are closed by repeating their first vertex, the triangle included.
    EXPECT_EQ(Blocks("Xblnmpts.bln"),
              "1:1.5,1.5 3.5,1.5 3.5,3.5 1.5,3.5 1.5,1.5\n1:6.5,4.5 8.5,4.5 7.5,6.5 6.5,4.5\n");
    EXPECT_EQ(dir.read("Xblnmpts.dat"), dir.read("digit.dat"));
    // Xu.grd has only the bubbles blank; the square takes nodes x = 2 and 3 in rows y = 2 and 3.
    EXPECT_EQ(Pattern("Xu.grd"), Rows({
                                     "...........",  // y = 8
                                     "...........",
                                     "...........",  // y = 6: the tip's sides pass between nodes
                                     ".......##..",  // y = 5: x from 6.75 to 8.25
                                     "...........",  // y = 4: the triangle's base is at 4.5
                                     "..##.......", "..##.......", "...........",
                                     "...........",  // y = 0
                                 }));
    // Refilled from the neighbours, the outline's outside blank.
    EXPECT_EQ(Pattern("Xub.grd"), Rows({
                                      "###########",
                                      "#.........#",
                                      "#.........#",
                                      "#.........#",
                                      "#.........#",
                                      "#.........#",
                                      "#.........#",
                                      "#.........#",
                                      "###########",
                                  }));
    // Refilled bubble nodes, and a node beside one, must come back within 0.05 of Plane's value at
    // that node.
    const engine::Grid ub = Read("Xub.grd");
    const Plane plane;
    for (auto [x, y] : {std::pair{2.0, 2.0}, {3.0, 3.0}, {7.0, 5.0}, {8.0, 6.0}})
        EXPECT_NEAR(ub.at(static_cast<int>(x), static_cast<int>(y)), plane(x, y), 0.05)
            << x << "," << y;
    // No intermediate file beside the grid or left in the temporary folder.
    EXPECT_EQ(Files(), (std::set<std::string>{"X.grd", "digit.dat", "Xblnpts.bln", "Xblnmpts.dat",
                                              "Xblnmpts.bln", "Xu.grd", "Xub.grd"}));
    // Any entry in the temporary folder that starts with this run's scratch prefix would be a file
    // left behind.
    const std::string ours = ScratchPrefix();
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_NE(e.path().filename().string().rfind(ours, 0), 0u) << e.path();
}

// Two borders split the grid into three teeth, from m1 at the top (drawn first) down to m3 at the
// bottom. Each tooth's polygon has flag 0, so everything outside it is blanked.
TEST_P(SurfFnsBlank, TeethAreCutAlongTheBordersFromFrontToBack) {
    WritePlaneGrid("X.grd");
    w->optBlankMultiTeeth->setChecked(true);  // m1, m2, m3 ticked by design
    Choose("X.grd");
    ScriptedMsgBox box;
    const std::string borders = "0,5.5\r\n5,5.5\r\n10,5.5\r\n-1\r\n0,2.5\r\n10,2.5\r\n";
    UserDigitises(box,
                  "Use 'Digitise' to digitise 2 borders between 3 teeth of X from anterior to "
                  "posterior. Draw borders from left to right and type '-1' between borders.",
                  borders);
    w->cmdBlank->click();

    // The borders file is named after the ticked teeth and keeps the user's points.
    EXPECT_EQ(dir.read("X-sm1m2m3bordblnmpts.dat"), borders);
    // Tooth 2 runs along border 1 forward and border 2 backward.
    EXPECT_EQ(Blocks("X-sm2blnpts.bln"), "0:0,5.5 5,5.5 10,5.5 10,2.5 0,2.5 0,5.5\n");
    // Tooth 1 runs from the top-left corner (0,8) down to border 1, along it and back up the right
    // edge; tooth 3 does the same from (0,0) up to border 2.
    EXPECT_EQ(Blocks("X-sm1blnpts.bln"), "0:0,8 0,5.5 5,5.5 10,5.5 10,8 0,8\n");
    EXPECT_EQ(Blocks("X-sm3blnpts.bln"), "0:0,0 0,2.5 10,2.5 10,0 0,0\n");
    const std::string all = "...........";
    const std::string none = "###########";
    // Builds a whole-grid pattern, top row y = 8 first, with rows from..to kept and all other rows
    // blank.
    const auto rows = [&](int from, int to) {  // rows y = from .. to kept
        std::string s;
        for (int y = 8; y >= 0; --y)
            s += (y >= from && y <= to ? all : none) + "\n";
        return s;
    };
    // The borders at y = 5.5 and 2.5 fall between node rows, so the teeth keep rows 6 to 8, 3 to 5
    // and 0 to 2.
    EXPECT_EQ(Pattern("X-sm1b.grd"), rows(6, 8));
    EXPECT_EQ(Pattern("X-sm2b.grd"), rows(3, 5));
    EXPECT_EQ(Pattern("X-sm3b.grd"), rows(0, 2));
}

// With chkBlankUseBlnFile ticked no prompt is shown: Xb150 reuses the polygon of the shorter name
// X and copies it under its own name.
TEST_P(SurfFnsBlank, ExistingBlankingFilesOfAShorterNameAreReused) {
    WritePlaneGrid("Xb150.grd");
    // Header 5,1: five vertices with flag 1, so the inside of the square is blanked.
    dir.write("Xblnpts.bln", "5,1\r\n2,2\r\n8,2\r\n8,6\r\n2,6\r\n2,2\r\n");
    w->chkBlankUseBlnFile->setChecked(true);
    w->optBlankInside->setChecked(true);
    Choose("Xb150.grd");
    ScriptedMsgBox box;  // no prompt
    w->cmdBlank->click();
    EXPECT_EQ(dir.read("Xb150blnpts.bln"), dir.read("Xblnpts.bln"));
    const engine::Grid g = Read("Xb150b.grd");
    EXPECT_TRUE(BlankAt(g, 5, 4));
    EXPECT_FALSE(BlankAt(g, 0, 0));

    // Teeth: each tooth's polygon of the shorter name; with d = 0 the grid's own.
    dir.write("Xb-sm1blnpts.bln", "5,0\r\n0,5\r\n10,5\r\n10,8\r\n0,8\r\n0,5\r\n");
    dir.write("Xb-sm2blnpts.bln", "5,0\r\n0,0\r\n10,0\r\n10,5\r\n0,5\r\n0,0\r\n");
    w->optBlankMultiTeeth->setChecked(true);
    // One of the three teeth ticked at start is unticked, leaving two, one for each polygon file
    // written above.
    w->chkTeeth[10]->setChecked(false);
    Choose("Xb150.grd");
    w->cmdBlank->click();
    EXPECT_EQ(dir.read("Xb150-sm1blnpts.bln"), dir.read("Xb-sm1blnpts.bln"));
    // Tooth 1's polygon spans y from 5 to 8 and tooth 2's from 0 to 5, so (5,7) is kept only in
    // tooth 1, and (5,2) is blank there.
    EXPECT_FALSE(BlankAt(Read("Xb150-sm1b.grd"), 5, 7));
    EXPECT_TRUE(BlankAt(Read("Xb150-sm1b.grd"), 5, 2));
    EXPECT_TRUE(BlankAt(Read("Xb150-sm2b.grd"), 5, 7));

    // A thin strip along the bottom edge, under the grid's own name; with deletion 0 it is used as
    // it stands and is not replaced by the shorter name's file.
    dir.write("Xb150-sm1blnpts.bln", "5,0\r\n0,0\r\n10,0\r\n10,1\r\n0,1\r\n0,0\r\n");
    w->txtBlankDelChar->setText("0");
    Choose("Xb150.grd");
    w->cmdBlank->click();
    EXPECT_TRUE(BlankAt(Read("Xb150-sm1b.grd"), 5, 7));  // its own file, as it stands
    EXPECT_NE(dir.read("Xb150-sm1blnpts.bln"), dir.read("Xb-sm1blnpts.bln"));
}

// Reuse is ticked but no blanking file exists: the message under the program title ends the run,
// nothing is written, and the list is emptied.
TEST_P(SurfFnsBlank, AMissingReusedFileEndsTheRunWithTheListEmptied) {
    WritePlaneGrid("Xb150.grd");
    w->chkBlankUseBlnFile->setChecked(true);
    Choose("Xb150.grd");
    ScriptedMsgBox box;
    box.Expect("Check that blanking file (file no. 1) is in correct directory.");
    w->cmdBlank->click();
    EXPECT_EQ(box.Shown().at(0).title, kProgramTitle);
    EXPECT_EQ(w->FileList.FileCount(), 0);
    EXPECT_EQ(Files(), (std::set<std::string>{"Xb150.grd"}));
}

// Regridding needs the outline Xblnpts.bln, which is absent here: the bubbles and Xu.grd are
// written, then the message stops the run before Xub.grd, and the list is kept.
TEST_P(SurfFnsBlank, AMissingOutlineForRegriddingEndsTheRunKeepingTheList) {
    WritePlaneGrid("X.grd");
    w->optBlankMultiInside->setChecked(true);
    w->chkMultiBlankRegrid->setChecked(true);
    w->txtBlankDelChar->setText("0");
    Choose("X.grd");
    ScriptedMsgBox box;
    UserDigitises(box,
                  "Use 'Digitise' to digitise multiple areas of X to be blanked. Type '-1' between "
                  "separate areas.",
                  "1,1\r\n3,1\r\n3,3\r\n");
    box.Expect("Check that blanking file is in correct directory.");
    w->cmdBlank->click();
    EXPECT_EQ(w->FileList.FileCount(), 1);
    EXPECT_EQ(Files(), (std::set<std::string>{"X.grd", "digit.dat", "Xblnmpts.dat", "Xblnmpts.bln",
                                              "Xu.grd"}));
}

// Choices that cannot work: a clear message, nothing written, the list kept.
TEST_P(SurfFnsBlank, ImpossibleChoicesAreRefusedBeforeAnythingIsWritten) {
    // digit holds what the scripted user saves, and the word cancel makes the prompt answer Cancel
    // instead; an empty message means no message is expected.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string digit;  // what the user saves when prompted; empty: no prompt
        std::string message;
    };
    const std::string teethPrompt = "Use 'Digitise' to digitise 2 borders";
    const Case cases[] = {
        {"no tooth ticked",
         [&] {
             for (auto* c : w->chkTeeth)
                 c->setChecked(false);
         },
         "", "tick at least two teeth"},
        {"one tooth ticked",
         [&] {
             for (auto* c : w->chkTeeth)
                 c->setChecked(false);
             w->chkTeeth[8]->setChecked(true);
         },
         "", "(1 ticked)"},
        {"one border for three teeth", [] {}, "0,5\r\n10,5\r\n", "holds 1 border; 3 teeth need 2"},
        {"deletion longer than the name",
         [&] {
             w->chkBlankUseBlnFile->setChecked(true);
             // Two characters to delete from the one-character name X.
             w->txtBlankDelChar->setText("2");
         },
         "", "more characters than the name X (file no. 1) has"},
        {"a bubble of two points", [&] { w->optBlankMultiInside->setChecked(true); },
         "1,1\r\n3,3\r\n", "Area 1 of the digitised point file"},
        {"cancel", [] {}, "cancel", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window and an emptied folder, so no option or file carries over
        // from the case before; every case starts from teeth mode.
        w = std::make_unique<frmSurfFns>();
        w->Dir2->SetPath(QStr(dir.str()));
        w->chkPlotSurfer->setChecked(false);
        w->optBlankMultiTeeth->setChecked(true);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        WritePlaneGrid("X.grd");
        c.set();
        Choose("X.grd");
        ScriptedMsgBox box;
        if (c.digit == "cancel")
            box.Expect("Use 'Digitise'", MsgResult::Cancel, "Digitise map");
        else if (!c.digit.empty())
            box.Expect("Use 'Digitise'", MsgResult::OK, "Digitise map",
                       [&] { dir.write("digit.dat", c.digit); });
        if (!c.message.empty()) box.Expect(c.message);
        w->cmdBlank->click();
        // Every refusal keeps the chosen grid in the list, and only digit.dat, written by the
        // scripted user, may join X.grd.
        EXPECT_EQ(w->FileList.FileCount(), 1);
        std::set<std::string> expected{"X.grd"};
        if (!c.digit.empty() && c.digit != "cancel") expected.insert("digit.dat");
        EXPECT_EQ(Files(), expected);
    }
}

// Each test runs once per dialect, under the names V6 and V8.
INSTANTIATE_TEST_SUITE_P(Dialects, SurfFnsBlank, ::testing::Values(6, 8),
                         [](const auto& info) { return "V" + std::to_string(info.param); });

}  // namespace
}  // namespace orv::test
