#include "engine/plot/render.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv::engine::plot {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// Height of the axis, scale-bar and contour labels, in page units.
constexpr double kLabelHeight = 0.12;
constexpr double kTickLength = 0.08;

// The colour ramp of image and surface maps and coloured contours: blue, cyan, green,
// yellow, red as t runs from 0 to 1.
QRgb Ramp(double t, double shade = 1.0) {
    t = std::clamp(t, 0.0, 1.0);
    static const double stops[5][3] = {
        {40, 60, 220}, {40, 200, 230}, {60, 190, 70}, {240, 220, 50}, {220, 50, 40}};
    const double f = t * 4;
    const int i = std::min(static_cast<int>(f), 3);
    const double u = f - i;
    auto ch = [&](int k) {
        const double v = (stops[i][k] * (1 - u) + stops[i + 1][k] * u) * shade;
        return std::clamp(static_cast<int>(v + 0.5), 0, 255);
    };
    return qRgb(ch(0), ch(1), ch(2));
}

// A node that is no height: blank, or not a finite number (a grid made in memory may
// hold one; files read them as blank).
inline bool NoHeight(double z) {
    return IsBlank(z) || !std::isfinite(z);
}

QFont LabelFont(const PageView& view, double height = kLabelHeight) {
    QFont f;
    f.setPixelSize(static_cast<int>(std::clamp(height * view.pixelsPerUnit, 1.0, 2000.0)));
    return f;
}

// A line width of `inches` at the view's scale, kept between one pixel and a size
// the painter takes at any zoom.
double LineWidth(const PageView& view, double inches) {
    return std::clamp(inches * view.pixelsPerUnit, 1.0, 64.0);
}

QString Number(double v) {
    if (std::abs(v) < 1e-12) v = 0;  // no "-0" or "1e-17" on an axis
    return QString::fromStdString(FormatGeneral(v));
}

// The pixel rectangle of a page box, clipped to the target.
QRect PixelBox(const Box& b, const PageView& view, QSize size) {
    const QPointF a = view.ToPixel(b.left, b.top);
    const QPointF c = view.ToPixel(b.Right(), b.Bottom());
    // Clamped before the conversion: far outside a deep zoom the pixel positions
    // exceed what an int holds.
    auto clampTo = [](double v, int hi) { return static_cast<int>(std::clamp(v, 0.0, double(hi))); };
    const int x0 = clampTo(std::floor(a.x()), size.width());
    const int y0 = clampTo(std::floor(a.y()), size.height());
    const int x1 = clampTo(std::ceil(c.x()), size.width());
    const int y1 = clampTo(std::ceil(c.y()), size.height());
    if (x1 <= x0 || y1 <= y0) return {};
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// The grid cell under a map point: lower left node (c, r) and the fractions within.
struct CellPos {
    int c, r;
    double tx, ty;
};

CellPos Locate(const Grid& g, double x, double y) {
    const double fx = std::clamp((x - g.xMin) / g.dx(), 0.0, g.nCols - 1.0);
    const double fy = std::clamp((y - g.yMin) / g.dy(), 0.0, g.nRows - 1.0);
    const int c = std::min(static_cast<int>(fx), g.nCols - 2);
    const int r = std::min(static_cast<int>(fy), g.nRows - 2);
    return {c, r, fx - c, fy - r};
}

// Node ranges [c0, c1] x [r0, r1] of the grid that the visible part of a 2-D map's box
// needs (a node's margin around it for the gradients).
struct NodeRange {
    int c0, c1, r0, r1;
};

NodeRange VisibleNodes(const Map& m, const QRect& px, const PageView& view) {
    const Grid& g = m.DrawnGrid();
    const auto a = view.ToPage(px.topLeft());
    const auto b = view.ToPage(QPointF(px.right() + 1, px.bottom() + 1));
    const double x0 = g.xMin + (a[0] - m.Left()) * m.xMapPerPU();
    const double x1 = g.xMin + (b[0] - m.Left()) * m.xMapPerPU();
    const double y0 = g.yMin + (b[1] - (m.Top() - m.YLength())) * m.yMapPerPU();
    const double y1 = g.yMin + (a[1] - (m.Top() - m.YLength())) * m.yMapPerPU();
    auto col = [&](double x) { return (x - g.xMin) / g.dx(); };
    auto row = [&](double y) { return (y - g.yMin) / g.dy(); };
    NodeRange n;
    n.c0 = std::clamp(static_cast<int>(std::floor(col(x0))) - 1, 0, g.nCols - 1);
    n.c1 = std::clamp(static_cast<int>(std::ceil(col(x1))) + 1, 0, g.nCols - 1);
    n.r0 = std::clamp(static_cast<int>(std::floor(row(y0))) - 1, 0, g.nRows - 1);
    n.r1 = std::clamp(static_cast<int>(std::ceil(row(y1))) + 1, 0, g.nRows - 1);
    return n;
}

// ---------------------------------------------------------------- relief and image

// The direction towards the light: 0 east, 90 north, 135 the upper left of the map,
// from the horizontal angle `az` (counterclockwise from east) and the elevation `el`.
struct Light {
    double x, y, z;
    Light(double az, double el)
        : x(std::cos(az * kDeg) * std::cos(el * kDeg)),
          y(std::sin(az * kDeg) * std::cos(el * kDeg)),
          z(std::sin(el * kDeg)) {}
};

// Hill shading of node (c, r) (0 dark .. 1 lit), -1 at a blank node: the surface's
// normal from central differences (one-sided beside an edge or a blank) against the light.
float NodeShade(const Grid& g, int c, int r, const Light& light) {
    const double dx = g.dx(), dy = g.dy();
    const double z = g.at(c, r);
    if (NoHeight(z)) return -1.0f;
    auto slope = [&](int cl, int rl, int ch, int rh, double step) {
        const bool lo = cl >= 0 && rl >= 0 && !NoHeight(g.at(cl, rl));
        const bool hi = ch < g.nCols && rh < g.nRows && !NoHeight(g.at(ch, rh));
        if (lo && hi) return (g.at(ch, rh) - g.at(cl, rl)) / (2 * step);
        if (hi) return (g.at(ch, rh) - z) / step;
        if (lo) return (z - g.at(cl, rl)) / step;
        return 0.0;
    };
    double gx, gy;
    const bool inside = c > 0 && c + 1 < g.nCols && r > 0 && r + 1 < g.nRows;
    const double zw = inside ? g.at(c - 1, r) : 0, ze = inside ? g.at(c + 1, r) : 0;
    const double zs = inside ? g.at(c, r - 1) : 0, zn = inside ? g.at(c, r + 1) : 0;
    if (inside && !NoHeight(zw) && !NoHeight(ze) && !NoHeight(zs) && !NoHeight(zn)) {
        gx = (ze - zw) / (2 * dx);  // the common case: four neighbours
        gy = (zn - zs) / (2 * dy);
    } else {
        gx = slope(c - 1, r, c + 1, r, dx);
        gy = slope(c, r - 1, c, r + 1, dy);
    }
    const double s = (-gx * light.x - gy * light.y + light.z) / std::sqrt(gx * gx + gy * gy + 1);
    return std::max(0.0f, static_cast<float>(s));
}

// Whether the nodes c0..c1 of row r are all plain heights: finite and within the blank
// threshold either side of zero.
bool PlainNodes(const Grid& g, int r, int c0, int c1) {
    const double* z = &g.z[static_cast<std::size_t>(r) * g.nCols];
    double worst = 0;  // written branch-free, so that the compiler vectorises it
    for (int c = c0; c <= c1; ++c)
        worst = std::abs(z[c]) < kBlankThreshold ? worst : kBlankThreshold;
    return worst < kBlankThreshold;
}

// The shades of the nodes c0..c1 of row r into out[0..c1 - c0], as NodeShade gives them.
// Where rows r - 1 to r + 1 hold plain heights only (`plainAround`, over the columns
// c0 - 1 .. c1 + 1 within the grid), the nodes with four neighbours are shaded in one loop
// without branches, which the compiler vectorises; nodes beside an edge or a blank one by
// one.
void RowShades(const Grid& g, int r, int c0, int c1, const Light& light, bool plainAround,
               float* out) {
    const int a = std::max(c0, 1), b = std::min(c1, g.nCols - 2);
    const bool fast = plainAround && r > 0 && r + 1 < g.nRows && a <= b;
    if (!fast) {
        for (int c = c0; c <= c1; ++c) out[c - c0] = NodeShade(g, c, r, light);
        return;
    }
    for (int c = c0; c < a; ++c) out[c - c0] = NodeShade(g, c, r, light);
    const double* zs = &g.z[static_cast<std::size_t>(r - 1) * g.nCols];
    const double* zm = zs + g.nCols;
    const double* zn = zm + g.nCols;
    const double ex = 2 * g.dx(), ey = 2 * g.dy();
    const double lx = light.x, ly = light.y, lz = light.z;
    float* const o = out - c0;
    for (int c = a; c <= b; ++c) {
        const double gx = (zm[c + 1] - zm[c - 1]) / ex;
        const double gy = (zn[c] - zs[c]) / ey;
        const double s = (-gx * lx - gy * ly + lz) / std::sqrt(gx * gx + gy * gy + 1);
        o[c] = std::max(0.0f, static_cast<float>(s));
    }
    for (int c = b + 1; c <= c1; ++c) out[c - c0] = NodeShade(g, c, r, light);
}

// The image the painter draws on, when drawing opaque pixels there is the same as
// writing them: an image of 32-bit pixels at device scale, no transform, no
// transparency, the plain "over" mode, and a clip (if any) that holds `px` whole.
QImage* DirectTarget(const QPainter& p, const QRect& px) {
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* img = static_cast<QImage*>(device);
    const QImage::Format f = img->format();
    if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_ARGB32 &&
        f != QImage::Format_RGB32)
        return nullptr;
    if (img->devicePixelRatio() != 1 || !p.deviceTransform().isIdentity() || p.opacity() != 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver || !img->rect().contains(px))
        return nullptr;
    if (p.hasClipping() && !(QRegion(px) - p.clipRegion()).isEmpty()) return nullptr;
    return img;
}

// The shades of the last two node rows a worker asked for: consecutive pixel rows
// share a row or move on by one or two, so each node row is shaded about once, and no
// shade of the whole grid is held.
class ShadeRows {
  public:
    ShadeRows(const Grid& g, int c0, int c1, const Light& light)
        : g_(g), c0_(c0), c1_(c1), light_(light), plain_(static_cast<std::size_t>(g.nRows), -1) {
        for (auto& s : slot_)
            s.shades.resize(static_cast<std::size_t>(c1 - c0 + 1));
    }
    const float* Row(int r) {
        for (auto& s : slot_)
            if (s.row == r) {
                s.used = ++clock_;
                return s.shades.data();
            }
        Slot& s = slot_[0].used <= slot_[1].used ? slot_[0] : slot_[1];
        const bool plainAround = r > 0 && r + 1 < g_.nRows && Plain(r - 1) && Plain(r) && Plain(r + 1);
        RowShades(g_, r, c0_, c1_, light_, plainAround, s.shades.data());
        s.row = r;
        s.used = ++clock_;
        return s.shades.data();
    }

  private:
    struct Slot {
        int row = -1;
        long used = 0;
        std::vector<float> shades;
    };
    // Whether row r holds plain heights over the columns c0 - 1 .. c1 + 1 within the grid,
    // found once per row (each row borders three rows' shading).
    bool Plain(int r) {
        signed char& p = plain_[static_cast<std::size_t>(r)];
        if (p < 0) p = PlainNodes(g_, r, std::max(c0_ - 1, 0), std::min(c1_ + 1, g_.nCols - 1));
        return p != 0;
    }
    const Grid& g_;
    int c0_, c1_;
    Light light_;
    Slot slot_[2];
    long clock_ = 0;
    std::vector<signed char> plain_;  // per row: -1 not yet known
};

// Relief and image maps: each pixel of the visible box takes the bilinear value of its
// grid cell; a cell with a blank corner stays clear.
void DrawRaster(QPainter& p, const Map& m, const PageView& view, QSize size) {
    const QRect px = PixelBox(m.GetBox(), view, size);
    if (px.isEmpty()) return;
    const Grid& g = m.DrawnGrid();
    const NodeRange n = VisibleNodes(m, px, view);
    const bool relief = m.Type() == MapType::Relief;
    const Light light(m.Layer().HLightAngle(), m.Layer().VLightAngle());
    const double zLo = m.ZMin(), zSpan = m.ZMax() > m.ZMin() ? m.ZMax() - m.ZMin() : 1.0;

    // Every pixel comes out opaque or clear, so where the painter draws straight onto an
    // image the pixels are written into it (clear ones left alone), which is what drawing
    // them over it gives, without a second image the size of the map.
    QImage* target = DirectTarget(p, px);
    QImage own;
    if (!target) own = QImage(px.size(), QImage::Format_ARGB32_Premultiplied);
    const bool direct = target != nullptr;
    // The first pixel and the row length, taken once: the workers write rows of their own.
    QImage& out = direct ? *target : own;
    uchar* const origin = out.bits() + (direct ? px.top() * out.bytesPerLine() + px.left() * 4 : 0);
    const qsizetype rowBytes = out.bytesPerLine();
    const double yBottom = m.Top() - m.YLength();
    // Map x of each pixel column, computed once.
    std::vector<CellPos> cols(static_cast<std::size_t>(px.width()));
    for (int i = 0; i < px.width(); ++i) {
        const double pageX = view.left + (px.left() + i + 0.5) / view.pixelsPerUnit;
        cols[i] = Locate(g, g.xMin + (pageX - m.Left()) * m.xMapPerPU(), g.yMin);
    }
    // For the relief, each column's first shade (-1 where its cell lies outside the nodes
    // shaded) and the weights of its cell's two columns of nodes.
    std::vector<int> shadeAt;
    std::vector<double> weight0, weight1;
    if (relief) {
        shadeAt.resize(cols.size());
        weight0.resize(cols.size());
        weight1.resize(cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const int c = cols[i].c;
            shadeAt[i] = c < n.c0 || c + 1 > n.c1 ? -1 : c - n.c0;
            weight0[i] = 1 - cols[i].tx;
            weight1[i] = cols[i].tx;
        }
    }
    std::vector<std::unique_ptr<ShadeRows>> shadeRows;
    parallel_for(
        static_cast<std::size_t>(px.height()),
        [&](unsigned threads) {
            if (!relief) return;
            for (unsigned t = 0; t < threads; ++t)
                shadeRows.push_back(std::make_unique<ShadeRows>(g, n.c0, n.c1, light));
        },
        [&](std::size_t j, unsigned t) {
            auto* line = reinterpret_cast<QRgb*>(origin + static_cast<qsizetype>(j) * rowBytes);
            const double pageY =
                view.top - (px.top() + static_cast<double>(j) + 0.5) / view.pixelsPerUnit;
            const CellPos rowPos = Locate(g, g.xMin, g.yMin + (pageY - yBottom) * m.yMapPerPU());
            const int r = rowPos.r;
            const double ty = rowPos.ty;
            const bool rowsInside = r >= n.r0 && r + 1 <= n.r1;
            if (relief) {
                if (!rowsInside) {
                    if (!direct) std::fill(line, line + px.width(), QRgb(0));
                    return;
                }
                const float* shade0 = shadeRows[t]->Row(r);
                const float* shade1 = shadeRows[t]->Row(r + 1);
                const double wy0 = 1 - ty;
                for (int i = 0; i < px.width(); ++i) {
                    const int at = shadeAt[i];
                    if (at < 0) {
                        if (!direct) line[i] = 0;
                        continue;
                    }
                    const double v00 = shade0[at], v10 = shade0[at + 1];
                    const double v01 = shade1[at], v11 = shade1[at + 1];
                    if (v00 < 0 || v10 < 0 || v01 < 0 || v11 < 0) {
                        if (!direct) line[i] = 0;
                        continue;
                    }
                    const double wx0 = weight0[i], wx1 = weight1[i];
                    const double v = (v00 * wx0 + v10 * wx1) * wy0 + (v01 * wx0 + v11 * wx1) * ty;
                    const int grey = std::clamp(static_cast<int>(40 + 215 * v + 0.5), 0, 255);
                    line[i] = qRgb(grey, grey, grey);
                }
                return;
            }
            for (int i = 0; i < px.width(); ++i) {
                const CellPos& cp = cols[i];
                const int c = cp.c;
                const double tx = cp.tx;
                const double v00 = g.at(c, r), v10 = g.at(c + 1, r), v01 = g.at(c, r + 1),
                             v11 = g.at(c + 1, r + 1);
                if (NoHeight(v00) || NoHeight(v10) || NoHeight(v01) || NoHeight(v11)) {
                    if (!direct) line[i] = 0;
                    continue;
                }
                const double v =
                    (v00 * (1 - tx) + v10 * tx) * (1 - ty) + (v01 * (1 - tx) + v11 * tx) * ty;
                line[i] = Ramp((v - zLo) / zSpan);
            }
        },
        [](unsigned) {});
    if (!direct) p.drawImage(px.topLeft(), own);
}

// ---------------------------------------------------------------- contours

// For each node of one lattice row, the number of levels at or below it: q = (z - first)
// / step (level k at q = k) rounded down, q clamped to half a level beyond the first and
// the last level (a node that is no height, or a q that is no number, gets the least
// int64). A line crosses a cell only where one corner lies below its level and another
// at or above it, that is where the corners' numbers differ: a cell whose four corners
// share one number holds no line, and most cells are told apart this way without
// working out their levels.
struct RowKeys {
    int row = -1;
    long used = 0;
    std::vector<std::int64_t> key;

    void Fill(const Grid& g, const std::vector<int>& cols, int r, double first, double step,
              int count) {
        key.resize(cols.size());
        const double* z = &g.z[static_cast<std::size_t>(r) * g.nCols];
        const double top = count + 0.5;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const double v = z[cols[i]];
            const double q = (v - first) / step;
            if (NoHeight(v) || std::isnan(q)) {
                key[i] = std::numeric_limits<std::int64_t>::min();
                continue;
            }
            // rounded toward zero, then one down where that rounded up
            const double c = std::clamp(q, -1.5, top);
            const std::int64_t t = static_cast<std::int64_t>(c);
            key[i] = c < static_cast<double>(t) ? t - 1 : t;
        }
        row = r;
    }
};

// The keys of the last two lattice rows a worker asked for: consecutive bands share a
// row, so each row's keys are worked out about once.
class KeyRows {
  public:
    KeyRows(const Grid& g, const std::vector<int>& cols, double first, double step, int count)
        : g_(g), cols_(cols), first_(first), step_(step), count_(count) {}
    const RowKeys& Row(int r) {
        for (auto& s : slot_)
            if (s.row == r) {
                s.used = ++clock_;
                return s;
            }
        RowKeys& s = slot_[0].used <= slot_[1].used ? slot_[0] : slot_[1];
        s.Fill(g_, cols_, r, first_, step_, count_);
        s.used = ++clock_;
        return s;
    }

  private:
    const Grid& g_;
    const std::vector<int>& cols_;
    double first_, step_;
    int count_;
    RowKeys slot_[2];
    long clock_ = 0;
};

// Contour segments of the visible cells by level, each level's in the order of the
// cells, row by row, by marching squares; a cell with a blank corner has none. Saddles
// are told apart by the cell's mean. Cells smaller than a pixel show nothing the eye
// could tell apart, so then the lattice takes every s-th node (s cells about a pixel),
// and a coarse cell with a blank node anywhere in it has no lines.
std::vector<std::vector<QLineF>> ContourSegments(const Map& m, const NodeRange& n,
                                                 const PageView& view) {
    const Grid& g = m.DrawnGrid();
    const Overlay& o = m.Layer();
    const double first = o.LevelMin(), step = o.LevelInterval();
    const int count = o.LevelCount();
    const double yBottom = m.Top() - m.YLength();
    // Pixel position of a fractional node position.
    auto pixel = [&](double c, double r) {
        return view.ToPixel(m.Left() + c * g.dx() / m.xMapPerPU(),
                            yBottom + r * g.dy() / m.yMapPerPU());
    };
    const double cellPixels =
        std::min(g.dx() / m.xMapPerPU(), g.dy() / m.yMapPerPU()) * view.pixelsPerUnit;
    const int s = cellPixels >= 1 ? 1 : std::max(1, static_cast<int>(1.0 / cellPixels));
    auto lattice = [s](int from, int to) {
        std::vector<int> at;
        for (int i = from; i < to; i += s) at.push_back(i);
        at.push_back(to);
        return at;
    };
    const std::vector<int> cols = lattice(n.c0, n.c1), rows = lattice(n.r0, n.r1);
    auto blankInside = [&](int ca, int cb, int ra, int rb) {
        for (int r = ra; r <= rb; ++r)
            for (int c = ca; c <= cb; ++c)
                if (NoHeight(g.at(c, r))) return true;
        return false;
    };
    // On a coarse lattice, whether each band's nodes (all of them, between the lattice's
    // too) hold one that is no height: only then need its cells be searched for one.
    // Found in the first pass over the bands, used in both.
    std::vector<unsigned char> bandBlank(s > 1 ? rows.size() - 1 : 0);
    auto findBandBlank = [&](std::size_t j) {
        if (s == 1) return;
        bool plain = true;
        for (int r = rows[j]; plain && r <= rows[j + 1]; ++r)
            plain = PlainNodes(g, r, n.c0, n.c1);
        bandBlank[j] = !plain;
    };
    // The segments of cell i of row band j, each handed to add(level, from, to); returns
    // how many.
    auto cell = [&](std::size_t j, std::size_t i, auto&& add) {
        const int ra = rows[j], rb = rows[j + 1];
        const int ca = cols[i], cb = cols[i + 1];
        const double z0 = g.at(ca, ra), z1 = g.at(cb, ra);
        const double z2 = g.at(cb, rb), z3 = g.at(ca, rb);
        if (NoHeight(z0) || NoHeight(z1) || NoHeight(z2) || NoHeight(z3)) return 0;
        const double lo = std::min({z0, z1, z2, z3}), hi = std::max({z0, z1, z2, z3});
        int k0 = static_cast<int>(std::ceil((lo - first) / step));
        int k1 = static_cast<int>(std::floor((hi - first) / step));
        k0 = std::max(k0, 0);
        k1 = std::min(k1, count - 1);
        if (k0 > k1) return 0;
        if (s > 1 && bandBlank[j] && blankInside(ca, cb, ra, rb)) return 0;
        // Corners counterclockwise from the lower left, as node positions.
        const double zs[4] = {z0, z1, z2, z3};
        const double cs[4][2] = {{double(ca), double(ra)}, {double(cb), double(ra)},
                                 {double(cb), double(rb)}, {double(ca), double(rb)}};
        int added = 0;
        for (int k = k0; k <= k1; ++k) {
            const double lv = first + k * step;
            QPointF cross[4];
            int nc = 0;
            for (int e = 0; e < 4; ++e) {
                const double za = zs[e], zb = zs[(e + 1) % 4];
                if ((za >= lv) == (zb >= lv)) continue;
                const double u = (lv - za) / (zb - za);
                const double* a = cs[e];
                const double* b = cs[(e + 1) % 4];
                cross[nc++] = pixel(a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u);
            }
            if (nc == 2) {
                add(k, cross[0], cross[1]);
                added += 1;
            } else if (nc == 4) {
                // A saddle: pair the crossings so the lines go round the corners
                // on the side of the cell's mean.
                const bool centreAbove = (z0 + z1 + z2 + z3) / 4 >= lv;
                if ((z0 >= lv) == centreAbove) {
                    add(k, cross[0], cross[1]);
                    add(k, cross[2], cross[3]);
                } else {
                    add(k, cross[3], cross[0]);
                    add(k, cross[1], cross[2]);
                }
                added += 2;
            }
        }
        return added;
    };
    // Twice over the same bands split the same way among the workers. The first pass
    // looks at every cell, counts each worker's segments of each level and keeps the
    // cells that have any (in order, with how many each band has); the second works out
    // only those cells' segments again and writes them straight into their places, so
    // that the lines are stored once, at their final size.
    const std::size_t levels = static_cast<std::size_t>(std::max(count, 0));
    std::vector<std::vector<std::size_t>> counts;      // [worker][level]
    std::vector<std::vector<std::uint32_t>> kept;       // [worker]: cells, band by band
    std::vector<std::uint32_t> keptInBand(rows.size() - 1);
    std::vector<std::unique_ptr<KeyRows>> keys;         // [worker]
    parallel_for(
        rows.size() - 1,
        [&](unsigned threads) {
            counts.assign(threads, std::vector<std::size_t>(levels));
            kept.assign(threads, {});
            for (unsigned t = 0; t < threads; ++t)
                keys.push_back(std::make_unique<KeyRows>(g, cols, first, step, count));
        },
        [&](std::size_t j, unsigned t) {
            const int ra = rows[j], rb = rows[j + 1];
            if (rb == ra) return;
            findBandBlank(j);
            const std::int64_t* below = keys[t]->Row(ra).key.data();
            const std::int64_t* above = keys[t]->Row(rb).key.data();
            auto& c = counts[t];
            auto& mine = kept[t];
            const std::size_t before = mine.size();
            for (std::size_t i = 0; i + 1 < cols.size(); ++i) {
                if (cols[i + 1] == cols[i]) continue;
                const std::int64_t k = below[i];
                if (k == below[i + 1] && k == above[i] && k == above[i + 1]) continue;
                if (cell(j, i, [&c](int level, const QPointF&, const QPointF&) { ++c[level]; }) > 0)
                    mine.push_back(static_cast<std::uint32_t>(i));
            }
            keptInBand[j] = static_cast<std::uint32_t>(mine.size() - before);
        },
        [](unsigned) {}, 16);
    std::vector<std::vector<QLineF>> byLevel(levels);
    std::vector<std::vector<QLineF*>> next(counts.size(), std::vector<QLineF*>(levels));
    for (std::size_t k = 0; k < levels; ++k) {
        std::size_t total = 0;
        for (const auto& c : counts) total += c[k];
        byLevel[k].resize(total);
        QLineF* at = byLevel[k].data();
        for (std::size_t t = 0; t < counts.size(); ++t) {
            next[t][k] = at;
            at += counts[t][k];
        }
    }
    std::vector<std::size_t> cursor(counts.size());  // [worker]: its next kept cell
    parallel_for(
        rows.size() - 1,
        [&](unsigned threads) {
            if (threads != next.size()) throw std::logic_error("contour workers split differently");
        },
        [&](std::size_t j, unsigned t) {
            auto& at = next[t];
            for (std::uint32_t m = 0; m < keptInBand[j]; ++m)
                cell(j, kept[t][cursor[t]++],
                     [&at](int k, const QPointF& a, const QPointF& b) { *at[k]++ = QLineF(a, b); });
        },
        [](unsigned) {}, 16);
    return byLevel;
}

// Every how many levels a contour line is labelled.
int LabelEvery(int count) {
    return count > 12 ? 5 : count > 6 ? 2 : 1;
}

// Whether level k carries labels: every LabelEvery-th level counted from round values.
bool Labelled(const Overlay& o, int k) {
    const int every = LabelEvery(o.LevelCount());
    const long long index = std::llround((o.LevelMin() + k * o.LevelInterval()) / o.LevelInterval());
    return index % every == 0;
}

void DrawContours(QPainter& p, const Map& m, const PageView& view, QSize size) {
    const QRect px = PixelBox(m.GetBox(), view, size);
    if (px.isEmpty()) return;
    const NodeRange n = VisibleNodes(m, px, view);
    const std::vector<std::vector<QLineF>> byLevel = ContourSegments(m, n, view);
    const Overlay& o = m.Layer();
    const int count = o.LevelCount();

    p.save();
    p.setClipRect(px);
    const double ppu = view.pixelsPerUnit;
    for (int k = 0; k < count; ++k) {
        if (byLevel[k].empty()) continue;
        const QColor colour = o.ShowColorScale() && count > 1
                                  ? QColor(Ramp(static_cast<double>(k) / (count - 1)))
                                  : QColor(Qt::black);
        // Thin lines as the one-pixel cosmetic pen, which draws fastest.
        QPen pen(colour);
        const double width = LineWidth(view, Labelled(o, k) ? 0.015 : 0.008);
        pen.setWidthF(width < 1.5 ? 0.0 : width);
        pen.setCosmetic(width < 1.5);
        p.setPen(pen);
        p.drawLines(byLevel[k].data(), static_cast<int>(byLevel[k].size()));
    }
    // Labels on the labelled levels, kept about 1.5 inches apart along each level.
    const QFont font = LabelFont(view);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double spacing = 1.5 * ppu;
    for (int k = 0; k < count; ++k) {
        if (byLevel[k].empty() || !Labelled(o, k)) continue;
        const QString text = Number(o.LevelMin() + k * o.LevelInterval());
        const QRectF textBox = fm.boundingRect(text);  // laid out once for all its places
        std::vector<QPointF> placed;
        const std::size_t stride = std::max<std::size_t>(1, byLevel[k].size() / 400);
        for (std::size_t i = 0; i < byLevel[k].size(); i += stride) {
            const QPointF c = byLevel[k][i].center();
            if (!px.contains(c.toPoint())) continue;
            bool near = false;
            for (const auto& q : placed)
                if (std::hypot(q.x() - c.x(), q.y() - c.y()) < spacing) near = true;
            if (near) continue;
            placed.push_back(c);
            QRectF box = textBox;
            box.moveCenter(c);
            p.fillRect(box.adjusted(-1, 0, 1, 0), Qt::white);
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, text);
        }
    }
    p.restore();
}

// ---------------------------------------------------------------- surfaces

// A surface drawn as lit quads, far ones first, at most about 160 a side and none much
// under three pixels across; quads with a blank corner are left out.
void DrawSurface(QPainter& p, const Map& m, const PageView& view) {
    const Grid& g = m.DrawnGrid();
    const double boxPixels = std::max(m.XLength(), m.YLength()) * view.pixelsPerUnit;
    const int perSide = static_cast<int>(std::clamp(boxPixels / 3, 20.0, 160.0));
    const int step = std::max(1, (std::max(g.nCols, g.nRows) - 1 + perSide - 1) / perSide);
    const SurfaceView& v = m.View();
    const double cx = m.Left() + m.XLength() / 2, cy = m.Top() - m.YLength() / 2;
    const double az = v.lightAzimuth * kDeg, el = v.lightZenith * kDeg;
    // Counterclockwise from east in the map's own plane, as the relief's light.
    const double L[3] = {std::cos(az) * std::cos(el), std::sin(az) * std::cos(el), std::sin(el)};
    const double zLo = m.ZMin(), zSpan = m.ZMax() > m.ZMin() ? m.ZMax() - m.ZMin() : 1.0;

    struct Quad {
        double depth;
        QPointF pts[4];
        QRgb colour;
    };
    std::vector<int> cs, rs;
    for (int c = 0; c < g.nCols - 1; c += step) cs.push_back(c);
    cs.push_back(g.nCols - 1);
    for (int r = 0; r < g.nRows - 1; r += step) rs.push_back(r);
    rs.push_back(g.nRows - 1);
    // Each lattice node projected once: its pixel and depth.
    const std::size_t w = cs.size();
    std::vector<QPointF> pixel(w * rs.size());
    std::vector<double> depth(w * rs.size());
    for (std::size_t j = 0; j < rs.size(); ++j) {
        for (std::size_t i = 0; i < w; ++i) {
            const double z = g.at(cs[i], rs[j]);
            if (NoHeight(z)) continue;
            const Projected pr = m.Project(g.X(cs[i]), g.Y(rs[j]), z);
            pixel[j * w + i] = view.ToPixel(cx + pr.x, cy + pr.y);
            depth[j * w + i] = pr.depth;
        }
    }
    std::vector<Quad> quads;
    quads.reserve((w - 1) * (rs.size() - 1));
    for (std::size_t j = 0; j + 1 < rs.size(); ++j) {
        for (std::size_t i = 0; i + 1 < w; ++i) {
            const int c[4] = {cs[i], cs[i + 1], cs[i + 1], cs[i]};
            const int r[4] = {rs[j], rs[j], rs[j + 1], rs[j + 1]};
            const std::size_t at[4] = {j * w + i, j * w + i + 1, (j + 1) * w + i + 1, (j + 1) * w + i};
            double z[4];
            bool blank = false;
            for (int k = 0; k < 4; ++k) {
                z[k] = g.at(c[k], r[k]);
                blank = blank || NoHeight(z[k]);
            }
            if (blank) continue;
            Quad q;
            q.depth = 0;
            for (int k = 0; k < 4; ++k) {
                q.pts[k] = pixel[at[k]];
                q.depth += depth[at[k]] / 4;
            }
            // Normal in page space from the diagonals.
            const double ax = (g.X(c[2]) - g.X(c[0])) / m.xMapPerPU();
            const double ay = (g.Y(r[2]) - g.Y(r[0])) / m.yMapPerPU();
            const double azz = (z[2] - z[0]) / m.zMapPerPU();
            const double bx = (g.X(c[3]) - g.X(c[1])) / m.xMapPerPU();
            const double by = (g.Y(r[3]) - g.Y(r[1])) / m.yMapPerPU();
            const double bz = (z[3] - z[1]) / m.zMapPerPU();
            double nx = ay * bz - azz * by, ny = azz * bx - ax * bz, nz = ax * by - ay * bx;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (len > 0) nx /= len, ny /= len, nz /= len;
            if (nz < 0) nx = -nx, ny = -ny, nz = -nz;
            const double lit = std::max(0.0, nx * L[0] + ny * L[1] + nz * L[2]);
            q.colour = Ramp(((z[0] + z[1] + z[2] + z[3]) / 4 - zLo) / zSpan, 0.25 + 0.75 * lit);
            quads.push_back(q);
        }
    }
    std::sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.depth < b.depth; });
    p.save();
    for (const auto& q : quads) {
        const QColor col(q.colour);
        p.setPen(QPen(col, 0));
        p.setBrush(col);
        p.drawPolygon(q.pts, 4);
    }
    p.restore();
}

// ---------------------------------------------------------------- axes, scales, texts

Qt::PenStyle PenStyleOf(const LineFormat& f) {
    if (f.Style() == "Dash") return Qt::DashLine;
    if (f.Style() == "Dot") return Qt::DotLine;
    return Qt::SolidLine;
}

// One straight axis from page point a to b, ticks at round values of v0..v1 (the map
// values at a and b), labels on the side `out` (a unit vector in page units).
void DrawAxisLine(QPainter& p, const Axis& axis, const PageView& view, double ax, double ay,
                  double bx, double by, double v0, double v1, double outX, double outY) {
    if (!axis.IsDrawn()) return;
    QPen pen(Qt::black);
    pen.setWidthF(LineWidth(view, 0.01));
    if (axis.AxisLine().Visible()) {
        pen.setStyle(PenStyleOf(axis.AxisLine()));
        p.setPen(pen);
        p.drawLine(view.ToPixel(ax, ay), view.ToPixel(bx, by));
    }
    pen.setStyle(Qt::SolidLine);
    p.setPen(pen);
    const double lo = std::min(v0, v1), hi = std::max(v0, v1);
    const double step = RoundStep(hi - lo, 5);
    const QFont font = LabelFont(view);
    p.setFont(font);
    const QFontMetricsF fm(font);
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-9; v += step) {
        const double t = (v - v0) / (v1 - v0);
        const double x = ax + (bx - ax) * t, y = ay + (by - ay) * t;
        double t0 = 0, t1 = 0;
        switch (axis.MajorTickType()) {
            case kTickOutside: t1 = kTickLength; break;
            case kTickInside: t0 = -kTickLength; break;
            case kTickCross: t0 = -kTickLength, t1 = kTickLength; break;
            default: break;
        }
        if (t1 != t0)
            p.drawLine(view.ToPixel(x + outX * t0, y + outY * t0),
                       view.ToPixel(x + outX * t1, y + outY * t1));
        if (!axis.ShowLabels()) continue;
        const QString text = Number(v);
        QRectF box = fm.boundingRect(text);
        const double gap = kTickLength + 0.05 + 0.5 * std::abs(outX) * box.width() / view.pixelsPerUnit +
                           0.5 * std::abs(outY) * box.height() / view.pixelsPerUnit;
        box.moveCenter(view.ToPixel(x + outX * gap, y + outY * gap));
        p.drawText(box, Qt::AlignCenter, text);
    }
}

// Which of a surface's axes to draw: those along its base (under and behind it), or its
// z axis (drawn after the surface when it stands on the near side).
enum class SurfaceAxes { Base, Vertical };

// The z axis stands at the corner (x min, y min): in front of the surface when that
// corner is nearer the viewer than the centre.
bool VerticalAxisInFront(const Map& m) {
    const MapExtent& g = m.GridExtent();
    return m.Project(g.xMin, g.yMin, m.ZMin()).depth >=
           m.Project((g.xMin + g.xMax) / 2, (g.yMin + g.yMax) / 2, m.ZMin()).depth;
}

void DrawAxes(QPainter& p, const Map& m, const PageView& view,
              SurfaceAxes which = SurfaceAxes::Base) {
    const MapExtent& g = m.GridExtent();
    if (!m.IsSurface()) {
        const Box b = m.GetBox();
        DrawAxisLine(p, m.Axes(1), view, b.left, b.Bottom(), b.Right(), b.Bottom(), g.xMin, g.xMax, 0, -1);
        DrawAxisLine(p, m.Axes(2), view, b.left, b.Bottom(), b.left, b.top, g.yMin, g.yMax, -1, 0);
        DrawAxisLine(p, m.Axes(3), view, b.left, b.top, b.Right(), b.top, g.xMin, g.xMax, 0, 1);
        DrawAxisLine(p, m.Axes(4), view, b.Right(), b.Bottom(), b.Right(), b.top, g.yMin, g.yMax, 1, 0);
        return;
    }
    // A surface's axes run along the edges of its base (x: y min and y max; y: x min and
    // x max) and up its corner at (x min, y min); labels point away from the centre.
    const double cx = m.Left() + m.XLength() / 2, cy = m.Top() - m.YLength() / 2;
    auto at = [&](double x, double y, double z) {
        const Projected pr = m.Project(x, y, z);
        return std::array<double, 2>{cx + pr.x, cy + pr.y};
    };
    auto axis = [&](int i, std::array<double, 3> a, std::array<double, 3> b, double v0, double v1) {
        const auto pa = at(a[0], a[1], a[2]), pb = at(b[0], b[1], b[2]);
        const double mx = (pa[0] + pb[0]) / 2 - cx, my = (pa[1] + pb[1]) / 2 - cy;
        const double len = std::hypot(mx, my);
        DrawAxisLine(p, m.Axes(i), view, pa[0], pa[1], pb[0], pb[1], v0, v1,
                     len > 0 ? mx / len : 0, len > 0 ? my / len : -1);
    };
    const double z0 = m.ZMin(), z1 = m.ZMax();
    if (which == SurfaceAxes::Vertical) {
        if (z1 > z0) {
            const auto pa = at(g.xMin, g.yMin, z0), pb = at(g.xMin, g.yMin, z1);
            DrawAxisLine(p, m.Axes(5), view, pa[0], pa[1], pb[0], pb[1], z0, z1, -1, 0);
        }
        return;
    }
    axis(1, {g.xMin, g.yMin, z0}, {g.xMax, g.yMin, z0}, g.xMin, g.xMax);
    axis(2, {g.xMin, g.yMin, z0}, {g.xMin, g.yMax, z0}, g.yMin, g.yMax);
    axis(3, {g.xMin, g.yMax, z0}, {g.xMax, g.yMax, z0}, g.xMin, g.xMax);
    axis(4, {g.xMax, g.yMin, z0}, {g.xMax, g.yMax, z0}, g.yMin, g.yMax);
}

void DrawColourScale(QPainter& p, const Map& m, const PageView& view) {
    const Overlay& o = m.Layer();
    if (!o.ShowColorScale()) return;
    const double x = m.Left() + m.XLength() + 0.3, w = 0.2;
    const double top = m.Top(), h = m.YLength();
    const QFont font = LabelFont(view);
    p.setFont(font);
    p.setPen(Qt::black);
    if (m.Type() == MapType::Contour && o.LevelCount() > 0) {
        // One block per level, lowest at the bottom.
        const int n = o.LevelCount();
        const int every = LabelEvery(n);
        for (int k = 0; k < n; ++k) {
            const double y1 = top - h + h * k / n, y0 = top - h + h * (k + 1) / n;
            const QRectF r(view.ToPixel(x, y0), view.ToPixel(x + w, y1));
            p.fillRect(r, QColor(Ramp(n > 1 ? static_cast<double>(k) / (n - 1) : 0.5)));
            p.drawRect(r);
            if (Labelled(o, k) || every == 1)
                p.drawText(QPointF(view.ToPixel(x + w + 0.06, (y0 + y1) / 2).x(),
                                   view.ToPixel(0, (y0 + y1) / 2).y() + font.pixelSize() / 3.0),
                           Number(o.LevelMin() + k * o.LevelInterval()));
        }
        return;
    }
    // A continuous ramp from z min (bottom) to z max, labelled at round values.
    const QRectF r(view.ToPixel(x, top), view.ToPixel(x + w, top - h));
    QLinearGradient grad(r.bottomLeft(), r.topLeft());
    for (int i = 0; i <= 4; ++i) grad.setColorAt(i / 4.0, QColor(Ramp(i / 4.0)));
    p.fillRect(r, grad);
    p.drawRect(r);
    const double lo = m.ZMin(), hi = m.ZMax();
    if (!(hi > lo)) return;
    const double step = RoundStep(hi - lo, 5);
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + 1e-9 * step; v += step) {
        const double y = top - h + h * (v - lo) / (hi - lo);
        p.drawText(QPointF(view.ToPixel(x + w + 0.06, y).x(), view.ToPixel(0, y).y() + font.pixelSize() / 3.0),
                   Number(v));
    }
}

void DrawScaleBar(QPainter& p, const Map& m, const ScaleBar& bar, const PageView& view) {
    const double unit = bar.CycleSpacing() / m.xMapPerPU();  // page units per cycle
    const double h = 0.08;
    QPen pen(Qt::black);
    pen.setWidthF(LineWidth(view, 0.01));
    p.setPen(pen);
    for (int i = 0; i < bar.NumCycles(); ++i) {
        const QRectF r(view.ToPixel(bar.Left() + i * unit, bar.Top()),
                       view.ToPixel(bar.Left() + (i + 1) * unit, bar.Top() - h));
        p.fillRect(r, i % 2 == 0 ? Qt::black : Qt::white);
        p.drawRect(r);
    }
    const QFont font = LabelFont(view);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double total = bar.NumCycles() * bar.CycleSpacing();
    const int labels = static_cast<int>(std::floor(total / bar.LabelIncrement() + 1e-9));
    for (int i = 0; i <= std::min(labels, 200); ++i) {
        const double v = i * bar.LabelIncrement();
        const QString text = Number(v);
        QRectF box = fm.boundingRect(text);
        const QPointF at = view.ToPixel(bar.Left() + v / m.xMapPerPU(), bar.Top() - h - 0.04);
        box.moveCenter(QPointF(at.x(), at.y() + box.height() / 2));
        p.drawText(box, Qt::AlignCenter, text);
    }
}

void DrawTextShape(QPainter& p, const Text& t, const PageView& view) {
    const Font& f = t.GetFont();
    const QFont font = LabelFont(view, f.height);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetricsF fm(font);
    const QString text = QString::fromStdString(t.Content());
    const QPointF a = view.ToPixel(t.X(), t.Y());
    const double w = fm.horizontalAdvance(text);
    double x = a.x();
    if (f.hAlign == 2) x -= w / 2;
    if (f.hAlign == 3) x -= w;
    double base = a.y();
    switch (f.vAlign) {
        case 1: base += fm.ascent(); break;
        case 2: base += (fm.ascent() - fm.descent()) / 2; break;
        case 4: base -= fm.descent(); break;
        default: break;
    }
    p.drawText(QPointF(x, base), text);
}

// A map whose grid file no longer gives its grid back (see Map::Nodes): its frame, and
// in it why it stands empty.
void DrawNoNodes(QPainter& p, const Map& m, const PageView& view) {
    const Box b = m.GetBox();
    const QRectF r(view.ToPixel(b.left, b.top), view.ToPixel(b.Right(), b.Bottom()));
    p.save();
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.setPen(Qt::black);
    p.setFont(LabelFont(view));
    p.drawText(r.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
               QString::fromStdString(m.GridPath()) +
                   "\nhas changed or gone since this map was made; plot the grid again to "
                   "see it.");
    p.restore();
}

}  // namespace

PageView PageView::Fit(const Box& box, QSize size, double margin) {
    const double w = std::max(1.0, size.width() - 2 * margin);
    const double h = std::max(1.0, size.height() - 2 * margin);
    const double ppu = std::min(w / std::max(box.width, 1e-9), h / std::max(box.height, 1e-9));
    PageView v;
    v.pixelsPerUnit = ppu;
    v.left = box.left + box.width / 2 - size.width() / 2.0 / ppu;
    v.top = box.top - box.height / 2 + size.height() / 2.0 / ppu;
    return v;
}

void RenderMap(QPainter& painter, const Map& map, const PageView& view, QSize size) {
    if (!map.Nodes()) {
        DrawNoNodes(painter, map, view);
        return;
    }
    switch (map.Type()) {
        case MapType::Relief:
        case MapType::Image:
            DrawRaster(painter, map, view, size);
            break;
        case MapType::Contour:
            DrawContours(painter, map, view, size);
            break;
        case MapType::Surface:
            DrawSurface(painter, map, view);
            break;
    }
}

std::vector<std::vector<QLineF>> ContourLines(const Map& map, const PageView& view, QSize size) {
    const QRect px = PixelBox(map.GetBox(), view, size);
    if (px.isEmpty() || map.Type() != MapType::Contour || !map.Nodes()) return {};
    return ContourSegments(map, VisibleNodes(map, px, view), view);
}

void RenderPage(QPainter& painter, const Page& page, const PageView& view, QSize size) {
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // The sheet, outlined.
    const Box sheet = page.Sheet();
    painter.setPen(QPen(QColor(190, 190, 190), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(view.ToPixel(sheet.left, sheet.top), view.ToPixel(sheet.Right(), sheet.Bottom())));
    const QRectF target(QPoint(0, 0), size);
    for (const auto& s : page.Shapes()) {
        if (s->Kind() == ShapeKind::Text) {
            DrawTextShape(painter, static_cast<const Text&>(*s), view);
            continue;
        }
        const auto& m = static_cast<const Map&>(*s);
        const Box b = m.GetBox();
        // Maps wholly outside the target (with their labels and colour scale) are passed
        // over; their scale bars may stand anywhere and are cheap to draw.
        const QRectF area(view.ToPixel(b.left - 1, b.top + 1), view.ToPixel(b.Right() + 2, b.Bottom() - 1));
        if (area.intersects(target)) {
            // A surface's axes run along its base, behind and under it; its z axis
            // stands behind it or in front.
            const bool zInFront = m.IsSurface() && VerticalAxisInFront(m);
            if (m.IsSurface()) {
                DrawAxes(painter, m, view, SurfaceAxes::Base);
                if (!zInFront) DrawAxes(painter, m, view, SurfaceAxes::Vertical);
            }
            RenderMap(painter, m, view, size);
            if (!m.IsSurface()) DrawAxes(painter, m, view);
            if (zInFront) DrawAxes(painter, m, view, SurfaceAxes::Vertical);
            DrawColourScale(painter, m, view);
        }
        for (const auto& bar : m.ScaleBars()) DrawScaleBar(painter, m, *bar, view);
    }
    painter.restore();
}

QImage RenderPageImage(const Page& page, const PageView& view, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    RenderPage(p, page, view, size);
    return img;
}

}  // namespace orv::engine::plot
