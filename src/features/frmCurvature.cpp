/*
 * Builds the "Curvature" window: four tabs, each filled by its own builder, with one StepStatus
 * line under them, and then wires every control to the window's step methods. The order is fixed.
 * The tabs must exist before the builders place controls on them. The smoothing tab must be built
 * before the input tab, because picker3 follows picker1. Connect runs last, since its handlers
 * read every control pointer the builders set. Form_Load is a separate call that opens both file
 * pickers on their start folder.
 */
#include "features/frmCurvature.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "features/crests.h"
#include "platform/progressbar.h"
#include "shell/controls.h"
#include "shell/filepicker.h"

namespace orv {

frmCurvature::frmCurvature(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCurvature");
    setWindowTitle("Curvature");

    // The four tab pages are made first, because each builder parents its controls and layouts to
    // these pointers.
    SSTab2 = MakeTabs(this, "SSTab2");
    tabSmooth = MakeTab(SSTab2, "tabSmooth", "1a. Smooth and curvature");
    tabInput = MakeTab(SSTab2, "tabInput", "1b. Input grids");
    tabSlice = MakeTab(SSTab2, "tabSlice", "2a. Slice curvature");
    tabArea = MakeTab(SSTab2, "tabArea", "2b. Area curvature");
    BuildSmoothTab();
    BuildInputTab();
    BuildSliceTab();
    BuildAreaTab();

    // Under the tabs: the steps of every tab show their progress and how they ended here.
    stepStatus = new StepStatus(this);
    // The tabs take the upper part of the window and the shared status line sits below them.
    auto* root = new QVBoxLayout(this);
    root->addWidget(SSTab2);
    root->addWidget(stepStatus);
    // Connect must run after all four builders, because each handler it wires dereferences control
    // pointers that only the builders fill.
    Connect();
}

// Tab "1a. Smooth and curvature": the grid, the smoothing and the two curvature steps.
void frmCurvature::BuildSmoothTab() {
    // The six names and the six member addresses are given in the same order, so the picker fills
    // Drive1 … Command10. Smooth treats a Text1 still reading "*.grd", or an empty one, as no grid
    // chosen.
    picker1 =
        MakeFilePicker(tabSmooth, {"Drive1", "Dir1", "File1", "Label1", "Text1", "Command10"},
                       {&Drive1, &Dir1, &File1, &Label1, &Text1, &Command10}, "*.grd", "*.grd");
    fraMethod = MakeFrame(tabSmooth, "fraMethod", "Method");
    optSmAverage = MakeOption(fraMethod, "optSmAverage", "Average", true);
    optSmGauss = MakeOption(fraMethod, "optSmGauss", "Gaussian (v8)", false);
    // The group is parented to the window, not to the frame, and it keeps Average and Gaussian
    // exclusive. Smooth reads only optSmGauss.
    grpMethod = MakeOptionGroup(this, {optSmAverage, optSmGauss});
    txtNoRow = MakeText(tabSmooth, "txtNoRow", "9");
    txtWeight = MakeText(tabSmooth, "txtWeight", "4");
    // Default smoothing is 9 rows/columns, weight 4 and 3 passes. Smooth accepts a whole number of
    // passes from 0 to 1000. With 0 passes it ignores the row and weight boxes and writes "sm0".
    txtNoSmooth = MakeText(tabSmooth, "txtNoSmooth", "3");
    Command2 = MakeButton(tabSmooth, "Command2", "Smoothing");
    fraAllAngles = MakeFrame(tabSmooth, "fraAllAngles", "All angles");
    // Curve turns this interval into its directions, and the step size it gets back enters the
    // output name after "_curv".
    Text3 = MakeText(fraAllAngles, "Text3", "10");
    // PlotContour reads this value as the scale bar length, drawn with 8 cycles.
    txtScaleBar = MakeText(fraAllAngles, "txtScaleBar", "0.05");
    Command4 = MakeButton(fraAllAngles, "Command4", "Curvature");
    fraOccAngle = MakeFrame(tabSmooth, "fraOccAngle", "Occlusal angle");
    // Command15 runs the occlusal-angle curvature, and Label12 then shows the angle followed by a
    // degree sign.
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
    // r is the next free row, and each r++ moves on after a widget is placed. The eight rows end
    // with r at 8, and stretching row 8 pushes them all to the top.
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
    // The file picker and the options column share the tab width equally.
    t0->addLayout(picker1->MakeLayout(), 1);
    t0->addLayout(opts0, 1);
}

// Tab "1b. Input grids": grids made earlier. Its picker follows tab 0's drive and
// folder, so the grids made there appear here.
void frmCurvature::BuildInputTab() {
    picker3 =
        MakeFilePicker(tabInput, {"Drive3", "Dir3", "File3", "Label3", "Text7", "Command12"},
                       {&Drive3, &Dir3, &File3, &Label3, &Text7, &Command12}, "*.grd", "*.grd");
    picker3->Follow(picker1);
    Command3 = MakeButton(tabInput, "Command3", "Input smoothed topo grid");
    chkInputCurvGrid =
        MakeCheck(tabInput, "chkInputCurvGrid", "Input curvature grid automat.", true);
    // When "Input curvature grid automat." is ticked, Input_Top names the curvature grid as
    // GridStem plus this text plus ".grd".
    txtInputCurvText = MakeText(tabInput, "txtInputCurvText", "_fwa9,4x3_curv10");
    Command6 = MakeButton(tabInput, "Command6", "Input curvature grid and plot");
    // The check box starts ticked, and its toggled handler runs only on a change, so the matching
    // disabled state is set here by hand.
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
}

// Tab "2a. Slice curvature": the crest, its slice and the thresholds.
void frmCurvature::BuildSliceTab() {
    Combo1 = MakeCombo(tabSlice, "Combo1");
    // Combo1_Click copies the chosen crest's code into CrestCode and shows it in Label14.
    FillCrestCombo(Combo1);
    Label14 = MakeLabel(tabSlice, "Label14");
    lblCurrentGridS = MakeLabel(tabSlice, "lblCurrentGridS");
    // When ticked, CrestTag puts CrestCode into every crest file name, and SliceCrest refuses to
    // run until a crest is chosen.
    chkCID = MakeCheck(tabSlice, "chkCID", "Use CrestID", false);
    txtCrestLength = MakeText(tabSlice, "txtCrestLength", "1.0");
    // When ticked, each "Slice and analyse grids" click steps txtCrestLength between txtAltS1 and
    // txtAltS2. Input_Top resets it to the first value.
    chkAltValuesS = MakeCheck(tabSlice, "chkAltValuesS", "Alternate between two values:", true);
    txtAltS1 = MakeText(tabSlice, "txtAltS1", "0.5");
    txtAltS2 = MakeText(tabSlice, "txtAltS2", "1.0");
    Label6 = MakeLabel(tabSlice, "Label6");
    Label8 = MakeLabel(tabSlice, "Label8");
    Label9 = MakeLabel(tabSlice, "Label9");
    // Text8 starts empty and SliceCrest fills it with the top of the threshold range. The lowest
    // threshold in Label9 is top − interval × (intervals − 1). For example, top 5, interval 1 and
    // 4 intervals give 2.
    Text8 = MakeText(tabSlice, "Text8");
    Text6 = MakeText(tabSlice, "Text6", "0.05");
    Text10 = MakeText(tabSlice, "Text10", "10");
    Command5 = MakeButton(tabSlice, "Command5", "Slice and analyse grids");
    // When ticked, each slice is followed at once by the crest table. Otherwise "Calculate"
    // (Command11) makes the table from the last slice's rows.
    chkCalcSliceAuto = MakeCheck(tabSlice, "chkCalcSliceAuto", "Calculate auto.", true);
    Command11 = MakeButton(tabSlice, "Command11", "Calculate");
    Command1 = MakeButton(tabSlice, "Command1", "Next crest");
    Command9 = MakeButton(tabSlice, "Command9", "Exit");
    auto* t2 = new QGridLayout(tabSlice);
    int r = 0;
    t2->addWidget(lblCurrentGridS, r++, 0, 1, 3);
    t2->addWidget(new QLabel("Crest name"), r, 0);
    t2->addWidget(Combo1, r, 1);
    t2->addWidget(Label14, r++, 2);
    t2->addWidget(chkCID, r++, 0, 1, 3);
    t2->addWidget(new QLabel("Approximate crest length"), r, 0);
    t2->addWidget(txtCrestLength, r++, 1);
    t2->addWidget(chkAltValuesS, r, 0);
    t2->addWidget(txtAltS1, r, 1);
    t2->addWidget(txtAltS2, r++, 2);
    t2->addWidget(new QLabel("Min"), r, 1);
    t2->addWidget(new QLabel("Max"), r++, 2);
    t2->addWidget(new QLabel("From file"), r, 0);
    t2->addWidget(Label6, r, 1);
    t2->addWidget(Label8, r++, 2);
    t2->addWidget(new QLabel("Range to use"), r, 0);
    t2->addWidget(Label9, r, 1);
    t2->addWidget(Text8, r++, 2);
    t2->addWidget(new QLabel("Interval size"), r, 0);
    t2->addWidget(Text6, r++, 1);
    t2->addWidget(new QLabel("No. of intervals"), r, 0);
    t2->addWidget(Text10, r++, 1);
    t2->addWidget(Command5, r, 0, 1, 2);
    t2->addWidget(chkCalcSliceAuto, r++, 2);
    t2->addWidget(Command11, r, 0);
    t2->addWidget(Command1, r, 1);
    t2->addWidget(Command9, r++, 2);
    t2->setRowStretch(r, 1);
}

// Tab "2b. Area curvature": the square or irregular area and the grid's units.
void frmCurvature::BuildAreaTab() {
    lblCurrentGridA = MakeLabel(tabArea, "lblCurrentGridA");
    optAreaSquare = MakeOption(tabArea, "optAreaSquare", "Curvature of square area", true);
    optAreaIrreg = MakeOption(tabArea, "optAreaIrreg", "Curvature of irregular area", false);
    // This group's pointer is not kept, but the group object, parented to the window, still keeps
    // the square and irregular options exclusive.
    MakeOptionGroup(this, {optAreaSquare, optAreaIrreg});
    Text5 = MakeText(tabArea, "Text5", "20");
    // 400 is 20 × 20. Text5_Change keeps Label25 equal to the square of the side, but it is not
    // wired yet, so the first value is set here by hand.
    Label25 = MakeLabel(tabArea, "Label25", "400");
    // When ticked, MeasureArea reuses the corner file already saved for this side. If that file
    // does not exist, it stops and asks for a digitised corner.
    chkUsePrevDig = MakeCheck(tabArea, "chkUsePrevDig", "Use previously digitised point", true);
    Text4 = MakeText(tabArea, "Text4");
    auto* fraUnits = MakeFrame(tabArea, "fraUnits", "Units of grid");
    // MeasureArea uses a unit factor of 1 for µm and 0.001 for mm, so a side typed in µm fits a
    // grid in either unit.
    optUnitsMM = MakeOption(fraUnits, "optUnitsMM", "mm", true);
    optUnitsUM = MakeOption(fraUnits, "optUnitsUM", QString::fromUtf8("\u00b5m"), false);
    MakeOptionGroup(this, {optUnitsMM, optUnitsUM});
    auto* u = new QHBoxLayout(fraUnits);
    u->addWidget(optUnitsMM);
    u->addWidget(optUnitsUM);
    chkAltValues = MakeCheck(tabArea, "chkAltValues", "Alternate between two values:", true);
    txtAlt1 = MakeText(tabArea, "txtAlt1", "50");
    txtAlt2 = MakeText(tabArea, "txtAlt2", "100");
    Command13 = MakeButton(tabArea, "Command13", "Digitise area");
    Command14 = MakeButton(tabArea, "Command14", "Exit");
    auto* t3 = new QGridLayout(tabArea);
    int r = 0;
    t3->addWidget(lblCurrentGridA, r++, 0, 1, 3);
    t3->addWidget(optAreaSquare, r++, 0, 1, 3);
    t3->addWidget(new QLabel(QString::fromUtf8("Length of square (\u00b5m)")), r, 0);
    t3->addWidget(Text5, r++, 1);
    t3->addWidget(new QLabel(QString::fromUtf8("Area of cusp (\u00b5m\u00b2)")), r, 0);
    t3->addWidget(Label25, r++, 1);
    t3->addWidget(chkUsePrevDig, r++, 0, 1, 3);
    t3->addWidget(chkAltValues, r, 0);
    t3->addWidget(txtAlt1, r, 1);
    t3->addWidget(txtAlt2, r++, 2);
    t3->addWidget(optAreaIrreg, r++, 0, 1, 3);
    t3->addWidget(new QLabel("Number or text to distinguish area"), r, 0);
    t3->addWidget(Text4, r++, 1);
    t3->addWidget(fraUnits, r++, 0, 1, 3);
    t3->addWidget(Command13, r, 0);
    t3->addWidget(Command14, r++, 2);
    t3->setRowStretch(r, 1);
}

void frmCurvature::Connect() {
    OnListClick(Combo1, this, "Crest name", [this] { Combo1_Click(); });
    OnEvent(chkInputCurvGrid, &QCheckBox::toggled, this, "Input curvature grid",
            [this] { chkInputCurvGrid_Click(); });
    // Each tab has its own Exit button, and all four close the window the same way.
    for (QPushButton* b : {Command7, Command8, Command9, Command14})
        OnEvent(b, &QPushButton::clicked, this, "Exit", [this] { Cmd_Exit(); });
    OnEvent(Command2, &QPushButton::clicked, this, "Smoothing", [this] { Smooth(); });
    OnEvent(Command4, &QPushButton::clicked, this, "Curvature", [this] { Curve(); });
    OnEvent(Command15, &QPushButton::clicked, this, "Curvature", [this] { CurveOVAngle(); });
    OnEvent(Command3, &QPushButton::clicked, this, "Input smoothed topo grid",
            [this] { Input_Top(); });
    // The picker's click handling runs first, so the double-clicked name is in Text7 before
    // Input_Top reads it.
    OnEvent(File3, &FileListBox::DblClick, this, "Input smoothed topo grid", [this] {
        picker3->File_Click();
        Input_Top();
    });
    OnEvent(Command6, &QPushButton::clicked, this, "Input curvature grid and plot",
            [this] { Input_Curv(); });
    OnEvent(Command1, &QPushButton::clicked, this, "Next crest", [this] { Next_Crest(); });
    OnEvent(Command5, &QPushButton::clicked, this, "Slice and analyse grids",
            [this] { Slice_Grids(); });
    OnEvent(Command11, &QPushButton::clicked, this, "Calculate", [this] { Calculate(); });
    OnEvent(Command13, &QPushButton::clicked, this, "Digitise area", [this] { Digitise_Area(); });
    // These handlers also fire when a step calls setText. The alternation's new side therefore
    // updates Label25, and the range SliceCrest writes into Text8 and Text10 updates Label9.
    OnEvent(Text5, &QLineEdit::textChanged, this, "Length of square", [this] { Text5_Change(); });
    OnEvent(Text6, &QLineEdit::textChanged, this, "Interval size", [this] { Text6_Change(); });
    OnEvent(Text8, &QLineEdit::textChanged, this, "Range to use", [this] { Text8_Change(); });
    OnEvent(Text10, &QLineEdit::textChanged, this, "No. of intervals", [this] { Text10_Change(); });
}

void frmCurvature::Form_Load() {
    // Both pickers open on their start folder here and not in the constructor, so the window is
    // complete before any folder is read.
    picker1->OpenOnStartFolder();
    picker3->OpenOnStartFolder();
}

void frmCurvature::Combo1_Click() {
    TakeChosenCode(CodeList::Crests, Combo1, CrestCode, Label14);
}

void frmCurvature::chkInputCurvGrid_Click() {
    // The manual "Input curvature grid and plot" button is usable only while the automatic
    // curvature input is off.
    Command6->setEnabled(!chkInputCurvGrid->isChecked());
}

void frmCurvature::Cmd_Exit() {
    UnloadThisWindow(this);
}

}  // namespace orv
