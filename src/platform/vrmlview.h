#pragma once
// The VRML viewer control: loads the VRML 2.0 files this program writes
// (ElevationGrid, IndexedFaceSet with per-vertex or per-face colours) and shows them
// shaded, turned with the mouse, zoomed with the wheel; Fit() frames the scene.
#include <QString>
#include <QWidget>
#include <memory>

namespace orv {

struct VrmlScene;  // triangles with colours, parsed from the file

class VrmlViewer : public QWidget {
    Q_OBJECT
  public:
    explicit VrmlViewer(QWidget* parent = nullptr);
    ~VrmlViewer() override;
    // Loads and shows the file; false (and an empty scene) when it cannot be read.
    // The view keeps its turn and is fitted to the new scene.
    bool LoadFile(const QString& path);
    // Shows nothing, as before any load.
    void Clear();
    // Why the last load failed (empty after a good load).
    QString LoadError() const { return error_; }
    QString FileName() const { return file_; }
    // Frames the whole scene in the view (zoom back to 1 around its centre).
    void Fit();
    int TriangleCount() const;
    // Renders the current view into an image (used by paintEvent and by tests).
    QImage Render(int w, int h) const;

    // The view: turn about the vertical axis, tilt towards the viewer (radians) and zoom.
    void SetView(double yaw, double pitch, double zoom = 1);
    double Yaw() const { return yaw_; }
    double Pitch() const { return pitch_; }
    double Zoom() const { return zoom_; }
    static constexpr QRgb kBackground = 0xffffffffu;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

  private:
    std::unique_ptr<VrmlScene> scene_;
    // Seen from the front and a little above: the usual first look at a tooth.
    double yaw_ = -0.5, pitch_ = 0.6, zoom_ = 1;
    QPoint last_;
    QString error_, file_;
};

}  // namespace orv
