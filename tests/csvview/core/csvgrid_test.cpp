// The point-list reader and the gridding of the CSV viewer, without the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "csvview/core/csvgrid.h"
#include "plain_read.h"
#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "shared/numtext.h"
#include "support/child_process.h"
#include "support/peak_memory.h"
#include "support/tempdir.h"

namespace orv {
namespace {

std::string SquareList(int n, double step, double x0 = 1, double y0 = 1) {
    std::ostringstream out;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            out << x0 + i * step << "," << y0 + j * step << "," << 100 + i + 0.5 * j << "\r\n";
    return out.str();
}

TEST(CSVGridRead, DefaultAndMinimumExtentOfA24By24List) {
    test::TempDir dir;
    dir.write("t.csv", SquareList(24, 1));
    const CSVReadResult def = ReadCSVGrid(dir.file("t.csv"), false, GridSizeRule::Default24);
    ASSERT_EQ(def.Grid.nx, 24);
    ASSERT_EQ(def.Grid.ny, 24);
    EXPECT_EQ(def.SkippedPoints, 0);
    for (int j = 1; j <= 24; ++j)
        for (int i = 1; i <= 24; ++i) {
            EXPECT_EQ(def.Grid(i, j).x, i);
            EXPECT_EQ(def.Grid(i, j).y, j);
            EXPECT_DOUBLE_EQ(def.Grid(i, j).z, 100 + (i - 1) + 0.5 * (j - 1));
        }

    const CSVReadResult min = ReadCSVGrid(dir.file("t.csv"), false, GridSizeRule::Minimum);
    ASSERT_EQ(min.Grid.nx, 26);
    ASSERT_EQ(min.Grid.ny, 26);
    EXPECT_EQ(min.Geometry.GridXStart, 0);
    EXPECT_EQ(min.Geometry.GridYEnd, 25);
    for (int k = 1; k <= 26; ++k) {
        EXPECT_EQ(min.Grid(k, 1).z, kEmptyZ);
        EXPECT_EQ(min.Grid(k, 26).z, kEmptyZ);
        EXPECT_EQ(min.Grid(1, k).z, kEmptyZ);
        EXPECT_EQ(min.Grid(26, k).z, kEmptyZ);
    }
    // An empty cell carries its own grid position.
    EXPECT_EQ(min.Grid(26, 1).x, 25);
    EXPECT_EQ(min.Grid(26, 1).y, 0);
    EXPECT_EQ(min.Grid(2, 2).x, 1);
    EXPECT_EQ(min.Grid(2, 2).z, 100);

    // "Other" before any rule was chosen sizes by the minimum rule.
    const CSVReadResult other = ReadCSVGrid(dir.file("t.csv"), false, GridSizeRule::Unset);
    EXPECT_EQ(other.Rule, GridSizeRule::Minimum);
    EXPECT_EQ(other.Grid.nx, 26);
}

TEST(CSVGridRead, SpacingIsTheLeastStepBetweenConsecutivePoints) {
    struct Case {
        std::vector<XYZPoint> pts;
        double xint, yint;
    } cases[] = {
        {{{0, 0, 1}, {0.5, 0, 1}, {1.0, 0, 1}, {1.25, 0.1, 1}}, 0.25, 0.1},
        // A step back counts by its size; repeats (step 0) are passed over.
        {{{2, 5, 1}, {2, 5, 1}, {1, 3, 1}, {3, 4, 1}}, 1, 1},
        // Steps below a millionth do not count as a spacing.
        {{{1, 1, 1}, {1.0000001, 2, 1}, {1.5, 2.5, 1}}, 0.4999999, 0.5},
        // A step is compared with the spacing at 6 decimals: 0.02500045 reads 0.025, less
        // than 0.0250004, so it replaces it although it is a little longer.
        {{{0, 0, 1}, {0.0250004, 0, 1}, {0.05000085, 0.5, 1}}, 0.02500045, 0.5},
    };
    test::TempDir dir;
    auto spacingOf = [&](const std::vector<XYZPoint>& pts) {
        dir.write("s.csv", test::PointListText(pts));
        return ReadCSVGrid(dir.file("s.csv"), false, GridSizeRule::Minimum).Spacing;
    };
    for (const auto& c : cases) {
        const CSVSpacing s = spacingOf(c.pts);
        EXPECT_NEAR(s.XInt, c.xint, 1e-12);
        EXPECT_NEAR(s.YInt, c.yint, 1e-12);
        EXPECT_TRUE(s.Found());
    }
    const CSVSpacing none = spacingOf({{3, 1, 1}, {3, 2, 1}});
    EXPECT_FALSE(none.Found());
    EXPECT_EQ(none.XInt, kNoSpacing);
    EXPECT_EQ(none.YInt, 1);
}

TEST(CSVGridRead, NoSpacingGoesOnWithThreeLinesUnderTheMinimumRule) {
    test::TempDir dir;
    dir.write("one.csv", "5,7,1\n");
    const CSVReadResult r = ReadCSVGrid(dir.file("one.csv"), false, GridSizeRule::Minimum);
    EXPECT_FALSE(r.Spacing.Found());
    EXPECT_EQ(r.Grid.nx, 3);
    EXPECT_EQ(r.Grid.ny, 3);
    EXPECT_EQ(r.Grid(2, 2).z, 1);
}

TEST(CSVGridRead, PlacementRoundsHalvesToEvenAndLaterPointsWin) {
    // The fixed extent starts at 1; the first two points set both spacings to 1, and no
    // later step is shorter.
    test::TempDir dir;
    dir.write("p.csv", test::PointListText({
                           {1, 1, 9},
                           {2, 2, 9},
                           {10.4, 3, 3},  // column 10, row 3
                           {3.5, 1, 1},   // 2.5 steps from the start -> column 3
                           {10.1, 3, 4},  // the same cell as 10.4: replaces it
                           {4.5, 1, 2},   // 3.5 steps -> column 5
                       }));
    const CSVReadResult r = ReadCSVGrid(dir.file("p.csv"), false, GridSizeRule::Default24);
    ASSERT_EQ(r.Spacing.XInt, 1);
    ASSERT_EQ(r.Spacing.YInt, 1);
    const XYZMatrix& m = r.Grid;
    EXPECT_EQ(r.SkippedPoints, 0);
    EXPECT_EQ(m(3, 1).z, 1);
    EXPECT_EQ(m(5, 1).z, 2);
    EXPECT_EQ(m(4, 1).z, kEmptyZ);
    EXPECT_EQ(m(10, 3).z, 4);
    EXPECT_EQ(m(10, 3).x, 10.1);  // the cell keeps the point's own x and y
}

TEST(CSVGridRead, ZeroPointIsEmptyAndOutsidePointsAreCounted) {
    test::TempDir dir;
    // Under the fixed 24 x 24 extent, (0, 0, 0) falls outside; (1, 1, 0) is a real
    // height of 0; points at 30 and -3 have no cell.
    dir.write("z.csv", "1,1,0\n2,1,5\n0,0,0\n30,2,1\n-3,1,1\n");
    const CSVReadResult r = ReadCSVGrid(dir.file("z.csv"), false, GridSizeRule::Default24);
    EXPECT_EQ(r.SkippedPoints, 3);
    EXPECT_EQ(r.Grid(1, 1).z, 0);
    EXPECT_EQ(r.Grid(2, 1).z, 5);

    // A cell whose only point is (0, 0, 0) is empty under the minimum rule too.
    dir.write("z2.csv", "0,0,0\n1,0,2\n0,1,3\n");
    const CSVReadResult m = ReadCSVGrid(dir.file("z2.csv"), false, GridSizeRule::Minimum);
    ASSERT_EQ(m.Grid.nx, 4);
    EXPECT_EQ(m.Grid(2, 2).z, kEmptyZ);
    EXPECT_EQ(m.Grid(2, 2).x, 0);
    EXPECT_EQ(m.Grid(2, 2).y, 0);
    EXPECT_EQ(m.Grid(3, 2).z, 2);
}

// The read goes through long lists many lines at a time; it must give bit for bit what
// weighing one step and placing one point at a time in file order gives. The list mixes
// scan order with jumps back, steps that undercut the spacing only late in the list and
// only at 6 decimals, revisited cells and (0, 0, 0) points.
TEST(CSVGridRead, LongListsGiveWhatOnePointAtATimeGives) {
    std::vector<XYZPoint> pts;
    std::uint64_t seed = 12345;
    auto next = [&] {  // a small fixed random sequence
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (int j = 0; j < 300; ++j)
        for (int i = 0; i < 300; ++i)
            pts.push_back({i * 0.05 + (j > 200 ? 0.0000004 : 0), j * 0.05, 1 + next()});
    // Late in the list: a step that undercuts 0.05 only at 6 decimals, then a shorter one.
    pts.push_back({3.0, 3.0, 7});
    pts.push_back({3.05000045, 3.0, 8});
    pts.push_back({4.0, 3.0, 9});
    pts.push_back({4.0499996, 3.0000001, 10});
    pts.push_back({4.1, 3.0, 11});  // a y step of 1e-7 is passed over
    // Jumps back over the whole grid, off the scan's lattice by quarter steps (finer
    // offsets would make a spacing too fine for a grid).
    for (int k = 0; k < 40000; ++k) {
        const double x =
            std::floor(next() * 300) * 0.05 + std::round((next() - 0.5) * 4) * 0.0125;
        const double y = std::floor(next() * 300) * 0.05;
        pts.push_back(k % 97 == 0 ? XYZPoint{0, 0, 0} : XYZPoint{x, y, 2 + next()});
    }
    EXPECT_LT(test::PlainSpacing(pts).XInt, 0.05);  // the jumps did change it

    test::TempDir dir;
    // Returns the points left outside the grid.
    auto sameRead = [&](const std::vector<XYZPoint>& list, GridSizeRule rule) {
        dir.write("long.csv", test::PointListText(list));
        const CSVReadResult r = ReadCSVGrid(dir.file("long.csv"), false, rule);
        const CSVSpacing s = test::PlainSpacing(list);
        EXPECT_EQ(r.Spacing.XInt, s.XInt);
        EXPECT_EQ(r.Spacing.YInt, s.YInt);
        std::int64_t outside = 0;
        const XYZMatrix plain = test::PlainGrid(list, r.Spacing, r.Geometry, &outside);
        EXPECT_EQ(r.SkippedPoints, outside);
        EXPECT_EQ(r.Grid.nx, plain.nx);
        EXPECT_EQ(r.Grid.ny, plain.ny);
        if (r.Grid.nx != plain.nx || r.Grid.ny != plain.ny) return outside;
        int differ = 0;
        for (int row = 1; row <= plain.ny; ++row)
            for (int c = 1; c <= plain.nx; ++c) {
                const XYZPoint& cell = r.Grid(c, row);
                const XYZPoint& want = plain(c, row);
                if (std::memcmp(&cell, &want, sizeof want) != 0 && ++differ <= 3)
                    ADD_FAILURE() << "cell " << c << ", " << row << ": z " << cell.z
                                  << " instead of " << want.z;
            }
        EXPECT_EQ(differ, 0);
        return outside;
    };
    // The whole list, and its scan-ordered start alone, with a point that replaces the
    // one before it in its cell (a step too short to count) and a (0, 0, 0) point; under
    // the fixed extent some points fall outside.
    std::vector<XYZPoint> scan(pts.begin(), pts.begin() + 90000);
    scan[50000] = {scan[49999].x + 0.0000004, scan[49999].y, 5};
    scan[3] = {0, 0, 0};  // in the cell of the first point: it becomes empty
    for (const auto* list : {&pts, &scan}) {
        EXPECT_EQ(sameRead(*list, GridSizeRule::Minimum), 0);
        EXPECT_GT(sameRead(*list, GridSizeRule::Default24), 0);
    }
}

TEST(CSVGridBounds, BlanksTinyNegativesAndOriginalModelFile) {
    struct Case {
        const char* name;
        std::vector<double> z;
        bool orig;
        std::vector<double> zAfter;
        double zmin, zmax;
    } cases[] = {
        {"blank becomes the lowest height", {3, 1.70141e38, 2}, false, {3, 2, 2}, 2, 3},
        {"tiny negative does not lower the minimum",
         {3, -0.00005, 2},
         false,
         {3, -0.00005, 2},
         2,
         3},
        {"-0.0001 itself does", {3, -0.0001, 2}, false, {3, -0.0001, 2}, -0.0001, 3},
        {"original model file", {5, 7, 9}, true, {4, 2, 0}, 0, 4},
        // One blank must not turn every height into about 1.7e38.
        {"original model file with a blank", {5, 1.70141e38, 9}, true, {4, 0, 0}, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<XYZPoint> pts;
        for (std::size_t i = 0; i < c.z.size(); ++i)
            pts.push_back({static_cast<double>(i), 2.0 * i, c.z[i]});
        const CSVBounds b = FindCSVBounds(pts, c.orig);
        for (std::size_t i = 0; i < c.z.size(); ++i)
            EXPECT_DOUBLE_EQ(pts[i].z, c.zAfter[i]);
        EXPECT_DOUBLE_EQ(b.ZMin, c.zmin);
        EXPECT_DOUBLE_EQ(b.ZMax, c.zmax);
        EXPECT_EQ(b.XMin, 0);
        EXPECT_EQ(b.XMax, static_cast<double>(c.z.size() - 1));
        EXPECT_EQ(b.YMax, 2.0 * (c.z.size() - 1));
    }
    // Coordinates beyond the start values keep them.
    std::vector<XYZPoint> far = {{200000, 1, 1}, {300000, 2, 1}};
    const CSVBounds fb = FindCSVBounds(far, false);
    EXPECT_EQ(fb.XMin, 100000);
    EXPECT_EQ(fb.XMax, 300000);
}

TEST(CSVGridRead, AcceptsTheUsualSeparatorsAndLineEnds) {
    test::TempDir dir;
    const char* texts[] = {
        "1,1,2\r\n2,1,3\r\n1,2,4\r\n2,2,5\r\n",
        "1 1 2\n2\t1\t3\n1, 2, 4\n\n2,2,5",  // blanks, tabs, an empty line, no last end
        ("\xEF\xBB\xBF"
         "1,1,2,2,1,3\n1,2,4\n2,\n2,5\n"),     // a point over a line end
        "+1,1,2E0\r2,1,.3e1\r1,2,4\r2,2,5\r",  // CR alone, exponents
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        dir.write("p.txt", t);
        const std::vector<XYZPoint> p = ReadPointList(dir.file("p.txt"));
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(p[1].x, 2);
        EXPECT_EQ(p[1].z, 3);
        EXPECT_EQ(p[3].z, 5);
    }
}

TEST(CSVGridRead, BadInputNamesTheFileAndTheLine) {
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        std::vector<std::string> expect;
    } cases[] = {
        {"missing.csv", nullptr, {"missing.csv", "no such file"}},
        {"empty.csv", "", {"empty.csv", "no numbers"}},
        {"blank.csv", "\r\n  \r\n", {"blank.csv", "no numbers"}},
        {"header.csv", "x,y,z\n1,2,3\n", {"header.csv", "line 1", "\"x\""}},
        {"word.csv", "1,2,3\n4,5,6\n7,8,abc\n", {"word.csv", "line 3", "\"abc\""}},
        {"comma.csv", "1,2,3\n4;5;6\n", {"comma.csv", "line 2", "not a number"}},
        {"short.csv", "1,2,3\n4,5\n", {"short.csv", "line 2", "2 numbers"}},
        {"long.csv", "1,2,3\n4,5,6,7\n8,9,10\n", {"long.csv", "line 2", "4 numbers"}},
        // Four columns on every line: 12 numbers would pass for 4 points.
        {"four.csv", "1,2,3,4\n5,6,7,8\n9,10,11,12\n", {"four.csv", "line 1", "4 numbers"}},
        {"folder.csv", nullptr, {"folder.csv", "is a folder"}},
    };
    // A folder under a point list's name cannot be read either.
    std::filesystem::create_directory(dir.path() / "folder.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content) dir.write(c.name, c.content);
        try {
            ReadCSVGrid(dir.file(c.name), false, GridSizeRule::Minimum);
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            for (const auto& part : c.expect)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

// A UTF-16 point list was refused at its first field, shown with its NUL bytes and cut
// mid-quote; it is told for what it is.
TEST(CSVGridRead, AUtf16FileIsToldItIsNoSingleByteText) {
    const std::string path = std::string(ORV_TEST_DATA) + "/hostile/points_utf16.csv";
    try {
        ReadCSVGrid(path, false, GridSizeRule::Minimum);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(path), std::string::npos) << m;
        EXPECT_NE(m.find("not a text file in a single-byte encoding (UTF-16?)"), std::string::npos)
            << m;
        EXPECT_EQ(m.find('\0'), std::string::npos);
    }
}

// A device under a point list's name (/dev/zero never ends) is refused naming it.
TEST(CSVGridRead, ADeviceIsRefusedNamingIt) {
    try {
        ReadCSVGrid("/dev/zero", false, GridSizeRule::Minimum);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/zero"), std::string::npos) << e.what();
    }
}

// A file of several megabytes is parsed in pieces, many at a time; what it gives must not
// depend on where the pieces are cut: points running over line ends, lone CR line ends,
// and the line a fault is reported on.
TEST(CSVGridRead, LargeFilesReadAsOneText) {
    test::TempDir dir;
    constexpr int kPoints = 200'000;  // about 4 MB
    // Point i is (i, i + 0.5, -i); every seventh point is split over two lines.
    auto text = [&](const char* end) {
        std::string t;
        for (int i = 0; i < kPoints; ++i) {
            const std::string x = std::to_string(i), y = std::to_string(i) + ".5";
            const std::string z = std::to_string(-i);
            t += i % 7 == 3 ? x + "," + y + end + z + end : x + "," + y + "," + z + end;
        }
        return t;
    };
    for (const char* end : {"\r\n", "\r", "\n"}) {
        dir.write("big.csv", text(end));
        const std::vector<XYZPoint> p = ReadPointList(dir.file("big.csv"));
        ASSERT_EQ(p.size(), static_cast<std::size_t>(kPoints));
        int wrong = 0;
        for (int i = 0; i < kPoints; ++i)
            wrong += p[i].x != i || p[i].y != i + 0.5 || p[i].z != -i;
        EXPECT_EQ(wrong, 0) << "line end " << (end[0] == '\r' ? "CR" : "LF") << end[1];
    }

    // Faults deep in the file name their own line: line numbers run on over the pieces.
    std::string lines;
    for (int i = 0; i < kPoints; ++i)
        lines += std::to_string(i) + ",1,2\r\n";
    struct Case {
        int line;
        std::string content;
        std::string expect;
    } cases[] = {
        {150'001, "1,2,x7", "\"x7\" is not a number"},
        {170'001, "1,2", "2 numbers"},
    };
    for (const Case& c : cases) {
        std::string t = lines;
        std::size_t at = 0;
        for (int l = 1; l < c.line; ++l)
            at = t.find("\r\n", at) + 2;
        t.replace(at, t.find("\r\n", at) - at, c.content);
        dir.write("bad.csv", t);
        try {
            ReadPointList(dir.file("bad.csv"));
            ADD_FAILURE() << "no error for line " << c.line;
        } catch (const UserError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("line " + std::to_string(c.line) + ":"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expect), std::string::npos) << what;
        }
    }
}

// The reader reports as it goes and stops when asked to.
TEST(CSVGridRead, ReportsProgressAndStopsWhenAsked) {
    test::TempDir dir;
    std::string t;
    for (int i = 0; i < 300'000; ++i)
        t += std::to_string(i % 500) + "," + std::to_string(i / 500) + ",2\n";
    dir.write("p.csv", t);
    struct Recorder : Progress {
        std::vector<double> fractions;
        void Report(std::int64_t done, std::int64_t total) override {
            fractions.push_back(static_cast<double>(done) / total);
        }
    } seen;
    const CSVReadResult r = ReadCSVGrid(dir.file("p.csv"), false, GridSizeRule::Minimum, seen, 0);
    EXPECT_EQ(r.PointCount, 300'000u);
    ASSERT_GE(seen.fractions.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.fractions.begin(), seen.fractions.end()));
    EXPECT_EQ(seen.fractions.back(), 1.0);

    struct StopAtOnce : Progress {
        StopAtOnce() { Cancel(); }
    } stop;
    EXPECT_THROW(ReadCSVGrid(dir.file("p.csv"), false, GridSizeRule::Minimum, stop, 0),
                 OperationCancelled);
}

TEST(CSVGridRead, TooManyColumnsIsRefusedAsSoonAsTheBoundsAreKnown) {
    test::TempDir dir;
    dir.write("big.csv", "0,0,1\n0.001,0,1\n40,1,1\n");  // 40003 columns
    try {
        ReadCSVGrid(dir.file("big.csv"), false, GridSizeRule::Minimum);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        for (const char* part : {"big.csv", "40003 columns", "32767"})
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

// The cell limit follows the memory free and what the read and the viewer really take:
// ordinary scans of 2000 x 2000 and 2100 x 2100 points (spacing 0.025, plus the empty
// border of "Minimum") load into the viewer on a machine with under a gigabyte free, and
// are read alone (the grid, a byte a cell, the text in blocks) with much less; the same
// grid with too little memory free is refused, saying why.
TEST(CSVGridRead, CellLimitFollowsTheMemoryFree) {
    constexpr std::uint64_t MB = 1'000'000;
    struct Case {
        int points;                        // points per side
        std::uint64_t free;                // bytes
        double kept;                       // bytes a cell beside the grid
        std::vector<std::string> refusal;  // empty: accepted
    } cases[] = {
        {2000, 4000 * MB, kViewerBytesPerCell, {}},
        {2100, 800 * MB, kViewerBytesPerCell, {}},
        {2100,
         500 * MB,
         kViewerBytesPerCell,
         {"scan.csv", "2102 columns by 2102 rows", "4418404 cells",
          "keeping the viewer's copies and views of it takes about 6", "MB in all",
          "500 MB of memory is free"}},
        {2100, 500 * MB, 0, {}},
        {2100, 150 * MB, 0, {}},
        {2100,
         100 * MB,
         0,
         {"scan.csv", "4418404 cells", "Reading it takes about 11", "100 MB of memory is free"}},
        {2100, 0, kViewerBytesPerCell, {}},  // memory not known: a fixed limit that still takes the scan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.free / MB) + " MB, " +
                     std::to_string(c.kept) + " bytes a cell kept");
        CSVBounds b;
        b.XMin = b.YMin = 0;
        b.XMax = b.YMax = (c.points - 1) * 0.025;
        CSVSpacing sp;
        sp.XInt = sp.YInt = 0.025;
        try {
            const CSVGridGeometry g =
                GridGeometry(b, sp, GridSizeRule::Minimum, "scan.csv", c.free, c.kept);
            EXPECT_TRUE(c.refusal.empty());
            EXPECT_EQ(g.ReadXLines, c.points + 2);
            EXPECT_EQ(g.ReadYLines, c.points + 2);
        } catch (const UserError& e) {
            EXPECT_FALSE(c.refusal.empty()) << e.what();
            for (const std::string& part : c.refusal)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
    EXPECT_GT(MaxGridCellsFor(4000 * MB, kViewerBytesPerCell), 2102 * 2102);

    // A file whose grid is too large for the memory free is refused before the grid is made.
    test::TempDir dir;
    std::string text;
    for (int i = 0; i < 50'000; ++i)
        text += std::to_string(i % 250) + "," + std::to_string(i / 250) + ",1.5\r\n";
    dir.write("scan.csv", text);  // about 0.6 MB
    try {
        Progress quiet;
        ReadCSVGrid(dir.file("scan.csv"), false, GridSizeRule::Minimum, quiet, 1 * MB);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        for (const char* part : {"scan.csv", "1 MB of memory is free", "nothing was read"})
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    Progress enough;
    EXPECT_EQ(ReadCSVGrid(dir.file("scan.csv"), false, GridSizeRule::Minimum, enough, 100 * MB)
                  .PointCount,
              50'000u);
    EXPECT_LT(MaxGridCellsFor(500 * MB, kViewerBytesPerCell), 2102 * 2102);
    EXPECT_LT(MaxGridCellsFor(100 * MB), 2102 * 2102);

    // Small whole numbers: two bytes of text to a number. A list of their points takes
    // about four and a half times the file's size (eight bytes a number, and the text
    // in blocks): three times its size free is too little, five is enough. Read into
    // the grid they take no more than the grid and the text in blocks (here one), never
    // the points whole.
    std::string ints;
    for (int i = 0; i < 30'000; ++i)
        ints += std::to_string(i % 10) + "," + std::to_string(i / 3000) + ",1\r\n";
    dir.write("ints.csv", ints);
    const auto size = static_cast<std::uint64_t>(ints.size());
    EXPECT_EQ(PointListReadBytes(static_cast<double>(size), 90'000),
              static_cast<double>(size) + 90'000 * 8.0);
    try {
        Progress quiet;
        ReadPointList(dir.file("ints.csv"), quiet, 3 * size);
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        for (const char* part : {"ints.csv", "reading it takes about 1 MB", "nothing was read"})
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadPointList(dir.file("ints.csv"), enough, 5 * size).size(), 30'000u);
    EXPECT_EQ(ReadCSVGrid(dir.file("ints.csv"), false, GridSizeRule::Minimum, enough, 2 * size)
                  .PointCount,
              30'000u);
}

// Under a memory limit set on the process (a shell's ulimit -v) a read is refused by its
// own check before it takes the memory, naming the file: the check saw only the memory
// free on the machine, and the read ended in a bare "std::bad_alloc". Where memory runs
// out all the same (here the figure free is not known, 0), the user is told which file
// and about how much the read needs. The limit leaves 40 MB; a list of three points a
// thousandth apart and one 2 further makes a grid of 2003 x 2003 cells (96 MB), a list of
// 4 million points holds 96 MB of them.
TEST(CSVGridRead, UnderAMemoryLimitReadsAreRefusedNamingTheFile) {
    test::TempDir dir;
    const std::string sparse = dir.file("sparse.csv"), dense = dir.file("dense.csv");
    const std::string fault = test::InChild([&]() -> std::string {
        // The lists are made here: a large block freed in the test's own process would stay
        // there and hide what later tests of its memory measure.
        dir.write("sparse.csv", "0,0,1\r\n0.001,0.001,1\r\n2,2,1\r\n");
        {
            std::string text;
            text.reserve(24'000'000);
            for (int k = 0; k < 4'000'000; ++k)
                text += "1 1 1\n";
            dir.write("dense.csv", text);
        }
        if (!test::LimitMemoryTo(40e6)) return "the limit cannot be set";
        struct Case {
            const char* name;
            std::function<void(Progress&)> read;
            std::string begins, holds;
        };
        [[maybe_unused]] auto ranOut = [](const std::string& path) {
            return "Not enough memory to read " + path + " (about ";
        };
        const std::vector<Case> cases = {
            {"the viewer's read, memory asked of the system",
             [&](Progress& p) {
                 ReadCSVGrid(sparse, false, GridSizeRule::Minimum, p, AvailableMemoryBytes(),
                             kViewerBytesPerCell);
             },
             sparse + ": the points would make a grid of 2003 columns by 2003 rows",
             "of memory is free. Close other programs"},
#if !ORV_TEST_ASAN  // the sanitizer ends the process where memory runs out
            {"a grid read, memory not known",
             [&](Progress& p) { ReadCSVGrid(sparse, false, GridSizeRule::Minimum, p, 0); },
             ranOut(sparse), " MB needed). Close other programs"},
            {"a point list read, memory not known",
             [&](Progress& p) { ReadPointList(dense, p, 0); }, ranOut(dense),
             " MB needed). Close other programs"},
#endif
        };
        std::string faults;
        for (const Case& c : cases) {
            Progress quiet;
            try {
                c.read(quiet);
                faults += std::string(c.name) + ": read under the limit; ";
            } catch (const UserError& e) {
                // Where memory runs out depends on what the process held; the figure is the
                // read's estimate as far as it got.
                const std::string message = e.what();
                if (message.rfind(c.begins, 0) != 0 || message.find(c.holds) == std::string::npos ||
                    e.title() != "Read CSV")
                    faults += std::string(c.name) + ": the message is \"" + message + "\"; ";
            } catch (const std::exception& e) {
                faults += std::string(c.name) + ": failed with \"" + e.what() + "\"; ";
            }
        }
        return faults;
    });
    EXPECT_EQ(fault, "");
}


// The memory the checks count on is what a read really takes: the rise of the resident
// memory's peak over a real read, against the estimate, within 1.5x either way (the old
// check counted twelve matrices of the grid and refused reads that fit ten times over).
TEST(CSVGridRead, MemoryEstimatesMatchThePeakOfARealRead) {
#if ORV_TEST_ASAN
    constexpr double kWithin = 2.5;  // the sanitizer's shadow and red zones come on top
#else
    constexpr double kWithin = 1.5;
#endif
    test::TempDir dir;
    constexpr int n = 1000;
    {
        std::string text;
        text.reserve(std::size_t{24} * n * n);
        char line[64];
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int k = std::snprintf(line, sizeof line, "%.3f,%.3f,%.6f\r\n", i * 0.025,
                                            j * 0.025, 2 + 1e-6 * ((i * 7 + j) % 1000));
                text.append(line, static_cast<std::size_t>(k));
            }
        dir.write("scan.csv", text);
    }
    const std::string path = dir.file("scan.csv");
    const double size = static_cast<double>(std::filesystem::file_size(path));
    Progress quiet;
    (void)ReadCSVGrid(path, false, GridSizeRule::Minimum, quiet, 0);  // the threads started

    const double cells = static_cast<double>(n + 2) * (n + 2);
    const struct {
        const char* name;
        std::function<std::size_t()> read;
        double estimate;
    } cases[] = {
        {"grid",
         [&] { return ReadCSVGrid(path, false, GridSizeRule::Minimum, quiet, 0).Grid.cells.size(); },
         CSVGridReadBytes(cells, size)},
        {"points", [&] { return ReadPointList(path, quiet, 0).size(); },
         PointListReadBytes(size, 3.0 * n * n)},
    };
    for (const auto& c : cases) {
        const double rise = test::PeakRise([&] { EXPECT_GT(c.read(), 0u); });
        ASSERT_GE(rise, 0) << "the peak of the resident memory cannot be reset";
        EXPECT_LT(rise, kWithin * c.estimate)
            << c.name << ": " << rise << " bytes against " << c.estimate;
        EXPECT_GT(rise, c.estimate / kWithin)
            << c.name << ": " << rise << " bytes against " << c.estimate;
    }
}

}  // namespace
}  // namespace orv
