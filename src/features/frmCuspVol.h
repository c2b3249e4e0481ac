#pragma once
// "Cusp Volume": the volume and surface area of a cusp above planes parallel to the
// tooth's basal plane, stepped down from the cusp tip.
#include <QWidget>
#include <string>

#include "platform/filelists.h"
#include "surfer/connection.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class FilePicker;
class StepStatus;

class frmCuspVol : public QWidget {
    Q_OBJECT
  public:
    explicit frmCuspVol(QWidget* parent = nullptr);

    void Form_Load();
    void Input_Top();
    void Input_Plane();
    void Blank_Grid();
    void Calculate();
    void Combo1_Click();
    void chkReadPlane_Click();
    void Text5_Change();  // also Text10
    void Next_Cusp();
    void cmdExit_Click();

    QLabel* lblBanner;  // description
    QGroupBox* fraInput;
    QLabel* Label11;
    QLineEdit* Text7;
    QPushButton* Command2;
    QLabel* Label1;
    DirListBox* Dir3;
    FileListBox* File3;
    DriveListBox* Drive3;
    FilePicker* picker;
    QLabel* lblNaming;
    QPushButton* Command3;
    QCheckBox* chkInputTLFile;
    QCheckBox* chkReadPlane;
    QCheckBox* chkPlaneOpt;
    QLineEdit* txtPlaneOpt;
    QPushButton* Command6;
    QLabel* Label15;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label4;
    QComboBox* Combo1;
    QLabel* Label14;
    QPushButton* Command5;
    QLabel* Label12;
    QLabel* Label6;
    QLabel* Label8;
    QLineEdit* Text8;
    QLineEdit* Text10;
    QLineEdit* Text1;
    QLineEdit* Text5;
    QLabel* Label7;
    QLabel* lblDist;
    QCheckBox* chkAutoCalc;
    QPushButton* Command11;
    QLabel* Label13;
    QCheckBox* Check1;
    QPushButton* Command1;
    QPushButton* cmdExit;
    StepStatus* stepStatus;  // progress of the long steps, and how a stopped one ended

    // Window state, kept until the window is unloaded.
    SurferRef CuspSurfer;
    std::string CuspDir;  // the picker's folder with its separator
    std::string CuspStem;
    std::string CuspTopoGrid;
    std::string BasalPlaneGrid;
    std::string PlaneFormulaFile;          // the formula file the plane's slopes were read from
    std::string PlaneOptionalText;         // "Optional text for plane file" in its names
    std::string PlaneSlopeA, PlaneSlopeB;  // as cut from the formula line
    double ToothLength = 0;
    std::string ToothLengthText;
    std::string CuspCode;
    std::string BlankedGrid, HeightGrid;
    std::string BlankedCode;  // the cusp the blanked grid was outlined for
    // The tip's height above the plane as measured, and as "Max to use" shows it: while
    // the box holds that text, the levels start from the measured height in full.
    double TipHeight = 0;
    std::string TipShown;
    double VerticalStep = 0;

  private:
    // Takes the plane grid and its formula file, and says which in the status line.
    void TakePlane(const std::string& grid, const std::string& formula,
                   const std::string& optionalText);
    // "plane <grid> (formula <file>)", as the messages and the status line name it.
    std::string PlaneNamed() const;
    // Empties the figures of the last blanking and calculation (a new grid, a new run).
    void ClearResults();
    // Refuses a plane grid the topography grid cannot be measured against (another
    // lattice, a grid that cannot be read), naming both.
    void CheckPlaneMatchesTopo();
    // Blanks the grid outside the cusp's outline and measures the heights above the
    // basal plane.
    void BlankAndMeasure();
};

}  // namespace orv
