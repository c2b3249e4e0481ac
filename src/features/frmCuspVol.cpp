#include "features/frmCuspVol.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "features/crests.h"
#include "shared/numtext.h"
#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

frmCuspVol::frmCuspVol(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCuspVol");
    setWindowTitle("Cusp Volume");

    lblBanner = MakeBanner(this, "lblBanner",
                           "Calculates volume of cusp for given intervals from cusp tip. Input "
                           "topographic grid and plane grid that defines basal plane of tooth "
                           "(basins). ");

    fraInput = MakeFrame(this, "fraInput", "Input grid filenames");
    Label11 = MakeLabel(fraInput, "Label11", "Grid filename (*.grd)");
    picker = MakeFilePicker(fraInput, {"Drive3", "Dir3", "File3", "Label1", "Text7", "Command2"},
                            {&Drive3, &Dir3, &File3, &Label1, &Text7, &Command2}, "*.grd", "*.grd");
    auto* pickLayout = picker->MakeLayout(Label11);
    fraInput->setLayout(pickLayout);
    lblNaming = MakeLabel(this, "lblNaming",
                          "topo: [name].grd\nplane: [name] + [optional] + plane.grd\n"
                          "plane formula: [name] + [optional] + planeform.txt\n"
                          "tl file: [name] + _tl.txt");

    Command3 = MakeButton(this, "Command3", "Input topo grid");
    chkInputTLFile = MakeCheck(this, "chkInputTLFile", "Read TL file", true);
    chkReadPlane = MakeCheck(this, "chkReadPlane", "Read plane file automat.", true);
    chkPlaneOpt = MakeCheck(this, "chkPlaneOpt", "Optional text for plane file", true);
    txtPlaneOpt = MakeText(this, "txtPlaneOpt", "ov");
    Command6 = MakeButton(this, "Command6", "Input plane grid");
    Command6->setEnabled(false);
    Label15 = MakeLabel(this, "Label15", "Plane formula file must be in same directory");
    Label3 = MakeLabel(this, "Label3", "PlaneX");
    Label5 = MakeLabel(this, "Label5", "PlaneY");
    Label4 = MakeLabel(this, "Label4", "Cusp name");
    Combo1 = MakeCombo(this, "Combo1");
    FillCuspCombo(Combo1);
    Label14 = MakeLabel(this, "Label14");
    Command5 = MakeButton(this, "Command5", "Blank and analyse grids");
    Label12 = MakeLabel(this, "Label12");
    Label6 = MakeLabel(this, "Label6");
    Label8 = MakeLabel(this, "Label8");
    Text8 = MakeText(this, "Text8");
    Text10 = MakeText(this, "Text10", "20");
    Text1 = MakeText(this, "Text1", "50");
    Text5 = MakeText(this, "Text5", "25");
    Label7 = MakeLabel(this, "Label7");
    lblDist = MakeLabel(this, "lblDist", "500");
    chkAutoCalc = MakeCheck(this, "chkAutoCalc", "Automatically calculate", true);
    Command11 = MakeButton(this, "Command11", "Calculate");
    Label13 = MakeLabel(this, "Label13");
    Check1 = MakeCheck(this, "Check1", "Erase temp grids", true);
    Command1 = MakeButton(this, "Command1", "Next cusp");
    cmdExit = MakeButton(this, "cmdExit", "Exit");

    auto* g = new QGridLayout;
    int r = 0;
    g->addWidget(Command3, r, 0);
    g->addWidget(chkInputTLFile, r++, 1);
    g->addWidget(chkReadPlane, r, 0);
    g->addWidget(Command6, r++, 1);
    g->addWidget(chkPlaneOpt, r, 0);
    g->addWidget(txtPlaneOpt, r++, 1);
    g->addWidget(Label15, r++, 0, 1, 3);
    g->addWidget(Label3, r, 0);
    g->addWidget(Label5, r++, 1);
    g->addWidget(Label4, r, 0);
    g->addWidget(Combo1, r, 1);
    g->addWidget(Label14, r++, 2);
    g->addWidget(Command5, r, 0, 1, 2);
    g->addWidget(Label12, r++, 2);
    g->addWidget(new QLabel("Min"), r, 1);
    g->addWidget(new QLabel("Max"), r++, 2);
    g->addWidget(new QLabel("From file"), r, 0);
    g->addWidget(Label6, r, 1);
    g->addWidget(Label8, r++, 2);
    g->addWidget(new QLabel("Max to use"), r, 0);
    g->addWidget(Text8, r++, 2);
    g->addWidget(new QLabel("No. of intervals"), r, 0);
    g->addWidget(Text10, r++, 1);
    g->addWidget(new QLabel("Divide TL by"), r, 0);
    g->addWidget(Text1, r++, 1);
    g->addWidget(new QLabel("Interval size"), r, 0);
    g->addWidget(Text5, r, 1);
    g->addWidget(Label7, r++, 2);
    g->addWidget(new QLabel("Distance"), r, 0);
    g->addWidget(lblDist, r++, 1);
    g->addWidget(chkAutoCalc, r++, 0, 1, 2);
    g->addWidget(Command11, r, 0, 1, 2);
    g->addWidget(Label13, r++, 2);
    g->addWidget(Check1, r++, 0, 1, 2);
    g->addWidget(Command1, r, 0);
    g->addWidget(cmdExit, r++, 1);
    g->setRowStretch(r, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(fraInput, 1);
    left->addWidget(lblNaming);
    LayOutBannerOverColumns(this, lblBanner, left, g);

    OnListClick(Combo1, this, "Cusp name", [this] { Combo1_Click(); });
    OnEvent(chkReadPlane, &QCheckBox::toggled, this, "Read plane file",
            [this] { chkReadPlane_Click(); });
    OnEvent(Text5, &QLineEdit::textChanged, this, "Interval size", [this] { Text5_Change(); });
    OnEvent(Text10, &QLineEdit::textChanged, this, "No. of intervals", [this] { Text5_Change(); });
    OnEvent(Command1, &QPushButton::clicked, this, "Next cusp", [this] { Next_Cusp(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmCuspVol::Form_Load() {
    picker->MoveTo(QCoreApplication::applicationDirPath());
}

void frmCuspVol::Combo1_Click() {
    TakeChosenCode(CodeList::Cusps, Combo1, CuspCode, Label14);
}

void frmCuspVol::chkReadPlane_Click() {
    Command6->setEnabled(!chkReadPlane->isChecked());
}

void frmCuspVol::Text5_Change() {
    const double d = Val(Text5->text().toStdString()) * Val(Text10->text().toStdString());
    lblDist->setText(QString::fromStdString(FormatGeneral(d)));
}

void frmCuspVol::Next_Cusp() {
    for (QLabel* l : {Label6, Label8, Label12, Label13, Label14})
        l->clear();
    Text8->clear();
    CuspCode.clear();
}

void frmCuspVol::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
