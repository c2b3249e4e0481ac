#include "features/frmAppAng.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "features/crests.h"
#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

frmAppAng::frmAppAng(QWidget* parent) : QWidget(parent) {
    setObjectName("frmAppAng");
    setWindowTitle("Approach angle of crest");

    Label5 = MakeBanner(this, "Label5",
                        "Calculates occlusal vector, slices crest, translates crest to align with "
                        "occlusal vector, and calculates approach angle.");
    Label2 = MakeLabel(this, "Label2", "Input grid filename (*.grd)");
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label3", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label3, &Text2, &DirC}, "*.grd", "*.grd");

    Label8 = MakeLabel(this, "Label8", "Crest name");
    Combo1 = MakeCombo(this, "Combo1");
    FillCrestCombo(Combo1);
    Label4 = MakeLabel(this, "Label4");
    Label1 = MakeLabel(this, "Label1", "Occlusal vector");
    optTribo = MakeOption(this, "optTribo", "Tribo-type", true);
    optCarnass = MakeOption(this, "optCarnass", "Carnassial", false);
    grpVector = MakeOptionGroup(this, {optTribo, optCarnass});
    cmdOccVect = MakeButton(this, "cmdOccVect", "Find occlusal vector");
    Label6 = MakeLabel(this, "Label6", "Crest");
    cmdDigCrestLength = MakeButton(this, "cmdDigCrestLength", "Digitise crest and translate");
    cmdNextCrest = MakeButton(this, "cmdNextCrest", "Next crest");
    cmdNextGrid = MakeButton(this, "cmdNextGrid", "Next grid");
    cmdExit = MakeButton(this, "cmdExit", "Exit");

    auto* steps = new QGridLayout;
    int r = 0;
    steps->addWidget(Label8, r, 0);
    steps->addWidget(Combo1, r, 1);
    steps->addWidget(Label4, r++, 2);
    steps->addWidget(optTribo, r, 1);
    steps->addWidget(optCarnass, r++, 2);
    steps->addWidget(Label1, r, 0);
    steps->addWidget(cmdOccVect, r++, 1, 1, 2);
    steps->addWidget(Label6, r, 0);
    steps->addWidget(cmdDigCrestLength, r++, 1, 1, 2);
    auto* next = new QHBoxLayout;
    next->addWidget(cmdNextCrest);
    next->addWidget(cmdNextGrid);
    next->addWidget(cmdExit);
    steps->addLayout(next, r++, 0, 1, 3);
    steps->setRowStretch(r, 1);

    LayOutBannerOverColumns(this, Label5, picker->MakeLayout(Label2), steps);

    picker->OpenOn(QDir::currentPath());

    OnListClick(Combo1, this, "Crest name", [this] { Combo1_Click(); });
    OnEvent(cmdNextCrest, &QPushButton::clicked, this, "Next crest",
            [this] { cmdNextCrest_Click(); });
    OnEvent(cmdNextGrid, &QPushButton::clicked, this, "Next grid", [this] { cmdNextGrid_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmAppAng::Combo1_Click() {
    TakeChosenCode(CodeList::Crests, Combo1, CrestCode, Label4);
}

void frmAppAng::cmdNextCrest_Click() {
    CrestCode.clear();
    Label4->clear();
}

void frmAppAng::cmdNextGrid_Click() {
    Text2->setText("*.grd");
    CrestCode.clear();
    Label4->clear();
}

void frmAppAng::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
