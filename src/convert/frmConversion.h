#pragma once
// "File Format Conversion": scanner and text formats to grids, grids to VRML, DXF,
// XYZ, DAT and Picza files, in batches or one file at a time.
#include <QWidget>

#include "platform/filelists.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace orv {

class FilePicker;

class frmConversion : public QWidget {
    Q_OBJECT
  public:
    explicit frmConversion(QWidget* parent = nullptr);

    void Form_Load();
    // The derived settings of the undercut and outline stages, from the X interval.
    void SetDefaultSettings();
    void chkDefaultSet_Click();
    void txtXInt_Change();
    void chkEqualXY_Click();
    void cmdRefreshDir_Click();
    void cmdExit_Click();

    // Top.
    QLabel* lblBanner;
    QLabel* lblInputName;
    QLineEdit* Text1;
    QPushButton* Command3;
    QPushButton* cmdRefreshDir;
    QLabel* txtPath;
    // Conversion list.
    QPushButton* cmdAddFilename;
    QPushButton* cmdAddAllFilenames;
    QLabel* txtNoFiles;
    QPushButton* cmdClearFilenames;
    QCheckBox* chkStartSurfer;
    // File picker and types.
    DirListBox* Dir1;
    FileListBox* File1;
    DriveListBox* Drive1;
    FilePicker* picker;
    QComboBox* cmbFromFileType;
    QComboBox* cmbToFileType;

    // Tabs.
    QTabWidget* t;
    QWidget* tabTxtGrd;
    QWidget* tabTifGrd;
    QWidget* tabOther;
    QWidget* tabUcBlank;

    // "TXT to GRD".
    QGroupBox* Frame4;
    QCheckBox* chkRemoveUndercuts;
    QCheckBox* chkBlankOutline;
    QCheckBox* chkDefaultSet;
    QGroupBox* Frame5;
    QRadioButton* optInterval;
    QLabel* Label8;
    QLineEdit* txtXInt;
    QLabel* Label7;
    QLineEdit* txtYInt;
    QCheckBox* chkEqualXY;
    QRadioButton* optMaxNoRows;
    QLineEdit* txtMaxNoRows;
    QRadioButton* optAutoInt;
    QButtonGroup* grpIntervals;
    QGroupBox* Frame11;
    QRadioButton* optKrig;
    QRadioButton* optInvDist;
    QRadioButton* optNearNeigh;
    QButtonGroup* grpMethod;
    QGroupBox* Frame7;
    QPushButton* cmdExamineFile;
    QLabel* txtNoPts;
    QLabel* txtRXMin;
    QLabel* txtRXMax;
    QLabel* txtRYMin;
    QLabel* txtRYMax;
    QLabel* txtNoOutputPts;
    QCheckBox* chkMould;
    QGroupBox* Frame13;
    QLabel* txtNoUCPtsPrcd;
    QLabel* txtNoUCPts;
    QProgressBar* pbarUCPtsPrcd;
    QLabel* txtNoOutlinePts;

    // "TIF to GRD".
    QGroupBox* Frame12;
    QRadioButton* optInVox;
    QLineEdit* X_Input_Int;
    QLineEdit* Y_Input_Int;
    QLineEdit* Z_Input_Height;
    QRadioButton* optInFOV;
    QLineEdit* X_Field;
    QLineEdit* Y_Field;
    QLineEdit* Z_Field;
    QButtonGroup* grpDataType;
    QCheckBox* chkUseZInFile;

    // "Other formats".
    QGroupBox* Frame14;
    QCheckBox* chkSurfCmMm;
    QCheckBox* chkSurfRevZ;
    QCheckBox* chkSurfUseTxt;
    QGroupBox* Frame1;
    QRadioButton* optOutAuto;
    QRadioButton* optOutum;
    QRadioButton* optOutmm;
    QButtonGroup* grpWrlUnits;
    QCheckBox* chkTessaviewWRL;
    QGroupBox* Frame2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QButtonGroup* grpPiczaCsv;
    QGroupBox* Frame6;
    QCheckBox* chkRemoveBPts;
    QCheckBox* chkRenameExt;
    QLineEdit* txtRenameExt;

    // "UC and blank".
    QGroupBox* Frame8;
    QLineEdit* txtSearchRadius;
    QLineEdit* txtBinSize;
    QLineEdit* txtSearchRadiusInc;
    QCheckBox* chkFindNeigh;
    QCheckBox* chkWriteRej;
    QGroupBox* fraUcMethod;
    QRadioButton* optThresh;
    QLineEdit* txtThresh;
    QRadioButton* optProp;
    QLineEdit* txtProp;
    QButtonGroup* grpUcMethod;
    QGroupBox* Frame10;
    QLineEdit* txtBlnBinSize;
    QLineEdit* txtBlnOffset;
    QCheckBox* chkBlankedAreaPts;

    // "Plot output", output name, buttons, progress.
    QGroupBox* Frame3;
    QCheckBox* chkPlotSurfer;
    QRadioButton* optRelief;
    QRadioButton* optContour;
    QRadioButton* optImage;
    QRadioButton* opt3DSurface;
    QButtonGroup* grpPlotType;
    QCheckBox* chkLabelSurfer;
    QCheckBox* chkAddOutText;
    QLineEdit* txtAddOutText;
    QPushButton* cmdConvert;
    QPushButton* cmdExit;
    QLabel* txtProgress;
    QLabel* txtCurrentFilename;

    // Window state.
    int FileCount = 0;
    double XInt = 0;
    double YInt = 0;
};

}  // namespace orv
