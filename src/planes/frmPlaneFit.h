#pragma once
// "Fit plane": a plane fitted to digitised points of a topography grid, written as a
// plane grid and a plane formula file; the plane perpendicular to the occlusal vector.
#include <QWidget>

#include "platform/filelists.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv {

class FilePicker;

class frmPlaneFit : public QWidget {
    Q_OBJECT
  public:
    explicit frmPlaneFit(QWidget* parent = nullptr);

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void cmdExit_Click();

    QLabel* Label3;  // description
    QLabel* Label5;
    QLineEdit* Text1;
    QPushButton* Dir;
    DriveListBox* Drive1;
    DirListBox* Dir1;
    FileListBox* File1;
    QLabel* Label1;
    FilePicker* picker;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QButtonGroup* grpPoints;
    QLineEdit* Text2;
    QLabel* Label4;
    QLabel* Label8;
    QPushButton* cmdPFit;
    QLabel* Label2;
    QLineEdit* txtFormula;
    QCheckBox* chkIntersectionGrid;
    QCheckBox* chkPlotIntersectionGrid;
    QFrame* Line1;
    QLabel* Label6;
    QPushButton* cmdOccVect;
    QLabel* Label7;
    QLineEdit* txtOVFormula;
    QPushButton* cmdExit;
};

}  // namespace orv
