/*
 * Holds the plot page's model: the maps and texts placed on a page, each map's geometry, its
 * contour levels and its hold on the grid nodes it draws. A Map is built from a grid that is
 * already read. Its constructor rejects grids it cannot draw, then derives the height range, the
 * page scale, the position and the first set of contour levels. A map may let go of its nodes and
 * later read them again from the same file, but only when the file's size, time, lattice and node
 * fingerprint show that they are unchanged. A 3-D surface goes through a rotation, a tilt and an
 * optional perspective; FitSurfaceBox then re-centres the projected box, and every setter that
 * changes the view or the scale calls it. The Page keeps its shapes in the order they were added
 * and searches them newest first. Setters check their values and throw EngineError before they
 * change anything.
 */
#include "engine/automation/plotmodel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "engine/grid/gridfile.h"
#include "shared/numtext.h"
#include "shared/parallel.h"
#include "shared/textcase.h"

namespace orv::engine::plot {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Lowest and highest height (not blank, a finite number), row by row in parallel (a
// large grid's map is made while the user waits).
ZRange NodeRange(const Grid& g) {
    // Each thread's slot starts at (+inf, -inf), so a slot that saw no height cannot narrow the
    // result.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, double>> part;
    parallel_for(
        static_cast<std::size_t>(g.nRows), [&](unsigned threads) { part.assign(threads, {kInf, -kInf}); },
        [&](std::size_t r, unsigned t) {
            // Each worker reads and writes only its own slot, so no lock is needed; the slots are
            // merged after the loop.
            double lo = part[t].first, hi = part[t].second;
            const double* row = &g.z[r * static_cast<std::size_t>(g.nCols)];
            for (int c = 0; c < g.nCols; ++c) {
                const double z = row[c];
                // False for a blank, an infinity and NaN alike.
                const bool height = std::abs(z) < kBlankThreshold;
                // A node that is not a height leaves lo and hi as they were.
                lo = height && z < lo ? z : lo;
                hi = height && z > hi ? z : hi;
            }
            part[t] = {lo, hi};
        },
        [](unsigned) {}, 64);
    ZRange all;
    double lo = kInf, hi = -kInf;
    for (const auto& [l, h] : part) {
        lo = std::min(lo, l);
        hi = std::max(hi, h);
    }
    // lo <= hi holds only if some node was a height; otherwise the default ZRange is returned,
    // which the Map constructor reports as an all-blank grid.
    if (lo <= hi) all = {lo, hi, true};
    return all;
}

void RequireFinite(const char* what, double v) {
    if (!std::isfinite(v)) throw EngineError(std::string(what) + " must be a finite number");
}

// The interval is closed: RequireRange("VLightAngle", 90, 0, 90) passes.
void RequireRange(const char* what, double v, double lo, double hi) {
    RequireFinite(what, v);
    if (v < lo || v > hi)
        throw EngineError(std::string(what) + " must lie between " + FormatGeneral(lo) +
                          " and " + FormatGeneral(hi) + ", not " + FormatGeneral(v));
}

void RequirePositive(const char* what, double v) {
    RequireFinite(what, v);
    if (v <= 0) throw EngineError(std::string(what) + " must be above 0, not " + FormatGeneral(v));
}

}  // namespace

Box SheetBox() {
    // A box is {left, top, width, height}; the sheet is centred on (kSheetCentreX, kSheetCentreY).
    return {kSheetCentreX - kSheetWidth / 2, kSheetCentreY + kSheetHeight / 2, kSheetWidth,
            kSheetHeight};
}

Box SheetBoxV6() {
    // Half an inch beside and above the box of a square map where it is made: the map
    // moved one place to the right, as the first of a row is, stays on the sheet too.
    const Placement p = Placement::V6();
    // Dereferences p.bottom, so the version-6 placement must carry a bottom.
    return {p.centreX - p.longerSide / 2 - 0.5, *p.bottom + p.longerSide + 0.5, kSheetWidth,
            kSheetHeight};
}

const char* MapTypeName(MapType t) {
    switch (t) {
        case MapType::Relief: return "relief map";
        case MapType::Contour: return "contour map";
        case MapType::Image: return "image map";
        case MapType::Surface: return "3-D surface";
    }
    // Reached only for a value outside the enumerators.
    return "map";
}

// Picks the smallest of 1, 2, 2.5, 5 or 10 times a power of ten that covers range/count. For range
// 37.8 and count 10, raw is 3.78, p is 1, and the result is 5. A zero, negative or non-finite raw
// step gives 1.
double RoundStep(double range, int count) {
    const double raw = range / std::max(count, 1);
    if (!(raw > 0) || !std::isfinite(raw)) return 1.0;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * p >= raw * (1 - 1e-9)) return m * p;
    return 10 * p;
}

// ---------------------------------------------------------------- small parts

void LineFormat::SetStyle(const std::string& style) {
    // The match ignores case, and the known spelling is what gets stored, so "dash" is kept as
    // "Dash".
    for (const char* known : {kLineSolid, "Dash", "Dot", kLineInvisible}) {
        if (EqualsNoCase(style, known)) {
            style_ = known;
            return;
        }
    }
    throw EngineError("the line style \"" + style +
                      "\" is not known (Solid, Dash, Dot or Invisible)");
}

// Axes 1, 2 and 5 show labels from the start; the others do not.
Axis::Axis(int index) : index_(index), showLabels_(index == 1 || index == 2 || index == 5) {}

void Axis::SetMajorTickType(int t) {
    if (t < kTickNone || t > kTickCross)
        throw EngineError("MajorTickType " + std::to_string(t) +
                          " is not a tick type (1 none, 2 outside, 3 inside, 4 crossing)");
    tick_ = t;
}

void Overlay::SetHLightAngle(double deg) {
    if (type_ != MapType::Relief) throw EngineError("HLightAngle belongs to a relief map");
    RequireRange("HLightAngle", deg, 0, 360);
    hLight_ = deg;
}

void Overlay::SetVLightAngle(double deg) {
    if (type_ != MapType::Relief) throw EngineError("VLightAngle belongs to a relief map");
    RequireRange("VLightAngle", deg, 0, 90);
    vLight_ = deg;
}

void Overlay::SetShowColorScale(bool on) {
    if (type_ != MapType::Contour && type_ != MapType::Image)
        throw EngineError("ShowColorScale belongs to a contour or image map");
    colorScale_ = on;
}

void Overlay::SetLevels(double first, double interval, int count) {
    RequireFinite("the first contour level", first);
    RequirePositive("the contour interval", interval);
    levelMin_ = first;
    interval_ = interval;
    // A negative count is stored as zero levels.
    levelCount_ = std::max(count, 0);
}

void ScaleBar::SetCycleSpacing(double v) {
    RequirePositive("CycleSpacing", v);
    cycle_ = v;
}
void ScaleBar::SetLabelIncrement(double v) {
    RequirePositive("LabelIncrement", v);
    labelInc_ = v;
}
void ScaleBar::SetNumCycles(int n) {
    if (n < 1 || n > 100)
        throw EngineError("NumCycles must be 1 to 100, not " + std::to_string(n));
    cycles_ = n;
}
void ScaleBar::SetLeft(double v) {
    RequireFinite("Left", v);
    left_ = v;
}
void ScaleBar::SetTop(double v) {
    RequireFinite("Top", v);
    top_ = v;
}

void Font::SetHAlign(int a) {
    if (a < 1 || a > 3)
        throw EngineError("HAlign " + std::to_string(a) + " is not 1 (left), 2 (centre) or 3 (right)");
    hAlign = a;
}
void Font::SetVAlign(int a) {
    if (a < 1 || a > 4)
        throw EngineError("VAlign " + std::to_string(a) +
                          " is not 1 (top), 2 (centre), 3 (baseline) or 4 (bottom)");
    vAlign = a;
}

void Text::SetX(double v) {
    RequireFinite("X", v);
    x_ = v;
}
void Text::SetY(double v) {
    RequireFinite("Y", v);
    y_ = v;
}
void Text::Move(double dx, double dy) {
    x_ += dx;
    y_ += dy;
}

// ---------------------------------------------------------------- maps

Map::Map(MapType type, std::shared_ptr<const Grid> grid, std::string path, const Placement& where)
    : Shape(ShapeKind::Map),
      type_(type),
      grid_(std::move(grid)),
      path_(std::move(path)),
      axes_{Axis(1), Axis(2), Axis(3), Axis(4), Axis(5)},
      overlay_(type) {
    const Grid& g = *grid_;
    // Fewer than two nodes in either direction leaves no cell to draw.
    if (g.nCols < 2 || g.nRows < 2)
        throw EngineError(path_ + ": a grid of " + std::to_string(g.nCols) + " x " +
                          std::to_string(g.nRows) + " nodes cannot be shown as a map (2 x 2 at least)");
    if (!(g.xMax > g.xMin) || !(g.yMax > g.yMin))
        throw EngineError(path_ + ": the grid's extent is empty; it cannot be shown as a map");
    const ZRange zr = NodeRange(g);
    if (!zr.anyValue)
        throw EngineError(path_ + ": every node of the grid is blank; there is nothing to map");
    zMin_ = zr.zMin;
    zMax_ = zr.zMax;
    extent_ = {g.xMin, g.xMax, g.yMin, g.yMax};
    cols_ = g.nCols;
    rows_ = g.nRows;

    // The longer side of the extent fills where.longerSide. For x 0..200 and y 0..100 with a
    // longer side of 4, scale is 50 map units per page unit, giving xLength 4 and yLength 2.
    const double xr = g.xMax - g.xMin, yr = g.yMax - g.yMin;
    const double scale = std::max(xr, yr) / where.longerSide;
    xPerPU_ = yPerPU_ = scale;
    // The height range spans a quarter of the longer side. A flat grid (zMax == zMin) takes the
    // x/y scale so the division stays defined.
    zPerPU_ = zMax_ > zMin_ ? (zMax_ - zMin_) / (where.longerSide / 4) : scale;
    xLength_ = xr / scale;
    yLength_ = yr / scale;
    left_ = where.centreX - xLength_ / 2;
    top_ = where.centreY + yLength_ / 2;
    UpdateProjection();
    // A surface's box is the projected box of the grid, so its lengths are replaced here before
    // the bottom is applied.
    if (IsSurface()) FitSurfaceBox();
    // With a bottom given, the map's lower edge sits on it; this must come after the surface fit,
    // which can change yLength.
    if (where.bottom) top_ = *where.bottom + yLength_;

    // Heights 3.2..41 give step 5 and first level 5. The count is floor((41 - 5) / 5) + 1 = 8, so
    // the levels are 5 to 40. The 1e-9 keeps a zMin that is already a multiple from rounding up to
    // the next one.
    const double step = RoundStep(zMax_ - zMin_, 10);
    const double first = std::ceil(zMin_ / step - 1e-9) * step;
    overlay_.SetLevels(first, step,
                       static_cast<int>(std::floor((zMax_ - first) / step + 1e-9)) + 1);
}

namespace {

// How a grid file stands now; none when it is not there.
std::optional<Map::FileStamp> StampOf(const std::string& path) {
    std::error_code ec;
    // The error_code overloads turn a missing or unreadable file into "no stamp" instead of an
    // exception.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return Map::FileStamp{size, time};
}

// A fingerprint of a grid's nodes (their bytes), to know them again once let go.
std::size_t NodesPrint(const Grid& g) {
    // Hashes the raw doubles, so only nodes that match bit for bit give the same fingerprint.
    return std::hash<std::string_view>{}(std::string_view(
        reinterpret_cast<const char*>(g.z.data()), g.z.size() * sizeof(double)));
}

}  // namespace

bool Map::SameLattice(const Grid& g) const {
    return g.nCols == cols_ && g.nRows == rows_ && g.xMin == extent_.xMin &&
           g.xMax == extent_.xMax && g.yMin == extent_.yMin && g.yMax == extent_.yMax;
}

const Grid* Map::Nodes() const {
    // With nodes held, they are returned. With lost_ set, an earlier read again failed, and no new
    // read is tried.
    if (grid_ || lost_) return grid_.get();
    // Read again from the file they came from, if it still holds the same nodes (a run
    // may have written them there again meanwhile).
    lost_ = true;
    // Without a source stamp the file was never known to hold these nodes, so it is not read.
    if (!source_) return nullptr;
    try {
        auto g = std::make_shared<const Grid>(ReadGridFile(path_));
        // The new read is taken only if its lattice and node fingerprint match those recorded when
        // the nodes were released.
        if (!SameLattice(*g) || NodesPrint(*g) != print_) return nullptr;
        grid_ = std::move(g);
        lost_ = false;
    } catch (const std::exception&) {
        return nullptr;
    }
    return grid_.get();
}

const Grid& Map::DrawnGrid() const {
    if (const Grid* g = Nodes()) return *g;
    throw EngineError(path_ + " has changed or gone since its map was made");
}

bool Map::ReleaseNodes() {
    // Nodes are released only when they can be found again in their file.
    if (!grid_ || !source_) return false;
    const auto now = StampOf(path_);
    if (!now) return false;
    if (now != source_) {
        // Written again since: let go only when it holds these very nodes.
        try {
            const Grid g = ReadGridFile(path_);
            // Compares every node exactly, and checks the stamp again so that a write during this
            // read also keeps the nodes.
            if (!SameLattice(g) || g.z != grid_->z || StampOf(path_) != now) return false;
        } catch (const std::exception&) {
            return false;
        }
        // The file holds the same nodes under a new stamp; that stamp becomes the one to trust.
        source_ = now;
    }
    // The fingerprint is taken while the nodes are still held; Nodes checks a later read against
    // it.
    print_ = NodesPrint(*grid_);
    grid_.reset();
    return true;
}

void Map::SetLeft(double v) {
    RequireFinite("Left", v);
    Move(v - left_, 0);
}

void Map::SetTop(double v) {
    RequireFinite("Top", v);
    Move(0, v - top_);
}

void Map::SetXLength(double v) {
    RequirePositive("XLength", v);
    if (!IsSurface()) {
        xLength_ = v;
        // Only the x scale changes, so a flat map may stop being square to its data.
        xPerPU_ = (extent_.xMax - extent_.xMin) / v;
        return;
    }
    // A surface scales uniformly. Dividing all three per-page-unit values by f scales every
    // projected point, and the eye distance, by f, so the refitted width comes out at v. The
    // top-left corner is then restored so it stays put.
    const double f = v / xLength_, l = left_, t = top_;
    xPerPU_ /= f;
    yPerPU_ /= f;
    zPerPU_ /= f;
    FitSurfaceBox();
    left_ = l;
    top_ = t;
}

void Map::SetYLength(double v) {
    RequirePositive("YLength", v);
    if (!IsSurface()) {
        yLength_ = v;
        yPerPU_ = (extent_.yMax - extent_.yMin) / v;
        return;
    }
    // Converted to the matching width. For xLength 4, yLength 2 and v 3, the call is
    // SetXLength(6).
    SetXLength(xLength_ * v / yLength_);
}

void Map::SetxMapPerPU(double v) {
    RequirePositive("xMapPerPU", v);
    if (!IsSurface()) {
        SetXLength((extent_.xMax - extent_.xMin) / v);
        return;
    }
    // Only the x scale of the surface changes; the box is refitted to the new shape.
    xPerPU_ = v;
    FitSurfaceBox();
}

void Map::SetyMapPerPU(double v) {
    RequirePositive("yMapPerPU", v);
    if (!IsSurface()) {
        SetYLength((extent_.yMax - extent_.yMin) / v);
        return;
    }
    yPerPU_ = v;
    FitSurfaceBox();
}

void Map::SetzMapPerPU(double v) {
    RequirePositive("zMapPerPU", v);
    zPerPU_ = v;
    if (IsSurface()) FitSurfaceBox();
}

void Map::Move(double dx, double dy) {
    left_ += dx;
    top_ += dy;
    // Scale bars keep their place relative to the map.
    for (auto& b : bars_) {
        b->left_ += dx;
        b->top_ += dy;
    }
}

Axis& Map::Axes(int i) {
    if (i < 1 || i > AxisCount())
        throw EngineError("Axes(" + std::to_string(i) + "): a " + MapTypeName(type_) +
                          " has axes 1 to " + std::to_string(AxisCount()));
    // Axes are counted from 1.
    return axes_[static_cast<std::size_t>(i - 1)];
}

const Axis& Map::Axes(int i) const {
    // Shares the range check of the non-const overload.
    return const_cast<Map*>(this)->Axes(i);
}

Overlay& Map::Overlays(int i) {
    if (i != 1)
        throw EngineError("Overlays(" + std::to_string(i) + "): the map has one overlay, number 1");
    return overlay_;
}

const Overlay& Map::Overlays(int i) const {
    return const_cast<Map*>(this)->Overlays(i);
}

std::shared_ptr<ScaleBar> Map::AddScaleBar() {
    auto bar = std::make_shared<ScaleBar>();
    // Eight cycles would span the x extent; four are shown, starting a quarter inch below the
    // map's lower left corner.
    bar->cycle_ = RoundStep(extent_.xMax - extent_.xMin, 8);
    bar->labelInc_ = bar->cycle_;
    bar->cycles_ = 4;
    bar->left_ = left_;
    bar->top_ = top_ - yLength_ - 0.25;
    bars_.push_back(bar);
    return bar;
}

void Map::RequireSurface(const char* what) const {
    if (!IsSurface())
        throw EngineError(std::string(what) + " belongs to a 3-D surface, not a " +
                          MapTypeName(type_));
}

void Map::SetLightAzimuth(double deg) {
    RequireSurface("LightAzimuth");
    RequireRange("LightAzimuth", deg, 0, 360);
    view_.lightAzimuth = deg;
}

void Map::SetLightZenith(double deg) {
    RequireSurface("LightZenith");
    RequireRange("LightZenith", deg, 0, 90);
    view_.lightZenith = deg;
}

void Map::SetViewProjection(int p) {
    RequireSurface("ViewProjection");
    if (p != kPerspective && p != kOrthographic)
        throw EngineError("ViewProjection " + std::to_string(p) +
                          " is not 1 (perspective) or 2 (orthographic)");
    view_.projection = p;
    FitSurfaceBox();
}

void Map::SetViewRotation(double deg) {
    RequireSurface("ViewRotation");
    RequireFinite("ViewRotation", deg);
    view_.rotation = std::fmod(deg, 360.0);
    FitSurfaceBox();
}

void Map::SetViewTilt(double deg) {
    RequireSurface("ViewTilt");
    RequireRange("ViewTilt", deg, 0, 90);
    view_.tilt = deg;
    FitSurfaceBox();
}

void Map::UpdateProjection() {
    // Caches the sines and cosines that Project and PageToMap use. This must run again after any
    // change to the rotation, the tilt or a scale, which FitSurfaceBox does.
    const double r = view_.rotation * kDeg, t = view_.tilt * kDeg;
    cosR_ = std::cos(r), sinR_ = std::sin(r), cosT_ = std::cos(t), sinT_ = std::sin(t);
    // The eye stands three diagonals of the surface's box away from its centre.
    const MapExtent& g = extent_;
    const double dx = (g.xMax - g.xMin) / xPerPU_, dy = (g.yMax - g.yMin) / yPerPU_;
    const double dz = (zMax_ - zMin_) / zPerPU_;
    eye_ = 3 * std::sqrt(dx * dx + dy * dy + dz * dz);
}

Projected Map::Project(double x, double y, double z) const {
    const MapExtent& g = extent_;
    // Centres the grid's box at the origin in page units.
    const double X = (x - (g.xMin + g.xMax) / 2) / xPerPU_;
    const double Y = (y - (g.yMin + g.yMax) / 2) / yPerPU_;
    const double Z = (z - (zMin_ + zMax_) / 2) / zPerPU_;
    // Turns the box about the vertical axis by the view rotation.
    const double xr = X * cosR_ - Y * sinR_;
    const double yr = X * sinR_ + Y * cosR_;
    // Tilts it: at 90 degrees the screen y is the rotated y and the depth is the height; at 0 the
    // screen y is the height.
    Projected p{xr, yr * sinT_ + Z * cosT_, Z * sinT_ - yr * cosT_};
    if (view_.projection == kPerspective) {
        // Points nearer the eye grow. With eye 30 and depth 3, f is 30 / 27, about 1.11.
        const double f = eye_ / (eye_ - p.depth);
        p.x *= f;
        p.y *= f;
    }
    p.x -= projOffX_;
    p.y -= projOffY_;
    return p;
}

void Map::FitSurfaceBox() {
    // The box's centre on the page is kept while its size changes.
    const double cx = left_ + xLength_ / 2, cy = top_ - yLength_ / 2;
    UpdateProjection();
    // Zeroed so the corners below are measured without the previous offset.
    projOffX_ = projOffY_ = 0;
    const MapExtent& g = extent_;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    // The eight corners of the grid's box bound the projection of every node.
    for (double x : {g.xMin, g.xMax})
        for (double y : {g.yMin, g.yMax})
            for (double z : {zMin_, zMax_}) {
                const Projected p = Project(x, y, z);
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
    projOffX_ = (x0 + x1) / 2;
    projOffY_ = (y0 + y1) / 2;
    // The floor keeps the box from collapsing to zero width or height.
    xLength_ = std::max(x1 - x0, 1e-6);
    yLength_ = std::max(y1 - y0, 1e-6);
    left_ = cx - xLength_ / 2;
    top_ = cy + yLength_ / 2;
}

bool Map::TopView() const {
    // Only a straight-down orthographic view maps page points to grid points one-to-one, so the
    // conversions below refuse other views.
    return view_.projection == kOrthographic && view_.tilt == 90.0;
}

std::optional<std::array<double, 2>> Map::PageToMap(double px, double py, bool withinBox) const {
    if (withinBox && !GetBox().Contains(px, py)) return std::nullopt;
    const MapExtent& g = extent_;
    if (!IsSurface())
        return std::array<double, 2>{g.xMin + (px - left_) * xPerPU_,
                                     g.yMin + (py - (top_ - yLength_)) * yPerPU_};
    if (!TopView()) return std::nullopt;
    const double sx = px - (left_ + xLength_ / 2) + projOffX_;
    const double sy = py - (top_ - yLength_ / 2) + projOffY_;
    // Undoes the rotation with its transpose; the view is orthographic, so there is no perspective
    // to undo.
    const double X = sx * cosR_ + sy * sinR_;
    const double Y = -sx * sinR_ + sy * cosR_;
    const double x = (g.xMin + g.xMax) / 2 + X * xPerPU_;
    const double y = (g.yMin + g.yMax) / 2 + Y * yPerPU_;
    // Lets points on the edge that are off by rounding still count as inside.
    const double tol = 1e-9 * std::max(g.xMax - g.xMin, g.yMax - g.yMin);
    if (withinBox &&
        (x < g.xMin - tol || x > g.xMax + tol || y < g.yMin - tol || y > g.yMax + tol))
        return std::nullopt;
    return std::array<double, 2>{x, y};
}

std::optional<std::array<double, 2>> Map::MapToPage(double x, double y) const {
    const MapExtent& g = extent_;
    if (!IsSurface())
        return std::array<double, 2>{left_ + (x - g.xMin) / xPerPU_,
                                     top_ - yLength_ + (y - g.yMin) / yPerPU_};
    if (!TopView()) return std::nullopt;
    // In a top view the height moves a point only in depth, so the mid height serves for every
    // point.
    const Projected p = Project(x, y, (zMin_ + zMax_) / 2);
    return std::array<double, 2>{left_ + xLength_ / 2 + p.x, top_ - yLength_ / 2 + p.y};
}

// ---------------------------------------------------------------- the page

std::vector<std::shared_ptr<Map>> Page::Maps() const {
    std::vector<std::shared_ptr<Map>> out;
    for (const auto& s : shapes_)
        if (s->Kind() == ShapeKind::Map) out.push_back(std::static_pointer_cast<Map>(s));
    return out;
}

std::shared_ptr<Map> Page::AddMap(MapType type, std::shared_ptr<const Grid> grid,
                                  const std::string& path, const Placement& where) {
    // If the constructor throws, nothing is added to the page.
    auto m = std::make_shared<Map>(type, std::move(grid), path, where);
    shapes_.push_back(m);
    return m;
}

std::shared_ptr<Map> Page::AddMapOfFile(MapType type, const std::string& path,
                                        const Placement& where) {
    if (path.empty()) throw EngineError("no grid file was named for the map");
    // Stamped before the read and compared after it, so a file changed during the read gets no
    // source and its nodes are never released.
    const auto stamp = StampOf(path);
    auto grid = std::make_shared<const Grid>(ReadGridFile(path));
    auto m = AddMap(type, std::move(grid), path, where);
    // Read from the file as it stood before the read (and still stands after it): the
    // map may read it again there.
    if (stamp && StampOf(path) == stamp) m->SetSource(*stamp);
    return m;
}

std::shared_ptr<Text> Page::AddText(double x, double y, const std::string& text) {
    RequireFinite("X", x);
    RequireFinite("Y", y);
    auto t = std::make_shared<Text>(x, y, text, font_);
    shapes_.push_back(t);
    return t;
}

std::shared_ptr<Shape> Page::FindByName(const std::string& name) const {
    // Newest first, so the latest shape of a name wins. The match ignores case, and unnamed shapes
    // never match.
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it)
        if (!(*it)->Name().empty() && EqualsNoCase((*it)->Name(), name)) return *it;
    return nullptr;
}

void Page::Select(const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<Shape>> chosen;
    for (const auto& n : names) {
        auto s = FindByName(n);
        // A missing name throws before the selection is replaced, so the old selection stays.
        if (!s) throw EngineError("there is no object named \"" + n + "\" in the plot");
        // A name given twice, or two names of the same shape, select it once.
        if (std::find(chosen.begin(), chosen.end(), s) == chosen.end()) chosen.push_back(s);
    }
    selection_ = std::move(chosen);
}

void Page::TransformSel(double dx, double dy) {
    // Both offsets are checked before any shape moves.
    RequireFinite("the x offset", dx);
    RequireFinite("the y offset", dy);
    for (auto& s : selection_)
        s->Move(dx, dy);
}

std::optional<MapHit> Page::MapAt(double px, double py) const {
    // The newest map that turns the point into grid coordinates is the one hit.
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
        if ((*it)->Kind() != ShapeKind::Map) continue;
        auto m = std::static_pointer_cast<Map>(*it);
        if (auto xy = m->PageToMap(px, py)) return MapHit{m, (*xy)[0], (*xy)[1]};
    }
    return std::nullopt;
}

bool Page::Remove(const std::shared_ptr<Shape>& shape) {
    const auto it = std::find(shapes_.begin(), shapes_.end(), shape);
    if (it == shapes_.end()) return false;
    shapes_.erase(it);
    // A removed shape also leaves the selection.
    selection_.erase(std::remove(selection_.begin(), selection_.end(), shape), selection_.end());
    return true;
}

void Page::ReleaseNodes() {
    for (const auto& m : Maps())
        m->ReleaseNodes();
}

Box Page::Extent() const {
    // Starts from the sheet and only grows, so the extent always contains the sheet.
    Box sheet = sheet_;
    double l = sheet.left, r = sheet.Right(), t = sheet.top, b = sheet.Bottom();
    auto take = [&](double x0, double y0, double x1, double y1) {
        l = std::min(l, x0);
        r = std::max(r, x1);
        b = std::min(b, y0);
        t = std::max(t, y1);
    };
    for (const auto& s : shapes_) {
        if (s->Kind() == ShapeKind::Text) {
            const auto& tx = static_cast<const Text&>(*s);
            // Estimates a text's size: 0.6 of its height per character on each side of the anchor,
            // and twice its height above and below.
            const double h = tx.GetFont().height, w = 0.6 * h * tx.Content().size();
            take(tx.X() - w, tx.Y() - 2 * h, tx.X() + w, tx.Y() + 2 * h);
            continue;
        }
        const auto& m = static_cast<const Map&>(*s);
        const Box bx = m.GetBox();
        const double scale = m.Layer().ShowColorScale() ? 1.2 : 0.0;
        // Leaves room for axis labels: 0.8 to the left, 0.5 below and 0.3 right and above, plus
        // 1.2 more on the right when a colour scale is shown.
        take(bx.left - 0.8, bx.Bottom() - 0.5, bx.Right() + 0.3 + scale, bx.top + 0.3);
        for (const auto& bar : m.ScaleBars())
            take(bar->Left() - 0.3, bar->Top() - 0.45,
                 bar->Left() + bar->NumCycles() * bar->CycleSpacing() / m.xMapPerPU() + 0.3,
                 bar->Top());
    }
    // Returned as {left, top, width, height}, as SheetBox builds its box.
    return {l, t, r - l, t - b};
}

}  // namespace orv::engine::plot
