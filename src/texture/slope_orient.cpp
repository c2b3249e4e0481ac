#include "texture/slope_orient.h"

#include <cmath>
#include <string>

#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {
namespace {

// The program's value of pi for every degree conversion; published figures depend on it.
constexpr double kPi = 3.14159265358979;

std::string Dim(int nx, int ny) {
    return std::to_string(nx) + " x " + std::to_string(ny);
}

// The 3 x 3 operator at the cell whose value is v[k]; `w` is the row width.
struct Operator {
    double dx, dy;
};
inline Operator Apply(const double* v, std::size_t k, std::size_t w) {
    const double* up = v + k + w;  // row r + 1
    const double* mid = v + k;     // row r
    const double* dn = v + k - w;  // row r - 1
    // Summed in the program's order, so that results agree to the last digit.
    const double dx = (dn[1] + 2 * mid[1] + up[1] - dn[-1] - 2 * mid[-1] - up[-1]) / 8;
    const double dy = (up[-1] + 2 * up[0] + up[1] - dn[-1] - 2 * dn[0] - dn[1]) / 8;
    return {dx, dy};
}

inline bool AnyNeighbourIs(const double* v, std::size_t k, std::size_t w, double value) {
    const double* up = v + k + w;
    const double* mid = v + k;
    const double* dn = v + k - w;
    return (dn[-1] == value) | (dn[0] == value) | (dn[1] == value) | (mid[-1] == value) |
           (mid[1] == value) | (up[-1] == value) | (up[0] == value) | (up[1] == value);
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
    const double a = std::atan(dzdx / dzdy) * 180 / kPi;
    if (dzdy > 0) return 180 + a;
    if (dzdx > 0) return 360 + a;
    return a;
}

AspectSlopeFields ComputeAspectSlopeFields(const XYZMatrix& work, const AspectSlopeOptions& opt) {
    const int nx = work.nx, ny = work.ny;
    if (nx < kMinOperatorCells || ny < kMinOperatorCells)
        throw UserError("The work matrix has " + Dim(nx, ny) +
                        " cells; slope, orientation and angularity need at least 3 x 3.");
    if (!(opt.xInt > 0) || !std::isfinite(opt.xInt))
        throw UserError("The grid spacing is " + FormatGeneral(opt.xInt) +
                        "; slope and orientation need a positive spacing.");

    const std::size_t w = static_cast<std::size_t>(nx);
    const std::size_t count = w * static_cast<std::size_t>(ny);
    std::vector<double> z(count);
    for (std::size_t k = 0; k < count; ++k)
        z[k] = work.cells[k].z;

    AspectSlopeFields f;
    f.gradient = ZField(nx, ny, kEmptyZ);
    f.slope = ZField(nx, ny, kEmptyZ);
    f.aspect = ZField(nx, ny, kEmptyZ);
    f.angularity = ZField(nx, ny, kEmptyZ);
    double* grad = f.gradient.z.data();
    double* slope = f.slope.z.data();
    double* aspect = f.aspect.z.data();

    const double* zz = z.data();
    for (int r = 2; r < ny; ++r) {
        for (int c = 2; c < nx; ++c) {
            const std::size_t k = static_cast<std::size_t>(r - 1) * w + (c - 1);
            if (AnyNeighbourIs(zz, k, w, kEmptyZ)) continue;
            const Operator d = Apply(zz, k, w);
            const double g = std::sqrt(d.dx * d.dx + d.dy * d.dy) / opt.xInt;
            const double s = std::atan(g) * 180 / kPi;
            grad[k] = g;
            slope[k] = s;
            double o = OrientationDeg(d.dx, d.dy);
            if (opt.useMinSlope && opt.minSlope > s) o = kBelowMinSlope;
            aspect[k] = o;
        }
    }

    if (opt.withAngularity) {
        double* ang = f.angularity.z.data();
        for (int r = 3; r < ny - 1; ++r) {
            for (int c = 3; c < nx - 1; ++c) {
                const std::size_t k = static_cast<std::size_t>(r - 1) * w + (c - 1);
                if (grad[k] == kEmptyZ || AnyNeighbourIs(grad, k, w, kEmptyZ)) continue;
                const Operator d = Apply(slope, k, w);
                const double a = std::sqrt(d.dx * d.dx + d.dy * d.dy) / opt.xInt;
                ang[k] = std::atan(a) * 180 / kPi;
            }
        }
    }
    return f;
}

XYZMatrix ResultFieldFor(const XYZMatrix& work, const AspectSlopeFields& f, AspectSlopeMode mode) {
    switch (mode) {
        case AspectSlopeMode::Slope:
            return WithCoordinates(work, f.gradient);
        case AspectSlopeMode::Angularity:
            return WithCoordinates(work, f.angularity);
        case AspectSlopeMode::Orientation:
        case AspectSlopeMode::ShadedRelief:
            break;
    }
    return WithCoordinates(work, f.aspect);
}

std::vector<double> AspectSlopeValues(const AspectSlopeFields& f, AspectSlopeMode selected) {
    const ZField* field = nullptr;
    switch (selected) {
        case AspectSlopeMode::Slope:
            field = &f.slope;
            break;
        case AspectSlopeMode::Orientation:
            field = &f.aspect;
            break;
        case AspectSlopeMode::Angularity:
            field = &f.angularity;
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

AspectSlopeStats SummariseAspectSlope(const AspectSlopeFields& f, AspectSlopeMode selected,
                                      double slopeCategories, double aspectCategories) {
    AspectSlopeStats st;
    st.kind = selected;
    if (selected == AspectSlopeMode::ShadedRelief) return st;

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
    } else if (selected == AspectSlopeMode::Orientation) {
        if (!IsWholeAtLeastOne(aspectCategories))
            throw UserError(
                "The number of orientation categories must be a whole number of 1 "
                "or more (\"No. categ.\" reads " +
                FormatGeneral(aspectCategories) + ").");
        const int k = static_cast<int>(aspectCategories);
        const double width = 180.0 / k;
        // Cells below the minimum slope (-1) fall in no category; 360 is 0.
        std::vector<double> o;
        o.reserve(v.size());
        o.push_back(0.0);
        for (int i = 1; i <= st.n; ++i) {
            double a = v[i];
            if (a < 0) continue;
            if (std::floor(a / width) >= 2 * k) a = 0;
            o.push_back(a);
        }
        const int m = static_cast<int>(o.size()) - 1;
        std::vector<double> half(2 * k + 1, 0.0);
        if (m > 0) {
            const HistTable h = BuildHistogram(o, 1, m, width, 0, 360);
            for (int b = 1; b <= 2 * k && b <= h.nBins; ++b)
                half[b] = h.at(b, 2);
        }
        for (int i = 1; i <= k; ++i) {
            const double count = i == 1 ? half[1] + half[2 * k] : half[2 * i - 2] + half[2 * i - 1];
            st.categories.push_back({(i - 1) * 360.0 / k, count});
        }
    }
    return st;
}

}  // namespace orv
