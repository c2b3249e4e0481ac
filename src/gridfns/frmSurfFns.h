#pragma once
// "Surfer Functions": one grid operation at a time over a list of chosen grids, and
// the plotting of grids that other windows call.
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "shared/batchlist.h"
#include "gridfns/blanking.h"
#include "gridfns/surffns_run.h"
#include "platform/filelists.h"
#include "surfer/gridstats.h"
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

class BusyCursor;
class RunFeedback;
class FilePicker;
class StepStatus;

class frmSurfFns : public QWidget {
    Q_OBJECT
    // The plot choices this window edits: the application's, or a set of its own when it
    // is made on its own.
    PlotSettings ownPlot_;
    PlotSettings& plot_;
    // Both public constructors come here (null: the window's own choices), so that the
    // reference to its own set is taken once the window is under construction.
    frmSurfFns(PlotSettings* plot, QWidget* parent);

  public:
    explicit frmSurfFns(QWidget* parent = nullptr);
    // "Plot output" edits `plot`, and the batches move its map counter. When the window
    // goes, the choices go back to the defaults, as a window loaded afresh shows them.
    explicit frmSurfFns(PlotSettings& plot, QWidget* parent = nullptr);
    ~frmSurfFns() override;

    // ---- handlers
    void Form_Load();
    void cmbFileType_Click();
    void cmdRefreshDir_Click();
    void cmdAddFilename_Click();
    void cmdAddAllFilenames_Click();
    void cmdClearFilenames_Click();
    void cmdPlotGrid_Click();
    void cmdBlank_Click();
    void cmdCompareGrids_Click();
    void cmdReZero_Click();
    void cmdSAVol_Click();
    void cmdExtract_Click();
    void cmdFixResolution_Click();
    void cmdRegridExactResol_Click();
    void cmdProcess_Click();
    void cmdSmooth_Click();
    // Ticking "Curvature" loads the curvature presets; unticking the defaults.
    void chkCurvature_Click();
    void cmdExit_Click();

    // ---- plotting
    // Attaches SurferApp for a batch ("Start new Surfer (v8)" creates a new instance).
    void PrepareSurfer();
    // Draws the grid as a map of `PlotType` (1 relief, 2 contour, 3 image, 4 3-D surface)
    // on tile MapIndex(), with the options of "Plot output".
    void PlotSurfer(const std::string& GridFilename, int PlotType);
    // The same with options of the caller's own.
    void PlotSurfer(const std::string& GridFilename, const PlotOptions& o);
    // View presets: "Above" (straight down, orthographic) and "Default".
    void cmdPresetA_Click();
    void cmdPresetD_Click();
    // The map type the four options of "Plot output" choose: 1 to 4.
    int PlotTypeChosen() const;
    // The options of "Plot output" as a record, for a map of `PlotType`.
    PlotOptions PlotOptionsChosen(int PlotType) const;
    // Shows the view and light of `o` in "Plot output".
    void ShowView(const PlotOptions& o);

    // ---- state
    BatchFileList FileList;
    // The engine PrepareSurfer attached, every run of a batch goes to.
    SurferRef SurferApp;
    // The tile PlotSurfer puts the next map on: the plot choices' map counter, which the
    // other windows' plots read too. A batch puts the map of its file i on tile i and
    // leaves the counter where its loop ended (one step past its last file); 0 until a
    // batch or a plot sets it.
    int MapIndex() const { return plot_.mapIndex; }

    QLabel* lblBanner;  // heading
    // File selection.
    QLabel* lblInputName;
    QLineEdit* Text2;
    QPushButton* DirC;
    QPushButton* cmdRefreshDir;
    QLabel* Label2;
    DriveListBox* Drive2;
    DirListBox* Dir2;
    FileListBox* File2;
    QComboBox* cmbFileType;
    FilePicker* picker;
    // File list.
    QPushButton* cmdAddFilename;
    QPushButton* cmdAddAllFilenames;
    QPushButton* cmdClearFilenames;
    QLabel* txtNoFiles;
    QCheckBox* chkClearFilenames;
    QCheckBox* chkStartSurfer;
    // "Digitise and blank area".
    QGroupBox* fraBlank;
    QRadioButton* optBlankOutside;
    QRadioButton* optBlankInside;
    QRadioButton* optBlankMultiInside;
    QRadioButton* optBlankMultiTeeth;
    QButtonGroup* grpBlankMode;
    QCheckBox* chkMultiBlankRegrid;
    QCheckBox* chkBlankUseBlnFile;
    QLabel* lblBlankDelChar;
    QLineEdit* txtBlankDelChar;
    QGroupBox* fraTeeth;
    std::array<QCheckBox*, kTeethBoxes> chkTeeth;
    QPushButton* cmdBlank;
    // "Extract smaller grid".
    QGroupBox* fraExtract;
    QCheckBox* chkRedArea;
    QRadioButton* optRedAreaMax;
    QRadioButton* optRedAreaDig;
    QCheckBox* chkRedRow;
    QRadioButton* optRedRowFactor;
    QLineEdit* txtRedRowFactor;
    QRadioButton* optRedRowMax;
    QLineEdit* txtRedRowMax;
    QPushButton* cmdExtract;
    QPushButton* cmdFixResolution;
    // "Smooth grid".
    QGroupBox* fraSmooth;
    QRadioButton* optPDFilter;
    QComboBox* cmbPDFilter;
    QRadioButton* optDefFilter;
    QLineEdit* txtFilterSize;
    QLineEdit* txtWeight;
    QLineEdit* txtCWeight;
    QLineEdit* txtNoTimes;
    QCheckBox* chkCurvature;
    QPushButton* cmdSmooth;
    // "Process grid".
    QGroupBox* fraProcess;
    QRadioButton* optMirror;
    QRadioButton* optMirrorX;
    QRadioButton* optMirrorY;
    QRadioButton* optMirrorZ;
    QRadioButton* optRotate;
    QRadioButton* optRotate90;
    QRadioButton* optRotate180;
    QRadioButton* optRotate270;
    QRadioButton* optTerrain;
    QComboBox* cmbProcess;
    QLineEdit* txtTAMinSlope;
    QRadioButton* optInverse;
    QRadioButton* optMouldRotate;
    QPushButton* cmdProcess;
    // "Compare two grids".
    QGroupBox* fraCompare;
    QRadioButton* optCompareMax;
    QRadioButton* optCompareMin;
    QLineEdit* txtCompGridOutGridText;
    QPushButton* cmdCompareGrids;
    // "Regrid at exact resolution".
    QGroupBox* fraRegrid;
    QLineEdit* txtExactNoRC;
    QRadioButton* optExactNoRC;
    QRadioButton* optExactNoR;
    QRadioButton* optExactNoC;
    QRadioButton* optRegridGrd;
    QRadioButton* optRegridTxt;
    QLineEdit* txtRegridDelChar;
    QCheckBox* chkRegridIndivTeeth;
    QPushButton* cmdRegridExactResol;
    // "Rezero grid", "Calculate".
    QGroupBox* fraRezero;
    QPushButton* cmdReZero;
    QGroupBox* fraCalculate;
    QPushButton* cmdSAVol;
    // "Plot output".
    QGroupBox* fraPlotOutput;
    QCheckBox* chkPlotSurfer;
    QRadioButton* optRelief;
    QRadioButton* optContour;
    QRadioButton* optImage;
    QRadioButton* opt3DSurface;
    QButtonGroup* grpPlotType;
    QCheckBox* chkLabelSurfer;
    QCheckBox* chkShowAxes;
    QLineEdit* txtNoInPlotRow;
    QLineEdit* txtPlotSpacX;
    QLineEdit* txtPlotSpacY;
    QGroupBox* fraView;
    QLineEdit* txtRot;
    QLineEdit* txtTilt;
    QGroupBox* fraLighting;
    QLineEdit* txtAzimuth;
    QLineEdit* txtZenith;
    QGroupBox* fraProjection;
    QRadioButton* optProjP;
    QRadioButton* optProjO;
    QButtonGroup* grpProjection;
    QGroupBox* fraScaleBar;
    QCheckBox* chkScaleBar;
    QLineEdit* txtScaleBar;
    QLineEdit* txtScaleBarCycles;
    QPushButton* cmdPresetD;
    QPushButton* cmdPresetA;
    QPushButton* cmdPlotGrid;
    QPushButton* cmdExit;
    // Progress of a run over the list, and how a stopped run ended.
    StepStatus* stepStatus;

    // How one file's work ends a batch run.
    enum class Next { Go, StopKeepList, StopClearList };

    // The tag of the last smoothing and the own kernel of the last "Define filter" run
    // (rows and columns from 1), kept between runs.
    std::string SmoothTag;
    std::vector<double> KernelMatrix;
    int KernelSize = 0;

  private:
    // The constructor's parts, frame by frame (in the order the controls are made).
    void BuildFileList();
    void BuildBlankFrame();
    void BuildExtractFrame();
    void BuildSmoothFrame();
    void BuildProcessFrame();
    void BuildCompareFrame();
    void BuildRegridFrame();
    void BuildRezeroAndCalculate();
    void BuildPlotOutput();
    void Arrange();
    void Connect();

    struct BatchRules {
        // The button and what it does to a grid, as the end of a run names them
        // ("Blank: 2 of 3 grids blanked; not blanked: b.grd.").
        const char* caption = "";
        const char* done = "treated";
        const char* one = "grid";  // what the run takes at a time
        const char* many = "grids";
        bool clearAlways = true;   // else only when "Clear filenames after fn" is ticked
        bool addWhenEmpty = true;  // an empty list first gets the chosen file
        int step = 1;              // files taken in steps of (Compare: pairs)
        // The end of a run counts the grids done ("Done: 3 grids plotted.") instead of
        // naming the files written (a run that writes none).
        bool countDone = false;
    };
    // The common skeleton of the batch operations: hourglass, PrepareSurfer, the chosen
    // file added when the list is empty, `work` for files 1 .. FileCount, the list
    // emptied at the end (always, or when "Clear filenames after fn" is ticked). `check`
    // runs once the list is settled, before any file: a UserError it throws ends the
    // run with nothing done and the list kept.
    // `work` may restore the normal pointer (through `busy`) before a message.
    // One bar moves over the whole run, with "file i of n: <step>" beside it (`step`
    // names the operation until the work names a stage of its own).
    // In a run over two or more grids, a grid whose work fails (for any reason but a stop)
    // is set aside with its reason and the run goes on with the next; the run then ends
    // with a message and a status line naming each grid set aside. A run that got through
    // says "Done: <the files written>." in the status line.
    void RunBatch(const char* step, const BatchRules& rules, const std::function<void()>& check,
                  const std::function<Next(int i, BusyCursor& busy)>& work);
    // The running file's work enters a stage of the window's own: the line beside the bar
    // names it, and the engine's members report into [from, to] of the file's share of
    // the bar.
    void Stage(const std::string& what, double from, double to);
    // What a tool's run on the running file reports into: the parts it names show beside
    // the bar, and a stopped run names every file it was told of.
    RunFeedback& Feedback();
    // The engine the run attached (SurferApp).
    SurferRef Engine() const;
    struct BatchRun;
    BatchRun* run_ = nullptr;
    // Adds the chosen file as "Add filename" does (the pointer restored before a
    // refusal); false when nothing was added.
    bool AddChosenFile(BusyCursor& busy);
    void ShowFileCount();
    // Takes the choices of "Plot output" into the plot choices (at every change).
    void ReadPlotOutput();
};

}  // namespace orv
