#include "planes/frmEnamOut.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

frmEnamOut::frmEnamOut(QWidget* parent) : QWidget(parent) {
    setObjectName("frmEnamOut");
    setWindowTitle("Enamel Outlines");

    lblBanner =
        MakeBanner(this, "lblBanner",
                   "Calculates occlusal vector, slices enamel outline, translates outline to "
                   "align with occlusal vector, and outputs to Kelvora file.");
    Frame3 = MakeFrame(this, "Frame3", "Input grid filenames");
    Label11 = MakeLabel(Frame3, "Label11", "Grid filename (*.grd)");
    picker = MakeFilePicker(Frame3, {"Drive3", "Dir3", "File3", "Label1", "Text7", "Command2"},
                            {&Drive3, &Dir3, &File3, &Label1, &Text7, &Command2}, "*.grd", "*.grd");
    Frame3->setLayout(picker->MakeLayout(Label11));

    cmdInputTopo = MakeButton(this, "cmdInputTopo", "Input topo grid");
    cmdInputPlane = MakeButton(this, "cmdInputPlane", "Input plane grid");
    Label15 = MakeLabel(this, "Label15", "Plane formula file must be in same directory");
    lblXValue = MakeLabel(this, "lblXValue", "PlaneX");
    lblYValue = MakeLabel(this, "lblYValue", "PlaneY");
    lblCValue = MakeLabel(this, "lblCValue", "PlaneC");
    Label17 = MakeLabel(this, "Label17",
                        "Inputted grids should be in format: topo: [name].grd\n"
                        "plane: [name] + plane.grd\n"
                        "plane formula: [name] + planeform.txt");
    Label23 = MakeLabel(this, "Label23", "Occlusal vector");
    cmdDigOccVect = MakeButton(this, "cmdDigOccVect", "Digitise occlusal vector");
    Label25 = MakeLabel(this, "Label25", "Number of        enamel segments");
    Label25->setWordWrap(true);
    txtNoSeg = MakeText(this, "txtNoSeg", "1");
    txtNoSeg->setAlignment(Qt::AlignHCenter);
    Label24 = MakeLabel(this, "Label24", "Enamel outline(s)");
    cmdDigEnamOut = MakeButton(this, "cmdDigEnamOut", "Digitise outline(s)");
    optUpper = MakeOption(this, "optUpper", "Upper", false);
    optLower = MakeOption(this, "optLower", "Lower", false);
    grpJaw = MakeOptionGroup(this, {optUpper, optLower});
    cmdTransform = MakeButton(this, "cmdTransform", "Transform and write to file");
    cmdExit = MakeButton(this, "cmdExit", "Exit");

    auto* g = new QGridLayout;
    int r = 0;
    g->addWidget(cmdInputTopo, r++, 0, 1, 3);
    g->addWidget(cmdInputPlane, r++, 0, 1, 3);
    g->addWidget(Label15, r++, 0, 1, 3);
    g->addWidget(lblXValue, r, 0);
    g->addWidget(lblYValue, r, 1);
    g->addWidget(lblCValue, r++, 2);
    g->addWidget(Label17, r++, 0, 1, 3);
    g->addWidget(Label23, r, 0);
    g->addWidget(cmdDigOccVect, r++, 1, 1, 2);
    g->addWidget(Label25, r, 0);
    g->addWidget(txtNoSeg, r++, 1);
    g->addWidget(Label24, r, 0);
    g->addWidget(cmdDigEnamOut, r++, 1, 1, 2);
    g->addWidget(optUpper, r, 1);
    g->addWidget(optLower, r++, 2);
    g->addWidget(cmdTransform, r++, 0, 1, 3);
    g->addWidget(cmdExit, r++, 2);
    g->setRowStretch(r, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(Frame3, 1);
    body->addLayout(g, 1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblBanner);
    root->addLayout(body, 1);

    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmEnamOut::Form_Load() {
    picker->MoveTo(QCoreApplication::applicationDirPath());
    TopoEntered = false;
    PlaneEntered = false;
}

void frmEnamOut::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
