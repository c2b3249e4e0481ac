#pragma once
// "File Format Conversion": scanner and text formats to grids, grids to VRML, DXF,
// XYZ, DAT and Picza files, in batches or one file at a time.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "convert/core/gridexport.h"
#include "convert/core/listedfile.h"
#include "convert/pointchain.h"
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

class RunFeedback;

class BusyCursor;
class FilePicker;
class StepStatus;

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
    void cmbFromFileType_Click();
    void cmdAddFilename_Click();
    void cmdAddAllFilenames_Click();
    void cmdClearFilenames_Click();
    void cmdExamineFile_Click();
    // The dispatcher: runs the converter the From and To types name.
    void cmdConvert_Click();
    // Attaches to (or, with "Start new Surfer (v8)", starts) the grid engine: SurferApp.
    void PrepareSurfer();
    // The engine the conversions run on, set by PrepareSurfer at the start of each.
    SurferRef SurferApp;

    // Draws a converted grid into the engine's plot document, tiled by FileIndex.
    void PlotSurfer(const std::string& GridFilename, int PlotType);

    // Converters (inputs from the window state and controls).
    void ConvertTXT_GRD();
    void ConvertSURF_GRD();
    // The grey-level matrix named in the name box to a point file and a plotted grid.
    void ConvertTIFF_GRD();
    // x, y, z text of a regular grid, named in the name box, to VRML or a GeoTIFF.
    void ConvertTIFF_WRL();
    void ConvertCSV_WRL();
    void ConvertCSV_TIF();
    // Picza scanner files: the list to point CSVs and grids, one file to Full or Part
    // CSV, one grid to a Picza file.
    void ConvertPIX_GRD();
    void ConvertPIX_CSV();
    void ConvertGRD_PIX();
    void ConvertGRD_WRL();
    void ConvertGRD_DAT();
    void ConvertGRD_XYZ();
    void ConvertGRD_DXF();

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
    StepStatus* stepStatus;  // how a stopped conversion ended

    // Window state. The conversion list, entries numbered from 1.
    using ListedFile = orv::ListedFile;
    ConversionList Files{BaseRule::LastDotOff};
    ListedFile& File(int i) { return Files[i]; }
    int FileCount = 0;
    int FileIndex = 0;
    std::string OutSuffix;
    std::string InputKind;
    double XInt = 0;
    double YInt = 0;
    double PtXMin = 0, PtXMax = 0, PtYMin = 0, PtYMax = 0;

  private:
    // The window's parts, built in this order by the constructor: the controls of each
    // region and tab, then their arrangement and the handlers' connections.
    void BuildTop();
    void BuildTxtGrdTab();
    void BuildTifGrdTab();
    void BuildOtherTab();
    void BuildUcBlankTab();
    void BuildPlotAndButtons();
    void LayOut();
    void ConnectHandlers();
    // The listed files through the point chain from `input`, then the plots.
    void RunChain(PointChainOptions::Input input);
    // The chain's options from the controls.
    PointChainOptions ChainOptions(PointChainOptions::Input input) const;
    void PlotAll(int count);
    // FileCount from the list; an empty list takes the file named in the name box.
    int StartList();
    // Runs `work` on every listed file with progress, handing it the file's share of the
    // step's feedback (Esc stops between files and inside the engine's members).
    void ForEachListed(const std::function<void(ListedFile&, RunFeedback&)>& work);
    // What a conversion reports into: the step "Convert" (cmdConvert_Click) under way.
    RunFeedback& Feedback();
    RunFeedback* feedback_ = nullptr;
    // The converter the From and To types name.
    void Dispatch(const std::string& from, const std::string& to);
    // The files of a batch that were not converted, with their reasons: in the status
    // line and a message.
    void ReportRefused(std::vector<RefusedFile> refused, int count, BusyCursor& busy);
    // The units of "Convert to WRL options".
    VrmlUnits WrlUnits() const;
};

}  // namespace orv
