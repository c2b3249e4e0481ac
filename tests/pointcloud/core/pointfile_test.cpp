/*
 * Tests how point text files are read and written. ReadPointText takes one point per non-empty
 * line, with commas, spaces or tabs between numbers and either CRLF or LF line ends. It fills t
 * only when asked for four numbers per line. Any bad line raises a UserError that names the file
 * and the line. AppendPointLine writes either print zones or comma lines. WritePointFile reports
 * its progress, and a stop leaves the earlier file unchanged.
 */
#include "pointcloud/core/pointfile.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "support/recording_progress.h"
#include "support/tempdir.h"

namespace orv {
namespace {

TEST(PointFile, ReadsOnePointPerLineWhateverTheSeparatorsAndLineEnds) {
    test::TempDir tmp;
    // The empty lines are skipped, so the five lines in this text give three points. The mixed
    // separators in "7\t8,  9" read as 7, 8 and 9.
    tmp.write("a.txt", "1,2,3\r\n4 5 6\n\n7\t8,  9\r\n\r\n");
    const PointCloud c = ReadPointText(tmp.file("a.txt"));
    ASSERT_EQ(c.points.size(), 3u);
    EXPECT_EQ(c.points[2].x, 7);
    EXPECT_EQ(c.points[2].z, 9);
    // With the default three numbers per line, no t values are collected.
    EXPECT_TRUE(c.t.empty());
    tmp.write("t.txt", "1,2,3,0.5\n4,5,6,-1\n");
    const PointCloud t = ReadPointText(tmp.file("t.txt"), 4);
    ASSERT_EQ(t.t.size(), 2u);
    EXPECT_EQ(t.t[1], -1);
}

TEST(PointFile, RefusesLinesThatAreNotOnePointNamingFileAndLine) {
    test::TempDir tmp;
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"1,2,3\n1,2\n", "line 2 holds 2 numbers"},
        {"1,2,3\n1,2,3,4\n", "line 2 holds 4 numbers"},
        {"1,2,3\n\nx,2,3\n", "line 3: \"x\" is not a number"},
    };
    // Every case writes the same file name, so each message must name both bad.txt and the
    // offending line.
    for (const auto& c : cases) {
        tmp.write("bad.txt", c.text);
        try {
            ReadPointText(tmp.file("bad.txt"));
            // Reaching this line means the bad text was accepted without a throw.
            ADD_FAILURE() << c.text;
        } catch (const UserError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.expect), std::string::npos) << m;
            EXPECT_NE(m.find("bad.txt"), std::string::npos) << m;
        }
    }
    // A file that does not exist is also refused with a UserError.
    EXPECT_THROW(ReadPointText(tmp.file("missing.txt")), UserError);
}

TEST(PointFile, WritesPrintZonesOrCommaLines) {
    std::string s;
    AppendPointLine(s, {0.5, -2, 10}, PointFileForm::Print);
    // Print form drops the leading zero of 0.5. Each number fills a 14-character zone, and
    // positive numbers take a leading space where a minus sign would go.
    EXPECT_EQ(s, " .5           -2             10 \r\n");
    s.clear();
    AppendPointLine(s, {0.5, -2, 10}, PointFileForm::Comma);
    EXPECT_EQ(s, ".5,-2,10\r\n");
}

// The text of millions of points takes seconds to make: a write reports the points done
// and a stop asked for leaves the file as it was.
TEST(PointFile, AWriteReportsItsPointsAndAStopLeavesTheFile) {
    test::TempDir tmp;
    std::vector<XYZPoint> points;
    for (int k = 0; k < 200000; ++k)
        points.push_back({k * 0.5, k % 89 * 0.25, -1});
    WritePointFile(tmp.file("quiet.txt"), points, PointFileForm::Comma);

    test::RecordingProgress progress;
    WritePointFile(tmp.file("a.txt"), points, PointFileForm::Comma, &progress);
    // Reporting progress must not change the bytes that are written.
    EXPECT_EQ(tmp.read("a.txt"), tmp.read("quiet.txt"));
    EXPECT_TRUE(progress.InOrder());
    EXPECT_GT(progress.reports.size(), 3u);

    test::RecordingProgress stop(2);
    EXPECT_THROW(WritePointFile(tmp.file("a.txt"), points, PointFileForm::Print, &stop),
                 OperationCancelled);
    // a.txt still holds the comma text from the earlier write, even though this write used the
    // print form.
    EXPECT_EQ(tmp.read("a.txt"), tmp.read("quiet.txt"));
}

}  // namespace
}  // namespace orv
