#pragma once
// A picture box: an image of its own drawn pixel by pixel, and stretched copies of
// another box's image. Coordinates are image pixels. (What a window saves of a picture is
// a result, written by the run that makes it.)
#include <QImage>
#include <QWidget>

namespace orv {

class PictureBox : public QWidget {
    Q_OBJECT
  public:
    // What Point() gives outside the image: no image pixel has alpha 0.
    static constexpr QRgb kNoPixel = 0;

    explicit PictureBox(QWidget* parent = nullptr);
    // Makes the image `w` x `h` pixels, filled with `fill`.
    void Cls(int w, int h, QRgb fill = qRgb(255, 255, 255));
    // Sets one pixel; a pixel outside the image is ignored.
    void PSet(int x, int y, QRgb colour);
    // The pixel's colour, or kNoPixel outside the image.
    QRgb Point(int x, int y) const;
    // Draws `src` scaled to this box's whole image (nearest pixel, no smoothing).
    // A box without an image takes `src` at its own size.
    void PaintPicture(const QImage& src);
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& img);
    // The image is shown stretched to the widget (true) or at its own size (false).
    void SetStretch(bool on);
    // The image pixel under a point of the widget, clamped to the image
    // (the last column or row beyond it). (-1, -1) when there is no image.
    QPoint ImagePixelAt(const QPoint& widgetPos) const;
    QSize sizeHint() const override;

  signals:
    // Mouse over the box, in image pixel coordinates.
    void MouseMove(int imageX, int imageY);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

  private:
    QImage image_;
    bool stretch_ = true;
};

// `src` scaled to `w` x `h` by taking for each target pixel the source pixel
// floor(x * sw / w), floor(y * sh / h): every source pixel becomes a block.
QImage StretchNearest(const QImage& src, int w, int h);

}  // namespace orv
