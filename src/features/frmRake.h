#pragma once
// "Rake angle": the occlusal vector, the cusp area turned into the occlusal frame, and
// the rake angle measured along a slice across a crest.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "platform/filelists.h"
#include "shared/frame.h"
#include "surfer/connection.h"
#include "surfer/plotsettings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv {

class FilePicker;
class StepStatus;

class frmRake : public QWidget {
    Q_OBJECT
  public:
    explicit frmRake(QWidget* parent = nullptr);
    // Plots with the application's plot choices `plot` (a window made without them keeps
    // a set of its own, with the defaults).
    explicit frmRake(PlotSettings& plot, QWidget* parent = nullptr);
    ~frmRake() override;

    void cmdOccVect_Click();
    void cmdDigCuspArea_Click();
    void cmdInputTransGrid_Click();
    void cmdSlice_Click();
    void Combo1_Click();
    void Check1_Click();
    void cmdNextGrid_Click();
    void cmdExit_Click();

    QLabel* Label5;  // description
    // File picker.
    QLabel* Label2;
    QLineEdit* Text2;
    QPushButton* DirC;
    QLabel* Label3;
    DirListBox* Dir2;
    FileListBox* File2;
    DriveListBox* Drive2;
    FilePicker* picker;
    // Occlusal vector and cusp area.
    QRadioButton* optTribo;
    QRadioButton* optCarnass;
    QButtonGroup* grpVector;
    QPushButton* cmdOccVect;
    QCheckBox* Check1;
    QLabel* Label11;
    QLabel* Label4;
    QLabel* Label7;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLabel* Label9;
    QLabel* Label10;
    QPushButton* cmdDigCuspArea;
    QCheckBox* chkInputLengthFile;
    QLineEdit* txtInputLengthFile;
    QPushButton* cmdInputTransGrid;
    // Crest and rake surface.
    QComboBox* Combo1;
    QGroupBox* Frame1;
    QRadioButton* optLengthB;
    QRadioButton* optLengthM;
    QRadioButton* optLengthF;
    QButtonGroup* grpLength;
    QLineEdit* txtRakeLengthM;
    QLineEdit* txtRakeIntM;
    QLineEdit* txtRakeLengthF;
    QLineEdit* txtRakeIntF;
    QGroupBox* Frame2;
    QRadioButton* optCrestInfo1;
    QLineEdit* txtCrestInfo;
    QRadioButton* optCrestInfo2;
    QComboBox* cmbCrestInfo;
    QRadioButton* Option1;
    QButtonGroup* grpCrestInfo;
    QPushButton* cmdSlice;
    QPushButton* cmdNextGrid;
    QPushButton* cmdExit;

    // Progress of the long steps, and how a stopped one ended.
    StepStatus* stepStatus;

    // Window state, kept from step to step until the window is unloaded.
    SurferRef RakeSurfer;
    std::string RakeDir;       // the grid's folder with its separator
    std::string RakeBase;      // the topography grid's base name
    std::string RakeGridPath;  // the topography grid
    std::optional<Vec3> OccVector;
    std::string TransGrid;  // the translated grid
    // The code of the chosen crest, empty until a crest is chosen.
    std::string CrestCode;

  private:
    void FillToothLength();
    PlotSettings ownPlot_;
    PlotSettings* plot_ = &ownPlot_;
};

}  // namespace orv
