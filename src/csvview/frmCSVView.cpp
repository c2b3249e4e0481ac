#include "csvview/frmCSVView.h"

namespace orv {

frmCSVView::frmCSVView(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCSVView");
    setWindowTitle("CSV Viewer");
}

}  // namespace orv
