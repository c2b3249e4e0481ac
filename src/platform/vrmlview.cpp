/*
 * Draws a parsed VRML scene as a software-rendered image in a Qt widget. Render centres the
 * scene's bounding sphere, turns each point by yaw then pitch into an orthographic view,
 * Lambert-shades each triangle and fills it through FillTriangle against a per-pixel depth buffer.
 * LoadFile fills the shared VrmlScene, while SetView, the mouse and the wheel change yaw, pitch
 * and zoom, and every change asks for a repaint.
 */
#include "platform/vrmlview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/vrmlscene.h"

namespace orv {
namespace {

struct ScreenPoint {
    float x, y, z;  // pixels, depth (larger is nearer)
};

// Twice the signed area of triangle a, b, p; its sign tells which side of the line a→b the point
// lies on.
inline float Edge(const ScreenPoint& a, const ScreenPoint& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Fills one triangle into `img` with a depth test, colours interpolated between the
// corners and scaled by `shade`. Pixels are sampled at their centres, edges included,
// so neighbouring triangles leave no gaps.
void FillTriangle(QImage& img, std::vector<float>& depth, const ScreenPoint (&v)[3],
                  const std::array<QRgb, 3>& col, float shade) {
    // Dividing each edge value by the whole area gives barycentric weights that are positive
    // inside for either winding, since the signs cancel; a zero-area or non-finite triangle is
    // skipped.
    const float area = Edge(v[0], v[1], v[2].x, v[2].y);
    if (area == 0 || !std::isfinite(area)) return;
    const int w = img.width(), h = img.height();
    // The bounding box is clipped to the image, so a triangle wholly off screen ends with x0 > x1
    // or y0 > y1.
    const int x0 = std::max(0, int(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
    const int x1 = std::min(w - 1, int(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
    const int y0 = std::max(0, int(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
    const int y1 = std::min(h - 1, int(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
    if (x0 > x1 || y0 > y1) return;
    const float inv = 1.0f / area;
    float cr[3], cg[3], cb[3];
    for (int i = 0; i < 3; ++i) {
        // Corner colours are scaled once here, and mix then rounds and clamps each interpolated
        // channel to 0..255.
        cr[i] = qRed(col[size_t(i)]) * shade;
        cg[i] = qGreen(col[size_t(i)]) * shade;
        cb[i] = qBlue(col[size_t(i)]) * shade;
    }
    for (int y = y0; y <= y1; ++y) {
        const float py = y + 0.5f;
        // Format_RGB32 stores one QRgb per pixel, so a scan line can be written as an array of
        // them.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The depth buffer is row-major, w floats a row, so it must hold w*h entries.
        float* zline = depth.data() + size_t(y) * size_t(w);
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f;
            const float b0 = Edge(v[1], v[2], px, py) * inv;
            const float b1 = Edge(v[2], v[0], px, py) * inv;
            const float b2 = 1.0f - b0 - b1;
            // b2 comes from subtraction, so a tiny negative rounding error still counts as inside.
            if (b0 < 0 || b1 < 0 || b2 < -1e-6f) continue;
            const float z = b0 * v[0].z + b1 * v[1].z + b2 * v[2].z;
            // Depth starts at minus infinity and larger z is nearer; with the strict test the
            // triangle drawn first keeps a tie.
            if (z <= zline[x]) continue;
            zline[x] = z;
            auto mix = [&](const float(&c)[3]) {
                return std::clamp(int(b0 * c[0] + b1 * c[1] + b2 * c[2] + 0.5f), 0, 255);
            };
            line[x] = qRgb(mix(cr), mix(cg), mix(cb));
        }
    }
}

}  // namespace

VrmlViewer::VrmlViewer(QWidget* parent) : QWidget(parent), scene_(std::make_unique<VrmlScene>()) {
    setMinimumSize(60, 60);
    // Render fills every pixel with the background first, so Qt need not erase the widget before
    // painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VrmlViewer::~VrmlViewer() = default;

bool VrmlViewer::LoadFile(const QString& path) {
    file_ = path;
    const bool ok = ReadVrmlFile(path, *scene_, &error_);
    // Only the zoom goes back to 1; yaw and pitch stay as they were.
    Fit();
    return ok;
}

void VrmlViewer::Clear() {
    scene_->clear();
    file_.clear();
    error_.clear();
    update();
}

void VrmlViewer::Fit() {
    zoom_ = 1;
    update();
}

int VrmlViewer::TriangleCount() const {
    return int(scene_->triangles.size());
}

void VrmlViewer::SetView(double yaw, double pitch, double zoom) {
    yaw_ = yaw;
    pitch_ = std::clamp(pitch, -std::numbers::pi / 2, std::numbers::pi / 2);
    zoom_ = std::clamp(zoom, 0.02, 100.0);
    update();
}

QImage VrmlViewer::Render(int w, int h) const {
    if (w <= 0 || h <= 0) return {};
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kBackground);
    const VrmlScene& s = *scene_;
    if (s.empty()) return img;

    // An orthographic view of the scene's bounding sphere: the whole scene stays in
    // the frame at zoom 1 whichever way it is turned.
    const QVector3D centre = (s.min + s.max) / 2;
    float radius = (s.max - s.min).length() / 2;
    // Catches both zero and NaN, as for a scene whose points all coincide.
    if (!(radius > 0)) radius = 1;
    // For a 400×300 view, radius 2 and zoom 1: 0.95*300/4 = 71.25 pixels a unit, so the 4-unit
    // sphere spans 285 of the 300 pixels.
    const float scale = float(zoom_) * 0.95f * float(std::min(w, h)) / (2 * radius);
    const float cy = float(std::cos(yaw_)), sy = float(std::sin(yaw_));
    const float cp = float(std::cos(pitch_)), sp = float(std::sin(pitch_));

    std::vector<ScreenPoint> scr(s.points.size());
    std::vector<QVector3D> view(s.points.size());
    for (size_t i = 0; i < s.points.size(); ++i) {
        const QVector3D p = s.points[i] - centre;
        // Turn about y (yaw), then tilt about x (pitch).
        const float x1 = cy * p.x() + sy * p.z();
        const float z1 = -sy * p.x() + cy * p.z();
        const float y2 = cp * p.y() - sp * z1;
        const float z2 = sp * p.y() + cp * z1;
        view[i] = QVector3D(x1, y2, z2);
        // Screen y grows downwards, so the view's y is subtracted.
        scr[i] = {w / 2.0f + scale * x1, h / 2.0f - scale * y2, z2};
    }

    // Lambert shading, lit from the upper left in front of the viewer; both sides of
    // a surface are lit alike.
    const QVector3D light = QVector3D(-0.35f, 0.55f, 0.75f).normalized();
    std::vector<float> depth(size_t(w) * size_t(h), -std::numeric_limits<float>::infinity());
    for (size_t t = 0; t < s.triangles.size(); ++t) {
        const auto& tri = s.triangles[t];
        const QVector3D n = QVector3D::crossProduct(view[size_t(tri[1])] - view[size_t(tri[0])],
                                                    view[size_t(tri[2])] - view[size_t(tri[0])]);
        const float len = n.length();
        const float lambert = len > 0 ? std::abs(QVector3D::dotProduct(n / len, light)) : 0;
        // Shade runs from 0.25 for a surface seen edge-on to the light up to 1 when facing it.
        const float shade = 0.25f + 0.75f * lambert;
        const ScreenPoint v[3] = {scr[size_t(tri[0])], scr[size_t(tri[1])], scr[size_t(tri[2])]};
        FillTriangle(img, depth, v, s.colours[t], shade);
    }
    return img;
}

void VrmlViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), Render(width(), height()));
}

void VrmlViewer::mousePressEvent(QMouseEvent* e) {
    // Keeps the press position so the first drag move turns by its distance from here.
    last_ = e->position().toPoint();
    QWidget::mousePressEvent(e);
}

void VrmlViewer::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) {
        const QPoint at = e->position().toPoint();
        const QPoint d = at - last_;
        last_ = at;
        // 100 pixels of drag turn the view by 1 radian; SetView holds pitch within ±π/2.
        SetView(yaw_ + d.x() * 0.01, pitch_ + d.y() * 0.01, zoom_);
    }
    QWidget::mouseMoveEvent(e);
}

void VrmlViewer::wheelEvent(QWheelEvent* e) {
    // One wheel notch is 120 units, so each notch multiplies zoom by 1.2, within SetView's 0.02 to
    // 100.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps != 0) SetView(yaw_, pitch_, zoom_ * std::pow(1.2, steps));
    e->accept();
}

}  // namespace orv
