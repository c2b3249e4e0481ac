// Multi-tooth files: counting, reading into the store, splitting, tooth counts and
// samples, and the exports of single teeth.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "csvview/core/batch.h"
#include "csvview/core/multitooth.h"
#include "platform/core/errors.h"
#include "shared/linereader.h"
#include "shared/stats.h"
#include "support/child_process.h"
#include "support/peak_memory.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One tooth's block: "name",p11 / p1..p10 / points / end line. Heights are whole
// numbers and quarters, so that no point line holds the digits 666 by chance.
struct ToothSpec {
    double p[12] = {0, 0.001, 0.002, 3, 5, 0.25, 0.5, 0.007, 0.008, 0.009, 0.01, 5000};
    int n = 24;               // n x n points at x, y = 1..n
    double top = 10;          // height at the centre
    bool endLine = true;
};
std::string Block(const ToothSpec& s) {
    std::ostringstream o;
    o << "\"tooth, simulated\"," << s.p[11] << "\r\n";
    for (int k = 1; k <= 10; ++k)
        o << s.p[k] << (k < 10 ? "," : "\r\n");
    // columns of points, y rising within a column, as the simulations write them
    for (int x = 1; x <= s.n; ++x)
        for (int y = 1; y <= s.n; ++y) {
            const double z = s.top - 0.25 * (std::abs(x - s.n / 2) + std::abs(y - s.n / 2));
            o << x << "," << y << "," << z << "\r\n";
        }
    if (s.endLine) o << "-999,-999,666\r\n";
    return o.str();
}

class MultiToothTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("orv-mt-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    std::string D() const { return dir.string() + "/"; }
    fs::path dir;
    RunFeedback quiet;
};

TEST_F(MultiToothTest, CountsTeethByTheirEndLines) {
    struct Case {
        const char* text;
        std::int64_t lines, teeth;
        std::vector<std::int64_t> ends;
    };
    const Case cases[] = {
        {"a\r\nb\r\n1,1,1\r\n", 3, 1, {4}},                  // one tooth without end line
        {"a\r\nb\r\n666\r\na\r\nb\r\n666\r\n", 6, 2, {3, 6}},  // last line an end line
        {"a\r\nb\r\n1,2,3\r\n2,2,1.6667\r\nc\r\n", 5, 2, {4, 6}},  // 666 inside a number
        {"a\nb\n666\n\n666 6666\nx", 6, 3, {3, 5, 7}},  // LF ends, an empty line, two hits
        {"a\rb\r666\ra\r\nb\r\n666", 6, 2, {3, 6}},    // lone CR ends mixed with CR LF
        {"a\r\nb\r\n666\r\n\r\n \r\n", 5, 1, {3}},      // blank lines after the last tooth
    };
    for (const Case& c : cases) {
        const ToothFileCount n = CountToothFile(Write("c.dat", c.text), quiet);
        EXPECT_EQ(n.lines, c.lines) << c.text;
        EXPECT_EQ(n.NoTeeth(), c.teeth) << c.text;
        EXPECT_EQ(n.endLine, c.ends) << c.text;
    }
}

// Files that hold no tooth, or no text, or one endless line, or more than the memory
// holds, or teeth without their parameter lines (a one-line file of another kind, an end
// line right after another): refused at once naming the file (by the count, or, for no
// tooth, by the read) (a file of NUL bytes was read as one tooth, a file of line ends as
// one tooth of millions of points, a plane formula file as one tooth, silently).
TEST_F(MultiToothTest, FilesWithoutTeethOrTextOrBeyondMemoryAreRefusedNamingThem) {
    const std::string hostile = std::string(ORV_TEST_DATA) + "/hostile/";
    const std::string longLine = Write("long.csv", "a\r\n" + std::string(3 << 20, '7'));
    const std::string empty = Write("empty.csv", "");
    const std::string fine = Write("fine.csv", "a,1\r\n1,2,3,4,5,6,7,8,9,10\r\n1,1,1\r\n666\r\n");
    const std::string seeds = std::string(ORV_TEST_DATA) + "/seeds/";
    const std::string formats = std::string(ORV_TEST_DATA) + "/formats/";
    const struct {
        std::string path, says;
        std::uint64_t available;
    } cases[] = {
        {hostile + "multitooth_nul_bytes.csv", "not a text file in a single-byte encoding", 0},
        {hostile + "multitooth_line_ends_only.csv", "holds no tooth", 0},
        {empty, "holds no tooth", 0},
        {longLine, "line 2 is longer than", 0},
        {fine, "of memory is free", 10},
        {seeds + "tooth_tl.txt", "the tooth beginning at line 1 lacks its two parameter lines", 0},
        {formats + "planeform.txt", "the tooth beginning at line 1 lacks its two parameter lines", 0},
    };
    for (const auto& c : cases) {
        try {
            const ToothFileCount n = CountToothFile(c.path, quiet, c.available);
            MultiToothStore store;
            MultiToothReadReport report;
            ReadMultiToothFile(c.path, n, GridSizeRule::Minimum, store, report, quiet);
            ADD_FAILURE() << "accepted " << c.path;
        } catch (const UserError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.path), std::string::npos) << m;
            EXPECT_NE(m.find(c.says), std::string::npos) << m;
        }
    }
    EXPECT_EQ(CountToothFile(fine, quiet, 1000000).NoTeeth(), 1);
}

// Under a memory limit set on the process, a file whose teeth's grids would not fit is
// refused naming it before the store is made (the check saw only the machine's memory).
// 3,000 teeth may take up to 44 MB; the limit leaves 15 MB.
TEST_F(MultiToothTest, UnderAMemoryLimitAReadIsRefusedNamingTheFile) {
    ToothSpec small;
    small.n = 3;
    std::string text;
    for (int t = 0; t < 3000; ++t)
        text += Block(small);
    const std::string path = Write("many.csv", text);
    const std::string fault = test::InChild([&]() -> std::string {
        std::string().swap(text);
        if (!test::LimitMemoryTo(15e6)) return "the limit cannot be set";
        try {
            const ToothFileCount n = CountToothFile(path, quiet);
            MultiToothStore store;
            MultiToothReadReport report;
            ReadMultiToothFile(path, n, GridSizeRule::Minimum, store, report, quiet);
            return "read under the limit";
        } catch (const UserError& e) {
            const std::string m = e.what();
            if (m.find(path) == std::string::npos || m.find("of memory is free") == std::string::npos)
                return "the message is \"" + m + "\"";
        }
        return {};
    });
    EXPECT_EQ(fault, "");
}

// The count goes through a file in chunks and keeps the lines of at most a million
// teeth: a file of end lines alone (each a tooth) takes no more memory when it is three
// times as long (the text was held whole, and every tooth's lines twice: a 64 MB file
// took 869 MB), and one of more teeth than the count keeps is refused by the read.
TEST_F(MultiToothTest, CountMemoryDoesNotGrowWithTheFile) {
    auto peakRise = [](const auto& run) {
        const double rise = test::PeakRise(run);
        EXPECT_GE(rise, 0) << "the peak of the resident memory cannot be reset";
        return rise;
    };
    std::string ends;
    for (int k = 0; k < (1 << 20); ++k)
        ends += "666\n";
    const std::string small = Write("ends1.csv", ends);  // a million teeth, 4 MB
    const std::string large = Write("ends3.csv", ends + ends + ends);
    ends = std::string();
    (void)peakRise([&] { (void)CountToothFile(small, quiet); });  // the threads started
    [[maybe_unused]] const double smallRise = peakRise([&] { (void)CountToothFile(small, quiet); });
    ToothFileCount count;
    [[maybe_unused]] const double largeRise = peakRise([&] { count = CountToothFile(large, quiet); });
    EXPECT_EQ(count.NoTeeth(), 3 << 20);
    EXPECT_EQ(count.endLine.size(), 1'000'000u);
#if !ORV_TEST_ASAN  // the sanitizer keeps what is freed for a while
    EXPECT_LT(largeRise, 1.25 * smallRise) << largeRise << " / " << smallRise;
#endif
    MultiToothStore store;
    MultiToothReadReport report;
    try {
        ReadMultiToothFile(large, count, GridSizeRule::Minimum, store, report, quiet);
        ADD_FAILURE() << "accepted";
    } catch (const UserError& e) {
        for (const std::string& part :
             {large, std::string("3145728 teeth, more than the 1000000"), std::string("Split")})
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

TEST_F(MultiToothTest, CountOfALargeFileMatchesTheLineReader) {
    // Over 8 MB, so that the text is counted in several pieces side by side; line ends
    // of all three kinds, end lines at irregular places.
    std::string text;
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (int i = 0; text.size() < (std::size_t{9} << 20); ++i)
        text += (i % 13 == 0 || i % 101 == 7 ? std::string("x,6666,y") : std::string("1.25,2,3")) +
                ends[(i / 3) % 3];
    const std::string path = Write("big.dat", text);
    std::vector<std::int64_t> want;
    std::int64_t lines = 0;
    ForEachFileLine(path, "test", [&](std::string_view line) {
        ++lines;
        if (line.find("666") != std::string_view::npos) want.push_back(lines);
    });
    const ToothFileCount n = CountToothFile(path, quiet);
    EXPECT_EQ(n.lines, lines);
    if (want.back() != lines) want.push_back(lines + 1);
    EXPECT_EQ(n.endLine, want);
}

TEST_F(MultiToothTest, ReadsGridsAndKeepsParameters) {
    ToothSpec a, b, c;
    b.top = 12;
    b.p[3] = 4;
    c.n = 1;  // one point: not gridded, parameters kept
    c.p[1] = 0.5;
    ToothSpec d;
    d.endLine = false;  // the last tooth ends with the file
    const std::string path = Write("m.dat", Block(a) + Block(b) + Block(c) + Block(d));
    const ToothFileCount n = CountToothFile(path, quiet);
    ASSERT_EQ(n.NoTeeth(), 4);
    MultiToothStore store;
    MultiToothReadReport report;
    ReadMultiToothFile(path, n, GridSizeRule::Default24, store, report, quiet);
    ASSERT_EQ(store.NoTeeth(), 4);
    const Tooth& t1 = store.teeth[0];
    EXPECT_TRUE(t1.gridded);
    EXPECT_EQ(t1.XLines(), 24);
    EXPECT_EQ(t1.YLines(), 24);
    EXPECT_EQ(t1.params[11], 5000);
    EXPECT_EQ(t1.params[1], 0.001);
    EXPECT_EQ(t1.params[10], 0.01);
    // heights negated and moved to a lowest of 0: the centre (10) becomes 0, the corner
    // (24, 24) at 10 - 0.25 * 24 the highest, 6
    EXPECT_EQ(t1.zMin, 0);
    EXPECT_EQ(t1.zMax, 6);
    EXPECT_EQ(t1.grid(12, 12).z, 0);
    EXPECT_EQ(t1.grid(1, 1).x, 1);
    EXPECT_EQ(t1.grid(24, 24).y, 24);
    EXPECT_EQ(store.teeth[1].params[3], 4);
    EXPECT_FALSE(store.teeth[2].gridded);
    EXPECT_EQ(store.teeth[2].params[1], 0.5);
    EXPECT_TRUE(store.teeth[3].gridded);
    EXPECT_EQ(store.AllTeethZMin, 0);
    EXPECT_EQ(store.AllTeethZMax, 6);
    EXPECT_EQ(report.noSpacing, 0);
    EXPECT_EQ(report.tooLarge, 0);
}

TEST_F(MultiToothTest, GridsThatDoNotFitAreRefusedAndCounted) {
    // "Minimum" adds an empty cell on every side: 24 x 24 points need 26 x 26 cells.
    ToothSpec big, small;
    small.n = 20;
    const std::string path = Write("m.dat", Block(big) + Block(small) + Block(big));
    const ToothFileCount n = CountToothFile(path, quiet);
    MultiToothStore store;
    MultiToothReadReport report;
    ReadMultiToothFile(path, n, GridSizeRule::Minimum, store, report, quiet);
    EXPECT_EQ(report.tooLarge, 2);
    EXPECT_FALSE(store.teeth[0].gridded);
    ASSERT_TRUE(store.teeth[1].gridded);
    EXPECT_EQ(store.teeth[1].XLines(), 22);
    EXPECT_EQ(store.teeth[1].grid(1, 1).z, kEmptyZ);
}

TEST_F(MultiToothTest, SpacingsAndFloorPlacement) {
    struct Case {
        std::vector<XYZPoint> pts;
        double xInt, yInt;
    };
    const Case cases[] = {
        // rows of x rising: x from the steps within a row, y from equal-x pairs only
        {{{1, 1, 0}, {2, 1, 0}, {1, 2, 0}, {1, 2.5, 0}}, 1, 0.5},
        // y falling: a negative step is never a spacing
        {{{1, 3, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}}, 1, kNoSpacing},
        // x falling: the least magnitude of the negative steps
        {{{3, 1, 0}, {2, 1, 0}, {1.5, 1, 0}, {1.5, 2, 0}}, 0.5, 1},
        // a zero step is none
        {{{1, 1, 0}, {1, 1, 0}}, kNoSpacing, kNoSpacing},
    };
    for (const Case& c : cases) {
        const CSVSpacing s = ToothSpacing(c.pts);
        EXPECT_EQ(s.XInt, c.xInt);
        EXPECT_EQ(s.YInt, c.yInt);
    }
    // Cells are placed by the floor of the position: x = 1.9 lands in column 1.
    std::vector<XYZPoint> pts = {{1.9, 1, 5}, {3, 1, 6}};
    CSVBounds b;
    CSVGridGeometry g;
    std::int64_t skipped = 0;
    const XYZMatrix m = GridOneTooth(pts, b, CSVSpacing{1, 1}, GridSizeRule::Default24, g, skipped);
    EXPECT_EQ(m(1, 1).z, 5);
    EXPECT_EQ(m(2, 1).z, kEmptyZ);
    EXPECT_EQ(m(3, 1).z, 6);
    // Beyond the 24 x 24 extent: left out and counted.
    pts.push_back({30, 1, 7});
    GridOneTooth(pts, b, CSVSpacing{1, 1}, GridSizeRule::Default24, g, skipped);
    EXPECT_EQ(skipped, 1);
}

TEST_F(MultiToothTest, MissingSpacingIsCountedPerRead) {
    // Teeth of one column of points: no x step, so no x spacing.
    std::string text;
    for (int t = 0; t < 3; ++t) {
        text += "\"a\",1\r\n1,2,3,4,5,6,7,8,9,10\r\n";
        for (int y = 1; y <= 5; ++y)
            text += "1," + std::to_string(y) + ",1\r\n";
        text += "666\r\n";
    }
    const std::string path = Write("m.dat", text);
    MultiToothStore store;
    MultiToothReadReport report;
    ReadMultiToothFile(path, CountToothFile(path, quiet), GridSizeRule::Default24, store, report,
                       quiet);
    EXPECT_EQ(report.noSpacing, 3);
}

TEST_F(MultiToothTest, BadLinesNameTheFileAndLine) {
    const std::string path = Write("m.dat", "\"a\",1\r\n1,2,3\r\n1,1,1\r\n2,1,x\r\n1,2,1\r\n2,2,1\r\n");
    MultiToothStore store;
    MultiToothReadReport report;
    try {
        ReadMultiToothFile(path, CountToothFile(path, quiet), GridSizeRule::Default24, store,
                           report, quiet);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("fewer than 11 parameters"), std::string::npos)
            << e.what();
    }
    const std::string bad = Write(
        "b.dat", "\"a\",1\r\n1,2,3,4,5,6,7,8,9,10\r\n1,1,1\r\n2,1,x\r\n1,2,1\r\n2,2,1\r\n");
    try {
        ReadMultiToothFile(bad, CountToothFile(bad, quiet), GridSizeRule::Default24, store, report,
                           quiet);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("line 4 of"), std::string::npos) << e.what();
    }
}

// A faulty tooth is set aside with its reason and stays in the store without a grid; the
// teeth around it are read, however the work was shared out among the threads. A file
// whose every tooth is bad is refused, nothing read.
TEST_F(MultiToothTest, FaultyTeethAreSetAsideAndTheOthersRead) {
    std::string text;
    ToothSpec s;
    s.n = 4;  // 19 lines a tooth: 2 parameter lines, 16 points, an end line
    for (int t = 1; t <= 2000; ++t) {
        std::string block = Block(s);
        if (t == 240 || t == 1760) block.replace(block.find("\r\n1,3,") + 6, 0, "x");
        text += block;
    }
    const std::string path = Write("m.dat", text);
    const ToothFileCount n = CountToothFile(path, quiet);
    for (int run = 0; run < 3; ++run) {
        MultiToothStore store;
        MultiToothReadReport report;
        ReadMultiToothFile(path, n, GridSizeRule::Default24, store, report, quiet);
        ASSERT_EQ(store.NoTeeth(), 2000);
        ASSERT_EQ(report.aside.size(), 2u);
        // tooth 240 begins at line 239 * 19 + 1; its third point is 4 lines later
        EXPECT_EQ(report.aside[0].file, "tooth 240");
        EXPECT_NE(report.aside[0].reason.find("line 4546 of"), std::string::npos);
        EXPECT_EQ(report.aside[1].file, "tooth 1760");
        int gridded = 0;
        for (const Tooth& t : store.teeth)
            gridded += t.gridded;
        EXPECT_EQ(gridded, 1998);
        EXPECT_FALSE(store.teeth[239].gridded);
        EXPECT_EQ(store.teeth[239].notRead, report.aside[0].reason);
        EXPECT_NE(ToothNoGridReason(store.teeth[239]).find("line 4546 of"), std::string::npos);
    }

    // An end line after the last one: the empty tooth it ends is set aside.
    const std::string twoEnds = Write("twoends.csv", Block(ToothSpec{}) + "666\r\n");
    MultiToothStore store;
    MultiToothReadReport report;
    ReadMultiToothFile(twoEnds, CountToothFile(twoEnds, quiet), GridSizeRule::Default24, store,
                       report, quiet);
    ASSERT_EQ(report.aside.size(), 1u);
    EXPECT_NE(report.aside[0].reason.find("line 580 lacks its two parameter lines"),
              std::string::npos);
    EXPECT_TRUE(store.teeth[0].gridded);

    // Every tooth bad: refused with the first one's reason.
    const std::string allBad = Write("bad.csv", "666\r\n666\r\n");
    try {
        ReadMultiToothFile(allBad, CountToothFile(allBad, quiet), GridSizeRule::Default24, store,
                           report, quiet);
        FAIL() << "read";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("line 1 lacks"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("nothing was read"), std::string::npos) << e.what();
    }
    EXPECT_EQ(store.NoTeeth(), 0);
}

TEST_F(MultiToothTest, StopKeepsTheTeethReadSoFar) {
    std::string text;
    ToothSpec s;
    s.n = 4;
    for (int t = 0; t < 2000; ++t) {
        s.p[11] = t + 1;  // each tooth told by its parameter 11
        text += Block(s);
    }
    const std::string path = Write("m.dat", text);
    const ToothFileCount n = CountToothFile(path, quiet);
    class StopAfterFirst : public Progress {
      public:
        void Report(std::int64_t done, std::int64_t) override {
            if (done > 0) Cancel();
        }
    } stop;
    MultiToothStore store;
    MultiToothReadReport report;
    EXPECT_THROW(ReadMultiToothFile(path, n, GridSizeRule::Default24, store, report, stop),
                 OperationCancelled);
    EXPECT_GT(store.NoTeeth(), 0);
    EXPECT_LT(store.NoTeeth(), 2000);
    // the first teeth of the file, without a gap, each read whole
    for (std::int64_t t = 0; t < store.NoTeeth(); ++t) {
        const Tooth& tooth = store.teeth[static_cast<std::size_t>(t)];
        ASSERT_EQ(tooth.params[11], static_cast<double>(t + 1));
        ASSERT_TRUE(tooth.gridded) << t;
        EXPECT_EQ(tooth.XLines(), 24);
    }
}

TEST_F(MultiToothTest, SplitCutsAtTheMaximumWithoutTheEndLine) {
    std::string text;
    for (int t = 1; t <= 5; ++t)
        text += "P" + std::to_string(t) + "\r\nq\r\n1,1,1\r\nend666\r\n";
    const std::string path = Write("many.dat", text);
    EXPECT_EQ(SplitToothFile(path, D(), "many", 2, quiet), 3);
    EXPECT_EQ(quiet.Written(),
              (std::vector<std::string>{D() + "many-1.csv", D() + "many-2.csv", D() + "many-3.csv"}));
    EXPECT_EQ(ReadAll(dir / "many-1.csv"),
              "P1\r\nq\r\n1,1,1\r\nend666\r\nP2\r\nq\r\n1,1,1\r\n");
    EXPECT_EQ(ReadAll(dir / "many-2.csv"),
              "P3\r\nq\r\n1,1,1\r\nend666\r\nP4\r\nq\r\n1,1,1\r\n");
    EXPECT_EQ(ReadAll(dir / "many-3.csv"), "P5\r\nq\r\n1,1,1\r\nend666\r\n");
    // each piece reads back with its teeth
    EXPECT_EQ(CountToothFile((dir / "many-1.csv").string(), quiet).NoTeeth(), 2);
    EXPECT_EQ(CountToothFile((dir / "many-3.csv").string(), quiet).NoTeeth(), 1);
}

// A piece that cannot be put in place is refused saying what stands under its name, and
// the pieces before it stay written.
TEST_F(MultiToothTest, SplitRefusesAPieceByWhatStandsUnderItsName) {
    std::string text;
    for (int t = 1; t <= 3; ++t)
        text += "P" + std::to_string(t) + "\r\nq\r\n1,1,1\r\nend666\r\n";
    const std::string path = Write("few.dat", text);
    ASSERT_EQ(::mkfifo((dir / "few-2.csv").c_str(), 0644), 0);
    RunFeedback feedback;
    try {
        SplitToothFile(path, D(), "few", 1, feedback);
        ADD_FAILURE() << "a named pipe under a piece's name was taken";
    } catch (const UserError& e) {
        const std::string said = e.what();
        EXPECT_NE(said.find(D() + "few-2.csv"), std::string::npos) << said;
        EXPECT_NE(said.find("named pipe"), std::string::npos) << said;
    }
    EXPECT_EQ(feedback.Written(), std::vector<std::string>{D() + "few-1.csv"});
    EXPECT_TRUE(fs::is_fifo(dir / "few-2.csv"));
}

// A split stopped half way (Esc) leaves no half-written piece under a final name.
TEST_F(MultiToothTest, SplitStoppedHalfWayLeavesNoPartialPiece) {
    std::string text = "P1\r\nq\r\n";
    for (int k = 0; k < 70000; ++k)
        text += "1,1,1\r\n";
    text += "end666\r\n";
    const std::string path = Write("long.dat", text);
    RunFeedback stop;
    stop.Cancel();
    EXPECT_THROW(SplitToothFile(path, D(), "long", 1, stop), OperationCancelled);
    EXPECT_TRUE(stop.Written().empty());
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename(), "long.dat");
}

TEST(MultiToothBrowse, RangeAndSliderTicks) {
    struct Case {
        double first, last;
        bool ok;
        std::int64_t from, to;
    };
    const Case cases[] = {
        {1, 10, true, 1, 10}, {3, 2, false, 0, 0},  {1, 11, false, 0, 0}, {2.3, 5, false, 0, 0},
        {2.5, 5, false, 0, 0}, {2.7, 5, true, 3, 5}, {3.5, 5, true, 4, 5}, {0, 3, false, 0, 0},
        {4, 4.4, true, 4, 4},
    };
    for (const Case& c : cases) {
        const BrowseRange r = BrowseRangeOf(c.first, c.last, 10);
        EXPECT_EQ(r.ok, c.ok) << c.first << ".." << c.last;
        if (c.ok) {
            EXPECT_EQ(r.first, c.from);
            EXPECT_EQ(r.last, c.to);
        }
    }
    const std::pair<std::int64_t, int> ticks[] = {{4, 1},     {31, 1},     {32, 10},  {316, 10},
                                                   {317, 100}, {3162, 100}, {3163, 1000}};
    for (auto [n, f] : ticks)
        EXPECT_EQ(SliderTickFrequency(n), f) << n;
}

TEST_F(MultiToothTest, ToothCountList) {
    const std::vector<std::string> names = DataSetFileNames();
    const std::vector<std::string> want = {
        "dentsim113.dat", "dentsim12.dat", "dentsim13.dat", "dentsim14.dat", "dentsim21.dat",
        "dentsim22.dat",  "dentsim23.dat", "dentsim24.dat", "dentsim31.dat", "dentsim32.dat",
        "dentsim34.dat",  "dentsim41.dat", "dentsim42.dat", "dentsim43.dat", "dentsim44.dat"};
    EXPECT_EQ(names, want);
    Write("a.dat", "x\r\ny\r\n1,1,1\r\n666\r\nx\r\ny\r\n");
    Write("b.dat", "x\r\n");
    EXPECT_EQ(CountTeethToList(D(), "a.dat", quiet).NoTeeth(), 2);
    EXPECT_EQ(CountTeethToList(D(), "b.dat", quiet).NoTeeth(), 1);
    EXPECT_EQ(ReadAll(dir / "ToothCount.csv"), "\"a.dat\",6,2\r\n\"b.dat\",1,1\r\n");
    const std::vector<ToothCountRecord> r = ReadToothCountList((dir / "ToothCount.csv").string());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].name, "a.dat");
    EXPECT_EQ(r[0].teeth, 2);
}

TEST_F(MultiToothTest, SampleOfEveryToothAndRefusals) {
    // Two files of 3 and 2 teeth; a sample of all 5 takes every tooth once, in file order.
    std::string a, b;
    for (int t = 1; t <= 3; ++t)
        a += "A" + std::to_string(t) + "\r\nq\r\n1,1,1\r\n666\r\n";
    for (int t = 1; t <= 2; ++t)
        b += "B" + std::to_string(t) + "\r\nq\r\n666\r\n";
    Write("dentsim12.dat", a);
    Write("dentsim13.dat", b);
    Write("dentsim_e1000_ToothCount.csv", "\"dentsim12.dat\",12,3\r\n\"dentsim13.dat\",6,2\r\n");
    SeedRandom(1);
    const SampleResult r = ExtractToothSample(D(), 5, quiet);
    EXPECT_EQ(r.teeth, 5);
    EXPECT_FALSE(r.appended);
    EXPECT_EQ(ReadAll(dir / "dentsim_e5.csv"), a + b);
    EXPECT_EQ(ReadAll(dir / "dentsim_e5_pos.csv"),
              "\"dentsim12.dat\",1,1,1\r\n\"dentsim12.dat\",2,5,2\r\n\"dentsim12.dat\",3,9,3\r\n"
              "\"dentsim13.dat\",1,1,1\r\n\"dentsim13.dat\",2,4,2\r\n");
    // A second extract adds its sample after the first, in both files, and says so.
    const std::string positions = ReadAll(dir / "dentsim_e5_pos.csv");
    SeedRandom(2);
    EXPECT_TRUE(ExtractToothSample(D(), 5, quiet).appended);
    EXPECT_EQ(ReadAll(dir / "dentsim_e5.csv"), a + b + a + b);
    EXPECT_EQ(ReadAll(dir / "dentsim_e5_pos.csv"), positions + positions);
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir), fs::directory_iterator(),
                            [](const fs::directory_entry&) { return true; }),
              5);  // two inputs, the count list and the two outputs: no temporary left
    // More teeth than the list holds, or a size that is not whole: refused, nothing added.
    EXPECT_THROW(ExtractToothSample(D(), 6, quiet), UserError);
    EXPECT_THROW(ExtractToothSample(D(), 2.5, quiet), UserError);
    EXPECT_FALSE(fs::exists(dir / "dentsim_e6.csv"));
}

TEST_F(MultiToothTest, SampleIsWrittenWholeOrNotAtAll) {
    // The count list names a file that is missing, then a file with fewer teeth than
    // listed: either way no sample file appears and an earlier one stays as it was.
    std::string a;
    for (int t = 1; t <= 3; ++t)
        a += "A" + std::to_string(t) + "\r\nq\r\n1,1,1\r\n666\r\n";
    Write("dentsim12.dat", a);
    struct Case {
        const char* list;
        const char* named;
    };
    for (const Case& c :
         {Case{"\"dentsim12.dat\",12,3\r\n\"dentsim99.dat\",12,3\r\n", "dentsim99.dat"},
          Case{"\"dentsim12.dat\",20,5\r\n", "fewer teeth"}}) {
        SCOPED_TRACE(c.list);
        Write("dentsim_e1000_ToothCount.csv", c.list);
        Write("dentsim_e5.csv", "earlier\r\n");
        fs::remove(dir / "dentsim_e5_pos.csv");
        SeedRandom(3);
        try {
            ExtractToothSample(D(), 5, quiet);
            ADD_FAILURE() << "no refusal";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadAll(dir / "dentsim_e5.csv"), "earlier\r\n");
        EXPECT_FALSE(fs::exists(dir / "dentsim_e5_pos.csv"));
    }
    // The sample is found but the position list cannot take its part (a folder of its
    // name): the sample file is cut back, the earlier sample intact, no temporary left.
    Write("dentsim_e1000_ToothCount.csv", "\"dentsim12.dat\",12,3\r\n");
    fs::create_directory(dir / "dentsim_e3_pos.csv");
    Write("dentsim_e3.csv", "earlier\r\n");
    EXPECT_THROW(ExtractToothSample(D(), 3, quiet), UserError);
    EXPECT_EQ(ReadAll(dir / "dentsim_e3.csv"), "earlier\r\n");
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir), fs::directory_iterator(),
                            [](const fs::directory_entry&) { return true; }),
              5);  // the input, the count list, the earlier sample of 5, e3 and its folder
    // The last tooth without an end line counts as taken.
    Write("dentsim12.dat", a + "A4\r\nq\r\n1,1,1\r\n");
    Write("dentsim_e1000_ToothCount.csv", "\"dentsim12.dat\",15,4\r\n");
    EXPECT_EQ(ExtractToothSample(D(), 4, quiet).teeth, 4);
}

// The tooth count list and the sample files grow where they are. What cannot take a
// line (a named pipe in the list's or a sample file's place) is said naming it, before
// any file is counted or any tooth read, and never waited on: each step runs in a child
// with an alarm. A sample the disk has no room for in its second file is taken back from
// the first, so that both keep their earlier samples whole.
TEST_F(MultiToothTest, ListsAndSamplesThatCannotTakeTheirLinesSaySoAndNothingWaits) {
    std::string a;
    for (int t = 1; t <= 3; ++t)
        a += "A" + std::to_string(t) + "\r\nq\r\n1,1,1\r\n666\r\n";
    const std::string earlierPositions(4000, 'p');
    const auto sample = [](const std::string& d, RunFeedback& f, std::vector<std::string>&) {
        ExtractToothSample(d, 3, f);
    };
    const struct Case {
        const char* what;
        const char* blocked;  // made a named pipe
        long fileSizeLimit;   // 0: none; else room for the earlier positions and 10 bytes
        std::function<void(const std::string& d, RunFeedback&, std::vector<std::string>&)> step;
        const char* says;
    } cases[] = {
        {"counting a batch into a named pipe", "ToothCount.csv", 0,
         [](const std::string& d, RunFeedback& f, std::vector<std::string>& told) {
             CountTeethToList(d, {"dentsim12.dat", "dentsim12.dat"}, f,
                              [&](const std::string& name) { told.push_back(name); });
         },
         "cannot be replaced: it is a named pipe"},
        {"counting one file into a named pipe", "ToothCount.csv", 0,
         [](const std::string& d, RunFeedback& f, std::vector<std::string>&) {
             CountTeethToList(d, "dentsim12.dat", f);
         },
         "cannot be replaced: it is a named pipe"},
        {"a sample into a named pipe", "dentsim_e3.csv", 0, sample,
         "cannot be replaced: it is a named pipe"},
        {"positions into a named pipe", "dentsim_e3_pos.csv", 0, sample,
         "cannot be replaced: it is a named pipe"},
        {"positions on a full disk", nullptr, 1, sample, "There is no room left on the disk for "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("dentsim12.dat", a);
        Write("dentsim_e1000_ToothCount.csv", "\"dentsim12.dat\",12,3\r\n");
        const std::string blocked = c.blocked ? D() + c.blocked : D() + "dentsim_e3_pos.csv";
        if (c.blocked) {
            ASSERT_EQ(::mkfifo(blocked.c_str(), 0666), 0);
        } else {
            Write("dentsim_e3.csv", "earlier\r\n");
            Write("dentsim_e3_pos.csv", earlierPositions);
        }
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        const std::string said = test::InChild([&]() -> std::string {
            ::alarm(20);
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
            if (c.fileSizeLimit) {
                const auto room = static_cast<rlim_t>(earlierPositions.size() + 10);
                const rlimit limit{room, room};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
            }
            std::vector<std::string> told;
            try {
                c.step(D(), quiet, told);
                return "went through";
            } catch (const UserError& e) {
                return (told.empty() ? "" : "said after counting a file: ") + std::string(e.what());
            }
        });
        EXPECT_EQ(said.rfind(c.fileSizeLimit ? c.says : "The file " + blocked + " " + c.says, 0),
                  0u)
            << said;
        EXPECT_NE(said.find(blocked), std::string::npos) << said;
        std::vector<std::string> after;
        for (const auto& e : fs::directory_iterator(dir))
            after.push_back(e.path().filename().string());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, names) << "a file was made, or a temporary left";
        if (!c.blocked) {
            EXPECT_EQ(ReadAll(dir / "dentsim_e3.csv"), "earlier\r\n");
            EXPECT_EQ(ReadAll(dir / "dentsim_e3_pos.csv"), earlierPositions);
            EXPECT_NE(said.find("The sample files in " + D() + " are as they were before."),
                      std::string::npos)
                << said;
        }
    }
}

TEST_F(MultiToothTest, SampleDrawsDistinctTeethInFileOrder) {
    std::string a;
    for (int t = 1; t <= 40; ++t)
        a += "A" + std::to_string(t) + "\r\nq\r\n1,1,1\r\n666\r\n";
    Write("dentsim12.dat", a);
    Write("dentsim_e1000_ToothCount.csv", "\"dentsim12.dat\",160,40\r\n");
    SeedRandom(9);
    EXPECT_EQ(ExtractToothSample(D(), 7, quiet).teeth, 7);
    // 7 position lines: ranks 1..7, teeth distinct and rising, each at line 4 (t - 1) + 1,
    // and the sample holds their first lines in that order.
    std::istringstream pos(ReadAll(dir / "dentsim_e7_pos.csv"));
    const std::string sample = ReadAll(dir / "dentsim_e7.csv");
    std::string line;
    int rank = 0, lastTooth = 0;
    std::size_t at = 0;
    while (std::getline(pos, line)) {
        ++rank;
        int r = 0, l = 0, t = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "\"dentsim12.dat\",%d,%d,%d", &r, &l, &t), 3) << line;
        EXPECT_EQ(r, rank);
        EXPECT_GT(t, lastTooth);
        EXPECT_EQ(l, 4 * (t - 1) + 1);
        const std::string head = "A" + std::to_string(t) + "\r\n";
        EXPECT_EQ(sample.compare(at, head.size(), head), 0) << sample;
        at += head.size() + 15;  // "q", "1,1,1" and "666" with their line ends
        lastTooth = t;
    }
    EXPECT_EQ(rank, 7);
}

// Each draw follows a warm-up that reads the clock. With the clock reading fixed, the
// sample follows from the generator's state alone: the same seed takes the same teeth,
// in a fresh folder or a second time; a reading that warms up longer takes others.
TEST_F(MultiToothTest, SampleIsTheSameFromTheSameSeedAfterTheWarmUp) {
    std::string a, b;
    for (int t = 1; t <= 60; ++t)
        a += "A" + std::to_string(t) + "\r\nq\r\n1,1,1\r\n666\r\n";
    for (int t = 1; t <= 40; ++t)
        b += "B" + std::to_string(t) + "\r\nq\r\n666\r\n";
    auto sample = [&](const std::string& folder, std::uint64_t seed, WarmUpClock clock) {
        const fs::path d = dir / folder;
        fs::create_directories(d);
        std::ofstream(d / "dentsim12.dat", std::ios::binary) << a;
        std::ofstream(d / "dentsim13.dat", std::ios::binary) << b;
        std::ofstream(d / "dentsim_e1000_ToothCount.csv", std::ios::binary)
            << "\"dentsim12.dat\",240,60\r\n\"dentsim13.dat\",120,40\r\n";
        SeedRandom(seed);
        EXPECT_EQ(ExtractToothSample(d.string() + "/", 10, quiet, clock).teeth, 10);
        return ReadAll(d / "dentsim_e10_pos.csv") + ReadAll(d / "dentsim_e10.csv");
    };
    const WarmUpClock late{31, 59, 58}, early{1, 1, 1};  // up to 999 draws, and none
    const std::string first = sample("one", 7, late);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 10 + 6 * 4 + 4 * 3);  // 6 of A, 4 of B
    EXPECT_EQ(sample("two", 7, late), first);
    SeedRandom(7);
    WarmUpRandom();  // whatever the clock said before the sample, the seed restarts it
    EXPECT_EQ(sample("three", 7, late), first);
    EXPECT_NE(sample("four", 7, early), first);
    EXPECT_NE(sample("five", 8, late), first);
}

TEST(ToothExport, FileNameCodes) {
    // Codes 4, 5 and 6 of two characters and code 11 of one get a "0" appended; no 0
    // stands before the point of a value below 1.
    Tooth t;
    const double p[12] = {0, 0.00123, 0.5, 3, 5, 0.25, 0.5, 0.007, 0.008, 0.009, 0.01, 5000};
    for (int k = 1; k <= 11; ++k)
        t.params[k] = p[k];
    EXPECT_EQ(ToothFileName(t), "P123_50000_30_.50_250_500_7_8_9_10_50");
    t.params[11] = 500;
    t.params[4] = 100;
    EXPECT_EQ(ToothFileName(t), "P123_50000_30_100_250_500_7_8_9_10_.5");
}

TEST_F(MultiToothTest, ToothExportsCsvBitmapVrml) {
    Tooth t;
    t.grid = XYZMatrix(3, 2);
    const double z[2][3] = {{0, 1, 2}, {3, kEmptyZ, 4}};
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            t.grid(c, r) = XYZPoint{static_cast<double>(c), static_cast<double>(r), z[r - 1][c - 1]};
    t.zMin = 0;
    t.zMax = 4;
    t.gridded = true;
    const std::string csv = (dir / "t.csv").string();
    WriteToothCSV(csv, t);
    EXPECT_EQ(ReadAll(csv), "1,1,0\r\n2,1,1\r\n3,1,2\r\n1,2,3\r\n2,2,9999\r\n3,2,4\r\n");
    // top row first: row 2 (191, empty 0, 255), then row 1 (0, 64, 128)
    EXPECT_EQ(ToothGreyLevels(t), (std::vector<std::uint8_t>{191, 0, 255, 0, 64, 128}));
    Tooth flat = t;
    flat.zMax = flat.zMin;
    EXPECT_EQ(ToothGreyLevels(flat), std::vector<std::uint8_t>(6, 0));
    const std::string w = ToothVrmlText(t, "/x/P1.wrl");
    EXPECT_EQ(w.substr(0, w.find("NavigationInfo")), "#VRML V2.0 utf8\r\n# VRML of /x/P1.wrl\r\n\r\n");
    EXPECT_NE(w.find("  position  1  10  .5\r\n"), std::string::npos) << w;
    EXPECT_NE(w.find("  orientation 0 0.707 0.707 3.141 }\r\n"), std::string::npos);
    EXPECT_NE(w.find("   scale 1 1 1\r\n"), std::string::npos);
    EXPECT_NE(w.find("            xDimension  3 \r\n            zDimension  2 \r\n"
                     "            xSpacing 1\r\n            zSpacing 1\r\n"),
              std::string::npos);
    // heights from the last column to the first; the empty cell at zMin, not 9999
    EXPECT_NE(w.find("height [\r\n 2  1  0 \r\n 4  0  3 \r\n] } } ] }\r\n"), std::string::npos) << w;
}

TEST_F(MultiToothTest, BatchTakesOnlyTheDatFiles) {
    Write("b.dat", "1,1,1\r\n");
    Write("a.DAT", "1,1,1\r\n");
    Write("c.dat", "1,1,1\r\n");
    Write("d.csv", "1,1,1\r\n");
    Write("e.txt", "1,1,1\r\n");
    Write("f.data", "1,1,1\r\n");
    fs::create_directories(dir / "g.dat");
    EXPECT_EQ(BatchFileNames(dir.string()), (std::vector<std::string>{"a.DAT", "b.dat", "c.dat"}));
    EXPECT_THROW(BatchFileNames((dir / "none").string()), UserError);
}

}  // namespace
}  // namespace orv
