// Wrong calls and bad input files: every one an AutomationError whose message names
// what is wrong (the member, the argument, the file), never a crash, and no output file
// left under its final name.
#include <functional>

#include "engine/automation/binder.h"
#include "engine_fixture.h"

namespace orv::test {
namespace {

using engine::Application;
using engine::AutomationError;
using engine::Missing;
using engine::Variant;

// Each case must throw an AutomationError whose message contains every string in its mentions
// list; ExpectAutomationError checks this.
TEST_F(EngineTest, WrongCallsNameTheMemberOrArgument) {
    const std::string data = WritePlaneData("pts.dat");
    const std::string out = dir.file("o.grd");
    auto app = V8();
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> mentions;
    };
    // The lambdas capture app, data and out by reference, and all cases run in list order against
    // the one app, so their order matters: the no-active-document case relies on no earlier case
    // having added a document, and only the last two cases add documents.
    const std::vector<Case> cases = {
        {"unknown member", [&] { app->v8("GridFly", {}); }, {"GridFly"}},
        {"unknown named argument",
         [&] {
             app->v8("GridData", {{"DataFile", data}, {"Colour", 1}, {"OutGrid", out}});
         },
         {"GridData", "Colour"}},
        {"argument given twice",
         [&] {
             // The second name differs only in case, yet the expected message says "twice", so
             // names are matched without regard to case before duplicates are found.
             app->v8("GridData", {{"DataFile", data}, {"datafile", data}});
         },
         {"DataFile", "twice"}},
        {"too many positions",
         [&] {
             // Four positions against a member whose message promises "at most 3" must be refused
             // before any argument is used.
             app->v6("GridConvert", {data, out, 3, 1});
         },
         {"GridConvert", "at most 3"}},
        {"version-6 code without a pair",
         [&] {
             // Fourteen positions with 2 in the thirteenth, the algorithm slot; the message must
             // name Algorithm and the code 2 itself.
             app->v6("GridData", {data, 0, 1, 2, Missing, Missing, Missing, Missing, 1.0, 1.0,
                                  Missing, Missing, 2, out});
         },
         {"Algorithm", "2"}},
        {"unknown version-8 method",
         [&] {
             app->GridData(
                 {.DataFile = data, .NumCols = 3, .NumRows = 3, .Algorithm = 4, .OutGrid = out});
         },
         {"Algorithm 4"}},
        {"a value in an unused position",
         [&] {
             // Sixteen values: the error must point at position 16, the last one given.
             std::vector<Variant> v = {data,    0,       1,   2,   Missing, Missing,
                                       Missing, Missing, 1.0, 1.0, Missing, Missing,
                                       1,       out,     1,   5};
             app->v6("GridData", v);
         },
         {"position 16"}},
        {"an option the engine does not have",
         [&] {
             app->v8("GridData",
                     {{"DataFile", data}, {"KrigVariogram", "Gaussian"}, {"OutGrid", out}});
         },
         {"KrigVariogram", "not supported"}},
        {"negative version-6 column",
         [&] {
             // Version-6 calls elsewhere in this file pass 0, 1 and 2 as columns, so only the
             // negative value is at fault here.
             app->v6("GridResiduals", {out, data, -1, 1, 2, 3});
         },
         {"xCol"}},
        {"version-8 column 0",
         [&] {
             // Column 0 is refused in version 8 even though version 6 takes 0 as a column, so the
             // two dialects count columns differently.
             app->v8("GridResiduals", {{"InGrid", out}, {"DataFile", data}, {"xCol", 0}});
         },
         {"xCol"}},
        {"text where a number belongs",
         [&] {
             // A string that does not parse as a number must be quoted back in the message beside
             // the argument name.
             app->v8("GridData", {{"DataFile", data}, {"NumCols", "many"}, {"OutGrid", out}});
         },
         {"NumCols", "many"}},
        {"unknown output format",
         [&] {
             app->v8("GridConvert", {{"InGrid", out}, {"OutGrid", data}, {"OutFmt", 9}});
         },
         {"OutFmt 9"}},
        {"version-6 file command in version 8", [&] { app->v8("FileNew", {}); }, {"FileNew"}},
        {"version-8 document call in version 6",
         [&] { app->v6("Documents.Add", {1}); },
         {"Documents.Add"}},
        {"no active document", [&] { app->v8("ActiveDocument.Save", {}); }, {"ActiveDocument"}},
        {"missing output name",
         [&] {
             app->v8("GridData", {{"DataFile", data}});
         },
         {"OutGrid", "missing"}},
        {"cells of a plot document",
         [&] {
             // The plot document becomes the active document; Cells on it must fail because it is
             // not a worksheet, not because the reference is bad.
             app->DocumentsAdd(engine::kDocPlot);
             app->ActiveDocument()->Cells("B166");
         },
         {"not a worksheet"}},
        {"malformed cell reference",
         [&] {
             app->DocumentsOpen(data);
             // The reference is reversed, row before column, on a worksheet opened from the data
             // file, so only the reference's form can be at fault.
             app->ActiveDocument()->Cells("166B");
         },
         {"166B"}},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's description so the failing entry can be found in the
        // list.
        SCOPED_TRACE(c.what);
        ExpectAutomationError(c.call, c.mentions);
    }
}

// Plot members called with arguments they do not take, or in the dialect that lacks
// them (a version-8 chain written as a flat member, a version-6 command in version 8):
// a clear automation error naming the member, never a crash, and no document made.
TEST_F(EngineTest, PlotMembersCalledWronglyAreAutomationErrors) {
    auto v6 = V6();
    auto v8 = V8();
    for (const char* m : {"ReliefMap", "DrawText",
                          "Select", "TransformSel", "Deselect", "Shapes.AddReliefMap",
                          "Shapes.AddContourMap", "Shapes.AddText", "DefaultFont"}) {
        SCOPED_TRACE(m);
        // Each member is tried three ways: version-6 positions, version-8 named arguments and
        // version-8 positions, and every form must name the member.
        ExpectAutomationError([&] { v6->v6(m, {"in.grd", Missing, Missing, 0}); }, {m});
        ExpectAutomationError([&] { v8->v8(m, {{"InGrid", "in.grd"}, {"OutGrid", "out.grd"}}); }, {m});
        ExpectAutomationError([&] { v8->v8pos(m, {"in.grd", 4}); }, {m});
    }
    // None of the refused calls may leave a document behind in either application.
    EXPECT_EQ(v6->DocumentsCount(), 0);
    EXPECT_EQ(v8->DocumentsCount(), 0);
}

// Every name of a member's tables is understood: bound to its argument, or refused as
// an option the built-in engine lacks; never taken for a name the member does not have.
TEST_F(EngineTest, EveryTableNameIsKnownToItsMember) {
    auto v6 = V6();
    auto v8 = V8();
    for (const auto& t : engine::MemberTables()) {
        // Pairs each application with a pointer to its dialect's name list, so one loop body
        // serves both version 6 and version 8.
        for (const auto& [app, names] : {std::pair{v6, &t.v6}, std::pair{v8, &t.v8}}) {
            for (std::size_t i = 0; i < names->size(); ++i) {
                SCOPED_TRACE(t.member + " " + (*names)[i]);
                // For name i only slot i carries a value and the rest are Missing, e.g. i = 2
                // gives {Missing, Missing, 1.5}, so exactly that one name gets bound.
                std::vector<Variant> args(i + 1, Missing);
                args[i] = 1.5;
                try {
                    if (app == v6)
                        app->v6(t.member, args);
                    else
                        app->v8pos(t.member, args);
                } catch (const AutomationError& e) {
                    // Any other refusal, such as an unsupported option or a bad value, is
                    // accepted, and so is success; only "has no argument" shows a table name the
                    // member fails to recognise.
                    EXPECT_EQ(std::string(e.what()).find("has no argument"), std::string::npos)
                        << e.what();
                }
            }
        }
    }
}

TEST_F(EngineTest, BadInputFilesNameTheFileAndLeaveNoOutput) {
    const std::string data = WritePlaneData("pts.dat");
    const std::string good = dir.file("good.grd");
    // Builds a valid grid that the damaged files below are derived from, and that serves as input
    // where a grid must be sound.
    V8()->GridData({.DataFile = data,
                    .NumCols = 5,
                    .NumRows = 4,
                    .XMin = 0,
                    .XMax = 10,
                    .YMin = 0,
                    .YMax = 8,
                    .Algorithm = 9,
                    .OutGrid = good});
    const std::string bytes = dir.read("good.grd");
    // Drops the last 9 bytes so the grid's data ends early.
    dir.write("truncated.grd", bytes.substr(0, bytes.size() - 9));
    // Keeps everything after the first four bytes and replaces those four with a different tag.
    dir.write("wrongtag.grd", "DSXB" + bytes.substr(4));
    // A float32 grid header claiming 30000 x 30000 nodes.
    std::string counts = dir.read("good.grd");
    {
        auto six = V6();
        // The header overwrite below is applied to the version-6 format 1 conversion, not to the
        // version-8 grid read just above.
        six->v6("GridConvert", {good, dir.file("six.grd"), 1});
        counts = dir.read("six.grd");
        // Bytes 4 to 7 are the counts the comment above describes.
        counts[4] = '\x30';
        counts[5] = '\x75';
        counts[6] = '\x30';
        counts[7] = '\x75';
    }
    dir.write("counts.grd", counts);
    // A header line, then a row with no numbers and a blank line, so no point can be read.
    dir.write("words.dat", "x,y,z\r\nno numbers here\r\n\r\n");
    // The first line promises 5 vertices but only 3 follow.
    dir.write("short.bln", "5,1\r\n0,0\r\n1,0\r\n1,1\r\n");
    dir.write("onevertex.bln", "1,0\r\n2,2\r\n");
    // A two-vertex line from (0,0) to (10,8) spans the good grid's extent, so a slice failure can
    // only be blamed on the grid.
    dir.write("line.bln", "2,0\r\n0,0\r\n10,8\r\n");

    auto app = V8();
    struct Case {
        const char* what;
        std::function<void(const std::string& out)> call;
        std::string names;  // the file the message must name
    };
    const std::vector<Case> cases = {
        {"truncated grid",
         [&](auto& o) {
             app->GridConvert({dir.file("truncated.grd"), o, 4});
         },
         "truncated.grd"},
        {"wrong tag",
         [&](auto& o) {
             app->GridConvert({dir.file("wrongtag.grd"), o, 4});
         },
         "wrongtag.grd"},
        {"impossible counts",
         [&](auto& o) {
             app->GridSlice({.InGrid = dir.file("counts.grd"),
                             .BlankFile = dir.file("line.bln"),
                             .OutDataFile = o});
         },
         "counts.grd"},
        {"data file without numbers",
         [&](auto& o) {
             app->GridData({.DataFile = dir.file("words.dat"),
                            .NumCols = 5,
                            .NumRows = 5,
                            .Algorithm = 9,
                            .OutGrid = o});
         },
         "words.dat"},
        {"missing data file",
         [&](auto& o) {
             app->GridData({.DataFile = dir.file("absent.dat"), .Algorithm = 9, .OutGrid = o});
         },
         "absent.dat"},
        {"blanking file promising more vertices than it has",
         [&](auto& o) {
             app->GridBlank({good, dir.file("short.bln"), o});
         },
         "short.bln"},
        {"slice line of one vertex",
         [&](auto& o) {
             app->v6("GridSlice", {good, dir.file("onevertex.bln"), Missing, o});
         },
         "onevertex.bln"},
        {"residuals of a data file without numbers",
         [&](auto&) { app->GridResiduals({.InGrid = good, .DataFile = dir.file("words.dat")}); },
         "words.dat"},
        {"worksheet of a missing file",
         [&](auto&) {
             app->v8("Documents.Open", {{"FileName", dir.file("absent.txt")}});
         },
         "absent.txt"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own numbered output path, out1.dat, out2.dat and so on, so a file
        // left by one case cannot pass or fail another.
        const std::string out = dir.file("out" + std::to_string(++n) + ".dat");
        ExpectAutomationError([&] { c.call(out); }, {c.names});
        // A failed call must leave nothing under the final output name, not even a partly written
        // file.
        EXPECT_FALSE(std::filesystem::exists(out)) << "no output under its final name";
    }
    // This includes the failed Documents.Open, which must not add a worksheet.
    EXPECT_EQ(app->DocumentsCount(), 0) << "a failed call opens no document";
}

TEST_F(EngineTest, TooFewPointsIsAnErrorNotACrash) {
    // Only two points, one short of what these methods need.
    dir.write("two.dat", "0,0,1\r\n1,1,2\r\n");
    auto app = V6();
    for (int code : {3, 6}) {  // regression and triangulation need three points
        SCOPED_TRACE(code);
        ExpectAutomationError(
            [&] {
                // Limits 0 to 1 in x and y and a 3 by 3 grid are given explicitly, so only the
                // point count can make the call fail.
                app->v6("GridData", {dir.file("two.dat"), 0, 1, 2, 0.0, 1.0, 0.0, 1.0, Missing,
                                     Missing, 3, 3, code, dir.file("o.grd")});
            },
            {"GridData"});
    }
    // Neither method may have created the output grid before failing.
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.grd")));
}

}  // namespace
}  // namespace orv::test
