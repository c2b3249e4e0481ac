#include "features/frmRake.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "features/crests.h"
#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

frmRake::frmRake(QWidget* parent) : QWidget(parent) {
    setObjectName("frmRake");
    setWindowTitle("Rake angle");

    Label5 = MakeBanner(this, "Label5",
                        "Calculates occlusal vector, blanks cusp area, translates cusp surface to "
                        "align with occlusal vector, and converts to grid.");

    Label2 = MakeLabel(this, "Label2", "Input grid filename (*.grd)");
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label3", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label3, &Text2, &DirC}, "*.grd", "*.grd");

    optTribo = MakeOption(this, "optTribo", "Tribo-type", true);
    optCarnass = MakeOption(this, "optCarnass", "Carnassial", false);
    grpVector = MakeOptionGroup(this, {optTribo, optCarnass});
    cmdOccVect = MakeButton(this, "cmdOccVect", "Find occlusal vector");

    Check1 = MakeCheck(this, "Check1", "Use default", true);
    Label11 = MakeLabel(this, "Label11", "Cusp area grid dimensions");
    Label4 = MakeLabel(this, "Label4", "x");
    Label7 = MakeLabel(this, "Label7", "y");
    Text3 = MakeText(this, "Text3", "4");
    Text4 = MakeText(this, "Text4", "4");
    Label9 = MakeLabel(this, "Label9");
    Label10 = MakeLabel(this, "Label10");
    cmdDigCuspArea = MakeButton(this, "cmdDigCuspArea", "Digitise cusp area and trans");
    chkInputLengthFile = MakeCheck(this, "chkInputLengthFile", "Input length file", true);
    txtInputLengthFile = MakeText(this, "txtInputLengthFile", "_tl");
    cmdInputTransGrid = MakeButton(this, "cmdInputTransGrid", "Input trans grid");

    Combo1 = MakeCombo(this, "Combo1");
    FillCrestCombo(Combo1);

    Frame1 = MakeFrame(this, "Frame1", "Rake surface");
    optLengthB = MakeOption(Frame1, "optLengthB", "Both", true);
    optLengthM = MakeOption(Frame1, "optLengthM", "Multiple", false);
    optLengthF = MakeOption(Frame1, "optLengthF", "Fraction", false);
    grpLength = MakeOptionGroup(this, {optLengthB, optLengthM, optLengthF});
    txtRakeLengthM = MakeText(Frame1, "txtRakeLengthM", "0.25");
    txtRakeIntM = MakeText(Frame1, "txtRakeIntM", "20");
    txtRakeLengthF = MakeText(Frame1, "txtRakeLengthF", "1");
    txtRakeIntF = MakeText(Frame1, "txtRakeIntF", "0.05");

    Frame2 = MakeFrame(this, "Frame2", "Add crest info");
    optCrestInfo1 = MakeOption(Frame2, "optCrestInfo1", "Crest info 1", false);
    txtCrestInfo = MakeText(Frame2, "txtCrestInfo", "1");
    optCrestInfo2 = MakeOption(Frame2, "optCrestInfo2", "Crest info 2", true);
    cmbCrestInfo = MakeCombo(Frame2, "cmbCrestInfo", {"notch", "ant", "post"});
    Option1 = MakeOption(Frame2, "Option1", "None", false);
    grpCrestInfo = MakeOptionGroup(this, {optCrestInfo1, optCrestInfo2, Option1});

    cmdSlice = MakeButton(this, "cmdSlice", "Find rake angle");
    cmdNextGrid = MakeButton(this, "cmdNextGrid", "Next grid");
    cmdExit = MakeButton(this, "cmdExit", "Exit");

    // Layout: description on top, the picker on the left, the steps on the right.
    auto* f1 = new QGridLayout(Frame1);
    f1->addWidget(optLengthB, 0, 0);
    f1->addWidget(optLengthM, 0, 1);
    f1->addWidget(optLengthF, 0, 2);
    f1->addWidget(new QLabel("Length"), 1, 0);
    f1->addWidget(txtRakeLengthM, 1, 1);
    f1->addWidget(txtRakeLengthF, 1, 2);
    f1->addWidget(new QLabel("Factor"), 2, 0);
    f1->addWidget(txtRakeIntM, 2, 1);
    f1->addWidget(txtRakeIntF, 2, 2);
    auto* f2 = new QGridLayout(Frame2);
    f2->addWidget(optCrestInfo1, 0, 0);
    f2->addWidget(txtCrestInfo, 0, 1);
    f2->addWidget(optCrestInfo2, 1, 0);
    f2->addWidget(cmbCrestInfo, 1, 1);
    f2->addWidget(Option1, 2, 0);

    auto* steps = new QGridLayout;
    int r = 0;
    steps->addWidget(optTribo, r, 0);
    steps->addWidget(optCarnass, r++, 1);
    steps->addWidget(cmdOccVect, r++, 0, 1, 2);
    steps->addWidget(Check1, r, 0);
    steps->addWidget(Label11, r++, 1);
    auto* dims = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label4, Text3, Label9, Label7, Text4, Label10})
        dims->addWidget(w);
    steps->addLayout(dims, r++, 0, 1, 2);
    steps->addWidget(cmdDigCuspArea, r++, 0, 1, 2);
    steps->addWidget(chkInputLengthFile, r, 0);
    auto* tl = new QHBoxLayout;
    tl->addWidget(new QLabel("[name] + "));
    tl->addWidget(txtInputLengthFile);
    steps->addLayout(tl, r++, 1);
    steps->addWidget(cmdInputTransGrid, r++, 0, 1, 2);
    steps->addWidget(new QLabel("Crest name"), r, 0);
    steps->addWidget(Combo1, r++, 1);
    steps->addWidget(Frame1, r++, 0, 1, 2);
    steps->addWidget(Frame2, r++, 0, 1, 2);
    steps->addWidget(cmdSlice, r++, 0, 1, 2);
    steps->addWidget(cmdNextGrid, r, 0);
    steps->addWidget(cmdExit, r++, 1);
    steps->setRowStretch(r, 1);

    LayOutBannerOverColumns(this, Label5, picker->MakeLayout(Label2), steps);

    // The spacing boxes start hidden, as "Use default" is ticked.
    Check1_Click();

    // The lists open on the current folder.
    picker->OpenOn(QDir::currentPath());

    OnListClick(Combo1, this, "Crest name", [this] { Combo1_Click(); });
    OnEvent(Check1, &QCheckBox::toggled, this, "Use default", [this] { Check1_Click(); });
    OnEvent(cmdNextGrid, &QPushButton::clicked, this, "Next grid", [this] { cmdNextGrid_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmRake::Combo1_Click() {
    TakeChosenCode(CodeList::Crests, Combo1, CrestCode);
}

void frmRake::Check1_Click() {
    const bool show = !Check1->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label4, Label7, Label9, Label10, Text3, Text4})
        w->setVisible(show);
}

void frmRake::cmdNextGrid_Click() {
    Text2->setText("*.grd");
    Label9->clear();
    Label10->clear();
    Text3->clear();
    Text4->clear();
    txtRakeLengthF->setText("1");
    txtCrestInfo->setText("1");
}

void frmRake::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
