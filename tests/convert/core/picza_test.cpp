// Picza scanner files: reading, the point CSV, Full and Part CSV, and grids written as
// Picza files.
#include "convert/core/picza.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "support/error_message.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

std::string Header(const std::string& x, const std::string& y, const std::string& window) {
    std::string s = "VERSION=5\r\nX\r\n" + x + "\r\nY\r\n" + y +
                    "\r\nZ\r\n0\r\nD\r\n0\r\nB\r\n0\r\nW\r\n" + window +
                    "\r\nT\r\n7030\r\n10:10:00\r\nL\r\n210\r\n";
    return s;
}

TEST(Picza, ReadsScanLinesWithTheATokenAndWritesThePointCsv) {
    TempDir dir;
    dir.write("p.pix", Header("10", "10", "0,0,1005,20") +
                           "S\r\n40,80,4\r\nA:120,80,5\r\nS\r\n0,90,1\r\nS\r\n0 100 "
                           "2\r\nE\r\nFaceColor\r\n0,1,FFFFFF\r\nE\r\n");
    const PiczaScan s = ReadPicza(dir.file("p.pix"));
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[0][1].x, 120);
    EXPECT_EQ(PiczaColumns(s), 102);
    EXPECT_EQ(PiczaRows(s), 3);
    // Micrometres; an empty line before every scan line but the first.
    EXPECT_EQ(PiczaPointCsv(s, 25),
              "1000,2000,100\r\n3000,2000,125\r\n\r\n0,2250,25\r\n\r\n0,2500,50\r\n");
    PiczaScan whole = s;
    whole.W3 = 1000;
    EXPECT_EQ(PiczaColumns(whole), 101);
}

// A 93-byte file whose window is 10,000 x 10,000 nodes, and a step of 1e-300 (a column
// count beyond every whole number): refused at once naming the file and the header value,
// before a node is made; a window that fits the scan but not the memory, likewise.
TEST(Picza, WindowsFarBeyondTheScanOrTheMemoryAreRefusedNamingTheHeaderValue) {
    const std::string hostile = std::string(ORV_TEST_DATA) + "/hostile/";
    const struct {
        std::string file, says;
    } cases[] = {
        {hostile + "picza_window_10000.pix", "10000 columns (W1 = 0 to W3 = 9999"},
        {hostile + "picza_step_1e-300.pix", "x step (line 3) 1E-300"},
    };
    for (const auto& c : cases) {
        const std::string m = ErrorMessage([&] { ReadPicza(c.file); });
        EXPECT_NE(m.find(c.file), std::string::npos) << m;
        EXPECT_NE(m.find(c.says), std::string::npos) << m;
    }
    TempDir dir;
    std::string scan;
    for (int r = 0; r < 3; ++r) {
        scan += "S\r\n";
        for (int c = 0; c < 3; ++c)
            scan += std::to_string(c) + "," + std::to_string(r) + ",1\r\n";
    }
    dir.write("m.pix", Header("1", "1", "0,0,2,2") + scan + "E\r\n");
    EXPECT_NE(ErrorMessage([&] { ReadPicza(dir.file("m.pix"), 800); }).find("of memory is free"),
              std::string::npos);
    EXPECT_NE(ErrorMessage([&] { ReadPicza(dir.file("m.pix"), 100); }).find("reading it takes"),
              std::string::npos);
    const PiczaScan fits = ReadPicza(dir.file("m.pix"), 100000);
    EXPECT_EQ(PiczaColumns(fits), 3);
    PiczaScan far = fits;
    far.X = 1e-300;
    EXPECT_NE(ErrorMessage([&] { PiczaColumns(far); }).find("columns"), std::string::npos);
}

TEST(Picza, FullCsvResamplesOntoTheNodesAndPartCsvKeepsThePoints) {
    TempDir dir;
    // Window 0..30 by 0..10, steps of 10: 4 x 2 nodes. The first scan line has an
    // off-node point (x 5) and stops short of x 30; the last row is matched point by point.
    dir.write("f.pix", Header("10", "10", "0,0,30,10") +
                           "S\r\n0,0,40\r\n5,0,360\r\n10,0,80\r\n20,0,120\r\n"
                           "S\r\n0,10,200\r\n10,10,240\r\n20,10,280\r\n30,10,320\r\nE\r\n");
    const PiczaScan s = ReadPicza(dir.file("f.pix"));
    EXPECT_EQ(PiczaFullCsv(s, 0.025),
              "0,0,1\r\n.25,0,2\r\n.5,0,3\r\n.75,0,3\r\n0,.25,5\r\n.25,.25,6\r\n.5,.25,7\r\n.75,."
              "25,8\r\n");
    EXPECT_EQ(PiczaPartCsv(s, 0.025),
              "0,0,1\r\n.125,0,9\r\n.25,0,2\r\n.5,0,3\r\n0,.25,5\r\n.25,.25,6\r\n.5,.25,7\r\n.75,."
              "25,8\r\n");
    // The held height starts afresh: a file whose first node has no point gets 0, not the
    // last height of an earlier conversion.
    dir.write("g.pix", Header("10", "10", "0,0,10,10") + "S\r\n10,0,40\r\nS\r\n0,10,8\r\nE\r\n");
    EXPECT_EQ(PiczaFullCsv(ReadPicza(dir.file("g.pix")), 0.025).substr(0, 7), "0,0,0\r\n");
}

TEST(Picza, MalformedFilesEndWithAMessageNamingThem) {
    TempDir dir;
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {"VERSION=5\r\nX\r\n", "header"},
        {Header("10", "10", "0,0,30,10")
             .replace(Header("10", "10", "0,0,30,10").find("W\r\n"), 1, "w"),
         "\"W\" line"},
        {Header("10", "10", "0,0") + "S\r\n", "window of four numbers"},
        {Header("10", "10", "0,0,30,10"), "first scan line"},
        {Header("10", "10", "0,0,30,10") + "S\r\n1,2,3\r\n", "closing \"E\""},
        {Header("10", "10", "0,0,30,10") + "S\r\n1,2,x\r\nE\r\n", "\"x\""},
        {Header("10", "10", "0,0,30,10") + "S\r\n1,2\r\nE\r\n", "ends a point within"},
        {Header("0", "10", "0,0,30,10") + "S\r\nE\r\n", "steps"},
    };
    for (const auto& c : cases) {
        dir.write("m.pix", c.text);
        const std::string m = ErrorMessage([&] { ReadPicza(dir.file("m.pix")); });
        EXPECT_NE(m.find(c.says), std::string::npos) << m;
        EXPECT_NE(m.find(dir.file("m.pix")), std::string::npos) << m;
    }
}

TEST(Picza, GridNodesWrittenAsAPiczaFileByteForByte) {
    std::vector<XYZPoint> n = {
        {0, 0, 0.0125}, {0.025, 0, 1.70141e38}, {0, 0.05, 0.0375}, {0.025, 0.05, -0.1}};
    const NodeMatrix m = NodeMatrixFromNodes(n, "m.dat");
    std::string expected =
        "VERSION=5\r\nX\r\n1\r\nY\r\n2\r\nZ\r\n0\r\nD\r\n0\r\nB\r\n0\r\nW\r\n0,0,1,"
        "2\r\nT\r\n7030\r\n"
        "10:10:00\r\nRendObjColor=16776960\r\nRendBkColor=16777215\r\nCustomColors\r\n";
    for (int i = 0; i < 16; ++i)
        expected += "FFFFFF\r\n";
    expected +=
        "EyeRot=-20.000000,0.000000,0.000000\r\nRot=0.000000,0.000000,0.000000\r\nL\r\n210\r\n"
        // 0.5 and 1.5 counts round to even; the blank node lies at 0.
        "S\r\n0,0,0\r\n1,0,0\r\nS\r\n0,2,2\r\n1,2,-4\r\nE\r\nFaceColor\r\n0,1,FFFFFF\r\nE\r\n";
    EXPECT_EQ(PiczaFromNodes(m, 40), expected);
}

}  // namespace
}  // namespace orv::test
