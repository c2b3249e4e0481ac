#pragma once
// A tooth-like test surface: an open enamel cap whose flanks bulge out over its base, as
// an ASCII STL triangle mesh with edges of about `edge`. The crown is a half-ellipsoid
// dome (semi-axes a, b at the bulge, height `dome` above it) on a lower flank that narrows
// from the bulge down to a base 0.75 times as wide. Every vertex of the lower flank below
// the bulge lies under the dome (a vertical line through it meets the dome above it): those
// are the true undercuts, known by construction.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace orv::test {

struct ToothMesh {
    double a = 2.9, b = 2.25;  // semi-axes of the footprint at the bulge
    double bulge = 1.5;        // height of the bulge above the base
    double dome = 2.5;         // height of the crown above the bulge
    double edge = 0.125;

    struct Vertex {
        double x, y, z;
        bool undercut;
    };
    std::vector<Vertex> vertices;
    std::vector<std::array<int, 3>> faces;

    // The height of the crown's top surface over (x, y), and how far out (x, y) lies:
    // rho < 1 inside the bulge's outline.
    double Rho(double x, double y) const { return std::hypot(x / a, y / b); }
    double Top(double x, double y) const {
        const double rho = Rho(x, y);
        return bulge + dome * std::sqrt(std::max(0.0, 1 - rho * rho));
    }

    ToothMesh() { Build(); }

    // The mesh as ASCII STL, every vertex written with six decimals.
    std::string Stl() const {
        std::string s = "solid tooth\r\n";
        char line[120];
        for (const auto& f : faces) {
            s += "  facet normal 0 0 0\r\n    outer loop\r\n";
            for (int k : f) {
                const Vertex& v = vertices[static_cast<std::size_t>(k)];
                std::snprintf(line, sizeof line, "      vertex %.6f %.6f %.6f\r\n", v.x, v.y, v.z);
                s += line;
            }
            s += "    endloop\r\n  endfacet\r\n";
        }
        return s + "endsolid tooth\r\n";
    }

    // The vertices by their coordinates as the STL writes them.
    using Key = std::tuple<long long, long long, long long>;
    static Key KeyOf(double x, double y, double z) {
        return {std::llround(x * 1e6), std::llround(y * 1e6), std::llround(z * 1e6)};
    }
    std::map<Key, bool> UndercutByKey() const {
        std::map<Key, bool> m;
        for (const auto& v : vertices)
            m[KeyOf(v.x, v.y, v.z)] = v.undercut;
        return m;
    }
    std::size_t UndercutCount() const {
        std::size_t n = 0;
        for (const auto& v : vertices)
            n += v.undercut;
        return n;
    }

  private:
    // The meridian from the base up to the top, as (rho, z): rho the fraction of the
    // bulge's outline.
    std::pair<double, double> Meridian(double t) const {
        // t in [0, 1]: the lower flank; t in [1, 2]: the dome.
        if (t <= 1) {
            const double u = 1 - t;
            return {1 - 0.25 * u * u, bulge * t};
        }
        const double phi = (t - 1) * std::numbers::pi / 2;
        return {std::cos(phi), bulge + dome * std::sin(phi)};
    }

    void Build() {
        // Rings at equal arc lengths along the meridian of the mean radius.
        const double mean = (a + b) / 2;
        std::vector<double> ts{0}, arc{0};
        const int fine = 20000;
        for (int k = 1; k <= fine; ++k) {
            const double t0 = 2.0 * (k - 1) / fine, t1 = 2.0 * k / fine;
            const auto [r0, z0] = Meridian(t0);
            const auto [r1, z1] = Meridian(t1);
            ts.push_back(t1);
            arc.push_back(arc.back() + std::hypot((r1 - r0) * mean, z1 - z0));
        }
        const int rings = static_cast<int>(std::lround(arc.back() / edge));
        std::vector<std::vector<int>> ring(static_cast<std::size_t>(rings) + 1);
        std::size_t k = 0;
        for (int i = 0; i <= rings; ++i) {
            const double want = arc.back() * i / rings;
            while (k + 1 < arc.size() && arc[k + 1] < want)
                ++k;
            const double t = i == rings ? 2.0 : ts[k];
            const auto [rho, z] = Meridian(t);
            if (i == rings) {  // the top
                ring[static_cast<std::size_t>(i)].push_back(static_cast<int>(vertices.size()));
                vertices.push_back({0, 0, z, false});
                break;
            }
            const int n = std::max(6, static_cast<int>(
                                          std::lround(2 * std::numbers::pi * mean * rho / edge)));
            const double turn = (i % 2) * 0.5;
            for (int j = 0; j < n; ++j) {
                const double theta = 2 * std::numbers::pi * (j + turn) / n;
                ring[static_cast<std::size_t>(i)].push_back(static_cast<int>(vertices.size()));
                vertices.push_back(
                    {a * rho * std::cos(theta), b * rho * std::sin(theta), z, t < 1 - 1e-12});
            }
        }
        // Each band between two rings: walk both rings by angle.
        for (int i = 0; i < rings; ++i) {
            const auto& lo = ring[static_cast<std::size_t>(i)];
            const auto& hi = ring[static_cast<std::size_t>(i) + 1];
            if (hi.size() == 1) {
                for (std::size_t j = 0; j < lo.size(); ++j)
                    faces.push_back({lo[j], lo[(j + 1) % lo.size()], hi[0]});
                continue;
            }
            auto angle = [&](const std::vector<int>& r, std::size_t j, int ringNo) {
                return 2 * std::numbers::pi * (static_cast<double>(j) + (ringNo % 2) * 0.5) /
                       static_cast<double>(r.size());
            };
            std::size_t p = 0, q = 0;
            while (p < lo.size() || q < hi.size()) {
                const double nextLo = p < lo.size() ? angle(lo, p + 1, i) : 1e9;
                const double nextHi = q < hi.size() ? angle(hi, q + 1, i + 1) : 1e9;
                if (nextLo <= nextHi) {
                    faces.push_back({lo[p % lo.size()], lo[(p + 1) % lo.size()], hi[q % hi.size()]});
                    ++p;
                } else {
                    faces.push_back({lo[p % lo.size()], hi[(q + 1) % hi.size()], hi[q % hi.size()]});
                    ++q;
                }
            }
        }
    }
};

}  // namespace orv::test
