/*
 * Counts orientation or contour patches in a result field and writes their results. PatchClassOf
 * turns each cell value into a class, using a PatchClassing from OrientationClassing or
 * ContourClassing. CountPatches then runs FirstLabelPass and four EquivalenceSweep calls that
 * share one equivalence table, sizes the final labels, keeps those above the minimum and derives
 * the statistics and diversity. CountPatchesRepeated runs that count once per rotation and
 * averages the results. The writers put the cell list, the results table and the batch summary
 * lines into the analysis folder.
 */
#include "texture/patch_count.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/parallel.h"
#include "shared/textio.h"

namespace orv {

namespace {

// Accepts 1, 2, 3 and so on; 0, 2.5, the infinities and NaN fail, NaN because it fails isfinite
// and every comparison.
bool IsWholeAtLeastOne(double v) {
    return std::isfinite(v) && v >= 1 && v == std::floor(v);
}

}  // namespace

PatchClassing OrientationClassing(double noCat, double repeats, int rotation, bool voidHoriz) {
    if (!IsWholeAtLeastOne(noCat))
        throw UserError("The number of orientation categories must be a whole number of at "
                        "least 1.",
                        "OPC");
    if (!IsWholeAtLeastOne(repeats))
        throw UserError("The number of OPCR rotations must be a whole number of at least 1.",
                        "OPC");
    PatchClassing c;
    c.noCat = static_cast<int>(noCat);
    // Width and offset are rounded differently: for noCat 7 the width is 51 (360 / 7 = 51.43
    // rounded) while the offset starts at 25.71, so the seven bins span 357 degrees and values
    // near 360 can reach class noCat + 1 or noCat + 2, which PatchClassOf wraps.
    c.binWidth = static_cast<int>(CLngHalfEven(360.0 / noCat));
    const double step = 360.0 / (noCat * repeats);
    // Each rotation shifts the bins by one share of a bin: noCat 8, repeats 3, rotation 2 gives
    // step 15 and offset 22.5 + 15 = 37.5; rotation 1 keeps the half-bin offset.
    c.offset = (360.0 / noCat) / 2 + (rotation - 1) * step;
    c.voidHoriz = voidHoriz;
    return c;
}

PatchClassing ContourClassing(double bandMin, double bandMax, bool voidHoriz) {
    PatchClassing c;
    // noCat counts the bands from bandMin to bandMax inclusive, so bands 0..4 give 5; with offset
    // 0 and width 1 a value v lands in class floor(v) + 1.
    c.noCat = static_cast<int>(CLngHalfEven(bandMax - bandMin + 1));
    c.offset = 0;
    c.binWidth = 1;
    c.voidHoriz = voidHoriz;
    return c;
}

std::int32_t PatchClassOf(double v, const PatchClassing& c) {
    // The empty marker is tested first, so it never reaches the -1 test or the binning.
    if (v == kEmptyZ) return kNoLabel;
    if (v == -1) return c.voidHoriz ? kNoLabel : c.noCat + 1;
    // With the default classing (offset 22.5, width 45), v = 30 gives floor(52.5 / 45) + 1 = 2,
    // and v = 350 gives floor(372.5 / 45) + 1 = 9, which wraps to 1 below.
    std::int64_t k = static_cast<std::int64_t>(std::floor((v + c.offset) / c.binWidth)) + 1;
    // noCat + 2 arises when the width was rounded down: noCat 7, width 51, offset 64.29 (rotation
    // 4 of 4) and v = 359 give floor(423.29 / 51) + 1 = 9, which becomes 2.
    if (k == c.noCat + 1)
        k = 1;
    else if (k == c.noCat + 2)
        k = 2;
    return static_cast<std::int32_t>(k);
}

// ---- the first pass ----

std::int64_t FirstLabelPass(int nx, int ny, const std::vector<std::int32_t>& cls,
                            std::vector<std::int32_t>& label) {
    // Every cell starts without a label, so cells without a class stay kNoLabel and the sweeps
    // skip them.
    label.assign(cls.size(), kNoLabel);
    std::int32_t counter = 0;
    for (int y = 1; y <= ny; ++y) {
        const std::size_t row = static_cast<std::size_t>(y - 1) * nx;
        for (int x = 1; x <= nx; ++x) {
            const std::size_t i = row + (x - 1);
            const std::int32_t c = cls[i];
            if (c == kNoLabel) continue;
            // Rows run upward from y = 1, so the cell below (i - nx) and the one to the left (i -
            // 1) are already labelled when this cell is reached.
            const bool belowSame = y > 1 && cls[i - nx] == c;
            const bool leftSame = x > 1 && cls[i - 1] == c;
            // When both neighbours match but carry different labels, the cell takes one of them
            // and no link is recorded here; the two labels join only if a sweep links them later.
            // Example, lower row first: classes A A B over B A A label as 1 1 2, then 3 1 1.
            if (!belowSame && !leftSame) {
                label[i] = ++counter;
            } else {
                if (belowSame) label[i] = label[i - nx];
                if (leftSame) label[i] = label[i - 1];  // the left neighbour wins
            }
        }
    }
    // Labels run 1..counter with no gaps and label 0 is never handed out, which lets 0 mean no
    // link in the equivalence table.
    return counter;
}

// ---- the sweeps ----

namespace {

// FindEquiv at cell i = (x, y): each neighbour of the same class whose label differs
// links the larger label to the smaller, overwriting what that entry held. Neighbours
// in the order above, below, right, left.
inline void FindEquiv(int x, int y, int nx, int ny, const std::int32_t* cls, const std::int32_t* lab,
                      std::int32_t* equiv) {
    const std::size_t i = static_cast<std::size_t>(y - 1) * nx + (x - 1);
    const std::int32_t L = lab[i];
    if (L == kNoLabel) return;
    const std::int32_t c = cls[i];
    // Labels are read from the sweep's input and do not change while the sweep runs; only equiv
    // changes, so the sweep order decides which of several links into one entry is written last
    // and survives.
    auto link = [&](std::size_t n) {
        if (cls[n] != c) return;
        const std::int32_t M = lab[n];
        if (M == L) return;
        // Writing equiv[M] = L drops whatever M linked to before: if entry 7 held 2 and label 7
        // now meets label 5, it holds 5 and the link to 2 is lost unless another cell restores it.
        // This is how a region can keep two labels after the sweeps.
        if (M > L)
            equiv[M] = L;
        else
            equiv[L] = M;
    };
    if (y < ny) link(i + nx);
    if (y > 1) link(i - nx);
    if (x < nx) link(i + 1);
    if (x > 1) link(i - 1);
}

// FixEquiv: each label replaced by its entry in the table when it has one (one step,
// not followed further).
void FixEquiv(const std::vector<std::int32_t>& in, std::vector<std::int32_t>& out,
              const std::vector<std::int32_t>& equiv) {
    // out is a separate buffer, so every cell is rewritten from the unrewritten labels.
    out.resize(in.size());
    const std::size_t n = in.size();
    // Blocks hold 65536 cells each, the last one shorter: n = 100000 gives 2 blocks, covering
    // 0..65535 and 65536..99999. Each block writes only its own cells of out and only reads equiv,
    // so the blocks can run in any order.
    parallel_for(
        (n + 65535) / 65536,
        [&](std::size_t block) {
            const std::size_t end = std::min(n, (block + 1) * 65536);
            for (std::size_t i = block * 65536; i < end; ++i) {
                const std::int32_t L = in[i];
                // Only one step is taken: with equiv[9] = 4 and equiv[4] = 1, a cell labelled 9
                // becomes 4, not 1.
                out[i] = L == kNoLabel ? kNoLabel : (equiv[L] != 0 ? equiv[L] : L);
            }
        },
        4);
}

}  // namespace

void FlattenEquiv(std::vector<std::int32_t>& equiv) {
    // The rule, as a loop over the table:
    //   for t = n down to 1: p = equiv[t]; if p != 0 and g = equiv[p] != 0:
    //       for k = n down to g: if equiv[k] == p: equiv[k] = g
    // costs a pass over the table for every two-step link. Every entry points to a
    // smaller label, so the entries equal to p all lie above p, and the inner loop is
    // "every entry pointing to p now points to g". Here the entries are kept in groups,
    // one per value pointed to: redirecting p to g moves p's group to g (merged into g's
    // group when g has one, the smaller group into the larger), and each entry's value
    // is its group's. The result is the same table the loop gives, step for step
    // (tests/texture/patch_count_test.cpp compares the two on random tables).
    const std::int32_t n = static_cast<std::int32_t>(equiv.size()) - 1;
    // A table holding only entry 0 (no labels) has nothing to flatten.
    if (n < 1) return;
    // groupOf maps a target label to the group of entries pointing at it; memberOf maps an entry
    // to its group, and -1 marks an entry holding 0.
    std::vector<std::int32_t> groupOf(static_cast<std::size_t>(n) + 1, -1);  // value -> group
    std::vector<std::int32_t> memberOf(static_cast<std::size_t>(n) + 1, -1);  // entry -> group
    std::vector<std::int32_t> groupValue;
    std::vector<std::vector<std::int32_t>> groupMembers;
    // Entries with the same target share one group, which is created at the first entry pointing
    // there.
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t v = equiv[k];
        if (v == 0) continue;
        if (groupOf[v] < 0) {
            groupOf[v] = static_cast<std::int32_t>(groupValue.size());
            groupValue.push_back(v);
            groupMembers.emplace_back();
        }
        memberOf[k] = groupOf[v];
        groupMembers[groupOf[v]].push_back(k);
    }
    auto valueOf = [&](std::int32_t k) { return memberOf[k] < 0 ? 0 : groupValue[memberOf[k]]; };
    // Worked example, entries 1..4 holding 0 1 2 3. At t = 4, p = 3 and g = 2, giving 0 1 2 2. At
    // t = 3, p = 2 and g = 1, giving 0 1 1 1. At t = 2, p = 1 but entry 1 holds 0, so nothing
    // changes.
    for (std::int32_t t = n; t >= 1; --t) {
        const std::int32_t p = valueOf(t);
        if (p == 0) continue;
        const std::int32_t g = valueOf(p);
        if (g == 0) continue;
        // every entry pointing to p now points to g
        std::int32_t from = groupOf[p];
        // After the redirect no entry points to p, so p has no group.
        groupOf[p] = -1;
        std::int32_t into = groupOf[g];
        // When nothing pointed to g yet, p's group is reused for g by changing its value, and no
        // entries move.
        if (into < 0) {
            groupValue[from] = g;
            groupOf[g] = from;
            continue;
        }
        // Moving the smaller group into the larger means an entry moves only into a group at least
        // twice the size of its old one.
        if (groupMembers[from].size() > groupMembers[into].size()) std::swap(from, into);
        for (std::int32_t k : groupMembers[from]) {
            memberOf[k] = into;
            groupMembers[into].push_back(k);
        }
        groupMembers[from].clear();
        groupMembers[from].shrink_to_fit();
        // After the swap the surviving group may have been either p's or g's, so its value and g's
        // groupOf entry are set again.
        groupValue[into] = g;
        groupOf[g] = into;
    }
    // Each entry takes its group's value; entries that were never grouped keep 0.
    for (std::int32_t k = 1; k <= n; ++k)
        equiv[k] = valueOf(k);
}

void EquivalenceSweep(int sweep, int nx, int ny, const std::vector<std::int32_t>& cls,
                      const std::vector<std::int32_t>& in, std::vector<std::int32_t>& out,
                      std::vector<std::int32_t>& equiv) {
    const std::int32_t* c = cls.data();
    const std::int32_t* lab = in.data();
    std::int32_t* eq = equiv.data();
    // 1. FindEquiv at every cell, in the sweep's order.
    switch (sweep) {
        case 1:  // rows up, columns up
            for (int y = 1; y <= ny; ++y)
                for (int x = 1; x <= nx; ++x)
                    FindEquiv(x, y, nx, ny, c, lab, eq);
            break;
        case 2:  // columns up, rows up
            for (int x = 1; x <= nx; ++x)
                for (int y = 1; y <= ny; ++y)
                    FindEquiv(x, y, nx, ny, c, lab, eq);
            break;
        case 3:  // rows down, columns down
            for (int y = ny; y >= 1; --y)
                for (int x = nx; x >= 1; --x)
                    FindEquiv(x, y, nx, ny, c, lab, eq);
            break;
        case 4:  // columns down, rows down
            for (int x = nx; x >= 1; --x)
                for (int y = ny; y >= 1; --y)
                    FindEquiv(x, y, nx, ny, c, lab, eq);
            break;
        // An unknown sweep number throws before equiv or out are touched.
        default:
            throw std::invalid_argument("EquivalenceSweep: sweep must be 1 to 4");
    }
    // 2. Flattening.
    FlattenEquiv(equiv);
    // 3. FixEquiv.
    FixEquiv(in, out, equiv);
}

// ---- one count ----

PatchCountResult CountPatches(const ZField& values, const XYZMatrix& work,
                              const PatchClassing& classing, std::int64_t minPatch,
                              PatchLayers* layers) {
    PatchCountResult r;
    const int nx = values.nx, ny = values.ny;
    // Cells are stored nx * ny, rows outer, the layout every helper indexes.
    const std::size_t n = static_cast<std::size_t>(nx) * ny;

    // Class layer.
    std::vector<std::int32_t> cls(n);
    // Classing reads only the z values of the field.
    for (std::size_t i = 0; i < n; ++i)
        cls[i] = PatchClassOf(values.z[i], classing);

    // First pass, then the four sweeps; the equivalence table carries over.
    std::vector<std::int32_t> lab[5];
    // lab[0] holds the first pass and lab[k] the labels after sweep k; each sweep reads lab[k - 1]
    // and writes lab[k], so all five stay available for the layers.
    r.NoLabels = FirstLabelPass(nx, ny, cls, lab[0]);
    // The table has one entry per label plus entry 0, all starting at 0 (no link), and it is
    // shared by the four sweeps.
    std::vector<std::int32_t> equiv(static_cast<std::size_t>(r.NoLabels) + 1, 0);
    for (int sweep = 1; sweep <= 4; ++sweep)
        EquivalenceSweep(sweep, nx, ny, cls, lab[sweep - 1], lab[sweep], equiv);
    const std::vector<std::int32_t>& final = lab[4];

    // Patch sizes and the minimum size.
    std::vector<std::int64_t> size(static_cast<std::size_t>(r.NoLabels) + 1, 0);
    // Labels that no final cell carries keep size 0.
    for (std::int32_t L : final)
        if (L != kNoLabel) ++size[L];
    std::vector<std::int32_t> renumber(static_cast<std::size_t>(r.NoLabels) + 1, kNoLabel);
    // Accepted patches are numbered 1, 2, ... in label order: minPatch 2 and sizes 5, 0, 2, 3
    // accept labels 1 and 4 as patches 1 and 2.
    for (std::int64_t k = 1; k <= r.NoLabels; ++k)
        if (size[k] > minPatch) {
            r.ClumpSizeList.push_back(static_cast<double>(size[k]));
            renumber[k] = static_cast<std::int32_t>(r.ClumpSizeList.size());
        }
    r.NoClumps = static_cast<std::int64_t>(r.ClumpSizeList.size());

    // Statistics of the accepted sizes.
    if (r.NoClumps == 1) {
        // With one patch every statistic is that size except the SD, which is 0; with none, Sizes
        // keeps its defaults.
        const double s = r.ClumpSizeList[0];
        r.Sizes = SampleStats{s, 0, s, s, s, s, s};
    } else if (r.NoClumps >= 2) {
        r.Sizes = DescribeSample(r.ClumpSizeList.data(), r.ClumpSizeList.size());
    }

    // TotalPixels: the non-empty cells of the work matrix off its border.
    for (int y = 2; y <= work.ny - 1; ++y)
        for (int x = 2; x <= work.nx - 1; ++x)
            if (work(x, y).z != kEmptyZ) ++r.TotalPixels;

    // Patch diversity (none without cells to share: TotalPixels 0).
    if (r.NoClumps >= 2 && r.TotalPixels > 0) {
        // TotalPixels comes from the work matrix rather than the patch sizes, so the shares need
        // not add up to 1. Example: sizes 30 and 10 with TotalPixels 40 give shares 0.75 and 0.25,
        // a sum of squares of 0.625 and a diversity of 1.6.
        double sum = 0;
        for (double s : r.ClumpSizeList) {
            const double p = s / static_cast<double>(r.TotalPixels);
            if (p != 0) sum += p * p;
        }
        r.PatchDiversityClump = 1 / sum;
    }

    // cls and lab are moved out here and not used afterwards. layer[6] is built from layer[5],
    // which holds the final labels only after the moves, so it must come after them.
    if (layers) {
        layers->nx = nx;
        layers->ny = ny;
        layers->layer[0] = std::move(cls);
        for (int k = 0; k < 5; ++k)
            layers->layer[k + 1] = std::move(lab[k]);
        std::vector<std::int32_t>& patch = layers->layer[6];
        patch.resize(n);
        const std::vector<std::int32_t>& fin = layers->layer[5];
        for (std::size_t i = 0; i < n; ++i)
            patch[i] = fin[i] == kNoLabel ? kNoLabel : renumber[fin[i]];
    }
    return r;
}

// ---- OPCR ----

OPCRResult CountPatchesRepeated(const ZField& values, const XYZMatrix& work, int repeats,
                                const std::function<PatchClassing(int)>& classingFor,
                                std::int64_t minPatch, Progress& progress) {
    // Checked before any work, since repeats sizes the result vectors and divides the averages.
    if (repeats < 1) throw UserError("The number of OPCR rotations must be at least 1.", "OPC");
    OPCRResult out;
    out.repeats = repeats;
    std::vector<PatchCountResult> each(static_cast<std::size_t>(repeats));
    std::vector<PatchLayers> layers(2);  // repeat 1 (its files) and the last repeat
    std::vector<PatchClassing> classes;
    // The classings are built one by one on the calling thread, in repeat order, before the
    // parallel run.
    for (int r = 1; r <= repeats; ++r)
        classes.push_back(classingFor(r));
    progress.Step(0, repeats);
    // Repeats are independent of one another: run them side by side. Each repeat keeps
    // its own tables; the sums below are taken in repeat order.
    parallel_for(
        static_cast<std::size_t>(repeats),
        [&](std::size_t k) {
            // Only repeat 1 keeps layers, plus the last repeat when there is more than one; every
            // other repeat passes null. Each task writes only its own each[k] and its own layers
            // slot.
            PatchLayers* keep = nullptr;
            if (k == 0) keep = &layers[0];
            if (k + 1 == static_cast<std::size_t>(repeats) && k != 0) keep = &layers[1];
            each[k] = CountPatches(values, work, classes[k], minPatch, keep);
        },
        2);
    progress.Step(repeats, repeats);
    out.first = each[0];
    out.last = each.back();
    out.firstLayers = layers[0];
    // firstLayers is copied before the move, so with one repeat both hold repeat 1's layers.
    out.lastLayers = repeats == 1 ? std::move(layers[0]) : std::move(layers[1]);
    // The sums run in repeat order after all repeats have finished, so they do not depend on which
    // repeat finished first.
    for (const PatchCountResult& r : each) {
        out.NoClumps += static_cast<double>(r.NoClumps);
        out.Mean += r.Sizes.SampleMean;
        out.SD += r.Sizes.SampleSD;
        out.Min += r.Sizes.SampleMin;
        out.Max += r.Sizes.SampleMax;
        out.Med += r.Sizes.SampleMed;
        out.Q1 += r.Sizes.Sample1Q;
        out.Q3 += r.Sizes.Sample3Q;
        out.Diversity += r.PatchDiversityClump;
    }
    // Each sum becomes a mean: NoClumps of 10, 12 and 11 over 3 repeats give 11.
    for (double* v : {&out.NoClumps, &out.Mean, &out.SD, &out.Min, &out.Max, &out.Med, &out.Q1,
                      &out.Q3, &out.Diversity})
        *v /= repeats;
    return out;
}

// ---- names and files ----

std::string PatchAnalysisName(const PatchNameOptions& o, int noCat, std::int64_t minPatch,
                              double contourFactor, const std::string& contourRangeText,
                              const std::string& minSlopeText) {
    // noCat 8, minPatch 5, min slope text "10" and voidHoriz give "cl_asp8_5_10vh"; "vh" is added
    // only together with the min slope.
    const std::string min = std::to_string(minPatch);
    if (o.contour) {
        if (o.contourByRange) return "cl_cor" + contourRangeText + "_" + min;
        return "cl_con" + FormatGeneral(contourFactor) + "_" + min;
    }
    std::string name = "cl_asp" + std::to_string(noCat) + "_" + min;
    if (o.useMinSlope) {
        name += "_" + minSlopeText;
        if (o.voidHoriz) name += "vh";
    }
    return name;
}

namespace {

void WriteFile(const std::string& path, const std::function<void(std::ostream&)>& body) {
    // The body writes to a temporary path, and the target is replaced only by Commit.
    AtomicFile file(path);
    {
        // The inner scope closes the stream before Commit runs.
        std::ofstream out(file.TempPath(), std::ios::binary | std::ios::trunc);
        if (!out) throw UserError("Cannot create the file " + path + ".");
        body(out);
        out.flush();
        if (!out) throw UserError("Cannot write the file " + path + ".");
    }
    try {
        // A failure of Commit is reported with the target path.
        file.Commit();
    } catch (const std::exception& e) {
        throw UserError("Cannot write the file " + path + ": " + e.what());
    }
}

// Writes the analysis name and eleven numbers without ending the line, which the caller does; the
// order matches ResultsHeader after its optional File column.
void TwelveFields(WriteForm& w, const std::string& name, const PatchCountResult& r,
                  std::int64_t pixelsInClumps) {
    w.Text(name).Num(static_cast<double>(r.NoClumps)).Num(r.Sizes.SampleMean);
    w.Num(r.Sizes.SampleSD).Num(r.Sizes.SampleMin).Num(r.Sizes.SampleMax);
    w.Num(r.Sizes.SampleMed).Num(r.Sizes.Sample1Q).Num(r.Sizes.Sample3Q);
    w.Num(r.PatchDiversityClump).Num(static_cast<double>(r.TotalPixels));
    w.Num(static_cast<double>(pixelsInClumps));
}

void ResultsHeader(WriteForm& w, bool withFile) {
    if (withFile) w.Text("File");
    w.Text("ClumpInfo").Text("NoClumps").Text("ClumpSizeMean").Text("ClumpSizeSD");
    w.Text("ClumpSizeMin").Text("ClumpSizeMax").Text("ClumpSizeMed").Text("ClumpSize1Q");
    w.Text("ClumpSize3Q").Text("PatchDiversityClump").Text("TotalPixels").Text("PixelsInClumps");
    w.EndLine();
}

}  // namespace

PatchFiles WritePatchFiles(const std::string& csvDir, const std::string& csvBase,
                           const std::string& name, const XYZMatrix& coords,
                           const PatchLayers& layers, const PatchCountResult& r, bool summary,
                           int allFilesNext, SummaryTable& summaryTable) {
    PatchFiles f;
    f.folder = EnsureResultFolder(csvDir, name);
    f.cellFile = f.folder + csvBase + "-" + name + ".csv";
    f.resultsFile = f.folder + csvBase + "-" + name + "results.csv";
    // The cell file is written first because writing it counts PixelsInClumps, which the results
    // file and the summary line then report.
    WriteFile(f.cellFile, [&](std::ostream& out) {
        WriteForm w(out);
        // Only accepted cells are written, rows outer; coords supplies their x and y.
        for (int y = 1; y <= layers.ny; ++y)
            for (int x = 1; x <= layers.nx; ++x) {
                const std::int32_t p = layers.at(6, x, y);
                if (p == kNoLabel) continue;
                w.Num(coords(x, y).x).Num(coords(x, y).y).Num(p).EndLine();
                ++f.PixelsInClumps;
            }
    });
    // The layout is a header line, the one data line, a blank line, then ClumpNo and ClumpSize for
    // each accepted patch.
    WriteFile(f.resultsFile, [&](std::ostream& out) {
        WriteForm w(out);
        ResultsHeader(w, false);
        TwelveFields(w, name, r, f.PixelsInClumps);
        w.EndLine();
        w.EndLine();
        w.Text("ClumpNo").Text("ClumpSize").EndLine();
        for (std::size_t k = 0; k < r.ClumpSizeList.size(); ++k)
            w.Num(static_cast<double>(k + 1)).Num(r.ClumpSizeList[k]).EndLine();
    });
    if (summary) {
        f.summaryFile = WriteSummaryLine(
            summaryTable, f.folder + "00" + name + "allresults.csv", allFilesNext,
            [](WriteForm& w) { ResultsHeader(w, true); },
            [&](WriteForm& w) {
                // The summary row puts csvBase under the File column, then the same twelve fields.
                w.Text(csvBase);
                TwelveFields(w, name, r, f.PixelsInClumps);
                w.EndLine();
            });
    }
    return f;
}

std::string WriteOPCRSummary(const std::string& csvDir, const std::string& csvBase,
                             const std::string& name, const OPCRResult& r,
                             std::int64_t pixelsInClumps, int allFilesNext,
                             SummaryTable& summaryTable) {
    const std::string folder = EnsureResultFolder(csvDir, name);
    const std::string rText = std::to_string(r.repeats);
    return WriteSummaryLine(
        summaryTable, folder + "00" + name + "_R" + rText + "-OPCRallresults.csv", allFilesNext,
        [](WriteForm& w) {
            w.Text("File").Text("ClumpInfo").Text("NoClumps_OPCR").Text("ClumpSizeMean_OPCR");
            w.Text("ClumpSizeSD_OPCR").Text("ClumpSizeMin_OPCR").Text("ClumpSizeMax_OPCR");
            w.Text("ClumpSizeMed_OPCR").Text("ClumpSize1Q_OPCR").Text("ClumpSize3Q_OPCR");
            w.Text("PatchDiversityClump_OPCR").Text("TotalPixels").Text("PixelsInClumps");
            w.EndLine();
        },
        [&](WriteForm& w) {
            w.Text(csvBase).Text(name + "_R" + rText);
            w.Num(r.NoClumps).Num(r.Mean).Num(r.SD).Num(r.Min).Num(r.Max).Num(r.Med).Num(r.Q1);
            // TotalPixels depends only on work, which every repeat shares, so repeat 1's value
            // stands for all repeats.
            w.Num(r.Q3).Num(r.Diversity).Num(static_cast<double>(r.first.TotalPixels));
            w.Num(static_cast<double>(pixelsInClumps)).EndLine();
        });
}

}  // namespace orv
