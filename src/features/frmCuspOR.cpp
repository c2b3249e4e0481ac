#include "features/frmCuspOR.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

frmCuspOR::frmCuspOR(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCuspOR");
    setWindowTitle("Calculate average cusp occlusion relief");

    Label5 = MakeBanner(this, "Label5",
                        "Calculates average distance between line of occlusal vector and profile "
                        "along tooth groove (e.g. trigon groove).");
    Label2 = MakeLabel(this, "Label2", "Input grid filename (*.grd)");
    // The path label follows only a click on a file and "Dir".
    PickerBehaviour b;
    b.labelOnDriveChange = false;
    b.labelOnDirChange = false;
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label3", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label3, &Text2, &DirC}, "*.grd", "*.grd", b);

    Label7 = MakeLabel(this, "Label7", "Groove profile");
    cmdDigProf = MakeButton(this, "cmdDigProf", "Digitise groove profile");
    Label1 = MakeLabel(this, "Label1", "Occlusal vector");
    cmdDigOccVect = MakeButton(this, "cmdDigOccVect", "Digitise occlusal vector");
    Label8 = MakeLabel(this, "Label8", QString::fromUtf8("Tolerance interval (\u00b5m)"));
    Text1 = MakeText(this, "Text1", "1");
    Label10 = MakeLabel(this, "Label10", "Tolerance required");
    Label9 = MakeLabel(this, "Label9");
    cmdNextGrid = MakeButton(this, "cmdNextGrid", "Next grid");
    cmdExit = MakeButton(this, "cmdExit", "Exit");

    auto* steps = new QGridLayout;
    int r = 0;
    steps->addWidget(Label7, r, 0);
    steps->addWidget(cmdDigProf, r++, 1);
    steps->addWidget(Label1, r, 0);
    steps->addWidget(cmdDigOccVect, r++, 1);
    steps->addWidget(Label8, r, 0);
    steps->addWidget(Text1, r++, 1);
    steps->addWidget(Label10, r, 0);
    steps->addWidget(Label9, r++, 1);
    steps->addWidget(cmdNextGrid, r, 0);
    steps->addWidget(cmdExit, r++, 1);
    steps->setRowStretch(r, 1);

    LayOutBannerOverColumns(this, Label5, picker->MakeLayout(Label2), steps);

    picker->OpenOn(QDir::currentPath());

    OnEvent(cmdNextGrid, &QPushButton::clicked, this, "Next grid", [this] { cmdNextGrid_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmCuspOR::cmdNextGrid_Click() {
    Text2->setText("*.grd");
    Text1->setText("1");
    Label9->clear();
}

void frmCuspOR::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
