#pragma once
// "Enamel Outlines": enamel outlines sliced from a topography grid, turned into the
// frame of the facet plane and the occlusal vector, and written as outline files.
#include <QWidget>

#include <optional>
#include <string>

#include "platform/filelists.h"
#include "shared/frame.h"
#include "surfer/connection.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv {

class FilePicker;
class StepStatus;

class frmEnamOut : public QWidget {
    Q_OBJECT
  public:
    explicit frmEnamOut(QWidget* parent = nullptr);

    void Form_Load();
    void cmdExit_Click();
    void cmdInputTopo_Click();
    void cmdInputPlane_Click();
    void File3_DblClick();
    void cmdDigOccVect_Click();
    void cmdDigEnamOut_Click();
    void cmdTransform_Click();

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
    // Progress of the steps, how a stopped one ended, and what a finished one did.
    StepStatus* stepStatus;

    // Window state: which inputs have been entered since the window was loaded.
    bool TopoEntered = false;
    bool PlaneEntered = false;
    std::string TopoDir, TopoBase, TopoGrid, TopoStem;
    double PlaneA = 0, PlaneB = 0, PlaneC = 0;
    SurferRef OutSurfer;
    std::optional<Vec3> OccVector;  // unit vector
    int NumSegments = 0;            // outlines sliced by the last "Digitise outline(s)"

  private:
    void RequireTopo() const;
    // The plane formula file named after the topography grid.
    std::string PlaneFile() const;
    // The status line names the grid and plane in use, and a grid chosen since that is not.
    void SayGridInUse();
};

}  // namespace orv
