#include "gridfns/frmSurfFns.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

namespace {
const char* const kTypeGrd = "Surfer grid file (*.grd)";
const char* const kTypeTxt = "Hawk text file (*.txt)";
const char* const kTypeAll = "Show all files (*.*)";
}  // namespace

frmSurfFns::frmSurfFns(QWidget* parent) : QWidget(parent) {
    setObjectName("frmSurfFns");
    setWindowTitle("Surfer Functions");

    lblBanner = MakeBanner(this, "lblBanner", "Automates several common Surfer functions.");
    lblInputName = MakeLabel(this, "lblInputName", "Input grid filename (*.grd)");
    PickerBehaviour b;
    b.refreshAfterDir = true;
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label2", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label2, &Text2, &DirC}, "*.grd", "*.grd", b);
    cmdRefreshDir = MakeButton(this, "cmdRefreshDir", "Ref");
    cmbFileType = MakeCombo(this, "cmbFileType", {kTypeGrd, kTypeTxt, kTypeAll});

    cmdAddFilename = MakeButton(this, "cmdAddFilename", "Add filename");
    cmdAddAllFilenames = MakeButton(this, "cmdAddAllFilenames", "Add all filenames");
    cmdClearFilenames = MakeButton(this, "cmdClearFilenames", "Clear filenames");
    txtNoFiles = MakeLabel(this, "txtNoFiles", "0");
    chkClearFilenames = MakeCheck(this, "chkClearFilenames", "Clear filenames after fn", true);
    chkStartSurfer = MakeCheck(this, "chkStartSurfer", "Start new Surfer (v8)", false);

    fraPlotOutput = MakeFrame(this, "fraPlotOutput", "Plot output");
    optRelief = MakeOption(fraPlotOutput, "optRelief", "Relief", true);
    optContour = MakeOption(fraPlotOutput, "optContour", "Contour", false);
    optImage = MakeOption(fraPlotOutput, "optImage", "Image", false);
    opt3DSurface = MakeOption(fraPlotOutput, "opt3DSurface", "3D surface", false);
    grpPlotType = MakeOptionGroup(this, {optRelief, optContour, optImage, opt3DSurface});
    chkLabelSurfer = MakeCheck(fraPlotOutput, "chkLabelSurfer", "Label", true);
    cmdPlotGrid = MakeButton(fraPlotOutput, "cmdPlotGrid", "Plot grid");
    auto* po = new QGridLayout(fraPlotOutput);
    po->addWidget(optRelief, 0, 0);
    po->addWidget(optContour, 0, 1);
    po->addWidget(optImage, 1, 0);
    po->addWidget(opt3DSurface, 1, 1);
    po->addWidget(chkLabelSurfer, 2, 0);
    po->addWidget(cmdPlotGrid, 2, 1);
    cmdExit = MakeButton(this, "cmdExit", "Exit");

    // File selection on the left; the list and the operations on the right.
    auto* pick = picker->MakeLayout(lblInputName);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdRefreshDir);
    buttons->addWidget(cmbFileType, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(pick, 1);
    left->addLayout(buttons);

    auto* list = new QGridLayout;
    int r = 0;
    list->addWidget(cmdAddFilename, r++, 0, 1, 2);
    list->addWidget(cmdAddAllFilenames, r++, 0, 1, 2);
    list->addWidget(cmdClearFilenames, r++, 0, 1, 2);
    list->addWidget(new QLabel("No. files"), r, 0);
    list->addWidget(txtNoFiles, r++, 1);
    list->addWidget(chkClearFilenames, r++, 0, 1, 2);
    list->addWidget(chkStartSurfer, r++, 0, 1, 2);
    list->addWidget(fraPlotOutput, r++, 0, 1, 2);
    list->addWidget(cmdExit, r++, 1);
    list->setRowStretch(r, 1);

    LayOutBannerOverColumns(this, lblBanner, left, list);

    picker->OpenOn(QDir::currentPath());

    OnEvent(cmbFileType, &QComboBox::currentIndexChanged, this, "File type",
            [this] { cmbFileType_Click(); });
    OnEvent(cmdRefreshDir, &QPushButton::clicked, this, "Ref", [this] { cmdRefreshDir_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmSurfFns::Form_Load() {
    cmbFileType->setCurrentText(kTypeGrd);
}

void frmSurfFns::cmbFileType_Click() {
    const QString t = cmbFileType->currentText();
    if (t == kTypeGrd)
        File2->SetPattern("*.grd");
    else if (t == kTypeTxt)
        File2->SetPattern("*.txt");
    else if (t == kTypeAll)
        File2->SetPattern("*.*");
}

void frmSurfFns::cmdRefreshDir_Click() {
    picker->Refresh();
}

void frmSurfFns::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
