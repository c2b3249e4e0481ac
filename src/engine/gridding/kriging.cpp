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
// Candidates: the 2 * KrigNeighbors nearest points, nearest first. Points at equal
// distances from a node (lattice data, nodes at cell centres) are ordered as the
// k-d tree's search meets them, and which of them a neighbourhood takes depends on
// that order. A bucket grid finds the candidates several times faster than the tree;
// where no two of them lie at the same distance its order is the only one, and
// where two do the tree's search decides, as it always has.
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
#include <memory>
#include <mutex>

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

// The loops below are built twice: for any x86-64 and for processors with wider
// vectors and fused multiply-adds, the one the processor has chosen when the program
// loads. The factorisation then takes about half the time; nodes agree to the rounding.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORV_KRIGING_LOOPS __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ORV_KRIGING_LOOPS
#endif

// c - gamma(h) from the n points (xs, ys) to (x, y) into out: a plain loop the
// compiler vectorises, square roots included.
ORV_KRIGING_LOOPS
void Covariance(const double* xs, const double* ys, std::size_t n, double x, double y, double c,
                double nugget, double* out) {
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = xs[i] - x, dy = ys[i] - y;
        const double d2 = dx * dx + dy * dy, v = c - (nugget + std::sqrt(d2));
        out[i] = d2 > 0 ? v : c;
    }
}

// Cholesky factorisation in place of the lower triangle of the column-major n x n
// matrix a, column by column, each column updated from four earlier ones at a time so
// that it is read and written once per four. Plain loops: for the neighbourhoods'
// small matrices they run about twice as fast as a blocked library factorisation
// built for large ones. False when a pivot is not positive.
ORV_KRIGING_LOOPS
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

// Solves L y = b in place for one right-hand side b0, or two (b1 not null), L the
// factor above.
ORV_KRIGING_LOOPS
void ForwardSolve(const double* l, std::size_t n, double* b0, double* b1) {
    for (std::size_t j = 0; j < n; ++j) {
        const double* cj = l + j * n;
        const double x0 = b0[j] /= cj[j];
        if (b1) {
            const double x1 = b1[j] /= cj[j];
            for (std::size_t i = j + 1; i < n; ++i) {
                b0[i] -= cj[i] * x0;
                b1[i] -= cj[i] * x1;
            }
        } else {
            for (std::size_t i = j + 1; i < n; ++i) b0[i] -= cj[i] * x0;
        }
    }
}

// Solves L' x = y in place for two right-hand sides.
ORV_KRIGING_LOOPS
void BackSolve(const double* l, std::size_t n, double* b0, double* b1) {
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
            g(i, i) = c_;
            Covariance(xs_.data() + i + 1, ys_.data() + i + 1, static_cast<std::size_t>(m - i - 1),
                       xs_(i), ys_(i), c_, nugget_, g_.data() + i * (m + 1) + 1);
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
        // With C = L L', a node's estimate needs only L^-1 of 1, z and its own k:
        // k'C^-1 z = (L^-1 k)'(L^-1 z) and so on. A neighbourhood that serves one node
        // stops there; one that serves more is solved through (Settle) and then costs
        // each node dot products only.
        u_.resize(m), a_.resize(m);
        for (std::size_t i = 0; i < n; ++i)
            u_(i) = 1, a_(i) = pts[idx[i]][2];
        ForwardSolve(g_.data(), n, u_.data(), a_.data());
        sumU_ = u_.squaredNorm();
        uz_ = u_.dot(a_);
        settled_ = false;
    }

    // Finishes the solve for u = C^-1 1 and a = C^-1 z.
    void Settle(const std::vector<XYZ>& pts, const std::uint32_t* idx, std::size_t n) {
        if (bordered_ || settled_) return;
        BackSolve(g_.data(), n, u_.data(), a_.data());
        sumU_ = u_.sum();
        uz_ = 0;
        for (std::size_t i = 0; i < n; ++i)
            uz_ += u_(i) * pts[idx[i]][2];
        settled_ = true;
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
        k.resize(m);
        Covariance(xs_.data(), ys_.data(), n, x, y, c_, nugget_, k.data());
        // Settled: u and a; else L^-1 1 and L^-1 z, and k becomes L^-1 k.
        if (!settled_) ForwardSolve(g_.data(), n, k.data(), nullptr);
        const double mu = (1 - u_.dot(k)) / sumU_;
        return k.dot(a_) + mu * uz_;
    }

  private:
    std::vector<double> g_;  // the factor, column-major
    Eigen::VectorXd xs_, ys_, u_, a_;
    double c_ = 1, nugget_ = 0, sumU_ = 1, uz_ = 0;
    bool bordered_ = false, settled_ = false;
    BorderedSolver bordered_solver_;
};

// The points sorted into a regular grid of cells holding a few each, for the k
// nearest points to a node.
class BucketIndex {
  public:
    explicit BucketIndex(const std::vector<XYZ>& pts) {
        const std::size_t n = pts.size();
        double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;
        x0_ = y0_ = std::numeric_limits<double>::infinity();
        for (const auto& p : pts) {
            x0_ = std::min(x0_, p[0]), x1 = std::max(x1, p[0]);
            y0_ = std::min(y0_, p[1]), y1 = std::max(y1, p[1]);
        }
        // Coordinates that are not numbers have no cell: the tree's search then.
        usable_ = std::isfinite(x1 - x0_) && std::isfinite(y1 - y0_) &&
                  std::all_of(pts.begin(), pts.end(), [](const XYZ& p) {
                      return std::isfinite(p[0]) && std::isfinite(p[1]);
                  });
        if (!usable_) return;
        // Square cells of about kPerCell points where the points fill their box; a
        // box that is a line gets cells along it only.
        const double w = x1 - x0_, h = y1 - y0_;
        const double cells = std::max(1.0, static_cast<double>(n) / kPerCell);
        double side = std::sqrt(w * h / cells);
        if (!(side > 0)) side = std::max(w, h) / cells;
        nx_ = side > 0 ? static_cast<int>(std::clamp(std::ceil(w / side), 1.0, cells)) : 1;
        ny_ = side > 0 ? static_cast<int>(std::clamp(std::ceil(h / side), 1.0, cells / nx_ + 1))
                       : 1;
        wx_ = w > 0 ? w / nx_ : 1, wy_ = h > 0 ? h / ny_ : 1;
        std::vector<std::uint32_t> cellOf(n);
        start_.assign(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            cellOf[i] = static_cast<std::uint32_t>(Cell(pts[i][0], pts[i][1]));
            ++start_[cellOf[i] + 1];
        }
        for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        xs_.resize(n), ys_.resize(n), idx_.resize(n);
        std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t at = fill[cellOf[i]]++;
            xs_[at] = pts[i][0], ys_[at] = pts[i][1], idx_[at] = static_cast<std::uint32_t>(i);
        }
        // Coordinates that round into the next cell: a point may lie this far outside
        // its cell, so distances to unsearched cells are counted this much short.
        slack_ = 1e-12 * (std::abs(x0_) + std::abs(x1) + std::abs(y0_) + std::abs(y1) + w + h);
    }

    struct Candidate {
        double d2;
        std::uint32_t index;
        int quadrant;  // around the node: 0 to 3, + 1 below x, + 2 below y
        bool operator<(const Candidate& o) const { return d2 < o.d2; }
    };

    // Into `found`, in no order, points among which the k nearest to (x, y) are the
    // k nearest, and the next nearest, when there is one, is the next: every point
    // nearer than some distance beyond the k-th. False when the points are so crowded
    // into a few cells that the search gave up (or have no cells).
    bool Gather(double x, double y, std::size_t k, std::vector<Candidate>& found) const {
        found.clear();
        if (!usable_ || !std::isfinite(x) || !std::isfinite(y)) return false;
        const int cx = Column(x), cy = Row(y);
        for (int r = 0;; ++r) {
            const int c0 = cx - r, c1 = cx + r, r0 = cy - r, r1 = cy + r;
            for (int row = std::max(r0, 0); row <= std::min(r1, ny_ - 1); ++row) {
                if (row == r0 || row == r1) {
                    Gather(row, std::max(c0, 0), std::min(c1, nx_ - 1), x, y, found);
                } else {
                    if (c0 >= 0) Gather(row, c0, c0, x, y, found);
                    if (c1 < nx_) Gather(row, c1, c1, x, y, found);
                }
            }
            // The nearest any point outside the searched square can be, less the
            // rounding of the distances and of the points' cells (a node far outside
            // the points' box has large distances).
            double reach = std::numeric_limits<double>::infinity();
            if (c0 > 0) reach = std::min(reach, x - (x0_ + c0 * wx_));
            if (c1 < nx_ - 1) reach = std::min(reach, x0_ + (c1 + 1) * wx_ - x);
            if (r0 > 0) reach = std::min(reach, y - (y0_ + r0 * wy_));
            if (r1 < ny_ - 1) reach = std::min(reach, y0_ + (r1 + 1) * wy_ - y);
            if (reach == std::numeric_limits<double>::infinity()) return true;  // all points
            if (found.size() > kMaxGathered * k) return false;
            if (found.size() < k) continue;
            reach = reach * (1 - 1e-12) - slack_;
            if (!(reach > 0)) continue;
            const double reach2 = reach * reach;
            std::size_t inside = 0;
            for (const Candidate& f : found) inside += f.d2 < reach2;
            if (inside < k) continue;
            // The k nearest, and those as near as the next, are all inside.
            std::erase_if(found, [reach2](const Candidate& f) { return !(f.d2 < reach2); });
            return true;
        }
    }

  private:
    static constexpr double kPerCell = 3;
    static constexpr std::size_t kMaxGathered = 16;

    int Column(double x) const {
        return static_cast<int>(std::clamp((x - x0_) / wx_, 0.0, nx_ - 1.0));
    }
    int Row(double y) const { return static_cast<int>(std::clamp((y - y0_) / wy_, 0.0, ny_ - 1.0)); }
    int Cell(double x, double y) const { return Row(y) * nx_ + Column(x); }

    // Squared distances as the k-d tree works them out, to the last bit.
    void Gather(int row, int c0, int c1, double x, double y, std::vector<Candidate>& found) const {
        const std::uint32_t b = start_[static_cast<std::size_t>(row) * nx_ + c0];
        const std::uint32_t e = start_[static_cast<std::size_t>(row) * nx_ + c1 + 1];
        for (std::uint32_t i = b; i < e; ++i) {
            double d2 = 0;
            const double dx = x - xs_[i];
            d2 += dx * dx;
            const double dy = y - ys_[i];
            d2 += dy * dy;
            found.push_back({d2, idx_[i], (xs_[i] >= x ? 0 : 1) + (ys_[i] >= y ? 0 : 2)});
        }
    }

    double x0_ = 0, y0_ = 0, wx_ = 1, wy_ = 1, slack_ = 0;
    int nx_ = 1, ny_ = 1;
    bool usable_ = true;
    std::vector<std::uint32_t> start_;  // cell c's points are [start_[c], start_[c + 1])
    std::vector<double> xs_, ys_;
    std::vector<std::uint32_t> idx_;
};

// The nearest points to a node from the buckets, put in order of distance only as far
// as they are read: a neighbourhood mostly reads little over half of its candidates.
// They are first dealt into bins of equal steps of squared distance (equal areas of the
// plane, so evenly spread points fill them evenly, a few to a bin); each bin is sorted
// when it is reached. Equal distances always share a bin.
class NearestList {
  public:
    using Candidate = BucketIndex::Candidate;

    // The min(k, n) nearest of the n points to (x, y). False when the points are too
    // crowded for the buckets.
    bool Search(const BucketIndex& index, double x, double y, std::size_t k) {
        if (!index.Gather(x, y, k, found_)) return false;
        const std::size_t m = found_.size();
        size_ = std::min(k, m);
        double far = 0;
        for (const Candidate& f : found_) far = std::max(far, f.d2);
        const std::size_t bins = std::max<std::size_t>(1, m / 2);
        const double scale = far > 0 && std::isfinite(far) ? bins / far : 0;
        binOf_.resize(m);
        start_.assign(bins + 1, 0);
        for (std::size_t i = 0; i < m; ++i) {
            binOf_[i] =
                scale > 0 ? std::min(bins - 1, static_cast<std::size_t>(found_[i].d2 * scale)) : 0;
            ++start_[binOf_[i] + 1];
        }
        for (std::size_t b = 1; b <= bins; ++b) start_[b] += start_[b - 1];
        list_.resize(m);
        fill_.assign(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < m; ++i) list_[fill_[binOf_[i]]++] = found_[i];
        sorted_ = 0, bin_ = 0;
        return true;
    }

    std::size_t size() const { return size_; }
    const Candidate& operator[](std::size_t j) const { return list_[j]; }

    // Puts the first j + 1 in order; false when two of those sorted so far are at the
    // same distance (the next one after the last candidate included).
    bool Settle(std::size_t j) {
        while (sorted_ <= j) {
            const auto b = list_.begin() + static_cast<std::ptrdiff_t>(start_[bin_]);
            const auto e = list_.begin() + static_cast<std::ptrdiff_t>(start_[bin_ + 1]);
            std::sort(b, e);
            for (auto i = b; i != e && i + 1 != e; ++i)
                if (!(*i < *(i + 1))) return false;
            sorted_ = start_[++bin_];
        }
        return true;
    }

  private:
    std::vector<Candidate> found_, list_;
    std::vector<std::size_t> binOf_, start_, fill_;
    std::size_t size_ = 0, sorted_ = 0, bin_ = 0;
};

// Points so close together that their system cannot be solved (distances
// near the limits of double precision) leave the node the nearest point's value.
double NearestZ(const std::vector<XYZ>& pts, const PointIndex2D& index, double x, double y) {
    std::uint32_t i = 0;
    double d2 = 0;
    index.Nearest(x, y, 1, &i, &d2);
    return pts[i][2];
}

// The k-d tree, built by the first worker that needs it: on scattered points the
// buckets settle every node and it is never built.
class TreeWhenNeeded {
  public:
    explicit TreeWhenNeeded(const std::vector<XYZ>& pts) : pts_(pts) {}
    const PointIndex2D& get() {
        std::call_once(once_, [this] { tree_ = std::make_unique<PointIndex2D>(pts_); });
        return *tree_;
    }

  private:
    const std::vector<XYZ>& pts_;
    std::once_flag once_;
    std::unique_ptr<PointIndex2D> tree_;
};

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
    if (n <= static_cast<std::size_t>(opt.KrigNeighbors)) {
        // One system for the whole grid.
        const PointIndex2D index(pts);
        std::vector<std::uint32_t> all(n);
        for (std::size_t i = 0; i < n; ++i)
            all[i] = static_cast<std::uint32_t>(i);
        KrigingSolver lu;
        lu.compute(pts, all.data(), n, gamma);
        lu.Settle(pts, all.data(), n);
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
    const BucketIndex buckets(pts);
    TreeWhenNeeded tree(pts);
    ParallelRows(g.nRows, opt.Threads, progress, [&](int r0, int r1) {
        std::vector<std::uint32_t> cand(candidates), chosen, last;
        std::vector<double> d2(candidates);
        std::vector<char> used(candidates);
        NearestList near;
        chosen.reserve(want);
        KrigingSolver lu;
        Eigen::VectorXd rhs;
        // Quadrant-balanced choice among `found` candidates, nearest first: at(j, d2, i,
        // quadrant, x, y) gives the j-th nearest to (x, y), or false when that is not
        // settled. False then.
        const auto choose = [&](double x, double y, std::size_t found, auto&& at) {
            chosen.clear();
            std::size_t inQuadrant[4] = {0, 0, 0, 0};
            std::fill(used.begin(), used.begin() + found, 0);
            double dj;
            std::uint32_t i;
            int q;
            for (std::size_t j = 0; j < found && chosen.size() < want; ++j) {
                if (!at(j, dj, i, q, x, y)) return false;
                if (dj > r2) break;
                if (inQuadrant[q] < perQuadrant) {
                    ++inQuadrant[q];
                    chosen.push_back(i);
                    used[j] = 1;
                }
            }
            for (std::size_t j = 0; j < found && chosen.size() < want; ++j) {
                if (used[j]) continue;
                if (!at(j, dj, i, q, x, y)) return false;
                if (dj <= r2) chosen.push_back(i);
            }
            return true;
        };
        const auto fromBuckets = [&](std::size_t j, double& dj, std::uint32_t& i, int& q, double,
                                     double) {
            if (!near.Settle(j)) return false;
            dj = near[j].d2, i = near[j].index, q = near[j].quadrant;
            return true;
        };
        const auto fromTree = [&](std::size_t j, double& dj, std::uint32_t& i, int& q, double x,
                                  double y) {
            dj = d2[j], i = cand[j];
            q = (pts[i][0] >= x ? 0 : 1) + (pts[i][1] >= y ? 0 : 2);
            return true;
        };
        for (int r = r0; r < r1; ++r) {
            const double y = g.Y(r);
            for (int c = 0; c < g.nCols; ++c) {
                const double x = g.X(c);
                std::size_t nearest = 0;  // the nearest point's index
                bool blank;
                if (near.Search(buckets, x, y, candidates) &&
                    near.Settle(0) && choose(x, y, near.size(), fromBuckets)) {
                    blank = near.size() == 0 || near[0].d2 > r2;
                    if (!blank) nearest = near[0].index;
                } else {
                    const std::size_t found =
                        tree.get().Nearest(x, y, candidates, cand.data(), d2.data());
                    blank = found == 0 || d2[0] > r2;
                    if (!blank) {
                        choose(x, y, found, fromTree);
                        nearest = cand[0];
                    }
                }
                if (blank) {
                    g.at(c, r) = kBlank;
                    continue;
                }
                std::sort(chosen.begin(), chosen.end());
                if (chosen != last) {
                    lu.compute(pts, chosen.data(), chosen.size(), gamma);
                    last = chosen;
                } else {
                    lu.Settle(pts, chosen.data(), chosen.size());
                }
                const double z = lu.estimate(pts, chosen.data(), chosen.size(), gamma, x, y, rhs);
                g.at(c, r) = std::isfinite(z) ? z : pts[nearest][2];
            }
        }
    });
}

}  // namespace orv::engine::detail
