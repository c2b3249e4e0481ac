// Point files and STL on their way to a grid: records, STL vertices, automatic
// intervals, the grid's geometry.
#include "convert/core/pointconvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "convert/core/pointstages.h"
#include "platform/core/errors.h"
#include "shared/numtext.h"
#include "support/error_message.h"
#include "support/recording_progress.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

// The distinct vertices with a progress nobody watches.
std::vector<XYZPoint> DistinctQuietly(const std::vector<XYZPoint>& v, const std::string& path) {
    Progress quiet;
    return DistinctVertices(v, path, quiet);
}

TEST(PointConvert, GeometryOfTheIntervalAndMaxRowsModes) {
    // Grid intervals 0.03 over x 0.014 .. 3.02.
    PlaneBounds b{0.014, 3.02, 1, 2};
    const GridGeometry g = GeometryFromIntervals(b, 0.03, 0.03);
    EXPECT_DOUBLE_EQ(g.xMin, 0);
    EXPECT_NEAR(g.xMax, 3.03, 1e-12);
    EXPECT_NEAR(g.numCols, 102, 1e-9);
    EXPECT_NEAR(g.yMin, 0.99, 1e-12);
    EXPECT_EQ(g.numRows, 35);

    // 200 along the longer x side of a 6 x 3 cloud.
    const GridGeometry m = GeometryFromMaxRows({1, 7, 2, 5}, 200);
    EXPECT_DOUBLE_EQ(m.numCols, 200);
    EXPECT_DOUBLE_EQ(m.xInt, 0.03);
    EXPECT_NEAR(m.xMax, 1 + 5.97, 1e-9);
    EXPECT_EQ(m.numRows, 101);
    EXPECT_NEAR(m.yMax, 5, 1e-9);
    // Taller than wide: the rows take the count.
    const GridGeometry t = GeometryFromMaxRows({0, 3, 0, 6}, 200);
    EXPECT_EQ(t.numRows, 200);
    EXPECT_DOUBLE_EQ(t.numCols, 101);

    EXPECT_NE(ErrorMessage([] {
                  GeometryFromMaxRows({0, 1, 0, 1}, 1);
              }).find("at least 2"),
              std::string::npos);
    EXPECT_NE(ErrorMessage([] {
                  GeometryFromIntervals({0, 1, 0, 1}, 0, 0.1);
              }).find("positive"),
              std::string::npos);
}

TEST(PointConvert, AutoIntervalsInRowAndColumnOrderAndShortFiles) {
    std::vector<XYZPoint> rows, cols;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 30; ++c)
            rows.push_back({c * 0.03, r * 0.05, 1});
    for (int c = 0; c < 30; ++c)
        for (int r = 0; r < 40; ++r)
            cols.push_back({c * 0.03, r * 0.05, 1});
    for (const auto* p : {&rows, &cols}) {
        const Intervals d = AutoIntervals(*p);
        EXPECT_DOUBLE_EQ(d.x, 0.03);
        EXPECT_DOUBLE_EQ(d.y, 0.05);
    }
    std::vector<XYZPoint> text;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 30; ++c)
            text.push_back({std::stod(std::to_string(1 + c * 0.03)),
                            std::stod(std::to_string(2 + r * 0.05)), c * 0.1});
    EXPECT_DOUBLE_EQ(AutoIntervals(text).y, 0.05);
    // Three points: the scans stop at the end of the file.
    const Intervals s = AutoIntervals({{0, 0, 1}, {0.5, 0, 1}, {0, 0.25, 1}});
    EXPECT_DOUBLE_EQ(s.x, 0.5);
    EXPECT_DOUBLE_EQ(s.y, 0.25);
    const Intervals none = AutoIntervals({{0, 0, 1}});
    EXPECT_DOUBLE_EQ(none.x, 1000000);
}

TEST(PointConvert, RecordsRunOverLinesAndAliconaCounts) {
    TempDir dir;
    dir.write("a.txt", "1,2,3\r\n4 5\r\n6\r7\t8 9\n");
    const auto p = ReadPointRecords(dir.file("a.txt"));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].z, 6);
    EXPECT_EQ(p[2].x, 7);
    dir.write("b.txt", "1 2 3\n4 x 6\n");
    EXPECT_NE(ErrorMessage([&] { ReadPointRecords(dir.file("b.txt")); }).find("line 2"),
              std::string::npos);
    dir.write("c.txt", "1 2 3\n4 5\n");
    EXPECT_NE(
        ErrorMessage([&] { ReadPointRecords(dir.file("c.txt")); }).find("ends within a record"),
        std::string::npos);

    dir.write("al.txt", "{ 2 }\n1 2 3\n4 5 6\n7 8 9\n");
    EXPECT_EQ(ReadPointRecords(dir.file("al.txt"), true, 2).size(), 2u);
    EXPECT_EQ(AliconaPointCount("{ 1234 }"), 1234);
    EXPECT_EQ(AliconaPointCount("no brace"), 0);
    EXPECT_EQ(AliconaPointCount("{"), 0);
}

// A scan of millions of points spends seconds in each read: the reads report the bytes
// read as they go and stop where a stop is asked for, and what they give is the same with
// or without a progress.
TEST(PointConvert, PointReadsReportTheirBytesAndStopWhenAsked) {
    TempDir dir;
    constexpr int kPoints = 30000;  // some hundred KB: many blocks of the reader
    std::string records, stl = "solid s\r\n", surf = "Vertices " + std::to_string(kPoints) + "\r\n";
    for (int k = 0; k < kPoints; ++k) {
        const std::string xyz = std::to_string(k) + ".25 " + std::to_string(k % 97) + " -3.5";
        records += xyz + "\r\n";
        surf += xyz + "\r\n";
        if (k % 3 == 0) stl += " facet normal 0 0 1\r\n  outer loop\r\n";
        stl += "   vertex " + xyz + "\r\n";
        if (k % 3 == 2) stl += "  endloop\r\n endfacet\r\n";
    }
    dir.write("plain.txt", records);
    dir.write("alicona.txt", "{ " + std::to_string(kPoints) + " }\r\n" + records);
    dir.write("s.stl", stl + "endsolid s\r\n");
    dir.write("s.surf", surf);
    using Read = std::function<std::vector<XYZPoint>(const std::string&, Progress*)>;
    const struct {
        const char* file;
        Read read;
    } cases[] = {
        {"plain.txt", [](auto& path, Progress* p) { return ReadPointRecords(path, false, -1, p); }},
        {"plain.txt", [](auto& path, Progress* p) { return ReadConversionPoints(path, false, p); }},
        {"alicona.txt",
         [](auto& path, Progress* p) { return ReadConversionPoints(path, true, p); }},
        {"s.stl", [](auto& path, Progress* p) { return StlVertices(path, p); }},
        {"s.stl",
         [&](auto& path, Progress* p) {
             return WriteStlVertexFiles(path, dir.file("sv.txt"), dir.file("svt.txt"), p);
         }},
        {"s.surf", [](auto& path, Progress* p) { return ReadSurfVertices(path, false, false, p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        const auto quiet = c.read(path, nullptr);
        ASSERT_GE(quiet.size(), static_cast<std::size_t>(kPoints) / 2);

        RecordingProgress progress;
        const auto reported = c.read(path, &progress);
        ASSERT_EQ(reported.size(), quiet.size());
        for (std::size_t k = 0; k < quiet.size(); ++k)
            ASSERT_TRUE(reported[k].x == quiet[k].x && reported[k].y == quiet[k].y &&
                        reported[k].z == quiet[k].z)
                << k;
        // From 0 to the end, never back, and moving in between.
        EXPECT_TRUE(progress.InOrder());
        EXPECT_GT(progress.reports.size(), 5u);

        // A stop asked at the third report ends the read there.
        RecordingProgress stop(3);
        EXPECT_THROW(c.read(path, &stop), OperationCancelled);
        EXPECT_EQ(stop.reports.size(), 3u);
        EXPECT_LT(stop.reports.back().first, stop.reports.back().second);
    }
}

TEST(PointConvert, StlVerticesAreDistinctByValueAndBinsHoldAnyNumber) {
    TempDir dir;
    dir.write("s.stl",
              "solid s\r\n facet normal 0 0 1\r\n  outer loop\r\n"
              "   vertex 0 0 1\r\n   vertex 1.0 0 1\r\n   vertex 0 1 1.000\r\n"
              "  endloop\r\n endfacet\r\n facet normal 0 0 1\r\n  outer loop\r\n"
              "   vertex 1 0 1\r\n\tvertex 1 1 1  \r\n   vertex 0 1 1\r\n  endloop\r\n endfacet\r\n"
              " facet\r\n   vertex 1 1 2\r\n endfacet\r\nendsolid\r\n");
    const auto texts = StlVertexTexts(dir.file("s.stl"));
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[1], "1.0 0 1");
    EXPECT_EQ(texts[4], "1 1 1");
    // The vertex file's text, and its vertices as it reads back, from one read.
    const StlVertexRead read = ReadStlVertices(dir.file("s.stl"));
    EXPECT_EQ(read.vertexText, "0 0 1\r\n1.0 0 1\r\n0 1 1.000\r\n1 0 1\r\n1 1 1\r\n0 1 1\r\n1 1 2\r\n");
    ASSERT_EQ(read.vertices.size(), 7u);
    EXPECT_EQ(read.vertices[2].z, 1);
    std::vector<XYZPoint> v;
    for (const auto& t : texts) {
        double x, y, z;
        ASSERT_EQ(std::sscanf(t.c_str(), "%lf %lf %lf", &x, &y, &z), 3);
        v.push_back({x, y, z});
    }
    const auto kept = DistinctQuietly(v, "s.stl");
    // Four corners and (1, 1) a second time at another height; visited column by column.
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[0].x, 0);
    EXPECT_EQ(kept[0].y, 0);
    EXPECT_EQ(kept[1].y, 1);
    EXPECT_EQ(kept.back().z, 2);

    // A thousand distinct vertices in one bin are all kept.
    std::vector<XYZPoint> crowd = {{10, 10, 0}};
    for (int k = 0; k < 1000; ++k)
        crowd.push_back({0, 0, static_cast<double>(k)});
    crowd.push_back({0, 0, 5});
    EXPECT_EQ(DistinctQuietly(crowd, "c.stl").size(), 1001u);

    dir.write("n.stl", "solid n\nendsolid n\n");
    EXPECT_NE(ErrorMessage([&] { StlVertexTexts(dir.file("n.stl")); }).find("no vertex line"),
              std::string::npos);
    EXPECT_NE(ErrorMessage([] {
                  DistinctQuietly({{0, 0, 1}, {0, 1, 2}}, "/d/flat.stl");
              }).find("/d/flat.stl"),
              std::string::npos);
}

// What is not an ASCII STL is told for what it is, naming the file: a binary STL (also
// one whose header begins "solid", or one cut short), an STL saved as UTF-16, an empty
// file, an image or a text that is no STL (neither called a binary STL).
TEST(PointConvert, StlFilesThatAreNoAsciiStlAreToldWhatTheyAre) {
    TempDir dir;
    auto binary = [](const std::string& header, int triangles, std::size_t cut) {
        std::string b = header + std::string(80 - header.size(), ' ');
        for (int k = 0; k < 4; ++k)
            b += static_cast<char>((triangles >> (8 * k)) & 0xFF);
        for (int t = 0; t < triangles; ++t) {
            for (int k = 0; k < 12; ++k)  // the normal 0 0 1, then three corners
                b += k < 2 ? std::string(4, '\0')
                           : std::string(k % 3 == 2 ? "\0\0\x80\x3F" : "\xCD\xCC\x4C\x3E", 4);
            b += std::string(2, '\0');
        }
        return b.substr(0, b.size() - cut);
    };
    std::string utf16;
    for (const char ch : std::string("solid u\r\n facet normal 0 0 1\r\n  outer loop\r\n"
                                     "   vertex 0 0 0\r\n"))
        utf16 += std::string(1, ch) + '\0';
    const struct {
        const char* name;
        std::string bytes, says;
    } cases[] = {
        {"b.stl", binary("made by a scanner", 3, 0), "is a binary STL; only ASCII STL"},
        {"solid.stl", binary("solid part", 2, 0), "is a binary STL; only ASCII STL"},
        {"cut.stl", binary("solid part", 5, 17), "is a binary STL; only ASCII STL"},
        {"u.stl", "\xFF\xFE" + utf16, "(UTF-16?)"},
        {"e.stl", "", "holds no vertex line"},
        // An image renamed: no binary STL either.
        {"png.stl", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 21) + std::string(300, '\x7F'),
         "is not an ASCII STL: it holds bytes no text holds"},
        {"text.stl", "a text\r\nthat is no STL\r\n", "holds no vertex line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        const std::string m = ErrorMessage([&] { StlVertexTexts(dir.file(c.name)); });
        EXPECT_NE(m.find("\"" + dir.file(c.name) + "\""), std::string::npos) << m;
        EXPECT_NE(m.find(c.says), std::string::npos) << m;
        if (c.says.find("binary") != std::string::npos) {
            EXPECT_EQ(m.find("UTF-16"), std::string::npos) << m;
        } else {
            EXPECT_EQ(m.find("binary"), std::string::npos) << m;
        }
    }
}

// Vertices at the ends of the number range: the bin width would be infinite and the bin
// index undefined; the file is refused, named.
TEST(PointConvert, StlExtentBeyondAFiniteBinWidthIsRefused) {
    TempDir dir;
    const std::string path = std::string(ORV_TEST_DATA) + "/hostile/stl_extent_1e308.stl";
    const std::string m =
        ErrorMessage([&] { WriteStlVertexFiles(path, dir.file("v.txt"), dir.file("vt.txt")); });
    EXPECT_NE(m.find(path), std::string::npos) << m;
    EXPECT_NE(m.find("too far apart"), std::string::npos) << m;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NE(ErrorMessage([&] {
                  DistinctQuietly({{0, 0, 0}, {1, 1, inf}}, "/d/inf.stl");
              }).find("/d/inf.stl"),
              std::string::npos);
}

// The result of the visit the bins describe, computed the plain way: every vertex's bin,
// a stable order by bin, and a vertex kept unless an earlier one of its bin is equal.
std::vector<XYZPoint> PlainDistinct(const std::vector<XYZPoint>& v) {
    double xmin = v[0].x, xmax = v[0].x, ymin = v[0].y, ymax = v[0].y;
    for (const auto& p : v) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    const double wx = (xmax - xmin) / 500, wy = (ymax - ymin) / 500;
    auto cell = [](double d, double w) {
        return std::min(std::max(std::floor(RoundHalfEven(d, 8) / w) + 1, 1.0), 500.0);
    };
    std::vector<std::pair<double, std::size_t>> keyed;
    for (std::size_t k = 0; k < v.size(); ++k)
        keyed.push_back({(cell(v[k].x - xmin, wx) - 1) * 500 + cell(v[k].y - ymin, wy) - 1, k});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<XYZPoint> kept;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        bool repeat = false;
        for (std::size_t j = i; j-- > 0 && keyed[j].first == keyed[i].first;) {
            const XYZPoint &a = v[keyed[i].second], &b = v[keyed[j].second];
            repeat = repeat || (a.x == b.x && a.y == b.y && a.z == b.z);
        }
        if (!repeat) kept.push_back(v[keyed[i].second]);
    }
    return kept;
}

// The distinct vertices are those of the plain visit, in its order, repeats (also -0
// against 0) left out: for a surface spread over many bins and one that a stray vertex
// far off puts into a few, of fewer vertices (sorted by bin) and of more (counted into
// the table of bins).
TEST(PointConvert, StlDistinctVerticesAreThoseOfThePlainVisit) {
    struct Case {
        int side;
        bool stray;
    };
    for (const Case c : {Case{60, true}, Case{60, false}, Case{140, false}}) {
        SCOPED_TRACE(std::to_string(c.side) + (c.stray ? " with a stray vertex" : ""));
        std::vector<XYZPoint> v;
        for (int i = 0; i < c.side; ++i)
            for (int j = 0; j < c.side; ++j) {
                const double x = i * 0.01, y = j * 0.01, z = (i * 7 + j * 3) % 11 * 0.1;
                v.push_back({x, y, z});
                if ((i + j) % 5 == 0) v.push_back({x, y, z});      // a repeat
                if ((i + j) % 7 == 0) v.push_back({x, y, z + 1});  // another height
            }
        v.push_back({0, 0, -0.0});  // equal to (0, 0, 0)
        if (c.stray) v.push_back({1000, 1000, 0});
        const auto expected = PlainDistinct(v);
        RecordingProgress progress;
        const auto kept = DistinctVertices(v, "stray.stl", progress);
        ASSERT_EQ(kept.size(), expected.size());
        for (std::size_t k = 0; k < kept.size(); ++k) {
            ASSERT_EQ(kept[k].x, expected[k].x) << k;
            ASSERT_EQ(kept[k].y, expected[k].y) << k;
            ASSERT_EQ(kept[k].z, expected[k].z) << k;
        }
        EXPECT_TRUE(progress.InOrder());

        RecordingProgress stop(1);
        EXPECT_THROW(DistinctVertices(v, "stray.stl", stop), OperationCancelled);
    }
}

// The points a stage hands on are those its file reads back: the same as a read of the
// text written, bit for bit, on coordinates of every size and number of digits (more
// than the 15 a file keeps among them), and the text is that of CommaPointLines.
TEST(PointConvert, PointsHandedOnAreThoseTheirFileReadsBack) {
    std::vector<XYZPoint> points = {{0, -0.0, 1.70141e38},
                                    {0.1 + 0.2, 1.0 / 3, -2.0 / 3},
                                    {1e-300, -4.9e-324, 1.7976931348623e308},
                                    {123456789012345678.0, 0.5, -1e-5}};
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 11;
    };
    for (int k = 0; k < 3000; ++k) {
        XYZPoint p;
        for (double* v : {&p.x, &p.y, &p.z}) {
            const double unit = static_cast<double>(next()) / 9007199254740992.0;  // [0, 1)
            const int decade = static_cast<int>(next() % 13) - 6;
            *v = (next() % 2 ? -1 : 1) * unit * std::pow(10.0, decade);
            if (next() % 4 == 0) *v = RoundHalfEven(*v, static_cast<int>(next() % 7));
        }
        points.push_back(p);
    }
    TempDir dir;
    const CommaPointText handed = CommaPointLinesAsRead(points);
    EXPECT_EQ(handed.text, CommaPointLines(points));
    dir.write("p.txt", handed.text);
    const auto read = ReadPointRecords(dir.file("p.txt"));
    ASSERT_EQ(handed.points.size(), read.size());
    std::size_t rounded = 0;
    for (std::size_t k = 0; k < read.size(); ++k) {
        ASSERT_EQ(std::memcmp(&handed.points[k], &read[k], sizeof(XYZPoint)), 0) << k;
        rounded += handed.points[k].x != points[k].x;
    }
    EXPECT_GT(rounded, 1000u);  // most of the generated values carry 16 or 17 digits

    // The largest number's 15 digits lie beyond the range: refused, not read as garbage.
    EXPECT_NE(ErrorMessage([] {
                  CommaPointLinesAsRead({{1, 2, 1.7976931348623157e308}});
              }).find("end of the range of numbers"),
              std::string::npos);
}

TEST(PointConvert, MouldMirrorKeepsBlankHeights) {
    std::vector<XYZPoint> p = {{1, 2, 3}, {-1, 2, 1.70141e38}};
    MirrorMould(p);
    EXPECT_EQ(p[0].x, -1);
    EXPECT_EQ(p[0].y, 2);
    EXPECT_EQ(p[0].z, -3);
    EXPECT_EQ(p[1].x, 1);
    EXPECT_EQ(p[1].z, 1.70141e38);
}

TEST(PointConvert, SurfVertexBlockWithAnyLineEndsAndItsFaults) {
    TempDir dir;
    const std::string body[] = {"# Avizo surface", "vertices 1",  "Vertices 2", "1 2 3",
                                "0.5 -1 2",        "Triangles 1", "1 2 2"};
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        std::string text;
        for (const auto& l : body)
            text += l + eol;
        dir.write("t.surf", text);
        struct Case {
            bool cm, rev;
            XYZPoint first;
        } cases[] = {{true, true, {-10, 20, -30}},
                     {false, true, {-1, 2, -3}},
                     {true, false, {10, 20, 30}},
                     {false, false, {1, 2, 3}}};
        for (const auto& c : cases) {
            const auto v = ReadSurfVertices(dir.file("t.surf"), c.cm, c.rev);
            ASSERT_EQ(v.size(), 2u);
            EXPECT_EQ(v[0].x, c.first.x);
            EXPECT_EQ(v[0].y, c.first.y);
            EXPECT_EQ(v[0].z, c.first.z);
        }
        EXPECT_EQ(WithCrLf(dir.file("t.surf")).substr(0, 29), "# Avizo surface\r\nvertices 1\r\n");
        // One read gives the vertices and the line-end copy, the lines after the block
        // included.
        std::string copy;
        EXPECT_EQ(ReadSurfVertices(dir.file("t.surf"), true, true, nullptr, &copy).size(), 2u);
        EXPECT_EQ(copy, WithCrLf(dir.file("t.surf")));
    }
    struct Bad {
        const char* text;
        const char* says;
    } bad[] = {{"vertices 2\n1 2 3\n", "no \"Vertices\" line"},
               {"Vertices 3\n1 2 3\n4 5 6\n", "ends after 2 of its 3"},
               {"Vertices\n", "no vertex count"},
               {"Vertices 1\nTriangles\n", "line 2"}};
    for (const auto& b : bad) {
        dir.write("b.surf", b.text);
        const std::string m =
            ErrorMessage([&] { ReadSurfVertices(dir.file("b.surf"), true, true); });
        EXPECT_NE(m.find(b.says), std::string::npos) << m;
        EXPECT_NE(m.find(dir.file("b.surf")), std::string::npos) << m;
    }
}

}  // namespace
}  // namespace orv::test
