#pragma once
// "Enamel Outlines": enamel outlines sliced from a topography grid, turned into the
// frame of the facet plane and the occlusal vector, and written as outline files.
#include <QWidget>

#include "platform/filelists.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv {

class FilePicker;

class frmEnamOut : public QWidget {
    Q_OBJECT
  public:
    explicit frmEnamOut(QWidget* parent = nullptr);

    void Form_Load();
    void cmdExit_Click();

    QLabel* lblBanner;  // description
    QGroupBox* Frame3;
    QLabel* Label11;
    QLineEdit* Text7;
    QPushButton* Command2;
    DriveListBox* Drive3;
    DirListBox* Dir3;
    FileListBox* File3;
    QLabel* Label1;
    FilePicker* picker;
    QPushButton* cmdInputTopo;
    QPushButton* cmdInputPlane;
    QLabel* Label15;
    QLabel* lblXValue;
    QLabel* lblYValue;
    QLabel* lblCValue;
    QLabel* Label17;
    QLabel* Label23;
    QPushButton* cmdDigOccVect;
    QLabel* Label25;
    QLineEdit* txtNoSeg;
    QLabel* Label24;
    QPushButton* cmdDigEnamOut;
    QRadioButton* optUpper;
    QRadioButton* optLower;
    QButtonGroup* grpJaw;
    QPushButton* cmdTransform;
    QPushButton* cmdExit;

    // Window state: which inputs have been entered since the window was loaded.
    bool TopoEntered = false;
    bool PlaneEntered = false;
};

}  // namespace orv
