#pragma once
// "Fit plane": a plane fitted to digitised points of a topography grid, written as a
// plane grid and a plane formula file; the plane perpendicular to the occlusal vector.
#include <QWidget>
#include <memory>
#include <string>

#include "platform/filelists.h"
#include "surfer/connection.h"
#include "surfer/plotsettings.h"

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
class StepStatus;

class frmPlaneFit : public QWidget {
    Q_OBJECT
  public:
    explicit frmPlaneFit(QWidget* parent = nullptr);
    // Plots with the application's plot choices `plot` (a window made without them keeps
    // a set of its own, with the defaults).
    explicit frmPlaneFit(PlotSettings& plot, QWidget* parent = nullptr);
    ~frmPlaneFit() override;

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void cmdExit_Click();
    // "Digitise points for plane": the fit, the plane grid and the plane formula file.
    void cmdPFit_Click();
    // "Find occlusal vector": the carnassial vector of two cusp tips and the facet
    // plane, and the plane through the origin perpendicular to it.
    void cmdOccVect_Click();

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
    // What the last step found and which files it read and wrote.
    StepStatus* stepStatus;

    // Window state of the last click.
    SurferRef FitSurfer;
    std::string FitDir, FitGrid, FitBase, FitStem;

  private:
    // Attaches, checks the grid name and sets the folder, grid, base name and stem.
    void TakeGrid();
    PlotSettings ownPlot_;
    PlotSettings* plot_ = &ownPlot_;
};

}  // namespace orv
