#pragma once
// "Curvature": a smoothed topography grid and a curvature grid (stage 1), then crest
// and area curvature statistics (stage 2).
#include <QWidget>
#include <string>

#include "platform/filelists.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace orv {

class FilePicker;

class frmCurvature : public QWidget {
    Q_OBJECT
  public:
    explicit frmCurvature(QWidget* parent = nullptr);

    void Form_Load();
    void Combo1_Click();
    void chkInputCurvGrid_Click();
    void Cmd_Exit();

    QTabWidget* SSTab2;
    QWidget* tabSmooth;
    QWidget* tabInput;
    QWidget* tabSlice;
    QWidget* tabArea;

    // Tab 0 "1a. Smooth and curvature".
    DriveListBox* Drive1;
    DirListBox* Dir1;
    FileListBox* File1;
    QLineEdit* Text1;
    QLabel* Label1;
    QPushButton* Command10;
    FilePicker* picker1;
    QGroupBox* fraMethod;
    QRadioButton* optSmAverage;
    QRadioButton* optSmGauss;
    QButtonGroup* grpMethod;
    QLineEdit* txtNoRow;
    QLineEdit* txtWeight;
    QLineEdit* txtNoSmooth;
    QPushButton* Command2;
    QGroupBox* fraAllAngles;
    QLineEdit* Text3;
    QLineEdit* txtScaleBar;
    QPushButton* Command4;
    QGroupBox* fraOccAngle;
    QPushButton* Command15;
    QLabel* Label12;
    QPushButton* Command8;

    // Tab 1 "1b. Input grids".
    DriveListBox* Drive3;
    DirListBox* Dir3;
    FileListBox* File3;
    QLineEdit* Text7;
    QLabel* Label3;
    QPushButton* Command12;
    FilePicker* picker3;
    QPushButton* Command3;
    QCheckBox* chkInputCurvGrid;
    QLineEdit* txtInputCurvText;
    QPushButton* Command6;
    QCheckBox* Check1;
    QPushButton* Command7;

    // Tab 2 "2a. Slice curvature" and tab 3 "2b. Area curvature".
    QComboBox* Combo1;
    QLabel* Label14;
    QLabel* lblCurrentGridS;
    QPushButton* Command1;
    QPushButton* Command5;
    QPushButton* Command9;
    QLabel* lblCurrentGridA;
    QPushButton* Command13;
    QPushButton* Command11;
    QPushButton* Command14;

    // Window state.
    std::string CrestCode;
};

}  // namespace orv
