// The conversions without the grid engine: examine, grey-level matrix plans, single files.
#include "convert/core/conversions.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/errors.h"
#include "support/error_message.h"
#include "support/tempdir.h"

namespace orv::test {
namespace {

// The first file spreads its third record over two lines, "1.5 1" and " 0.5", so the three records
// are (0,-1,1), (3,2,1) and (1.5,1,0.5). Their x run from 0 to 3 and their y from -1 to 2, and the
// CRLF ends do not split or add a record.
TEST(Conversions, ExamineCountsRecordsAcrossLineEndsAndNamesABadLine) {
    TempDir dir;
    dir.write("a.txt", "0 -1 1\r\n3,2,1\r\n1.5 1\r\n 0.5\r\n");
    const PointFileSummary s = ExaminePointFile(dir.file("a.txt"));
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.bounds.xmin, 0);
    EXPECT_EQ(s.bounds.xmax, 3);
    EXPECT_EQ(s.bounds.ymin, -1);
    EXPECT_EQ(s.bounds.ymax, 2);

    dir.write("bad.txt", "0 0 1\nx 1 2\n");
    // The non-numeric "x" sits on the second line. The message has to carry both the file's path
    // and that line's number.
    const std::string m = ErrorMessage([&] { ExaminePointFile(dir.file("bad.txt")); });
    EXPECT_NE(m.find(dir.file("bad.txt")), std::string::npos) << m;
    EXPECT_NE(m.find("line 2"), std::string::npos) << m;
}

TEST(Conversions, GreyMatrixSpacingsFromVoxelsOrFieldsOfView) {
    TempDir dir;
    dir.write("m.txt", "0\t51\t102\t\n255\t0\t0\t\n");  // 3 columns, 2 rows
    const std::string in = dir.file("m.txt");
    // With voxel sizes the spacings are taken as they stand, and z is scaled to the 0..255 grey
    // range, giving 10/255. The extent runs over the gaps: (3-1)*0.5 = 1.0 and (2-1)*0.25 = 0.25.
    const GreyMatrixPlan vox = PlanGreyMatrix(in, {.x = 0.5, .y = 0.25, .z = 10});
    EXPECT_EQ(vox.xInt, 0.5);
    EXPECT_EQ(vox.yInt, 0.25);
    EXPECT_DOUBLE_EQ(vox.zScale, 10.0 / 255);
    EXPECT_EQ(vox.XMax(), 1.0);
    EXPECT_EQ(vox.YMax(), 0.25);
    // With a field of view, 6 is divided over the 3 columns and 4 over the 2 rows, giving spacings
    // of 2. With useZ set, the z scale is expected to be 1 and the given 99 is not applied.
    const GreyMatrixPlan fov =
        PlanGreyMatrix(in, {.fieldOfView = true, .x = 6, .y = 4, .z = 99, .useZ = true});
    EXPECT_EQ(fov.xInt, 2);  // the field over the columns, not the gaps
    EXPECT_EQ(fov.yInt, 2);
    EXPECT_EQ(fov.zScale, 1);
    EXPECT_TRUE(fov.useZ);

    // A zero spacing is refused, and so is a matrix with only one row.
    EXPECT_NE(ErrorMessage([&] { PlanGreyMatrix(in, {.x = 0, .y = 1, .z = 1}); }).find("positive"),
              std::string::npos);
    dir.write("row.txt", "1\t2\t3\n");
    EXPECT_NE(ErrorMessage([&] {
                  PlanGreyMatrix(dir.file("row.txt"), {.x = 1, .y = 1, .z = 1});
              }).find("two rows"),
              std::string::npos);
}

// Each converter is given one path as both input and output. Each must raise an error and leave
// the file's bytes as they were.
TEST(Conversions, SingleFileConversionsNeverReplaceTheirInput) {
    TempDir dir;
    const std::string grid = "0,0,1\n1,0,2\n0,1,3\n1,1,4\n";
    for (const auto& [name, convert] :
         std::vector<std::pair<std::string, std::function<void(const std::string&)>>>{
             {"t.wrl", [](const std::string& p) { ConvertTiffTextToVrml(p, p); }},
             {"c.wrl", [](const std::string& p) { ConvertCsvToVrml(p, p); }},
             {"c.tif", [](const std::string& p) { ConvertCsvToGeoTiff(p, p); }},
             {"p.csv",
              [](const std::string& p) { ConvertPiczaToCsv(p, p, 0.025, PiczaCsvForm::Full); }}}) {
        dir.write(name, grid);
        const std::string path = dir.file(name);
        const auto& run = convert;  // a lambda may not capture a structured binding (clang 14)
        EXPECT_NE(ErrorMessage([&] { run(path); }), "(no error)") << name;
        EXPECT_EQ(dir.read(name), grid) << name;
    }
    // With distinct paths the CSV converter runs. rfind(..., 0) == 0 checks that the output starts
    // with the VRML header.
    ConvertCsvToVrml(dir.file("c.wrl"), dir.file("out.wrl"));
    EXPECT_EQ(dir.read("out.wrl").rfind("#VRML V2.0 utf8", 0), 0u);
}

}  // namespace
}  // namespace orv::test
