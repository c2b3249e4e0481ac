/*
 * Tests the writers that put analysis results into CSV files under one subfolder per analysis
 * (slope, orient, angularity, savol), naming each file from a base name plus a fixed suffix. The
 * byte-level expectations show quoted headers and labels, numbers in shortest form and CRLF line
 * ends. Per-file statistics come from AspectSlopeStats or SurfaceStats, and data files list one
 * row per cell that has a value. Batch summaries are created when the index passed is 0 and
 * appended to otherwise, with a SummaryTable carried between calls. Further cases check that a
 * cancelled write or a failed append leaves the earlier file whole, and that folder problems raise
 * UserError naming the path.
 */
#include "texture/tables.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "platform/core/errors.h"
#include "support/child_process.h"
#include "support/tempdir.h"
#include "texture_helpers.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Builds slope statistics with fixed sample figures, so the tests below can spell out the expected
// rows literally.
AspectSlopeStats SlopeStats() {
    AspectSlopeStats st;
    st.kind = AspectSlopeMode::Slope;
    st.n = 4;
    st.sample = {.SampleMean = 12.5,
                 .SampleSD = 1.25,
                 .SampleMin = 1,
                 .SampleMax = 30,
                 .SampleMed = 10,
                 .Sample1Q = 2.75,
                 .Sample3Q = 20};
    // Each pair is an interval value and its count; the counts 1 + 2 + 1 add up to n = 4.
    st.categories = {{0, 1}, {30, 2}, {60, 1}};
    return st;
}

TEST(ResultTables, StatisticsTablesByteForByte) {
    test::TempDir dir;
    AspectSlopeStats slope = SlopeStats();
    // The returned path is the folder "slope" plus the base name plus "slopestats.csv".
    EXPECT_EQ(WriteAspectSlopeStats(dir.str(), "tooth1", slope),
              (dir.path() / "slope" / "tooth1slopestats.csv").string());
    // A blank CRLF line separates the summary row from the category table; 1.0 and 30.0 print as 1
    // and 30.
    EXPECT_EQ(dir.read("slope/tooth1slopestats.csv"),
              "\"Info\",\"NoPts\",\"SlopeMean\",\"SlopeSD\",\"SlopeMin\",\"SlopeMax\",\"SlopeMed\","
              "\"Slope1Q\",\"Slope3Q\"\r\n"
              "\"Slope\",4,12.5,1.25,1,30,10,2.75,20\r\n"
              "\r\n"
              "\"IntStart\",\"NoPts\"\r\n"
              "0,1\r\n30,2\r\n60,1\r\n");

    // Orientation prints only its label, not n or the sample, and heads its categories "IntCentre"
    // instead of "IntStart".
    AspectSlopeStats orient;
    orient.kind = AspectSlopeMode::Orientation;
    orient.n = 7;
    orient.categories = {{0, 3}, {90, 0}, {180, 2}, {270, 1}};
    // A trailing slash on the directory still puts the file in orient/ under the same name.
    WriteAspectSlopeStats(dir.str() + "/", "tooth1", orient);
    // The category with count 0 (90, 0) is still listed.
    EXPECT_EQ(dir.read("orient/tooth1orientstats.csv"),
              "\"Info\"\r\n\"Orient\"\r\n\r\n\"IntCentre\",\"NoPts\"\r\n0,3\r\n90,0\r\n180,"
              "2\r\n270,1\r\n");

    // With its categories cleared, angularity gets only the header and summary row, with no blank
    // line or category table after them.
    AspectSlopeStats ang = SlopeStats();
    ang.kind = AspectSlopeMode::Angularity;
    ang.categories.clear();
    WriteAspectSlopeStats(dir.str(), "tooth1", ang);
    EXPECT_EQ(dir.read("angularity/tooth1angularitystats.csv"),
              "\"Info\",\"NoPts\",\"AngularityMean\",\"AngularitySD\",\"AngularityMin\","
              "\"AngularityMax\",\"AngularityMed\",\"Angularity1Q\",\"Angularity3Q\"\r\n"
              "\"Angularity\",4,12.5,1.25,1,30,10,2.75,20\r\n");

    // Shaded relief has no statistics table, so nothing is written and the returned path is empty.
    AspectSlopeStats shaded;
    shaded.kind = AspectSlopeMode::ShadedRelief;
    EXPECT_EQ(WriteAspectSlopeStats(dir.str(), "tooth1", shaded), "");

    // ReliefIndex = surfaceArea / planarArea = 3 / 2 = 1.5, and SAVolRatio = surfaceArea / volume
    // = 3 / 2 = 1.5.
    SurfaceStats s{.surfaceArea = 3, .planarArea = 2, .volume = 2};
    WriteSAVolStats(dir.str(), "tooth1", s);
    EXPECT_EQ(
        dir.read("savol/tooth1savolstats.csv"),
        "\"Info\",\"SurfaceArea\",\"PlanarArea\",\"ReliefIndex\",\"Volume\",\"SAVolRatio\"\r\n"
        "\"SAVol\",3,2,1.5,2,1.5\r\n");
    // A level surface at the base has no volume: the ratio is left empty, not infinite.
    WriteSAVolStats(dir.str(), "flat", {.surfaceArea = 2, .planarArea = 2, .volume = 0});
    // The row ends in a bare comma; ReliefIndex is 2 / 2 = 1.
    EXPECT_EQ(
        dir.read("savol/flatsavolstats.csv"),
        "\"Info\",\"SurfaceArea\",\"PlanarArea\",\"ReliefIndex\",\"Volume\",\"SAVolRatio\"\r\n"
        "\"SAVol\",2,2,1,0,\r\n");
}

// Each data row is x, y and value for a cell whose field value is not kEmptyZ, with the
// coordinates taken from work.
TEST(ResultTables, DataFilesListCellsWithValuesRowByRow) {
    test::TempDir dir;
    const XYZMatrix work = test::MakeGrid(3, 2, 1.5, [](int, int) { return 0.0; });
    AspectSlopeFields f;
    // Every field starts out empty, so only the cells set below can appear in the files.
    f.gradient = f.slope = f.aspect = f.angularity = ZField(3, 2, kEmptyZ);
    f.slope(2, 1) = 45;
    f.slope(1, 2) = 12.5;
    f.aspect(3, 1) = -1;  // below the minimum slope: listed
    f.aspect(1, 2) = 90;
    Progress quiet;
    // The mode picks both the field and the folder: Slope reads f.slope, Orientation f.aspect and
    // Angularity f.angularity.
    WriteAspectSlopeData(dir.str(), "t", work, f, AspectSlopeMode::Slope, quiet);
    WriteAspectSlopeData(dir.str(), "t", work, f, AspectSlopeMode::Orientation, quiet);
    WriteAspectSlopeData(dir.str(), "t", work, f, AspectSlopeMode::Angularity, quiet);
    // With spacing 1.5, cell (2,1) sits at x = 3, y = 1.5. It comes before (1,2), so rows (j) are
    // the outer order.
    EXPECT_EQ(dir.read("slope/tslopedata.csv"), "3,1.5,45\r\n1.5,3,12.5\r\n");
    EXPECT_EQ(dir.read("orient/torientdata.csv"), "4.5,1.5,-1\r\n1.5,3,90\r\n");
    // The angularity field is empty everywhere, so its file exists but holds no rows.
    EXPECT_EQ(dir.read("angularity/tangularitydata.csv"), "");
    // Shaded relief writes no data file and returns an empty path.
    EXPECT_EQ(WriteAspectSlopeData(dir.str(), "t", work, f, AspectSlopeMode::ShadedRelief, quiet),
              "");
}

// A data file being written is stopped at a row when asked: the file from before stays
// whole, and no part of the new one is left behind.
TEST(ResultTables, StoppedDataFileLeavesTheEarlierOne) {
    test::TempDir dir;
    const XYZMatrix work = test::MakeGrid(3, 4, 1, [](int, int) { return 0.0; });
    AspectSlopeFields f;
    // Every field is 10 on a 3 x 4 grid, so the first write lists all 12 cells.
    f.gradient = f.slope = f.aspect = f.angularity = ZField(3, 4, 10.0);
    Progress quiet;
    WriteAspectSlopeData(dir.str(), "t", work, f, AspectSlopeMode::Slope, quiet);
    const std::string before = dir.read("slope/tslopedata.csv");
    ASSERT_FALSE(before.empty());
    // Counts Report calls and cancels on the third. rows ending at exactly 3 shows that the writer
    // stops at the next check, making no further reports.
    struct StopAtRow : Progress {
        int rows = 0;
        void Report(std::int64_t, std::int64_t) override {
            if (++rows == 3) Cancel();
        }
    } stop;
    // New values of 20, so any partly replaced file would differ from before.
    f.slope = ZField(3, 4, 20.0);
    EXPECT_THROW(WriteAspectSlopeData(dir.str(), "t", work, f, AspectSlopeMode::Slope, stop),
                 OperationCancelled);
    EXPECT_EQ(stop.rows, 3);
    // The earlier file is unchanged, and the folder holds exactly one entry, so nothing partial
    // from the stopped write is left beside it.
    EXPECT_EQ(dir.read("slope/tslopedata.csv"), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "slope"))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(ResultTables, BatchSummaryIsCreatedByTheFirstFileAndAppendedByTheRest) {
    test::TempDir dir;
    SummaryTable slopeTable, angTable, savolTable;
    AspectSlopeStats slope = SlopeStats();
    AspectSlopeStats ang = SlopeStats();
    ang.kind = AspectSlopeMode::Angularity;
    const SurfaceStats s{.surfaceArea = 3, .planarArea = 2, .volume = 2};
    const char* files[] = {"a", "b", "c"};
    for (int k = 0; k < 3; ++k) {
        // Index 0 starts a table for the first file, and -1 appends for the rest; each analysis
        // keeps its own SummaryTable across the loop.
        const int next = k == 0 ? 0 : -1;
        WriteAspectSlopeSummary(dir.str(), files[k], slope, next, slopeTable);
        WriteAspectSlopeSummary(dir.str(), files[k], ang, next, angTable);
        WriteSAVolSummary(dir.str(), files[k], s, next, savolTable);
    }
    // The summary is named "00" plus the analysis suffix, and its path is recorded in the table.
    EXPECT_EQ(slopeTable.path, (dir.path() / "slope" / "00slopestats.csv").string());
    // A summary row is the per-file statistics row prefixed by the quoted file name.
    const std::string slopeRow = ",\"Slope\",4,12.5,1.25,1,30,10,2.75,20\r\n";
    EXPECT_EQ(dir.read("slope/00slopestats.csv"),
              "\"File\",\"Info\",\"NoPts\",\"SlopeMean\",\"SlopeSD\",\"SlopeMin\",\"SlopeMax\","
              "\"SlopeMed\",\"Slope1Q\",\"Slope3Q\"\r\n"
              "\"a\"" +
                  slopeRow + "\"b\"" + slopeRow + "\"c\"" + slopeRow);
    const std::string angRow = ",\"Angularity\",4,12.5,1.25,1,30,10,2.75,20\r\n";
    // The angularity summary is "00angularstats.csv", not "00angularitystats.csv" like the
    // per-file table.
    EXPECT_EQ(dir.read("angularity/00angularstats.csv"),
              "\"File\",\"Info\",\"NoPts\",\"AngularityMean\",\"AngularitySD\",\"AngularityMin\","
              "\"AngularityMax\",\"AngularityMed\",\"Angularity1Q\",\"Angularity3Q\"\r\n"
              "\"a\"" +
                  angRow + "\"b\"" + angRow + "\"c\"" + angRow);
    const std::string savolRow = ",\"SAVol\",3,2,1.5,2,1.5\r\n";
    EXPECT_EQ(dir.read("savol/00savolstats.csv"),
              "\"File\",\"Info\",\"SurfaceArea\",\"PlanarArea\",\"ReliefIndex\",\"Volume\","
              "\"SAVolRatio\"\r\n"
              "\"a\"" +
                  savolRow + "\"b\"" + savolRow + "\"c\"" + savolRow);

    // A new batch starts the table afresh.
    WriteSAVolSummary(dir.str(), "d", s, 0, savolTable);
    // Index 0 truncates the file and writes the header again, even though savolTable already holds
    // a path.
    EXPECT_EQ(dir.read("savol/00savolstats.csv"),
              "\"File\",\"Info\",\"SurfaceArea\",\"PlanarArea\",\"ReliefIndex\",\"Volume\","
              "\"SAVolRatio\"\r\n\"d\"" +
                  savolRow);
    // Orientation keeps no summary.
    AspectSlopeStats orient;
    orient.kind = AspectSlopeMode::Orientation;
    SummaryTable none;
    // Orientation returns an empty path and never creates its folder.
    EXPECT_EQ(WriteAspectSlopeSummary(dir.str(), "a", orient, 0, none), "");
    EXPECT_FALSE(fs::exists(dir.path() / "orient"));
}

// A batch's later file adds its line to the summary table where the table is; what
// cannot take it is said naming the table, never waited on (each line is added in a
// child with an alarm), and a line the disk has no room for is taken back whole, so that
// the table never ends in half a line.
TEST(ResultTables, ASummaryTableThatCannotTakeALineSaysSoAndNothingWaits) {
    const SurfaceStats s{.surfaceArea = 3, .planarArea = 2, .volume = 2};
    // prepare damages the table after the first file has created it; fileSizeLimit caps file size
    // in the child; says is a substring the error must contain.
    const struct Case {
        const char* what;
        std::function<void(const std::string& table)> prepare;
        long fileSizeLimit;  // 0: none
        const char* says;
    } cases[] = {
        {"a named pipe in its place",
         [](const std::string& t) {
             // A FIFO replaces the table, and opening a FIFO for writing blocks until a reader
             // appears; this is why the append runs in a child under an alarm.
             fs::remove(t);
             ::mkfifo(t.c_str(), 0666);
         },
         0, "cannot be replaced: it is a named pipe"},
        {"a read-only table", [](const std::string& t) { ::chmod(t.c_str(), 0444); }, 0,
         "cannot be replaced: it is read-only"},
        {"a full disk", [](const std::string&) {}, 1, "There is no room left on the disk for "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        SummaryTable table;
        // The first file creates the table normally, and its bytes are kept to compare after the
        // failed append.
        const std::string path = WriteSAVolSummary(dir.str(), "a", s, 0, table);
        const std::string before = dir.read("savol/00savolstats.csv");
        c.prepare(path);
        // The append runs in a child process, so the alarm and the RLIMIT_FSIZE cap touch only the
        // child. If the append hangs, SIGALRM's default action ends the child after 20 s.
        const std::string said = test::InChild([&]() -> std::string {
            ::alarm(20);
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
            if (c.fileSizeLimit) {
                // Room for part of the line only.
                const rlim_t room = static_cast<rlim_t>(before.size()) + 10;
                const rlimit limit{room, room};
                // If the limit cannot be set, "no limit" is returned and the expectations below
                // fail showing that text.
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
            }
            try {
                WriteSAVolSummary(dir.str(), "b", s, -1, table);
                return "added";
            } catch (const std::exception& e) {
                return e.what();
            }
        });
        // The message has to state the condition and also name the table's path.
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        // For the other cases the table must be byte-identical to before, which shows that a
        // partly written line was removed.
        if (!fs::is_fifo(path)) {
            EXPECT_EQ(dir.read("savol/00savolstats.csv"), before);
        }
    }
}

TEST(ResultTables, FoldersAreCreatedWhenMissingAndFailuresNamed) {
    test::TempDir dir;
    // Creates the folder when it is missing and returns its path.
    const std::string folder = EnsureResultFolder(dir.str(), "slope");
    EXPECT_TRUE(fs::is_directory(dir.path() / "slope"));
    dir.write("slope/keep.txt", "x");
    // Calling again for an existing folder returns the same path and leaves its contents alone.
    EXPECT_EQ(EnsureResultFolder(dir.str(), "slope"), folder);  // an existing folder is kept
    EXPECT_EQ(dir.read("slope/keep.txt"), "x");

    // A file where the folder should be: a message naming it, nothing written.
    dir.write("savol", "not a folder");
    // A regular file named "savol" stands where the folder should go, so writing the statistics
    // throws UserError mentioning "savol".
    try {
        WriteSAVolStats(dir.str(), "t", {.surfaceArea = 1, .planarArea = 1, .volume = 1});
        ADD_FAILURE() << "no error";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("savol"), std::string::npos) << e.what();
    }
    // An existing table is replaced whole.
    AspectSlopeStats st = SlopeStats();
    // 5000 bytes is far longer than the new table, so any 'z' left over would show the old file
    // was overwritten without being truncated.
    dir.write("slope/tslopestats.csv", std::string(5000, 'z'));
    WriteAspectSlopeStats(dir.str(), "t", st);
    EXPECT_EQ(dir.read("slope/tslopestats.csv").find('z'), std::string::npos);
}

}  // namespace
}  // namespace orv
