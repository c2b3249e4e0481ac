#include "convert/frmConversion.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shared/numtext.h"
#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

namespace {
QString Plain(double v) {
    return QString::fromStdString(FormatGeneral(v));
}

// Adds label/value rows to a grid.
void Row(QGridLayout* g, int row, const QString& caption, QWidget* a, QWidget* b = nullptr) {
    g->addWidget(new QLabel(caption), row, 0);
    g->addWidget(a, row, 1);
    if (b) g->addWidget(b, row, 2);
}
}  // namespace

frmConversion::frmConversion(QWidget* parent) : QWidget(parent) {
    setObjectName("frmConversion");
    setWindowTitle("File Format Conversion");

    // Top.
    lblBanner = MakeBanner(this, "lblBanner",
                           "Converts between several common file formats (grd, wrl, txt).");
    lblInputName = MakeLabel(this, "lblInputName", "Input filename");
    PickerBehaviour pb;
    pb.labelOnFileClick = false;  // a click names the file only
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

    // "TXT to GRD".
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
    Label7->setVisible(false);
    txtYInt->setVisible(false);
    chkEqualXY = MakeCheck(Frame5, "chkEqualXY", "Equal X,Y int", true);
    optMaxNoRows = MakeOption(Frame5, "optMaxNoRows", "Max. no. rows/cols", false);
    txtMaxNoRows = MakeText(Frame5, "txtMaxNoRows", "200");
    optAutoInt =
        MakeOption(Frame5, "optAutoInt", "Auto calculate intervals (for regular grid data)", false);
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
    Frame13->setVisible(false);

    auto* t0 = new QGridLayout(tabTxtGrd);
    t0->addWidget(Frame4, 0, 0);
    t0->addWidget(Frame5, 0, 1);
    t0->addWidget(Frame11, 1, 0);
    t0->addWidget(Frame7, 1, 1);
    t0->addWidget(chkMould, 2, 0);
    t0->addWidget(Frame13, 3, 0, 1, 2);
    t0->setRowStretch(4, 1);

    // "TIF to GRD".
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

    // "Other formats".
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

    // "UC and blank".
    Frame8 = MakeFrame(tabUcBlank, "Frame8", "Remove undercuts settings");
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
    auto* f8 = new QGridLayout(Frame8);
    r = 0;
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
    auto* f10 = new QGridLayout(Frame10);
    Row(f10, 0, "Bin size", txtBlnBinSize);
    Row(f10, 1, "Offset factor", txtBlnOffset);
    f10->addWidget(chkBlankedAreaPts, 2, 0, 1, 2);
    auto* t3 = new QHBoxLayout(tabUcBlank);
    t3->addWidget(Frame8);
    t3->addWidget(Frame10, 0, Qt::AlignTop);

    // "Plot output", output name, buttons and progress.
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

    // Arrangement: the picker and the types on the left, the list on the right, the
    // tabs below, then plot options, buttons and progress.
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
    auto* listCol = new QVBoxLayout;
    listCol->addWidget(cmdAddFilename);
    listCol->addWidget(cmdAddAllFilenames);
    auto* nf = new QHBoxLayout;
    nf->addWidget(new QLabel("No. files"));
    nf->addWidget(txtNoFiles);
    listCol->addLayout(nf);
    listCol->addWidget(cmdClearFilenames);
    listCol->addWidget(chkStartSurfer);
    listCol->addStretch();
    auto* upper = new QHBoxLayout;
    upper->addLayout(lists, 3);
    upper->addLayout(listCol, 1);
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

    auto* root = new QVBoxLayout(this);
    root->addWidget(lblBanner);
    root->addLayout(nameRow);
    root->addWidget(txtPath);
    root->addLayout(upper, 1);
    root->addWidget(t);
    root->addWidget(Frame3);
    root->addLayout(outName);
    root->addLayout(progress);

    picker->OpenOn(QDir::currentPath());

    OnEvent(chkDefaultSet, &QCheckBox::toggled, this, "Use default settings",
            [this] { chkDefaultSet_Click(); });
    OnEvent(txtXInt, &QLineEdit::textChanged, this, "X interval", [this] { txtXInt_Change(); });
    OnEvent(chkEqualXY, &QCheckBox::toggled, this, "Equal X,Y int", [this] { chkEqualXY_Click(); });
    OnEvent(cmdRefreshDir, &QPushButton::clicked, this, "Ref", [this] { cmdRefreshDir_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmConversion::Form_Load() {
    FileCount = 0;
    if (chkDefaultSet->isChecked()) SetDefaultSettings();
    static const char* const kFrom[] = {"Text file (irregular, e.g. Hawk) (*.txt)",
                                        "Text file (in grid) (*.txt)",
                                        "Alicona text file (in grid) (*.txt)",
                                        "Surfer grid file (*.grd)",
                                        "Avizo surf file (*.surf)",
                                        "STL surface file (*.stl)",
                                        "CSV file (*.csv,*.dat)",
                                        "Picza file (*.pix)",
                                        "Tiff text file (*.txt)",
                                        "VRML file (*.wrl)",
                                        "Show all files (*.*)"};
    // Filling the list chooses nothing (an empty list would take its first entry).
    const QSignalBlocker block(cmbFromFileType);
    int data = 0;
    for (const char* item : kFrom)
        cmbFromFileType->addItem(item, data++);
    cmbFromFileType->setCurrentIndex(-1);
}

void frmConversion::SetDefaultSettings() {
    if (chkEqualXY->isChecked()) txtYInt->setText(txtXInt->text());
    if (!chkDefaultSet->isChecked()) return;
    XInt = Val(txtXInt->text().toStdString());
    YInt = Val(txtYInt->text().toStdString());
    const double radius = XInt / 2 + RoundHalfEven(XInt / 10, XInt < 1 ? 3 : 1);
    txtSearchRadius->setText(Plain(radius));
    txtBinSize->setText(Plain(XInt));
    txtBlnBinSize->setText(Plain(1.5 * XInt));
    txtThresh->setText(Plain(RoundHalfEven(4 * Val(txtSearchRadius->text().toStdString()), 3)));
}

void frmConversion::chkDefaultSet_Click() {
    if (chkDefaultSet->isChecked()) SetDefaultSettings();
}

void frmConversion::txtXInt_Change() {
    SetDefaultSettings();
}

void frmConversion::chkEqualXY_Click() {
    const bool equal = chkEqualXY->isChecked();
    Label8->setText(equal ? "X,Y" : "X");
    Label7->setVisible(!equal);
    txtYInt->setVisible(!equal);
    if (equal) txtYInt->setText(txtXInt->text());
}

void frmConversion::cmdRefreshDir_Click() {
    picker->Refresh();
}

void frmConversion::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
