#pragma once
#include <QWidget>

namespace orv {

// The CSV viewer: reads a point list, grids it and runs the surface-texture analyses.
class frmCSVView : public QWidget {
    Q_OBJECT
public:
    explicit frmCSVView(QWidget* parent = nullptr);
};

}  // namespace orv
