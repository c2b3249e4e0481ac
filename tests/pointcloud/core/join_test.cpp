#include "pointcloud/core/join.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/errors.h"
#include "pointcloud/core/pointfile.h"
#include "support/recording_progress.h"
#include "support/tempdir.h"

namespace orv {
namespace {

TEST(Join, LinesOfEveryFileInListOrderEachEndedByCrLf) {
    test::TempDir tmp;
    tmp.write("a.txt", "1,2,3\r\n4,5,6\r\n");
    tmp.write("b.txt", "7 8 9\n10 11 12");  // LF ends, no end on the last line
    tmp.write("c.txt", "\r\n13,14,15\r\n");
    EXPECT_EQ(JoinedText({tmp.file("a.txt"), tmp.file("b.txt"), tmp.file("c.txt")}),
              "1,2,3\r\n4,5,6\r\n7 8 9\r\n10 11 12\r\n\r\n13,14,15\r\n");
    EXPECT_THROW(JoinedText({tmp.file("a.txt"), tmp.file("gone.txt")}), UserError);
}

TEST(Join, ReZeroMovesEachMinimumToZeroAtSixDecimals) {
    test::TempDir tmp;
    tmp.write("a.txt", "1.5,-2,10.1234567\r\n");
    tmp.write("b.txt", "3.25,4,10.0000001\r\n1.5,-2,10.0000001\r\n");
    const auto p = JoinedPointsReZeroed({tmp.file("a.txt"), tmp.file("b.txt")});
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[0].y, 0);
    EXPECT_DOUBLE_EQ(p[0].z, 0.123457);  // 0.1234566 to 6 decimals
    EXPECT_DOUBLE_EQ(p[1].x, 1.75);
    EXPECT_EQ(p[1].y, 6);
    EXPECT_EQ(p[2].x, 0);  // the point holding all three minima
    EXPECT_EQ(p[2].y, 0);
    EXPECT_EQ(p[2].z, 0);
    // Coordinates beyond a million are re-zeroed too.
    tmp.write("far.txt", "2000000,3000000,4000000.5\r\n2000001,3000000,4000000\r\n");
    const auto far = JoinedPointsReZeroed({tmp.file("far.txt")});
    EXPECT_EQ(far[0].x, 0);
    EXPECT_EQ(far[0].z, 0.5);
}

// A cloud of millions of points takes seconds to read: the point tools' reads report the
// bytes read as they go, stop where a stop is asked for, and give the same with or
// without a progress.
TEST(Join, ReadsReportTheirBytesAndStopWhenAsked) {
    test::TempDir tmp;
    std::string a, b;
    for (int k = 0; k < 20000; ++k) {  // some hundred KB each: many blocks of the reader
        a += std::to_string(k) + ".5," + std::to_string(k % 89) + ",1\r\n";
        b += std::to_string(k % 61) + " " + std::to_string(k) + ".25 2\n";
    }
    tmp.write("a.txt", a);
    tmp.write("b.txt", b);
    const std::vector<std::string> both = {tmp.file("a.txt"), tmp.file("b.txt")};
    const auto lines = [](const std::vector<XYZPoint>& points) {
        std::string s;
        for (const XYZPoint& p : points)
            AppendPointLine(s, p, PointFileForm::Comma);
        return s;
    };
    const struct {
        const char* read;
        std::function<std::string(Progress*)> run;
    } cases[] = {
        {"one cloud",
         [&](Progress* p) {
             Progress quiet;
             return lines(ReadPointText(both[0], 3, p ? *p : quiet).points);
         }},
        {"joined text", [&](Progress* p) { return JoinedText(both, p); }},
        {"joined and re-zeroed", [&](Progress* p) { return lines(JoinedPointsReZeroed(both, p)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        const std::string quiet = c.run(nullptr);
        ASSERT_GT(quiet.size(), a.size() / 2);

        test::RecordingProgress progress;
        EXPECT_EQ(c.run(&progress), quiet);
        // From 0 to the end, never back, and moving in between.
        EXPECT_TRUE(progress.InOrder());
        EXPECT_GT(progress.reports.size(), 5u);

        // A stop asked at the third report ends the read there.
        test::RecordingProgress stop(3);
        EXPECT_THROW(c.run(&stop), OperationCancelled);
        EXPECT_EQ(stop.reports.size(), 3u);
    }
}

TEST(Join, TipPresets) {
    std::string x = "a", y = "b", z = "c";
    EXPECT_TRUE(TipPreset("t5", x, y, z));
    EXPECT_EQ(x + y + z, "-0.0070.007-0.025");
    EXPECT_FALSE(TipPreset("t3", x, y, z));
    EXPECT_EQ(x, "-0.007");
    std::vector<XYZPoint> p{{1, 1, 1}};
    AddTipOffset(p, -0.007, 0.007, -0.025);
    EXPECT_DOUBLE_EQ(p[0].x, 0.993);
    EXPECT_DOUBLE_EQ(p[0].z, 0.975);
}

}  // namespace
}  // namespace orv
