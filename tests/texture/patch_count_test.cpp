// The orientation patch count: classes, the first pass, the four sweeps with their
// overwriting equivalences and the flattening, sizes, statistics, names and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "support/tempdir.h"
#include "texture/patch_count.h"
#include "texture_helpers.h"

namespace orv {
namespace {

// ---- a literal transcription of the labelling, for comparison ----
// Layers as doubles with 9999 for empty, the equivalence table as a plain array, the
// flattening as its nested loop: slow, but step for step the procedure as written.
struct Reference {
    int nx, ny;
    std::vector<double> layer[8];  // 1..7 used
    std::vector<int> equiv;
    int noLabels = 0;
    double& at(int k, int x, int y) { return layer[k][(y - 1) * nx + (x - 1)]; }

    Reference(const std::vector<double>& classes, int nx_, int ny_) : nx(nx_), ny(ny_) {
        for (auto& l : layer)
            l.assign(static_cast<std::size_t>(nx) * ny, 0);
        layer[1] = classes;
        int counter = 0;
        for (int y = 1; y <= ny; ++y)
            for (int x = 1; x <= nx; ++x) {
                const double c = at(1, x, y);
                double& z = at(2, x, y);
                if (c == kEmptyZ) {
                    z = kEmptyZ;
                } else if (x == 1 && y == 1) {
                    z = ++counter;
                } else if (x == 1) {
                    z = at(1, 1, y - 1) == c ? at(2, 1, y - 1) : ++counter;
                } else if (y == 1) {
                    z = at(1, x - 1, 1) == c ? at(2, x - 1, 1) : ++counter;
                } else {
                    const bool below = at(1, x, y - 1) == c, left = at(1, x - 1, y) == c;
                    if (!below && !left) {
                        z = ++counter;
                    } else {
                        if (below) z = at(2, x, y - 1);
                        if (left) z = at(2, x - 1, y);
                    }
                }
            }
        noLabels = counter;
        equiv.assign(static_cast<std::size_t>(noLabels) + 1, 0);
        for (int w = 2; w <= 5; ++w) {
            auto find = [&](int x, int y) {
                const double L = at(w, x, y);
                if (L == kEmptyZ) return;
                auto nb = [&](int X, int Y) {
                    if (at(1, X, Y) != at(1, x, y)) return;
                    const double M = at(w, X, Y);
                    if (M == L) return;
                    equiv[static_cast<int>(std::max(L, M))] = static_cast<int>(std::min(L, M));
                };
                if (y != ny) nb(x, y + 1);
                if (y != 1) nb(x, y - 1);
                if (x != nx) nb(x + 1, y);
                if (x != 1) nb(x - 1, y);
            };
            if (w == 2)
                for (int y = 1; y <= ny; ++y)
                    for (int x = 1; x <= nx; ++x)
                        find(x, y);
            if (w == 3)
                for (int x = 1; x <= nx; ++x)
                    for (int y = 1; y <= ny; ++y)
                        find(x, y);
            if (w == 4)
                for (int y = ny; y >= 1; --y)
                    for (int x = nx; x >= 1; --x)
                        find(x, y);
            if (w == 5)
                for (int x = nx; x >= 1; --x)
                    for (int y = ny; y >= 1; --y)
                        find(x, y);
            LiteralFlatten(equiv);
            for (int y = 1; y <= ny; ++y)
                for (int x = 1; x <= nx; ++x) {
                    if (at(2, x, y) == kEmptyZ) {
                        at(w + 1, x, y) = kEmptyZ;
                    } else {
                        const int L = static_cast<int>(at(w, x, y));
                        at(w + 1, x, y) = equiv[L] != 0 ? equiv[L] : L;
                    }
                }
        }
    }

    static void LiteralFlatten(std::vector<int>& equiv) {
        const int n = static_cast<int>(equiv.size()) - 1;
        for (int t = n; t >= 1; --t) {
            const int p = equiv[t];
            if (p == 0) continue;
            const int g = equiv[p];
            if (g == 0) continue;
            for (int k = n; k >= g; --k)
                if (equiv[k] == p) equiv[k] = g;
        }
    }
};

// Classes from a picture: '.' empty, digits 1..9 classes; the first text line is the
// top row (the largest y), as the views draw it.
struct Picture {
    int nx = 0, ny = 0;
    std::vector<double> classes;  // 9999 for empty
};
Picture FromRows(const std::vector<std::string>& rows) {
    Picture p;
    p.ny = static_cast<int>(rows.size());
    p.nx = static_cast<int>(rows[0].size());
    p.classes.assign(static_cast<std::size_t>(p.nx) * p.ny, kEmptyZ);
    for (int r = 0; r < p.ny; ++r) {
        const int y = p.ny - r;
        for (int x = 1; x <= p.nx; ++x) {
            const char ch = rows[r][x - 1];
            if (ch != '.') p.classes[(y - 1) * p.nx + (x - 1)] = ch - '0';
        }
    }
    return p;
}

// The class field as values that the contour classing (offset 0, width 1) turns into
// the same classes: value c - 1 gives class c.
ZField ValuesOf(const Picture& p) {
    ZField z(p.nx, p.ny);
    for (std::size_t i = 0; i < p.classes.size(); ++i)
        z.z[i] = p.classes[i] == kEmptyZ ? kEmptyZ : p.classes[i] - 1;
    return z;
}
PatchClassing Plain() {
    PatchClassing c;
    c.noCat = 9;
    c.offset = 0;
    c.binWidth = 1;
    return c;
}
XYZMatrix WorkOf(const Picture& p) {
    return test::MakeGrid(p.nx, p.ny, 1, [](int, int) { return 1.0; });
}

// The patch numbers of every cell of one class that the count accepted, as distinct
// final labels.
int FinalLabelsOfClass(const PatchLayers& L, int cls) {
    std::vector<std::int32_t> seen;
    for (std::size_t i = 0; i < L.layer[0].size(); ++i)
        if (L.layer[0][i] == cls) seen.push_back(L.layer[5][i]);
    std::sort(seen.begin(), seen.end());
    return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

void ExpectSameAsReference(const Picture& p) {
    Reference ref(p.classes, p.nx, p.ny);
    PatchLayers L;
    const PatchCountResult r = CountPatches(ValuesOf(p), WorkOf(p), Plain(), 0, &L);
    ASSERT_EQ(r.NoLabels, ref.noLabels);
    for (int k = 1; k <= 6; ++k)
        for (std::size_t i = 0; i < L.layer[0].size(); ++i) {
            const double mine = L.layer[k - 1][i] == kNoLabel ? kEmptyZ : L.layer[k - 1][i];
            ASSERT_EQ(mine, ref.layer[k][i]) << "layer " << k << " cell " << i;
        }
}

// ---- classes ----

TEST(PatchClasses, OrientationCategoriesWrapAndRotate) {
    const PatchClassing c8 = OrientationClassing(8, 1, 1, false);
    EXPECT_EQ(c8.binWidth, 45);
    EXPECT_DOUBLE_EQ(c8.offset, 22.5);
    struct Case {
        PatchClassing c;
        double v;
        int cls;
    };
    const PatchClassing r8 = OrientationClassing(8, 8, 8, false);  // 22.5 + 7 * 45/8
    const PatchClassing c7 = OrientationClassing(7, 1, 1, false);
    const PatchClassing c9 = OrientationClassing(9, 1, 1, false);
    const Case cases[] = {
        {c8, 10, 1},     {c8, 350, 1},   {c8, 337.49, 8}, {c8, 337.5, 1},
        {c8, 0, 1},      {c8, 22.5, 2},  {c8, -1, 9},     {r8, 359, 2},
        {c8, kEmptyZ, kNoLabel},         {c7, 25, 1},     {c7, 25.3, 2},  // width 51, offset 25.71
        {c9, 39.99 - 20, 1},             {c9, 20, 2},
    };
    EXPECT_EQ(c7.binWidth, 51);
    EXPECT_DOUBLE_EQ(c7.offset, 360.0 / 7 / 2);
    EXPECT_EQ(c9.binWidth, 40);
    for (const Case& k : cases)
        EXPECT_EQ(PatchClassOf(k.v, k.c), k.cls) << k.v;
    EXPECT_DOUBLE_EQ(OrientationClassing(8, 8, 2, false).offset, 22.5 + 45.0 / 8);
    EXPECT_EQ(PatchClassOf(-1, OrientationClassing(8, 1, 1, true)), kNoLabel);
}

TEST(PatchClasses, RefusesCategoriesAndRepeatsThatAreNotWhole) {
    // A repeat count of 2.5 would loop twice or three times and divide by 2.5.
    for (double bad : {0.0, -1.0, 2.5, std::nan("")}) {
        EXPECT_THROW(OrientationClassing(8, bad, 1, false), UserError) << bad;
        EXPECT_THROW(OrientationClassing(bad, 1, 1, false), UserError) << bad;
    }
}

TEST(PatchClasses, ContourBandsOffsetByTheirLowestBand) {
    // Bands 3..5: three classes, band v gives Int(v) + 1, and 4 and 5 wrap to 1 and 2.
    const PatchClassing c = ContourClassing(3, 5, false);
    EXPECT_EQ(c.noCat, 3);
    EXPECT_EQ(PatchClassOf(3, c), 1);
    EXPECT_EQ(PatchClassOf(4, c), 2);
    EXPECT_EQ(PatchClassOf(5, c), 6);
}

// ---- hand-worked fields ----

TEST(PatchLabels, FirstPassAndSweepsOnSmallFields) {
    // Rows are drawn top first; row 1 is the bottom text line.
    // A U standing on its base: the base row hands label 1 along (left wins), and both
    // arms take it from below, so the first pass gives one label.
    {
        const Picture p = FromRows({
            "1.1..",
            "1.1..",
            "1.1..",
            "111..",
            ".....",
        });
        PatchLayers L;
        const PatchCountResult r = CountPatches(ValuesOf(p), WorkOf(p), Plain(), 0, &L);
        EXPECT_EQ(r.NoLabels, 1);
        EXPECT_EQ(r.NoClumps, 1);
        ExpectSameAsReference(p);
    }
    // A U upside down: the arms start apart (labels 1 and 2); on the top bar the cell
    // above arm 2 has label 2 below and label 1 to its left, and the left one wins. The
    // first sweep links 2 to 1 where arm 2 meets the bar: one patch of 9 cells.
    {
        const Picture p = FromRows({
            "111..",
            "1.1..",
            "1.1..",
            "1.1..",
            ".....",
        });
        PatchLayers L;
        const PatchCountResult r = CountPatches(ValuesOf(p), WorkOf(p), Plain(), 0, &L);
        EXPECT_EQ(r.NoLabels, 2);
        EXPECT_EQ(L.at(1, 1, 2), 1);
        EXPECT_EQ(L.at(1, 3, 2), 2);
        EXPECT_EQ(L.at(1, 3, 5), 1);  // left wins over below
        EXPECT_EQ(L.at(2, 3, 2), 1);  // joined after sweep 1
        EXPECT_EQ(r.NoClumps, 1);
        EXPECT_EQ(r.ClumpSizeList, std::vector<double>{9});
        ExpectSameAsReference(p);
    }
    // Cells that touch only at a corner are separate patches; classes do not mix.
    {
        const Picture p = FromRows({
            "1.2...",
            ".1.2..",
            "..1...",
            "222...",
            "......",
        });
        PatchLayers L;
        const PatchCountResult r = CountPatches(ValuesOf(p), WorkOf(p), Plain(), 0, &L);
        EXPECT_EQ(FinalLabelsOfClass(L, 1), 3);
        EXPECT_EQ(FinalLabelsOfClass(L, 2), 3);
        EXPECT_EQ(r.NoClumps, 6);
        ExpectSameAsReference(p);
    }
}

TEST(PatchLabels, FourSweepsCanLeaveAChainUnmergedAndThenItCountsTwo) {
    // One connected region of one-cell-wide arms (61 cells). The first pass hands out
    // labels 1..6; the sweeps overwrite links (a label touching two smaller ones keeps
    // only the last link a sweep finds), and after the fourth sweep the arms still carry
    // the labels 1 and 2: two patches, as the published counts have it.
    const Picture p = FromRows({
        "..1111111111111",
        "..1...1.1...1.1",
        "..1111111111111",
        "....1.1.1.1.1.1",
        "111.1.1.1.1.1.1",
        "1.1...1.1.1....",
        "1111111.111....",
    });
    PatchLayers L;
    const PatchCountResult r = CountPatches(ValuesOf(p), WorkOf(p), Plain(), 0, &L);
    EXPECT_EQ(r.NoLabels, 6);
    EXPECT_EQ(FinalLabelsOfClass(L, 1), 2);
    EXPECT_EQ(r.NoClumps, 2);
    ASSERT_EQ(r.ClumpSizeList.size(), 2u);
    EXPECT_EQ(r.ClumpSizeList[0] + r.ClumpSizeList[1], 61);
    // The arms x = 9 and x = 11 of rows 1..4 keep label 2, everything else label 1.
    EXPECT_EQ(L.at(5, 9, 1), 2);
    EXPECT_EQ(L.at(5, 11, 4), 2);
    EXPECT_EQ(L.at(5, 7, 1), 1);
    EXPECT_EQ(L.at(5, 3, 5), 1);
    ExpectSameAsReference(p);
}

TEST(PatchLabels, MatchTheLiteralProcedureOnRandomFields) {
    std::mt19937 gen(7);
    for (int run = 0; run < 300; ++run) {
        Picture p;
        p.nx = 3 + static_cast<int>(gen() % 14);
        p.ny = 3 + static_cast<int>(gen() % 14);
        p.classes.resize(static_cast<std::size_t>(p.nx) * p.ny);
        const int classes = 1 + static_cast<int>(gen() % 3);
        for (double& c : p.classes)
            c = gen() % 6 == 0 ? kEmptyZ : 1 + static_cast<double>(gen() % classes);
        ExpectSameAsReference(p);
        if (HasFatalFailure()) return;
    }
}

TEST(PatchLabels, FlatteningAsTheNestedLoopOnRandomTables) {
    std::mt19937 gen(11);
    for (int run = 0; run < 2000; ++run) {
        const int n = 1 + static_cast<int>(gen() % 40);
        std::vector<std::int32_t> mine(static_cast<std::size_t>(n) + 1, 0);
        for (int k = 2; k <= n; ++k)
            if (gen() % 3 != 0) mine[k] = 1 + static_cast<std::int32_t>(gen() % (k - 1));
        std::vector<int> ref(mine.begin(), mine.end());
        Reference::LiteralFlatten(ref);
        FlattenEquiv(mine);
        ASSERT_EQ(std::vector<int>(mine.begin(), mine.end()), ref) << "run " << run;
    }
}

// ---- sizes, statistics, diversity ----

TEST(PatchSizes, MinimumIsStrictAndRejectedCellsReadEmpty) {
    // Class 1: a patch of 2 cells; class 2: a patch of 3 cells; class 3: 1 cell.
    const Picture p = FromRows({
        "11.....",
        ".......",
        "222..3.",
        ".......",
    });
    PatchLayers L;
    const PatchCountResult r = CountPatches(ValuesOf(p), WorkOf(p), Plain(), 2, &L);
    EXPECT_EQ(r.NoClumps, 1);
    EXPECT_EQ(r.ClumpSizeList, std::vector<double>{3});
    EXPECT_EQ(L.at(6, 1, 4), kNoLabel);  // the patch of 2 is rejected
    EXPECT_EQ(L.at(6, 2, 2), 1);
    EXPECT_EQ(L.at(6, 6, 2), kNoLabel);
    // one patch: every figure is its size, SD 0, no diversity
    EXPECT_EQ(r.Sizes.SampleMean, 3);
    EXPECT_EQ(r.Sizes.Sample1Q, 3);
    EXPECT_EQ(r.Sizes.SampleSD, 0);
    EXPECT_EQ(r.PatchDiversityClump, 0);
    // "Min. patch" 0 keeps the single cell too
    EXPECT_EQ(CountPatches(ValuesOf(p), WorkOf(p), Plain(), 0).NoClumps, 3);
}

TEST(PatchSizes, NoPatchAndEmptyFieldGiveZeros) {
    const Picture p = FromRows({"1.2", "...", "3.."});
    const PatchCountResult r = CountPatches(ValuesOf(p), WorkOf(p), Plain(), 2);
    EXPECT_EQ(r.NoClumps, 0);
    EXPECT_EQ(r.Sizes.SampleMean, 0);
    EXPECT_EQ(r.Sizes.SampleMax, 0);
    EXPECT_EQ(r.PatchDiversityClump, 0);
    const Picture e = FromRows({"...", "..."});
    const PatchCountResult s = CountPatches(ValuesOf(e), WorkOf(e), Plain(), 0);
    EXPECT_EQ(s.NoLabels, 0);
    EXPECT_EQ(s.NoClumps, 0);
}

TEST(PatchSizes, DiversityOfTwoEqualPatches) {
    // Two patches of 10 cells on a work matrix with 40 non-empty interior cells:
    // p = 0.25 each, 1 / (0.0625 + 0.0625) = 8.
    Picture p;
    p.nx = 12;
    p.ny = 3;
    p.classes.assign(36, kEmptyZ);
    for (int x = 1; x <= 10; ++x) {
        p.classes[(1 - 1) * 12 + (x - 1)] = 1;
        p.classes[(3 - 1) * 12 + (x - 1)] = 2;
    }
    const XYZMatrix work = test::MakeGrid(7, 10, 1, [](int, int) { return 1.0; });  // 5 x 8 inside
    const PatchCountResult r = CountPatches(ValuesOf(p), work, Plain(), 2);
    EXPECT_EQ(r.TotalPixels, 40);
    EXPECT_EQ(r.NoClumps, 2);
    EXPECT_DOUBLE_EQ(r.PatchDiversityClump, 8);
    // With no interior cell there is nothing to share: 0, not a division by zero.
    const XYZMatrix tiny = test::MakeGrid(2, 2, 1, [](int, int) { return 1.0; });
    EXPECT_EQ(CountPatches(ValuesOf(p), tiny, Plain(), 2).PatchDiversityClump, 0);
}

TEST(PatchSizes, TotalPixelsLeavesOutBorderAndEmptyCells) {
    const XYZMatrix work =
        test::MakeGrid(5, 4, 1, [](int i, int j) { return i == 3 && j == 2 ? kEmptyZ : 1.0; });
    const Picture p = FromRows({"1...."});
    EXPECT_EQ(CountPatches(ValuesOf(p), work, Plain(), 0).TotalPixels, 3 * 2 - 1);
}

TEST(PatchSizes, LabelsBeyondSixteenBitsAreCounted) {
    // A checkerboard hands out one label per cell: 90,000 labels, more than a 16-bit
    // counter holds.
    const int n = 300;
    ZField z(n, n);
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            z(x, y) = (x + y) % 2 ? 10 : 100;
    const XYZMatrix work = test::MakeGrid(n, n, 1, [](int, int) { return 1.0; });
    const PatchCountResult r = CountPatches(z, work, OrientationClassing(8, 1, 1, false), 0);
    EXPECT_EQ(r.NoLabels, n * n);
    EXPECT_EQ(r.NoClumps, n * n);
}

// ---- OPCR ----

TEST(OPCR, MeansOverRepeatsOnASmoothSurface) {
    // A cone: its orientation turns smoothly round the apex, so each repeat cuts it into
    // 8 sectors, turned by 45/8 degrees from one repeat to the next.
    const int n = 41;
    ZField aspect(n, n, kEmptyZ);
    for (int y = 2; y <= n - 1; ++y)
        for (int x = 2; x <= n - 1; ++x) {
            const double dx = x - 21, dy = y - 21;
            if (dx == 0 && dy == 0) continue;
            double a = std::atan2(dx, dy) * 180 / 3.14159265358979;
            if (a < 0) a += 360;
            aspect(x, y) = a;
        }
    const XYZMatrix work = test::MakeGrid(n, n, 1, [](int, int) { return 1.0; });
    Progress progress;
    const OPCRResult r = CountPatchesRepeated(
        aspect, work, 8, [](int rot) { return OrientationClassing(8, 8, rot, false); }, 2,
        progress);
    EXPECT_EQ(r.repeats, 8);
    // Every repeat sees 8 sectors of the cone (possibly a few stray cells at the
    // sector edges, which the minimum of 2 drops).
    double sum = 0, sumDiv = 0;
    for (int rot = 1; rot <= 8; ++rot) {
        const PatchCountResult one =
            CountPatches(aspect, work, OrientationClassing(8, 8, rot, false), 2);
        EXPECT_GE(one.NoClumps, 8) << rot;
        EXPECT_LE(one.NoClumps, 9) << rot;
        sum += static_cast<double>(one.NoClumps);
        sumDiv += one.PatchDiversityClump;
        if (rot == 1) {
            EXPECT_EQ(one.ClumpSizeList, r.first.ClumpSizeList);
        }
    }
    EXPECT_DOUBLE_EQ(r.NoClumps, sum / 8);
    EXPECT_DOUBLE_EQ(r.Diversity, sumDiv / 8);
    EXPECT_EQ(r.first.TotalPixels, 39 * 39);
    // The last repeat's layers are kept for the image boxes.
    EXPECT_EQ(r.lastLayers.nx, n);
}

// ---- names and files ----

TEST(PatchNames, DefaultsAndTheirForms) {
    PatchNameOptions asp;
    EXPECT_EQ(PatchAnalysisName(asp, 8, 2, 2, "10", "10"), "cl_asp8_2");
    asp.useMinSlope = true;
    EXPECT_EQ(PatchAnalysisName(asp, 8, 2, 2, "10", "10"), "cl_asp8_2_10");
    asp.voidHoriz = true;
    EXPECT_EQ(PatchAnalysisName(asp, 8, 2, 2, "10", "10"), "cl_asp8_2_10vh");
    PatchNameOptions con;
    con.contour = true;
    EXPECT_EQ(PatchAnalysisName(con, 0, 2, 2, "10", "10"), "cl_con2_2");
    EXPECT_EQ(PatchAnalysisName(con, 0, 2, 0.5, "10", "10"), "cl_con0.5_2");
    con.contourByRange = true;
    EXPECT_EQ(PatchAnalysisName(con, 0, 2, 2, "10", "10"), "cl_cor10_2");
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PatchFilesTest : public ::testing::Test {
  protected:
    const test::TempDir temp;
    const std::filesystem::path dir = temp.path();
};

TEST_F(PatchFilesTest, FilesByteForByte) {
    // 4 x 3 cells: class 1 on the left (4 cells), class 2 on the right (3 cells), one
    // single cell of class 3; minimum 2.
    const Picture p = FromRows({
        "11.2",
        "11.2",
        "3..2",
    });
    const XYZMatrix work = test::MakeGrid(4, 3, 0.5, [](int, int) { return 1.0; });
    PatchLayers L;
    const PatchCountResult r = CountPatches(ValuesOf(p), work, Plain(), 2, &L);
    SummaryTable table;
    const std::string d = dir.string() + "/";
    PatchFiles f = WritePatchFiles(d, "tooth", "cl_asp8_2", work, L, r, true, 0, table);
    EXPECT_EQ(f.PixelsInClumps, 7);
    const std::filesystem::path folder = dir / "cl_asp8_2";
    // Labels: 1 the single cell (class 3, rejected), 2 the right column (3 cells), 3 the
    // left block (4 cells). Rows outer, columns inner; coordinates from the work matrix.
    EXPECT_EQ(ReadAll(folder / "tooth-cl_asp8_2.csv"),
              "2,.5,1\r\n.5,1,2\r\n1,1,2\r\n2,1,1\r\n.5,1.5,2\r\n1,1.5,2\r\n2,1.5,1\r\n");
    const std::string header =
        "\"ClumpInfo\",\"NoClumps\",\"ClumpSizeMean\",\"ClumpSizeSD\",\"ClumpSizeMin\","
        "\"ClumpSizeMax\",\"ClumpSizeMed\",\"ClumpSize1Q\",\"ClumpSize3Q\","
        "\"PatchDiversityClump\",\"TotalPixels\",\"PixelsInClumps\"\r\n";
    // TotalPixels 2 (the interior of 4 x 3), so the diversity is 1 / (1.5^2 + 2^2).
    EXPECT_EQ(ReadAll(folder / "tooth-cl_asp8_2results.csv"),
              header + "\"cl_asp8_2\",2,3.5,.707106781186548,3,4,3.5,3.25,3.75,.16,2,7\r\n"
                       "\r\n\"ClumpNo\",\"ClumpSize\"\r\n1,3\r\n2,4\r\n");
    EXPECT_EQ(ReadAll(folder / "00cl_asp8_2allresults.csv"),
              "\"File\"," + header +
                  "\"tooth\",\"cl_asp8_2\",2,3.5,.707106781186548,3,4,3.5,3.25,3.75,.16,2,7\r\n");
    // A later file of the batch appends one line; a single run starts afresh.
    WritePatchFiles(d, "second", "cl_asp8_2", work, L, r, true, -1, table);
    const std::string two = ReadAll(folder / "00cl_asp8_2allresults.csv");
    EXPECT_NE(two.find("\"second\",\"cl_asp8_2\""), std::string::npos);
    SummaryTable fresh;
    WritePatchFiles(d, "third", "cl_asp8_2", work, L, r, true, 0, fresh);
    EXPECT_EQ(ReadAll(folder / "00cl_asp8_2allresults.csv"),
              "\"File\"," + header +
                  "\"third\",\"cl_asp8_2\",2,3.5,.707106781186548,3,4,3.5,3.25,3.75,.16,2,7\r\n");
}

TEST_F(PatchFilesTest, NoPatchWritesEmptyCellFileAndFourLineTable) {
    const Picture p = FromRows({"1.2", "...", "3.."});
    const XYZMatrix work = test::MakeGrid(3, 3, 1, [](int, int) { return 1.0; });
    PatchLayers L;
    const PatchCountResult r = CountPatches(ValuesOf(p), work, Plain(), 2, &L);
    SummaryTable table;
    WritePatchFiles(dir.string(), "t", "cl_asp8_2", work, L, r, false, 0, table);
    EXPECT_EQ(ReadAll(dir / "cl_asp8_2" / "t-cl_asp8_2.csv"), "");
    const std::string results = ReadAll(dir / "cl_asp8_2" / "t-cl_asp8_2results.csv");
    EXPECT_NE(results.find("\"cl_asp8_2\",0,0,0,0,0,0,0,0,0,1,0\r\n\r\n\"ClumpNo\",\"ClumpSize\"\r\n"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "cl_asp8_2" / "00cl_asp8_2allresults.csv"));
}

TEST_F(PatchFilesTest, OPCRSummaryNamesTheRepeats) {
    OPCRResult r;
    r.repeats = 8;
    r.NoClumps = 7.5;
    r.first.TotalPixels = 40;
    SummaryTable table;
    WriteOPCRSummary(dir.string(), "tooth", "cl_asp8_2", r, 12, 0, table);
    EXPECT_EQ(ReadAll(dir / "cl_asp8_2" / "00cl_asp8_2_R8-OPCRallresults.csv"),
              "\"File\",\"ClumpInfo\",\"NoClumps_OPCR\",\"ClumpSizeMean_OPCR\","
              "\"ClumpSizeSD_OPCR\",\"ClumpSizeMin_OPCR\",\"ClumpSizeMax_OPCR\","
              "\"ClumpSizeMed_OPCR\",\"ClumpSize1Q_OPCR\",\"ClumpSize3Q_OPCR\","
              "\"PatchDiversityClump_OPCR\",\"TotalPixels\",\"PixelsInClumps\"\r\n"
              "\"tooth\",\"cl_asp8_2_R8\",7.5,0,0,0,0,0,0,0,0,40,12\r\n");
}

}  // namespace
}  // namespace orv
