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
    bool LoadFile(const QString& path);
    void Fit();
    int TriangleCount() const;
    // Renders the current view into an image (used by paintEvent and by tests).
    QImage Render(int w, int h) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    std::unique_ptr<VrmlScene> scene_;
    double yaw_ = 0, pitch_ = 0, zoom_ = 1;
    QPoint last_;
};

}  // namespace orv
