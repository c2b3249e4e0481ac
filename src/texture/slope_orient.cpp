#include "texture/slope_orient.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "shared/geometry.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {
namespace {

// Fields smaller than this are computed on the calling thread: starting threads costs
// about as much as computing a few ten thousand cells.
constexpr std::size_t kCellsWorthThreads = 32768;

std::size_t RowsWorthThreads(int nx) {
    return std::max<std::size_t>(2, kCellsWorthThreads / static_cast<std::size_t>(nx));
}

std::string Dim(int nx, int ny) {
    return std::to_string(nx) + " x " + std::to_string(ny);
}

// The two components of the 3 x 3 operator at column c, row r of a field read through
// z(i, j). Summed in this order, so that results agree with earlier runs to the last digit.
struct Components {
    double dx, dy;
};
template <typename Z>
Components OperatorAt(const Z& z, int c, int r) {
    const double dx = (z(c + 1, r - 1) + 2 * z(c + 1, r) + z(c + 1, r + 1) - z(c - 1, r - 1) -
                       2 * z(c - 1, r) - z(c - 1, r + 1)) /
                      8;
    const double dy = (z(c - 1, r + 1) + 2 * z(c, r + 1) + z(c + 1, r + 1) - z(c - 1, r - 1) -
                       2 * z(c, r - 1) - z(c + 1, r - 1)) /
                      8;
    return {dx, dy};
}

// True when one of the eight neighbours of column c, row r is empty.
template <typename Z>
bool AnyNeighbourEmpty(const Z& z, int c, int r) {
    for (int j = r - 1; j <= r + 1; ++j)
        for (int i = c - 1; i <= c + 1; ++i)
            if ((i != c || j != r) && z(i, j) == kEmptyZ) return true;
    return false;
}

double Degrees(double radians) {
    return radians * 180 / kPi;
}

const ZField& Need(const ZField& f, const char* what) {
    if (f.Empty())
        throw std::invalid_argument(std::string("The ") + what + " field was not computed");
    return f;
}

bool IsWholeAtLeastOne(double k) {
    return std::isfinite(k) && k >= 1 && k == std::floor(k);
}

}  // namespace

double OrientationDeg(double dzdx, double dzdy) {
    if (dzdx == 0) {
        if (dzdy == 0) return kEmptyZ;
        return dzdy < 0 ? 0.0 : 180.0;
    }
    if (dzdy == 0) return dzdx < 0 ? 90.0 : 270.0;
    const double a = Degrees(std::atan(dzdx / dzdy));
    if (dzdy > 0) return 180 + a;
    if (dzdx > 0) return 360 + a;
    return a;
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
    const bool needDegrees = withSlope || (opt.withAspect && opt.useMinSlope);

    // Cells on the border or next to an empty cell keep kEmptyZ.
    AspectSlopeFields f;
    f.gradient = ZField(nx, ny, kEmptyZ);
    if (withSlope) f.slope = ZField(nx, ny, kEmptyZ);
    if (opt.withAspect) f.aspect = ZField(nx, ny, kEmptyZ);
    if (opt.withAngularity) f.angularity = ZField(nx, ny, kEmptyZ);

    auto height = [&work](int i, int j) { return work(i, j).z; };
    parallel_for(
        static_cast<std::size_t>(ny - 2),
        [&](std::size_t row) {
            const int r = static_cast<int>(row) + 2;
            for (int c = 2; c < nx; ++c) {
                if (AnyNeighbourEmpty(height, c, r)) continue;
                const Components d = OperatorAt(height, c, r);
                const double g = std::sqrt(d.dx * d.dx + d.dy * d.dy) / opt.xInt;
                const double s = needDegrees ? Degrees(std::atan(g)) : 0;
                f.gradient(c, r) = g;
                if (withSlope) f.slope(c, r) = s;
                if (opt.withAspect) {
                    const bool belowMin = opt.useMinSlope && opt.minSlope > s;
                    f.aspect(c, r) = belowMin ? kBelowMinSlope : OrientationDeg(d.dx, d.dy);
                }
            }
        },
        RowsWorthThreads(nx));

    if (opt.withAngularity && ny > 4) {
        // The operator on the slope field where the cell and its eight neighbours have a
        // gradient: two cells in from the border.
        auto slope = [&f](int i, int j) { return f.slope(i, j); };
        auto gradient = [&f](int i, int j) { return f.gradient(i, j); };
        parallel_for(
            static_cast<std::size_t>(ny - 4),
            [&](std::size_t row) {
                const int r = static_cast<int>(row) + 3;
                for (int c = 3; c < nx - 1; ++c) {
                    if (gradient(c, r) == kEmptyZ || AnyNeighbourEmpty(gradient, c, r)) continue;
                    const Components d = OperatorAt(slope, c, r);
                    f.angularity(c, r) =
                        Degrees(std::atan(std::sqrt(d.dx * d.dx + d.dy * d.dy) / opt.xInt));
                }
            },
            RowsWorthThreads(nx));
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
// categories are made of half-bins of 180/k from 0 to 360: category 1 is the first and the
// last half-bin, category i the half-bins 2i - 2 and 2i - 1. A -1 falls below the first
// half-bin; 360, only reachable by rounding, lands in the last half-bin (category 1).
void OrientationCategories(const ZField& aspect, double aspectCategories, AspectSlopeStats& st) {
    const int k = CategoryCount(aspectCategories, "orientation");
    st.n = static_cast<int>(std::count_if(aspect.z.begin(), aspect.z.end(),
                                          [](double z) { return z != kEmptyZ; }));
    const HistTable h = BuildHistogram(aspect.z, 0, static_cast<int>(aspect.z.size()) - 1,
                                       180.0 / k, 0, 360);
    std::vector<double> half(2 * static_cast<std::size_t>(k) + 1, 0.0);
    for (int b = 1; b <= 2 * k && b <= h.nBins; ++b)
        half[b] = h.at(b, 2);
    for (int i = 1; i <= k; ++i) {
        const double count = i == 1 ? half[1] + half[2 * k] : half[2 * i - 2] + half[2 * i - 1];
        st.categories.push_back({(i - 1) * 360.0 / k, count});
    }
}

}  // namespace

std::vector<double> AspectSlopeValues(const AspectSlopeFields& f, AspectSlopeMode selected) {
    if (selected == AspectSlopeMode::ShadedRelief) return {};
    const ZField& field = ReportedField(f, selected);
    std::vector<double> v = {0.0};  // element 0 unused
    for (double z : field.z)
        if (z != kEmptyZ) v.push_back(z);
    return v;
}

AspectSlopeStats SummariseAspectSlope(const AspectSlopeFields& f, AspectSlopeMode selected,
                                      double slopeCategories, double aspectCategories) {
    AspectSlopeStats st;
    st.kind = selected;
    if (selected == AspectSlopeMode::ShadedRelief) return st;
    if (selected == AspectSlopeMode::Orientation) {
        OrientationCategories(ReportedField(f, selected), aspectCategories, st);
        return st;
    }

    const bool slope = selected == AspectSlopeMode::Slope;
    const int k = slope ? CategoryCount(slopeCategories, "slope") : 1;
    std::vector<double> v = AspectSlopeValues(f, selected);
    st.n = static_cast<int>(v.size()) - 1;
    if (st.n == 0) throw NoValues(slope ? "slope" : "angularity");
    st.sample = DescribeSample(v, 1, st.n);
    if (!slope) return st;

    // Slope bins of 90/k from 0. A slope can reach 90 only through rounding of the
    // arctangent; it belongs to the steepest category, not outside the table: a value
    // whose bin would lie beyond the k-th is counted as the k-th bin's lower limit.
    const double width = 90.0 / k;
    for (int i = 1; i <= st.n; ++i)
        if (std::floor(v[i] / width) >= k) v[i] = width * (k - 1);
    const HistTable h = BuildHistogram(v, 1, st.n, width, 0, 90);
    for (int i = 1; i <= k && i <= h.nBins; ++i)
        st.categories.push_back({h.at(i, 1), h.at(i, 2)});
    return st;
}

}  // namespace orv
