// The digitising prompt, digitised point files and blanking files.
#include "surfer/digitise.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/automation/digitise_notice.h"
#include "platform/core/errors.h"
#include "support/scripted_msgbox.h"
#include "surfer_fixture.h"

namespace orv::test {
namespace {

// The question and the save instruction are joined by LF then CR. With no argument DigitFileName
// gives digit.dat, and any suffix goes before .dat, so "12" gives digit12.dat.
TEST(DigitisePrompt, TextHasLineFeedThenCarriageReturnAndTheFileName) {
    EXPECT_EQ(DigitisePromptText("Use 'Digitise' to define occlusal vector.", DigitFileName()),
              "Use 'Digitise' to define occlusal vector.\n\rSave as digit.dat in same directory "
              "as grid then press 'OK'.");
    EXPECT_EQ(DigitFileName("1"), "digit1.dat");
    EXPECT_EQ(DigitFileName("2"), "digit2.dat");
    EXPECT_EQ(DigitisePromptText("x", DigitFileName("12")),
              "x\n\rSave as digit12.dat in same directory as grid then press 'OK'.");
}

class DigitiseTest : public SurferTest {};

TEST_F(DigitiseTest, OkCopiesTheFileTheUserSavedAndReadsIt) {
    ScriptedMsgBox box;
    // The action saves digit1.dat while the prompt is up, as the user would before pressing OK.
    // Its lines mix comma and space separators and put blanks around a comma, and all three still
    // read.
    box.Expect("Save as digit1.dat in same directory", MsgResult::OK, "Digitise map",
               [&] { dir.write("digit1.dat", "1.5,2.25\r\n3 4\r\n-0.5 , 7\r\n"); });
    // Three points meet a need of 2, so the count is a minimum.
    auto pts = GetDigitisedPoints("Use 'Digitise' to define crest.", DigitFileName("1"), dir.str(),
                                  dir.file("m1_crp.dat"), 2);
    ASSERT_TRUE(pts.has_value());
    EXPECT_EQ(*pts, (std::vector<XYPoint>{{1.5, 2.25}, {3, 4}, {-0.5, 7}}));
    // The copy has the same bytes as the file the user saved.
    EXPECT_EQ(dir.read("m1_crp.dat"), dir.read("digit1.dat"));
    EXPECT_EQ(box.Shown().at(0).buttons, MsgButtons::OKCancel);
}

TEST_F(DigitiseTest, CancelEndsWithNothingCopied) {
    // A digit file is already present, so the Cancel answer alone must stop the copy.
    dir.write("digit.dat", "1,2\r\n");
    ScriptedMsgBox box;
    box.Expect("Use 'Digitise'", MsgResult::Cancel, "Digitise map");
    EXPECT_FALSE(GetDigitisedPoints("Use 'Digitise' to define points to fit plane.",
                                    DigitFileName(), dir.str(), dir.file("copy.dat"))
                     .has_value());
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.dat")));
}

// Each failure is a UserError that names both the cause and digit.dat.
TEST_F(DigitiseTest, MissingOrShortDigitFileIsAClearMessage) {
    struct Case {
        const char* what;
        std::string content;  // empty: no file
        int needed;
        std::string mention;
    };
    const Case cases[] = {
        {"no file saved", "", 2, "was not found"},
        {"one point where two are needed", "1,2\r\n", 2, "holds 1 point;"},
        {"a line that is not a point", "1,2\r\nabc\r\n3,4\r\n", 2, "Line 2"},
        {"a blank before -1 is no group separator", "1,2\r\n -1\r\n3,4\r\n", 2, "Line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed first so one left by the previous case cannot serve this one.
        std::filesystem::remove(dir.file("digit.dat"));
        ScriptedMsgBox box;
        box.Expect("Save as digit.dat", MsgResult::OK, "Digitise map", [&] {
            if (!c.content.empty()) dir.write("digit.dat", c.content);
        });
        try {
            GetDigitisedPoints("Use 'Digitise' to define occlusal vector.", DigitFileName(),
                               dir.str(), dir.file("copy.dat"), c.needed);
            ADD_FAILURE() << "no message";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("digit.dat"), std::string::npos) << e.what();
        }
    }
}

// A step on a grid that is missing (a derived grid an earlier step makes) or no grid says
// so before its prompt: nothing is asked, copied or announced to the engine.
TEST_F(DigitiseTest, AMissingGridOrOneThatIsNoGridIsNamedBeforeThePrompt) {
    // Only tooth.grd is a valid grid. A valid digit.dat already exists, so no failure here can
    // come from the digit file.
    WritePlaneGrid("tooth.grd");
    dir.write("notes.grd", "these are notes, not a grid\r\n");
    dir.write("digit.dat", "1,2\r\n3,4\r\n");
    struct Case {
        const char* grid;
        const char* mention;
    };
    // The first grid does not exist, and the second exists but is text, so its message has to name
    // it.
    const Case cases[] = {{"tooth_curv10.grd", "was not found"}, {"notes.grd", "notes.grd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        // No step is queued, so any prompt shown fails the test.
        ScriptedMsgBox box;  // no prompt expected
        int announced = 0;
        // Counts the prompt board's Changed signals, showing the engine was never told of a
        // waiting prompt.
        auto conn = QObject::connect(&engine::DigitisePromptBoard::Instance(),
                                     &engine::DigitisePromptBoard::Changed, [&] { ++announced; });
        try {
            GetDigitisedPoints("Use 'Digitise' to define bottom left corner of cusp area.",
                               DigitFileName(), dir.str(), dir.file("corner.dat"), 1,
                               dir.file(c.grid));
            ADD_FAILURE() << "no message";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.grid), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
            EXPECT_EQ(e.title(), "Digitise map");
        }
        // Disconnecting before the loop moves on keeps the lambda from touching announced after
        // that local has gone.
        QObject::disconnect(conn);
        EXPECT_TRUE(box.Shown().empty());
        EXPECT_EQ(announced, 0);
        EXPECT_FALSE(std::filesystem::exists(dir.file("corner.dat")));
    }
    // The grid as it should be: the prompt is asked.
    ScriptedMsgBox box;
    // Cancel on a valid grid shows that the check lets the prompt through; the call then returns
    // no points.
    box.Expect("Save as digit.dat", MsgResult::Cancel, "Digitise map");
    EXPECT_FALSE(GetDigitisedPoints("Use 'Digitise' to define crest.", DigitFileName(), dir.str(),
                                    dir.file("corner.dat"), 1, dir.file("tooth.grd")));
}

TEST_F(DigitiseTest, GroupsAreSeparatedByLinesThatAreExactlyMinusOne) {
    // Three groups of 2, 3 and 1 points; the blank line at the end is not read as a point.
    dir.write("g.dat", "0,0\r\n1,0\r\n-1\r\n2,2\r\n3,3\r\n4,4\r\n-1\r\n5 5\r\n\r\n");
    const auto groups = ReadDigitGroups(dir.file("g.dat"));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[1].size(), 3u);
    EXPECT_EQ(groups[2], (std::vector<XYPoint>{{5, 5}}));
    // Two separators in a row make an empty group, and a separator at the end leaves one; both are
    // refused.
    dir.write("bad.dat", "0,0\r\n-1\r\n-1\r\n1,1\r\n");
    EXPECT_THROW(ReadDigitGroups(dir.file("bad.dat")), UserError);
    dir.write("trail.dat", "0,0\r\n-1\r\n");
    EXPECT_THROW(ReadDigitGroups(dir.file("trail.dat")), UserError);

    // Through the prompt: the copy is read as groups.
    ScriptedMsgBox box;
    box.Expect("Save as digit.dat", MsgResult::OK, "Digitise map",
               [&] { dir.write("digit.dat", "0,0\r\n1,1\r\n2,0\r\n-1\r\n5,5\r\n6,5\r\n7,7\r\n"); });
    // DigitisePromptAndCopy only prompts and copies, returning true on OK; grouping is read from
    // the copy afterwards.
    ASSERT_TRUE(DigitisePromptAndCopy("Use 'Digitise' to define bubbles; type -1 between areas.",
                                      DigitFileName(), dir.str(), dir.file("bubbles.dat")));
    EXPECT_EQ(ReadDigitGroups(dir.file("bubbles.dat")).size(), 2u);
}

TEST_F(DigitiseTest, EveryLineEndReadsEveryPointAndAFolderIsNamed) {
    // A digit file saved with lone CRs once read as one point; every line end counts.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        const std::string e = eol;
        dir.write("d.dat", "1,2" + e + "3 4" + e + "5,6" + e + "-1" + e + "7,8" + e);
        EXPECT_EQ(ReadDigitGroups(dir.file("d.dat")),
                  (std::vector<std::vector<XYPoint>>{{{1, 2}, {3, 4}, {5, 6}}, {{7, 8}}}));
        // The last line has no end and still counts: three points.
        dir.write("d.dat", "1,2" + e + "3 4" + e + "5,6");
        EXPECT_EQ(ReadDigitPoints(dir.file("d.dat")).size(), 3u);
    }
    std::filesystem::create_directory(dir.path() / "folder.dat");
    // The unary plus turns the captureless lambdas into function pointers, so both fit in one
    // initializer list.
    for (auto read : {+[](const std::string& p) { ReadDigitPoints(p); },
                      +[](const std::string& p) { ReadDigitGroups(p); }}) {
        try {
            // A folder named like a digit file must be refused with a message giving its path and
            // the word folder.
            read(dir.file("folder.dat"));
            ADD_FAILURE() << "a folder read as points";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.file("folder.dat")), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("folder"), std::string::npos) << e.what();
        }
    }
}

TEST_F(DigitiseTest, ClosedBlankingFileFromFourPoints) {
    dir.write("digit.dat", "1.5,2.25\r\n3 2.25\r\n3,-4\r\n1.5 -4\r\n");
    // The digit file is copied unchanged, and the .bln gets a header with the count 5 and the last
    // argument, then the four points and the first point again to close the outline.
    WriteClosedBln(dir.file("digit.dat"), dir.file("blnpts.dat"), dir.file("blnpts.bln"), "0");
    EXPECT_EQ(dir.read("blnpts.dat"), dir.read("digit.dat"));
    EXPECT_EQ(dir.read("blnpts.bln"),
              " 5            0\r\n"
              " 1.5           2.25 \r\n"
              " 3             2.25 \r\n"
              " 3            -4 \r\n"
              " 1.5          -4 \r\n"
              " 1.5           2.25 \r\n");
    WriteClosedBln(dir.file("digit.dat"), dir.file("blnpts.dat"), dir.file("in.bln"), "1");
    // The first 17 characters are the header line alone; its second field follows the last
    // argument.
    EXPECT_EQ(dir.read("in.bln").substr(0, 17), " 5            1\r\n");

    // Two points are too few for a closed outline: the call throws and leaves no .bln behind. A
    // missing input file throws too.
    dir.write("two.dat", "0,0\r\n1,1\r\n");
    EXPECT_THROW(WriteClosedBln(dir.file("two.dat"), dir.file("c.dat"), dir.file("c.bln"), "0"),
                 UserError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("c.bln")));
    EXPECT_THROW(WriteClosedBln(dir.file("none.dat"), dir.file("c.dat"), dir.file("c.bln"), "0"),
                 UserError);
}

TEST_F(DigitiseTest, OpenLinesInBothForms) {
    const std::vector<XYPoint> pts = {{0.5, 0.5}, {7.25, -3.5}};
    // Both forms write the count and 0 in the header, the two points and no closing repeat. Print
    // form pads fields and drops the leading zero (.5), while Comma form uses no padding.
    WriteBlankingLine(dir.file("p.bln"), pts, 0, false, BlnForm::Print);
    EXPECT_EQ(dir.read("p.bln"),
              " 2            0\r\n .5            .5 \r\n 7.25         -3.5 \r\n");
    WriteBlankingLine(dir.file("c.bln"), pts, 0, false, BlnForm::Comma);
    EXPECT_EQ(dir.read("c.bln"), "2,0\r\n.5,.5\r\n7.25,-3.5\r\n");
}

// The digit file saved with lone CRs (kept as a fixture) gives its three points; a device
// in a digit file's place is refused naming it, not read without end.
TEST(DigitFiles, LoneCRFixtureAndADeviceInTheFilesPlace) {
    // ORV_TEST_DATA is the data folder the build defines; this fixture's lines end in lone CRs.
    EXPECT_EQ(ReadDigitPoints(std::string(ORV_TEST_DATA) + "/hostile/digit_cr_only.dat"),
              (std::vector<XYPoint>{{1.5, 2.5}, {3, 4}, {-2, 7.25}}));
    for (auto read : {+[](const std::string& p) { ReadDigitPoints(p); },
                      +[](const std::string& p) { ReadDigitGroups(p); }}) {
        try {
            // /dev/zero never ends, so both readers must refuse it and name it in quotes.
            read("/dev/zero");
            ADD_FAILURE() << "a device read as points";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find("\"/dev/zero\""), std::string::npos) << e.what();
        }
    }
}

// A copy that fails part way (here at a file-size limit, as on a full disk) leaves the
// file it was to replace as it was, and no temporary beside it.
TEST_F(DigitiseTest, ACopyThatFailsPartWayLeavesTheEarlierFileWhole) {
    // 64 KiB against a 4096-byte limit, so the copy fails part way.
    dir.write("new.grd", std::string(64 * 1024, 'n'));
    dir.write("result.grd", "the earlier result");
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old one can be set back without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        CopyReplacing(dir.file("new.grd"), dir.file("result.grd"));
    } catch (const UserError& e) {
        message = e.what();
    }
    // Limit and signal are restored before any check, so the full copy below is not limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    // rfind at position 0 tests that the message starts with this text.
    EXPECT_EQ(message.rfind("There is no room left on the disk for " + dir.file("result.grd"), 0),
              0u)
        << message;
    const std::string left = dir.read("result.grd");
    EXPECT_TRUE(left == "the earlier result") << "result.grd holds " << left.size() << " bytes";
    std::vector<std::string> names;
    // Only the two files written above may be left; any temporary from the failed copy would show
    // up here.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new.grd", "result.grd"}));
    // Whole, it replaces the earlier file.
    CopyReplacing(dir.file("new.grd"), dir.file("result.grd"));
    EXPECT_EQ(dir.read("result.grd"), dir.read("new.grd"));
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// Setting the write time an hour back makes the file older than any prompt that follows.
class DigitiseAgeTest : public SurferTest {
  protected:
    // A digit file left from an earlier step: written an hour before the prompt.
    void WriteOld(const std::string& name, const std::string& content) {
        dir.write(name, content);
        std::filesystem::last_write_time(
            dir.file(name), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
};

TEST_F(DigitiseAgeTest, AFileOlderThanThePromptIsTakenOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* digitFile;
        MsgResult answer;
        bool taken;
    };
    // Both file names and both answers: No leaves no points and no copy, and Yes takes the old
    // file.
    const Case cases[] = {
        {"digit.dat", MsgResult::No, false},
        {"digit1.dat", MsgResult::No, false},
        {"digit.dat", MsgResult::Yes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.digitFile) + (c.taken ? " Yes" : " No"));
        // The copy is removed so that its existence reflects this case alone.
        std::filesystem::remove(dir.file("copy.dat"));
        WriteOld(c.digitFile, "1,2\r\n3,4\r\n");
        ScriptedMsgBox box;
        box.Expect("Save as " + std::string(c.digitFile), MsgResult::OK, "Digitise map");
        box.Expect(
            std::string(c.digitFile) + " was not saved after this step began. Use it anyway?",
            c.answer);
        const auto pts = GetDigitisedPoints("Use 'Digitise' to define occlusal vector.",
                                            c.digitFile, dir.str(), dir.file("copy.dat"), 2);
        ASSERT_EQ(box.Shown().size(), 2u);
        // The second prompt asks Yes or No and starts with the digit file's name.
        EXPECT_EQ(box.Shown()[1].buttons, MsgButtons::YesNo);
        EXPECT_EQ(box.Shown()[1].text.rfind(c.digitFile, 0), 0u) << box.Shown()[1].text;
        EXPECT_EQ(pts.has_value(), c.taken);
        EXPECT_EQ(std::filesystem::exists(dir.file("copy.dat")), c.taken);
        if (c.taken) {
            EXPECT_EQ(*pts, (std::vector<XYPoint>{{1, 2}, {3, 4}}));
        }
    }
}

TEST_F(DigitiseAgeTest, AFileSavedWhileThePromptWaitsIsTakenWithoutAQuestion) {
    // The old file is replaced by the user while the prompt waits.
    WriteOld("digit.dat", "9,9\r\n");
    ScriptedMsgBox box;
    box.Expect("Save as digit.dat", MsgResult::OK, "Digitise map",
               [&] { dir.write("digit.dat", "5,6\r\n7,8\r\n"); });
    const auto pts = GetDigitisedPoints("Use 'Digitise' to define crest.", DigitFileName(),
                                        dir.str(), dir.file("copy.dat"));
    ASSERT_TRUE(pts.has_value());
    EXPECT_EQ(*pts, (std::vector<XYPoint>{{5, 6}, {7, 8}}));
    EXPECT_EQ(box.Shown().size(), 1u);
}

TEST_F(DigitiseAgeTest, TheEngineIsToldWhatThePromptWaitsForUntilItEnds) {
    const std::string grid = WritePlaneGrid("tooth.grd");
    for (MsgResult answer : {MsgResult::OK, MsgResult::Cancel}) {
        std::optional<engine::DigitisePromptNotice> seen;
        ScriptedMsgBox box;
        box.Expect("Save as digit2.dat", answer, "Digitise map", [&] {
            // Read inside the action, so the notice is the one present while the prompt is up.
            seen = engine::WaitingDigitisePrompt();
            dir.write("digit2.dat", "1,1\r\n");
        });
        // A need of 0 lets the one-point file pass with either answer.
        GetDigitisedPoints("Use 'Digitise' to define cusp tips.", DigitFileName("2"), dir.str(),
                           dir.file("copy.dat"), 0, grid);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->digitFile, dir.file("digit2.dat"));
        EXPECT_EQ(seen->gridFile, grid);
        EXPECT_EQ(seen->asking, "Use 'Digitise' to define cusp tips.");
        // The notice is gone once the call returns, after OK and after Cancel alike.
        EXPECT_FALSE(engine::WaitingDigitisePrompt().has_value());
    }
    // A failing step ends the notice too.
    std::filesystem::remove(dir.file("digit2.dat"));
    ScriptedMsgBox box;
    box.Expect("Save as digit2.dat", MsgResult::OK, "Digitise map");
    EXPECT_THROW(GetDigitisedPoints("x", DigitFileName("2"), dir.str(), dir.file("c.dat")),
                 UserError);
    EXPECT_FALSE(engine::WaitingDigitisePrompt().has_value());
}

}  // namespace
}  // namespace orv::test
