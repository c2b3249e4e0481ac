#pragma once
// A picture box: an image of its own drawn pixel by pixel, stretched copies of
// another box's image, and saving as BMP. Coordinates are image pixels.
#include <QImage>
#include <QWidget>

namespace orv {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    // Makes the image `w` x `h` pixels, filled with `fill`.
    void Cls(int w, int h, QRgb fill = qRgb(255, 255, 255));
    void PSet(int x, int y, QRgb colour);
    QRgb Point(int x, int y) const;
    // Draws `src` scaled to this box's whole image (nearest pixel, no smoothing).
    void PaintPicture(const QImage& src);
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& img);
    // Saves the image as a Windows bitmap; throws UserError naming the file on failure.
    void SavePicture(const QString& path) const;
    // The image is shown stretched to the widget (true) or at its own size (false).
    void SetStretch(bool on);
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

}  // namespace orv
