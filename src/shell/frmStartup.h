#pragma once
#include <QMainWindow>

namespace orv {

// The main window "The Orvelin".
class frmStartup : public QMainWindow {
    Q_OBJECT
public:
    explicit frmStartup(QWidget* parent = nullptr);
};

}  // namespace orv
