/*
 * Builds and runs the point-cloud window in Qt: the constructor makes every widget, lays them out,
 * then connects the handlers. The user fills FileList through the picker. Each tool button reads
 * its settings from the boxes and runs its Run function either on the first two listed files or on
 * each listed file through ForEachListed. ForEachListed sets CurrentFile before each file's work
 * and clears the list afterwards. Runs report through a StepFeedback to stepStatus and pbarPtsPrcd
 * and end in SayDone or SayBatchDone. FileList, CurrentFile, SurferApp and plot_ are the state the
 * handlers share.
 */
#include "pointcloud/frmPtCloud.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "platform/progressbar.h"
#include "platform/windowfit.h"
#include "pointcloud/cloudtools_run.h"
#include "pointcloud/core/join.h"
#include "pointcloud/core/undercutshare.h"
#include "pointcloud/gridtools.h"
#include "pointcloud/gridtools_run.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/setaside.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/digitise.h"
#include "surfer/plotgrid.h"

namespace orv {

namespace {
// These texts are both the combo's entries and what cmbFileType_Click and Form_Load compare
// against, so a changed text must change in all three places.
const char* const kTypeText = "Text file (*.txt,*.dat)";
const char* const kTypeWrl = "VRML file Polygons (*.wrl)";
const char* const kTypeAll = "Show all files (*.*)";

// Converts a box's text to a number through Str and Val; the boxes' texts are never checked here.
double ValOf(const QLineEdit* box) {
    return Val(Str(box->text()));
}

// The counts beside "No. points in file" and "Points processed" as a run goes.
class Counts : public PtCloudView {
  public:
    // Holds the labels without owning them; a Counts lives on the stack of one click handler while
    // the window's labels outlive it.
    Counts(QLabel* read, QLabel* done) : read_(read), done_(done) {}
    // Called by the run functions as they read and as they judge points.
    void PointsRead(std::int64_t count) override { read_->setText(QString::number(count)); }
    void PointsDone(std::int64_t count) override { done_->setText(QString::number(count)); }

  private:
    QLabel* read_;
    QLabel* done_;
};

// The counts, and the question a radius finer than the points' spacing asks: once in a
// batch, the answer standing for the files after it.
class UndercutView : public Counts {
  public:
    // busy_ refers to the click's BusyCursor, so the view is created after it in the same handler
    // and dies before it.
    UndercutView(QLabel* read, QLabel* done, BusyCursor& busy, int files)
        : Counts(read, done), busy_(busy), files_(files) {}
    bool GoOnDespite(const std::string& warning) override {
        // Once the user has said Yes, every later file of the same batch goes on without asking; a
        // No keeps goOn_ false and returns false to the run.
        if (goOn_) return true;
        // The normal cursor comes back before the message box, so the question is not shown under
        // a busy cursor.
        busy_.Restore();
        // With more than one listed file the question covers the rest of the list too, since the
        // answer stands for them.
        const std::string question =
            files_ > 1 ? "Go on with these settings for this file and the rest of the list? (No "
                         "stops before anything of this file is written.)"
                       : "Go on with these settings? (No stops before anything is written.)";
        goOn_ = MsgBox(warning + "\r\n\r\n" + question, MsgButtons::YesNo, "Point spacing") ==
                MsgResult::Yes;
        return goOn_;
    }

  private:
    BusyCursor& busy_;
    int files_;
    bool goOn_ = false;
};

QString FileNameOf(const std::string& path) {
    // Only the last path part is shown in the list and in messages; the full path goes to the list
    // item's tooltip.
    return QString::fromStdString(std::filesystem::path(path).filename().string());
}

// The user ended the tool at a prompt: a stop like Esc, which the step's line says with
// what was written before it.
[[noreturn]] void StopAtPrompt(RunFeedback& feedback) {
    // Cancel marks the step as stopped before the throw unwinds out of ForEachListed's work, so
    // the line reports a stop with what was written.
    feedback.Cancel();
    throw OperationCancelled();
}

// What a batch has written once `n` files are done, as a stop line names it.
QString FilesDone(int n) {
    // FilesDone(1) reads "the results of 1 file", FilesDone(3) "the results of 3 files".
    return n == 1 ? QString("the results of 1 file") : QString("the results of %1 files").arg(n);
}

}  // namespace

// The order matters: the Build functions create every widget LayOut places, and the handlers are
// connected only after every control they touch exists.
frmPtCloud::frmPtCloud(QWidget* parent) : QWidget(parent) {
    setObjectName("frmPtCloud");
    setWindowTitle("Point Clouds");
    BuildListAndFileTools();
    BuildUndercutFrame();
    BuildOutlineAndThicknessFrames();
    BuildGridTools();
    LayOut();
    ConnectHandlers();
}

// The banner, the picker, the file list, and the join and tip calibration tools.
void frmPtCloud::BuildListAndFileTools() {
    lblBanner =
        MakeBanner(this, "lblBanner",
                   "Carries out cleaning and decimating of point clouds, including removing "
                   "undercuts.");
    PickerBehaviour b;
    b.refreshAfterDir = true;
    // The names and the member pointers pair up by position: "Drive2" with Drive2, "Dir2" with
    // Dir2 and so on; the pattern is the one cmbFileType_Click sets for text files.
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label2", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label2, &Text2, &DirC}, "*.txt;*.dat",
                            "*.txt,*.dat", b);
    cmbFileType = MakeCombo(this, "cmbFileType", {kTypeText, kTypeWrl, kTypeAll});

    cmdAddFilename = MakeButton(this, "cmdAddFilename", "Add filename");
    cmdClearFilenames = MakeButton(this, "cmdClearFilenames", "Clear filenames");
    txtNoFiles = MakeLabel(this, "txtNoFiles", "0");
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName("lstFiles");
    // The list only shows what FileList holds, so it takes no selection or focus; files are added
    // through the picker.
    lstFiles->setSelectionMode(QAbstractItemView::NoSelection);
    lstFiles->setFocusPolicy(Qt::NoFocus);
    // Room for four names; more scroll.
    lstFiles->setFixedHeight(4 * lstFiles->fontMetrics().lineSpacing() +
                             2 * lstFiles->frameWidth() + 4);
    cmdExit = MakeButton(this, "cmdExit", "Exit");

    cmdTipCal = MakeButton(this, "cmdTipCal", "Adjust for tip calibration");
    txtTipCalX = MakeText(this, "txtTipCalX", "0.000");
    txtTipCalY = MakeText(this, "txtTipCalY", "0.000");
    txtTipCalZ = MakeText(this, "txtTipCalZ", "0.000");
    // The tips are looked up by their text in cmbTipNo_Click, so the order here is only the order
    // shown.
    cmbTipNo = MakeCombo(
        this, "cmbTipNo",
        {"t0", "t5", "t8", "t1", "t2", "t3", "t4", "t6", "t7", "t9", "t10", "t11", "t12"});
    cmdJoinFiles = MakeButton(this, "cmdJoinFiles", "Join files");
    chkReZero = MakeCheck(this, "chkReZero", "Re-zero x,y,z after joined", true);
}

// "Remove undercuts", with the progress shared by the long tools.
void frmPtCloud::BuildUndercutFrame() {
    fraUndercuts = MakeFrame(this, "fraUndercuts", "Remove undercuts");
    cmdRemoveUndercuts = MakeButton(fraUndercuts, "cmdRemoveUndercuts", "Remove undercuts");
    pbarPtsPrcd = new QProgressBar(fraUndercuts);
    pbarPtsPrcd->setObjectName("pbarPtsPrcd");
    txtNoPts = MakeLabel(fraUndercuts, "txtNoPts");
    txtNoPtsPrcd = MakeLabel(fraUndercuts, "txtNoPtsPrcd");
    // The radius box's text, not its value, ends up in the output name: UndercutStemFromTexts
    // takes its last three characters, so "0.020" gives "020".
    txtSearchRadius = MakeText(fraUndercuts, "txtSearchRadius", "0.020");
    // The box starts checked and Frame8 starts hidden below; chkDefaultSet_Click keeps the frame's
    // visibility the inverse of the box.
    chkDefaultSet = MakeCheck(fraUndercuts, "chkDefaultSet", "Use default settings", true);
    chkWriteRej = MakeCheck(fraUndercuts, "chkWriteRej", "Write rejected points to sep file", true);
    chkMould = MakeCheck(fraUndercuts, "chkMould", "Mould scan", false);
    Frame8 = MakeFrame(fraUndercuts, "Frame8", "Advanced settings");
    txtBinSize = MakeText(Frame8, "txtBinSize", "0.030");
    // The growth is a proportion of the radius: with 0.25 and a radius of 0.020 the window grows
    // by 0.005 each time.
    txtSearchRadiusInc = MakeText(Frame8, "txtSearchRadiusInc", "0.25");
    chkFindNeigh = MakeCheck(Frame8, "chkFindNeigh", "Always find neighbour", true);
    auto* fraMethod = MakeFrame(Frame8, "fraMethod", "Method");
    optThresh = MakeOption(fraMethod, "optThresh", "Threshold of height from max height", true);
    txtThresh = MakeText(fraMethod, "txtThresh", "0.05");
    optProp = MakeOption(fraMethod, "optProp", "Proportion of max height in search area", false);
    txtProp = MakeText(fraMethod, "txtProp", "0.9");
    // The two methods are grouped so that RemoveUndercuts needs to read only optProp to know which
    // rule runs.
    MakeOptionGroup(fraMethod, {optThresh, optProp});
    auto* method = new QGridLayout(fraMethod);
    method->addWidget(optThresh, 0, 0);
    method->addWidget(txtThresh, 0, 1);
    method->addWidget(optProp, 1, 0);
    method->addWidget(txtProp, 1, 1);
    auto* adv = new QGridLayout(Frame8);
    adv->addWidget(new QLabel("Bin size"), 0, 0);
    adv->addWidget(txtBinSize, 0, 1);
    adv->addWidget(new QLabel("Inc search radius by prop of radius"), 1, 0);
    adv->addWidget(txtSearchRadiusInc, 1, 1);
    adv->addWidget(chkFindNeigh, 2, 0, 1, 2);
    adv->addWidget(fraMethod, 3, 0, 1, 2);
    // Hidden from the start because default settings are checked; the window's first size leaves
    // no room for it.
    Frame8->setVisible(false);
    auto* uc = new QGridLayout(fraUndercuts);
    // u moves on only after a row's last widget, so a button and its checkbox share row 0.
    int u = 0;
    uc->addWidget(cmdRemoveUndercuts, u, 0);
    uc->addWidget(chkMould, u++, 1);
    uc->addWidget(new QLabel("Primary search radius"), u, 0);
    uc->addWidget(txtSearchRadius, u++, 1);
    uc->addWidget(chkWriteRej, u++, 0, 1, 2);
    uc->addWidget(new QLabel("No. points in file"), u, 0);
    uc->addWidget(txtNoPts, u++, 1);
    uc->addWidget(new QLabel("Points processed"), u, 0);
    uc->addWidget(txtNoPtsPrcd, u++, 1);
    uc->addWidget(pbarPtsPrcd, u++, 0, 1, 2);
    uc->addWidget(chkDefaultSet, u++, 0, 1, 2);
    uc->addWidget(Frame8, u++, 0, 1, 2);
}

// "Blanking outline" and "Enamel thickness" (with the coloured VRML).
void frmPtCloud::BuildOutlineAndThicknessFrames() {
    fraOutline = MakeFrame(this, "fraOutline", "Blanking outline");
    cmdCreateBlankingFile = MakeButton(fraOutline, "cmdCreateBlankingFile", "Create blanking file");
    txtBlnBinSize = MakeText(fraOutline, "txtBlnBinSize", "0.1");
    chkBlankedAreaPts = MakeCheck(fraOutline, "chkBlankedAreaPts",
                                  "Create points file with points in blanked area", true);
    auto* ol = new QGridLayout(fraOutline);
    ol->addWidget(cmdCreateBlankingFile, 0, 0);
    ol->addWidget(new QLabel("Bin size"), 0, 1);
    ol->addWidget(txtBlnBinSize, 0, 2);
    ol->addWidget(chkBlankedAreaPts, 1, 0, 1, 3);

    fraThickness = MakeFrame(this, "fraThickness", "Enamel thickness");
    cmdEnamThickCalc = MakeButton(fraThickness, "cmdEnamThickCalc", "Calculate");
    txtBinSizeE = MakeText(fraThickness, "txtBinSizeE", "0.25");
    cmdPointsToWrl = MakeButton(fraThickness, "cmdPointsToWrl", "Convert");
    optXYZT = MakeOption(fraThickness, "optXYZT", "x,y,z,t", true);
    optXYZ = MakeOption(fraThickness, "optXYZ", "x,y,z", false);
    MakeOptionGroup(fraThickness, {optXYZT, optXYZ});
    chkOnlyPolyPts = MakeCheck(fraThickness, "chkOnlyPolyPts",
                               "Only write to file points used in polygons", true);
    auto* th = new QGridLayout(fraThickness);
    int t = 0;
    auto* thicknessNote = new QLabel(
        "Input surface of interest point cloud file first, then surface to find distance to");
    thicknessNote->setWordWrap(true);
    // The window's size follows the labels' one-line hints, so the wrapped note keeps the
    // two lines it takes in the column's width rather than being cut to one.
    thicknessNote->setMinimumHeight(2 * thicknessNote->fontMetrics().lineSpacing() + 2);
    th->addWidget(thicknessNote, t++, 0, 1, 3);
    // ShowList fills this label from the first two listed files; it takes two lines like the note
    // above.
    lblThickDirection = MakeLabel(fraThickness, "lblThickDirection");
    lblThickDirection->setWordWrap(true);
    lblThickDirection->setMinimumHeight(2 * lblThickDirection->fontMetrics().lineSpacing() + 2);
    th->addWidget(lblThickDirection, t++, 0, 1, 3);
    th->addWidget(cmdEnamThickCalc, t, 0);
    th->addWidget(new QLabel("Bin size"), t, 1);
    th->addWidget(txtBinSizeE, t++, 2);
    th->addWidget(new QLabel("Input points file, then wrl polygon file"), t++, 0, 1, 3);
    th->addWidget(cmdPointsToWrl, t, 0);
    th->addWidget(optXYZT, t, 1);
    th->addWidget(optXYZ, t++, 2);
    th->addWidget(chkOnlyPolyPts, t++, 0, 1, 3);
}

// The grid tools through the engine, in a column of their own.
void frmPtCloud::BuildGridTools() {
    cmdBlank = MakeButton(this, "cmdBlank", "Digitise and blank grid");
    fraBlankArea = MakeFrame(this, "fraBlankArea", "Blank area");
    optBlankOutside = MakeOption(fraBlankArea, "optBlankOutside", "Outside", true);
    optBlankInside = MakeOption(fraBlankArea, "optBlankInside", "Inside", false);
    MakeOptionGroup(fraBlankArea, {optBlankOutside, optBlankInside});
    auto* ba = new QHBoxLayout(fraBlankArea);
    ba->addWidget(optBlankOutside);
    ba->addWidget(optBlankInside);
    cmdExtract = MakeButton(this, "cmdExtract", "Extract smaller grid");
    fraExtract = MakeFrame(this, "fraExtract", "Extract");
    chkRedArea = MakeCheck(fraExtract, "chkRedArea", "Reduce grid area", false);
    chkRedRow = MakeCheck(fraExtract, "chkRedRow", "Reduce no. rows/cols", false);
    // The text is checked by RequireRowColStep when Extract is pressed, before anything is asked
    // or written.
    txtRedRow = MakeText(fraExtract, "txtRedRow", "2");
    auto* ex = new QGridLayout(fraExtract);
    ex->addWidget(chkRedArea, 0, 0, 1, 2);
    ex->addWidget(chkRedRow, 1, 0);
    ex->addWidget(txtRedRow, 1, 1);
    fraPlotOutput = MakeFrame(this, "fraPlotOutput", "Plot output");
    chkPlotSurfer = MakeCheck(fraPlotOutput, "chkPlotSurfer", "Plot in Surfer", true);
    auto* po = new QVBoxLayout(fraPlotOutput);
    po->addWidget(chkPlotSurfer);
    // ConnectSurfer reads this box each time a grid tool starts.
    chkStartSurfer = MakeCheck(this, "chkStartSurfer", "Start new Surfer (v8)", false);
}

void frmPtCloud::LayOut() {
    // The second column: the outline and thickness tools over the grid tools, so that
    // the window stays low enough for a laptop screen with the advanced settings shown.
    auto* grids = new QVBoxLayout;
    grids->addWidget(fraOutline);
    grids->addWidget(fraThickness);
    grids->addWidget(cmdBlank);
    grids->addWidget(fraBlankArea);
    grids->addWidget(cmdExtract);
    grids->addWidget(fraExtract);
    grids->addWidget(fraPlotOutput);
    grids->addWidget(chkStartSurfer);
    grids->addStretch(1);
    // Every StepFeedback the tools create writes to this line, so it must exist before any handler
    // can run, which the constructor's order ensures.
    stepStatus = new StepStatus(this);
    // Three lines at most, the rest in the line's tooltip: on a laptop screen the window
    // stands at its full height, and a longer line took its room from the frames above.
    QLabel* line = stepStatus->Line();
    const QMargins m = line->contentsMargins();
    // The line is held to three of its font's lines plus its margins, so a long report cannot push
    // the frames above off a short screen.
    line->setMaximumHeight(3 * line->fontMetrics().lineSpacing() + m.top() + m.bottom());
    grids->addWidget(stepStatus);
    grids->addWidget(cmdExit, 0, Qt::AlignRight);

    // Picker and file list on the left; the tools on the right.
    auto* left = new QVBoxLayout;
    // The picker takes the spare height of the left column; the list keeps its fixed four-name
    // height.
    left->addLayout(picker->MakeLayout(), 1);
    left->addWidget(cmbFileType);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(cmdAddFilename);
    listRow->addWidget(cmdClearFilenames);
    listRow->addWidget(new QLabel("No. files"));
    listRow->addWidget(txtNoFiles);
    left->addLayout(listRow);
    left->addWidget(lstFiles);

    auto* tools = new QGridLayout;
    int r = 0;
    tools->addWidget(cmdJoinFiles, r, 0);
    tools->addWidget(chkReZero, r++, 1, 1, 6);
    tools->addWidget(cmdTipCal, r, 0);
    tools->addWidget(new QLabel("Tip"), r, 1);
    tools->addWidget(cmbTipNo, r++, 2, 1, 5);
    // The three offsets on one line, each wide enough for its default.
    for (QLineEdit* box : {txtTipCalX, txtTipCalY, txtTipCalZ})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance("-0.0000") + 16);
    tools->addWidget(new QLabel("x"), r, 1);
    tools->addWidget(txtTipCalX, r, 2);
    tools->addWidget(new QLabel("y"), r, 3);
    tools->addWidget(txtTipCalY, r, 4);
    tools->addWidget(new QLabel("z"), r, 5);
    tools->addWidget(txtTipCalZ, r++, 6);
    // The undercut frame spans all seven columns of the tool grid, under the tip calibration row.
    tools->addWidget(fraUndercuts, r++, 0, 1, 7);
    // The stretch goes to the empty row below the frame, so the tool rows stay packed at the top.
    tools->setRowStretch(r, 1);

    auto* right = new QHBoxLayout;
    right->addLayout(tools, 1);
    right->addLayout(grids, 1);
    LayOutBannerOverColumns(this, lblBanner, left, right);

    // The count and the direction line are filled before the window is first shown.
    ShowList();
}

void frmPtCloud::ConnectHandlers() {
    OnEvent(cmbFileType, &QComboBox::currentIndexChanged, this, "File type",
            [this] { cmbFileType_Click(); });
    OnEvent(chkDefaultSet, &QCheckBox::toggled, this, "Use default settings",
            [this] { chkDefaultSet_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
    OnEvent(cmdAddFilename, &QPushButton::clicked, this, "Add filename",
            [this] { cmdAddFilename_Click(); });
    // A double-click on a file name does the same as the Add filename button.
    OnEvent(File2, &FileListBox::DblClick, this, "Add filename",
            [this] { cmdAddFilename_Click(); });
    OnEvent(cmdClearFilenames, &QPushButton::clicked, this, "Clear filenames",
            [this] { cmdClearFilenames_Click(); });
    OnEvent(cmdJoinFiles, &QPushButton::clicked, this, "Join files",
            [this] { cmdJoinFiles_Click(); });
    OnEvent(cmdTipCal, &QPushButton::clicked, this, "Adjust for tip calibration",
            [this] { cmdTipCal_Click(); });
    // The tip combo uses OnListClick rather than OnEvent.
    OnListClick(cmbTipNo, this, "Tip", [this] { cmbTipNo_Click(); });
    OnEvent(cmdEnamThickCalc, &QPushButton::clicked, this, "Enamel thickness",
            [this] { cmdEnamThickCalc_Click(); });
    OnEvent(cmdCreateBlankingFile, &QPushButton::clicked, this, "Create blanking file",
            [this] { cmdCreateBlankingFile_Click(); });
    OnEvent(cmdRemoveUndercuts, &QPushButton::clicked, this, "Remove undercuts",
            [this] { cmdRemoveUndercuts_Click(); });
    OnEvent(cmdPointsToWrl, &QPushButton::clicked, this, "Convert",
            [this] { cmdPointsToWrl_Click(); });
    OnEvent(cmdBlank, &QPushButton::clicked, this, "Digitise and blank grid",
            [this] { cmdBlank_Click(); });
    OnEvent(cmdExtract, &QPushButton::clicked, this, "Extract smaller grid",
            [this] { cmdExtract_Click(); });
}

frmPtCloud::frmPtCloud(PlotSettings& plot, QWidget* parent) : frmPtCloud(parent) {
    // PlotSurfer reads the plot settings through plot_, which is set only by this constructor.
    plot_ = &plot;
}

frmPtCloud::~frmPtCloud() = default;

void frmPtCloud::Form_Load() {
    pbarPtsPrcd->setVisible(false);
    // The picker already holds the text pattern from its construction; this only shows the
    // matching entry.
    cmbFileType->setCurrentText(kTypeText);
}

void frmPtCloud::cmbFileType_Click() {
    const QString t = cmbFileType->currentText();
    // An entry matching none of the three leaves the pattern unchanged.
    if (t == kTypeText)
        File2->SetPattern("*.txt;*.dat");
    else if (t == kTypeWrl)
        File2->SetPattern("*.wrl");
    else if (t == kTypeAll)
        File2->SetPattern("*.*");
}

void frmPtCloud::chkDefaultSet_Click() {
    // The window grows by the room the advanced settings need as they show and gives it
    // back as they hide, so that it never stays larger than it needs.
    const QSize before = minimumSizeHint(), was = size();
    Frame8->setVisible(!chkDefaultSet->isChecked());
    // The frames above it learn of the change through posted layout requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout()) layout()->activate();
    const QSize after = minimumSizeHint();
    // Only a shown top-level window is resized; expandedTo keeps the result at least as large as
    // the new minimum.
    if (isWindow() && isVisible()) FitToScreen(*this, (was + after - before).expandedTo(after));
}

void frmPtCloud::cmdExit_Click() {
    UnloadThisWindow(this);
}

void frmPtCloud::cmdAddFilename_Click() {
    BusyCursor busy;
    const std::string name = Str(Text2->text());
    // FileList decides whether the name is taken; any refusal is explained by AddRefusalText with
    // the list's own rule and nothing changes.
    const AddResult r = FileList.Add(Str(File2->Path()), name);
    if (r != AddResult::Added) {
        // The cursor is restored before the message so the user is not answering under a busy
        // cursor.
        busy.Restore();
        MsgBox(AddRefusalText(r, name, FileList.Rule()), MsgButtons::OK, "Filename");
        return;
    }
    ShowList();
    // The counts shown were of the files of the last run.
    txtNoPts->clear();
    txtNoPtsPrcd->clear();
}

void frmPtCloud::cmdClearFilenames_Click() {
    BusyCursor busy;
    // ShowList afterwards empties the shown list and puts the count back to 0.
    FileList.Clear();
    ShowList();
}

void frmPtCloud::ShowList() {
    txtNoFiles->setText(QString::number(FileList.FileCount()));
    lstFiles->clear();
    // Entries are numbered from 1, as FileList is indexed from 1 elsewhere in the window.
    int i = 0;
    for (const BatchFile& f : FileList) {
        auto* item =
            new QListWidgetItem(QString("%1  %2").arg(++i).arg(FileNameOf(f.FullName)), lstFiles);
        item->setToolTip(QString::fromStdString(f.FullName));
    }
    // The order decides which surface the distances are measured from.
    const QString arrow = QString(" ") + QChar(0x2192) + " ";
    // Only with exactly two files does the line name them; thickness runs only then, from the
    // first listed file to the second.
    if (FileList.FileCount() == 2) {
        const QString from = FileNameOf(FileList[1].FullName),
                      to = FileNameOf(FileList[2].FullName);
        lblThickDirection->setText("Direction: " + from + arrow + to + " (from each point of " +
                                   from + " to the nearest point of " + to + ")");
    } else {
        lblThickDirection->setText("Direction: first listed file" + arrow + "second");
    }
}

// Names each written file once in first-written order: paths a, b, a give "a, b".
void frmPtCloud::SayDone(const RunFeedback& feedback, const std::string& more,
                         const std::string& first) {
    // A file replaced twice (a list of one file twice) is one file.
    QStringList names;
    std::vector<std::string> seen;
    for (const std::string& path : feedback.Written()) {
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        seen.push_back(path);
        names << FileNameOf(path);
    }
    // `first` goes before the done words and `more` after them, each set apart by a blank when
    // given.
    QString line = first.empty() ? QString() : QStr(first) + " ";
    line += DoneLine(names.join(", "));
    if (!more.empty()) line += " " + QStr(more);
    stepStatus->Say(line);
}

std::optional<frmPtCloud::BatchEnd> frmPtCloud::ForEachListed(
    const std::function<void(BatchFile&)>& work) {
    // An empty list first takes the picker's current name, so a single file can be run without
    // pressing Add filename.
    if (FileList.Empty()) cmdAddFilename_Click();
    BatchEnd end;
    end.count = FileList.FileCount();
    // Still empty when that add was refused: the caller says nothing.
    if (end.count == 0) return std::nullopt;
    // EachSettingAside runs the work for indexes 1 to count and gives back the files it set aside,
    // named by their full paths.
    end.aside = EachSettingAside(
        end.count, [&](int i) { return FileList[i].FullName; },
        [&](int i) {
            // CurrentFile is set before the work because RemoveUndercuts and CreateBlankingFile
            // find their file through it.
            CurrentFile = i;
            work(FileList[i]);
        });
    // The list is cleared once every file has been tried, so the next run starts from a new list.
    cmdClearFilenames_Click();
    return end;
}

void frmPtCloud::SayBatchDone(const std::string& step, const std::string& done,
                              const RunFeedback& feedback, const BatchEnd& end, BusyCursor& busy,
                              const std::string& first) {
    // No file set aside: the plain done line is all that is said.
    if (end.aside.empty()) {
        SayDone(feedback, {}, first);
        return;
    }
    // The files not treated first: a long line is cut at its end.
    const BatchWords words{.done = done, .one = "file", .many = "files"};
    // The set-aside line goes first, then `first`, and a message box repeats the details after the
    // line is shown.
    SayDone(feedback, {},
            SetAsideLine(step, end.aside, end.count, words) + (first.empty() ? "" : " " + first));
    busy.Restore();
    MsgBox(SetAsideMessage(end.aside, end.count, words), MsgButtons::OK, step);
}

void frmPtCloud::cmdJoinFiles_Click() {
    BusyCursor busy;
    // Joining needs at least two files; with fewer the button does nothing.
    if (FileList.FileCount() < 2) return;
    PtJoinOptions o;
    // All listed files go in list order.
    o.files.assign(FileList.begin(), FileList.end());
    o.reZero = chkReZero->isChecked();
    StepFeedback feedback(stepStatus, "Join files", pbarPtsPrcd);
    FileList[1].OutName = RunPtJoin(o, feedback).joined;
    cmdClearFilenames_Click();
    SayDone(feedback);
}

void frmPtCloud::cmdTipCal_Click() {
    BusyCursor busy;
    const double dx = ValOf(txtTipCalX), dy = ValOf(txtTipCalY), dz = ValOf(txtTipCalZ);
    // Zero offsets would leave every point as it is, so nothing is run or written.
    if (dx == 0 && dy == 0 && dz == 0) return;
    StepFeedback feedback(stepStatus, "Adjust for tip calibration", pbarPtsPrcd);
    Counts counts(txtNoPts, txtNoPtsPrcd);
    const auto end = ForEachListed([&](BatchFile& f) {
        // Each file's OutName becomes its adjusted file.
        f.OutName = RunPtTipCalibration({.file = f, .dx = dx, .dy = dy, .dz = dz}, feedback, counts)
                        .adjusted;
    });
    if (end) SayBatchDone("Adjust for tip calibration", "adjusted", feedback, *end, busy);
}

void frmPtCloud::cmbTipNo_Click() {
    std::string x, y, z;
    // A tip without a preset leaves the three boxes as they are.
    if (!TipPreset(Str(cmbTipNo->currentText()), x, y, z)) return;
    txtTipCalX->setText(QStr(x));
    txtTipCalY->setText(QStr(y));
    txtTipCalZ->setText(QStr(z));
}

void frmPtCloud::cmdEnamThickCalc_Click() {
    BusyCursor busy;
    // Thickness takes exactly two files; any other count does nothing.
    if (FileList.FileCount() != 2) return;
    StepFeedback feedback(stepStatus, "Enamel thickness", pbarPtsPrcd);
    Counts counts(txtNoPts, txtNoPtsPrcd);
    // The names are taken now because the list is cleared before the done line quotes them.
    const std::string from = Str(FileNameOf(FileList[1].FullName)),
                      to = Str(FileNameOf(FileList[2].FullName));
    FileList[1].OutName =
        RunPtThickness({.surface = FileList[1], .to = FileList[2], .binSize = ValOf(txtBinSizeE)},
                       feedback, counts)
            .distances;
    cmdClearFilenames_Click();
    SayDone(feedback,
            "The distance from each point of " + from + " to the nearest point of " + to + ".");
}

void frmPtCloud::cmdCreateBlankingFile_Click() {
    BusyCursor busy;
    StepFeedback feedback(stepStatus, "Create blanking file", pbarPtsPrcd);
    // counted up after each file, so a stop later in the batch can say how many were finished.
    int written = 0;
    const auto end = ForEachListed([&](BatchFile&) {
        CreateBlankingFile(feedback);
        feedback.WroteSummary(FilesDone(++written));
    });
    if (end) SayBatchDone("Create blanking file", "outlined", feedback, *end, busy);
}

void frmPtCloud::CreateBlankingFile(RunFeedback& feedback) {
    BatchFile& f = FileList[CurrentFile];
    const PtOutlineResult r = RunPtOutline({.file = f,
                                            .binSize = ValOf(txtBlnBinSize),
                                            .mould = chkMould->isChecked(),
                                            .fillers = chkBlankedAreaPts->isChecked()},
                                           feedback);
    // OutName changes only when a points file of the blanked area was written.
    if (!r.pointsFile.empty()) f.OutName = r.pointsFile;
}

void frmPtCloud::cmdRemoveUndercuts_Click() {
    BusyCursor busy;
    StepFeedback feedback(stepStatus, "Remove undercuts", pbarPtsPrcd);
    // Adding here rather than in ForEachListed lets the view below count the added file, so a
    // single file gets the single-file question.
    if (FileList.Empty()) cmdAddFilename_Click();
    UndercutView view(txtNoPts, txtNoPtsPrcd, busy, FileList.FileCount());
    std::vector<std::string> shares;  // one sentence a file
    int cleaned = 0;
    const auto end = ForEachListed([&](BatchFile& f) {
        const PtUndercutResult r = RemoveUndercuts(feedback, view);
        shares.push_back(Str(FileNameOf(f.FullName)) + ": " +
                         UndercutShareText(r.removed, r.points));
        feedback.WroteSummary(FilesDone(++cleaned));
    });
    std::string said;
    // Sentences are joined with "; ", as "a.txt: 10 of 100 points …; b.txt: …", and end with one
    // full stop.
    for (const std::string& share : shares)
        said += (said.empty() ? "" : "; ") + share;
    // Nothing more is said when no file was run.
    if (end)
        SayBatchDone("Remove undercuts", "cleaned", feedback, *end, busy,
                     said.empty() ? said : said + ".");
}

PtUndercutResult frmPtCloud::RemoveUndercuts(RunFeedback& feedback, PtCloudView& view) {
    BatchFile& f = FileList[CurrentFile];
    // The boxes' texts go over unconverted so the run can parse them and name the output from
    // them.
    const PtUndercutResult r = RunPtUndercuts({.file = f,
                                               .radiusText = Str(txtSearchRadius->text()),
                                               .binSizeText = Str(txtBinSize->text()),
                                               .growthText = Str(txtSearchRadiusInc->text()),
                                               .thresholdText = Str(txtThresh->text()),
                                               .proportionText = Str(txtProp->text()),
                                               .defaults = chkDefaultSet->isChecked(),
                                               .proportion = optProp->isChecked(),
                                               .alwaysFindNeighbour = chkFindNeigh->isChecked(),
                                               .writeRejected = chkWriteRej->isChecked(),
                                               .mould = chkMould->isChecked()},
                                              feedback, view);
    // With default settings, the boxes are filled with the bin size and threshold the radius gave,
    // so they show what was used.
    if (chkDefaultSet->isChecked()) {
        // The settings the radius gave, in the boxes they stand for.
        txtBinSize->setText(QStr(r.binSizeShown));
        txtThresh->setText(QStr(r.thresholdShown));
        // The growth box is reset to 0.25 only when some window was empty and the radius grew.
        if (r.radiusGrew) txtSearchRadiusInc->setText("0.25");
    }
    // The kept points' file becomes the entry's output.
    f.OutName = r.kept;
    return r;
}

void frmPtCloud::cmdPointsToWrl_Click() {
    BusyCursor busy;
    // The first file gives the points, the second the polygons; fewer than two does nothing.
    if (FileList.FileCount() < 2) return;
    StepFeedback feedback(stepStatus, "Coloured VRML", pbarPtsPrcd);
    Counts counts(txtNoPts, txtNoPtsPrcd);
    const PtColouredVrmlResult r =
        RunPtColouredVrml({.points = FileList[1],
                           .polygons = FileList[2],
                           .coloured = optXYZT->isChecked(),
                           .onlyPolygonPoints = chkOnlyPolyPts->isChecked()},
                          feedback, counts);
    // The polygon path is copied because the list is cleared before the message names it.
    const std::string polygons = FileList[2].FullName;
    FileList[1].OutName = r.vrml;
    cmdClearFilenames_Click();
    SayDone(feedback, ColouredVrmlFacesText(r) + ".");
    // Four-cornered faces are only reported after the done line; the VRML has already been
    // written.
    if (r.fourCornerFaces > 0) {
        busy.Restore();
        MsgBox("The polygon file \"" + polygons + "\" has " + std::to_string(r.fourCornerFaces) +
               (r.fourCornerFaces == 1 ? " face" : " faces") +
               " with four corners; only the first three corners of each were used.");
    }
}

// ---- grid tools through the engine

void frmPtCloud::ConnectSurfer() {
    // Starts a new engine only when "Start new" is checked.
    SurferApp = AttachSurfer(chkStartSurfer->isChecked());
}

void frmPtCloud::cmdBlank_Click() {
    BusyCursor busy;
    // The engine is attached before any prompt is shown.
    ConnectSurfer();
    // Each grid's blanking reports here; Esc stops the run and the line names what it
    // wrote.
    StepFeedback feedback(stepStatus, "Digitise and blank grid");
    const auto end = ForEachListed([&](BatchFile& f) {
        // A digit file left from an earlier step is not taken without asking (the
        // prompt's own check); Cancel, or No to that question, ends the tool.
        const auto pts =
            GetDigitisedPoints(ptgrid::BlankInstruction(f.Base), DigitFileName(), f.Dir,
                               ptgrid::BlankPointsName(f.DirBase), 3, f.FullName);
        // No points means the user cancelled or refused the old digit file, which ends the whole
        // batch.
        if (!pts) StopAtPrompt(feedback);
        // The digitised points' file is recorded before blanking so a later stop still names it.
        feedback.Wrote(ptgrid::BlankPointsName(f.DirBase));
        f.OutName = RunPtBlank(SurferApp,
                               {.grid = f.FullName,
                                .dirBase = f.DirBase,
                                .area = *pts,
                                .inside = optBlankInside->isChecked()},
                               feedback)
                        .blankedGrid;
    });
    if (end) SayBatchDone("Digitise and blank grid", "blanked", feedback, *end, busy);
}

void frmPtCloud::cmdExtract_Click() {
    BusyCursor busy;
    const bool area = chkRedArea->isChecked();
    const bool rows = chkRedRow->isChecked();
    if (!area && !rows) return;
    // One set of options serves every file; grid and dirBase are replaced per file and corners
    // only when an area is digitised.
    PtExtractOptions o;
    // Refused before anything is asked or written, not by the engine after the user has
    // digitised.
    if (rows) o.step = ptgrid::RequireRowColStep(Str(txtRedRow->text()));
    ConnectSurfer();
    // Each grid's extraction reports here; Esc stops the run and the line names what it
    // wrote.
    StepFeedback feedback(stepStatus, "Extract smaller grid");
    const auto end = ForEachListed([&](BatchFile& f) {
        o.grid = f.FullName;
        o.dirBase = f.DirBase;
        if (area) {
            // Corners the box cannot take are refused before their copy replaces the
            // corners of an earlier run.
            const auto pts =
                GetDigitisedPoints(ptgrid::ExtractInstruction(f.Base), DigitFileName(), f.Dir,
                                   ptgrid::ExtractPointsName(f.DirBase), 2, f.FullName,
                                   [](const std::vector<XYPoint>& corners) {
                                       // Runs on the digitised corners before they are written, so
                                       // bad corners leave the earlier run's file in place.
                                       ptgrid::RequireBoxCorners(corners[0], corners[1]);
                                   });
            if (!pts) StopAtPrompt(feedback);
            feedback.Wrote(ptgrid::ExtractPointsName(f.DirBase));
            o.corners = {(*pts)[0], (*pts)[1]};
        }
        const PtExtractResult r = RunPtExtract(SurferApp, o, feedback);
        // Each file overwrites ExtSuffix, so after the batch it holds the last file's suffix.
        ExtSuffix = r.suffix;
        f.OutName = r.extractedGrid;
        // Each extracted grid is plotted as it is made, under its base name.
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, f.Base);
    });
    if (end) SayBatchDone("Extract smaller grid", "cut down", feedback, *end, busy);
}

void frmPtCloud::PlotSurfer(const std::string& GridFilename, const std::string& GridLabel) {
    // The grid functions window's "Plot output" choices of map type and label; image and
    // surface maps are that window's own.
    const PlotOptions o = plot_->OptionsFor(plot_->type);
    // Only map types 1 and 2 are plotted here; any other choice plots nothing.
    if (o.type != 1 && o.type != 2) return;
    // In one row 10 units apart, in the engine's own light and colours, on the running
    // engine in the version-8 form whatever the version keyword.
    PlotOptions row;
    row.type = o.type;
    // A label is drawn only when asked for and there is a label to draw.
    row.label = o.label && !GridLabel.empty();
    row.place = PlotPlace::Row;
    row.reliefLight = false;
    row.colourScale = false;
    row.v8Always = true;
    SurferApp = AttachSurfer(false, false);
    // CurrentFile, the grid's place in the list, goes to PlotGrid with the row settings.
    PlotGrid(*SurferApp, GridFilename, CurrentFile, row);
}

}  // namespace orv
