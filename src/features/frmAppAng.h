#pragma once
// "Approach angle of crest": the occlusal vector of a tooth, then the slope angles
// along a digitised crest in the frame of that vector.
#include <QWidget>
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

class frmAppAng : public QWidget {
    Q_OBJECT
  public:
    explicit frmAppAng(QWidget* parent = nullptr);

    void Combo1_Click();
    // "Find occlusal vector": two digitised points (or two cusp tips and the grid's facet
    // plane) give the unit occlusal vector.
    void cmdOccVect_Click();
    // "Digitise crest and translate": the crest's profile in the frame of the vector and
    // the approach angle table.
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
    QLabel* Label1;
    QRadioButton* optTribo;
    QRadioButton* optCarnass;
    QButtonGroup* grpVector;
    QPushButton* cmdOccVect;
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
    // The unit occlusal vector of the grid GridPath; empty until "Find occlusal vector"
    // completes, and again after "Next grid".
    std::optional<Vec3> OccVector;
    SurferRef AppSurfer;
};

}  // namespace orv
