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

// The eight neighbours of a cell: in the row below it (b), its own row (m) and the row
// above it (a); in the column left of it (l), its own (m) and the one right of it (r).
struct Neighbours {
    double bl, bm, br, ml, mr, al, am, ar;

    bool AnyEmpty() const {
        return bl == kEmptyZ || bm == kEmptyZ || br == kEmptyZ || ml == kEmptyZ ||
               mr == kEmptyZ || al == kEmptyZ || am == kEmptyZ || ar == kEmptyZ;
    }
};

// The value of a cell of the work matrix (its height) or of a field.
double ValueOf(const XYZPoint& p) {
    return p.z;
}
double ValueOf(double v) {
    return v;
}

// The neighbours of column c of `row`, whose rows below and above are `below` and
// `above` (each indexed by column).
template <typename Cell>
Neighbours NeighboursAt(const Cell* below, const Cell* row, const Cell* above, int c) {
    return {ValueOf(below[c - 1]), ValueOf(below[c]), ValueOf(below[c + 1]),
            ValueOf(row[c - 1]),   ValueOf(row[c + 1]),
            ValueOf(above[c - 1]), ValueOf(above[c]), ValueOf(above[c + 1])};
}

// The two components of the 3 x 3 operator. Summed in this order, so that results agree
// with earlier runs to the last digit.
struct Components {
    double dx, dy;
};
inline Components OperatorOn(const Neighbours& n) {
    const double dx = (n.br + 2 * n.mr + n.ar - n.bl - 2 * n.ml - n.al) / 8;
    const double dy = (n.al + 2 * n.am + n.ar - n.bl - 2 * n.bm - n.br) / 8;
    return {dx, dy};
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

    // Row r of the work matrix or of a field, indexed by column from 1 (null for a field
    // not computed).
    auto heights = [&work](int r) { return &work(1, r) - 1; };
    auto cells = [](ZField& field, int r) { return field.Empty() ? nullptr : &field(1, r) - 1; };
    parallel_for(
        static_cast<std::size_t>(ny - 2),
        [&](std::size_t row) {
            const int r = static_cast<int>(row) + 2;
            const XYZPoint *below = heights(r - 1), *here = heights(r), *above = heights(r + 1);
            double* gradient = cells(f.gradient, r);
            double* slope = cells(f.slope, r);
            double* aspect = cells(f.aspect, r);
            for (int c = 2; c < nx; ++c) {
                const Neighbours n = NeighboursAt(below, here, above, c);
                if (n.AnyEmpty()) continue;
                const Components d = OperatorOn(n);
                const double g = std::sqrt(d.dx * d.dx + d.dy * d.dy) / opt.xInt;
                const double s = needDegrees ? Degrees(std::atan(g)) : 0;
                gradient[c] = g;
                if (slope) slope[c] = s;
                if (aspect) {
                    const bool belowMin = opt.useMinSlope && opt.minSlope > s;
                    aspect[c] = belowMin ? kBelowMinSlope : OrientationDeg(d.dx, d.dy);
                }
            }
        },
        RowsWorthThreads(nx));

    if (opt.withAngularity && ny > 4) {
        // The operator on the slope field where the cell and its eight neighbours have a
        // gradient: two cells in from the border.
        parallel_for(
            static_cast<std::size_t>(ny - 4),
            [&](std::size_t row) {
                const int r = static_cast<int>(row) + 3;
                const double *gBelow = cells(f.gradient, r - 1), *gHere = cells(f.gradient, r),
                             *gAbove = cells(f.gradient, r + 1);
                const double *sBelow = cells(f.slope, r - 1), *sHere = cells(f.slope, r),
                             *sAbove = cells(f.slope, r + 1);
                double* angularity = cells(f.angularity, r);
                for (int c = 3; c < nx - 1; ++c) {
                    if (gHere[c] == kEmptyZ ||
                        NeighboursAt(gBelow, gHere, gAbove, c).AnyEmpty())
                        continue;
                    const Components d = OperatorOn(NeighboursAt(sBelow, sHere, sAbove, c));
                    angularity[c] =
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
