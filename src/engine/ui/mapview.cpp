#include "engine/ui/mapview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace orv::engine {

namespace {
// One wheel notch (120 units) zooms by this factor.
constexpr double kZoomPerNotch = 1.25;
// The zoom stays between a whole sheet in a few pixels and a node in a screenful.
constexpr double kMinPixelsPerUnit = 0.5;
constexpr double kMaxPixelsPerUnit = 1e6;
}  // namespace

MapView::MapView(std::shared_ptr<PlotDocument> doc, QWidget* parent)
    : QWidget(parent), doc_(std::move(doc)) {
    setObjectName("mapView");
    setMouseTracking(true);
    setMinimumSize(200, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FitPage();
}

void MapView::FitPage() {
    followSize_ = true;
    const QSize sz = size().isEmpty() ? QSize(600, 500) : size();
    view_ = plot::PageView::Fit(doc_->Page().Extent(), sz);
    stale_ = true;
    update();
}

void MapView::ZoomAt(QPointF pixel, double factor) {
    const double ppu =
        std::clamp(view_.pixelsPerUnit * factor, kMinPixelsPerUnit, kMaxPixelsPerUnit);
    const auto at = view_.ToPage(pixel);
    view_.pixelsPerUnit = ppu;
    // The same page point under the same pixel.
    view_.left = at[0] - pixel.x() / ppu;
    view_.top = at[1] + pixel.y() / ppu;
    followSize_ = false;
    stale_ = true;
    update();
}

void MapView::PanBy(QPointF pixels) {
    view_.left -= pixels.x() / view_.pixelsPerUnit;
    view_.top += pixels.y() / view_.pixelsPerUnit;
    followSize_ = false;
    stale_ = true;
    update();
}

std::optional<plot::MapHit> MapView::HitAt(QPointF pixel) const {
    const auto p = view_.ToPage(pixel);
    return doc_->Page().MapAt(p[0], p[1]);
}

double MapView::PixelSize(const plot::Map& map) const {
    return std::max(std::abs(map.xMapPerPU()), std::abs(map.yMapPerPU())) / view_.pixelsPerUnit;
}

void MapView::SetDigitising(bool on) {
    digitising_ = on;
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

void MapView::PageChanged() {
    if (followSize_) {
        FitPage();
        return;
    }
    stale_ = true;
    update();
}

void MapView::paintEvent(QPaintEvent*) {
    // The page is drawn again only when it or the view changed; moving the pointer and
    // covering the window repaint from the image.
    if (stale_ || rendered_.size() != size()) {
        rendered_ = plot::RenderPageImage(doc_->Page(), view_, size());
        stale_ = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, rendered_);
}

void MapView::resizeEvent(QResizeEvent* ev) {
    QWidget::resizeEvent(ev);
    if (followSize_) {
        FitPage();
        return;
    }
    stale_ = true;
}

void MapView::wheelEvent(QWheelEvent* ev) {
    const double notches = ev->angleDelta().y() / 120.0;
    if (notches == 0) return;
    ZoomAt(ev->position(), std::pow(kZoomPerNotch, notches));
    ev->accept();
}

void MapView::mousePressEvent(QMouseEvent* ev) {
    if (ev->button() == Qt::LeftButton && digitising_) {
        if (const auto hit = HitAt(ev->position())) emit MapClicked(*hit, PixelSize(*hit->map));
        ev->accept();
        return;
    }
    if (ev->button() == Qt::MiddleButton || ev->button() == Qt::LeftButton) {
        dragFrom_ = ev->position();
        setCursor(Qt::ClosedHandCursor);
        ev->accept();
        return;
    }
    QWidget::mousePressEvent(ev);
}

void MapView::mouseMoveEvent(QMouseEvent* ev) {
    if (dragFrom_) {
        PanBy(ev->position() - *dragFrom_);
        dragFrom_ = ev->position();
    }
    const auto hit = HitAt(ev->position());
    emit Hovered(hit, hit ? PixelSize(*hit->map) : 0.0);
}

void MapView::mouseReleaseEvent(QMouseEvent* ev) {
    if (dragFrom_) {
        dragFrom_.reset();
        SetDigitising(digitising_);  // its cursor back
        ev->accept();
        return;
    }
    QWidget::mouseReleaseEvent(ev);
}

void MapView::leaveEvent(QEvent* ev) {
    emit Hovered(std::nullopt, 0.0);
    QWidget::leaveEvent(ev);
}

}  // namespace orv::engine
