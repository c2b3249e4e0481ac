#pragma once
// "Rotate": a grid, or a digitised area of it, turned into points, rotated into the
// frame of a plane or about the x and y axes, and regridded.
#include <QWidget>
#include <string>

#include "platform/filelists.h"
#include "surfer/connection.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace orv {

class FilePicker;
class StepStatus;

class frmRotateAll : public QWidget {
    Q_OBJECT
  public:
    explicit frmRotateAll(QWidget* parent = nullptr);

    // Load, and both "Reset" buttons.
    void Form_Load();
    void cmdReset_Click();
    void cmdReset1_Click();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    // The output grid name follows the axes and angles.
    void chkXAxis_Click();
    void chkYAxis_Click();
    void txtXAngle_Change();
    void txtYAngle_Change();
    void cmdExit();
    // "Enter grid": the points of the grid or of a digitised area of it.
    void cmdEnterGrid_Click();
    // "Rotate" by plane: the plane becomes horizontal.
    void cmdRotPlane_Click();
    // "Rotate" about the x and y axes.
    void RotXY_Click();

    QTabWidget* SSTab1;
    QWidget* tabFilename;
    QWidget* tabPlane;
    QWidget* tabXY;

    // "Filename".
    QLabel* lblBanner1;
    QGroupBox* fraInputGrid;
    DriveListBox* Drive1;
    DirListBox* Dir1;
    FileListBox* File1;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* DirC;
    FilePicker* picker1;
    QCheckBox* chkStartSurfer;
    QCheckBox* Check1;
    QPushButton* cmdEnterGrid;
    QGroupBox* fraInterval;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QButtonGroup* grpInterval;
    QLineEdit* Text5;
    QLineEdit* Text6;
    QLabel* Label5;
    QLabel* Label12;
    QLabel* Label7;
    QLabel* Label13;
    QPushButton* Command8;

    // "Rotate by plane".
    QLabel* lblBanner2;
    QGroupBox* fraInputPlane;
    DriveListBox* Drive2;
    DirListBox* Dir2;
    FileListBox* File2;
    QLabel* Label2;
    QLineEdit* Text2;
    FilePicker* picker2;
    QPushButton* cmdRotPlane;
    QPushButton* cmdReset;
    QPushButton* Command9;

    // "Rotate x or y".
    QLabel* lblBanner3;
    QGroupBox* fraOutput;
    DriveListBox* Drive3;
    DirListBox* Dir3;
    FileListBox* File3;
    QLabel* Label3;
    QLineEdit* Text3;
    FilePicker* picker3;
    QGroupBox* fraAxes;
    QCheckBox* chkXAxis;
    QCheckBox* chkYAxis;
    StepStatus* stepStatus;  // progress of the long steps, and how a stopped one ended
    QLabel* Label25;
    QLineEdit* txtXAngle;
    QLabel* Label26;
    QLineEdit* txtYAngle;
    QPushButton* RotXY;
    QPushButton* cmdReset1;
    QPushButton* Command10;

    // Window state (empty at load; "Reset" keeps it).
    std::string RotDir;
    std::string RotBase;
    std::string RotInGrid;
    SurferRef RotSurfer;
    std::string AreaGrid;
    std::string AreaPoints;
    double OrigXInt = 0, OrigYInt = 0;
    double NewXInt = 0, NewYInt = 0;

  private:
    void SetOutputName();
    // The spacing of the new grid from the interval options, into NewXInt and NewYInt.
    void TakeInterval();
    // The stem of "Enter grid"; refused until a grid was entered.
    std::string EnteredStem() const;
};

}  // namespace orv
