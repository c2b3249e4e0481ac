#pragma once
// "Point Clouds": batch tools over a list of point files: joining, tip calibration,
// enamel thickness, blanking outlines, undercut removal, coloured VRML, and two grid
// tools through the engine (blank a digitised area, extract a smaller grid). The
// handlers read the controls into the options of the runs (pointcloud/cloudtools_run.h,
// pointcloud/gridtools_run.h), call them with the step's feedback and show the result.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/filelists.h"
#include "pointcloud/cloudtools_run.h"
#include "shared/batchlist.h"
#include "shared/setaside.h"
#include "surfer/connection.h"
#include "surfer/plotsettings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace orv {

class BusyCursor;
class FilePicker;
class StepStatus;

class frmPtCloud : public QWidget {
    Q_OBJECT
  public:
    explicit frmPtCloud(QWidget* parent = nullptr);
    // Plots with the map type and label of the application's plot choices `plot` (a window made
    // without them keeps a set of its own, with the defaults).
    explicit frmPtCloud(PlotSettings& plot, QWidget* parent = nullptr);
    ~frmPtCloud() override;

    void Form_Load();
    void cmbFileType_Click();
    void chkDefaultSet_Click();
    void cmdExit_Click();
    void cmdAddFilename_Click();
    void cmdClearFilenames_Click();
    void cmdJoinFiles_Click();
    void cmdTipCal_Click();
    void cmbTipNo_Click();
    void cmdEnamThickCalc_Click();
    void cmdCreateBlankingFile_Click();
    // The outline of the listed file CurrentFile, reporting into the step's `feedback`.
    void CreateBlankingFile(RunFeedback& feedback);
    void cmdRemoveUndercuts_Click();
    // The undercuts of the listed file CurrentFile, reporting into the step's `feedback`
    // and showing its counts and asking through `view`.
    PtUndercutResult RemoveUndercuts(RunFeedback& feedback, PtCloudView& view);
    void cmdPointsToWrl_Click();
    void cmdBlank_Click();
    void cmdExtract_Click();
    // Plots a grid in the engine's active plot document as the grid functions window's
    // "Plot output" options say (relief, contour or nothing; "Label"), for file number
    // CurrentFile + 1, labelled GridLabel and the extract suffix.
    void PlotSurfer(const std::string& GridFilename, const std::string& GridLabel);

    QLabel* lblBanner;  // description
    QLineEdit* Text2;
    QPushButton* DirC;
    QLabel* Label2;
    DirListBox* Dir2;
    DriveListBox* Drive2;
    FileListBox* File2;
    FilePicker* picker;
    QComboBox* cmbFileType;
    QPushButton* cmdAddFilename;
    QPushButton* cmdClearFilenames;
    QLabel* txtNoFiles;
    QListWidget* lstFiles;  // the listed files in list order, which the two-file tools follow
    QPushButton* cmdExit;
    StepStatus* stepStatus;  // how a stopped tool ended
    QPushButton* cmdTipCal;
    QLineEdit* txtTipCalX;
    QLineEdit* txtTipCalY;
    QLineEdit* txtTipCalZ;
    QComboBox* cmbTipNo;
    QPushButton* cmdJoinFiles;
    QCheckBox* chkReZero;
    // Remove undercuts
    QGroupBox* fraUndercuts;
    QPushButton* cmdRemoveUndercuts;
    QProgressBar* pbarPtsPrcd;
    QLabel* txtNoPts;
    QLabel* txtNoPtsPrcd;
    QLineEdit* txtSearchRadius;
    QCheckBox* chkDefaultSet;
    QCheckBox* chkWriteRej;
    QCheckBox* chkMould;
    QGroupBox* Frame8;
    QLineEdit* txtBinSize;
    QLineEdit* txtSearchRadiusInc;
    QCheckBox* chkFindNeigh;
    QRadioButton* optThresh;
    QLineEdit* txtThresh;
    QRadioButton* optProp;
    QLineEdit* txtProp;
    // Blanking outline
    QGroupBox* fraOutline;
    QPushButton* cmdCreateBlankingFile;
    QLineEdit* txtBlnBinSize;
    QCheckBox* chkBlankedAreaPts;
    // Enamel thickness and coloured VRML
    QGroupBox* fraThickness;
    QPushButton* cmdEnamThickCalc;
    QLabel* lblThickDirection;  // which way the listed pair is measured
    QLineEdit* txtBinSizeE;
    QPushButton* cmdPointsToWrl;
    QRadioButton* optXYZT;
    QRadioButton* optXYZ;
    QCheckBox* chkOnlyPolyPts;
    // Grid tools through the engine
    QPushButton* cmdBlank;
    QGroupBox* fraBlankArea;
    QRadioButton* optBlankOutside;
    QRadioButton* optBlankInside;
    QPushButton* cmdExtract;
    QGroupBox* fraExtract;
    QCheckBox* chkRedArea;
    QCheckBox* chkRedRow;
    QLineEdit* txtRedRow;
    QGroupBox* fraPlotOutput;
    QCheckBox* chkPlotSurfer;
    QCheckBox* chkStartSurfer;

    // The list of chosen files, numbered from 1; its count shows in txtNoFiles.
    BatchFileList FileList;
    int CurrentFile = 1;  // the listed file the per-file procedures work on
    // The window's own engine reference, set by the grid tools and PlotSurfer.
    SurferRef SurferApp;
    // The name suffix of the file the extract works on ("er2", "e", "r2").
    std::string ExtSuffix;

  private:
    // The window's parts, built in this order by the constructor: the controls of each
    // group, then their arrangement and the handlers' connections.
    void BuildListAndFileTools();
    void BuildUndercutFrame();
    void BuildOutlineAndThicknessFrames();
    void BuildGridTools();
    void LayOut();
    void ConnectHandlers();
    // The batch loop of the tools that go over the list: the chosen file is added when
    // the list is empty, then `work` runs for each listed file in order with CurrentFile
    // set. In a list of two or more, a file whose work fails is set aside with its reason
    // and the batch goes on (EachSettingAside); a single file's failure and a stop (Esc,
    // or Cancel at a prompt) end the tool with the list kept. A run that goes through
    // clears the list; nullopt when nothing was listed.
    struct BatchEnd {
        int count = 0;                // files listed
        std::vector<SetAside> aside;  // those not treated, with why
    };
    std::optional<BatchEnd> ForEachListed(const std::function<void(BatchFile&)>& work);
    // The end of a batch that went through: `first`, then "Done: <files written>."; with
    // files set aside, the line begins by counting them ("<step>: 2 of 3 files <done>; not
    // <done>: b.txt.") and a message titled `step` names each with its reason.
    void SayBatchDone(const std::string& step, const std::string& done, const RunFeedback& feedback,
                      const BatchEnd& end, BusyCursor& busy, const std::string& first = {});
    // The list, its count and the direction of the enamel thickness as they now stand.
    void ShowList();
    // The status line after a step that ended well: `first`, "Done: <files written>." and
    // `more`.
    void SayDone(const RunFeedback& feedback, const std::string& more = {},
                 const std::string& first = {});
    // The grid tools' connection: a new instance with "Start new Surfer (v8)", else the
    // running one.
    void ConnectSurfer();
    // The plot choices PlotSurfer reads.
    PlotSettings ownPlot_;
    PlotSettings* plot_ = &ownPlot_;
};

}  // namespace orv
