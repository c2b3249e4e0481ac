// Polynomial regression: the least-squares surface sum c_ij x^i y^j over the
// terms i <= RegrMaxXOrder, j <= RegrMaxYOrder, i + j <= RegrMaxTotalOrder.
//
// The fit is made in centred and scaled coordinates u = (x - xc) / sx,
// v = (y - yc) / sy (column-pivoting QR), which keeps the design matrix well
// conditioned for data far from the origin or of higher order; the grid is
// evaluated in those coordinates, and the reported coefficients are expanded
// back into the original x and y.
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "engine/gridding/gridding_detail.h"

namespace orv::engine::detail {

namespace {

constexpr int kMaxOrder = 10;

double Binomial(int n, int k) {
    double r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

}  // namespace

RegressionResult FitRegression(const std::vector<XYZ>& pts, const GridDataOptions& opt, Grid& g,
                               Progress* progress) {
    const int mx = opt.RegrMaxXOrder, my = opt.RegrMaxYOrder, mt = opt.RegrMaxTotalOrder;
    auto checkOrder = [](int v, const char* name) {
        if (v < 0 || v > kMaxOrder)
            throw EngineError(std::string(name) + " must be from 0 to " +
                              std::to_string(kMaxOrder) + ", not " + std::to_string(v));
    };
    checkOrder(mx, "RegrMaxXOrder");
    checkOrder(my, "RegrMaxYOrder");
    checkOrder(mt, "RegrMaxTotalOrder");

    std::vector<std::pair<int, int>> powers;  // (x power, y power)
    for (int t = 0; t <= mt; ++t)
        for (int i = std::min(t, mx); i >= 0; --i)
            if (t - i <= my) powers.emplace_back(i, t - i);
    const Eigen::Index m = static_cast<Eigen::Index>(powers.size());
    const Eigen::Index n = static_cast<Eigen::Index>(pts.size());
    if (n < m)
        throw EngineError("Polynomial regression of these orders fits " + std::to_string(m) +
                          " terms and needs at least as many distinct data points; there " +
                          (n == 1 ? "is " : "are ") + std::to_string(n));

    double xLo = pts[0][0], xHi = xLo, yLo = pts[0][1], yHi = yLo;
    for (const auto& p : pts) {
        xLo = std::min(xLo, p[0]);
        xHi = std::max(xHi, p[0]);
        yLo = std::min(yLo, p[1]);
        yHi = std::max(yHi, p[1]);
    }
    const double xc = 0.5 * (xLo + xHi), yc = 0.5 * (yLo + yHi);
    const double sx = xHi > xLo ? 0.5 * (xHi - xLo) : 1.0;
    const double sy = yHi > yLo ? 0.5 * (yHi - yLo) : 1.0;
    const int maxPow = std::max(mx, my);

    auto powersOf = [&](double u, std::vector<double>& out) {
        out.assign(maxPow + 1, 1.0);
        for (int k = 1; k <= maxPow; ++k)
            out[k] = out[k - 1] * u;
    };

    Eigen::MatrixXd a(n, m);
    Eigen::VectorXd z(n);
    {
        std::vector<double> pu, pv;
        for (Eigen::Index r = 0; r < n; ++r) {
            const auto& p = pts[r];
            powersOf((p[0] - xc) / sx, pu);
            powersOf((p[1] - yc) / sy, pv);
            for (Eigen::Index k = 0; k < m; ++k)
                a(r, k) = pu[powers[k].first] * pv[powers[k].second];
            z(r) = p[2];
        }
    }
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(a);
    qr.setThreshold(1e-10);
    if (qr.rank() < m)
        throw EngineError(
            "Polynomial regression: the " + std::to_string(n) +
            " data points do not determine a surface of these orders (for example, they lie on "
            "one line)");
    const Eigen::VectorXd coef = qr.solve(z);

    RegressionResult res;
    res.maxXOrder = mx;
    res.maxYOrder = my;
    res.maxTotalOrder = mt;
    res.numPoints = static_cast<int>(n);
    const Eigen::VectorXd resid = z - a * coef;
    res.residualSumSquares = resid.squaredNorm();
    res.totalSumSquares = (z.array() - z.mean()).square().sum();
    res.rSquared =
        res.totalSumSquares > 0 ? 1.0 - res.residualSumSquares / res.totalSumSquares : 1.0;
    res.residualStdDev =
        n > m ? std::sqrt(res.residualSumSquares / static_cast<double>(n - m)) : 0.0;

    // Expand c_ij ((x - xc)/sx)^i ((y - yc)/sy)^j into powers of x and y. The
    // term set is closed under lowering either power, so every product lands
    // on a term of the set.
    std::vector<double> orig(static_cast<std::size_t>(m), 0.0);
    auto termIndex = [&](int i, int j) {
        for (Eigen::Index k = 0; k < m; ++k)
            if (powers[k].first == i && powers[k].second == j) return k;
        return Eigen::Index(-1);
    };
    for (Eigen::Index k = 0; k < m; ++k) {
        const auto [i, j] = powers[k];
        const double scale = coef(k) / (std::pow(sx, i) * std::pow(sy, j));
        for (int p = 0; p <= i; ++p)
            for (int q = 0; q <= j; ++q) {
                const double f =
                    Binomial(i, p) * Binomial(j, q) * std::pow(-xc, i - p) * std::pow(-yc, j - q);
                orig[static_cast<std::size_t>(termIndex(p, q))] += scale * f;
            }
    }
    for (Eigen::Index k = 0; k < m; ++k) {
        res.terms.push_back({powers[k].first, powers[k].second, orig[static_cast<std::size_t>(k)]});
        if (powers[k] == std::make_pair(0, 0)) res.c = orig[static_cast<std::size_t>(k)];
        if (powers[k] == std::make_pair(1, 0)) res.a = orig[static_cast<std::size_t>(k)];
        if (powers[k] == std::make_pair(0, 1)) res.b = orig[static_cast<std::size_t>(k)];
    }

    ParallelRows(g.nRows, opt.Threads, progress, [&](int r0, int r1) {
        std::vector<double> pu, pv;
        for (int r = r0; r < r1; ++r) {
            powersOf((g.Y(r) - yc) / sy, pv);
            for (int c = 0; c < g.nCols; ++c) {
                powersOf((g.X(c) - xc) / sx, pu);
                double v = 0;
                for (Eigen::Index k = 0; k < m; ++k)
                    v += coef(k) * pu[powers[k].first] * pv[powers[k].second];
                g.at(c, r) = v;
            }
        }
    });
    return res;
}

}  // namespace orv::engine::detail
