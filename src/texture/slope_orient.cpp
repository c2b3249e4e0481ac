#include "texture/slope_orient.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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

inline double Orientation(double dzdx, double dzdy) {
    if (dzdx == 0) {
        if (dzdy == 0) return kEmptyZ;
        return dzdy < 0 ? 0.0 : 180.0;
    }
    if (dzdy == 0) return dzdx < 0 ? 90.0 : 270.0;
    const double a = std::atan(dzdx / dzdy) * 180 / kPi;
    if (dzdy > 0) return 180 + a;
    if (dzdx > 0) return 360 + a;
    return a;
}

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
    f.gradient = ZField(nx, ny, kEmptyZ);
    if (withSlope) f.slope = ZField(nx, ny, kEmptyZ);
    if (opt.withAspect) f.aspect = ZField(nx, ny, kEmptyZ);
    if (opt.withAngularity) f.angularity = ZField(nx, ny, kEmptyZ);
    double* grad = f.gradient.z.data();
    double* slope = withSlope ? f.slope.z.data() : nullptr;
    double* aspect = opt.withAspect ? f.aspect.z.data() : nullptr;
    const bool needDegrees = withSlope || (opt.withAspect && opt.useMinSlope);

    // The heights are read in place: z of consecutive cells lies three doubles apart.
    static_assert(sizeof(XYZPoint) == 3 * sizeof(double));
    const double* zz = &work.cells.data()->z;
    ForEachRowPart(SplitRows(2, ny - 1, w, kFieldCellsPerThread),
                   [&](int, int firstRow, int lastRow) {
                       for (int r = firstRow; r <= lastRow; ++r) {
                           for (int c = 2; c < nx; ++c) {
                               const std::size_t k = static_cast<std::size_t>(r - 1) * w + (c - 1);
                               const double* p = zz + 3 * k;
                               if (AnyNeighbourEmpty<3>(p, w)) continue;
                               const Operator d = Apply<3>(p, w);
                               const double g = std::sqrt(d.dx * d.dx + d.dy * d.dy) / opt.xInt;
                               grad[k] = g;
                               const double s = needDegrees ? std::atan(g) * 180 / kPi : 0;
                               if (slope) slope[k] = s;
                               if (aspect) {
                                   double o = Orientation(d.dx, d.dy);
                                   if (opt.useMinSlope && opt.minSlope > s) o = kBelowMinSlope;
                                   aspect[k] = o;
                               }
                           }
                       }
                   });

    if (opt.withAngularity) {
        double* ang = f.angularity.z.data();
        ForEachRowPart(
            SplitRows(3, ny - 2, w, kFieldCellsPerThread), [&](int, int firstRow, int lastRow) {
                for (int r = firstRow; r <= lastRow; ++r) {
                    for (int c = 3; c < nx - 1; ++c) {
                        const std::size_t k = static_cast<std::size_t>(r - 1) * w + (c - 1);
                        if (grad[k] == kEmptyZ || AnyNeighbourEmpty<1>(grad + k, w)) continue;
                        const Operator d = Apply<1>(slope + k, w);
                        const double a = std::sqrt(d.dx * d.dx + d.dy * d.dy) / opt.xInt;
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

std::vector<double> AspectSlopeValues(const AspectSlopeFields& f, AspectSlopeMode selected) {
    const ZField* field = nullptr;
    switch (selected) {
        case AspectSlopeMode::Slope:
            field = &Need(f.slope, "slope");
            break;
        case AspectSlopeMode::Orientation:
            field = &Need(f.aspect, "orientation");
            break;
        case AspectSlopeMode::Angularity:
            field = &Need(f.angularity, "angularity");
            break;
        case AspectSlopeMode::ShadedRelief:
            return {};
    }
    std::vector<double> v;
    v.reserve(field->z.size() + 1);
    v.push_back(0.0);  // element 0 unused
    for (double value : field->z)
        if (value != kEmptyZ) v.push_back(value);
    return v;
}

namespace {

// Orientation categories of `values` (every element is looked at; values outside
// [0, 360], such as -1 below the minimum slope or 9999 for an empty cell, count nowhere).
void OrientationCategories(const std::vector<double>& values, double aspectCategories,
                           AspectSlopeStats& st) {
    if (!IsWholeAtLeastOne(aspectCategories))
        throw UserError(
            "The number of orientation categories must be a whole number of 1 "
            "or more (\"No. categ.\" reads " +
            FormatGeneral(aspectCategories) + ").");
    const int k = static_cast<int>(aspectCategories);
    const double width = 180.0 / k;
    // Half-bins of 180/k from 0 to 360; category 1 is the first and the last half-bin,
    // category i the half-bins 2i - 2 and 2i - 1. A -1 falls below the first half-bin;
    // 360, only reachable by rounding, lands in the last half-bin (category 1).
    std::vector<double> half(2 * k + 1, 0.0);
    if (!values.empty()) {
        const HistTable h =
            BuildHistogram(values, 0, static_cast<int>(values.size()) - 1, width, 0, 360);
        for (int b = 1; b <= 2 * k && b <= h.nBins; ++b)
            half[b] = h.at(b, 2);
    }
    for (int i = 1; i <= k; ++i) {
        const double count = i == 1 ? half[1] + half[2 * k] : half[2 * i - 2] + half[2 * i - 1];
        st.categories.push_back({(i - 1) * 360.0 / k, count});
    }
}

}  // namespace

AspectSlopeStats SummariseAspectSlope(const AspectSlopeFields& f, AspectSlopeMode selected,
                                      double slopeCategories, double aspectCategories) {
    AspectSlopeStats st;
    st.kind = selected;
    if (selected == AspectSlopeMode::ShadedRelief) return st;

    if (selected == AspectSlopeMode::Orientation) {
        // The orientation needs only category counts: they are taken from the field
        // itself, whose empty cells (9999) lie above the last category and count nowhere.
        const ZField& aspect = Need(f.aspect, "orientation");
        st.n = static_cast<int>(
            std::count_if(aspect.z.begin(), aspect.z.end(), [](double z) { return z != kEmptyZ; }));
        OrientationCategories(aspect.z, aspectCategories, st);
        return st;
    }

    std::vector<double> v = AspectSlopeValues(f, selected);
    st.n = static_cast<int>(v.size()) - 1;

    if (selected == AspectSlopeMode::Slope || selected == AspectSlopeMode::Angularity) {
        const char* what = selected == AspectSlopeMode::Slope ? "slope" : "angularity";
        if (selected == AspectSlopeMode::Slope && !IsWholeAtLeastOne(slopeCategories))
            throw UserError(
                "The number of slope categories must be a whole number of 1 or "
                "more (\"No. categ.\" reads " +
                FormatGeneral(slopeCategories) + ").");
        if (st.n == 0)
            throw UserError(std::string("No cell of the work matrix has a ") + what +
                            " (every cell lies on the border or next to an empty cell), so "
                            "there are no " +
                            what + " statistics.");
        st.sample = DescribeSample(v, 1, st.n);
    }

    if (selected == AspectSlopeMode::Slope) {
        const int k = static_cast<int>(slopeCategories);
        const double width = 90.0 / k;
        // A slope can reach 90 only through rounding of the arctangent; it belongs to the
        // steepest category, not outside the table.
        const double lastStart = 0 + width * (k - 1);
        for (int i = 1; i <= st.n; ++i)
            if (std::floor(v[i] / width) >= k) v[i] = lastStart;
        const HistTable h = BuildHistogram(v, 1, st.n, width, 0, 90);
        for (int i = 1; i <= k && i <= h.nBins; ++i)
            st.categories.push_back({h.at(i, 1), h.at(i, 2)});
    }
    return st;
}

}  // namespace orv
