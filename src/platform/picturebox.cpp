/*
 * A canvas widget holding an RGB32 image that can be cleared, plotted pixel by pixel, read back
 * and replaced. When stretch is on, paintEvent scales the image to the widget with StretchNearest,
 * and mouseMoveEvent maps the pointer back through ImagePixelAt using the same integer mapping, so
 * MouseMove reports the image pixel under the pointer.
 */
#include "platform/picturebox.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>


namespace orv {

QImage StretchNearest(const QImage& src, int w, int h) {
    if (w <= 0 || h <= 0) return {};
    QImage out(w, h, QImage::Format_RGB32);
    if (src.isNull()) {
        out.fill(Qt::white);
        return out;
    }
    const QImage s = src.convertToFormat(QImage::Format_RGB32);
    const qint64 sw = s.width(), sh = s.height();
    for (int y = 0; y < h; ++y) {
        // Nearest-neighbour sampling: destination x reads source x*sw/w. For a source 4 wide
        // stretched to 8, x 0 to 7 reads 0,0,1,1,2,2,3,3. The 64-bit products do not overflow.
        const auto* in = reinterpret_cast<const QRgb*>(s.constScanLine(int(y * sh / h)));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = in[x * sw / w];
    }
    return out;
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
}

void PictureBox::Cls(int w, int h, QRgb fill) {
    // Negative sizes become 0, which gives an empty canvas.
    image_ = QImage(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    image_.fill(fill);
    updateGeometry();
    update();
}

void PictureBox::PSet(int x, int y, QRgb colour) {
    if (!image_.valid(x, y)) return;
    // The alpha is forced to opaque whatever `colour` carries.
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = 0xff000000u | colour;
    update();
}

QRgb PictureBox::Point(int x, int y) const {
    if (!image_.valid(x, y)) return kNoPixel;
    return reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
}

// An empty canvas takes the picture's own size; otherwise the picture is resampled to the canvas's
// existing size.
void PictureBox::PaintPicture(const QImage& src) {
    if (image_.isNull()) {
        SetImage(src);
        return;
    }
    image_ = StretchNearest(src, image_.width(), image_.height());
    update();
}

void PictureBox::SetImage(const QImage& img) {
    image_ = img.convertToFormat(QImage::Format_RGB32);
    updateGeometry();
    update();
}

void PictureBox::SetStretch(bool on) {
    stretch_ = on;
    update();
}

QPoint PictureBox::ImagePixelAt(const QPoint& pos) const {
    if (image_.isNull()) return {-1, -1};
    const int iw = image_.width(), ih = image_.height();
    int x = pos.x(), y = pos.y();
    if (stretch_ && width() > 0 && height() > 0) {
        // Inverse of the stretch: widget pixel x shows image pixel floor(x * iw / width).
        x = int(std::floor(double(x) * iw / width()));
        y = int(std::floor(double(y) * ih / height()));
    }
    // Positions outside the widget clamp to the edge pixels. With no image the result is (-1,-1),
    // which mouseMoveEvent uses to skip the signal.
    return {std::clamp(x, 0, iw - 1), std::clamp(y, 0, ih - 1)};
}

QSize PictureBox::sizeHint() const {
    return image_.isNull() ? QSize(100, 100) : image_.size();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (image_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (stretch_)  // the same pixel mapping as the mouse readout uses
        p.drawImage(QPoint(0, 0), StretchNearest(image_, width(), height()));
    else
        p.drawImage(QPoint(0, 0), image_);
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    // The position is floored rather than rounded, so a pointer at 7.9 still lies in widget pixel
    // 7.
    const QPoint px = ImagePixelAt(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
    if (px.x() >= 0) emit MouseMove(px.x(), px.y());
    QWidget::mouseMoveEvent(e);
}

}  // namespace orv
