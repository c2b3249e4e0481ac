#pragma once
// "Find capture area enclosed by crest": the occlusal vector, the three points that cap
// the capture area, and the area between a digitised crest and that cap.
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "platform/filelists.h"
#include "shared/frame.h"
#include "surfer/connection.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv {

class FilePicker;
class StepStatus;

class frmCapture : public QWidget {
    Q_OBJECT
  public:
    explicit frmCapture(QWidget* parent = nullptr);

    void Combo1_Click();
    // "Find occlusal vector": the unit occlusal vector, and the points it came from.
    void cmdOccVect_Click();
    // "Delimit top of capture area": the three points of the plane capping the area.
    void cmdDigCBound_Click();
    // "Digitise crest": the area between the crest and the capping plane.
    void cmdDigCrestLength_Click();
    void cmdNextCrest_Click();
    void cmdNextGrid_Click();
    void cmdExit_Click();

    QLabel* Label5;  // description
    QLabel* Label2;
    QLineEdit* Text2;
    QPushButton* DirC;
    QLabel* Label3;
    DirListBox* Dir2;
    FileListBox* File2;
    DriveListBox* Drive2;
    FilePicker* picker;
    QLabel* Label8;
    QComboBox* Combo1;
    QLabel* Label4;
    QRadioButton* optTribo;
    QRadioButton* optCarnass;
    QButtonGroup* grpVector;
    QLabel* Label1;
    QPushButton* cmdOccVect;
    QLabel* Label7;
    QPushButton* cmdDigCBound;
    QLabel* Label6;
    QPushButton* cmdDigCrestLength;
    QPushButton* cmdNextCrest;
    QPushButton* cmdNextGrid;
    QPushButton* cmdExit;
    // The occlusal vector found: its angle from +z, the method and the file it read.
    StepStatus* stepStatus;

    // Window state.
    std::string CrestCode;
    std::string GridDir, GridName, GridBase, GridPath;
    SurferRef CapSurfer;
    // The digitised points with their heights and the facet normal of the last "Find
    // occlusal vector" (emptied when it starts); `carnassial` tells which option made them.
    struct KeptPoints {
        Vec3 P1, P2, n;
        bool carnassial = false;
    };
    std::optional<KeptPoints> Kept;
    // The unit occlusal vector of the last completed "Find occlusal vector".
    std::optional<Vec3> OccVector;
    // The capture points (x, y, grid height) with the grid and crest they were taken for.
    struct CapturePoints {
        std::array<Vec3, 3> pts;
        std::string grid, crest;
    };
    std::optional<CapturePoints> Capture;
};

}  // namespace orv
