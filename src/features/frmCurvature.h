#pragma once
// "Curvature": a smoothed topography grid and a curvature grid (stage 1), then crest
// and area curvature statistics (stage 2).
#include <QWidget>
#include <string>
#include <vector>

#include "features/curvature.h"
#include "platform/filelists.h"
#include "surfer/connection.h"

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
class StepStatus;

class frmCurvature : public QWidget {
    Q_OBJECT
  public:
    explicit frmCurvature(QWidget* parent = nullptr);

    void Form_Load();
    void Combo1_Click();
    void chkInputCurvGrid_Click();
    void Cmd_Exit();

    // Stage 1: the smoothed topography grid and the curvature grid.
    void Smooth();
    void Curve();
    void CurveOVAngle();
    void Input_Top();
    void Input_Curv();
    // Stage 2: crest and area statistics.
    void Slice_Grids();
    void Calculate();
    void Digitise_Area();
    void Next_Crest();
    void Text5_Change();
    void Text6_Change();
    void Text8_Change();
    void Text10_Change();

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

    // Tab 2 "2a. Slice curvature".
    QComboBox* Combo1;
    QLabel* Label14;
    QLabel* lblCurrentGridS;
    QCheckBox* chkCID;
    QLineEdit* txtCrestLength;
    QCheckBox* chkAltValuesS;
    QLineEdit* txtAltS1;
    QLineEdit* txtAltS2;
    QLabel* Label6;  // CurvMin
    QLabel* Label8;  // CurvMax
    QLabel* Label9;  // the lowest threshold shown
    QLineEdit* Text8;
    QLineEdit* Text6;
    QLineEdit* Text10;
    QPushButton* Command5;
    QCheckBox* chkCalcSliceAuto;
    QPushButton* Command11;
    QPushButton* Command1;
    QPushButton* Command9;

    // Tab 3 "2b. Area curvature".
    QLabel* lblCurrentGridA;
    QRadioButton* optAreaSquare;
    QRadioButton* optAreaIrreg;
    QLineEdit* Text5;
    QLabel* Label25;
    QCheckBox* chkUsePrevDig;
    QLineEdit* Text4;
    QRadioButton* optUnitsMM;
    QRadioButton* optUnitsUM;
    QCheckBox* chkAltValues;
    QLineEdit* txtAlt1;
    QLineEdit* txtAlt2;
    QPushButton* Command13;
    QPushButton* Command14;

    // Progress of the long steps of tab 0, and how a stopped one ended.
    StepStatus* stepStatus;

    // Window state (empty until a step sets it).
    SurferRef SurferApp;
    std::string GridStem, GridBase, SourceGrid, TopoGrid, CurvGrid, SmoothTag;
    std::vector<double> KernelMatrix;  // n x n, row after row
    std::string CrestCode;
    std::vector<CrestRow> CrestRows;
    double CurvMin = 0, CurvMax = 0;
    // The node spacing of the curvature grid named in SpacingGrid, read once a grid to
    // check a square's side.
    std::string SpacingGrid;
    double SpacingX = 0, SpacingY = 0;

  private:
    // The constructor's parts: each tab's controls and layout, then the handlers wired.
    void BuildSmoothTab();
    void BuildInputTab();
    void BuildSliceTab();
    void BuildAreaTab();
    void Connect();
    // Both file lists re-read their folders, so that the grids a step wrote appear.
    void ShowNewGrids();
    void AttachIfNeeded();
    void NeedGrids(const char* step, bool curvature) const;
    // A new topography or curvature grid: the slice rows, their extremes and the range
    // shown on tab "2a. Slice curvature" belong to the grids before, so they go.
    void ForgetSlice();
    void PlotContour(const std::string& grid, bool newDocument, bool scaleBarAndLabel);
    void UpdateLowest(bool needTop, bool needStep, bool needCount);
    // One crest, or one area, of a click (the click may take two, alternating): false when
    // the user cancelled the prompt. `written` gathers the click's files, for its stop or
    // "Done: …" line.
    bool SliceCrest(std::vector<std::string>& written);
    bool MeasureArea(std::vector<std::string>& written);
    // The crest curvature table of the last slice, written by its run under the step's
    // feedback.
    void CrestTableStep(std::vector<std::string>& written);
    std::string CrestTag() const;
};

}  // namespace orv
