// Grid files: the three formats read and written, bad files refused with the file named.
#include "engine/grid/gridfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/tempdir.h"

using namespace orv::engine;
using orv::test::TempDir;

namespace {

// Little-endian byte builder for hand-made binary grids.
struct Bytes {
    std::string s;
    template <class T>
    Bytes& put(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof v);
        s.append(b, sizeof v);
        return *this;
    }
    Bytes& raw(const char* t) {
        s += t;
        return *this;
    }
};

std::string DSRBFile(int nRow, int nCol, double xLL, double yLL, double dx, double dy,
                     const std::vector<double>& vals, std::int32_t version = 1,
                     double blank = kBlank, bool extraSection = false) {
    Bytes b;
    // The layout is the tag, a size of 4, then the version, which takes 12 bytes in all. The GRID
    // tag sits at 12, its size at 16, rows at 20 and columns at 24, followed by eight doubles from
    // offset 28. The DATA tag is at 92 and the values start at 100; the optional XTRA section
    // shifts all of this by 13 bytes.
    b.raw("DSRB").put<std::int32_t>(4).put<std::int32_t>(version);
    if (extraSection) b.raw("XTRA").put<std::int32_t>(5).raw("hello");
    // 72 bytes is two int32 counts plus eight doubles (8 + 64). The three zeros fill the slots
    // between the spacing and the blank value, and the test below reads the first two of these as
    // the z range.
    b.raw("GRID").put<std::int32_t>(72).put<std::int32_t>(nRow).put<std::int32_t>(nCol);
    for (double d : {xLL, yLL, dx, dy, 0.0, 0.0, 0.0, blank})
        b.put(d);
    b.raw("DATA").put<std::int32_t>(static_cast<std::int32_t>(vals.size() * 8));
    for (double v : vals)
        b.put(v);
    return b.s;
}

std::string DSBBFile(std::int16_t nx, std::int16_t ny, double x0, double x1, double y0, double y1,
                     const std::vector<float>& vals) {
    Bytes b;
    // The tag and two int16 counts take 8 bytes, and six doubles bring the header to 56: x limits,
    // y limits, then the z range at offsets 40 and 48. Float values follow.
    b.raw("DSBB").put(nx).put(ny);
    for (double d : {x0, x1, y0, y1, 0.0, 1.0})
        b.put(d);
    for (float v : vals)
        b.put(v);
    return b.s;
}

std::string Put(const TempDir& t, const std::string& name, const std::string& content) {
    t.write(name, content);
    return t.file(name);
}

Grid Sample() {
    // The grid has 4 columns over x from -1.5 to 3 (spacing 1.5) and 3 rows over y from 10 to 10.5
    // (spacing 0.25). Values run from 0.1 - 2.25 = -2.15 at column 0, row 2 up to 0.75 + 0.1 =
    // 0.85 at column 3, row 0, with node (2, 1) blank.
    Grid g(4, 3, -1.5, 3.0, 10.0, 10.5, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            g.at(c, r) = 0.25 * c - 1.125 * r + 0.1;
    g.at(2, 1) = kBlank;
    return g;
}

}  // namespace

TEST(GridFile, EachFormatRoundTripsGeometryValuesAndBlanks) {
    TempDir t;
    const Grid g = Sample();
    struct Case {
        GridFormat f;
        double tol;  // float32 storage loses digits
    } cases[] = {{GridFormat::DSAA, 0}, {GridFormat::DSBB, 1e-6}, {GridFormat::DSRB, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.f));
        std::string p = t.file("g.grd");
        WriteGridFile(p, g, c.f);
        EXPECT_EQ(DetectGridFormat(p), c.f);
        Grid r = ReadGridFile(p);
        ASSERT_EQ(r.nCols, 4);
        ASSERT_EQ(r.nRows, 3);
        EXPECT_DOUBLE_EQ(r.xMin, -1.5);
        EXPECT_DOUBLE_EQ(r.xMax, 3.0);
        EXPECT_DOUBLE_EQ(r.yMin, 10.0);
        EXPECT_DOUBLE_EQ(r.yMax, 10.5);
        for (std::size_t k = 0; k < g.z.size(); ++k) {
            if (IsBlank(g.z[k]))
                EXPECT_EQ(r.z[k], kBlank) << k;
            else
                EXPECT_NEAR(r.z[k], g.z[k], c.tol) << k;
        }
    }
}

TEST(GridFile, LargeGridsRoundTripEveryNode) {
    // Far more nodes than are converted at a time, in a count that leaves a part at the
    // end: each node comes back in its own place, and the stored range is the data's,
    // with the extremes and the blanks in the last few nodes.
    TempDir t;
    // The grid has 401 × 187 = 74987 nodes. Every node with k % 1013 == 7 is blank, and the sine
    // values stay within ±50, so the two values set below are the true extremes.
    Grid g(401, 187, 0, 400, 0, 186, 0.0);
    for (std::size_t k = 0; k < g.z.size(); ++k)
        g.z[k] = (k % 1013 == 7) ? kBlank : std::sin(0.001 * static_cast<double>(k)) * 50;
    g.z[g.z.size() - 3] = -75.5;
    g.z[g.z.size() - 2] = 80.25;
    g.z.back() = kBlank;
    for (GridFormat f : {GridFormat::DSBB, GridFormat::DSRB}) {
        SCOPED_TRACE(static_cast<int>(f));
        WriteGridFile(t.file("big.grd"), g, f);
        const Grid r = ReadGridFile(t.file("big.grd"));
        ASSERT_EQ(r.z.size(), g.z.size());
        for (std::size_t k = 0; k < g.z.size(); ++k) {
            if (IsBlank(g.z[k]))
                ASSERT_EQ(r.z[k], kBlank) << k;
            else
                ASSERT_NEAR(r.z[k], g.z[k], f == GridFormat::DSBB ? 1e-5 : 0) << k;
        }
        const ZRange stored = GridZRange(r);
        EXPECT_EQ(stored.zMin, -75.5);
        EXPECT_EQ(stored.zMax, 80.25);
        const std::string bytes = t.read("big.grd");
        double lo, hi;
        // The z range sits at offset 40 in the float layout and at 28 + 32 = 60 in the tagged one.
        const std::size_t at = f == GridFormat::DSBB ? 40 : 60;
        std::memcpy(&lo, &bytes[at], 8);
        std::memcpy(&hi, &bytes[at + 8], 8);
        EXPECT_EQ(lo, -75.5);
        EXPECT_EQ(hi, 80.25);
    }
}

TEST(GridFile, BinaryLayoutsMatchTheFormat) {
    TempDir t;
    const Grid g = Sample();
    WriteGridFile(t.file("b.grd"), g, GridFormat::DSBB);
    std::string b = t.read("b.grd");
    // The float layout is the 56-byte header plus 4 bytes for each of the 12 nodes; the tagged one
    // is its 100-byte header plus 8 bytes per node.
    ASSERT_EQ(b.size(), 56u + 4u * 12u);
    EXPECT_EQ(b.substr(0, 4), "DSBB");
    std::int16_t nx, ny;
    std::memcpy(&nx, &b[4], 2);
    std::memcpy(&ny, &b[6], 2);
    EXPECT_EQ(nx, 4);
    EXPECT_EQ(ny, 3);
    double zlo, zhi;
    std::memcpy(&zlo, &b[40], 8);
    std::memcpy(&zhi, &b[48], 8);
    EXPECT_NEAR(zlo, 0.1 - 2.25, 1e-6);  // over non-blank nodes only
    EXPECT_NEAR(zhi, 0.85, 1e-6);
    std::uint32_t blankBits;
    // Rows are stored one after another, so node (2, 1) is index 1 × 4 + 2 = 6, which is 24 bytes
    // past the header.
    std::memcpy(&blankBits, &b[56 + 4 * 6], 4);  // node (2, 1)
    EXPECT_EQ(blankBits, 0x7EFFFFEEu);

    WriteGridFile(t.file("r.grd"), g, GridFormat::DSRB);
    std::string r = t.read("r.grd");
    ASSERT_EQ(r.size(), 100u + 8u * 12u);
    std::int32_t v[5];
    std::memcpy(v, r.data(), 20);
    EXPECT_EQ(std::string(r.data(), 4), "DSRB");
    EXPECT_EQ(v[1], 4);
    EXPECT_EQ(std::string(r.data() + 12, 4), "GRID");
    EXPECT_EQ(v[4], 72);
    std::int32_t rows, cols;
    std::memcpy(&rows, &r[20], 4);
    std::memcpy(&cols, &r[24], 4);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 4);
    double f[8];
    std::memcpy(f, &r[28], 64);
    EXPECT_EQ(f[0], -1.5);  // xLL
    EXPECT_EQ(f[1], 10.0);  // yLL
    EXPECT_EQ(f[2], 1.5);   // xSize
    EXPECT_EQ(f[3], 0.25);  // ySize
    EXPECT_EQ(f[7], kBlank);
    EXPECT_EQ(std::string(r.data() + 92, 4), "DATA");
}

TEST(GridFile, AllBlankGridStoresBlankRange) {
    TempDir t;
    Grid g(3, 2, 0, 1, 0, 1, kBlank);
    WriteGridFile(t.file("a.grd"), g, GridFormat::DSRB);
    std::string r = t.read("a.grd");
    double zmin, zmax;
    // These are the first two of the three slots after the spacing, read as the grid section's z
    // minimum and maximum.
    std::memcpy(&zmin, &r[28 + 32], 8);
    std::memcpy(&zmax, &r[28 + 40], 8);
    EXPECT_EQ(zmin, kBlank);
    EXPECT_EQ(zmax, kBlank);
    ZRange zr = GridZRange(g);
    EXPECT_FALSE(zr.anyValue);
}

TEST(GridFile, TextGridToleratesAnyWhitespaceAndBlankSpellings) {
    TempDir t;
    t.write("a.grd",
            "DSAA\r\n 3\t2\r\n0 1\n10  10.25\r\n-1 5\r\n"
            "1.5 2 3\r\n\r\n1.70141E+38\t5\n  -1\r\n");
    // The header is 3 columns and 2 rows. x from 0 to 1 gives a spacing of 0.5, and y from 10 to
    // 10.25 gives 0.25. Node values run across line breaks and an empty line, and the upper-case
    // exponent spelling still reads as blank.
    Grid g = ReadGridFile(t.file("a.grd"));
    ASSERT_EQ(g.nCols, 3);
    ASSERT_EQ(g.nRows, 2);
    EXPECT_DOUBLE_EQ(g.dx(), 0.5);
    EXPECT_DOUBLE_EQ(g.dy(), 0.25);
    EXPECT_EQ(g.at(0, 0), 1.5);
    EXPECT_EQ(g.at(0, 1), kBlank);
    EXPECT_EQ(g.at(2, 1), -1);
}

TEST(GridFile, TaggedGridSkipsUnknownSectionsAndAppliesVersionBlankRule) {
    TempDir t;
    // Blank value 100: version 1 blanks values >= 100, version 2 only == 100.
    std::vector<double> vals = {1, 100, 150, 2};
    t.write("v1.grd", DSRBFile(2, 2, 5, 7, 0.5, 2, vals, 1, 100.0, true));
    t.write("v2.grd", DSRBFile(2, 2, 5, 7, 0.5, 2, vals, 2, 100.0, true));
    Grid a = ReadGridFile(t.file("v1.grd"));
    Grid b = ReadGridFile(t.file("v2.grd"));
    // The far limits are derived from the counts: 5 + 0.5 × (2 - 1) = 5.5 and 7 + 2 × (2 - 1) = 9.
    // The XTRA section in front of GRID is skipped.
    EXPECT_DOUBLE_EQ(a.xMax, 5.5);
    EXPECT_DOUBLE_EQ(a.yMax, 9);
    EXPECT_EQ(a.z, (std::vector<double>{1, kBlank, kBlank, 2}));
    EXPECT_EQ(b.z, (std::vector<double>{1, kBlank, 150, 2}));
}

TEST(GridFile, SingleColumnGridIsKept) {
    TempDir t;
    // One column has xMin equal to xMax. That is kept here, whereas the three-column grid with the
    // same zero extent in the failed-write test is refused.
    Grid g(1, 3, 2, 2, 0, 1, 7.0);
    for (GridFormat f : {GridFormat::DSAA, GridFormat::DSBB, GridFormat::DSRB}) {
        WriteGridFile(t.file("c.grd"), g, f);
        Grid r = ReadGridFile(t.file("c.grd"));
        EXPECT_EQ(r.nCols, 1);
        EXPECT_EQ(r.nRows, 3);
        EXPECT_EQ(r.z, g.z);
    }
}

TEST(GridFile, BadFilesAreRefusedWithFileAndReason) {
    TempDir t;
    std::string good = DSRBFile(2, 3, 0, 0, 1, 1, {1, 2, 3, 4, 5, 6});
    std::string negSection = good;
    std::int32_t neg = -8;
    // This overwrites the GRID section size at offset 16; offset 20 below is the row count.
    std::memcpy(&negSection[16], &neg, 4);  // GRID size
    std::string hugeRows = good;
    std::int32_t big = 2000000000;
    std::memcpy(&hugeRows[20], &big, 4);
    Bytes dataFirst;
    // A complete DATA section placed right after the header, with no GRID section before it.
    dataFirst.raw("DSRB")
        .put<std::int32_t>(4)
        .put<std::int32_t>(1)
        .raw("DATA")
        .put<std::int32_t>(8)
        .put(1.0);
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::string content;
        const char* reason;  // part of the message
    } cases[] = {
        {"empty", "", "too short"},
        {"wrongtag", "XYZW1234567890", "not a grid file"},
        {"dsaa_trunc", "DSAA\n3 2\n0 1\n0 1\n0 1\n1 2 3 4\n", "truncated"},
        {"dsaa_zero", "DSAA\n0 2\n0 1\n0 1\n0 1\n", "impossible column count"},
        {"dsaa_neg", "DSAA\n3 -2\n0 1\n0 1\n0 1\n1 2 3 4 5 6\n", "impossible row count"},
        {"dsaa_huge", "DSAA\n100000 100000\n0 1\n0 1\n0 1\n1 2 3\n", "far too short"},
        {"dsaa_word", "DSAA\n2 2\n0 1\n0 1\n0 1\n1 2 x 4\n", "node value 3"},
        {"dsaa_nan", "DSAA\n2 2\nnan 1\n0 1\n0 1\n1 2 3 4\n", "not finite"},
        {"dsaa_reversed", "DSAA\n2 2\n1 0\n0 1\n0 1\n1 2 3 4\n", "not above"},
        {"dsbb_short", DSBBFile(3, 3, 0, 1, 0, 1, {1, 2, 3}), "truncated"},
        {"dsbb_neg", DSBBFile(-3, 3, 0, 1, 0, 1, {}), "impossible node counts"},
        {"dsbb_nan", DSBBFile(2, 2, nan, 1, 0, 1, {1, 2, 3, 4}), "not finite"},
        {"dsbb_header", std::string("DSBB\x02\x00", 6), "truncated"},
        {"dsrb_trunc", good.substr(0, good.size() - 3), "truncated"},
        {"dsrb_nodata", good.substr(0, 100 - 8), "no data section"},
        {"dsrb_negsection", negSection, "negative size"},
        {"dsrb_hugerows", hugeRows, "data section holds 6 values"},
        {"dsrb_datafirst", dataFirst.s, "before the grid section"},
        {"dsrb_zerospacing", DSRBFile(2, 2, 0, 0, 0, 1, {1, 2, 3, 4}), "spacing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string p = t.file(std::string(c.name) + ".grd");
        t.write(std::string(c.name) + ".grd", c.content);
        try {
            ReadGridFile(p);
            ADD_FAILURE() << "accepted";
        } catch (const EngineError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find(p), std::string::npos) << m;
            EXPECT_NE(m.find(c.reason), std::string::npos) << m;
        }
    }
    EXPECT_THROW(ReadGridFile(t.file("missing.grd")), EngineError);
    // A path naming the temporary folder itself must also be refused.
    EXPECT_THROW(ReadGridFile(t.str()), EngineError);  // a folder
}

// A named pipe blocks the open until a writer comes, and /dev/zero never ends: both are
// refused by their kind before any open, naming the file.
TEST(GridFile, PipesAndDevicesAreRefusedBeforeTheyAreOpened) {
    TempDir t;
    const std::string fifo = t.file("pipe.grd");
    // mkfifo is POSIX, so this test depends on a POSIX host.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& p : {fifo, std::string("/dev/zero")}) {
        try {
            ReadGridFile(p);
            ADD_FAILURE() << "accepted " << p;
        } catch (const EngineError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(p), std::string::npos) << m;
            EXPECT_NE(m.find("not a plain file"), std::string::npos) << m;
        }
    }
}

// Limits at the ends of the number range: each is finite, their distance is not, so the
// node spacing would be infinite and the node positions NaN.
TEST(GridFile, LimitsTooFarApartForASpacingAreRefused) {
    TempDir t;
    // 1.7e308 is finite, but twice it exceeds the largest double (about 1.8e308). The tagged case
    // gives the spacing itself as 1.7e308, and with three columns, two such steps reach past that
    // limit.
    const double big = 1.7e308;
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"text", std::string(ORV_TEST_DATA) + "/hostile/grid_limits_too_far_apart.grd"},
        {"binary", Put(t, "b.grd", DSBBFile(3, 2, -big, big, 0, 1, {1, 2, 3, 4, 5, 6}))},
        {"binary y", Put(t, "y.grd", DSBBFile(2, 2, 0, 1, -big, big, {1, 2, 3, 4}))},
        {"tagged", Put(t, "r.grd", DSRBFile(2, 3, -big, 0, big, 1, {1, 2, 3, 4, 5, 6}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Grid g = ReadGridFile(c.path);
            ADD_FAILURE() << "accepted with spacing " << g.dx() << " x " << g.dy();
        } catch (const EngineError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.path), std::string::npos) << m;
        }
    }
    // The widest extent that still has a finite spacing opens.
    const Grid g = ReadGridFile(Put(t, "ok.grd", DSBBFile(2, 2, -big / 2, big / 2, 0, 1, {1, 2, 3, 4})));
    EXPECT_TRUE(std::isfinite(g.dx()));
}

// Neither infinity is a height: both read as blank, as NaN does, in every format.
TEST(GridFile, InfiniteAndNaNNodeValuesReadAsBlank) {
    TempDir t;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    // Positions 1, 3 and 4 hold -inf, NaN and +inf in each file and must read as blank. The range
    // below then comes only from the finite values 1 and 5.
    const std::vector<double> want = {1, kBlank, 3, kBlank, kBlank, 5};
    const std::string paths[] = {
        std::string(ORV_TEST_DATA) + "/hostile/grid_infinite_values.grd",
        Put(t, "b.grd", DSBBFile(3, 2, 0, 2, 0, 1, {1, -finf, 3, std::nanf(""), finf, 5})),
        Put(t, "r.grd", DSRBFile(2, 3, 0, 0, 1, 1, {1, -inf, 3, nan, inf, 5})),
        Put(t, "r2.grd", DSRBFile(2, 3, 0, 0, 1, 1, {1, -inf, 3, nan, inf, 5}, 2)),
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        const Grid g = ReadGridFile(p);
        EXPECT_EQ(g.z, want);
        const ZRange zr = GridZRange(g);
        EXPECT_EQ(zr.zMin, 1);
        EXPECT_EQ(zr.zMax, 5);
    }
}

TEST(GridFile, FailedWriteLeavesExistingFileAndNoLeftovers) {
    TempDir t;
    t.write("keep.grd", "old content");
    // The float layout stores its node counts as int16, so 40000 columns is past the 32767 limit.
    Grid wide(40000, 2, 0, 1, 0, 1, 0.0);  // too wide for the float32 format
    EXPECT_THROW(WriteGridFile(t.file("keep.grd"), wide, GridFormat::DSBB), EngineError);
    Grid bad(3, 2, 0, 0, 0, 1, 0.0);  // zero x extent
    EXPECT_THROW(WriteGridFile(t.file("keep.grd"), bad, GridFormat::DSRB), EngineError);
    EXPECT_THROW(WriteGridFile(t.file("nofolder/x.grd"), Sample(), GridFormat::DSRB), EngineError);
    EXPECT_EQ(t.read("keep.grd"), "old content");
    // Exactly one file in the folder shows that none of the three failed writes left a partial or
    // temporary file behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(t.path()))
        (void)e, ++files;
    EXPECT_EQ(files, 1);
}

TEST(GridFile, OverwritesExistingGridInPlace) {
    TempDir t;
    std::string p = t.file("g.grd");
    WriteGridFile(p, Sample(), GridFormat::DSRB);
    // The file is read, changed and written back to the same path, which must work without
    // removing the file first.
    Grid g = ReadGridFile(p);
    g.at(0, 0) = 42;
    WriteGridFile(p, g, GridFormat::DSRB);
    EXPECT_EQ(ReadGridFile(p).at(0, 0), 42);
}

TEST(GridFile, GridsWrittenByOtherToolsOpen) {
    // 5 x 4 nodes over x 100..104, y -2..1, z = 10 c + r + 0.5, node (1, 2) blank.
    for (const char* name : {"gdal_gsbg.grd", "gdal_gs7bg.grd", "gdal_gsag.grd"}) {
        SCOPED_TRACE(name);
        Grid g = ReadGridFile(std::string(ORV_TEST_DATA) + "/grids/" + name);
        ASSERT_EQ(g.nCols, 5);
        ASSERT_EQ(g.nRows, 4);
        EXPECT_EQ(g.xMin, 100);
        EXPECT_EQ(g.xMax, 104);
        EXPECT_EQ(g.yMin, -2);
        EXPECT_EQ(g.yMax, 1);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(g.at(c, r), (c == 1 && r == 2) ? kBlank : 10 * c + r + 0.5) << c << r;
    }
    // x * y on 0..4 x 10..12, spacing 1 x 0.5.
    Grid m = ReadGridFile(std::string(ORV_TEST_DATA) + "/grids/gmt_sf.grd");
    ASSERT_EQ(m.nCols, 5);
    ASSERT_EQ(m.nRows, 5);
    // The expected value at each node is the product of that node's own coordinates, as given by X
    // and Y.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(m.at(c, r), m.X(c) * m.Y(r));
}

// Both binary layouts the engine writes open in GDAL with their geometry, values and
// blank node (GDAL's rows run from the top). Skipped where GDAL is not installed.
TEST(GridFile, GridsWrittenHereOpenInGdal) {
    // A nonzero exit from the version query is taken to mean that GDAL is not installed.
    if (std::system("gdal_translate --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gdal_translate is not installed";
    TempDir t;
    const Grid g = Sample();
    for (GridFormat f : {GridFormat::DSBB, GridFormat::DSRB}) {
        SCOPED_TRACE(static_cast<int>(f));
        WriteGridFile(t.file("g.grd"), g, f);
        std::filesystem::remove(t.file("g.asc"));
        const std::string cmd = "gdal_translate -q -of AAIGrid \"" + t.file("g.grd") + "\" \"" +
                                t.file("g.asc") + "\" >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::istringstream in(t.read("g.asc"));
        std::map<std::string, double> head;
        std::string key;
        // Up to seven header key and value pairs are read. A key that is missing reads as 0 from
        // the map and fails the checks below.
        for (int i = 0; i < 7 && in >> key; ++i)
            in >> head[key];
        EXPECT_EQ(head["ncols"], 4);
        EXPECT_EQ(head["nrows"], 3);
        // Cell edges half a spacing outside the nodes.
        EXPECT_NEAR(head["xllcorner"], g.xMin - g.dx() / 2, 1e-9);
        EXPECT_NEAR(head["yllcorner"], g.yMin - g.dy() / 2, 1e-9);
        EXPECT_NEAR(head["dx"], g.dx(), 1e-12);
        EXPECT_NEAR(head["dy"], g.dy(), 1e-12);
        // The output starts with the top row, so rows are compared from nRows - 1 down to 0. The
        // tolerance is 1e-6 for float storage and close to exact for doubles.
        for (int r = g.nRows - 1; r >= 0; --r)
            for (int c = 0; c < g.nCols; ++c) {
                double v = 0;
                ASSERT_TRUE(in >> v);
                if (IsBlank(g.at(c, r)))
                    EXPECT_TRUE(IsBlank(v)) << c << "," << r;
                else
                    EXPECT_NEAR(v, g.at(c, r), f == GridFormat::DSBB ? 1e-6 : 1e-15)
                        << c << "," << r;
            }
    }
}

TEST(GridFile, DamagedFilesNeverCrashOrAllocateWildly) {
    // Every truncation and a few hundred random byte changes of valid files: each read
    // either gives a grid that fits the file or an EngineError.
    TempDir t;
    const Grid g = Sample();
    std::mt19937 rng(11);
    for (GridFormat f : {GridFormat::DSAA, GridFormat::DSBB, GridFormat::DSRB}) {
        WriteGridFile(t.file("src.grd"), g, f);
        const std::string good = t.read("src.grd");
        // An accepted read must hold exactly nCols × nRows nodes and no more nodes than the file
        // has bytes, since every format spends at least one byte per node; this catches counts
        // taken from a damaged header.
        auto tryRead = [&](const std::string& bytes) {
            t.write("bad.grd", bytes);
            try {
                Grid r = ReadGridFile(t.file("bad.grd"));
                EXPECT_EQ(r.z.size(), static_cast<std::size_t>(r.nCols) * r.nRows);
                EXPECT_LE(r.z.size(), bytes.size());
            } catch (const EngineError&) {
            }
        };
        // Every prefix of the valid file is tried, from 0 bytes up to one byte short of the whole
        // file.
        for (std::size_t n = 0; n < good.size(); ++n)
            tryRead(good.substr(0, n));
        for (int k = 0; k < 400; ++k) {
            std::string b = good;
            // Each of the 400 variants changes 1 to 3 bytes chosen at random; the fixed seed 11
            // makes the same variants appear on every run.
            int changes = 1 + static_cast<int>(rng() % 3);
            for (int c = 0; c < changes; ++c)
                b[rng() % b.size()] = static_cast<char>(rng());
            tryRead(b);
        }
    }
}
