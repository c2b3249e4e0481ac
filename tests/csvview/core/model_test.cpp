// The CSV viewer's model without its window: the batch flags, what a batch did, and the
// matrices and results the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "csvview/core/model.h"
#include "platform/core/errors.h"
#include "platform/core/progress.h"
#include "support/child_process.h"
#include "support/tempdir.h"

namespace orv {
namespace {

// Each file's place in a batch, handed to its step, and what is kept of a batch however it
// ends: through, with files set aside (the first file that goes through begins the
// summaries), a single file's failure as it is, and a stop inside a file.
TEST(CSVViewModelBatch, BadFilesAreSetAsideAndTheFirstGoodOneBeginsTheSummaries) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> refuse;  // the step of these files throws a UserError
        const char* stopIn;               // the step of this file is stopped (Esc)
        std::vector<std::string> seen;
        std::vector<BatchPosition> places;  // of the files that went through, in order
        std::vector<std::string> aside;
        const char* stoppedAt;
        bool throwsUserError = false;
    };
    using P = BatchPosition;
    const Case cases[] = {
        {"through", {"a.dat", "b.dat", "c.dat"}, {}, "", {"a.dat", "b.dat", "c.dat"},
         {P::First, P::Later, P::Later}, {}, ""},
        {"the middle one bad", {"a.dat", "b.dat", "c.dat"}, {"b.dat"}, "",
         {"a.dat", "b.dat", "c.dat"}, {P::First, P::Later}, {"/d/b.dat"}, ""},
        {"the first one bad", {"a.dat", "b.dat", "c.dat"}, {"a.dat"}, "",
         {"a.dat", "b.dat", "c.dat"}, {P::First, P::Later}, {"/d/a.dat"}, ""},
        {"all bad", {"a.dat", "b.dat"}, {"a.dat", "b.dat"}, "", {"a.dat", "b.dat"}, {},
         {"/d/a.dat", "/d/b.dat"}, ""},
        {"one file, bad", {"a.dat"}, {"a.dat"}, "", {"a.dat"}, {}, {}, "", true},
        {"stopped", {"a.dat", "b.dat", "c.dat"}, {"a.dat"}, "c.dat", {"a.dat", "b.dat", "c.dat"},
         {P::First}, {}, "c.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSVViewModel m;
        std::vector<std::string> seen;
        std::vector<BatchPosition> places;
        Progress progress;
        auto run = [&] {
            m.RunBatch("/d/", c.files,
                       [&](const std::string& name, BatchPosition at) {
                           seen.push_back(name);
                           if (name == c.stopIn) throw OperationCancelled();
                           if (std::find(c.refuse.begin(), c.refuse.end(), name) !=
                               c.refuse.end())
                               throw UserError(name + " is bad");
                           places.push_back(at);
                       },
                       progress);
        };
        if (*c.stopIn) {
            EXPECT_THROW(run(), OperationCancelled);
        } else if (c.throwsUserError) {
            EXPECT_THROW(run(), UserError);
        } else {
            run();
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(places, c.places);
        std::vector<std::string> aside;
        for (const SetAside& a : m.LastBatch.aside) {
            aside.push_back(a.file);
            EXPECT_NE(a.reason.find(" is bad"), std::string::npos);
        }
        EXPECT_EQ(aside, c.aside);
        EXPECT_EQ(m.LastBatch.files, c.files.size());
        EXPECT_EQ(m.LastBatch.done, c.places.size());
        EXPECT_EQ(m.LastBatch.stoppedAt, c.stoppedAt);
    }
}

// A cols x rows matrix on x, y = 1.. with z = 10 * column + row.
XYZMatrix Ramp(int cols, int rows) {
    XYZMatrix m(cols, rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            m(c, r) = {static_cast<double>(c), static_cast<double>(r), 10.0 * c + r};
    return m;
}

// A model holding a read of a 3 x 2 grid, its work matrix, and results of the file before.
CSVViewModel ReadModel() {
    CSVViewModel m;
    m.Boxes[2].Grid = Ramp(5, 5);
    m.ClumpLayers[3] = Ramp(5, 5);
    m.SAVolStats = SurfaceStats{};
    m.ProcType = ResultType::Slope;
    CSVReadResult r;
    r.Grid = Ramp(3, 2);
    r.Bounds.ZMin = 11;
    r.Bounds.ZMax = 32;
    m.TakeRead(std::move(r), NamesOfCSVFile("/data/", "tooth.dat"));
    EXPECT_TRUE(m.MakeWork());
    return m;
}

// A read forgets the results of the file before, and the work matrix made from it clears
// the result field, the patch layers and the image boxes.
TEST(CSVViewModelGrids, AReadAndItsWorkMatrixLeaveNothingOfTheFileBefore) {
    CSVViewModel none;
    EXPECT_FALSE(none.MakeWork());
    EXPECT_THROW(none.RequireWorkMatrix("Statistics"), UserError);

    const CSVViewModel m = ReadModel();
    m.RequireWorkMatrix("Statistics");
    EXPECT_EQ(m.StemPath("x.bmp"), "/data/toothx.bmp");
    EXPECT_EQ(m.WorkXLines(), 3);
    EXPECT_EQ(m.WorkYLines(), 2);
    EXPECT_EQ(m.WorkGrid(3, 2).z, 32);
    EXPECT_EQ(m.WorkZMin, 11);
    EXPECT_EQ(m.WorkZMax, 32);
    EXPECT_EQ(m.ProcXLines(), 3);
    EXPECT_EQ(m.ProcYLines(), 2);
    EXPECT_EQ(m.ProcGrid(2, 2).z, 0);
    EXPECT_TRUE(m.Boxes[2].Grid.Empty());
    EXPECT_TRUE(m.ClumpLayers[3].Empty());
    EXPECT_FALSE(m.SAVolStats.has_value());
    EXPECT_EQ(m.ProcType, ResultType::None);
}

// A read is taken whole or not at all. Taken, every matrix is of the new file; when
// memory does not suffice for its work matrix nothing changes: the file before stays
// loaded with its own work matrix, outputs and results, and measures as before. (The
// loaded grid once became the new file's while the work matrix kept the new size with the
// old cells.) Under a memory limit 40 MB above what the process holds, the copy of a
// 2000 x 2000 grid (96 MB) cannot be made.
// The loaded grid shows its read until something changes it: a turn, a tooth shown or a
// multi-tooth read. Only then does a read of the same file read it again.
TEST(CSVViewModelGrids, TheLoadedGridShowsItsReadUntilItChanges) {
    CSVReadKey key;
    key.path = "/data/tooth.dat";
    key.size = 120;
    key.rule = GridSizeRule::Minimum;
    CSVReadKey other = key;
    other.originalModelFile = true;
    struct Case {
        const char* change;
        std::function<void(CSVViewModel&)> step;
    };
    const Case cases[] = {
        {"a turn", [](CSVViewModel& m) { m.ChangeLoadedGrid(RotateCW); }},
        {"a tooth shown",
         [](CSVViewModel& m) {
             Tooth t;
             t.gridded = true;
             t.grid = Ramp(2, 2);
             m.MultiTeeth.teeth.push_back(t);
             m.CurrTooth = 1;
             ASSERT_TRUE(m.ToothToCSV(false));
         }},
        {"a multi-tooth read",
         [](CSVViewModel& m) {
             m.TakeTeeth({}, {}, GridSizeRule::Minimum, NamesOfCSVFile("/teeth/", "sim.dat"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CSVViewModel m;
        CSVReadResult r;
        r.Grid = Ramp(3, 2);
        m.TakeRead(std::move(r), NamesOfCSVFile("/data/", "tooth.dat"), key);
        EXPECT_TRUE(m.ShowsRead(key));
        EXPECT_FALSE(m.ShowsRead(other));
        // Taking it up again clears the results and keeps the work matrix it made.
        m.ProcGrid(1, 1).z = 5;
        m.Boxes[1].Grid = Ramp(2, 2);
        const XYZPoint* work = m.WorkGrid.cells.data();
        m.RetakeRead();
        EXPECT_EQ(m.WorkGrid.cells.data(), work);
        EXPECT_EQ(m.ProcGrid(1, 1).z, 0);
        EXPECT_TRUE(m.Boxes[1].Grid.Empty());
        c.step(m);
        EXPECT_FALSE(m.ShowsRead(key));
    }
}

TEST(CSVViewModelGrids, AReadIsTakenWholeOrNotAtAll) {
    auto bigRead = [] {
        CSVReadResult big;
        big.Grid = XYZMatrix(2000, 2000);
        big.Bounds.ZMax = 5;
        return big;
    };
    {
        CSVViewModel m = ReadModel();
        m.TakeRead(bigRead(), NamesOfCSVFile("/data/", "big.dat"));
        for (const XYZMatrix* g : {&m.CSV.Grid, &m.WorkGrid, &m.ProcGrid}) {
            EXPECT_EQ(g->nx, 2000);
            EXPECT_EQ(g->cells.size(), 4'000'000u);
        }
        EXPECT_EQ(m.CSVFile.Base, "big");
        EXPECT_EQ(m.WorkZMax, 5);
    }
#if !ORV_TEST_ASAN  // the sanitizer ends the process where memory runs out
    const std::string fault = test::InChild([&]() -> std::string {
        CSVViewModel m = ReadModel();
        m.SAVolStats = SurfaceStats{};
        RunFeedback quiet;
        const SurfaceStats before = m.MeasureSurfaceOfWork(false, BatchPosition::Alone, quiet);
        CSVReadResult big = bigRead();
        if (!test::LimitMemoryTo(40e6)) return "the limit cannot be set";
        try {
            m.TakeRead(std::move(big), NamesOfCSVFile("/data/", "big.dat"));
            return "the read was taken under the limit";
        } catch (const std::bad_alloc&) {
        }
        std::string faults;
        for (const XYZMatrix* g : {&m.CSV.Grid, &m.WorkGrid, &m.ProcGrid})
            if (g->nx != 3 || g->ny != 2 || g->cells.size() != 6u)
                faults += "a matrix of " + std::to_string(g->nx) + " x " + std::to_string(g->ny) +
                          " with " + std::to_string(g->cells.size()) + " cells; ";
        if (m.CSVFile.Base != "tooth" || m.WorkFile.Base != "tooth")
            faults += "the outputs are named after " + m.CSVFile.Base;
        if (m.CSV.Bounds.ZMax != 32 || m.WorkZMax != 32) faults += "the height range changed; ";
        if (!m.SAVolStats) faults += "the statistics were forgotten; ";
        const SurfaceStats after = m.MeasureSurfaceOfWork(false, BatchPosition::Alone, quiet);
        if (after.surfaceArea != before.surfaceArea || after.volume != before.volume)
            faults += "the work matrix measures differently; ";
        return faults;
    });
    EXPECT_EQ(fault, "");
#endif
}

// Copies between the work matrix (-1), the result field (0) and the image boxes (1..4)
// take the matrix with its height range; the result field is filled by analyses only, and
// a source that holds nothing is refused.
TEST(CSVViewModelGrids, CopiesTakeTheMatrixWithItsHeightRange) {
    CSVViewModel m = ReadModel();
    EXPECT_THROW(m.CopyMatrix(0, 1, false), UserError);  // no result drawn yet
    EXPECT_THROW(m.CopyMatrix(3, 1, true), UserError);   // an empty box
    EXPECT_FALSE(m.CopyMatrix(-1, 0, true));
    EXPECT_FALSE(m.CopyMatrix(2, 2, true));

    EXPECT_TRUE(m.CopyMatrix(-1, 1, false));
    EXPECT_EQ(m.Boxes[1].Grid(3, 1).z, 31);
    EXPECT_EQ(m.Boxes[1].ZMin, 11);
    EXPECT_EQ(m.Boxes[1].ZMax, 32);

    m.TakeResult(Ramp(3, 2), ResultType::Contour);
    m.ProcZMin = -1;
    m.ProcZMax = 7;
    EXPECT_THROW(m.CopyMatrix(0, 4, false), UserError);  // the result not drawn yet
    EXPECT_TRUE(m.CopyMatrix(0, 4, true));
    EXPECT_EQ(m.Boxes[4].ZMin, -1);
    EXPECT_EQ(m.Boxes[4].ZMax, 7);
    EXPECT_TRUE(m.CopyMatrix(4, -1, true));
    EXPECT_EQ(m.WorkZMin, -1);
    EXPECT_EQ(m.WorkZMax, 7);
    EXPECT_EQ(m.ProcType, ResultType::Contour);
}

// Contour bands of the work matrix: the band height and the levels come from the grid the
// work matrix was made from (its spacing and height range), whatever the options carried
// in, whatever range a copy gave the work matrix and whatever the loaded grid shows since;
// a refused setting leaves the result field as it was.
TEST(CSVViewModelGrids, ContourBandsTakeTheSpacingAndRangeOfTheWorkMatrixsGrid) {
    CSVViewModel m = ReadModel();  // heights 11, 12, 21, 22, 31, 32; loaded range 11..32
    m.WorkSpacing.XInt = 2;
    m.CSV.Spacing.XInt = 7;  // a tooth shown since, say
    m.CSV.Bounds.ZMin = -50;
    m.WorkGrid(2, 2).z = kEmptyZ;
    m.WorkZMin = 0;  // as after a copy into the work matrix
    m.WorkZMax = 100;
    m.TakeAspectSlope({}, Ramp(3, 2), AspectSlopeMode::Slope);
    struct Case {
        const char* name;
        ContourScale scale;
        std::vector<double> bands;  // of cells (1, 1), (2, 1), (3, 1), (1, 2), (3, 2)
    };
    const Case cases[] = {
        // Band height 2 x 2 from 10, the multiple of the spacing at or below 11.
        {"xy int", ContourScale::XYInterval, {0, 2, 5, 0, 5}},
        // Three levels over 11..32: a step of 10.5.
        {"z range", ContourScale::ZRange, {0, 1, 2, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourOptions o;
        o.scale = c.scale;
        o.factor = 2;
        o.levels = 3;
        o.xInt = 0.5;  // replaced by the work matrix's grid's
        o.zMin = 0;
        o.zMax = 1;
        m.RunContourOnWork(o);
        EXPECT_EQ(m.ProcType, ResultType::Contour);
        EXPECT_FALSE(AspectSlopeModeOf(m.ProcType));
        const std::vector<double> bands = {m.ProcGrid(1, 1).z, m.ProcGrid(2, 1).z,
                                           m.ProcGrid(3, 1).z, m.ProcGrid(1, 2).z,
                                           m.ProcGrid(3, 2).z};
        EXPECT_EQ(bands, c.bands);
        EXPECT_EQ(m.ProcGrid(2, 2).z, kEmptyZ);
        EXPECT_EQ(m.ProcGrid(3, 2).x, 3);
        EXPECT_EQ(m.ProcGrid(3, 2).y, 2);
    }

    ContourOptions one;
    one.scale = ContourScale::ZRange;
    one.levels = 1;
    m.TakeResult(Ramp(3, 2), ResultType::Filter);
    EXPECT_THROW(m.RunContourOnWork(one), UserError);
    EXPECT_EQ(m.ProcType, ResultType::Filter);
    EXPECT_EQ(m.ProcGrid(3, 2).z, 32);
}

// A multi-tooth file of `teeth` teeth of 4 x 4 points each.
std::string TeethText(int teeth) {
    std::string text;
    for (int t = 1; t <= teeth; ++t) {
        text += "\"t\"," + std::to_string(t) + "\r\n1,2,3,4,5,6,7,8,9,10\r\n";
        for (int x = 1; x <= 4; ++x)
            for (int y = 1; y <= 4; ++y)
                text += std::to_string(x) + "," + std::to_string(y) + ",-" + std::to_string(x) + "\r\n";
        text += "0,0,666\r\n";
    }
    return text;
}

// Whether a multi-tooth file is split, and the names of its pieces, come from the file
// read alone, whatever was read or split before it; a file that fits is read, nothing
// written.
TEST(CSVViewModelTeeth, AReadSplitsOrReadsByTheFileItReads) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "b");
    dir.write("a4.csv", TeethText(4));
    dir.write("a2.csv", TeethText(2));
    dir.write("b/b5.csv", TeethText(5));
    dir.write("empty.csv", "");
    const std::string a = dir.str() + "/", b = dir.str() + "/b/";
    CSVViewModel m;
    CSVViewModel::TeethReadOptions o;
    o.maxTeeth = 3;
    o.rule = GridSizeRule::Default24;
    using Outcome = CSVViewModel::TeethRead::Outcome;
    struct Step {
        std::string dir, name;
        bool split;
        Outcome outcome;
        std::vector<std::string> written;
        std::int64_t stored;
    };
    const Step steps[] = {
        {a, "a4.csv", true, Outcome::Split, {a + "a4-1.csv", a + "a4-2.csv"}, 0},
        {a, "a2.csv", true, Outcome::Read, {}, 2},
        {a, "a4.csv", true, Outcome::Split, {a + "a4-1.csv", a + "a4-2.csv"}, 0},
        {b, "b5.csv", true, Outcome::Split, {b + "b5-1.csv", b + "b5-2.csv"}, 0},
        {a, "a2.csv", true, Outcome::Read, {}, 2},
        {b, "b5.csv", false, Outcome::TooMany, {}, 0},
        {a, "empty.csv", true, Outcome::Empty, {}, 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        o.split = st.split;
        RunFeedback feedback;
        const CSVViewModel::TeethRead r = m.ReadTeethFile(NamesOfCSVFile(st.dir, st.name), o, feedback);
        EXPECT_EQ(r.outcome, st.outcome);
        EXPECT_EQ(feedback.Written(), st.written);
        EXPECT_EQ(m.MultiTeeth.NoTeeth(), st.stored);
        if (st.outcome == Outcome::Read) {
            EXPECT_EQ(m.TeethFile.Base, "a2");
        }
    }
    EXPECT_EQ(dir.read("a4-1.csv").substr(0, 6), "\"t\",1\r");
    EXPECT_EQ(dir.read("b/b5-2.csv").substr(0, 6), "\"t\",4\r");
    o.maxTeeth = 0.4;
    RunFeedback feedback;
    EXPECT_THROW(m.ReadTeethFile(NamesOfCSVFile(a, "a2.csv"), o, feedback), UserError);
}

// A tooth becomes the loaded grid with its own height range or that of all teeth; the
// statistics kept for the sort move with the teeth when they are shown sorted.
TEST(CSVViewModelTeeth, ToothCopiesAndTheSortKeepTeethAndFiguresTogether) {
    CSVViewModel m;
    for (int t = 1; t <= 3; ++t) {
        Tooth tooth;
        tooth.params[1] = t;
        tooth.gridded = true;
        tooth.grid = Ramp(t, 1);
        tooth.zMin = t;
        tooth.zMax = 10 * t;
        m.MultiTeeth.teeth.push_back(tooth);
    }
    MultiToothStore store;
    store.teeth = std::move(m.MultiTeeth.teeth);
    store.AllTeethZMin = 1;
    store.AllTeethZMax = 30;
    MultiToothReadReport report;
    report.lastSpacing.XInt = report.lastSpacing.YInt = 0.5;
    report.lastGeometry.ReadXLines = 3;
    m.TakeTeeth(std::move(store), report, GridSizeRule::Default24,
                NamesOfCSVFile("/teeth/", "sim.dat"));
    EXPECT_EQ(m.MultiTeeth.NoTeeth(), 3);
    EXPECT_EQ(m.TeethFile.Dir, "/teeth/");
    EXPECT_EQ(m.CSV.Rule, GridSizeRule::Default24);
    EXPECT_EQ(m.CSV.Spacing.XInt, 0.5);
    EXPECT_EQ(m.CSV.Geometry.ReadXLines, 3);
    m.CurrTooth = 4;
    EXPECT_FALSE(m.ToothToCSV(false));
    m.CurrTooth = 2;
    ASSERT_TRUE(m.ToothToCSV(false));
    EXPECT_EQ(m.CSVXLines(), 2);
    EXPECT_EQ(m.CSV.Bounds.ZMin, 2);
    EXPECT_EQ(m.CSV.Bounds.ZMax, 20);
    ASSERT_TRUE(m.ToothToCSV(true));
    EXPECT_EQ(m.CSV.Bounds.ZMin, 1);
    EXPECT_EQ(m.CSV.Bounds.ZMax, 30);

    ToothStatsOptions o;
    o.vol = false;  // no volume, so no ratio either
    std::vector<ToothStats> stats(3);
    const double sa[] = {5, 1, 3}, ht[] = {50, 10, 30};
    for (std::size_t k = 0; k < 3; ++k) {
        stats[k].TotalSA = sa[k];
        stats[k].MaxHt = ht[k];
    }
    m.KeepToothStats(o, stats);
    EXPECT_TRUE(m.TeethStatsDone);
    EXPECT_THROW(m.SortTeethBy(CSVViewModel::ToothKey::Vol, true), UserError);
    m.SortTeethBy(CSVViewModel::ToothKey::SA, false);  // the order stays
    EXPECT_EQ(m.MultiTeeth.teeth[0].params[1], 1);
    m.CurrTooth = 3;
    m.SortTeethBy(CSVViewModel::ToothKey::SA, true);
    EXPECT_EQ(m.CurrTooth, 1);
    EXPECT_EQ(m.MultiTeeth.teeth[0].params[1], 2);
    EXPECT_EQ(m.MultiTeeth.teeth[1].params[1], 3);
    EXPECT_EQ(m.MultiTeeth.teeth[2].params[1], 1);
    EXPECT_EQ(m.TotalSAList, (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(m.MaxHtList, (std::vector<double>{10, 30, 50}));
    EXPECT_TRUE(m.TotalVolList.empty());
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The analyses' "00" summaries gather one line for each file of a batch, made by the first
// file and appended by the others, and a run outside a batch adds none; every table is
// told to the caller (for the line a stop leaves).
TEST(CSVViewModelBatch, SummariesGatherALineForEachFileOfABatchOnly) {
    test::TempDir dir;
    CSVViewModel m;
    auto take = [&](const std::string& name, double tilt) {
        CSVReadResult r;
        r.Grid = Ramp(7, 6);
        for (XYZPoint& p : r.Grid.cells)
            p.z = 1 + tilt * p.x + 0.02 * p.x * p.y;
        r.Spacing.XInt = r.Spacing.YInt = 1;
        r.Bounds.ZMin = 1;
        r.Bounds.ZMax = 3;
        m.TakeRead(std::move(r), NamesOfCSVFile(dir.str() + "/", name));
        ASSERT_TRUE(m.MakeWork());
    };
    RunFeedback feedback;  // told every table
    auto analyse = [&](BatchPosition at) {
        m.MeasureSurfaceOfWork(true, at, feedback);
        AspectSlopeRunOptions o;
        o.mode = o.selected = AspectSlopeMode::Slope;
        o.withStats = true;
        const AspectSlopeRun run = m.RunAspectSlopeOnWork(o, feedback);
        EXPECT_EQ(m.ProcType, ResultType::Slope);
        m.WriteAspectSlopeTables(run, o.selected, true, at, feedback);
    };
    double tilt = 0.1;
    m.RunBatch(
        dir.str() + "/", {"a.dat", "b.dat", "c.dat"},
        [&](const std::string& name, BatchPosition at) {
            take(name, tilt += 0.1);
            analyse(at);
        },
        feedback);
    const std::vector<std::string>& told = feedback.Written();
    EXPECT_EQ(Lines(dir.read("savol/00savolstats.csv")), 4);
    EXPECT_EQ(Lines(dir.read("slope/00slopestats.csv")), 4);
    for (const char* f : {"savol/csavolstats.csv", "slope/cslopestats.csv", "slope/cslopedata.csv",
                          "savol/00savolstats.csv", "slope/00slopestats.csv"})
        EXPECT_NE(std::find(told.begin(), told.end(), dir.file(f)), told.end()) << f;

    take("d.dat", 0.5);
    analyse(BatchPosition::Alone);
    EXPECT_EQ(Lines(dir.read("savol/00savolstats.csv")), 4);
    EXPECT_EQ(Lines(dir.read("slope/00slopestats.csv")), 4);
    EXPECT_TRUE(std::filesystem::exists(dir.file("savol/dsavolstats.csv")));
    ASSERT_TRUE(m.SAVolStats.has_value());
}

// A patch count of the orientation classes: its layers in the image boxes, and in a batch
// its patch and OPCR summaries gather a line for each file.
TEST(CSVViewModelBatch, PatchCountsFillTheBoxesAndGatherTheirSummaries) {
    test::TempDir dir;
    CSVViewModel m;
    RunFeedback progress;  // told every table
    double bump = 0;
    m.RunBatch(
        dir.str() + "/", {"a.dat", "b.dat"},
        [&](const std::string& name, BatchPosition at) {
            CSVReadResult r;
            r.Grid = Ramp(16, 14);
            bump += 0.5;
            for (XYZPoint& p : r.Grid.cells)
                p.z = 3 + bump * std::sin(p.x / 2.0) + 0.3 * std::cos(p.y / 3.0);
            r.Spacing.XInt = r.Spacing.YInt = 1;
            r.Bounds.ZMin = 0;
            r.Bounds.ZMax = 5;
            m.TakeRead(std::move(r), NamesOfCSVFile(dir.str() + "/", name));
            EXPECT_TRUE(m.MakeWork());
            AspectSlopeRunOptions a;  // orientation classes
            m.RunAspectSlopeOnWork(a, progress);
            RenderOptions ro;
            ro.kind = ResultKind::Aspect;
            ro.aspectCategories = 8;
            m.RenderProc(ro);
            PatchCountRunOptions o;
            o.repeats = 2;
            const PatchCountRun run = m.RunPatchCountOnResult(o, progress);
            EXPECT_EQ(run.name, "cl_asp8_2");
            m.KeepPatchLayers(run.counts.firstLayers);
            m.WritePatchCountTables(run, true, at, progress);
        },
        progress);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(m.Boxes[static_cast<std::size_t>(k)].XLines(), 16) << k;
        EXPECT_EQ(m.Boxes[static_cast<std::size_t>(k)].YLines(), 14) << k;
    }
    EXPECT_EQ(Lines(dir.read("cl_asp8_2/00cl_asp8_2allresults.csv")), 3);
    EXPECT_EQ(Lines(dir.read("cl_asp8_2/00cl_asp8_2_R2-OPCRallresults.csv")), 3);
    const std::vector<std::string>& told = progress.Written();
    for (const char* f : {"cl_asp8_2/b-cl_asp8_2.csv", "cl_asp8_2/b-cl_asp8_2results.csv"})
        EXPECT_NE(std::find(told.begin(), told.end(), dir.file(f)), told.end()) << f;
}

}  // namespace
}  // namespace orv
