// Ordinary kriging with a linear variogram gamma(h) = nugget + h (gamma(0) = 0).
//
// Each node solves
//     [ G  1 ] [ w  ]   [ g0 ]
//     [ 1' 0 ] [ mu ] = [ 1  ]
// with G(i,j) = gamma(|pi - pj|) over its neighbourhood and g0(i) =
// gamma(|pi - node|); the estimate is sum(w_i z_i). The weights do not depend
// on the variogram's slope, so no slope is asked for. Without a nugget the
// method is exact at the data points.
//
// Neighbourhood: the KrigNeighbors nearest points, balanced by quadrant (at
// most a quarter from each quadrant around the node, topped up with the
// nearest remaining candidates when a quadrant is short, e.g. at the data's
// edge). With no more points than one neighbourhood, the whole set forms one
// system that is factored once. Neighbouring nodes often share the same
// neighbourhood, so each worker keeps its last factorisation.
//
// Solving: adding a constant to the variogram leaves the weights alone (they sum
// to 1), so the system is solved through C = c - G, c above every entry of G,
// which for the linear variogram is positive definite: a Cholesky factorisation
// of the n x n matrix costs half the LU of the bordered one. With C's solutions
// u = C^-1 1 and a = C^-1 z kept, a node costs only dot products:
//     k = c - g0,  mu = (1 - u'k) / (1'u),  estimate = k'a + mu u'z.
// Where C is poorly conditioned (points nearly on top of each other) the
// bordered system is solved as before instead.
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/gridding/gridding_detail.h"

namespace orv::engine::detail {

namespace {

struct Variogram {
    double nugget = 0;
    double operator()(double h) const { return h > 0 ? nugget + h : 0.0; }
};

// Plain sqrt: hypot's care for overflow costs more than the whole solve here.
inline double Dist(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// The (n+1) x (n+1) ordinary-kriging matrix of the points idx[0..n).
Eigen::MatrixXd KrigingMatrix(const std::vector<XYZ>& pts, const std::uint32_t* idx, std::size_t n,
                              const Variogram& gamma) {
    Eigen::MatrixXd a(n + 1, n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = pts[idx[i]];
        a(i, i) = 0;
        for (std::size_t j = i + 1; j < n; ++j) {
            const auto& q = pts[idx[j]];
            const double v = gamma(Dist(p[0] - q[0], p[1] - q[1]));
            a(i, j) = v;
            a(j, i) = v;
        }
        a(i, n) = 1;
        a(n, i) = 1;
    }
    a(n, n) = 0;
    return a;
}

// The bordered system: LU with partial pivoting; when the system is (nearly)
// singular, points so close together that their distances vanish in double
// precision, the minimum-norm solution instead, which shares the weight equally
// among such points as if they had been merged.
class BorderedSolver {
  public:
    void compute(const Eigen::MatrixXd& a) {
        lu_.compute(a);
        singular_ = !(lu_.rcond() > 1e-13);
        if (singular_) cod_.compute(a);
    }
    Eigen::VectorXd solve(const Eigen::VectorXd& b) const {
        if (singular_) return cod_.solve(b);
        return lu_.solve(b);
    }

  private:
    Eigen::PartialPivLU<Eigen::MatrixXd> lu_;
    Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod_;
    bool singular_ = false;
};

// A ratio of C's pivots below this sends a neighbourhood to the bordered system: the
// rounding of the solution (about the condition number times the precision) could
// otherwise part from it.
constexpr double kMinPivotRatio = 1e-8;

// c - gamma(h) from the points (xs, ys) to (x, y), many at a time.
template <class X>
auto Covariance(const X& xs, const X& ys, double x, double y, double c, double nugget) {
    const auto h = ((xs.array() - x).square() + (ys.array() - y).square()).sqrt();
    return (c - (h > 0).select(nugget + h, 0.0)).matrix();
}

// Cholesky factorisation in place of the lower triangle of the column-major n x n
// matrix a, column by column, each column updated from four earlier ones at a time so
// that it is read and written once per four. Plain loops: for the neighbourhoods'
// small matrices they run about twice as fast as a blocked library factorisation
// built for large ones. False when a pivot is not positive.
bool CholeskyInPlace(double* a, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) {
        double* cj = a + j * n;
        std::size_t k = 0;
        for (; k + 4 <= j; k += 4) {
            const double* c0 = a + k * n;
            const double* c1 = c0 + n;
            const double* c2 = c1 + n;
            const double* c3 = c2 + n;
            const double l0 = c0[j], l1 = c1[j], l2 = c2[j], l3 = c3[j];
            for (std::size_t i = j; i < n; ++i)
                cj[i] -= (l0 * c0[i] + l1 * c1[i]) + (l2 * c2[i] + l3 * c3[i]);
        }
        for (; k < j; ++k) {
            const double* c0 = a + k * n;
            const double l0 = c0[j];
            for (std::size_t i = j; i < n; ++i) cj[i] -= l0 * c0[i];
        }
        if (!(cj[j] > 0)) return false;
        const double d = std::sqrt(cj[j]);
        cj[j] = d;
        const double inv = 1 / d;
        for (std::size_t i = j + 1; i < n; ++i) cj[i] *= inv;
    }
    return true;
}

// Solves L L' x = b in place for two right-hand sides b0 and b1, L the factor above.
void CholeskySolve(const double* l, std::size_t n, double* b0, double* b1) {
    for (std::size_t j = 0; j < n; ++j) {
        const double* cj = l + j * n;
        const double x0 = b0[j] /= cj[j], x1 = b1[j] /= cj[j];
        for (std::size_t i = j + 1; i < n; ++i) {
            b0[i] -= cj[i] * x0;
            b1[i] -= cj[i] * x1;
        }
    }
    for (std::size_t j = n; j-- > 0;) {
        const double* cj = l + j * n;
        double s0 = 0, s1 = 0;
        for (std::size_t i = j + 1; i < n; ++i) {
            s0 += cj[i] * b0[i];
            s1 += cj[i] * b1[i];
        }
        b0[j] = (b0[j] - s0) / cj[j];
        b1[j] = (b1[j] - s1) / cj[j];
    }
}

// One neighbourhood's system, factored, and the estimate at a node from it.
class KrigingSolver {
  public:
    void compute(const std::vector<XYZ>& pts, const std::uint32_t* idx, std::size_t n,
                 const Variogram& gamma) {
        const auto m = static_cast<Eigen::Index>(n);
        nugget_ = gamma.nugget;
        xs_.resize(m), ys_.resize(m);
        for (std::size_t i = 0; i < n; ++i)
            xs_(i) = pts[idx[i]][0], ys_(i) = pts[idx[i]][1];
        // Twice the variogram across the points' box: above every entry of G.
        const double dx = xs_.maxCoeff() - xs_.minCoeff(), dy = ys_.maxCoeff() - ys_.minCoeff();
        c_ = 2 * (nugget_ + Dist(dx, dy)) + (n == 1 ? 1.0 : 0.0);
        // The lower triangle, column by column, is all the factorisation reads.
        g_.resize(n * n);
        Eigen::Map<Eigen::MatrixXd> g(g_.data(), m, m);
        for (Eigen::Index i = 0; i < m; ++i) {
            const Eigen::Index below = m - i - 1;
            g(i, i) = c_;
            g.col(i).tail(below) = Covariance(xs_.tail(below), ys_.tail(below), xs_(i), ys_(i), c_, nugget_);
        }
        // The ratio of the least to the greatest pivot bounds the condition number
        // from below; points nearly on top of each other make it tiny.
        bool poor = !CholeskyInPlace(g_.data(), n);
        if (!poor) {
            const auto d = g.diagonal();
            const double ratio = d.minCoeff() / d.maxCoeff();
            poor = !(ratio * ratio > kMinPivotRatio);
        }
        bordered_ = poor;
        if (bordered_) {
            bordered_solver_.compute(KrigingMatrix(pts, idx, n, gamma));
            return;
        }
        u_.resize(m), a_.resize(m);
        for (std::size_t i = 0; i < n; ++i)
            u_(i) = 1, a_(i) = pts[idx[i]][2];
        CholeskySolve(g_.data(), n, u_.data(), a_.data());
        sumU_ = u_.sum();
        uz_ = 0;
        for (std::size_t i = 0; i < n; ++i)
            uz_ += u_(i) * pts[idx[i]][2];
    }

    double estimate(const std::vector<XYZ>& pts, const std::uint32_t* idx, std::size_t n,
                    const Variogram& gamma, double x, double y, Eigen::VectorXd& k) const {
        const auto m = static_cast<Eigen::Index>(n);
        if (bordered_) {
            k.resize(m + 1);
            for (std::size_t i = 0; i < n; ++i) {
                const auto& p = pts[idx[i]];
                k(i) = gamma(Dist(p[0] - x, p[1] - y));
            }
            k(m) = 1;
            const Eigen::VectorXd w = bordered_solver_.solve(k);
            double z = 0;
            for (std::size_t i = 0; i < n; ++i)
                z += w(i) * pts[idx[i]][2];
            return z;
        }
        k = Covariance(xs_, ys_, x, y, c_, nugget_);
        const double mu = (1 - u_.dot(k)) / sumU_;
        return k.dot(a_) + mu * uz_;
    }

  private:
    std::vector<double> g_;  // the factor, column-major
    Eigen::VectorXd xs_, ys_, u_, a_;
    double c_ = 1, nugget_ = 0, sumU_ = 1, uz_ = 0;
    bool bordered_ = false;
    BorderedSolver bordered_solver_;
};

// Points so close together that their system cannot be solved (distances
// near the limits of double precision) leave the node the nearest point's value.
double NearestZ(const std::vector<XYZ>& pts, const PointIndex2D& index, double x, double y) {
    std::uint32_t i = 0;
    double d2 = 0;
    index.Nearest(x, y, 1, &i, &d2);
    return pts[i][2];
}

}  // namespace

void GridKriging(const std::vector<XYZ>& pts, const GridDataOptions& opt, Grid& g,
                 Progress* progress) {
    if (opt.KrigNeighbors < 1)
        throw EngineError("The kriging neighbourhood must hold at least 1 point");
    if (!std::isfinite(opt.KrigNugget) || opt.KrigNugget < 0)
        throw EngineError("The kriging nugget must be a number of 0 or more");
    const Variogram gamma{opt.KrigNugget};
    const std::size_t n = pts.size();
    const double r2 = opt.SearchRadius ? *opt.SearchRadius * *opt.SearchRadius
                                       : std::numeric_limits<double>::infinity();
    const PointIndex2D index(pts);

    if (n <= static_cast<std::size_t>(opt.KrigNeighbors)) {
        // One system for the whole grid.
        std::vector<std::uint32_t> all(n);
        for (std::size_t i = 0; i < n; ++i)
            all[i] = static_cast<std::uint32_t>(i);
        KrigingSolver lu;
        lu.compute(pts, all.data(), n, gamma);
        ParallelRows(g.nRows, opt.Threads, progress, [&](int r0, int r1) {
            Eigen::VectorXd rhs;
            for (int r = r0; r < r1; ++r)
                for (int c = 0; c < g.nCols; ++c) {
                    const double x = g.X(c), y = g.Y(r);
                    if (opt.SearchRadius) {
                        std::uint32_t i;
                        double d2;
                        if (index.Nearest(x, y, 1, &i, &d2) == 0 || d2 > r2) {
                            g.at(c, r) = kBlank;
                            continue;
                        }
                    }
                    const double z = lu.estimate(pts, all.data(), n, gamma, x, y, rhs);
                    g.at(c, r) = std::isfinite(z) ? z : NearestZ(pts, index, x, y);
                }
        });
        return;
    }

    const std::size_t want = static_cast<std::size_t>(opt.KrigNeighbors);
    const std::size_t perQuadrant = std::max<std::size_t>(1, want / 4);
    const std::size_t candidates = std::min(n, want * 2);
    ParallelRows(g.nRows, opt.Threads, progress, [&](int r0, int r1) {
        std::vector<std::uint32_t> cand(candidates), chosen, last;
        std::vector<double> d2(candidates);
        std::vector<char> used(candidates);
        chosen.reserve(want);
        KrigingSolver lu;
        Eigen::VectorXd rhs;
        for (int r = r0; r < r1; ++r) {
            const double y = g.Y(r);
            for (int c = 0; c < g.nCols; ++c) {
                const double x = g.X(c);
                const std::size_t found = index.Nearest(x, y, candidates, cand.data(), d2.data());
                if (found == 0 || d2[0] > r2) {
                    g.at(c, r) = kBlank;
                    continue;
                }
                // Quadrant-balanced choice among the candidates, nearest first.
                chosen.clear();
                std::size_t inQuadrant[4] = {0, 0, 0, 0};
                std::fill(used.begin(), used.end(), 0);
                for (std::size_t j = 0; j < found && chosen.size() < want; ++j) {
                    if (d2[j] > r2) break;
                    const auto& p = pts[cand[j]];
                    const int q = (p[0] >= x ? 0 : 1) + (p[1] >= y ? 0 : 2);
                    if (inQuadrant[q] < perQuadrant) {
                        ++inQuadrant[q];
                        chosen.push_back(cand[j]);
                        used[j] = 1;
                    }
                }
                for (std::size_t j = 0; j < found && chosen.size() < want; ++j)
                    if (!used[j] && d2[j] <= r2) chosen.push_back(cand[j]);
                std::sort(chosen.begin(), chosen.end());
                if (chosen != last) {
                    lu.compute(pts, chosen.data(), chosen.size(), gamma);
                    last = chosen;
                }
                const double z = lu.estimate(pts, chosen.data(), chosen.size(), gamma, x, y, rhs);
                g.at(c, r) = std::isfinite(z) ? z : pts[cand[0]][2];
            }
        }
    });
}

}  // namespace orv::engine::detail
