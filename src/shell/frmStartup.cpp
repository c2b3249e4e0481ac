/*
 * Main window with only its object name and title set.
 */
#include "shell/frmStartup.h"

namespace orv {

frmStartup::frmStartup(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmStartup");
    setWindowTitle("The Orvelin");
}

}  // namespace orv
