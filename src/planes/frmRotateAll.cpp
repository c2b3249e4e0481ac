/*
 * Rotates a topography grid in three tabs. "Enter grid" attaches the engine, may blank a digitised
 * area, and keeps that area's points and the grid's original spacing. "Rotate by plane" turns
 * those points so that a plane read from a formula file lies flat, and "Rotate x or y" turns them
 * by whole-degree angles about the checked axes; both regrid at the spacing the interval options
 * choose. Both rotate steps first call EnteredStem, which refuses until "Enter grid" has filled
 * AreaPoints with an attached engine, and then TakeInterval. Form_Load and both Reset buttons
 * restore the controls but keep the entered grid's points, so rotating still works after a reset.
 */
#include "planes/frmRotateAll.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "planes/rotation.h"
#include "planes/rotation_run.h"
#include "platform/core/busy.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/textcase.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"
#include "surfer/gridstats.h"
#include "surfer/planes.h"

namespace orv {

// Builds the three tabs, each with its own file picker, puts one status line under them all, and
// then connects each control to its handler.
frmRotateAll::frmRotateAll(QWidget* parent) : QWidget(parent) {
    setObjectName("frmRotateAll");
    setWindowTitle("Rotate");

    SSTab1 = MakeTabs(this, "SSTab1");
    tabFilename = MakeTab(SSTab1, "tabFilename", "Filename");
    tabPlane = MakeTab(SSTab1, "tabPlane", "Rotate by plane");
    tabXY = MakeTab(SSTab1, "tabXY", "Rotate x or y");

    // "Filename".
    lblBanner1 =
        MakeBanner(tabFilename, "lblBanner1", "Input grid filename, and blank area to be rotated.");
    fraInputGrid = MakeFrame(tabFilename, "fraInputGrid", "Input grid filename");
    picker1 = MakeFilePicker(fraInputGrid, {"Drive1", "Dir1", "File1", "Label1", "Text1", "DirC"},
                             {&Drive1, &Dir1, &File1, &Label1, &Text1, &DirC}, "*.grd", "*.grd");
    fraInputGrid->setLayout(picker1->MakeLayout(new QLabel("Filename (*.grd)")));
    chkStartSurfer = MakeCheck(tabFilename, "chkStartSurfer", "Start new Surfer (v8)", false);
    Check1 = MakeCheck(tabFilename, "Check1", "Define area of grid to blank", true);
    cmdEnterGrid = MakeButton(tabFilename, "cmdEnterGrid", "Enter grid");
    fraInterval = MakeFrame(tabFilename, "fraInterval", "Interval of new grid");
    Option1 = MakeOption(fraInterval, "Option1", "Original grid", true);
    Option2 = MakeOption(fraInterval, "Option2", "1/2 Orig grid", false);
    Option3 = MakeOption(fraInterval, "Option3", "Other", false);
    grpInterval = MakeOptionGroup(this, {Option1, Option2, Option3});
    Text5 = MakeText(fraInterval, "Text5", "1");
    Text6 = MakeText(fraInterval, "Text6", "1");
    // The "Other" boxes start disabled because "Original grid" starts checked; only Option3_Click
    // enables them.
    Text5->setEnabled(false);
    Text6->setEnabled(false);
    Label5 = MakeLabel(fraInterval, "Label5");
    Label12 = MakeLabel(fraInterval, "Label12");
    Label7 = MakeLabel(fraInterval, "Label7");
    Label13 = MakeLabel(fraInterval, "Label13");
    Command8 = MakeButton(tabFilename, "Command8", "Exit");
    auto* iv = new QGridLayout(fraInterval);
    iv->addWidget(Option1, 0, 0);
    iv->addWidget(Label5, 0, 1);
    iv->addWidget(Label12, 0, 2);
    iv->addWidget(Option2, 1, 0);
    iv->addWidget(Label7, 1, 1);
    iv->addWidget(Label13, 1, 2);
    iv->addWidget(Option3, 2, 0);
    iv->addWidget(Text5, 2, 1);
    iv->addWidget(Text6, 2, 2);
    auto* opts0 = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chkStartSurfer, Check1, cmdEnterGrid,
                                                      fraInterval, Command8})
        opts0->addWidget(w);
    opts0->addStretch();
    auto* row0 = new QHBoxLayout;
    row0->addWidget(fraInputGrid, 1);
    row0->addLayout(opts0, 1);
    auto* t0 = new QVBoxLayout(tabFilename);
    t0->addWidget(lblBanner1);
    t0->addLayout(row0, 1);

    // "Rotate by plane".
    lblBanner2 = MakeBanner(tabPlane, "lblBanner2", "Rotate grid so that plane is horizontal.");
    fraInputPlane = MakeFrame(tabPlane, "fraInputPlane", "Input plane");
    // No folder-button name is given here, so this picker binds five controls instead of six; the
    // same holds for the output picker below.
    picker2 = MakeFilePicker(fraInputPlane, {"Drive2", "Dir2", "File2", "Label2", "Text2", nullptr},
                             {&Drive2, &Dir2, &File2, &Label2, &Text2}, "*.txt", "*.txt");
    fraInputPlane->setLayout(picker2->MakeLayout(new QLabel("Plane formula filename (*.txt)")));
    cmdRotPlane = MakeButton(tabPlane, "cmdRotPlane", "Rotate");
    cmdReset = MakeButton(tabPlane, "cmdReset", "Reset");
    Command9 = MakeButton(tabPlane, "Command9", "Exit");
    auto* opts1 = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdRotPlane, cmdReset, Command9})
        opts1->addWidget(w);
    opts1->addStretch();
    auto* row1 = new QHBoxLayout;
    row1->addWidget(fraInputPlane, 1);
    row1->addLayout(opts1);
    auto* t1 = new QVBoxLayout(tabPlane);
    t1->addWidget(lblBanner2);
    t1->addLayout(row1, 1);

    // "Rotate x or y".
    lblBanner3 = MakeBanner(tabXY, "lblBanner3", "Rotate around x or y axes by given angle.");
    fraOutput = MakeFrame(tabXY, "fraOutput", "Output results file");
    picker3 = MakeFilePicker(fraOutput, {"Drive3", "Dir3", "File3", "Label3", "Text3", nullptr},
                             {&Drive3, &Dir3, &File3, &Label3, &Text3}, "*.grd", "*.grd");
    fraOutput->setLayout(picker3->MakeLayout(new QLabel("Output grid *.grd")));
    fraAxes = MakeFrame(tabXY, "fraAxes", "Axes");
    chkXAxis = MakeCheck(fraAxes, "chkXAxis", "x axis", false);
    chkYAxis = MakeCheck(fraAxes, "chkYAxis", "y axis", false);
    Label25 = MakeLabel(fraAxes, "Label25", "x angle");
    txtXAngle = MakeText(fraAxes, "txtXAngle", "0");
    Label26 = MakeLabel(fraAxes, "Label26", "y angle");
    txtYAngle = MakeText(fraAxes, "txtYAngle", "0");
    // Each angle box stays disabled until its axis box is checked, through chkXAxis_Click or
    // chkYAxis_Click.
    txtXAngle->setEnabled(false);
    txtYAngle->setEnabled(false);
    auto* ax = new QGridLayout(fraAxes);
    ax->addWidget(chkXAxis, 0, 0);
    ax->addWidget(Label25, 0, 1);
    ax->addWidget(txtXAngle, 0, 2);
    ax->addWidget(chkYAxis, 1, 0);
    ax->addWidget(Label26, 1, 1);
    ax->addWidget(txtYAngle, 1, 2);
    RotXY = MakeButton(tabXY, "RotXY", "Rotate");
    cmdReset1 = MakeButton(tabXY, "cmdReset1", "Reset");
    Command10 = MakeButton(tabXY, "Command10", "Exit");
    auto* opts2 = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{fraAxes, RotXY, cmdReset1, Command10})
        opts2->addWidget(w);
    opts2->addStretch();
    auto* row2 = new QHBoxLayout;
    row2->addWidget(fraOutput, 1);
    row2->addLayout(opts2, 1);
    auto* t2 = new QVBoxLayout(tabXY);
    t2->addWidget(lblBanner3);
    t2->addLayout(row2, 1);

    stepStatus = new StepStatus(this);

    auto* root = new QVBoxLayout(this);
    root->addWidget(SSTab1, 1);
    root->addWidget(stepStatus);

    // The first picker leads the other two.
    picker2->Follow(picker1);
    picker3->Follow(picker1);

    OnEvent(Option1, &QRadioButton::clicked, this, "Original grid", [this] { Option1_Click(); });
    OnEvent(Option2, &QRadioButton::clicked, this, "1/2 Orig grid", [this] { Option2_Click(); });
    OnEvent(Option3, &QRadioButton::clicked, this, "Other", [this] { Option3_Click(); });
    // These react to toggled and textChanged rather than clicks, so a change made from code also
    // rewrites the output name through SetOutputName.
    OnEvent(chkXAxis, &QCheckBox::toggled, this, "x axis", [this] { chkXAxis_Click(); });
    OnEvent(chkYAxis, &QCheckBox::toggled, this, "y axis", [this] { chkYAxis_Click(); });
    OnEvent(txtXAngle, &QLineEdit::textChanged, this, "x angle", [this] { txtXAngle_Change(); });
    OnEvent(txtYAngle, &QLineEdit::textChanged, this, "y angle", [this] { txtYAngle_Change(); });
    OnEvent(cmdReset, &QPushButton::clicked, this, "Reset", [this] { cmdReset_Click(); });
    OnEvent(cmdReset1, &QPushButton::clicked, this, "Reset", [this] { cmdReset1_Click(); });
    // All three tabs' Exit buttons close the window through the same handler.
    for (QPushButton* b : {Command8, Command9, Command10})
        OnEvent(b, &QPushButton::clicked, this, "Exit", [this] { cmdExit(); });
    OnEvent(cmdEnterGrid, &QPushButton::clicked, this, "Enter grid",
            [this] { cmdEnterGrid_Click(); });
    OnEvent(cmdRotPlane, &QPushButton::clicked, this, "Rotate by plane",
            [this] { cmdRotPlane_Click(); });
    OnEvent(RotXY, &QPushButton::clicked, this, "Rotate x or y", [this] { RotXY_Click(); });
}

// Attaches the engine, starting a new one when the box is checked, and checks the grid name; the
// comparison ignores case, so "*.GRD" also counts as no choice. It then optionally digitises the
// area to blank and runs the area step, which returns the points that both rotate steps turn.
void frmRotateAll::cmdEnterGrid_Click() {
    BusyCursor busy;
    RotSurfer = AttachSurfer(chkStartSurfer->isChecked(), /*addPlotDocument=*/false);
    const std::string name = Str(Text1->text());
    if (EqualsNoCase(name, "*.grd") || name.empty())
        throw UserError("Choose grid filename", "Filename");
    // A new grid replaces the last one's points, also when this step ends early.
    AreaPoints.clear();
    RotDir = DirWithSep(Str(Label1->text()));
    RotBase = BaseLessExt4(name);
    RotInGrid = RotDir + name;
    const std::string stem = RotDir + RotBase;
    RotateAreaOptions o;
    o.grid = RotInGrid;
    o.stem = stem;
    // If the user declines the digitising prompt, the step returns with AreaPoints already
    // cleared, so both rotate steps refuse until the grid is entered again. With the box
    // unchecked, no outline is passed.
    if (Check1->isChecked()) {
        if (!DigitisePromptAndCopy("Use 'Digitise' to define area of tooth to rotate.",
                                   DigitFileName(), RotDir, stem + "_tap.dat", RotInGrid))
            return;
        o.outline = RotDir + DigitFileName();
    }
    // The blanking and the conversion take a while on a large grid: their progress shows
    // here, and a stop says here what the step wrote.
    StepFeedback progress(stepStatus, "Enter grid");
    const RotateAreaResult r = RunRotateArea(RotSurfer, o, progress);
    // The area points and the original spacing stay in the window for the rotate steps and
    // TakeInterval.
    AreaGrid = r.areaGrid;
    AreaPoints = r.areaPoints;
    OrigXInt = r.xInt;
    OrigYInt = r.yInt;
    Label5->setText(QStr(FormatGeneral(OrigXInt)));
    Label12->setText(QStr(FormatGeneral(OrigYInt)));
    // The second row shows half the spacing: an original x interval of 0.5 shows 0.25 here.
    Label7->setText(QStr(FormatGeneral(OrigXInt / 2)));
    Label13->setText(QStr(FormatGeneral(OrigYInt / 2)));
    Text5->setText("1");
    Text6->setText("1");
    // Proposes an output name; a later change to an axis box or an angle replaces it with the name
    // from SetOutputName.
    Text3->setText(QStr(RotBase + "rxy.grd"));
    // Reached only after the run returns normally.
    progress.Done();
}

// Throws a UserError unless the engine is attached and "Enter grid" has left area points;
// otherwise it returns the entered grid's folder joined to its base name.
std::string frmRotateAll::EnteredStem() const {
    if (!RotSurfer || AreaPoints.empty())
        throw UserError("Enter the grid first (\"Enter grid\" on the Filename tab).");
    return RotDir + RotBase;
}

// Picks the new spacing from the interval options: the original spacing, half of it, or the
// "Other" boxes. For example, an original of 0.2 by 0.3 with "1/2 Orig grid" gives 0.1 by 0.15. It
// does not check the values; each caller passes them to CheckNewGridInterval.
void frmRotateAll::TakeInterval() {
    double x = OrigXInt, y = OrigYInt;
    if (Option2->isChecked()) {
        x = OrigXInt / 2;
        y = OrigYInt / 2;
    } else if (Option3->isChecked()) {
        x = Val(Str(Text5->text()));
        y = Val(Str(Text6->text()));
    }
    NewXInt = x;
    NewYInt = y;
}

// Each check runs in turn and throws before anything is turned: the entered grid, the spacing, the
// plane file name, and the file read.
void frmRotateAll::cmdRotPlane_Click() {
    BusyCursor busy;
    const std::string stem = EnteredStem();
    TakeInterval();
    CheckNewGridInterval(NewXInt, NewYInt);
    const std::string name = Str(Text2->text());
    if (EqualsNoCase(name, "*.txt") || name.empty())
        throw UserError("Choose plane formula filename", "Filename");
    const PlaneCoefs plane = ReadPlaneFormulaFile(DirWithSep(Str(Label2->text())) + name);
    // The turning and the regridding take a while on a large grid: their progress shows
    // here, and a stop says here what the step wrote.
    StepFeedback progress(stepStatus, "Rotate by plane");
    RunRotateByPlane(
        RotSurfer,
        {.areaPoints = AreaPoints, .stem = stem, .plane = plane, .xInt = NewXInt, .yInt = NewYInt},
        progress);
    progress.Done();
}

void frmRotateAll::RotXY_Click() {
    BusyCursor busy;
    // Called only for its check. The output path is built below from RotDir and the typed name.
    EnteredStem();
    TakeInterval();
    // The run checks the spacing and the axes as well; the window asks in this order.
    CheckNewGridInterval(NewXInt, NewYInt);
    const bool x = chkXAxis->isChecked(), y = chkYAxis->isChecked();
    if (!x && !y) throw UserError("Choose axis to rotate around");
    // Only the box of a checked axis is read, so text in an unchecked box is never refused and
    // that axis gets 0.
    auto angle = [](QLineEdit* box, const char* axis) {
        const auto v = ParseWholeNumber(Str(box->text()));
        if (!v)
            throw UserError(std::string("The ") + axis + " angle \"" + Str(box->text()) +
                            "\" is not a number of degrees. Type the angle as a number.");
        return RotationRadians(*v);
    };
    const double ax = x ? angle(txtXAngle, "x") : 0.0;
    const double ay = y ? angle(txtYAngle, "y") : 0.0;
    const std::string outName = Str(Text3->text());
    // Refuses an empty name and any name with a wildcard, a path separator or a colon. This
    // refuses the "*.grd" that Form_Load leaves, and any folder part, because the grid is always
    // written to the entered grid's folder, RotDir.
    if (outName.empty() || outName.find_first_of("*?\\/:") != std::string::npos)
        throw UserError("\"" + outName +
                        "\" is no file name for the output grid. Type a name "
                        "such as " +
                        RotBase + "rxy.grd.");
    // The turning and the regridding take a while on a large grid: their progress shows
    // here. The turned points go with their folder, so a stop leaves nothing written.
    StepFeedback progress(stepStatus, "Rotate x or y");
    RunRotateXY(RotSurfer,
                {.areaPoints = AreaPoints,
                 .aboutX = x,
                 .aboutY = y,
                 .ax = ax,
                 .ay = ay,
                 .xInt = NewXInt,
                 .yInt = NewYInt,
                 .outGrid = RotDir + outName},
                progress);
    progress.Done();
}

// Points every picker at its start folder and returns the file boxes, interval options and axis
// controls to their defaults. RotSurfer, AreaPoints and the original spacing are kept, although
// their labels are cleared.
void frmRotateAll::Form_Load() {
    for (FilePicker* p : {picker1, picker2, picker3})
        p->OpenOnStartFolder();
    Text1->setText("*.grd");
    Text2->setText("*.txt");
    Text3->setText("*.grd");
    Option1->setChecked(true);
    for (QLabel* l : {Label5, Label7, Label12, Label13})
        l->clear();
    Text5->setEnabled(false);
    Text6->setEnabled(false);
    Text5->setText("1");
    Text6->setText("1");
    // Changing a box here runs its handler as a click or typing would.
    chkXAxis->setChecked(false);
    chkYAxis->setChecked(false);
    txtXAngle->setEnabled(false);
    txtYAngle->setEnabled(false);
    txtXAngle->setText("0");
    txtYAngle->setText("0");
}

void frmRotateAll::cmdReset_Click() {
    Form_Load();
}
void frmRotateAll::cmdReset1_Click() {
    Form_Load();
}

void frmRotateAll::Option1_Click() {
    Text5->setEnabled(false);
    Text6->setEnabled(false);
}
// "1/2 Orig grid" uses the same disabling as "Original grid", since neither reads the "Other"
// boxes.
void frmRotateAll::Option2_Click() {
    Option1_Click();
}
void frmRotateAll::Option3_Click() {
    Text5->setEnabled(true);
    Text6->setEnabled(true);
}

// Builds the output name from the base name and the raw angle text. With base m1, x checked at 15
// and y unchecked, the name is m1trs15x.grd; with both checked at 15 and -10, it is
// m1trs15x-10y.grd; with neither checked, it is m1trsxy.grd. Before "Enter grid" the base is
// empty, so the name starts with "trs".
void frmRotateAll::SetOutputName() {
    const bool x = chkXAxis->isChecked();
    const bool y = chkYAxis->isChecked();
    QString name = QString::fromStdString(RotBase);
    if (!x && !y)
        name += "trsxy.grd";
    else if (x && !y)
        name += "trs" + txtXAngle->text() + "x.grd";
    else if (!x && y)
        name += "trs" + txtYAngle->text() + "y.grd";
    else
        name += "trs" + txtXAngle->text() + "x" + txtYAngle->text() + "y.grd";
    Text3->setText(name);
}

void frmRotateAll::chkXAxis_Click() {
    txtXAngle->setEnabled(chkXAxis->isChecked());
    SetOutputName();
}

void frmRotateAll::chkYAxis_Click() {
    txtYAngle->setEnabled(chkYAxis->isChecked());
    SetOutputName();
}

void frmRotateAll::txtXAngle_Change() {
    SetOutputName();
}
void frmRotateAll::txtYAngle_Change() {
    SetOutputName();
}

void frmRotateAll::cmdExit() {
    UnloadThisWindow(this);
}

}  // namespace orv
