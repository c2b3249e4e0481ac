/*
 * Builds the file-format conversion window and runs the conversion picked in its From and To
 * lists. The constructor builds every tab's widgets, lays them out and connects the handlers;
 * Form_Load then fills the From list from the FileTypes table, whose rows also name each To type's
 * converting member function. Files are listed into Files, with FileCount and OutSuffix kept
 * beside them; "Convert" resolves the two lists through Dispatch inside a StepFeedback that lives
 * only for that click and is reached through feedback_. List converters go through ForEachListed,
 * the point chain or their own loop and then plot, while single-file converters read the name box
 * through NamedFile. The list is cleared after every Convert, whatever the outcome.
 */
#include "convert/frmConversion.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "convert/core/autointervals.h"
#include "convert/core/conversions.h"
#include "convert/core/nametext.h"
#include "convert/core/pointconvert.h"
#include "convert/counterprogress.h"
#include "convert/gridconversions.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "platform/core/progress.h"
#include "platform/progressbar.h"
#include "pointcloud/core/undercuts.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numtext.h"
#include "shared/scopeguard.h"
#include "shared/scratch.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/connection.h"
#include "surfer/enginecalls.h"
#include "surfer/plotgrid.h"
#include "surfer/plotlayout.h"

namespace orv {

namespace {
// The text a number takes when it is written into a settings or statistics box.
QString Plain(double v) {
    return QString::fromStdString(FormatGeneral(v));
}

// These names sit both in the table and in the To list's text that ConvertGRD_WRL compares, so the
// three VRML entries must keep these exact strings to pick their geometry.
const char* const kGrd = "Surfer grid file (*.grd)";
const char* const kWrlElevation = "VRML file ElevationGrid (*.wrl)";
const char* const kWrlPolygons = "VRML file Polygons (*.wrl)";
const char* const kWrlSurface = "VRML file Polygons - surface (*.wrl)";

// Adds label/value rows to a grid.
void Row(QGridLayout* g, int row, const QString& caption, QWidget* a, QWidget* b = nullptr) {
    g->addWidget(new QLabel(caption), row, 0);
    g->addWidget(a, row, 1);
    if (b) g->addWidget(b, row, 2);
}

// The file types, in the order of the From list: each From type with the pattern of the
// file list, whether it presets the options for text on a grid, the input kind the point
// chain reads, and its To types, each with the converter the dispatcher runs.
struct ToType {
    // Matched against the To list's current text by exact string.
    const char* name;
    // Called on the window through (this->*convert)() once Dispatch finds the pair.
    void (frmConversion::*convert)();
};
struct FromType {
    const char* name;
    const char* pattern;
    // True for the gridded text inputs: choosing the type presets automatic intervals and nearest
    // neighbour, and clears both point stages.
    bool gridPresets;
    // Empty for types whose converter does not look at InputKind; Dispatch then leaves the
    // previous InputKind in place.
    const char* inputKind;
    std::vector<ToType> to;
};
const std::vector<FromType>& FileTypes() {
    using F = frmConversion;
    // Built once on first use. FindFromType's pointers into it stay valid for the program's life,
    // and the From list shows the rows in this order.
    static const std::vector<FromType> types = {
        {"Text file (irregular, e.g. Hawk) (*.txt)", "*.txt", false, "TxtIrreg",
         {{kGrd, &F::ConvertTXT_GRD}}},
        {"Text file (in grid) (*.txt)", "*.txt", true, "TxtGrid", {{kGrd, &F::ConvertTXT_GRD}}},
        {"Alicona text file (in grid) (*.txt)", "*.txt", true, "Alicona",
         {{kGrd, &F::ConvertTXT_GRD}}},
        {kGrd,
         "*.grd",
         false,
         "",
         {{"Picza file (*.pix)", &F::ConvertGRD_PIX},
          {kWrlElevation, &F::ConvertGRD_WRL},
          {kWrlPolygons, &F::ConvertGRD_WRL},
          {kWrlSurface, &F::ConvertGRD_WRL},
          {"DAT text file (*.dat)", &F::ConvertGRD_DAT},
          {"XYZ text file (*.xyz)", &F::ConvertGRD_XYZ},
          {"AutoCAD DXF file (*.dxf)", &F::ConvertGRD_DXF}}},
        {"Avizo surf file (*.surf)", "*.surf", false, "", {{kGrd, &F::ConvertSURF_GRD}}},
        {"STL surface file (*.stl)", "*.stl", false, "STL", {{kGrd, &F::ConvertTXT_GRD}}},
        {"CSV file (*.csv,*.dat)",
         "*.csv;*.dat",
         false,
         "",
         {{"VRML file (*.wrl)", &F::ConvertCSV_WRL},
          {"Tiff DEM file (*.tif)", &F::ConvertCSV_TIF}}},
        {"Picza file (*.pix)",
         "*.pix",
         false,
         "",
         {{kGrd, &F::ConvertPIX_GRD}, {"CSV file (*.csv,*.dat)", &F::ConvertPIX_CSV}}},
        {"Tiff text file (*.txt)",
         "*.txt",
         false,
         "",
         {{kGrd, &F::ConvertTIFF_GRD}, {"VRML file (*.wrl)", &F::ConvertTIFF_WRL}}},
        {"VRML file (*.wrl)", "*.wrl", false, "", {}},
        {"Show all files (*.*)", "*.*", false, "", {}},
    };
    return types;
}

// Exact match on the display name; null for any text not in the table, such as the empty text of a
// list with nothing chosen.
const FromType* FindFromType(const std::string& name) {
    for (const FromType& t : FileTypes())
        if (name == t.name) return &t;
    return nullptr;
}
}  // namespace

// The tab builders fill the tab pages BuildTop creates, and LayOut places widgets all the builders
// made. Handlers are connected last, so setting the boxes' initial text while building calls none
// of them.
frmConversion::frmConversion(QWidget* parent) : QWidget(parent) {
    setObjectName("frmConversion");
    setWindowTitle("File Format Conversion");
    BuildTop();
    BuildTxtGrdTab();
    BuildTifGrdTab();
    BuildOtherTab();
    BuildUcBlankTab();
    BuildPlotAndButtons();
    LayOut();
    ConnectHandlers();
}

// The name box, the picker, the types, the conversion list and the four tabs.
void frmConversion::BuildTop() {
    lblBanner = MakeBanner(this, "lblBanner",
                           "Converts between several common file formats (grd, wrl, txt).");
    lblInputName = MakeLabel(this, "lblInputName", "Input filename");
    PickerBehaviour pb;
    pb.labelOnFileClick = false;  // a click names the file only
    // The names and the widget pointers are matched by position: each name goes to the pointer at
    // the same place in the second list.
    picker = MakeFilePicker(this, {"Drive1", "Dir1", "File1", "txtPath", "Text1", "Command3"},
                            {&Drive1, &Dir1, &File1, &txtPath, &Text1, &Command3}, "*.*", "", pb);
    cmdRefreshDir = MakeButton(this, "cmdRefreshDir", "Ref");
    cmbFromFileType = MakeCombo(this, "cmbFromFileType");
    cmbToFileType = MakeCombo(this, "cmbToFileType");

    // Conversion list.
    cmdAddFilename = MakeButton(this, "cmdAddFilename", "Add filename");
    cmdAddAllFilenames = MakeButton(this, "cmdAddAllFilenames", "Add all filenames");
    txtNoFiles = MakeLabel(this, "txtNoFiles", "0");
    cmdClearFilenames = MakeButton(this, "cmdClearFilenames", "Clear filenames");
    chkStartSurfer = MakeCheck(this, "chkStartSurfer", "Start new Surfer (v8)", false);

    t = MakeTabs(this, "t");
    tabTxtGrd = MakeTab(t, "tabTxtGrd", "TXT to GRD");
    tabTifGrd = MakeTab(t, "tabTifGrd", "TIF to GRD");
    tabOther = MakeTab(t, "tabOther", "Other formats");
    tabUcBlank = MakeTab(t, "tabUcBlank", "UC and blank");
}

// Tab "TXT to GRD": the stages, the gridding, the file statistics and the counters.
void frmConversion::BuildTxtGrdTab() {
    Frame4 = MakeFrame(tabTxtGrd, "Frame4", "Point cloud pre-processing");
    chkRemoveUndercuts = MakeCheck(Frame4, "chkRemoveUndercuts", "Remove undercuts", true);
    chkBlankOutline = MakeCheck(Frame4, "chkBlankOutline", "Create blanking outline", true);
    chkDefaultSet = MakeCheck(Frame4, "chkDefaultSet", "Use default settings", true);
    auto* f4 = new QVBoxLayout(Frame4);
    f4->addWidget(chkRemoveUndercuts);
    f4->addWidget(chkBlankOutline);
    f4->addWidget(chkDefaultSet);

    Frame5 = MakeFrame(tabTxtGrd, "Frame5", "Gridding options");
    optInterval = MakeOption(Frame5, "optInterval", "Grid intervals", true);
    Label8 = MakeLabel(Frame5, "Label8", "X,Y");
    txtXInt = MakeText(Frame5, "txtXInt", "0.030");
    Label7 = MakeLabel(Frame5, "Label7", "Y");
    txtYInt = MakeText(Frame5, "txtYInt", "0.030");
    // The Y row starts hidden because "Equal X,Y int" starts checked; chkEqualXY_Click shows it
    // when equality is turned off.
    Label7->setVisible(false);
    txtYInt->setVisible(false);
    chkEqualXY = MakeCheck(Frame5, "chkEqualXY", "Equal X,Y int", true);
    optMaxNoRows = MakeOption(Frame5, "optMaxNoRows", "Max. no. rows/cols", false);
    txtMaxNoRows = MakeText(Frame5, "txtMaxNoRows", "200");
    optAutoInt =
        MakeOption(Frame5, "optAutoInt", "Auto calculate intervals (for regular grid data)", false);
    // The group makes the three interval choices exclusive, as the later groups do for their
    // options.
    grpIntervals = MakeOptionGroup(this, {optInterval, optMaxNoRows, optAutoInt});
    auto* f5 = new QGridLayout(Frame5);
    f5->addWidget(optInterval, 0, 0, 1, 4);
    f5->addWidget(Label8, 1, 0);
    f5->addWidget(txtXInt, 1, 1);
    f5->addWidget(Label7, 1, 2);
    f5->addWidget(txtYInt, 1, 3);
    f5->addWidget(chkEqualXY, 2, 0, 1, 4);
    f5->addWidget(optMaxNoRows, 3, 0, 1, 2);
    f5->addWidget(txtMaxNoRows, 3, 2);
    f5->addWidget(optAutoInt, 4, 0, 1, 4);

    Frame11 = MakeFrame(tabTxtGrd, "Frame11", "Gridding method");
    optKrig = MakeOption(Frame11, "optKrig", "Kriging", true);
    optInvDist = MakeOption(Frame11, "optInvDist", "Inverse distance", false);
    optNearNeigh = MakeOption(Frame11, "optNearNeigh", "Nearest neighbour", false);
    grpMethod = MakeOptionGroup(this, {optKrig, optInvDist, optNearNeigh});
    auto* f11 = new QVBoxLayout(Frame11);
    f11->addWidget(optKrig);
    f11->addWidget(optInvDist);
    f11->addWidget(optNearNeigh);

    Frame7 = MakeFrame(tabTxtGrd, "Frame7", "File statistics");
    cmdExamineFile = MakeButton(Frame7, "cmdExamineFile", "Examine");
    cmdExamineFile->setToolTip(
        "Counts the points of a point file (x, y, z text) and shows their x and y ranges");
    txtNoPts = MakeLabel(Frame7, "txtNoPts");
    txtRXMin = MakeLabel(Frame7, "txtRXMin");
    txtRXMax = MakeLabel(Frame7, "txtRXMax");
    txtRYMin = MakeLabel(Frame7, "txtRYMin");
    txtRYMax = MakeLabel(Frame7, "txtRYMax");
    txtNoOutputPts = MakeLabel(Frame7, "txtNoOutputPts");
    auto* f7 = new QGridLayout(Frame7);
    f7->addWidget(cmdExamineFile, 0, 0, 1, 3);
    Row(f7, 1, "No. pts", txtNoPts);
    Row(f7, 2, "X range", txtRXMin, txtRXMax);
    Row(f7, 3, "Y range", txtRYMin, txtRYMax);
    Row(f7, 4, "No. output pts", txtNoOutputPts);

    chkMould = MakeCheck(tabTxtGrd, "chkMould", "Mould scan", false);

    Frame13 = MakeFrame(tabTxtGrd, "Frame13", "Processing progress");
    txtNoUCPtsPrcd = MakeLabel(Frame13, "txtNoUCPtsPrcd");
    txtNoUCPts = MakeLabel(Frame13, "txtNoUCPts");
    pbarUCPtsPrcd = new QProgressBar(Frame13);
    pbarUCPtsPrcd->setObjectName("pbarUCPtsPrcd");
    txtNoOutlinePts = MakeLabel(Frame13, "txtNoOutlinePts");
    auto* f13 = new QGridLayout(Frame13);
    f13->addWidget(new QLabel("Remove undercuts"), 0, 0);
    f13->addWidget(txtNoUCPtsPrcd, 0, 1);
    f13->addWidget(new QLabel("/"), 0, 2);
    f13->addWidget(txtNoUCPts, 0, 3);
    f13->addWidget(pbarUCPtsPrcd, 1, 0, 1, 4);
    f13->addWidget(new QLabel("Create blanking outline"), 2, 0);
    f13->addWidget(txtNoOutlinePts, 2, 1);
    // Hidden until RunChain starts with a point stage checked.
    Frame13->setVisible(false);

    auto* t0 = new QGridLayout(tabTxtGrd);
    t0->addWidget(Frame4, 0, 0);
    t0->addWidget(Frame5, 0, 1);
    t0->addWidget(Frame11, 1, 0);
    t0->addWidget(Frame7, 1, 1);
    t0->addWidget(chkMould, 2, 0);
    t0->addWidget(Frame13, 3, 0, 1, 2);
    t0->setRowStretch(4, 1);
}

// Tab "TIF to GRD": the grey-level matrix's voxel sizes or fields of view.
void frmConversion::BuildTifGrdTab() {
    Frame12 = MakeFrame(tabTifGrd, "Frame12", "Data type");
    optInVox = MakeOption(Frame12, "optInVox", "Input voxel size", true);
    X_Input_Int = MakeText(Frame12, "X_Input_Int");
    Y_Input_Int = MakeText(Frame12, "Y_Input_Int");
    Z_Input_Height = MakeText(Frame12, "Z_Input_Height");
    optInFOV = MakeOption(Frame12, "optInFOV", "Input fields of view", false);
    X_Field = MakeText(Frame12, "X_Field", "X");
    Y_Field = MakeText(Frame12, "Y_Field", "Y");
    Z_Field = MakeText(Frame12, "Z_Field", "Z");
    grpDataType = MakeOptionGroup(this, {optInVox, optInFOV});
    chkUseZInFile = MakeCheck(tabTifGrd, "chkUseZInFile", "Use Z values in file", false);
    auto* f12 = new QGridLayout(Frame12);
    int r = 0;
    f12->addWidget(optInVox, r++, 0, 1, 2);
    Row(f12, r++, "X interval", X_Input_Int);
    Row(f12, r++, "Y interval", Y_Input_Int);
    Row(f12, r++, "Z height", Z_Input_Height);
    f12->addWidget(optInFOV, r++, 0, 1, 2);
    f12->addWidget(new QLabel(QString::fromUtf8("Full fields of view (\u00b5m)")), r++, 0, 1, 2);
    f12->addWidget(X_Field, r, 0);
    f12->addWidget(Y_Field, r++, 1);
    Row(f12, r++, QString::fromUtf8("Z height (\u00b5m)"), Z_Field);
    auto* t1 = new QVBoxLayout(tabTifGrd);
    t1->addWidget(Frame12);
    t1->addWidget(chkUseZInFile);
    t1->addStretch();
}

// Tab "Other formats": the surface, VRML, Picza and DAT options.
void frmConversion::BuildOtherTab() {
    Frame14 = MakeFrame(tabOther, "Frame14", "SURF to GRD options");
    chkSurfCmMm =
        MakeCheck(Frame14, "chkSurfCmMm", "Convert from cm to mm (variables in mm)", true);
    chkSurfRevZ = MakeCheck(Frame14, "chkSurfRevZ", "Reverse in z", true);
    chkSurfUseTxt = MakeCheck(Frame14, "chkSurfUseTxt", "Use converted surf txt file", false);
    auto* f14 = new QVBoxLayout(Frame14);
    f14->addWidget(chkSurfCmMm);
    f14->addWidget(chkSurfRevZ);
    f14->addWidget(chkSurfUseTxt);
    Frame1 = MakeFrame(tabOther, "Frame1", "Convert to WRL options");
    optOutAuto = MakeOption(Frame1, "optOutAuto", "Auto", true);
    optOutum = MakeOption(Frame1, "optOutum", QString::fromUtf8("\u00b5m"), false);
    optOutmm = MakeOption(Frame1, "optOutmm", "mm", false);
    grpWrlUnits = MakeOptionGroup(this, {optOutAuto, optOutum, optOutmm});
    chkTessaviewWRL = MakeCheck(Frame1, "chkTessaviewWRL", "Tessaview wrl format", false);
    auto* f1 = new QVBoxLayout(Frame1);
    for (QWidget* w :
         std::initializer_list<QWidget*>{optOutAuto, optOutum, optOutmm, chkTessaviewWRL})
        f1->addWidget(w);
    Frame2 = MakeFrame(tabOther, "Frame2", "Picza to CSV options");
    Option3 = MakeOption(Frame2, "Option3", "Full CSV (all data pts)", true);
    Option4 = MakeOption(Frame2, "Option4", "Part CSV (only Picza pts)", false);
    grpPiczaCsv = MakeOptionGroup(this, {Option3, Option4});
    auto* f2 = new QVBoxLayout(Frame2);
    f2->addWidget(Option3);
    f2->addWidget(Option4);
    Frame6 = MakeFrame(tabOther, "Frame6", "GRD to DAT options");
    chkRemoveBPts = MakeCheck(Frame6, "chkRemoveBPts", "Remove blanked points", true);
    chkRenameExt = MakeCheck(Frame6, "chkRenameExt", "Rename as", false);
    txtRenameExt = MakeText(Frame6, "txtRenameExt", ".txt");
    auto* f6 = new QGridLayout(Frame6);
    f6->addWidget(chkRemoveBPts, 0, 0, 1, 2);
    f6->addWidget(chkRenameExt, 1, 0);
    f6->addWidget(txtRenameExt, 1, 1);
    auto* t2 = new QGridLayout(tabOther);
    t2->addWidget(Frame14, 0, 0);
    t2->addWidget(Frame1, 0, 1);
    t2->addWidget(Frame2, 1, 0);
    t2->addWidget(Frame6, 1, 1);
    t2->setRowStretch(2, 1);
}

// Tab "UC and blank": the undercut and outline settings.
void frmConversion::BuildUcBlankTab() {
    Frame8 = MakeFrame(tabUcBlank, "Frame8", "Remove undercuts settings");
    // These starting texts stand until "Use default settings" (checked at load) rewrites the
    // radius, both bin sizes and the threshold from the X interval.
    txtSearchRadius = MakeText(Frame8, "txtSearchRadius", "0.020");
    txtBinSize = MakeText(Frame8, "txtBinSize", "0.030");
    txtSearchRadiusInc = MakeText(Frame8, "txtSearchRadiusInc", "0.25");
    chkFindNeigh = MakeCheck(Frame8, "chkFindNeigh", "Always find neighbour", true);
    chkWriteRej = MakeCheck(Frame8, "chkWriteRej", "Write rejected points to sep file", true);
    fraUcMethod = MakeFrame(Frame8, "fraUcMethod", "Method");
    optThresh = MakeOption(fraUcMethod, "optThresh", "Threshold of height from max height", true);
    txtThresh = MakeText(fraUcMethod, "txtThresh", "0.05");
    optProp = MakeOption(fraUcMethod, "optProp", "Proportion of max height in search area", false);
    txtProp = MakeText(fraUcMethod, "txtProp", "0.9");
    grpUcMethod = MakeOptionGroup(this, {optThresh, optProp});
    auto* fm = new QGridLayout(fraUcMethod);
    fm->addWidget(optThresh, 0, 0);
    fm->addWidget(txtThresh, 0, 1);
    fm->addWidget(optProp, 1, 0);
    fm->addWidget(txtProp, 1, 1);
    // The boxes show a whole setting ("0.072", "0.00041"), however long the captions
    // beside them.
    for (QLineEdit* e : {txtSearchRadius, txtBinSize, txtSearchRadiusInc, txtThresh, txtProp})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance("0.000000") + 12);
    auto* f8 = new QGridLayout(Frame8);
    int r = 0;
    Row(f8, r++, "Primary search radius", txtSearchRadius);
    Row(f8, r++, "Bin size", txtBinSize);
    Row(f8, r++, "Inc search radius by prop of radius", txtSearchRadiusInc);
    f8->addWidget(chkFindNeigh, r++, 0, 1, 2);
    f8->addWidget(chkWriteRej, r++, 0, 1, 2);
    f8->addWidget(fraUcMethod, r++, 0, 1, 2);
    Frame10 = MakeFrame(tabUcBlank, "Frame10", "Blanking outline settings");
    txtBlnBinSize = MakeText(Frame10, "txtBlnBinSize", "0.1");
    txtBlnOffset = MakeText(Frame10, "txtBlnOffset", "0.25");
    chkBlankedAreaPts =
        MakeCheck(Frame10, "chkBlankedAreaPts", "Place in blanked area (*p file)", true);
    for (QLineEdit* e : {txtBlnBinSize, txtBlnOffset})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance("0.000000") + 12);
    auto* f10 = new QGridLayout(Frame10);
    Row(f10, 0, "Bin size", txtBlnBinSize);
    Row(f10, 1, "Offset factor", txtBlnOffset);
    f10->addWidget(chkBlankedAreaPts, 2, 0, 1, 2);
    auto* t3 = new QHBoxLayout(tabUcBlank);
    t3->addWidget(Frame8);
    t3->addWidget(Frame10, 0, Qt::AlignTop);
}

// "Plot output", the output name, the buttons and the progress.
void frmConversion::BuildPlotAndButtons() {
    Frame3 = MakeFrame(this, "Frame3", "Plot output");
    chkPlotSurfer = MakeCheck(Frame3, "chkPlotSurfer", "Plot in Surfer", true);
    optRelief = MakeOption(Frame3, "optRelief", "Relief", true);
    optContour = MakeOption(Frame3, "optContour", "Contour", false);
    optImage = MakeOption(Frame3, "optImage", "Image", false);
    opt3DSurface = MakeOption(Frame3, "opt3DSurface", "3D surface", false);
    grpPlotType = MakeOptionGroup(this, {optRelief, optContour, optImage, opt3DSurface});
    chkLabelSurfer = MakeCheck(Frame3, "chkLabelSurfer", "Label", true);
    auto* f3 = new QGridLayout(Frame3);
    f3->addWidget(chkPlotSurfer, 0, 0, 1, 2);
    f3->addWidget(optRelief, 1, 0);
    f3->addWidget(optContour, 1, 1);
    f3->addWidget(optImage, 2, 0);
    f3->addWidget(opt3DSurface, 2, 1);
    f3->addWidget(chkLabelSurfer, 3, 0);
    chkAddOutText = MakeCheck(this, "chkAddOutText", "Add to output filename", false);
    txtAddOutText = MakeText(this, "txtAddOutText", "_");
    cmdConvert = MakeButton(this, "cmdConvert", "Convert");
    cmdExit = MakeButton(this, "cmdExit", "Exit");
    txtProgress = MakeLabel(this, "txtProgress");
    txtCurrentFilename = MakeLabel(this, "txtCurrentFilename");
    // The step's status line: Convert's feedback, ReportRefused and the point chain's notes write
    // into it.
    stepStatus = new StepStatus(this);
}

void frmConversion::LayOut() {
    // Arrangement, low enough for a laptop screen: the picker, the types, the list and
    // the plot options on the left; the tabs, the output name, the buttons and the
    // progress on the right.
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(lblInputName);
    nameRow->addWidget(Text1, 1);
    nameRow->addWidget(Command3);
    nameRow->addWidget(cmdRefreshDir);
    auto* lists = new QGridLayout;
    lists->addWidget(Dir1, 0, 0);
    lists->addWidget(File1, 0, 1);
    lists->addWidget(Drive1, 1, 0);
    lists->addWidget(new QLabel("From file type:"), 2, 0);
    lists->addWidget(cmbFromFileType, 2, 1);
    lists->addWidget(new QLabel("To file type:"), 3, 0);
    lists->addWidget(cmbToFileType, 3, 1);
    lists->setRowStretch(0, 1);
    // Folder and file lists share the width, so that a sub-folder's name can be read.
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);
    // The folder list's minimum width fits a name of that length plus a margin, so it still shows
    // one when the window is narrow.
    Dir1->setMinimumWidth(Dir1->fontMetrics().horizontalAdvance("Documents and scans") + 40);
    auto* listButtons = new QGridLayout;
    listButtons->addWidget(cmdAddFilename, 0, 0);
    listButtons->addWidget(cmdAddAllFilenames, 0, 1);
    listButtons->addWidget(cmdClearFilenames, 0, 2);
    auto* nf = new QHBoxLayout;
    nf->addWidget(new QLabel("No. files"));
    nf->addWidget(txtNoFiles);
    nf->addStretch();
    listButtons->addLayout(nf, 1, 0);
    listButtons->addWidget(chkStartSurfer, 1, 1, 1, 2);
    auto* left = new QVBoxLayout;
    left->addLayout(nameRow);
    left->addWidget(txtPath);
    left->addLayout(lists, 1);
    left->addLayout(listButtons);
    left->addWidget(Frame3);

    auto* outName = new QHBoxLayout;
    outName->addWidget(chkAddOutText);
    outName->addWidget(txtAddOutText);
    outName->addStretch();
    outName->addWidget(cmdConvert);
    outName->addWidget(cmdExit);
    auto* progress = new QHBoxLayout;
    progress->addWidget(new QLabel("Progress"));
    progress->addWidget(txtProgress);
    progress->addWidget(new QLabel("Current filename"));
    progress->addWidget(txtCurrentFilename, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(t, 1);
    right->addLayout(outName);
    right->addLayout(progress);
    right->addWidget(stepStatus);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblBanner);
    root->addLayout(body, 1);
}

void frmConversion::ConnectHandlers() {
    OnEvent(chkDefaultSet, &QCheckBox::toggled, this, "Use default settings",
            [this] { chkDefaultSet_Click(); });
    OnEvent(txtXInt, &QLineEdit::textChanged, this, "X interval", [this] { txtXInt_Change(); });
    OnEvent(chkEqualXY, &QCheckBox::toggled, this, "Equal X,Y int", [this] { chkEqualXY_Click(); });
    OnEvent(cmdRefreshDir, &QPushButton::clicked, this, "Ref", [this] { cmdRefreshDir_Click(); });
    // A click on the open folder re-reads its files (a scan saved since shows up).
    OnEvent(Dir1, &QListWidget::itemClicked, this, "Folder list", [this] {
        const int row = Dir1->currentRow();
        // Only a click on the row of the folder already open refreshes the file list; clicks on
        // other rows are left to the picker.
        if (row >= 0 && Dir1->EntryPath(row) == Dir1->Path()) File1->Refresh();
    });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
    OnEvent(cmbFromFileType, &QComboBox::currentIndexChanged, this, "From file type",
            [this] { cmbFromFileType_Click(); });
    OnEvent(cmdAddFilename, &QPushButton::clicked, this, "Add filename",
            [this] { cmdAddFilename_Click(); });
    // A double click in the file list adds the file, with the same checks as the button.
    OnEvent(File1, &FileListBox::DblClick, this, "Add filename",
            [this] { cmdAddFilename_Click(); });
    OnEvent(cmdAddAllFilenames, &QPushButton::clicked, this, "Add all filenames",
            [this] { cmdAddAllFilenames_Click(); });
    OnEvent(cmdClearFilenames, &QPushButton::clicked, this, "Clear filenames",
            [this] { cmdClearFilenames_Click(); });
    OnEvent(cmdExamineFile, &QPushButton::clicked, this, "Examine",
            [this] { cmdExamineFile_Click(); });
    OnEvent(cmdConvert, &QPushButton::clicked, this, "Convert", [this] { cmdConvert_Click(); });
}

// Resets the list and fills the From list; without it the From list stays empty and Convert
// refuses.
void frmConversion::Form_Load() {
    Files.Clear();
    FileCount = 0;
    // The default settings are applied once here, from the X interval box's starting text.
    if (chkDefaultSet->isChecked()) SetDefaultSettings();
    // Filling the list chooses nothing (an empty list would take its first entry).
    const QSignalBlocker block(cmbFromFileType);
    int data = 0;
    for (const FromType& t : FileTypes())
        cmbFromFileType->addItem(t.name, data++);
    // No From type is chosen, so the To list stays empty and Convert asks for both types until the
    // user picks.
    cmbFromFileType->setCurrentIndex(-1);
}

// Derives the stage settings from the X interval. With 0.030: radius 0.015 + RoundHalfEven(0.003,
// 3) = 0.018; undercut bin 0.03; outline bin 0.045; threshold RoundHalfEven(4 × 0.018, 3) = 0.072.
// From an interval of 1 upward, the tenth is rounded to one decimal instead (2 gives radius 1.2).
void frmConversion::SetDefaultSettings() {
    // Y follows X before the defaults check, so equal intervals hold even while the settings are
    // typed.
    if (chkEqualXY->isChecked()) txtYInt->setText(txtXInt->text());
    // With typed settings the boxes are left as typed, and XInt and YInt are not updated either.
    if (!chkDefaultSet->isChecked()) return;
    XInt = Val(txtXInt->text().toStdString());
    YInt = Val(txtYInt->text().toStdString());
    const double radius = XInt / 2 + RoundHalfEven(XInt / 10, XInt < 1 ? 3 : 1);
    txtSearchRadius->setText(Plain(radius));
    txtBinSize->setText(Plain(XInt));
    txtBlnBinSize->setText(Plain(1.5 * XInt));
    // The threshold is taken from the radius as its box shows it, that is, after Plain's
    // formatting.
    txtThresh->setText(Plain(RoundHalfEven(4 * Val(txtSearchRadius->text().toStdString()), 3)));
}

void frmConversion::chkDefaultSet_Click() {
    // Turning the defaults off changes nothing: the derived values stay in their boxes as typed
    // settings.
    if (chkDefaultSet->isChecked()) SetDefaultSettings();
}

void frmConversion::txtXInt_Change() {
    // Every edit of the X interval box, keystroke by keystroke, re-derives Y and, with defaults
    // on, the settings.
    SetDefaultSettings();
}

void frmConversion::chkEqualXY_Click() {
    const bool equal = chkEqualXY->isChecked();
    Label8->setText(equal ? "X,Y" : "X");
    Label7->setVisible(!equal);
    txtYInt->setVisible(!equal);
    // Turning equality off leaves Y at its last value; turning it on copies X again.
    if (equal) txtYInt->setText(txtXInt->text());
}

void frmConversion::cmdRefreshDir_Click() {
    picker->Refresh();
}

void frmConversion::cmdExit_Click() {
    UnloadThisWindow(this);
}


// ---- types and the conversion list

void frmConversion::cmbFromFileType_Click() {
    // Null when the From list has no current item; the To list is then left as it was.
    const FromType* row = FindFromType(Str(cmbFromFileType->currentText()));
    if (!row) return;
    File1->SetPattern(row->pattern);
    const QSignalBlocker block(cmbToFileType);
    // The To list is refilled with its signals blocked, so the clearing and refilling emit
    // nothing.
    cmbToFileType->clear();
    for (const ToType& to : row->to)
        cmbToFileType->addItem(to.name);
    // A single way on is chosen for the user; of several, none until the user picks one.
    cmbToFileType->setCurrentIndex(row->to.size() == 1 ? 0 : -1);
    // Only the gridded text types preset anything; choosing another type leaves these choices as
    // they were.
    if (row->gridPresets) {
        optAutoInt->setChecked(true);
        optNearNeigh->setChecked(true);
        chkRemoveUndercuts->setChecked(false);
        chkBlankOutline->setChecked(false);
    }
}

void frmConversion::cmdAddFilename_Click() {
    BusyCursor busy;
    const std::string name = Str(Text1->text());
    // The folder is the one the file list shows, which need not be where the name box's text came
    // from.
    const std::string folder = Str(File1->Path());
    // Patterns and names without an extension name no file the outputs can be named after.
    BatchFile named;
    // A name that starts with a dot, such as ".txt", has no stem to name outputs after.
    if (name.find('.') == 0 ||
        NameBatchFile(folder, name, Files.Rule(), named) != AddResult::Added) {
        busy.Restore();
        MsgBox("Choose filename", MsgButtons::OK, "Filename");
        return;
    }
    // A name left in the box from another folder names no file here: refused now, not
    // by the conversion after the list is made.
    if (!IsPlainFile(named.FullName)) {
        busy.Restore();
        MsgBox("There is no file " + named.FullName + ". Choose a file in the file list, then "
               "click \"Add filename\".",
               MsgButtons::OK, "Filename");
        return;
    }
    // The output suffix is checked before anything is listed.
    const std::string suffix = chkAddOutText->isChecked() ? Str(txtAddOutText->text()) : "";
    RequireSafeNameText(suffix, "Add to output filename");
    // A file already listed is reported and not added twice.
    if (Files.Add(folder, name) == AddResult::AlreadyAdded) {
        busy.Restore();
        MsgBox("Filename already added", MsgButtons::OK, "Filename");
        return;
    }
    // Files is counted from 1, so the file just added sits at index FileCount.
    FileCount = Files.FileCount();
    ListedFile& f = Files[FileCount];
    // The first stage reads the file itself; the stages move the file on through OutName.
    f.InPath = f.FullName;
    // One suffix serves the whole list: each add overwrites it, so the last add's suffix is the
    // one the conversions use.
    OutSuffix = suffix;
    txtNoFiles->setText(QString::number(FileCount));
}

// Puts each shown file through the single-file add in turn. A refused or already-listed file shows
// its own box, and the loop goes on with the next; afterwards the first file is selected again.
void frmConversion::cmdAddAllFilenames_Click() {
    const int shown = File1->ListCount();
    // An empty file list adds nothing and leaves the name box alone.
    if (shown == 0) return;
    for (int k = 0; k < shown; ++k) {
        File1->SetListIndex(k);
        Text1->setText(File1->List(k));
        cmdAddFilename_Click();
    }
    File1->SetListIndex(0);
    Text1->setText(File1->List(0));
}

void frmConversion::cmdClearFilenames_Click() {
    BusyCursor busy;
    Files.Clear();
    FileCount = 0;
    txtNoFiles->setText("0");
}

// ---- examine

void frmConversion::cmdExamineFile_Click() {
    // With an empty list the name box's file in the shown folder is examined; otherwise the first
    // listed file's current input.
    BusyCursor busy;
    std::string source;
    if (FileCount == 0) {
        const std::string name = Str(Text1->text());
        // "*.txt" is the pattern text the name box can show when no file has been chosen.
        if (name.empty() || name == "*.txt") {
            busy.Restore();
            MsgBox("Choose text filename", MsgButtons::OK, "Filename");
            return;
        }
        source = DirWithSep(Str(File1->Path())) + name;
    } else {
        source = File(1).InPath;
    }
    // An STL surface is read by its conversion, not here: say so rather than call its
    // text no number.
    const std::string ext = std::filesystem::path(source).extension().string();
    // An STL file is recognised by the chosen From type or by its extension, whatever its case.
    if (Str(cmbFromFileType->currentText()) == "STL surface file (*.stl)" ||
        QString::fromStdString(ext).compare(".stl", Qt::CaseInsensitive) == 0) {
        busy.Restore();
        MsgBox("\"Examine\" reads point files (x, y, z text); " + source +
                   " is an STL surface file. Convert it to a grid first: the conversion writes "
                   "its distinct vertices to a point file ending in \"vt.txt\" beside it, which "
                   "\"Examine\" reads.",
               MsgButtons::OK, "Examine");
        return;
    }
    const PointFileSummary sum = ExaminePointFile(source);
    const PlaneBounds& b = sum.bounds;
    // The point bounds are kept on the window as well as shown in the boxes.
    PtXMin = b.xmin;
    PtXMax = b.xmax;
    PtYMin = b.ymin;
    PtYMax = b.ymax;
    txtNoPts->setText(QString::number(sum.count));
    txtRXMin->setText(Plain(b.xmin));
    txtRXMax->setText(Plain(b.xmax));
    txtRYMin->setText(Plain(b.ymin));
    txtRYMax->setText(Plain(b.ymax));
    // The estimate of output points is made only when both intervals are positive. Example: x from
    // 0 to 3 and y from 0 to 1.5 at 0.03 give 50 × 100 = 5000.
    const double xi = Val(Str(txtXInt->text())), yi = Val(Str(txtYInt->text()));
    if (xi > 0 && yi > 0) {
        XInt = xi;
        YInt = yi;
        txtNoOutputPts->setText(
            Plain(RoundHalfEven(((b.ymax - b.ymin) / YInt) * ((b.xmax - b.xmin) / XInt))));
    }
}

// ---- the dispatcher

void frmConversion::PrepareSurfer() {
    // The window's engine connection, attached for each conversion; the check box asks for a new
    // engine rather than a running one.
    SurferApp = AttachSharedSurfer(chkStartSurfer->isChecked());
}

void frmConversion::cmdConvert_Click() {
    const std::string from = Str(cmbFromFileType->currentText());
    const std::string to = Str(cmbToFileType->currentText());
    // Either list with nothing chosen shows empty text and stops Convert before any feedback is
    // set up.
    if (from.empty() || to.empty()) {
        MsgBox("Choose From and To file types", MsgButtons::OK, "File type");
        return;
    }
    // Every conversion reports into the step: a stop says where it stopped and names every
    // file it wrote (by path: the outputs go beside the listed files, in their folders).
    StepFeedback feedback(stepStatus, "Convert");
    feedback.NameByPath();
    // feedback_ points at this local object, and the guard below clears it before the frame ends,
    // so Feedback() outside a Convert click throws.
    feedback_ = &feedback;
    // The list is emptied whatever the outcome. A run that ends early (an error, or Esc)
    // leaves no "Progress" of a file it did not finish.
    const ScopeExit clearAfterwards([this, uncaught = std::uncaught_exceptions()] {
        feedback_ = nullptr;
        if (std::uncaught_exceptions() > uncaught) {
            txtProgress->clear();
            txtCurrentFilename->clear();
        }
        // Clearing the list also resets FileCount and the "No. files" label.
        cmdClearFilenames_Click();
    });
    ForgetPrivateNames();
    try {
        Dispatch(from, to);
    } catch (const OperationCancelled&) {
        throw;
    } catch (const UserError& e) {
        // When WithUsersNames leaves the text unchanged, the original exception is rethrown
        // untouched. Otherwise a new UserError with the same title carries the rewritten text.
        const std::string text = WithUsersNames(e.what());
        if (text == e.what()) throw;
        throw UserError(text, e.title());
    } catch (const std::exception& e) {
        // Any other exception with rewritten text comes back as a std::runtime_error, so its own
        // type is not kept.
        const std::string text = WithUsersNames(e.what());
        if (text == e.what()) throw;
        throw std::runtime_error(text);
    }
}

// A From type missing from the table, or a To text none of its entries has, does nothing.
void frmConversion::Dispatch(const std::string& from, const std::string& to) {
    const FromType* type = FindFromType(from);
    if (!type) return;
    for (const ToType& t : type->to)
        if (to == t.name) {
            // InputKind is set before the converter runs, because ConvertTXT_GRD chooses its input
            // from it.
            if (*type->inputKind) InputKind = type->inputKind;
            (this->*t.convert)();
            return;
        }
}

// Auto when neither micrometres nor millimetres is chosen; the Picza conversions read the same
// options.
VrmlUnits frmConversion::WrlUnits() const {
    return optOutum->isChecked()   ? VrmlUnits::Micrometres
           : optOutmm->isChecked() ? VrmlUnits::Millimetres
                                   : VrmlUnits::Auto;
}

int frmConversion::StartList() {
    FileCount = Files.FileCount();
    // An empty list adds the name box's file first, as "Add filename" does; if that is refused the
    // count stays 0.
    if (FileCount == 0) cmdAddFilename_Click();
    return FileCount;
}

RunFeedback& frmConversion::Feedback() {
    // Only reachable inside cmdConvert_Click, where feedback_ is set.
    if (!feedback_) throw std::logic_error("A conversion reports only inside \"Convert\".");
    return *feedback_;
}

// Runs `work` on each listed file. The i-th of count files is reported as step i-1 and given the
// share from (i-1)/count to i/count of the bar: with 3 files the second covers 1/3 to 2/3. Files
// ConvertEachListed refuses are collected and reported after the loop.
void frmConversion::ForEachListed(const std::function<void(ListedFile&, RunFeedback&)>& work) {
    BusyCursor busy;
    PrepareSurfer();
    const int count = StartList();
    RunFeedback& feedback = Feedback();
    RunFeedbackPart file(feedback);
    const auto refused = ConvertEachListed(Files, [&](int i, ListedFile& f) {
        FileIndex = i;
        feedback.Step(i - 1, count);
        file.SetRange((i - 1.0) / count, 1.0 * i / count);
        work(f, file);
    });
    ReportRefused(refused, count, busy);
}

// A set-aside file's reason gets the same name rewriting as a stopping error, then goes to the
// status line and to one message box for all of them.
void frmConversion::ReportRefused(std::vector<RefusedFile> refused, int count, BusyCursor& busy) {
    if (refused.empty()) return;
    for (RefusedFile& r : refused)
        r.reason = WithUsersNames(r.reason);
    stepStatus->Say(QString::fromStdString(SetAsideLine("Convert", refused, count)));
    busy.Restore();
    MsgBox(SetAsideMessage(refused, count), MsgButtons::OK, "Convert");
}

// ---- grids to VRML, DAT, XYZ, DXF

void frmConversion::ConvertGRD_WRL() {
    // The To text picks the geometry and the name's ending: elevation grid ".wrl", polygons
    // "P.wrl", surface "PS.wrl".
    VrmlOptions o;
    const std::string to = Str(cmbToFileType->currentText());
    std::string suffix = ".wrl";
    if (to == kWrlPolygons) {
        o.geometry = VrmlGeometry::Polygons;
        suffix = "P.wrl";
    } else if (to == kWrlSurface) {
        o.geometry = VrmlGeometry::PolygonsSurface;
        suffix = "PS.wrl";
    }
    o.units = WrlUnits();
    o.tessaview = chkTessaviewWRL->isChecked();
    // The options are read once, before the loop, so every listed grid is converted alike.
    ForEachListed([&](ListedFile& f, RunFeedback& feedback) {
        f.OutName = f.DirBase + suffix;
        RunGridToVrml(SurferApp, {.grid = f.InPath, .out = f.OutName, .vrml = o}, feedback);
    });
}

void frmConversion::ConvertGRD_DAT() {
    const bool rename = chkRenameExt->isChecked();
    // The replacement extension is checked only when it is used; otherwise ".dat" is written.
    const std::string ext = rename ? Str(txtRenameExt->text()) : ".dat";
    if (rename) RequireSafeNameText(ext, "Rename as");
    const bool removeBlanks = chkRemoveBPts->isChecked();
    ForEachListed([&](ListedFile& f, RunFeedback& feedback) {
        f.OutName = f.DirBase + ext;
        RunGridToDat(SurferApp, {.grid = f.InPath, .out = f.OutName, .removeBlanks = removeBlanks},
                     feedback);
    });
}

void frmConversion::ConvertGRD_XYZ() {
    ForEachListed([&](ListedFile& f, RunFeedback& feedback) {
        f.OutName = f.DirBase + ".xyz";
        RunGridToXyz(SurferApp, {.grid = f.InPath, .out = f.OutName}, feedback);
    });
}

void frmConversion::ConvertGRD_DXF() {
    ForEachListed([&](ListedFile& f, RunFeedback& feedback) {
        f.OutName = f.DirBase + ".dxf";
        RunGridToDxf(SurferApp, {.grid = f.InPath, .out = f.OutName, .baseName = f.Base},
                     feedback);
    });
}


// ---- plotting

void frmConversion::PlotSurfer(const std::string& GridFilename, int PlotType) {
    // Eight maps to a row 18 units apart; relief maps in the engine's own light, surfaces
    // in the default view.
    PlotOptions o;
    // PlotGrid places the map by FileIndex, so callers set it before calling.
    o.type = PlotType;
    o.tilesPerRow = 8;
    o.reliefLight = false;
    o.label = chkLabelSurfer->isChecked();
    PlotGrid(GridFilename, FileIndex, o);
}

void frmConversion::PlotAll(int count) {
    // With "Plot in Surfer" off nothing is plotted, and FileIndex keeps its last value.
    if (!chkPlotSurfer->isChecked()) return;
    for (FileIndex = 1; FileIndex <= count; ++FileIndex) {
        // A file with no output name was not converted, and its place in the row is left empty.
        if (File(FileIndex).OutName.empty()) continue;  // not converted
        // Plot types are numbered in the order of the options: relief 1, contour 2, image 3, 3D
        // surface 4.
        const int type = optRelief->isChecked()    ? 1
                         : optContour->isChecked() ? 2
                         : optImage->isChecked()   ? 3
                                                   : 4;
        PlotSurfer(File(FileIndex).OutName, type);
    }
}

// ---- point files, STL and Avizo surfaces to grid

namespace {

// What the point chain shows in the window as it goes.
class ChainView : public PointChainView {
  public:
    ChainView(frmConversion& w, BusyCursor& busy) : w_(w), busy_(busy) {}

    // With clearCounters the three counter labels are emptied before the file's stages start.
    void StartFile(int i, int count, const std::string& baseName, bool clearCounters) override {
        w_.FileIndex = i;
        w_.txtProgress->setText(QString("%1/%2").arg(i).arg(count));
        w_.txtCurrentFilename->setText(QString::fromStdString(baseName));
        if (clearCounters) {
            w_.txtNoUCPtsPrcd->clear();
            w_.txtNoUCPts->clear();
            w_.txtNoOutlinePts->clear();
        }
    }
    void ShowSetting(Box box, const std::string& text) override {
        // The array is indexed by the Box value, so its order must follow the order of Box's
        // enumerators.
        QLineEdit* const boxes[] = {w_.txtXInt,          w_.txtYInt,     w_.txtSearchRadius,
                                    w_.txtBinSize,       w_.txtThresh,   w_.txtSearchRadiusInc,
                                    w_.txtBlnBinSize,    w_.txtBlnOffset};
        boxes[static_cast<int>(box)]->setText(QString::fromStdString(text));
    }
    void ShowCount(Counter counter, std::size_t n) override {
        Label(counter)->setText(QString::number(n));
    }
    std::unique_ptr<Progress> StageProgress(Counter counter) override {
        // The count of points taken up, every hundredth and the last; the step of the
        // outline's walk, every tenth.
        if (counter == Counter::OutlinePoints)
            return std::make_unique<CounterProgress>(nullptr, w_.txtNoOutlinePts, 10);
        // Only undercut removal drives the progress bar; the outline reports to its label alone.
        return std::make_unique<CounterProgress>(w_.pbarUCPtsPrcd, w_.txtNoUCPtsPrcd, 100);
    }
    void OutlineFailed(const std::string& message) override {
        busy_.Restore();
        MsgBox(message);
    }
    // Yes means go on with the settings as they are; No returns false.
    bool GoOnDespite(const std::string& warning) override {
        busy_.Restore();
        return MsgBox(warning + "\r\n\r\nGo on with these settings? (No stops before anything "
                                "is written.)",
                      MsgButtons::YesNo, "Point spacing") == MsgResult::Yes;
    }
    void Note(const std::string& line) override {
        w_.stepStatus->Say(QString::fromStdString(line));
    }

  private:
    QLabel* Label(Counter counter) const {
        // Any counter other than the two undercut ones is shown in the outline label.
        return counter == Counter::UndercutPoints  ? w_.txtNoUCPts
               : counter == Counter::UndercutsDone ? w_.txtNoUCPtsPrcd
                                                   : w_.txtNoOutlinePts;
    }
    frmConversion& w_;
    BusyCursor& busy_;
};

}  // namespace

// Both plain text types ("TxtIrreg", "TxtGrid") read as point text; only "Alicona" and "STL"
// choose their own input.
void frmConversion::ConvertTXT_GRD() {
    using Input = PointChainOptions::Input;
    RunChain(InputKind == "Alicona" ? Input::Alicona
             : InputKind == "STL"   ? Input::Stl
                                    : Input::PointText);
}

void frmConversion::ConvertSURF_GRD() {
    RunChain(PointChainOptions::Input::Surface);
}

// Reads the boxes as they stand when the chain starts, so settings the chain writes back into them
// appear in the next run.
PointChainOptions frmConversion::ChainOptions(PointChainOptions::Input input) const {
    using Geometry = PointChainOptions::Geometry;
    PointChainOptions o;
    o.input = input;
    o.surfCmToMm = chkSurfCmMm->isChecked();
    o.surfReverseZ = chkSurfRevZ->isChecked();
    o.surfUseTxt = chkSurfUseTxt->isChecked();
    o.mould = chkMould->isChecked();
    // Automatic intervals win over typed intervals, and typed intervals win over the row count.
    o.geometry = optAutoInt->isChecked()    ? Geometry::Auto
                 : optInterval->isChecked() ? Geometry::Intervals
                                            : Geometry::MaxRows;
    o.xInt = Val(Str(txtXInt->text()));
    o.yInt = Val(Str(txtYInt->text()));
    // The row count goes over as text, unconverted.
    o.maxRows = Str(txtMaxNoRows->text());
    o.addToName = OutSuffix;
    // The three methods map to the engine's codes: inverse distance 1, kriging 2, nearest
    // neighbour 6.
    o.algorithm = optInvDist->isChecked() ? 1 : optKrig->isChecked() ? 2 : 6;
    o.defaults = chkDefaultSet->isChecked();
    o.removeUndercuts = chkRemoveUndercuts->isChecked();
    o.undercut.radius = Val(Str(txtSearchRadius->text()));
    o.undercut.alwaysFindNeighbour = chkFindNeigh->isChecked();
    o.undercut.binSize = Val(Str(txtBinSize->text()));
    o.undercut.growth = Val(Str(txtSearchRadiusInc->text()));
    o.undercut.rule = optThresh->isChecked() ? UndercutRule::Threshold : UndercutRule::Proportion;
    o.undercut.threshold = Val(Str(txtThresh->text()));
    o.undercut.proportion = Val(Str(txtProp->text()));
    o.writeRejected = chkWriteRej->isChecked();
    o.blankOutline = chkBlankOutline->isChecked();
    o.outlineBinSize = Val(Str(txtBlnBinSize->text()));
    o.outlineOffset = Val(Str(txtBlnOffset->text()));
    o.fillBlankedArea = chkBlankedAreaPts->isChecked();
    return o;
}

void frmConversion::RunChain(PointChainOptions::Input input) {
    BusyCursor busy;
    PrepareSurfer();
    const int count = StartList();
    // The progress frame is only ever shown here, never hidden again.
    if (chkRemoveUndercuts->isChecked() || chkBlankOutline->isChecked()) Frame13->setVisible(true);
    ChainView view(*this, busy);
    // The step's bar: the reads of each file move it (a large scan takes seconds a read).
    const PointChainResult r =
        RunPointChain(SurferApp, Files, ChainOptions(input), view, Feedback());
    // A stopped chain wrote nothing. The status names the first listed file, and nothing is
    // plotted.
    if (r.stopped) {
        stepStatus->Say(QString("Stopped before converting %1: nothing was written.")
                            .arg(QString::fromStdString(Files[1].FullName)));
        txtProgress->clear();
        txtCurrentFilename->clear();
        return;
    }
    // The chain's intervals are kept only when at least one file was not refused.
    if (count > static_cast<int>(r.refused.size())) {
        XInt = r.xInt;
        YInt = r.yInt;
    }
    PlotAll(count);
    txtProgress->clear();
    txtCurrentFilename->clear();
    ReportRefused(r.refused, count, busy);
}


namespace {

// The one file a single-file converter reads, named in the name box, or empty after the
// refusal `message` (title "Filename") when the box is empty or shows the pattern
// `pattern` (any pattern when null). `base` takes its path without the extension.
std::string NamedFile(const QString& name, const QString& folder, const char* pattern,
                      const char* message, BusyCursor* busy, std::string& base) {
    // The box's text must name one file: empty text is refused. So is the given pattern, or,
    // without one, any text containing * or ?.
    const std::string n = name.toStdString();
    if (n.empty() || (pattern ? n == pattern : n.find_first_of("*?") != std::string::npos)) {
        if (busy) busy->Restore();
        MsgBox(message, MsgButtons::OK, "Filename");
        return {};
    }
    // The base cuts at the last dot: "tooth.v2.txt" gives a base ending "tooth.v2", and a name
    // with no dot is its own base.
    const auto dot = n.rfind('.');
    base = DirWithSep(folder.toStdString()) + (dot == std::string::npos ? n : n.substr(0, dot));
    return DirWithSep(folder.toStdString()) + n;
}

}  // namespace

void frmConversion::ConvertTIFF_GRD() {
    BusyCursor busy;
    PrepareSurfer();
    std::string base;
    const std::string inPath =
        NamedFile(Text1->text(), File1->Path(), "*.txt", "Choose text filename", &busy, base);
    if (inPath.empty()) return;
    const std::string grid = base + ".grd";
    // The grid name is checked against the input first, before any other check.
    RefuseReplacingInput(grid, inPath);
    // Every check comes before any file is made, so a refused run leaves the folder as it was.
    const bool useZ = chkUseZInFile->isChecked();
    auto empty = [](QLineEdit* e) { return e->text().trimmed().isEmpty(); };
    // Neither data type chosen is refused, even though the group normally keeps one checked.
    if (!optInFOV->isChecked() && !optInVox->isChecked()) {
        busy.Restore();
        MsgBox("Choose data type (field of view or voxel size)", MsgButtons::OK,
               "Choose data type");
        return;
    }
    // The Z field is needed only when the file's own Z values are not used.
    if (optInFOV->isChecked() && (empty(X_Field) || empty(Y_Field) || (!useZ && empty(Z_Field)))) {
        busy.Restore();
        MsgBox("Input all fields of view", MsgButtons::OK, "Input fields of view");
        return;
    }
    if (optInVox->isChecked() &&
        (empty(X_Input_Int) || empty(Y_Input_Int) || (!useZ && empty(Z_Input_Height)))) {
        busy.Restore();
        MsgBox("Input voxel sizes and z height", MsgButtons::OK, "Input voxel sizes");
        return;
    }
    const bool fov = optInFOV->isChecked();
    GreyMatrixPlan plan =
        PlanGreyMatrix(inPath, {.fieldOfView = fov,
                                .x = Val(Str((fov ? X_Field : X_Input_Int)->text())),
                                .y = Val(Str((fov ? Y_Field : Y_Input_Int)->text())),
                                .z = Val(Str((fov ? Z_Field : Z_Input_Height)->text())),
                                .useZ = useZ});
    // With voxel sizes, the fields of view are filled in as columns times X interval and rows
    // times Y interval: 500 columns at 0.002 give 1.
    if (!fov) {
        X_Field->setText(Plain(plan.matrix.nc * plan.xInt));
        Y_Field->setText(Plain(plan.matrix.nr * plan.yInt));
    }
    RunGreyMatrixToGrid(SurferApp, {.plan = std::move(plan), .in = inPath, .grid = grid},
                        Feedback());
    // The single grid takes the first place in the plot's row.
    FileIndex = 1;
    PlotSurfer(grid, 1);
}



void frmConversion::ConvertTIFF_WRL() {
    BusyCursor busy;
    std::string base;
    const std::string in =
        NamedFile(Text1->text(), File1->Path(), nullptr, "Choose text filename", &busy, base);
    if (in.empty()) return;
    ConvertTiffTextToVrml(in, base + ".wrl");
    // The output is reported to the run's feedback only after the conversion returns.
    Feedback().Wrote(base + ".wrl");
}

void frmConversion::ConvertCSV_WRL() {
    BusyCursor busy;
    std::string base;
    const std::string in =
        NamedFile(Text1->text(), File1->Path(), nullptr, "Choose text filename", &busy, base);
    if (in.empty()) return;
    ConvertCsvToVrml(in, base + ".wrl");
    Feedback().Wrote(base + ".wrl");
}

void frmConversion::ConvertCSV_TIF() {
    BusyCursor busy;
    std::string base;
    const std::string in =
        NamedFile(Text1->text(), File1->Path(), nullptr, "Choose text filename", &busy, base);
    if (in.empty()) return;
    ConvertCsvToGeoTiff(in, base + ".tif");
    Feedback().Wrote(base + ".tif");
}


// Works like ForEachListed, but also shows the file count and name, and puts OutSuffix between the
// base and ".grd": base "scan" with "_a" gives "scan_a.grd".
void frmConversion::ConvertPIX_GRD() {
    BusyCursor busy;
    PrepareSurfer();
    const int count = StartList();
    // The unit follows the µm option of the WRL options frame.
    const double unit = PiczaUnit(optOutum->isChecked());
    RunFeedback& feedback = Feedback();
    RunFeedbackPart file(feedback);
    // Each file gets its share of the bar, as in ForEachListed.
    const auto refused = ConvertEachListed(Files, [&](int i, ListedFile& f) {
        FileIndex = i;
        feedback.Step(i - 1, count);
        file.SetRange((i - 1.0) / count, 1.0 * i / count);
        txtProgress->setText(QString("%1/%2").arg(i).arg(count));
        txtCurrentFilename->setText(QString::fromStdString(f.Base));
        f.OutName = f.DirBase + OutSuffix + ".grd";
        RunPiczaToGrid(SurferApp, {.picza = f.InPath, .grid = f.OutName, .unit = unit}, file);
    });
    PlotAll(count);
    txtProgress->clear();
    txtCurrentFilename->clear();
    ReportRefused(refused, count, busy);
}

void frmConversion::ConvertPIX_CSV() {
    std::string base;
    const std::string path =
        NamedFile(Text1->text(), File1->Path(), "*.pix", "Choose Picza filename", nullptr, base);
    if (path.empty()) return;
    BusyCursor busy;
    // "Part CSV" writes only the Picza points; otherwise every data point.
    ConvertPiczaToCsv(path, base + ".csv", PiczaUnit(optOutum->isChecked()),
                      Option4->isChecked() ? PiczaCsvForm::Part : PiczaCsvForm::Full);
    Feedback().Wrote(base + ".csv");
}

void frmConversion::ConvertGRD_PIX() {
    BusyCursor busy;
    PrepareSurfer();
    std::string base;
    const std::string grid =
        NamedFile(Text1->text(), File1->Path(), "*.grd", "Choose grid filename", &busy, base);
    if (grid.empty()) return;
    // The Picza file's units follow the WRL unit options.
    RunGridToPicza(SurferApp, {.grid = grid, .out = base + ".pix", .units = WrlUnits()},
                   Feedback());
}

}  // namespace orv
