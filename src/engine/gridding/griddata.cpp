#include "engine/gridding/griddata.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

#include "engine/gridding/gridding_detail.h"
#include "shared/parallel.h"

namespace orv::engine {

namespace {

// A grid larger than this is refused rather than risking an allocation
// failure halfway through (200 million nodes is 1.6 GB of doubles).
constexpr double kMaxNodes = 2.0e8;

std::string Num(double v) {
    std::ostringstream s;
    s.precision(15);
    s << v;
    return s.str();
}

// Node count along one axis from a given count, a spacing, or neither
// (returns 0 for "neither" so the caller can apply the default).
int CountFromOptions(const std::optional<double>& count, const std::optional<double>& spacing,
                     double lo, double& hi, const char* countName, const char* spacingName) {
    if (count) {
        if (!std::isfinite(*count)) throw EngineError(std::string(countName) + " is not a number");
        const double n = RoundHalfEven(*count);
        if (n < 1)
            throw EngineError(std::string(countName) + " must be at least 1, not " + Num(*count));
        if (n > kMaxNodes)
            throw EngineError(std::string(countName) + " " + Num(*count) + " is too large");
        return static_cast<int>(n);
    }
    if (spacing) {
        if (!std::isfinite(*spacing) || *spacing <= 0)
            throw EngineError(std::string(spacingName) + " must be a positive number, not " +
                              Num(*spacing));
        const double extent = hi - lo;
        const double steps = RoundHalfEven(extent / *spacing);
        if (steps + 1 > kMaxNodes)
            throw EngineError(std::string(spacingName) + " " + Num(*spacing) +
                              " gives too many nodes over " + Num(lo) + " to " + Num(hi));
        const int n = static_cast<int>(steps) + 1;
        // Keep the requested spacing: the last node is min + (n - 1) * spacing.
        // When the spacing divides the extent (up to rounding) keep the given
        // maximum exactly so that callers comparing limits see their own number.
        const double snapped = lo + (n - 1) * *spacing;
        if (std::abs(snapped - hi) > 1e-9 * std::max(std::abs(extent), *spacing)) hi = snapped;
        return n;
    }
    return 0;
}

void CheckAlgorithm(int algorithm) {
    switch (algorithm) {
        case kAlgInverseDistance:
        case kAlgKriging:
        case kAlgNearestNeighbor:
        case kAlgPolyRegression:
        case kAlgTriangulation:
            return;
        default:
            throw EngineError(
                "Unknown gridding algorithm " + std::to_string(algorithm) +
                " (use 1 inverse distance, 2 kriging, 6 nearest neighbour, 7 polynomial "
                "regression or 9 triangulation)");
    }
}

}  // namespace

NodeGeometry ResolveGeometry(const std::vector<XYZ>& xyz, const GridDataOptions& opt) {
    double dxMin = std::numeric_limits<double>::infinity(), dxMax = -dxMin;
    double dyMin = dxMin, dyMax = -dxMin;
    for (const auto& p : xyz) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
        dxMin = std::min(dxMin, p[0]);
        dxMax = std::max(dxMax, p[0]);
        dyMin = std::min(dyMin, p[1]);
        dyMax = std::max(dyMax, p[1]);
    }
    const bool haveData = dxMin <= dxMax;
    auto limit = [&](const std::optional<double>& given, double fromData, const char* name) {
        if (given) {
            if (!std::isfinite(*given)) throw EngineError(std::string(name) + " is not a number");
            return *given;
        }
        if (!haveData)
            throw EngineError(std::string(name) + " is not given and there are no data points");
        return fromData;
    };
    NodeGeometry g;
    g.xMin = limit(opt.xMin, dxMin, "XMin");
    g.xMax = limit(opt.xMax, dxMax, "XMax");
    g.yMin = limit(opt.yMin, dyMin, "YMin");
    g.yMax = limit(opt.yMax, dyMax, "YMax");
    if (g.xMax < g.xMin)
        throw EngineError("XMax (" + Num(g.xMax) + ") is less than XMin (" + Num(g.xMin) + ")");
    if (g.yMax < g.yMin)
        throw EngineError("YMax (" + Num(g.yMax) + ") is less than YMin (" + Num(g.yMin) + ")");

    g.nCols = CountFromOptions(opt.NumCols, opt.xSpacing, g.xMin, g.xMax, "NumCols", "x spacing");
    g.nRows = CountFromOptions(opt.NumRows, opt.ySpacing, g.yMin, g.yMax, "NumRows", "y spacing");

    // Default counts: 100 nodes along the longer side (or along the side whose
    // count is known, its spacing carried over), the other side in proportion.
    const double ex = g.xMax - g.xMin, ey = g.yMax - g.yMin;
    auto proportional = [](double extent, double spacing) {
        if (!(spacing > 0) || !(extent > 0)) return 2;
        const double n = RoundHalfEven(extent / spacing) + 1;
        return static_cast<int>(std::clamp(n, 2.0, 100.0));
    };
    if (g.nCols == 0 && g.nRows == 0) {
        if (ex >= ey) {
            g.nCols = 100;
            g.nRows = proportional(ey, ex / 99);
        } else {
            g.nRows = 100;
            g.nCols = proportional(ex, ey / 99);
        }
    } else if (g.nCols == 0) {
        g.nCols = proportional(ex, g.nRows > 1 ? ey / (g.nRows - 1) : 0);
    } else if (g.nRows == 0) {
        g.nRows = proportional(ey, g.nCols > 1 ? ex / (g.nCols - 1) : 0);
    }

    if (g.nCols > 1 && !(ex > 0))
        throw EngineError("The grid has no extent in x (XMin = XMax = " + Num(g.xMin) + ") for " +
                          std::to_string(g.nCols) + " columns");
    if (g.nRows > 1 && !(ey > 0))
        throw EngineError("The grid has no extent in y (YMin = YMax = " + Num(g.yMin) + ") for " +
                          std::to_string(g.nRows) + " rows");
    // A single node along an axis sits at its minimum.
    if (g.nCols == 1) g.xMax = g.xMin;
    if (g.nRows == 1) g.yMax = g.yMin;
    if (static_cast<double>(g.nCols) * g.nRows > kMaxNodes)
        throw EngineError("The grid of " + std::to_string(g.nCols) + " x " +
                          std::to_string(g.nRows) + " nodes is too large");
    return g;
}

std::vector<XYZ> MergeDuplicates(std::vector<XYZ>&& xyz, int* mergedCount) {
    // The points go by a hash of the bit patterns of x and y (-0 folded into +0) into
    // shards, in order of appearance within each; each shard finds its repeats in a
    // small open-addressing table of its own, on all threads. Repeats and non-finite
    // rows are rare: without them the points are returned as they came.
    auto bits = [](double v) {
        if (v == 0.0) v = 0.0;
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    auto hash = [](std::uint64_t x, std::uint64_t y) {
        std::uint64_t h =
            x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return h ^ (h >> 29);
    };
    auto finite = [](const XYZ& p) {
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    };
    const std::size_t n = xyz.size();
    constexpr std::size_t kShards = 256, kBlocks = 64;
    constexpr std::size_t kMinParallel = 2;
    auto shardOf = [&](const XYZ& p) { return hash(bits(p[0]), bits(p[1])) >> 56; };
    // counts[b * kShards + s]: points of block b in shard s, then where they go.
    std::vector<std::uint32_t> counts(kBlocks * kShards, 0);
    auto blockRange = [&](std::size_t b) { return std::pair{n * b / kBlocks, n * (b + 1) / kBlocks}; };
    std::atomic<bool> anyNonFinite{false};
    parallel_for(
        kBlocks,
        [&](std::size_t b) {
            const auto [i0, i1] = blockRange(b);
            std::uint32_t* c = &counts[b * kShards];
            for (std::size_t i = i0; i < i1; ++i) {
                if (!finite(xyz[i])) {
                    anyNonFinite.store(true, std::memory_order_relaxed);
                    continue;
                }
                ++c[shardOf(xyz[i])];
            }
        },
        kMinParallel);
    std::vector<std::size_t> shardStart(kShards + 1, 0);
    {
        std::size_t at = 0;
        for (std::size_t s = 0; s < kShards; ++s) {
            shardStart[s] = at;
            for (std::size_t b = 0; b < kBlocks; ++b) {
                const std::uint32_t c = counts[b * kShards + s];
                counts[b * kShards + s] = static_cast<std::uint32_t>(at);
                at += c;
            }
        }
        shardStart[kShards] = at;
    }
    std::vector<std::uint32_t> order(shardStart[kShards]);
    parallel_for(
        kBlocks,
        [&](std::size_t b) {
            const auto [i0, i1] = blockRange(b);
            std::uint32_t* at = &counts[b * kShards];
            for (std::size_t i = i0; i < i1; ++i)
                if (finite(xyz[i])) order[at[shardOf(xyz[i])]++] = static_cast<std::uint32_t>(i);
        },
        kMinParallel);
    // Each repeat as (its index, the index of the first point at its place).
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> repeats(kShards);
    parallel_for(
        kShards,
        [&](std::size_t s) {
            const std::size_t m = shardStart[s + 1] - shardStart[s];
            if (m < 2) return;
            std::size_t cap = 16;
            while (cap < 2 * m)
                cap <<= 1;
            const std::size_t mask = cap - 1;
            // index + 1 (0: empty) and the hash's low bits, which spare most comparisons
            std::vector<std::pair<std::uint32_t, std::uint32_t>> table(cap, {0, 0});
            for (std::size_t k = shardStart[s]; k < shardStart[s + 1]; ++k) {
                const std::uint32_t i = order[k];
                const std::uint64_t bx = bits(xyz[i][0]), by = bits(xyz[i][1]);
                const std::uint64_t h = hash(bx, by);
                const auto low = static_cast<std::uint32_t>(h);
                for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
                    auto& e = table[slot];
                    if (e.first == 0) {
                        e = {i + 1, low};
                        break;
                    }
                    const std::uint32_t j = e.first - 1;
                    if (e.second == low && bits(xyz[j][0]) == bx && bits(xyz[j][1]) == by) {
                        repeats[s].emplace_back(i, j);
                        break;
                    }
                }
            }
        },
        kMinParallel);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
    for (const auto& r : repeats)
        all.insert(all.end(), r.begin(), r.end());
    if (mergedCount) *mergedCount = static_cast<int>(all.size());
    if (all.empty() && !anyNonFinite) return std::move(xyz);

    // Heights summed in order of appearance and divided once, then the points kept
    // moved to the front.
    std::sort(all.begin(), all.end());
    std::vector<char> keep(n, 0);
    for (const std::uint32_t i : order)
        keep[i] = 1;
    if (!all.empty()) {
        std::vector<std::uint32_t> count(n, 0);
        for (const auto& [i, j] : all) {
            xyz[j][2] += xyz[i][2];
            ++count[j];
            keep[i] = 0;
        }
        for (std::size_t j = 0; j < n; ++j)
            if (count[j] > 0) xyz[j][2] /= count[j] + 1;
    }
    std::size_t w = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i]) xyz[w++] = xyz[i];
    xyz.resize(w);
    return std::move(xyz);
}

PreparedPoints PreparePoints(std::vector<XYZ>&& xyz, const GridDataOptions& opt) {
    PreparedPoints out;
    out.rowsRead = static_cast<int>(xyz.size());
    // A row whose height is the blank value is a node without data (the XYZ export of
    // a blanked grid holds such rows), never a height of 1.7e38: gridding it would
    // swamp every node around it. It is left out whether or not a filter says so.
    std::erase_if(xyz, [](const XYZ& p) { return IsBlank(p[2]); });
    if (!opt.ExclusionFilter.empty()) xyz = ApplyExclusionFilter(xyz, opt.ExclusionFilter);
    out.rowsFiltered = out.rowsRead - static_cast<int>(xyz.size());
    out.points = MergeDuplicates(std::move(xyz), &out.duplicatesMerged);
    return out;
}

PreparedPoints PreparePoints(const std::vector<XYZ>& xyz, const GridDataOptions& opt) {
    return PreparePoints(std::vector<XYZ>(xyz), opt);
}

Grid GridPoints(std::vector<XYZ>&& xyz, const GridDataOptions& opt,
                RegressionResult* regressionOut, Progress* progress) {
    // The algorithm is refused before the filter is read.
    CheckAlgorithm(opt.Algorithm);
    return GridPrepared(PreparePoints(std::move(xyz), opt), opt, regressionOut, progress);
}

Grid GridPoints(const std::vector<XYZ>& xyz, const GridDataOptions& opt,
                RegressionResult* regressionOut, Progress* progress) {
    // The algorithm is refused before the filter is read.
    CheckAlgorithm(opt.Algorithm);
    return GridPrepared(PreparePoints(xyz, opt), opt, regressionOut, progress);
}

Grid GridPrepared(const PreparedPoints& prepared, const GridDataOptions& opt,
                  RegressionResult* regressionOut, Progress* progress) {
    CheckAlgorithm(opt.Algorithm);
    const std::vector<XYZ>& pts = prepared.points;
    if (pts.empty())
        throw EngineError(prepared.rowsRead == 0
                              ? "No data points to grid"
                              : "No data points to grid: every row has a blank height or is "
                                "dropped by the exclusion filter");

    const NodeGeometry geo = ResolveGeometry(pts, opt);
    Grid g(geo.nCols, geo.nRows, geo.xMin, geo.xMax, geo.yMin, geo.yMax);

    switch (opt.Algorithm) {
        case kAlgTriangulation:
            detail::GridTriangulation(pts, g, opt.Threads, detail::kTriangulationTilePoints,
                                      detail::TileChoice::WhereTheyPay, progress);
            break;
        case kAlgNearestNeighbor:
            detail::GridNearest(pts, opt, g, progress);
            break;
        case kAlgInverseDistance:
            detail::GridInverseDistance(pts, opt, g, progress);
            break;
        case kAlgKriging:
            detail::GridKriging(pts, opt, g, progress);
            break;
        case kAlgPolyRegression: {
            RegressionResult r = detail::FitRegression(pts, opt, g, progress);
            r.numDuplicatesMerged = prepared.duplicatesMerged;
            if (regressionOut) *regressionOut = std::move(r);
            break;
        }
    }
    return g;
}

namespace detail {

int WorkerCount(int requested) {
    return requested > 0 ? requested : static_cast<int>(parallel_threads());
}

void ParallelRows(int nRows, int threads, Progress* progress,
                  const std::function<void(int, int)>& fn) {
    if (progress) progress->Step(0, nRows);
    if (nRows <= 0) return;
    const int workers = std::min(WorkerCount(threads), nRows);
    // Blocks of a few rows, each taken by the next thread to get free, keep threads busy
    // when some rows cost more than others (rows outside the data, dense clusters).
    const int block = std::max(1, nRows / (workers * 8));
    std::atomic<int> next{0}, finished{0};
    parallel_for(
        static_cast<std::size_t>(workers), [](unsigned) {},
        [&](std::size_t, unsigned thread) {
            try {
                for (int r0 = next.fetch_add(block); r0 < nRows; r0 = next.fetch_add(block)) {
                    const int r1 = std::min(nRows, r0 + block);
                    fn(r0, r1);
                    const int done = finished.fetch_add(r1 - r0) + (r1 - r0);
                    // Thread 0 is the calling one, the only one that may report.
                    if (progress && thread == 0) progress->Step(done, nRows);
                }
            } catch (...) {
                next.store(nRows);  // the other threads take no more blocks
                throw;
            }
        },
        [](unsigned) {});
    if (progress) progress->Step(nRows, nRows);
}

}  // namespace detail
}  // namespace orv::engine
