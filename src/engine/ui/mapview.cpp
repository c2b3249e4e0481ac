/*
 * Shows a plot document's page as a cached image under a view that can be zoomed and panned, and
 * turns pointer events into map hits. Each change to the view sets stale_ and asks for a repaint.
 * paintEvent renders the page again only when stale_ is set or the image no longer matches the
 * widget's size, and then draws the digitised marks over it. While followSize_ holds, resizes and
 * page changes fit the page, or fitBox_, again; zooming or panning clears it. HitAt resolves a
 * pixel through the target map when one is set, or else through the page's own lookup, and the
 * mouse handlers send its result out as signals.
 */
#include "engine/ui/mapview.h"

#include <QFontMetricsF>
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

// FitPage runs here before the widget has a size, so it fits into the 600 by 500 fallback; because
// followSize_ stays true, the first resize fits again at the real size.
MapView::MapView(std::shared_ptr<PlotDocument> doc, QWidget* parent)
    : QWidget(parent), doc_(std::move(doc)) {
    setObjectName("mapView");
    setMouseTracking(true);
    setMinimumSize(200, 200);
    // paintEvent always covers the whole widget with an image rendered at the widget's size, so Qt
    // does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FitPage();
}

void MapView::FitPage() {
    followSize_ = true;
    // Cleared so that later refits, on resize or page change, fit the whole page and not a box
    // fitted earlier.
    fitBox_.reset();
    // An empty size means the widget has not been laid out yet.
    const QSize sz = size().isEmpty() ? QSize(600, 500) : size();
    view_ = plot::PageView::Fit(doc_->Page().Extent(), sz);
    stale_ = true;
    update();
}

void MapView::FitBox(const plot::Box& box) {
    followSize_ = true;
    fitBox_ = box;
    const QSize sz = size().isEmpty() ? QSize(600, 500) : size();
    view_ = plot::PageView::Fit(box, sz);
    stale_ = true;
    update();
}

// Worked example: with ppu 2, left 0 and top 100, pixel (40, 20) is page point (20, 90). Zooming
// by 2 gives ppu 4, left 20 - 40/4 = 10 and top 90 + 20/4 = 95. Pixel (40, 20) then maps back to
// (10 + 10, 95 - 5), the same point.
void MapView::ZoomAt(QPointF pixel, double factor) {
    // At either limit the clamped scale applies less than `factor`, so further wheel notches stop
    // zooming while the pointed-at point still stays under the pointer.
    const double ppu =
        std::clamp(view_.pixelsPerUnit * factor, kMinPixelsPerUnit, kMaxPixelsPerUnit);
    const auto at = view_.ToPage(pixel);
    view_.pixelsPerUnit = ppu;
    // The same page point under the same pixel.
    view_.left = at[0] - pixel.x() / ppu;
    view_.top = at[1] + pixel.y() / ppu;
    // From now on a resize keeps the scale and the corner and shows more or less of the page,
    // instead of fitting again.
    followSize_ = false;
    stale_ = true;
    update();
}

void MapView::PanBy(QPointF pixels) {
    // The pixel offset divided by the scale gives page units. Page y runs opposite to pixel y, so
    // the signs differ: a drag of 10 pixels right and down at ppu 2 gives left - 5 and top + 5,
    // and the page follows the pointer.
    view_.left -= pixels.x() / view_.pixelsPerUnit;
    view_.top += pixels.y() / view_.pixelsPerUnit;
    followSize_ = false;
    stale_ = true;
    update();
}

// With a target set, the target's own PageToMap decides every position on a page that holds it,
// even over another map. Otherwise the page's MapAt picks the map under the point.
std::optional<plot::MapHit> MapView::HitAt(QPointF pixel) const {
    const auto p = view_.ToPage(pixel);
    if (target_) {
        // Returns no hit on a page without the target; mousePressEvent turns that into
        // ClickRefused.
        if (!Holds(target_.get())) return std::nullopt;
        const auto xy = target_->PageToMap(p[0], p[1], false);
        if (!xy) return std::nullopt;
        // The hit names the page's own (non-const) map object.
        for (const auto& m : doc_->Page().Maps())
            if (m.get() == target_.get()) return plot::MapHit{m, (*xy)[0], (*xy)[1]};
        return std::nullopt;
    }
    return doc_->Page().MapAt(p[0], p[1]);
}

// Compares identity, not contents, against the page's maps; a null map is never held.
bool MapView::Holds(const plot::Map* map) const {
    if (!map) return false;
    for (const auto& m : doc_->Page().Maps())
        if (m.get() == map) return true;
    return false;
}

void MapView::SetTarget(std::shared_ptr<const plot::Map> map) {
    target_ = std::move(map);
}

bool MapView::ShowsTarget() const {
    return Holds(target_.get());
}

// Only the overlay changes, so stale_ stays as it is and the next paint reuses the page image.
void MapView::SetMarks(std::shared_ptr<const plot::Map> map, DigitGroups groups) {
    marksMap_ = std::move(map);
    marks_ = std::move(groups);
    update();
}

// Uses the same filter as DrawMarks, so the marks listed are exactly the dots drawn. Marks whose
// MapToPage gives nothing are skipped, and all groups follow one another in a single list.
std::vector<MapView::ShownMark> MapView::ShownMarks() const {
    std::vector<ShownMark> out;
    if (!Holds(marksMap_.get())) return out;
    for (const auto& group : marks_)
        for (const auto& mk : group)
            if (const auto page = marksMap_->MapToPage(mk.x, mk.y))
                out.push_back({mk.number, view_.ToPixel((*page)[0], (*page)[1])});
    return out;
}

void MapView::DrawMarks(QPainter& p) const {
    if (!Holds(marksMap_.get())) return;
    // The save and restore keep the pen, brush, font and antialiasing set here from reaching any
    // later painting with `p`.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(220, 20, 60);  // crimson: apart from the grey relief and the ramp
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    const QFontMetricsF fm(font);
    for (const auto& group : marks_) {
        // px and numbers grow together, so label k always belongs to dot k even when some marks
        // are skipped.
        std::vector<QPointF> px;
        std::vector<int> numbers;
        for (const auto& mk : group)
            if (const auto page = marksMap_->MapToPage(mk.x, mk.y)) {
                px.push_back(view_.ToPixel((*page)[0], (*page)[1]));
                numbers.push_back(mk.number);
            }
        // The line first, a white edge under it, so that it shows on dark and light.
        if (px.size() > 1) {
            p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(px.data(), static_cast<int>(px.size()));
            p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(px.data(), static_cast<int>(px.size()));
        }
        for (std::size_t k = 0; k < px.size(); ++k) {
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(ink);
            p.drawEllipse(px[k], 4.5, 4.5);
            const QString label = QString::number(numbers[k]);
            // The box is widened by 2 pixels on each side. Its bottom-left corner sits 6 pixels
            // right of the point and 4 pixels above it, clear of the 4.5-pixel dot.
            QRectF box = fm.boundingRect(label).adjusted(-2, 0, 2, 0);
            box.moveBottomLeft(px[k] + QPointF(6, -4));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 210));
            p.drawRoundedRect(box, 2, 2);
            p.setPen(ink);
            p.drawText(box, Qt::AlignCenter, label);
        }
    }
    p.restore();
}

// Map units per page unit divided by pixels per page unit gives map units per pixel. For example,
// xMapPerPU 0.5, yMapPerPU -2 and ppu 4 give 2 / 4 = 0.5. The abs lets a reversed axis count by
// its size.
double MapView::PixelSize(const plot::Map& map) const {
    return std::max(std::abs(map.xMapPerPU()), std::abs(map.yMapPerPU())) / view_.pixelsPerUnit;
}

// mouseReleaseEvent calls this with the current value only to put the cursor back after a drag.
void MapView::SetDigitising(bool on) {
    digitising_ = on;
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

void MapView::PageChanged() {
    if (followSize_) {
        // Fitting again sets stale_ and calls update itself, so nothing else is needed in this
        // branch.
        fitBox_ ? FitBox(*fitBox_) : FitPage();
        return;
    }
    stale_ = true;
    update();
}

void MapView::paintEvent(QPaintEvent*) {
    // The page is drawn again only when it or the view changed; moving the pointer and
    // covering the window repaint from the image.
    if (stale_ || rendered_.size() != size()) {
        // Rendered for the current view at the widget's full size, which is what lets the next
        // paint skip this step while neither changes.
        rendered_ = plot::RenderPageImage(doc_->Page(), view_, size());
        stale_ = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, rendered_);
    DrawMarks(p);
}

void MapView::resizeEvent(QResizeEvent* ev) {
    QWidget::resizeEvent(ev);
    if (followSize_) {
        fitBox_ ? FitBox(*fitBox_) : FitPage();
        return;
    }
    // The view keeps its scale and corner. The paint that follows the resize also sees the size
    // mismatch and renders again.
    stale_ = true;
}

void MapView::hideEvent(QHideEvent* ev) {
    // A page not shown keeps no picture of itself, as its maps keep no grid: it is drawn
    // again when shown.
    rendered_ = QImage();
    QWidget::hideEvent(ev);
}

void MapView::wheelEvent(QWheelEvent* ev) {
    // angleDelta counts 120 units per notch, so one notch up zooms by 1.25 and one notch down by
    // 0.8. Smaller steps, as from a touchpad, give fractional powers.
    const double notches = ev->angleDelta().y() / 120.0;
    // A purely horizontal scroll leaves the event unaccepted, so Qt can pass it on.
    if (notches == 0) return;
    ZoomAt(ev->position(), std::pow(kZoomPerNotch, notches));
    ev->accept();
}

void MapView::mousePressEvent(QMouseEvent* ev) {
    // While digitising, a left click never starts a drag. It reports a hit, refuses a click on a
    // page without the target, or, with no target, ignores a click outside every map.
    if (ev->button() == Qt::LeftButton && digitising_) {
        if (const auto hit = HitAt(ev->position()))
            emit MapClicked(*hit, PixelSize(*hit->map));
        else if (target_ && !ShowsTarget())
            emit ClickRefused();
        ev->accept();
        return;
    }
    // The middle button always pans. The left button pans only when not digitising, because the
    // branch above takes it otherwise.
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
        // dragFrom_ is moved to each new position, so each move pans by the step since the last
        // event, not since the press.
        PanBy(ev->position() - *dragFrom_);
        dragFrom_ = ev->position();
    }
    const auto hit = HitAt(ev->position());
    // Reports on every move, dragging or not; mouse tracking set in the constructor delivers moves
    // without a pressed button. The pixel size is 0 when there is no hit.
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
    // Clears whatever the receivers show for the last position once the pointer leaves the widget.
    emit Hovered(std::nullopt, 0.0);
    QWidget::leaveEvent(ev);
}

}  // namespace orv::engine
