// The occlusion relief window run as the user runs it, in both dialects, with the
// scripted prompt saving the digit files.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <fstream>
#include <sstream>

#include "features/frmCuspOR.h"
#include "platform/progressbar.h"
#include "shell/filepicker.h"
#include "support/scripted_msgbox.h"
#include "surfer/surfer_fixture.h"

namespace orv::test {
namespace {

// Parses comma-separated text into rows of doubles. std::stod reads fields written as ".707" and
// ignores the trailing \r left on the last field. It throws on a field that is not a number.
std::vector<std::vector<double>> Table(const std::string& text) {
    std::vector<std::vector<double>> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        std::vector<double> v;
        std::istringstream f(l);
        for (std::string s; std::getline(f, s, ',');)
            v.push_back(std::stod(s));
        out.push_back(v);
    }
    return out;
}

// Not parameterised: each test loops over dialects 6 and 8 itself and quits the engine at the end
// of each pass.
class ReliefWindow : public SurferTest {
  protected:
    // A groove z = |x - 5| over [0, 10] x [0, 8], nodes one apart.
    void SetUp() override {
        SurferTest::SetUp();
        // Unlike the run test's grid, every node here has a value, so the edge at x = 10 is not
        // blank.
        std::ofstream f(dir.file("g1.grd"), std::ios::binary);
        f << "DSAA\r\n11 9\r\n0 10\r\n0 8\r\n0 5\r\n";
        for (int r = 0; r < 9; ++r) {
            // Each row reads 5 4 3 2 1 0 1 2 3 4 5, with column c at x = c.
            for (int c = 0; c < 11; ++c)
                f << std::abs(c - 5) << " ";
            f << "\r\n";
        }
    }
    // Queues one expected prompt answered OK under the title "Digitise map". Its callback writes
    // the digit file while the prompt is showing, so the window finds the points once the prompt
    // closes.
    void Digitise(ScriptedMsgBox& box, const std::string& text, const std::string& file,
                  const std::string& content) {
        box.Expect(text, MsgResult::OK, "Digitise map",
                   [this, file, content] { dir.write(file, content); });
    }
    // Points the file picker at the temporary folder and names the grid, as a user would before
    // either step.
    void Open(frmCuspOR& w) {
        w.picker->MoveTo(QString::fromStdString(dir.str()));
        w.Text2->setText("g1.grd");
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
};

TEST_F(ReliefWindow, GrooveDepthBelowTheLineThroughTheVectorPoints) {
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        frmCuspOR w;
        Open(w);
        ScriptedMsgBox box;
        // The profile runs along y = 4 from x = 1 to x = 9.
        Digitise(box, "Use 'Digitise' to define profile of groove.", "digit.dat",
                 "1,4\r\n9,4\r\n");
        w.cmdDigProf->click();
        EXPECT_FALSE(Exists("g1_Profp.dat"));  // the copy was private
        EXPECT_TRUE(Exists("g1_Profp.bln"));
        EXPECT_EQ(dir.read("g1_Profp.bln").substr(0, 16), "2             0\r");
        ASSERT_GE(w.ProfileRows.size(), 9u);
        // The two rims, 8 apart at one height: a level line, depths 4 - z.
        Digitise(box, "Use 'Digitise' to define two points along occlusal vector.", "digit1.dat",
                 "1.2,4.3\r\n9,3.8\r\n");
        w.cmdDigOccVect->click();
        EXPECT_EQ(box.Pending(), 0u);
        // The vector points lie 0.2 and 0 from the rows at x = 1 and 9 in x, so the first
        // tolerance of 1 already matches. Label9 shows that 1.
        EXPECT_EQ(w.Label9->text(), "1");
        EXPECT_EQ(dir.read("g1_ovp.dat"), dir.read("digit1.dat"));
        const auto t = Table(dir.read("g1_corresults.csv"));
        ASSERT_EQ(t.size(), w.ProfileRows.size());
        // Only the first row carries all 12 fields. Fields 7 and 8 are the matched rows counted
        // from 1, field 9 the angle, field 10 the depth sum and field 11 minus the mean depth.
        ASSERT_EQ(t[0].size(), 12u);
        EXPECT_EQ(t[0][7], 1);
        EXPECT_EQ(t[0][8], static_cast<double>(t.size()));
        // Both matched rows have z = 4, so the line is level and the angle is 0.
        EXPECT_NEAR(t[0][9], 0, 1e-12);
        double sum = 0;
        for (const auto& row : t) {
            EXPECT_GE(row.size(), 7u);
            EXPECT_NEAR(row[6], 4 - std::abs(row[0] - 5), 1e-6);
            sum += row[6];
        }
        // From the first (highest) row to the end: the depths of the whole V.
        EXPECT_NEAR(t[0][10], sum, 1e-9);
        EXPECT_NEAR(t[0][11], -sum / static_cast<double>(t.size()), 1e-9);
        EXPECT_NEAR(t[0][10], 16, 1e-6);  // 0 1 2 3 4 3 2 1 0 at the nodes
        // Ends the engine before the loop moves on to the other dialect.
        engine::QuitAllInstances();
    }
}

// The groove prompt takes three points and says that only the first two define the
// profile; a vector point matched to a row farther than the row spacing (the first row
// within the tolerance 2, not the nearest) is warned of before the table: Cancel writes
// none, OK writes it, and the status line says how far each matched row lies.
TEST_F(ReliefWindow, FarMatchesAreShownAndWarnedOf) {
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        UseVersion(version);
        // Clears the table from the previous pass, so its absence after Cancel belongs to this
        // pass.
        std::filesystem::remove(dir.file("g1_corresults.csv"));
        frmCuspOR w;
        Open(w);
        ScriptedMsgBox box;
        box.Expect("Use 'Digitise' to define profile of groove.", MsgResult::OK, "Digitise map",
                   [this, &w] {
                       EXPECT_EQ(w.stepStatus->Text().toStdString(),
                                 "Only the first two points digitised define the groove "
                                 "profile.");
                       dir.write("digit.dat", "1,4\r\n9,4\r\n5,7\r\n");
                   });
        w.cmdDigProf->click();
        EXPECT_EQ(w.stepStatus->Text().toStdString(),
                  "Groove profile: " + std::to_string(w.ProfileRows.size()) +
                      " rows along the line from (1, 4) to (9, 4), the first two of the 3 "
                      "points digitised (only those two define the profile).");
        // With tolerance 2, point (2.9, 4) is matched to row 1 at x = 1: it is the first row
        // within 2 (1.9 off), although row 3 is 0.1 off. Point (9, 4) takes row 8, because 1 < 2
        // and row 8 comes before row 9.
        w.Text1->setText("2");
        for (const MsgResult answer : {MsgResult::Cancel, MsgResult::OK}) {
            Digitise(box, "two points along occlusal vector.", "digit1.dat", "2.9,4\r\n9,4\r\n");
            box.Expect(
                "A matched row lies farther from its point than the profile's row "
                "spacing (1): Point 1 matched row 1, 1.9 from it (the nearest row, 3, "
                "lies 0.1 from it); point 2 matched row 8, 1 from it",
                answer, "Cusp occlusion relief");
            w.cmdDigOccVect->click();
            EXPECT_EQ(box.Pending(), 0u);
            const std::string matched =
                "Point 1 matched row 1, 1.9 from it (the nearest row, 3, lies 0.1 from it); "
                "point 2 matched row 8, 1 from it (the nearest row, 9, lies 0 from it).";
            // Cancel leaves no table, but the status line still names the matched rows.
            if (answer == MsgResult::Cancel) {
                EXPECT_FALSE(Exists("g1_corresults.csv"));
                EXPECT_EQ(w.stepStatus->Text().toStdString(),
                          "The table g1_corresults.csv was not written. " + matched);
            } else {
                EXPECT_TRUE(Exists("g1_corresults.csv"));
                EXPECT_EQ(w.stepStatus->Text().toStdString(),
                          "Done: g1_ovp.dat, g1_corresults.csv. " + matched);
            }
            // Label9 shows the tolerance 2 whichever answer is given.
            EXPECT_EQ(w.Label9->text(), "2");
        }
        engine::QuitAllInstances();
    }
}

TEST_F(ReliefWindow, RefusalsNameTheirCause) {
    struct Case {
        const char* what;
        bool profile;       // run the groove step first
        const char* step;   // tolerance interval
        const char* points; // digit1.dat, when the prompt comes
        const char* message;
        const char* title;
    };
    // (5, 4) and (5.1, 4) both match the row at x = 5: the row at x = 4 lies 1 and 1.1 off, which
    // is not strictly within 1. The point (9, 1500) lies beyond every tolerance the match tries.
    const Case cases[] = {
        {"vector before the profile", false, "1", nullptr,
         "Run \"Digitise groove profile\" first", ""},
        {"step of 0", true, "0", nullptr, "is no step", ""},
        {"step not a number", true, "abc", nullptr, "is no step", ""},
        {"points out of reach", true, "1", "1,4\r\n9,1500\r\n",
         "Error - Occlusal vector points must be closer to profile.\n\rRedo occlusal vector or "
         "increase tolerance.",
         "Error"},
        {"both points on one row", true, "1", "5,4\r\n5.1,4\r\n", "one place of the profile",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal must leave no table, so any table left by an earlier case is removed first.
        std::filesystem::remove(dir.file("g1_corresults.csv"));
        frmCuspOR w;
        Open(w);
        ScriptedMsgBox box;
        if (c.profile) {
            Digitise(box, "define profile of groove.", "digit.dat", "1,4\r\n9,4\r\n");
            w.cmdDigProf->click();
        }
        // Seeding Label9 lets the out-of-reach case check that a refusal leaves it untouched.
        w.Label9->setText("old");
        w.Text1->setText(c.step);
        if (c.points) Digitise(box, "two points along occlusal vector.", "digit1.dat", c.points);
        box.Expect(c.message, MsgResult::OK, c.title);
        w.cmdDigOccVect->click();
        EXPECT_EQ(box.Pending(), 0u);
        EXPECT_FALSE(Exists("g1_corresults.csv"));
        if (std::string(c.what) == "points out of reach") { EXPECT_EQ(w.Label9->text(), "old"); }
    }
    // A groove crossing a blanked part has no depth there.
    {
        frmCuspOR w;
        Open(w);
        ScriptedMsgBox box;
        // The line runs to x = 30, off the grid's x range of 0 to 10, and is refused with the
        // blank-part message.
        Digitise(box, "define profile of groove.", "digit.dat", "1,4\r\n30,4\r\n");
        box.Expect("blank part of the grid");
        w.cmdDigProf->click();
        // The refused profile is not kept.
        EXPECT_FALSE(w.HaveProfile);
    }
}

}  // namespace
}  // namespace orv::test
