#include "planes/frmPlaneFit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "planes/occvector_step.h"
#include "planes/planefit.h"
#include "planes/planefit_run.h"
#include "platform/core/busy.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/textio.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"
#include "surfer/planes.h"

namespace orv {

frmPlaneFit::frmPlaneFit(QWidget* parent) : QWidget(parent) {
    setObjectName("frmPlaneFit");
    setWindowTitle("Fit plane");

    Label3 = MakeBanner(this, "Label3",
                        "Fit plane to any number of digitised points from a grid and create plane "
                        "grid of same dimensions as topographic grid.");
    Label5 = MakeLabel(this, "Label5", "Input filename (*.grd)");
    // A drive or folder change moves only the lists; the path label follows a click on
    // a file and "Dir".
    PickerBehaviour b;
    b.labelOnDriveChange = false;
    b.labelOnDirChange = false;
    picker = MakeFilePicker(this, {"Drive1", "Dir1", "File1", "Label1", "Text1", "Dir"},
                            {&Drive1, &Dir1, &File1, &Label1, &Text1, &Dir}, "*.grd", "*.grd", b);

    Frame1 = MakeFrame(this, "Frame1", "No. points to fit plane to");
    Option1 = MakeOption(Frame1, "Option1", "All points", true);
    Option2 = MakeOption(Frame1, "Option2", "3 points", false);
    Option3 = MakeOption(Frame1, "Option3", "Other:", false);
    grpPoints = MakeOptionGroup(this, {Option1, Option2, Option3});
    Text2 = MakeText(Frame1, "Text2", "4");
    Text2->setEnabled(false);
    Text2->setAlignment(Qt::AlignRight);
    Label4 = MakeLabel(this, "Label4");
    Label8 = MakeLabel(this, "Label8", "Output: *plane.grd");
    cmdPFit = MakeButton(this, "cmdPFit", "Digitise points for plane");
    Label2 = MakeLabel(this, "Label2", "Formula (also written to *planeform.txt)");
    txtFormula = MakeText(this, "txtFormula");
    chkIntersectionGrid =
        MakeCheck(this, "chkIntersectionGrid", "Make topo-plane intersection grid", false);
    chkPlotIntersectionGrid =
        MakeCheck(this, "chkPlotIntersectionGrid", "Plot intersection grid", false);
    Line1 = new QFrame(this);
    Line1->setObjectName("Line1");
    Line1->setFrameShape(QFrame::HLine);
    Label6 = MakeLabel(this, "Label6",
                       "Find plane perpendicular to occlusal vector using input facet plane. "
                       "Input topographic grid; facet plane grid should be *plane.grd.");
    Label6->setWordWrap(true);
    cmdOccVect = MakeButton(this, "cmdOccVect", "Find occlusal vector");
    Label7 = MakeLabel(this, "Label7", "Formula (also written to *ovplaneform.txt)");
    txtOVFormula = MakeText(this, "txtOVFormula");
    cmdExit = MakeButton(this, "cmdExit", "Exit");
    stepStatus = new StepStatus(this);

    auto* f1 = new QGridLayout(Frame1);
    f1->addWidget(Option1, 0, 0, 1, 2);
    f1->addWidget(Option2, 1, 0, 1, 2);
    f1->addWidget(Option3, 2, 0);
    f1->addWidget(Text2, 2, 1);

    auto* steps = new QVBoxLayout;
    steps->addWidget(Frame1);
    auto* count = new QHBoxLayout;
    count->addWidget(Label8);
    count->addStretch();
    count->addWidget(Label4);
    steps->addLayout(count);
    steps->addWidget(cmdPFit);
    steps->addWidget(Label2);
    steps->addWidget(txtFormula);
    steps->addWidget(chkIntersectionGrid);
    steps->addWidget(chkPlotIntersectionGrid);
    steps->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(picker->MakeLayout(Label5), 1);
    top->addLayout(steps, 1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Label3);
    root->addLayout(top, 1);
    root->addWidget(Line1);
    root->addWidget(Label6);
    root->addWidget(cmdOccVect);
    root->addWidget(Label7);
    root->addWidget(txtOVFormula);
    root->addWidget(stepStatus);
    root->addWidget(cmdExit, 0, Qt::AlignRight);

    // No load handler: the lists open on the current folder.

    OnEvent(Option1, &QRadioButton::clicked, this, "All points", [this] { Option1_Click(); });
    OnEvent(Option2, &QRadioButton::clicked, this, "3 points", [this] { Option2_Click(); });
    OnEvent(Option3, &QRadioButton::clicked, this, "Other", [this] { Option3_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
    OnEvent(cmdPFit, &QPushButton::clicked, this, "Digitise points for plane",
            [this] { cmdPFit_Click(); });
    OnEvent(cmdOccVect, &QPushButton::clicked, this, "Find occlusal vector",
            [this] { cmdOccVect_Click(); });
}

frmPlaneFit::frmPlaneFit(PlotSettings& plot, QWidget* parent) : frmPlaneFit(parent) {
    plot_ = &plot;
}

frmPlaneFit::~frmPlaneFit() = default;

void frmPlaneFit::TakeGrid() {
    FitSurfer = AttachSurfer();
    const std::string name = Str(Text1->text());
    if (name == "*.grd" || name.empty()) throw UserError("Choose grid filename", "Filename");
    FitDir = DirWithSep(Str(Label1->text()));
    FitGrid = FitDir + name;
    FitBase = BaseLessExt4(name);
    FitStem = FitDir + FitBase;
}

void frmPlaneFit::cmdPFit_Click() {
    BusyCursor busy;
    TakeGrid();
    const std::string copy = FitStem + "pl.dat";
    if (!DigitisePromptAndCopy("Use 'Digitise' to define points to fit plane.", DigitFileName(),
                               FitDir, copy, FitGrid))
        return;
    Label4->setText(QString::number(CountLines(copy)));
    // The engine calls take a while on a large grid: their progress shows here, and a
    // stop says here what the step wrote; a finished step leaves the line as it was.
    const QString shown = stepStatus->Text();
    PlaneFitResult r;
    try {
        StepFeedback progress(stepStatus, "Digitise points for plane");
        progress.Wrote(copy);
        r = RunPlaneFit(FitSurfer,
                        {.gridPath = FitGrid,
                         .folder = FitDir,
                         .stem = FitStem,
                         .points = copy,
                         .choice = Option2->isChecked() ? 2 : Option3->isChecked() ? 3 : 1,
                         .otherText = Str(Text2->text()),
                         .intersection = chkIntersectionGrid->isChecked()},
                        progress);
    } catch (const UserError&) {
        stepStatus->Say(shown);  // a refusal has its message box
        throw;
    }
    txtFormula->setText(QStr(r.formula));
    // Plotted only when it was made: a shaded relief map, with the grid functions
    // window's other plot choices.
    if (!r.intersectionGrid.empty() && chkPlotIntersectionGrid->isChecked())
        plot_->Plot(r.intersectionGrid, plot_->OptionsFor(1));
    stepStatus->Say(shown);
}

void frmPlaneFit::cmdOccVect_Click() {
    BusyCursor busy;
    TakeGrid();
    stepStatus->Clear();
    OccVectorOptions opt;
    opt.instruction = "Use 'Digitise' to define two cusp tips.";
    opt.folder = FitDir;
    opt.gridPath = FitGrid;
    opt.base = FitBase;
    opt.stem = FitStem;
    opt.tag = "_ctp";
    opt.carnassial = true;
    // The grid's heights at the tips and the plane's grid take a while on a large grid:
    // their progress shows here, and a stop says here what the step wrote.
    StepFeedback progress(stepStatus, "Find occlusal vector");
    const auto r = DigitiseOccVector(FitSurfer, opt, progress);
    if (!r) return;
    // The method always crosses the line of the cusp tips with the facet's normal; on a
    // tooth that is not carnassial that can give a nearly flat vector, so the line says
    // how it was made and how steep it is.
    const std::string found = OccVectorLine(r->v, OccVectorFacetFile(opt));
    stepStatus->Say(QStr(found + "."));
    OccVectorPlaneResult plane;
    try {
        // The facet normal the vector was made with (read once, before the prompt).
        plane = RunOccVectorPlane(
            FitSurfer,
            {.gridPath = FitGrid, .folder = FitDir, .stem = FitStem, .v = r->v, .n = r->points.n},
            progress);
    } catch (const UserError&) {
        stepStatus->Say(QStr(found + "."));  // the vector stands; the refusal has its box
        throw;
    }
    txtOVFormula->setText(QStr(plane.formula));
    stepStatus->Say(QStr(found + "; the plane perpendicular to it: " + plane.planeGrid + ", " +
                         plane.formulaFile + "."));
}

void frmPlaneFit::Option1_Click() {
    if (Option1->isChecked()) Text2->setEnabled(false);
}

void frmPlaneFit::Option2_Click() {
    if (Option2->isChecked()) Text2->setEnabled(false);
}

void frmPlaneFit::Option3_Click() {
    Text2->setEnabled(Option3->isChecked());
}

void frmPlaneFit::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
