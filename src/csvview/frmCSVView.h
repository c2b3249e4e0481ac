#pragma once
// The CSV viewer: reads an x, y, z point list into a height matrix, shows it in grey,
// previews it in 3-D, copies it between the work view, the result view and four image
// boxes, and runs the surface-texture analyses on the work matrix, writing their tables
// and images beside the input file. Its matrices and results are its model's
// (csvview/core/model.h); the window keeps its controls and what its views show.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "csvview/core/analyses.h"
#include "csvview/core/csvgrid.h"
#include "csvview/core/model.h"
#include "csvview/core/views.h"
#include "texture/contour.h"
#include "texture/field.h"
#include "texture/matrix.h"
#include "texture/render.h"
#include "texture/slope_orient.h"
#include "texture/surface_area.h"
#include "texture/tables.h"
#include "csvview/core/multitooth.h"
#include "texture/patch_count.h"
#include "texture/tooth_stats.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QSlider;
class QTabWidget;

namespace orv {

class Progress;
class RunFeedback;
class StepStatus;

class FilePicker;
class DriveListBox;
class DirListBox;
class FileListBox;
class PictureBox;
class PrivateTempFile;
class VrmlViewer;

// The analyses a batch over a folder runs on each of its files.
enum class BatchAnalysis { PatchCount, AspectSlope, Contour, Statistics };

// The window is a view over its model: the matrices, results and operations are the
// model's; the window's own members are its controls and what its views drew.
class frmCSVView : public QWidget {
    Q_OBJECT
  public:
    explicit frmCSVView(QWidget* parent = nullptr);
    ~frmCSVView() override;

    CSVViewModel model;

    // ---- what the views drew ----
    int CSVBoxSize = 313, WorkBoxSize = 249, ProcBoxSize = 249, BoxSize = 161;
    ViewState CSVViewState, WorkViewState, ProcViewState;
    GreyView CSVView, WorkView;         // per-pixel values of the two grey views
    std::vector<double> ProcViewValue;  // per pixel of the result view; NaN = nothing
    std::vector<double> ProcViewFrac;
    // What image box k (1..4) shows: its drawn size, and for a box drawn from its matrix
    // the scaled height and grey value of each pixel (view orientation).
    struct BoxView {
        int Width = 0, Height = 0;
        std::vector<double> Frac, Grey;
    };
    std::array<BoxView, 5> BoxViews;
    // The preview file, in the system's temporary folder (never in the user's data);
    // empty until the first preview is written.
    std::string VrmlPreviewFile;

    // ---- controls: file picker and reading ----
    DriveListBox* Drive1 = nullptr;
    DirListBox* Dir1 = nullptr;
    FileListBox* File1 = nullptr;  // pattern "*.csv;*.dat;*.txt"
    QLabel* Path = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command3 = nullptr;  // "Dir"
    QPushButton* cmdReadCSV = nullptr;
    QCheckBox* chkOrigModelFile = nullptr;
    QCheckBox* chkViewOnClick = nullptr;
    QGroupBox* fraGridSize = nullptr;  // "Grid size"
    QRadioButton* optMinGridSize = nullptr;
    QRadioButton* optMinGridSize1 = nullptr;
    QRadioButton* optDefaultGridSize = nullptr;
    QRadioButton* optOtherGridSize = nullptr;
    QLineEdit* txtGridSizeX = nullptr;
    QLineEdit* txtGridSizeY = nullptr;
    QPushButton* cmdExit = nullptr;
    QProgressBar* pbarProgress = nullptr;  // shown while a long read or analysis runs
    FilePicker* picker = nullptr;          // keeps Drive1, Dir1, File1 and Path in step

    // ---- views ----
    PictureBox* picBoxD = nullptr;         // loaded grid
    PictureBox* picBoxW = nullptr;         // work matrix
    PictureBox* picBoxP = nullptr;         // result field
    PictureBox* picBoxU = nullptr;         // scratch picture, one pixel per cell, never shown
    std::array<PictureBox*, 5> picBoxI{};  // image boxes 1..4 (index 0 unused)
    QLabel *lblX_D = nullptr, *lblY_D = nullptr, *lblZ_D = nullptr;
    QLabel *lblXR_D = nullptr, *lblYR_D = nullptr, *lblZR_D = nullptr;
    QLabel *lblX_W = nullptr, *lblY_W = nullptr, *lblZ_W = nullptr;
    QLabel *lblXR_W = nullptr, *lblYR_W = nullptr, *lblZR_W = nullptr;
    QLabel *lblX_P = nullptr, *lblY_P = nullptr, *lblZ_P = nullptr;
    QLabel *lblXR_P = nullptr, *lblYR_P = nullptr, *lblZR_P = nullptr;
    QPushButton* cmdViewCSV = nullptr;  // "View CSV"
    QPushButton* cmdICopy = nullptr;    // "Copy": loaded grid -> work matrix
    VrmlViewer* Cortona1 = nullptr;     // the 3-D preview
    QPushButton* cmdCopyWRL = nullptr;  // "Copy": refresh the preview

    // ---- frame "CSV processing" ----
    QGroupBox* fraCSVProcessing = nullptr;
    QCheckBox* chkThresholdB = nullptr;  // "Threshold <="
    QLineEdit* txtThresholdB = nullptr;  // "0"
    QPushButton* cmdMirrorHoriz = nullptr;
    QPushButton* cmdMirrorVert = nullptr;
    QPushButton* cmdRotateCW = nullptr;
    QPushButton* cmdRotateACW = nullptr;
    QPushButton* cmdRotate180 = nullptr;
    QPushButton* cmdOutputCSV = nullptr;

    // ---- frames "Copy" and "Output image" ----
    QComboBox* cmbPicBoxCopyFrom = nullptr;  // "W", "P", "1".."4"
    QComboBox* cmbPicBoxCopyTo = nullptr;
    QPushButton* cmdCopyPicBox = nullptr;
    QPushButton* cmdImageOutput = nullptr;
    QPushButton* cmdImageProcOutput = nullptr;
    QLineEdit* txtImageProcExportAddText = nullptr;  // "C"

    // ---- tabbed area of the analyses ----
    QTabWidget* SSTab1 = nullptr;
    QWidget* tabTexture = nullptr;     // the analysis frames
    QWidget* tabMultiTooth = nullptr;  // multi-tooth files
    QWidget* tabFilters = nullptr;     // kernel filters

    // frame "Orientation/slope"
    QGroupBox* fraAspectSlope = nullptr;
    QPushButton* cmdProcAspectSlope = nullptr;          // "Curr. file"
    QPushButton* cmdProcAspectSlopeAllFiles = nullptr;  // "All files" (folder batch)
    QRadioButton* optProcAspect = nullptr;              // "Orientation"
    QLineEdit* txtAspectNoCat = nullptr;                // "8"
    QCheckBox* chkUseMinSlope = nullptr;                // "Min slope"
    QLineEdit* txtMinSlope = nullptr;                   // "10"
    QCheckBox* chkVoidHoriz = nullptr;                  // "Void horiz areas"
    QRadioButton* optProcSlope = nullptr;               // "Slope"
    QLineEdit* txtSlopeNoCat = nullptr;                 // "9"
    // "Angularity" is one of the same choice as the other modes.
    QRadioButton* optProcAngular = nullptr;
    QLineEdit* txtAngularNoCat = nullptr;    // "9" (read, no effect)
    QRadioButton* optProcShadRel = nullptr;  // "ShadRel"
    QLineEdit* txtSRHoriz = nullptr;         // "315"
    QLineEdit* txtSRVert = nullptr;          // "45"
    QLineEdit* txtSRb = nullptr;             // "5"
    QLineEdit* txtSRw = nullptr;             // "0"
    QScrollBar* vscSRHoriz = nullptr;        // 0..359
    QScrollBar* vscSRVert = nullptr;         // 0..90
    QScrollBar* vscSRb = nullptr;            // 0..50
    QScrollBar* vscSRw = nullptr;            // 0..1
    QCheckBox* chkAspectSlopeSaveImage = nullptr;
    QCheckBox* chkAspectSlopeSaveStats = nullptr;
    QCheckBox* chkAspectSlopeSaveData = nullptr;

    // frame "Contour"
    QGroupBox* fraContour = nullptr;
    QPushButton* cmdProcContour = nullptr;          // "Curr. file"
    QPushButton* cmdProcContourAllFiles = nullptr;  // "All files"
    QRadioButton* optContourScaleZ = nullptr;       // "xy int ×"
    QLineEdit* txtContourScaleZ = nullptr;          // "2"
    QRadioButton* optContourScaleR = nullptr;       // "z range /"
    QLineEdit* txtContourScaleR = nullptr;          // "10"
    QCheckBox* chkContourSaveImage = nullptr;

    // frame "Shannon"
    QGroupBox* fraShannon = nullptr;
    QPushButton* cmdShannonInfo = nullptr;  // "Height"
    QLabel* lblShannonInfo = nullptr;

    // frame "Statistics"
    QGroupBox* fraSAVolStats = nullptr;
    QPushButton* cmdCalcSAVolStats = nullptr;          // "Curr. file"
    QPushButton* cmdCalcSAVolStatsAllFiles = nullptr;  // "All files"
    QCheckBox* chkSAVolSaveStats = nullptr;
    QLineEdit* txtSA = nullptr;
    QLineEdit* txtPA = nullptr;
    QLineEdit* txtRI = nullptr;
    QLineEdit* txtVol = nullptr;
    QLineEdit* txtSAVolRat = nullptr;

    // frame "OPC (Clumping)": the orientation patch count fills it
    QGroupBox* fraClump = nullptr;

    // frame "Calculate stats" of the multi-tooth tab (the statistics of the teeth fill it):
    // which figures are computed; "SA/Vol" needs both "SA" and "Vol".
    QGroupBox* fraCalcStats = nullptr;
    QCheckBox* chkCSSA = nullptr;        // "SA"
    QCheckBox* chkCSVol = nullptr;       // "Vol"
    QCheckBox* chkCSSAVolRat = nullptr;  // "SA/Vol"

    // ---- handlers ----
    void Form_Load();
    void Command3_Click();
    void File1_Click();
    void cmdReadCSV_Click();
    // Reads the file named in Text1 from the folder of File1 and shows it; true when the
    // file was read (a refused read has shown its message).
    bool ReadCSVFile();
    // The same for the file `name` of the folder `dirWithSep`, at its place in a batch
    // (where the 3-D preview is left as it is).
    bool ReadCSVFile(const std::string& dirWithSep, const std::string& name, BatchPosition at);
    void cmdICopy_Click();
    void cmdExit_Click();

    void cmdViewCSV_Click();
    void ClearPicBox();
    void ViewICSV(int CurrI, int FromID);
    void cmdCopyWRL_Click();
    void picBoxD_MouseMove(int Button, int Shift, int X, int Y);
    void picBoxW_MouseMove(int Button, int Shift, int X, int Y);
    void picBoxP_MouseMove(int Button, int Shift, int X, int Y);

    void cmdCopyPicBox_Click();
    void CopyPicBoxProc(int PBFI, int PBTI);
    void cmdImageOutput_Click();
    void cmdImageProcOutput_Click();

    void cmdMirrorHoriz_Click();
    void cmdMirrorVert_Click();
    void cmdRotateACW_Click();
    void cmdRotateCW_Click();
    void cmdRotate180_Click();
    void cmdOutputCSV_Click();

    void cmdProcAspectSlope_Click();
    // Runs the orientation/slope analysis in `mode` on the work matrix, with its image
    // saved when `saveImage`, and its tables (in a batch, `at`, their summary lines); false
    // when it stopped with a message.
    bool AspectSlopeCalc(AspectSlopeMode mode, bool saveImage, BatchPosition at);
    void cmdProcContour_Click();
    // The banding itself; false when it stopped with a message (the patch count reads it).
    bool ProcContour();
    void cmdShannonInfo_Click();
    void cmdCalcSAVolStats_Click();
    void chkCSSAVolRat_Click();

    void txtSRHoriz_Change();
    void txtSRVert_Change();
    void txtSRb_Change();
    void txtSRw_Change();
    void vscSRHoriz_Change();
    void vscSRVert_Change();
    void vscSRb_Change();
    void vscSRw_Change();

    // The option chosen on the frame "Orientation/slope".
    AspectSlopeMode SelectedAspectSlopeMode() const;

    // ---- frame "OPC (Clumping)": the orientation patch count ----
    QPushButton* cmdProcClump = nullptr;          // "Curr. file"
    QPushButton* cmdProcClumpAllFiles = nullptr;  // "All files"
    QRadioButton* optClumpAspectSlope = nullptr;  // "Orientation/slope"
    QRadioButton* optClumpContour = nullptr;      // "Contour"
    QRadioButton* optClumpCurrentView = nullptr;  // "Current view" (not enabled)
    QLineEdit* txtMinClumpSize = nullptr;         // "Min. patch": "2"
    QCheckBox* chkOPCR = nullptr;                 // "OPC rotation (OPCR)"
    QLineEdit* txtNoOPCRot = nullptr;             // "No. OPCR rot.": "8"
    QLabel* lblNoClumps = nullptr;                // "No. patches"
    QLabel* lblPDClumped = nullptr;               // "Patch divers."
    QLabel* lblClumpNameID = nullptr;             // the analysis name
    QCheckBox* chkClumpSingResFile = nullptr;     // "Save all results to single file"
    QCheckBox* chkClumpSaveImage = nullptr;       // "Save patch image"

    // ---- tab "Filters", frame "Proc" ----
    QGroupBox* fraProc = nullptr;
    QPushButton* cmdIProc2 = nullptr;      // "Proc2": the peak map
    QPushButton* cmdILaPlacian = nullptr;  // "LaPlacian"
    QComboBox* cmbKernelSize = nullptr;    // "3 x 3", "5 x 5", "7 x 7"
    QRadioButton *optCMinNA = nullptr, *optCMinAbs = nullptr, *optCMinProp = nullptr;
    QLineEdit *txtCMinAbs = nullptr, *txtCMinProp = nullptr;  // "0.1"
    QRadioButton *optCDiffNA = nullptr, *optCDiffAbs = nullptr, *optCDiffProp = nullptr;
    QLineEdit *txtCDiffAbs = nullptr, *txtCDiffProp = nullptr;  // "0.1"

    // ---- tab "Multi-tooth": files, browser, exports, counts ----
    QGroupBox* fraMultiTooth = nullptr;
    QPushButton* cmdReadMultiCSV = nullptr;  // "Read multi- tooth file"
    QPushButton* cmdViewMultiCSV = nullptr;  // "View multi-teeth"
    QCheckBox* chkSplitMTAIF = nullptr;      // "Split file to max:"
    QLineEdit* txtMTAIF = nullptr;           // "10000"
    QLabel* lblNoTeeth = nullptr;            // "0"
    QRadioButton* optViewTeethAll = nullptr;
    QRadioButton* optViewTeethSubset = nullptr;
    QLineEdit *txtViewTeethStart = nullptr, *txtViewTeethEnd = nullptr;
    QRadioButton* optViewTeethOne = nullptr;
    QLineEdit* txtViewTeethOne = nullptr;
    QLineEdit* txtPause = nullptr;         // "0.002"
    QCheckBox* chkZScaleAllT = nullptr;    // "Use same gray scale for all teeth"
    QLabel* txtCurrTooth = nullptr;        // the tooth on view
    QSlider* sldToothNo = nullptr;
    std::array<QLineEdit*, 12> txtParam{};  // 1..11
    QGroupBox* fraOutput = nullptr;
    QPushButton* cmdOutputMultiCSV = nullptr;
    QPushButton* cmdOutputMultiTIF = nullptr;  // no action
    QPushButton* cmdOutputSingleCSV = nullptr;
    QPushButton* cmdOutputSingleTIF = nullptr;
    QPushButton* cmdOutputSingleWRL = nullptr;
    QGroupBox* fraToothCount = nullptr;
    QPushButton* cmdCTFiles = nullptr;   // "CTFiles"
    QCheckBox* chkCTFilesAll = nullptr;  // "All files"
    QLabel* txtTempCTFiles = nullptr;
    QPushButton* cmdCTFExtract = nullptr;  // "Extract"
    QLineEdit* txtCTFENo = nullptr;        // "1000"
    QLabel *txtExtractTotal = nullptr, *txtExtractCurr = nullptr;
    QLabel* lblMultiStatus = nullptr;  // what the last count, sample or export did
    // frame "Calculate stats" (more)
    QPushButton* cmdCalcStatsAll = nullptr;  // "All teeth"
    QCheckBox* chkCSMaxHt = nullptr;         // "MaxHt"
    QCheckBox* chkCSLaP = nullptr;           // "LaPlac" (read by nothing)
    QRadioButton *optCSMaxHtSort = nullptr, *optCSSASort = nullptr, *optCSVolSort = nullptr,
                 *optCSSAVolRatSort = nullptr, *optCSLaPSort = nullptr;
    QCheckBox* chkCSSort = nullptr;        // "Sort"
    QCheckBox* chkCSShowSorted = nullptr;  // "Show sorted"
    QPushButton* cmdCSSort = nullptr;      // "Sort"
    QPushButton* Command1 = nullptr;       // "Orig Order" (no handler)

    // ---- handlers of the patch count, filters, batch and multi-tooth files ----
    void cmdProcClump_Click();
    bool ProcClump(BatchPosition at);  // false when it stopped with a message
    void UpdateClumpNameID();
    void cmdILaPlacian_Click();
    void cmdIProc2_Click();
    void cmdProcClumpAllFiles_Click();
    void cmdProcAspectSlopeAllFiles_Click();
    void cmdProcContourAllFiles_Click();
    void cmdCalcSAVolStatsAllFiles_Click();
    // Reads each .dat file of the folder in turn and runs `analysis` on it.
    void ProcessAllFiles(BatchAnalysis analysis);
    bool ProcAspectSlope(BatchPosition at);
    bool CalcSAVolStats(BatchPosition at);
    void cmdReadMultiCSV_Click();
    void cmdViewMultiCSV_Click();
    // The tooth CurrTooth into the loaded grid; false when it has no grid.
    bool CopyMultiCSVtoCSV();
    void chkZScaleAllT_Click();
    void txtCurrTooth_Click();  // gives the slider the keys (Home, End, arrows)
    void sldToothNo_Scroll();
    void cmdOutputMultiCSV_Click();
    void cmdOutputSingleCSV_Click();
    void cmdOutputSingleTIF_Click();
    void cmdOutputSingleWRL_Click();
    void cmdCTFiles_Click();
    void cmdCTFExtract_Click();
    void cmdCalcStatsAll_Click();
    void cmdCSSort_Click();

    StepStatus* stepStatus = nullptr;  // how a stopped step ended
    QWidget* ToothVrmlWindow = nullptr;  // the viewer of tooth VRML files, reused
    VrmlViewer* ToothVrmlViewer = nullptr;
    // The folder of the multi-tooth exports: the installation's setting, else the
    // multi-tooth file's own folder.
    std::string MultiToothExportDir() const;

  private:
    // A handler's step under the error policy, with the hourglass and one feedback for
    // the whole step: its bar, Esc, and a stop line that names by path every file the step
    // told it of. False when the step failed (its message was shown) or stopped.
    bool RunStep(const std::string& step, const std::function<void(RunFeedback&)>& body);
    // A step that writes a picture of what is shown ("Output image", "tif"): as RunStep,
    // but the status line keeps what it said (a note on the result view) unless the step
    // has something of its own to say.
    bool PictureStep(const std::string& step, const std::function<void(RunFeedback&)>& body);
    // The analyses' steps: each throws what ends it (the handler or the batch shows it)
    // and tells `feedback`, the step's or the batch's, each file it writes.
    void AspectSlopeStep(AspectSlopeMode mode, bool saveImage, BatchPosition at,
                         RunFeedback& feedback);
    void ContourStep(RunFeedback& feedback);
    void SAVolStep(BatchPosition at, RunFeedback& feedback);
    void ClumpStep(BatchPosition at, RunFeedback& feedback);
    void AnalysisStep(BatchAnalysis analysis, BatchPosition at, RunFeedback& feedback);
    // Reads the file `name` of the folder `dirWithSep` and shows it (the 3-D preview
    // aside), or leaves the file shown as a read would when it is that file unchanged.
    void ReadStep(const std::string& dirWithSep, const std::string& name, Progress& progress);

    // The steps the handlers share, each under its own error policy: a failure shows its
    // message and the calling handler goes on (a stop with Esc ends the whole action).
    void ShowCSVGrid();    // draws the loaded grid (and the 3-D preview outside a batch)
    void CopyCSVToWork();  // the loaded grid becomes the work matrix; results are cleared
    // The grey view of a read's grid (a cleared one where its cells are not square).
    GreyView LoadedGridView(const CSVReadResult& read) const;
    // Put the views kept (CSVView, WorkView) into their picture boxes.
    void PaintCSVView();
    void PaintWorkView();
    // The result view and the image boxes show nothing (a new work matrix).
    void ClearResultPictures();
    // The status line's sentence about the result view (the OPCR figures), taken away
    // with the view it describes.
    QString resultNote_;
    void DropResultNote();
    void ShowPreview();    // writes and shows the 3-D preview of the loaded grid
    void ClearPreview();   // the preview shows nothing, and its file goes
    // The tooth CurrTooth in the grey view and the preview, or, when it has no grid,
    // neither and a line that says why.
    void ShowToothOnView(const Tooth& tooth);
    // The preview's file (VrmlPreviewFile), made when the first preview is written.
    std::unique_ptr<PrivateTempFile> previewScratch_;
    // Changes the loaded grid in place and redraws it when it is shown.
    void TransformCSV(const char* step, void (*transform)(XYZMatrix&));
    // The teeth of `preset` (the slider's tooth, the first of a read), else of the range
    // chosen on the tab.
    struct ToothRange {
        double first = 1, last = 1;
    };
    void ShowTeeth(std::optional<ToothRange> preset);
    void SortTeeth();  // sorts the teeth by the statistic chosen and shows the first
    // Each tab's controls and their connections (frmCSVView_<tab>.cpp).
    void BuildTextureTab();
    void BuildClumpFrame();
    // The shaded-relief light's bars show the values typed in their boxes.
    void LightBarsFromTexts();
    void ConnectTextureTab();
    void BuildFiltersTab();
    void ConnectFiltersTab();
    void BuildMultiToothTab();
    void ConnectMultiToothTab();
    // The tooth the label shows (CurrTooth), or a message when there is none.
    const Tooth& ToothOnView(const std::string& step);
    // The window frame by frame: the file picker, the views (the grids, then the image
    // boxes with "Copy" and "Output image"), "CSV processing" with the tabs, and the
    // step's bar and line; BuildUi puts them together and fits the window to the screen.
    void BuildUi();
    QWidget* BuildFilePicker();
    QWidget* BuildViews();
    QLayout* BuildGridViews();
    QLayout* BuildImageBoxes();
    QWidget* BuildAnalysesPanel();
    QLayout* BuildStepRow();
    QScrollArea* Scrolled(const char* name, QWidget* content, bool column);
    PictureBox* MakePicture(PictureBox*& p, const char* name, int size);
    // A view's readout under its caption: the labels x, y, z and the red x, y, z.
    QGridLayout* MakeReadout(const char* caption, std::array<QLabel**, 6> labels,
                             const char* const (&names)[6]);
    // Forgets every result shown for the file read before (statistics, "Shannon Ht",
    // readouts, the patch count, the multi-tooth steps' report, the analyses' fields).
    void ClearResults();
    void ConnectHandlers();
    void DrawWorkView();
    void DisplayResultsPPicBox();
    // Puts a one-pixel-per-cell picture into picBoxU.
    void FillScratch(int w, int h, const std::vector<std::uint32_t>& pixels);
    // Stretches picBoxU into `box` at w x h pixels (the box 4 pixels larger).
    void StretchScratchInto(PictureBox* box, int w, int h);
};

}  // namespace orv
