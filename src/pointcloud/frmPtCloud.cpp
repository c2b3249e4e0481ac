#include "pointcloud/frmPtCloud.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

namespace {
const char* const kTypeText = "Text file (*.txt,*.dat)";
const char* const kTypeWrl = "VRML file Polygons (*.wrl)";
const char* const kTypeAll = "Show all files (*.*)";
}  // namespace

frmPtCloud::frmPtCloud(QWidget* parent) : QWidget(parent) {
    setObjectName("frmPtCloud");
    setWindowTitle("Point Clouds");

    lblBanner =
        MakeBanner(this, "lblBanner",
                   "Carries out cleaning and decimating of point clouds, including removing "
                   "undercuts.");
    PickerBehaviour b;
    b.refreshAfterDir = true;
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label2", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label2, &Text2, &DirC}, "*.txt;*.dat",
                            "*.txt,*.dat", b);
    cmbFileType = MakeCombo(this, "cmbFileType", {kTypeText, kTypeWrl, kTypeAll});

    cmdAddFilename = MakeButton(this, "cmdAddFilename", "Add filename");
    cmdClearFilenames = MakeButton(this, "cmdClearFilenames", "Clear filenames");
    txtNoFiles = MakeLabel(this, "txtNoFiles", "0");
    cmdExit = MakeButton(this, "cmdExit", "Exit");

    cmdTipCal = MakeButton(this, "cmdTipCal", "Adjust for tip calibration");
    txtTipCalX = MakeText(this, "txtTipCalX", "0.000");
    txtTipCalY = MakeText(this, "txtTipCalY", "0.000");
    txtTipCalZ = MakeText(this, "txtTipCalZ", "0.000");
    cmbTipNo = MakeCombo(
        this, "cmbTipNo",
        {"t0", "t5", "t8", "t1", "t2", "t3", "t4", "t6", "t7", "t9", "t10", "t11", "t12"});
    cmdJoinFiles = MakeButton(this, "cmdJoinFiles", "Join files");
    chkReZero = MakeCheck(this, "chkReZero", "Re-zero x,y,z after joined", true);

    fraUndercuts = MakeFrame(this, "fraUndercuts", "Remove undercuts");
    pbarPtsPrcd = new QProgressBar(fraUndercuts);
    pbarPtsPrcd->setObjectName("pbarPtsPrcd");
    txtNoPts = MakeLabel(fraUndercuts, "txtNoPts");
    txtNoPtsPrcd = MakeLabel(fraUndercuts, "txtNoPtsPrcd");
    chkDefaultSet = MakeCheck(fraUndercuts, "chkDefaultSet", "Use default settings", true);
    Frame8 = MakeFrame(fraUndercuts, "Frame8", "Advanced settings");
    Frame8->setVisible(false);
    auto* uc = new QGridLayout(fraUndercuts);
    uc->addWidget(new QLabel("No. points in file"), 0, 0);
    uc->addWidget(txtNoPts, 0, 1);
    uc->addWidget(new QLabel("Points processed"), 1, 0);
    uc->addWidget(txtNoPtsPrcd, 1, 1);
    uc->addWidget(pbarPtsPrcd, 2, 0, 1, 2);
    uc->addWidget(chkDefaultSet, 3, 0, 1, 2);
    uc->addWidget(Frame8, 4, 0, 1, 2);
    fraOutline = MakeFrame(this, "fraOutline", "Blanking outline");
    fraThickness = MakeFrame(this, "fraThickness", "Enamel thickness");

    // Picker and file list on the left; the tools on the right.
    auto* left = new QVBoxLayout;
    left->addLayout(picker->MakeLayout(), 1);
    left->addWidget(cmbFileType);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(cmdAddFilename);
    listRow->addWidget(cmdClearFilenames);
    listRow->addWidget(new QLabel("No. files"));
    listRow->addWidget(txtNoFiles);
    left->addLayout(listRow);

    auto* tools = new QGridLayout;
    int r = 0;
    tools->addWidget(cmdJoinFiles, r, 0);
    tools->addWidget(chkReZero, r++, 1, 1, 3);
    tools->addWidget(cmdTipCal, r, 0);
    tools->addWidget(new QLabel("Tip"), r, 1);
    tools->addWidget(cmbTipNo, r++, 2, 1, 2);
    tools->addWidget(new QLabel("x"), r, 1);
    tools->addWidget(txtTipCalX, r++, 2);
    tools->addWidget(new QLabel("y"), r, 1);
    tools->addWidget(txtTipCalY, r++, 2);
    tools->addWidget(new QLabel("z"), r, 1);
    tools->addWidget(txtTipCalZ, r++, 2);
    tools->addWidget(fraUndercuts, r++, 0, 1, 4);
    tools->addWidget(fraOutline, r++, 0, 1, 4);
    tools->addWidget(fraThickness, r++, 0, 1, 4);
    tools->addWidget(cmdExit, r++, 3);
    tools->setRowStretch(r, 1);

    LayOutBannerOverColumns(this, lblBanner, left, tools);

    picker->OpenOn(QDir::currentPath());

    OnEvent(cmbFileType, &QComboBox::currentIndexChanged, this, "File type",
            [this] { cmbFileType_Click(); });
    OnEvent(chkDefaultSet, &QCheckBox::toggled, this, "Use default settings",
            [this] { chkDefaultSet_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmPtCloud::Form_Load() {
    pbarPtsPrcd->setVisible(false);
    cmbFileType->setCurrentText(kTypeText);
}

void frmPtCloud::cmbFileType_Click() {
    const QString t = cmbFileType->currentText();
    if (t == kTypeText)
        File2->SetPattern("*.txt;*.dat");
    else if (t == kTypeWrl)
        File2->SetPattern("*.wrl");
    else if (t == kTypeAll)
        File2->SetPattern("*.*");
}

void frmPtCloud::chkDefaultSet_Click() {
    Frame8->setVisible(!chkDefaultSet->isChecked());
}

void frmPtCloud::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
