#include "features/frmCurvature.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "features/crests.h"
#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

frmCurvature::frmCurvature(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCurvature");
    setWindowTitle("Curvature");

    SSTab2 = MakeTabs(this, "SSTab2");
    tabSmooth = MakeTab(SSTab2, "tabSmooth", "1a. Smooth and curvature");
    tabInput = MakeTab(SSTab2, "tabInput", "1b. Input grids");
    tabSlice = MakeTab(SSTab2, "tabSlice", "2a. Slice curvature");
    tabArea = MakeTab(SSTab2, "tabArea", "2b. Area curvature");

    // Tab 0.
    picker1 =
        MakeFilePicker(tabSmooth, {"Drive1", "Dir1", "File1", "Label1", "Text1", "Command10"},
                       {&Drive1, &Dir1, &File1, &Label1, &Text1, &Command10}, "*.grd", "*.grd");
    fraMethod = MakeFrame(tabSmooth, "fraMethod", "Method");
    optSmAverage = MakeOption(fraMethod, "optSmAverage", "Average", true);
    optSmGauss = MakeOption(fraMethod, "optSmGauss", "Gaussian (v8)", false);
    grpMethod = MakeOptionGroup(this, {optSmAverage, optSmGauss});
    txtNoRow = MakeText(tabSmooth, "txtNoRow", "9");
    txtWeight = MakeText(tabSmooth, "txtWeight", "4");
    txtNoSmooth = MakeText(tabSmooth, "txtNoSmooth", "3");
    Command2 = MakeButton(tabSmooth, "Command2", "Smoothing");
    fraAllAngles = MakeFrame(tabSmooth, "fraAllAngles", "All angles");
    Text3 = MakeText(fraAllAngles, "Text3", "10");
    txtScaleBar = MakeText(fraAllAngles, "txtScaleBar", "0.05");
    Command4 = MakeButton(fraAllAngles, "Command4", "Curvature");
    fraOccAngle = MakeFrame(tabSmooth, "fraOccAngle", "Occlusal angle");
    Command15 = MakeButton(fraOccAngle, "Command15", "Curvature");
    Label12 = MakeLabel(fraOccAngle, "Label12");
    Command8 = MakeButton(tabSmooth, "Command8", "Exit");

    auto* m = new QVBoxLayout(fraMethod);
    m->addWidget(optSmAverage);
    m->addWidget(optSmGauss);
    auto* aa = new QGridLayout(fraAllAngles);
    aa->addWidget(new QLabel("Angle interval"), 0, 0);
    aa->addWidget(Text3, 0, 1);
    aa->addWidget(new QLabel("Scale bar"), 1, 0);
    aa->addWidget(txtScaleBar, 1, 1);
    aa->addWidget(Command4, 2, 0, 1, 2);
    auto* oa = new QVBoxLayout(fraOccAngle);
    oa->addWidget(Command15);
    oa->addWidget(Label12);
    auto* opts0 = new QGridLayout;
    int r = 0;
    opts0->addWidget(fraMethod, r++, 0, 1, 2);
    opts0->addWidget(new QLabel("No. row/col"), r, 0);
    opts0->addWidget(txtNoRow, r++, 1);
    opts0->addWidget(new QLabel(QString::fromUtf8("Weight/\u03b1")), r, 0);
    opts0->addWidget(txtWeight, r++, 1);
    opts0->addWidget(new QLabel("No. of times to smooth"), r, 0);
    opts0->addWidget(txtNoSmooth, r++, 1);
    opts0->addWidget(Command2, r++, 0, 1, 2);
    opts0->addWidget(fraAllAngles, r++, 0, 1, 2);
    opts0->addWidget(fraOccAngle, r++, 0, 1, 2);
    opts0->addWidget(Command8, r++, 0, 1, 2);
    opts0->setRowStretch(r, 1);
    auto* t0 = new QHBoxLayout(tabSmooth);
    t0->addLayout(picker1->MakeLayout(), 1);
    t0->addLayout(opts0, 1);

    // Tab 1: its picker follows tab 0's drive and folder, so the grids made there
    // appear here.
    picker3 =
        MakeFilePicker(tabInput, {"Drive3", "Dir3", "File3", "Label3", "Text7", "Command12"},
                       {&Drive3, &Dir3, &File3, &Label3, &Text7, &Command12}, "*.grd", "*.grd");
    picker3->Follow(picker1);
    Command3 = MakeButton(tabInput, "Command3", "Input smoothed topo grid");
    chkInputCurvGrid =
        MakeCheck(tabInput, "chkInputCurvGrid", "Input curvature grid automat.", true);
    txtInputCurvText = MakeText(tabInput, "txtInputCurvText", "_fwa9,4x3_curv10");
    Command6 = MakeButton(tabInput, "Command6", "Input curvature grid and plot");
    Command6->setEnabled(false);
    Check1 = MakeCheck(tabInput, "Check1", "Plot curv grid", false);
    Command7 = MakeButton(tabInput, "Command7", "Exit");
    auto* opts1 = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Command3, chkInputCurvGrid, txtInputCurvText,
                                                      Command6, Check1, Command7})
        opts1->addWidget(w);
    opts1->addStretch();
    auto* t1 = new QHBoxLayout(tabInput);
    t1->addLayout(picker3->MakeLayout(), 1);
    t1->addLayout(opts1, 1);

    // Tabs 2 and 3.
    Combo1 = MakeCombo(tabSlice, "Combo1");
    FillCrestCombo(Combo1);
    Label14 = MakeLabel(tabSlice, "Label14");
    lblCurrentGridS = MakeLabel(tabSlice, "lblCurrentGridS");
    Command1 = MakeButton(tabSlice, "Command1", "Next crest");
    Command5 = MakeButton(tabSlice, "Command5", "Slice and analyse grids");
    Command9 = MakeButton(tabSlice, "Command9", "Exit");
    auto* t2 = new QGridLayout(tabSlice);
    t2->addWidget(lblCurrentGridS, 0, 0, 1, 2);
    t2->addWidget(new QLabel("Crest name"), 1, 0);
    t2->addWidget(Combo1, 1, 1);
    t2->addWidget(Label14, 1, 2);
    t2->addWidget(Command5, 2, 0, 1, 2);
    t2->addWidget(Command1, 3, 0);
    t2->addWidget(Command9, 3, 1);
    t2->setRowStretch(4, 1);

    lblCurrentGridA = MakeLabel(tabArea, "lblCurrentGridA");
    Command13 = MakeButton(tabArea, "Command13", "Digitise area");
    Command11 = MakeButton(tabArea, "Command11", "Calculate");
    Command14 = MakeButton(tabArea, "Command14", "Exit");
    auto* t3 = new QGridLayout(tabArea);
    t3->addWidget(lblCurrentGridA, 0, 0, 1, 2);
    t3->addWidget(Command13, 1, 0);
    t3->addWidget(Command11, 1, 1);
    t3->addWidget(Command14, 2, 1);
    t3->setRowStretch(3, 1);

    auto* root = new QVBoxLayout(this);
    root->addWidget(SSTab2);

    OnListClick(Combo1, this, "Crest name", [this] { Combo1_Click(); });
    OnEvent(chkInputCurvGrid, &QCheckBox::toggled, this, "Input curvature grid",
            [this] { chkInputCurvGrid_Click(); });
    for (QPushButton* b : {Command7, Command8, Command9, Command14})
        OnEvent(b, &QPushButton::clicked, this, "Exit", [this] { Cmd_Exit(); });
}

void frmCurvature::Form_Load() {
    const QString own = QCoreApplication::applicationDirPath();
    picker1->MoveTo(own);
    picker3->MoveTo(own);
}

void frmCurvature::Combo1_Click() {
    TakeChosenCode(CodeList::Crests, Combo1, CrestCode, Label14);
}

void frmCurvature::chkInputCurvGrid_Click() {
    Command6->setEnabled(!chkInputCurvGrid->isChecked());
}

void frmCurvature::Cmd_Exit() {
    UnloadThisWindow(this);
}

}  // namespace orv
