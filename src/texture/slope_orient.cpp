#include "texture/slope_orient.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/errors.h"
#include "shared/numtext.h"
#include "texture/parallel.h"

namespace orv {
namespace {

// The program's value of pi for every degree conversion; published figures depend on it.
constexpr double kPi = 3.14159265358979;

std::string Dim(int nx, int ny) {
    return std::to_string(nx) + " x " + std::to_string(ny);
}

// The 3 x 3 operator at the cell at p (a value every `stride` doubles along a row,
// rows `w` values apart).
struct Operator {
    double dx, dy;
};
template <std::size_t stride>
inline Operator Apply(const double* p, std::size_t w) {
    const double* up = p + w * stride;  // row r + 1
    const double* dn = p - w * stride;  // row r - 1
    constexpr std::ptrdiff_t L = -static_cast<std::ptrdiff_t>(stride), R = stride;
    // Summed in the program's order, so that results agree to the last digit.
    const double dx = (dn[R] + 2 * p[R] + up[R] - dn[L] - 2 * p[L] - up[L]) / 8;
    const double dy = (up[L] + 2 * up[0] + up[R] - dn[L] - 2 * dn[0] - dn[R]) / 8;
    return {dx, dy};
}

template <std::size_t stride>
inline bool AnyNeighbourEmpty(const double* p, std::size_t w) {
    const double* up = p + w * stride;
    const double* dn = p - w * stride;
    constexpr std::ptrdiff_t L = -static_cast<std::ptrdiff_t>(stride), R = stride;
    return (dn[L] == kEmptyZ) | (dn[0] == kEmptyZ) | (dn[R] == kEmptyZ) | (p[L] == kEmptyZ) |
           (p[R] == kEmptyZ) | (up[L] == kEmptyZ) | (up[0] == kEmptyZ) | (up[R] == kEmptyZ);
}

const ZField& Need(const ZField& f, const char* what) {
    if (f.Empty())
        throw std::invalid_argument(std::string("The ") + what + " field was not computed");
    return f;
}

bool IsWholeAtLeastOne(double k) {
    return std::isfinite(k) && k >= 1 && k == std::floor(k);
}

// The orientation from the components and, where both are not 0, a = the arctangent of
// their ratio in degrees.
inline double OrientationFrom(double dzdx, double dzdy, double a) {
    if (dzdx == 0) {
        if (dzdy == 0) return kEmptyZ;
        return dzdy < 0 ? 0.0 : 180.0;
    }
    if (dzdy == 0) return dzdx < 0 ? 90.0 : 270.0;
    if (dzdy > 0) return 180 + a;
    if (dzdx > 0) return 360 + a;
    return a;
}
inline bool NeedsRatio(double dzdx, double dzdy) {
    return dzdx != 0 && dzdy != 0;
}
inline double Orientation(double dzdx, double dzdy) {
    return OrientationFrom(dzdx, dzdy,
                           NeedsRatio(dzdx, dzdy) ? std::atan(dzdx / dzdy) * 180 / kPi : 0);
}

// Where a run's fields go, and how a cell's values are made from its operator.
struct FieldsOut {
    double* grad;
    double* slope;   // or null
    double* aspect;  // or null
    bool needDegrees;
    bool useMinSlope;
    double minSlope;
    double xInt;

    void None(std::size_t from, std::size_t to) const {  // cells from..to - 1
        std::fill(grad + from, grad + to, kEmptyZ);
        if (slope) std::fill(slope + from, slope + to, kEmptyZ);
        if (aspect) std::fill(aspect + from, aspect + to, kEmptyZ);
    }
    void Write(std::size_t k, double dx, double dy, double g, double s, double a) const {
        grad[k] = g;
        if (slope) slope[k] = s;
        if (aspect) {
            double o = OrientationFrom(dx, dy, a);
            if (useMinSlope && minSlope > s) o = kBelowMinSlope;
            aspect[k] = o;
        }
    }
    void Cell(std::size_t k, double dx, double dy) const {
        const double g = std::sqrt(dx * dx + dy * dy) / xInt;
        const double s = needDegrees ? std::atan(g) * 180 / kPi : 0;
        const double a = aspect && NeedsRatio(dx, dy) ? std::atan(dx / dy) * 180 / kPi : 0;
        Write(k, dx, dy, g, s, a);
    }
#if defined(__SSE2__)
    // Cells k and k + 1 from their components in lanes 0 and 1; bit i of `noValue` set
    // where lane i has an empty neighbour. Every step but the arctangents is taken on both
    // lanes at once: the same operations on the same values as Cell, so the same results.
    void Pair(std::size_t k, __m128d dx, __m128d dy, int noValue) const {
        const __m128d g = _mm_div_pd(
            _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy))), _mm_set1_pd(xInt));
        const __m128d deg = _mm_set1_pd(180), pi = _mm_set1_pd(kPi);
        // (The arctangents go back into a register pair straight from the scalar
        // registers: written to memory one at a time, they could not be read back as a
        // pair without waiting.)
        alignas(16) double gl[2], dxl[2], dyl[2], sl[2] = {0, 0}, al[2] = {0, 0};
        _mm_store_pd(gl, g);
        _mm_store_pd(dxl, dx);
        _mm_store_pd(dyl, dy);
        if (needDegrees) {
            const double a0 = noValue & 1 ? 0 : std::atan(gl[0]);
            const double a1 = noValue & 2 ? 0 : std::atan(gl[1]);
            _mm_store_pd(sl, _mm_div_pd(_mm_mul_pd(_mm_set_pd(a1, a0), deg), pi));
        }
        if (aspect) {
            alignas(16) double rl[2];
            _mm_store_pd(rl, _mm_div_pd(dx, dy));
            const double a0 = noValue & 1 || !NeedsRatio(dxl[0], dyl[0]) ? 0 : std::atan(rl[0]);
            const double a1 = noValue & 2 || !NeedsRatio(dxl[1], dyl[1]) ? 0 : std::atan(rl[1]);
            _mm_store_pd(al, _mm_div_pd(_mm_mul_pd(_mm_set_pd(a1, a0), deg), pi));
        }
        for (int i = 0; i < 2; ++i) {
            if (noValue >> i & 1)
                None(k + i, k + i + 1);
            else
                Write(k + i, dxl[i], dyl[i], gl[i], sl[i], al[i]);
        }
    }
#endif
};

#if defined(__SSE2__)
// The heights of cells k and k + 1 in lanes 0 and 1 (heights three doubles apart).
inline __m128d HeightPair(const double* z, std::ptrdiff_t k) {
    return _mm_loadh_pd(_mm_load_sd(z + 3 * k), z + 3 * (k + 1));
}
#endif

// Cells from which a field (an arctangent or two per cell) is shared among threads, and
// from which a pass that only reads and counts is.
constexpr std::size_t kFieldCellsPerThread = 32768;
constexpr std::size_t kCountCellsPerThread = 262144;

}  // namespace

double OrientationDeg(double dzdx, double dzdy) {
    return Orientation(dzdx, dzdy);
}

AspectSlopeOptions OptionsFor(AspectSlopeMode mode, AspectSlopeMode selected, double xInt,
                              bool useMinSlope, double minSlope) {
    AspectSlopeOptions o;
    o.xInt = xInt;
    o.useMinSlope = useMinSlope;
    o.minSlope = minSlope;
    o.withAngularity =
        mode == AspectSlopeMode::Angularity || selected == AspectSlopeMode::Angularity;
    o.withSlope = selected == AspectSlopeMode::Slope || o.withAngularity;
    o.withAspect = KeepsShadeGradient(mode) || selected == AspectSlopeMode::Orientation;
    return o;
}

AspectSlopeFields ComputeAspectSlopeFields(const XYZMatrix& work, const AspectSlopeOptions& opt) {
    const int nx = work.nx, ny = work.ny;
    if (nx < kMinOperatorCells || ny < kMinOperatorCells)
        throw UserError("The work matrix has " + Dim(nx, ny) +
                        " cells; slope, orientation and angularity need at least 3 x 3.");
    if (!(opt.xInt > 0) || !std::isfinite(opt.xInt))
        throw UserError("The grid spacing is " + FormatGeneral(opt.xInt) +
                        "; slope and orientation need a positive spacing.");
    const bool withSlope = opt.withSlope || opt.withAngularity;

    const std::size_t w = static_cast<std::size_t>(nx);
    AspectSlopeFields f;
    // Every cell of every field is written below, each row by the thread that computes it.
    f.gradient = ZField(nx, ny, ZField::Unset{});
    if (withSlope) f.slope = ZField(nx, ny, ZField::Unset{});
    if (opt.withAspect) f.aspect = ZField(nx, ny, ZField::Unset{});
    if (opt.withAngularity) f.angularity = ZField(nx, ny, ZField::Unset{});
    double* grad = f.gradient.z.data();
    double* slope = withSlope ? f.slope.z.data() : nullptr;
    double* aspect = opt.withAspect ? f.aspect.z.data() : nullptr;
    const bool needDegrees = withSlope || (opt.withAspect && opt.useMinSlope);
    const FieldsOut out{grad, slope, aspect, needDegrees, opt.useMinSlope, opt.minSlope, opt.xInt};

    // The heights are read in place: z of consecutive cells lies three doubles apart.
    static_assert(sizeof(XYZPoint) == 3 * sizeof(double));
    const double* zz = &work.cells.data()->z;
    const double xInt = opt.xInt;
    ForEachRowPart(SplitRows(1, ny, w, kFieldCellsPerThread), [&](int, int firstRow, int lastRow) {
        for (int r = firstRow; r <= lastRow; ++r) {
            const std::size_t row = static_cast<std::size_t>(r - 1) * w;
            if (r == 1 || r == ny) {
                out.None(row, row + w);
                continue;
            }
            out.None(row, row + 1);
            out.None(row + w - 1, row + w);
            std::size_t k = row + 1;
#if defined(__SSE2__)
            // Two cells at a time: lanes 0 and 1 hold cells k and k + 1, and L, M, R their
            // left neighbours, themselves and their right neighbours in the rows below (d),
            // of (c) and above (u) them.
            const std::ptrdiff_t down = -static_cast<std::ptrdiff_t>(w), up = w;
            const __m128d empty = _mm_set1_pd(kEmptyZ), eighth = _mm_set1_pd(0.125);
            for (; k + 2 < row + w; k += 2) {
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(k);
                const __m128d dL = HeightPair(zz, at + down - 1), dM = HeightPair(zz, at + down),
                              dR = HeightPair(zz, at + down + 1);
                const __m128d cL = HeightPair(zz, at - 1), cR = HeightPair(zz, at + 1);
                const __m128d uL = HeightPair(zz, at + up - 1), uM = HeightPair(zz, at + up),
                              uR = HeightPair(zz, at + up + 1);
                const __m128d any = _mm_or_pd(
                    _mm_or_pd(_mm_or_pd(_mm_cmpeq_pd(dL, empty), _mm_cmpeq_pd(dM, empty)),
                              _mm_or_pd(_mm_cmpeq_pd(dR, empty), _mm_cmpeq_pd(cL, empty))),
                    _mm_or_pd(_mm_or_pd(_mm_cmpeq_pd(cR, empty), _mm_cmpeq_pd(uL, empty)),
                              _mm_or_pd(_mm_cmpeq_pd(uM, empty), _mm_cmpeq_pd(uR, empty))));
                const int noValue = _mm_movemask_pd(any);
                if (noValue == 3) {
                    out.None(k, k + 2);
                    continue;
                }
                // Summed in the program's order, as Apply does.
                __m128d dx = _mm_add_pd(dR, _mm_add_pd(cR, cR));
                dx = _mm_sub_pd(_mm_add_pd(dx, uR), dL);
                dx = _mm_sub_pd(_mm_sub_pd(dx, _mm_add_pd(cL, cL)), uL);
                __m128d dy = _mm_add_pd(uL, _mm_add_pd(uM, uM));
                dy = _mm_sub_pd(_mm_add_pd(dy, uR), dL);
                dy = _mm_sub_pd(_mm_sub_pd(dy, _mm_add_pd(dM, dM)), dR);
                out.Pair(k, _mm_mul_pd(dx, eighth), _mm_mul_pd(dy, eighth), noValue);
            }
#endif
            for (; k < row + w - 1; ++k) {
                const double* p = zz + 3 * k;
                if (AnyNeighbourEmpty<3>(p, w)) {
                    out.None(k, k + 1);
                    continue;
                }
                const Operator d = Apply<3>(p, w);
                out.Cell(k, d.dx, d.dy);
            }
        }
    });

    if (opt.withAngularity) {
        // The operator on the slope field, two cells in from the border.
        double* ang = f.angularity.z.data();
        ForEachRowPart(SplitRows(1, ny, w, kFieldCellsPerThread),
                       [&](int, int firstRow, int lastRow) {
                           for (int r = firstRow; r <= lastRow; ++r) {
                               const std::size_t row = static_cast<std::size_t>(r - 1) * w;
                               if (r < 3 || r > ny - 2) {
                                   std::fill(ang + row, ang + row + w, kEmptyZ);
                                   continue;
                               }
                               for (std::size_t k = row; k < row + w; ++k) {
                                   const std::size_t c = k - row;
                                   if (c < 2 || c + 2 >= w || grad[k] == kEmptyZ ||
                                       AnyNeighbourEmpty<1>(grad + k, w)) {
                                       ang[k] = kEmptyZ;
                                       continue;
                                   }
                                   const Operator d = Apply<1>(slope + k, w);
                                   const double a = std::sqrt(d.dx * d.dx + d.dy * d.dy) / xInt;
                                   ang[k] = std::atan(a) * 180 / kPi;
                               }
                           }
                       });
    }
    return f;
}

XYZMatrix ResultFieldFor(const XYZMatrix& work, const AspectSlopeFields& f, AspectSlopeMode mode) {
    switch (mode) {
        case AspectSlopeMode::Slope:
            return WithCoordinates(work, f.gradient);
        case AspectSlopeMode::Angularity:
            return WithCoordinates(work, Need(f.angularity, "angularity"));
        case AspectSlopeMode::Orientation:
        case AspectSlopeMode::ShadedRelief:
            break;
    }
    return WithCoordinates(work, Need(f.aspect, "orientation"));
}

namespace {

const ZField& ReportedField(const AspectSlopeFields& f, AspectSlopeMode selected) {
    switch (selected) {
        case AspectSlopeMode::Slope:
            return Need(f.slope, "slope");
        case AspectSlopeMode::Orientation:
        case AspectSlopeMode::ShadedRelief:
            break;
        case AspectSlopeMode::Angularity:
            return Need(f.angularity, "angularity");
    }
    return Need(f.aspect, "orientation");
}

// The values of `field` that are not empty, in table order. A first pass hands each
// part's cells to look(part, from, to), which counts their values; a second copies them,
// each part from where the parts before it end (so the memory of the list is first
// written by all the threads).
using ValueList = std::vector<double, UnsetAllocator<double>>;
template <typename Look>
ValueList ValuesInOrder(const ZField& field, const RowSplit& split, const Look& look) {
    const std::size_t w = static_cast<std::size_t>(field.nx);
    const double* z = field.z.data();
    std::vector<std::size_t> kept(static_cast<std::size_t>(split.parts) + 1, 0);
    ForEachRowPart(split, [&](int part, int firstRow, int lastRow) {
        kept[part + 1] = look(part, z + static_cast<std::size_t>(firstRow - 1) * w,
                              z + static_cast<std::size_t>(lastRow) * w);
    });
    for (int part = 0; part < split.parts; ++part)
        kept[part + 1] += kept[part];
    ValueList v;
    v.resize(kept[split.parts]);
    ForEachRowPart(split, [&](int part, int firstRow, int lastRow) {
        double* out = v.data() + kept[part];
        const double* end = z + static_cast<std::size_t>(lastRow) * w;
        for (const double* p = z + static_cast<std::size_t>(firstRow - 1) * w; p < end; ++p)
            if (*p != kEmptyZ) *out++ = *p;
    });
    return v;
}

// The number of values from..to - 1 that are not empty.
std::size_t CountOnly(int, const double* from, const double* to) {
    std::size_t n = 0;
    for (const double* p = from; p < to; ++p)
        n += *p != kEmptyZ;
    return n;
}

RowSplit AllRows(const ZField& field) {
    return SplitRows(1, field.ny, static_cast<std::size_t>(field.nx), kCountCellsPerThread);
}

// Histogram rows from 0 up to `hi` in bins of `width`, counted as BuildHistogram counts
// them: the table (limits, number of rows) is the shared one; the rows of the values are
// found here, on parts of a field at once. With `steepFrom` = k, a value whose bin would
// be the k-th or beyond counts as the k-th bin's lower limit would (a slope of 90, which
// only the rounding of the arctangent gives, belongs to the steepest category).
class Bins {
  public:
    Bins(double width, double hi, std::optional<int> steepFrom = std::nullopt)
        : table_(BuildHistogram({}, 0, -1, width, 0, hi)),
          width_(width),
          inverse_(1 / width),
          hi_(hi),
          steepFrom_(steepFrom),
          // Each part's row of counts on cache lines of its own: threads counting into the
          // same line would wait on each other at every count.
          stride_((static_cast<std::size_t>(table_.nBins) + 1 + 7) / 8 * 8 + 8) {
        if (steepFrom_) {
            const double lastStart = 0 + width * (*steepFrom_ - 1);
            steepRow_ = Row(lastStart, std::floor((lastStart - 0) / width));
        }
        PrepareWindow();
    }

    // Counts the values from..to - 1 other than empty cells (9999, which lies above every
    // category and counts nowhere) into the row of `part`. Within the window,
    // x * (1 / width) lies within a few units in the last place of x / width, so the whole
    // part g of the one is within 1 of the floor f of the other; the least values with
    // each floor (edge_) settle which it is. The window is read from copies and the counts
    // tallied in a list of the part's own, so that the compiler need not fear that a count
    // changes them.
    std::size_t CountValues(int part, const double* from, const double* to) {
        const double inverse = inverse_, top = top_ + 1.0;
        const double* edge = edge_.data();
        const int* rowOfFloor = rowOfFloor_.data();
        // Two tallies taken in turn: neighbouring values often share a row, and each count
        // would wait on the one before in the same place.
        const std::size_t rows = static_cast<std::size_t>(table_.nBins) + 1;
        std::vector<std::int64_t> tally(2 * rows, 0);
        std::int64_t* t = tally.data();
        std::int64_t* other = t + rows;
        std::size_t values = 0;
        for (const double* q = from; q < to; ++q) {
            const double x = *q;
            if (x == kEmptyZ) continue;
            ++values;
            const double p = x * inverse;
            int row = kDependsOnValue;
            if (p >= -1.0 && p < top) {
                const int g = static_cast<int>(p + 1.0) - 1;
                row = rowOfFloor[g + 1 + (x >= edge[g + 1]) + (x >= edge[g + 2])];
            }
            if (row == kDependsOnValue) row = ExactRow(x);
            if (row >= 0) {
                ++t[row];
                std::swap(t, other);
            }
        }
        std::int64_t* counts = counts_.data() + static_cast<std::size_t>(part) * stride_;
        for (std::size_t r = 0; r < rows; ++r)
            counts[r] += tally[r] + tally[rows + r];
        return values;
    }
    // Rows of counts for `parts` parts: as many as asked for where the histogram is short
    // enough, otherwise one (and false: the values are then counted on one thread).
    bool ForParts(int parts) {
        const bool shared = table_.nBins <= kBinsPerPartAtMost;
        counts_.assign((shared ? static_cast<std::size_t>(parts) : 1) * stride_, 0);
        return shared;
    }
    int Rows() const { return table_.nBins; }
    double Limit(int row) const { return table_.at(row, 1); }
    // The count of a row over all parts.
    double Total(int row) const {
        std::int64_t n = 0;
        for (std::size_t k = row; k < counts_.size(); k += stride_)
            n += counts_[k];
        return static_cast<double>(n);
    }

  private:
    static constexpr int kDependsOnValue = -2;
    // Histograms with more rows than this are counted on one thread (a row of counts per
    // part would take too much memory).
    static constexpr int kBinsPerPartAtMost = 65536;

    // BuildHistogram's rule for a value whose floor((value - 0) / width) is f.
    int Row(double x, double f) const {
        if (!std::isfinite(x) || f < -1) return -1;
        if (f + 1 > table_.nBins) return x > hi_ || table_.nBins == 0 ? -1 : table_.nBins;
        return static_cast<int>(f) + 1;
    }
    int ExactRow(double x) const {
        const double f = std::floor((x - 0) / width_);
        if (steepFrom_ && f >= *steepFrom_) return steepRow_;
        return Row(x, f);
    }
    // The row of any finite value whose floor is f, or kDependsOnValue.
    int RowOfFloor(int f) const {
        if (steepFrom_ && f >= *steepFrom_) return steepRow_;
        if (f < -1) return -1;
        if (f + 1 > table_.nBins) return table_.nBins == 0 ? -1 : kDependsOnValue;
        return f + 1;
    }
    // The least value whose floor(value / width) is m or more, found from m * width in
    // steps of one unit in the last place (a few, or some dozens near 0, where quotients
    // of tiny values round to -0); nullopt if that takes too long.
    std::optional<double> LeastWithFloor(int m) const {
        auto atLeast = [&](double v) { return std::floor((v - 0) / width_) >= m; };
        const double inf = std::numeric_limits<double>::infinity();
        double x = m * width_;
        for (int step = 0; step < 4096; ++step) {
            if (atLeast(x)) {
                const double below = std::nextafter(x, -inf);
                if (!atLeast(below)) return x;
                x = below;
            } else {
                x = std::nextafter(x, inf);
            }
        }
        return std::nullopt;
    }
    // Floors -1 to top_ are found by the window (values with floor -2 or top_ + 1 at its
    // ends are told apart by the edges).
    void PrepareWindow() {
        const int top = std::max(table_.nBins, steepFrom_.value_or(0)) + 1;
        if (top > kWindowAtMost) return;
        for (int m = -1; m <= top + 1; ++m) {
            const std::optional<double> e = LeastWithFloor(m);
            if (!e) {
                edge_.clear();
                return;
            }
            edge_.push_back(*e);
        }
        for (int f = -2; f <= top + 1; ++f)
            rowOfFloor_.push_back(RowOfFloor(f));
        top_ = top;
    }

    static constexpr int kWindowAtMost = 1 << 16;
    HistTable table_;
    double width_;
    double inverse_;
    double hi_;
    std::optional<int> steepFrom_;
    int steepRow_ = -1;
    int top_ = -3;                 // no window: every value takes ExactRow
    std::vector<double> edge_;     // [m + 1]: least value with floor m or more
    std::vector<int> rowOfFloor_;  // [f + 2]
    std::size_t stride_;
    std::vector<std::int64_t> counts_;  // one row of counts per part
};

UserError NoValues(const char* what) {
    return UserError(std::string("No cell of the work matrix has a ") + what +
                     " (every cell lies on the border or next to an empty cell), so there are "
                     "no " +
                     what + " statistics.");
}

// "No. categ." must be a whole number of at least 1.
int CategoryCount(double k, const char* what) {
    if (!IsWholeAtLeastOne(k))
        throw UserError(std::string("The number of ") + what +
                        " categories must be a whole number of 1 or more (\"No. categ.\" reads " +
                        FormatGeneral(k) + ").");
    return static_cast<int>(k);
}

// The orientation needs only category counts, taken from the field itself: values
// outside [0, 360] (-1 below the minimum slope, 9999 for an empty cell) count nowhere. The
// categories are made of half-bins of 180/k from 0 to 360: category 1 is the first and the last
// half-bin, category i the half-bins 2i - 2 and 2i - 1. A -1 falls below the first half-bin; 360,
// only reachable by rounding, lands in the last half-bin (category 1).
void OrientationCategories(const ZField& aspect, double aspectCategories, AspectSlopeStats& st) {
    const int k = CategoryCount(aspectCategories, "orientation");
    Bins bins(180.0 / k, 360);
    RowSplit split = AllRows(aspect);
    if (!bins.ForParts(split.parts))
        split = SplitRows(1, aspect.ny, static_cast<std::size_t>(aspect.nx), SIZE_MAX);
    std::vector<std::int64_t> valued(split.parts, 0);
    const std::size_t w = static_cast<std::size_t>(aspect.nx);
    ForEachRowPart(split, [&](int part, int firstRow, int lastRow) {
        const double* from = aspect.z.data() + static_cast<std::size_t>(firstRow - 1) * w;
        const double* to = aspect.z.data() + static_cast<std::size_t>(lastRow) * w;
        valued[part] = static_cast<std::int64_t>(bins.CountValues(part, from, to));
    });
    std::int64_t n = 0;
    for (std::int64_t v : valued)
        n += v;
    st.n = static_cast<int>(n);
    std::vector<double> half(2 * static_cast<std::size_t>(k) + 1, 0.0);
    for (int b = 1; b <= 2 * k && b <= bins.Rows(); ++b)
        half[b] = bins.Total(b);
    for (int i = 1; i <= k; ++i) {
        const double count = i == 1 ? half[1] + half[2 * k] : half[2 * i - 2] + half[2 * i - 1];
        st.categories.push_back({(i - 1) * 360.0 / k, count});
    }
}

}  // namespace

std::vector<double> AspectSlopeValues(const AspectSlopeFields& f, AspectSlopeMode selected) {
    if (selected == AspectSlopeMode::ShadedRelief) return {};
    const ZField& field = ReportedField(f, selected);
    const ValueList values = ValuesInOrder(field, AllRows(field), CountOnly);
    std::vector<double> v;
    v.reserve(values.size() + 1);
    v.push_back(0.0);  // element 0 unused
    v.insert(v.end(), values.begin(), values.end());
    return v;
}

AspectSlopeStats SummariseAspectSlope(const AspectSlopeFields& f, AspectSlopeMode selected,
                                      double slopeCategories, double aspectCategories) {
    AspectSlopeStats st;
    st.kind = selected;
    if (selected == AspectSlopeMode::ShadedRelief) return st;

    const ZField& field = ReportedField(f, selected);
    if (selected == AspectSlopeMode::Orientation) {
        OrientationCategories(field, aspectCategories, st);
        return st;
    }

    const char* what = selected == AspectSlopeMode::Slope ? "slope" : "angularity";
    const bool slope = selected == AspectSlopeMode::Slope;
    const int k = slope ? CategoryCount(slopeCategories, "slope") : 1;
    const RowSplit split = AllRows(field);
    if (!slope) {
        const ValueList v = ValuesInOrder(field, split, CountOnly);
        st.n = static_cast<int>(v.size());
        if (st.n == 0) throw NoValues(what);
        st.sample = DescribeSample(v.data(), v.size(), RunParts);
        return st;
    }

    // Slope bins of 90/k from 0, counted while the values are gathered. A slope can reach
    // 90 only through rounding of the arctangent; it belongs to the steepest category, not
    // outside the table: a value whose bin would lie beyond the k-th is counted as the
    // k-th bin's lower limit would be. (A width the histogram refuses is reported only
    // once there are values to count.)
    const double width = 90.0 / k;
    std::optional<Bins> bins;
    std::exception_ptr refused;
    bool countWhileGathering = false;
    try {
        bins.emplace(width, 90, k);
        countWhileGathering = bins->ForParts(split.parts);
    } catch (const std::invalid_argument&) {
        refused = std::current_exception();
    }
    auto count = [&](int part, const double* from, const double* to) {
        return bins->CountValues(part, from, to);
    };
    const ValueList v = countWhileGathering ? ValuesInOrder(field, split, count)
                                            : ValuesInOrder(field, split, CountOnly);
    st.n = static_cast<int>(v.size());
    if (st.n == 0) throw NoValues(what);
    st.sample = DescribeSample(v.data(), v.size(), RunParts);
    if (refused) std::rethrow_exception(refused);
    if (!countWhileGathering) bins->CountValues(0, v.data(), v.data() + v.size());
    for (int i = 1; i <= k && i <= bins->Rows(); ++i)
        st.categories.push_back({bins->Limit(i), bins->Total(i)});
    return st;
}

}  // namespace orv
