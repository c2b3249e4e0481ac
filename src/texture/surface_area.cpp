#include "texture/surface_area.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/errors.h"
#include "shared/numtext.h"
#include "texture/field.h"
#include "texture/parallel.h"

namespace orv {
namespace {

// Cells from which the surface area is shared among threads.
constexpr std::size_t kCellsPerThread = 32768;

// Area of a triangle with two corners one grid step apart in x and y from a third: the
// triangle (0, 0, a), (dx, 0, b), (0, dy, c), whose edge cross product is
// (-dy (b - a), -dx (c - a), dx dy). Every triangle of a cell has this shape (mirrored),
// so this is half the Length3D of CrossX, CrossY, CrossZ of its two edges.
inline double RightTriangleArea(double dx, double dy, double a, double b, double c) {
    const double px = dy * (b - a);
    const double py = dx * (c - a);
    const double pz = dx * dy;
    return std::sqrt(px * px + py * py + pz * pz) / 2;
}

#if defined(__SSE2__)
#define ORV_PAIRED_TRIANGLES 1
// RightTriangleArea(dx, dy, a1, b1, c1) + RightTriangleArea(dx, dy, a2, b2, c2), the two
// triangles side by side in the two halves of SSE registers: the same operations on the
// same values in the same order, so the same area to the last bit, with half the square
// roots. pz2 is (dx dy) squared.
inline double PairArea(double dx, double dy, double pz2, double a1, double b1, double c1, double a2,
                       double b2, double c2) {
    const __m128d a = _mm_set_pd(a2, a1);
    const __m128d px = _mm_mul_pd(_mm_set1_pd(dy), _mm_sub_pd(_mm_set_pd(b2, b1), a));
    const __m128d py = _mm_mul_pd(_mm_set1_pd(dx), _mm_sub_pd(_mm_set_pd(c2, c1), a));
    const __m128d sum =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(px, px), _mm_mul_pd(py, py)), _mm_set1_pd(pz2));
    const __m128d area = _mm_mul_pd(_mm_sqrt_pd(sum), _mm_set1_pd(0.5));  // exactly / 2
    return _mm_cvtsd_f64(area) + _mm_cvtsd_f64(_mm_unpackhi_pd(area, area));
}
#endif

}  // namespace

std::optional<double> SurfaceStats::ReliefIndex() const {
    if (planarArea == 0) return std::nullopt;
    return surfaceArea / planarArea;
}

std::optional<double> SurfaceStats::SAVolRatio() const {
    if (volume == 0) return std::nullopt;
    return surfaceArea / volume;
}

SurfaceStats MeasureSurface(const XYZMatrix& work, double xInt, double yInt, double baseZ) {
    const int nx = work.nx, ny = work.ny;
    if (nx < 2 || ny < 2)
        throw UserError("The work matrix has " + std::to_string(nx) + " x " + std::to_string(ny) +
                        " cells; surface area and volume need at least 2 x 2.");
    if (!(xInt > 0) || !(yInt > 0) || !std::isfinite(xInt) || !std::isfinite(yInt))
        throw UserError("The grid spacing is " + FormatGeneral(xInt) + " by " +
                        FormatGeneral(yInt) + "; surface area and volume need positive spacings.");

    const std::size_t w = static_cast<std::size_t>(nx);
    const std::size_t cols = w - 1;  // cells along a row
    const XYZPoint* cell = work.cells.data();
    const double dx = xInt, dy = yInt;
    const double whole = dx * dy, half = dx * dy / 2;
    [[maybe_unused]] const double pz2 = (dx * dy) * (dx * dy);

    // The area of every cell between rows j and j + 1, or kHalfCell (one empty corner) or
    // kNoCell (more) in its place. Cell areas are never negative (or they are NaN).
    constexpr double kHalfCell = -1, kNoCell = -2;
    auto cellRow = [&](int j, double* out) {
        const XYZPoint* row = cell + static_cast<std::size_t>(j - 1) * w;
        const XYZPoint* next = row + w;
        for (std::size_t k = 1; k < w; ++k) {
            const double z1 = row[k - 1].z;   // (k, j)
            const double z2 = next[k - 1].z;  // (k, j + 1)
            const double z3 = row[k].z;       // (k + 1, j)
            const double z4 = next[k].z;      // (k + 1, j + 1)
            const int e = (z1 == kEmptyZ) + (z2 == kEmptyZ) + (z3 == kEmptyZ) + (z4 == kEmptyZ);
            if (e > 0) {
                out[k - 1] = e == 1 ? kHalfCell : kNoCell;
                continue;
            }
            // Corners c1 = (0, 0, z1), c2 = (0, dy, z2), c3 = (dx, 0, z3), c4 = (dx, dy, z4).
            // A: cut along c2-c3, triangles (c1, c3, c2) and (c4, c2, c3).
            // B: cut along c1-c4, triangles (c3, c4, c1) and (c2, c4, c1).
#ifdef ORV_PAIRED_TRIANGLES
            const double A = PairArea(dx, dy, pz2, z1, z3, z2, z4, z2, z3);
            const double B = PairArea(dx, dy, pz2, z3, z1, z4, z2, z4, z1);
#else
            const double A =
                RightTriangleArea(dx, dy, z1, z3, z2) + RightTriangleArea(dx, dy, z4, z2, z3);
            const double B =
                RightTriangleArea(dx, dy, z3, z1, z4) + RightTriangleArea(dx, dy, z2, z4, z1);
#endif
            out[k - 1] = (A + B) / 2;
        }
    };

    // The three totals are sums in a fixed order - cells row by row, the volume's points
    // row by row. One thread adds up the volume, another the areas, block of rows after
    // block of rows, while the others compute the cells of the blocks ahead of it. A block
    // is computed by the thread that claims it; the thread adding the areas claims and
    // computes any block that nobody has started, and waits only for blocks under way.
    double S = 0, P = 0, V = 0;
    // The volume along one row: the trapezoid rule over its non-empty points in order,
    // each step one spacing, empty points left out as if absent.
    auto rowVolume = [&](int j, double& vol) {
        const XYZPoint* row = cell + static_cast<std::size_t>(j - 1) * w;
        int n = 0;
        double last = 0;
        for (std::size_t k = 0; k < w; ++k) {
            const double z = row[k].z;
            if (z == kEmptyZ) continue;
            const double h = z - baseZ;
            if (n == 0) {
                vol += h / 2;
            } else {
                vol += h;
                last = h;
            }
            ++n;
        }
        if (n > 1) vol -= last / 2;
    };
    // (The totals are carried in locals: kept in memory, each addition would wait on the
    // store of the one before.)
    auto addAreas = [&](const double* areas, std::size_t n) {
        double s = S, p = P;
        for (std::size_t k = 0; k < n; ++k) {
            const double a = areas[k];
            if (a == kHalfCell) {
                p += half;
            } else if (a != kNoCell) {
                p += whole;
                s += a;
            }
        }
        S = s;
        P = p;
    };

    const int cellRows = ny - 1;
    constexpr int kBlockRows = 8;
    const int blocks = (cellRows + kBlockRows - 1) / kBlockRows;
    const int threads = static_cast<std::size_t>(cellRows) * cols < kCellsPerThread
                            ? 1
                            : std::min(PartThreads(), blocks);
    std::vector<double, UnsetAllocator<double>> areas;
    areas.resize(static_cast<std::size_t>(cellRows) * cols);
    enum : int { kOpen, kTaken, kDone };
    std::unique_ptr<std::atomic<int>[]> state(new std::atomic<int>[blocks]);
    for (int b = 0; b < blocks; ++b)
        state[b].store(kOpen, std::memory_order_relaxed);
    std::atomic<int> nextBlock{0};
    auto rowsOf = [&](int b, int& first, int& last) {
        first = 1 + b * kBlockRows;
        last = std::min(cellRows, first + kBlockRows - 1);
    };
    auto computeIfOpen = [&](int b) {
        int open = kOpen;
        if (!state[b].compare_exchange_strong(open, kTaken, std::memory_order_acq_rel))
            return false;
        int first, last;
        rowsOf(b, first, last);
        for (int j = first; j <= last; ++j)
            cellRow(j, areas.data() + static_cast<std::size_t>(j - 1) * cols);
        state[b].store(kDone, std::memory_order_release);
        return true;
    };
    RunParts(threads + 1, [&](int part) {
        if (part == 1) {
            double v = 0;
            for (int j = 1; j <= ny; ++j)
                rowVolume(j, v);
            V = v;
            return;
        }
        if (part > 1) {
            for (int b = nextBlock.fetch_add(1); b < blocks; b = nextBlock.fetch_add(1))
                computeIfOpen(b);
            return;
        }
        for (int b = 0; b < blocks; ++b) {
            if (!computeIfOpen(b))
                while (state[b].load(std::memory_order_acquire) != kDone)
                    std::this_thread::yield();
            int first, last;
            rowsOf(b, first, last);
            addAreas(areas.data() + static_cast<std::size_t>(first - 1) * cols,
                     static_cast<std::size_t>(last - first + 1) * cols);
        }
    });

    SurfaceStats s;
    s.surfaceArea = S;
    s.planarArea = P;
    s.volume = V * xInt * yInt;
    return s;
}

std::string FormatRounded(std::optional<double> value, int decimals) {
    if (!value) return {};
    return FormatGeneral(RoundHalfEven(*value, decimals));
}

}  // namespace orv
