// The streamed read of a point list into the CSV viewer's grid gives, bit for bit, what
// reading the whole text, keeping every point and gridding them gives, wherever the file
// is cut into stretches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "csvview/core/csvgrid.h"
#include "csvview/core/pointlist_read.h"
#include "plain_read.h"
#include "platform/core/errors.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "support/recording_progress.h"
#include "support/tempdir.h"
#include "support/text_lines.h"

namespace orv {
namespace {

// The whole text, its numbers, its points, then bounds, spacing and grid one after the
// other, the spacing weighed and the points placed one at a time.
CSVReadResult WholeRead(const std::string& path, bool originalModelFile, GridSizeRule rule) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string_view body = text;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    std::vector<double> numbers;
    test::ForEachTextLine(body, [&](std::string_view line) { AppendNumberLine(line, numbers); });
    std::vector<XYZPoint> points(numbers.size() / 3);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {numbers[3 * i], numbers[3 * i + 1], numbers[3 * i + 2]};
    CSVReadResult r;
    r.PointCount = points.size();
    r.Bounds = FindCSVBounds(points, originalModelFile);
    r.Spacing = test::PlainSpacing(points);
    r.Rule = rule;
    r.Geometry = GridGeometry(r.Bounds, r.Spacing, rule, path, 0);
    r.Grid = test::PlainGrid(points, r.Spacing, r.Geometry, &r.SkippedPoints);
    return r;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSame(const CSVReadResult& want, const CSVReadResult& got) {
    EXPECT_EQ(got.PointCount, want.PointCount);
    const double w[] = {want.Bounds.XMin, want.Bounds.XMax, want.Bounds.YMin, want.Bounds.YMax,
                        want.Bounds.ZMin, want.Bounds.ZMax, want.Spacing.XInt, want.Spacing.YInt,
                        want.Geometry.GridXStart, want.Geometry.GridYEnd};
    const double g[] = {got.Bounds.XMin, got.Bounds.XMax, got.Bounds.YMin, got.Bounds.YMax,
                        got.Bounds.ZMin, got.Bounds.ZMax, got.Spacing.XInt, got.Spacing.YInt,
                        got.Geometry.GridXStart, got.Geometry.GridYEnd};
    for (std::size_t k = 0; k < std::size(w); ++k)
        EXPECT_TRUE(SameBits(w[k], g[k])) << "figure " << k << ": " << w[k] << " / " << g[k];
    EXPECT_EQ(got.SkippedPoints, want.SkippedPoints);
    ASSERT_EQ(got.Grid.nx, want.Grid.nx);
    ASSERT_EQ(got.Grid.ny, want.Grid.ny);
    int wrong = 0;
    for (std::size_t i = 0; i < want.Grid.cells.size(); ++i) {
        const XYZPoint& a = want.Grid.cells[i];
        const XYZPoint& b = got.Grid.cells[i];
        if (!SameBits(a.x, b.x) || !SameBits(a.y, b.y) || !SameBits(a.z, b.z)) {
            if (++wrong <= 3)
                ADD_FAILURE() << "cell " << i << ": (" << a.x << ", " << a.y << ", " << a.z
                              << ") / (" << b.x << ", " << b.y << ", " << b.z << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A scan of 20 x 15 points at spacing 0.5 written as awkwardly as point lists come: CR
// LF, LF and lone CR line ends, blank lines and lines of separators, exponents, signs,
// negative zeros, tiny negative and blank heights, a (0, 0, 0) point, positions a little
// off the lattice (the spacing search weighs steps near its rounding), points running
// over line ends and two points on one line; then stretches of it again out of order,
// repeating cells that the later point must take.
std::string AwkwardScan(unsigned seed, bool mark) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-2e-7, 2e-7);
    std::uniform_int_distribution<int> pick(0, 99);
    std::string t = mark ? "\xEF\xBB\xBF" : "";
    const char* ends[] = {"\r\n", "\n", "\r"};
    auto number = [&](double v) {
        char s[64];
        switch (pick(rng) % 5) {
            case 0: std::snprintf(s, sizeof s, "%.17g", v); break;
            case 1: std::snprintf(s, sizeof s, "%.6e", v); break;
            case 2: std::snprintf(s, sizeof s, "%+.9f", v); break;
            default: std::snprintf(s, sizeof s, "%.7f", v); break;
        }
        return std::string(s);
    };
    auto end = [&] { return std::string(ends[pick(rng) % 3]); };
    struct P {
        double x, y, z;
    };
    std::vector<P> pts;
    for (int j = 0; j < 15; ++j)
        for (int i = 0; i < 20; ++i) {
            const int k = pick(rng);
            double z = 1 + 0.01 * i - 0.02 * j;
            if (k < 3) z = 1.70141e38;           // blank
            else if (k < 6) z = -0.00005;        // just below 0
            else if (k < 9) z = -0.0;            // negative zero
            pts.push_back({0.5 * i + jitter(rng), 0.5 * j + jitter(rng), z});
        }
    pts[17] = {0, 0, 0};
    // Out of order and repeated: rows 3 to 5 again, with other heights.
    for (int k = 60; k < 120; ++k)
        pts.push_back({pts[k].x, pts[k].y, pts[k].z + 7});
    pts.push_back({-0.0, 0.5, 2.5});

    for (std::size_t k = 0; k < pts.size(); ++k) {
        const P& p = pts[k];
        const int how = pick(rng);
        if (how < 4) t += end();                    // a blank line
        if (how >= 4 && how < 6) t += " , ,\t" + end();  // separators only
        if (how >= 6 && how < 12 && k + 1 < pts.size()) {
            // this point and the next on one line
            const P& q = pts[++k];
            t += number(p.x) + "," + number(p.y) + "," + number(p.z) + " " + number(q.x) + "\t" +
                 number(q.y) + ", " + number(q.z) + end();
        } else if (how >= 12 && how < 18) {
            t += number(p.x) + ", " + number(p.y) + end() + number(p.z) + end();  // over a line end
        } else {
            t += number(p.x) + "," + number(p.y) + "," + number(p.z) + end();
        }
    }
    return t;
}

TEST(PointListRead, StreamedGridIsTheWholeReadsWhereverTheFileIsCut) {
    test::TempDir dir;
    for (unsigned seed : {1u, 2u}) {
        dir.write("scan.csv", AwkwardScan(seed, seed == 2));
        const std::string path = dir.file("scan.csv");
        for (const bool original : {false, true})
            for (const GridSizeRule rule : {GridSizeRule::Minimum, GridSizeRule::Default24}) {
                const CSVReadResult want = WholeRead(path, original, rule);
                ASSERT_GT(want.PointCount, 300u);
                for (const unsigned stretches : {1u, 2u, 3u, 5u, 8u, 13u}) {
                    SCOPED_TRACE("seed " + std::to_string(seed) + (original ? " original" : "") +
                                 (rule == GridSizeRule::Minimum ? " minimum" : " 24 x 24") + ", " +
                                 std::to_string(stretches) + " stretches");
                    Progress quiet;
                    ExpectSame(want, ReadCSVGridStreaming(path, original, rule, quiet, 0, stretches));
                    if (HasFailure()) return;
                }
            }
    }
}

TEST(PointListRead, StreamedPointsAndFaultsDoNotDependOnTheStretches) {
    test::TempDir dir;
    const std::string text = AwkwardScan(4, true);
    dir.write("scan.csv", text);
    Progress quiet;
    const std::vector<XYZPoint> one = ReadPointListStreaming(dir.file("scan.csv"), quiet, 0, 1);
    for (unsigned stretches = 2; stretches <= 13; ++stretches) {
        const std::vector<XYZPoint> many =
            ReadPointListStreaming(dir.file("scan.csv"), quiet, 0, stretches);
        ASSERT_EQ(many.size(), one.size());
        EXPECT_EQ(std::memcmp(many.data(), one.data(), one.size() * sizeof(XYZPoint)), 0)
            << stretches << " stretches";
    }

    // A fault is told by the line it is on, and the first in the file is told.
    std::string bad = text;
    std::size_t at = 0;
    for (int line = 1; line < 200; ++line)
        at = bad.find_first_of("\r\n", at) + 1;
    bad.insert(at, "1,2,3e\n");
    bad += "x,y,z\n";
    dir.write("bad.csv", bad);
    std::string first;
    for (unsigned stretches = 1; stretches <= 13; ++stretches) {
        try {
            ReadCSVGridStreaming(dir.file("bad.csv"), false, GridSizeRule::Minimum, quiet, 0,
                                 stretches);
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            if (first.empty()) first = e.what();
            EXPECT_EQ(e.what(), first) << stretches << " stretches";
        }
    }
    EXPECT_NE(first.find("\"3e\" is not a number"), std::string::npos) << first;
}

// Points many to a line, up to one line for the whole file: lines longer than a block
// of the read and longer than a stretch are cut between their numbers, and the grid is
// still the whole read's, wherever the file is cut into stretches.
TEST(PointListRead, LongLinesReadAsTheWholeReadWhereverTheyAreCut) {
    test::TempDir dir;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pick(0, 99);
    const char* separators[] = {",", " ", "\t", ", ", " ,\t"};
    auto points = [&](int n, int perLine, const char* lineEnd) {
        std::string t;
        for (int k = 0; k < n; ++k) {
            const double x = 0.025 * (k % 400), y = 0.025 * (k / 400);
            const double z = 2 + 0.3 * std::sin(0.7 * x) - (pick(rng) < 3 ? 2.00005 : 0);
            char s[96];
            std::snprintf(s, sizeof s, "%.3f,%.3f%s%.6f", x, y, separators[pick(rng) % 5], z);
            t += s;
            t += (k + 1) % perLine == 0 ? lineEnd : separators[pick(rng) % 5];
        }
        return t;
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"one line", points(24000, 1 << 30, "")},  // about 600 KB, no line end at all
        {"one line and its end", points(24000, 1 << 30, "") + "\r\n"},
        {"lines of 7000 points", points(24000, 7000, "\r\n")},
        {"lines of 1 to 3 points", points(24000, 1 + pick(rng) % 3, "\n")},
    };
    for (const auto& c : cases) {
        dir.write("long.csv", c.text);
        const std::string path = dir.file("long.csv");
        const CSVReadResult want = WholeRead(path, false, GridSizeRule::Minimum);
        ASSERT_EQ(want.PointCount, 24000u);
        for (const unsigned stretches : {0u, 1u, 2u, 3u, 8u, 13u, 127u}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(stretches) + " stretches");
            Progress quiet;
            ExpectSame(want, ReadCSVGridStreaming(path, false, GridSizeRule::Minimum, quiet, 0,
                                                  stretches));
            if (HasFailure()) return;
        }
    }
}

// Faults on long lines are told by their line, whatever the cuts: a text that is not a
// number, a line whose count of numbers spoils the points, a field longer than a block.
TEST(PointListRead, FaultsOnLongLinesAreToldByTheirLine) {
    test::TempDir dir;
    auto numbers = [](int n) {
        std::string t;
        for (int k = 0; k < n; ++k)
            t += std::to_string(k % 97) + (k % 5 == 4 ? ", " : " ");
        return t;
    };
    const struct {
        const char* name;
        std::string text;
        const char* expect;
    } cases[] = {
        {"not a number", numbers(30000) + "\n1,2,3\n" + numbers(40000) + "1.5q " + numbers(9000),
         "line 3: \"1.5q\" is not a number"},
        {"an odd line", numbers(30000) + "\r\n" + numbers(30001) + "\r\n1,2,3\r\n",
         "line 2: 30001 numbers where x, y, z points of 3 numbers are expected"},
        {"a field longer than a block", "1,2,3\n4,5,6 " + std::string(300'000, '7') + " 8,9\n",
         "line 2: \"7777777777"},
    };
    for (const auto& c : cases) {
        dir.write("bad.csv", c.text);
        for (const unsigned stretches : {0u, 1u, 2u, 5u, 13u, 127u}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(stretches) + " stretches");
            Progress quiet;
            try {
                ReadCSVGridStreaming(dir.file("bad.csv"), false, GridSizeRule::Minimum, quiet, 0,
                                     stretches);
                ADD_FAILURE() << "no error";
            } catch (const UserError& e) {
                EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
            }
        }
    }
}

// A file of one endless line is gone through a block at a time: the read reports as it
// goes, so that Esc is seen, and a file of NUL bytes is refused at its first block, before
// the read has gone through anything, however large the file (a sparse file of 1 GB).
TEST(PointListRead, OneEndlessLineIsReadABlockAtATimeAndNulBytesAtTheFirst) {
    test::TempDir dir;
    std::string one;
    for (int k = 0; k < 120'000; ++k)
        one += std::to_string(k % 300) + "," + std::to_string(k / 300) + ",2.5 ";
    dir.write("one.csv", one);
    {
        test::RecordingProgress seen;
        EXPECT_EQ(ReadCSVGridStreaming(dir.file("one.csv"), false, GridSizeRule::Minimum, seen, 0, 1)
                      .PointCount,
                  120'000u);
        // Reports inside the first pass, not only at its start and end.
        EXPECT_TRUE(std::any_of(seen.reports.begin(), seen.reports.end(), [](const auto& r) {
            const double f = static_cast<double>(r.first) / static_cast<double>(r.second);
            return f > 0.01 && f < 0.44;
        }));
    }

    const std::string sparse = dir.file("sparse.csv");
    {
        std::ofstream make(sparse, std::ios::binary);
        make << "1,2,3 ";
    }
    std::filesystem::resize_file(sparse, std::uint64_t{1} << 30);
    dir.write("nul.csv", std::string("1,2,3\n4,5,6\n") + '\0' + "7,8,9\n");
    for (const std::string name : {"sparse.csv", "nul.csv"}) {
        SCOPED_TRACE(name);
        test::RecordingProgress seen;
        try {
            ReadCSVGridStreaming(dir.file(name), false, GridSizeRule::Minimum, seen, 0);
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.file(name)), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("not a number"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(seen.reports.empty()) << seen.reports.size() << " reports";
    }
}

// A file holding NUL bytes is told for what it is, as every other reader tells it: UTF-16
// text as such, and a binary STL or any other binary file as holding NUL bytes, not as
// "UTF-16?" (a NUL byte of any kind was told as UTF-16), whether the NUL is in the first
// block or further on.
TEST(PointListRead, AFileWithNulBytesIsToldWhatItIs) {
    test::TempDir dir;
    auto utf16 = [](std::string_view text, bool mark) {
        std::string out = mark ? std::string("\xFF\xFE") : std::string();
        for (const char c : text) {
            out += c;
            out += '\0';
        }
        return out;
    };
    // A binary STL: an 80-byte header, the triangle count and 50 bytes a triangle.
    std::string stl = "solid exported by a scanner";
    stl.resize(80, ' ');
    stl += std::string("\x02\x00\x00\x00", 4);
    for (int t = 0; t < 2; ++t) {
        const float v[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2.5f};
        stl.append(reinterpret_cast<const char*>(v), sizeof v);
        stl += std::string(2, '\0');
    }
    // Points enough to fill more than the first block, then a NUL.
    std::string late;
    while (late.size() < (std::size_t{300} << 10))
        late += "1.25,2.5,3.75\r\n";
    late += std::string("4,5,\0" "6\r\n", 7);
    struct Case {
        const char* name;
        std::string content;
        bool isUtf16;
    };
    const Case cases[] = {
        {"utf16_mark.csv", utf16("1,2,3\r\n4,5,6\r\n", true), true},
        {"utf16_plain.csv", utf16("1,2,3\r\n4,5,6\r\n7,8,9\r\n", false), true},
        {"binary.stl.csv", stl, false},
        {"nul.csv", std::string("1,2,3\n4,5,6\n\0\0\n7,8,9\n", 21), false},
        {"late_nul.csv", late, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.content);
        for (const unsigned stretches : {0u, 1u}) {
            Progress quiet;
            try {
                ReadCSVGridStreaming(dir.file(c.name), false, GridSizeRule::Minimum, quiet, 0,
                                     stretches);
                ADD_FAILURE() << "no error";
            } catch (const UserError& e) {
                const std::string m = e.what();
                EXPECT_NE(m.find(dir.file(c.name)), std::string::npos) << m;
                EXPECT_NE(m.find(c.isUtf16 ? kNotSingleByteText : kHoldsNulBytes),
                          std::string::npos)
                    << m;
                if (!c.isUtf16) {
                    EXPECT_EQ(m.find("UTF-16"), std::string::npos) << m;
                }
                EXPECT_EQ(m.find('\0'), std::string::npos);
            }
        }
    }
}

// The spacing search in runs, joined in order, against the search step by step, on steps
// that crowd round the roundings at 6 and 10 decimals.
TEST(PointListRead, SpacingRunsJoinAsTheSearchStepByStep) {
    std::mt19937 rng(7);
    const double near[] = {0.025, 0.0000015, 0.0000025, 1.0000005, 0.5, 3e-7, 0};
    std::uniform_int_distribution<int> which(0, static_cast<int>(std::size(near)) - 1);
    std::uniform_real_distribution<double> off(-8e-7, 8e-7);
    std::uniform_int_distribution<int> cut(0, 9);
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<double> steps(1 + trial % 40);
        for (double& s : steps)
            s = std::fabs(near[which(rng)] + (cut(rng) < 3 ? 0 : off(rng) * (cut(rng) < 5 ? 1e-4 : 1)));
        double want = kNoSpacing;
        for (const double s : steps)
            want = SpacingAfterStep(want, s);
        double got = kNoSpacing;
        SpacingRun run;
        for (const double s : steps) {
            run.Add(s);
            if (cut(rng) == 0) {
                got = run.After(got);
                run = SpacingRun{};
            }
        }
        got = run.After(got);
        ASSERT_TRUE(SameBits(want, got)) << "trial " << trial << ": " << want << " / " << got;
    }
}

// The cell a point falls in, found by multiplying by the inverse spacing, is the cell of
// the rounded quotient, halves to even, for offsets on, near and between the halves.
TEST(PointListRead, CellsFoundByTheInverseSpacingAreTheQuotientsCells) {
    std::mt19937 rng(11);
    const double spacings[] = {0.025, 0.1, 0.3, 1.0 / 3, 0.0007, 7, 2.5e-5};
    const double offsets[] = {0, 1e-16, -1e-16, 3e-13, -3e-13, 1e-9, -1e-9, 2e-6, -2e-6, 0.25, -0.5};
    std::uniform_int_distribution<int> whole(-5, 33000);
    std::uniform_real_distribution<double> anywhere(0, 1);
    for (const double s : spacings) {
        for (int trial = 0; trial < 3000; ++trial) {
            const double k = whole(rng);
            for (const double e : offsets) {
                const double start = -1.75 * s;
                const double x = start + (k + 0.5 + e + (trial % 7 == 0 ? anywhere(rng) : 0)) * s;
                const double d = x - start;
                const double want = RoundHalfEven(d / s);
                const double got = NearestWholeOfQuotient(d, s, 1 / s);
                ASSERT_EQ(got, want) << "spacing " << s << ", offset " << d << " (" << d / s << ")";
            }
        }
    }
}

}  // namespace
}  // namespace orv
