/*
 * Gathers, in order, a topography grid, the plane formula file named after it, a digitised
 * occlusal vector and digitised enamel outlines, then transforms the outlines and writes them to
 * outline files. The steps share the window's members: TopoEntered and PlaneEntered with the path
 * parts and coefficients, OutSurfer from the occlusal vector step, OccVector and NumSegments. Each
 * step checks what earlier steps leave and throws a UserError naming the button to press first.
 * Once entered, the topography and its plane are not replaced by a later choice in the file list,
 * and SayGridInUse reports which ones are in use.
 */
#include "planes/frmEnamOut.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <filesystem>

#include "planes/occvector_step.h"
#include "planes/outline_run.h"
#include "planes/planefit.h"
#include "platform/core/busy.h"
#include "platform/core/msgbox.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/staged.h"
#include "shared/textio.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/digitise.h"
#include "surfer/planes.h"

namespace orv {

namespace {
// Only the file-name part of a path, so that the status lines stay short.
std::string NameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}
}  // namespace

frmEnamOut::frmEnamOut(QWidget* parent) : QWidget(parent) {
    setObjectName("frmEnamOut");
    setWindowTitle("Enamel Outlines");

    lblBanner =
        MakeBanner(this, "lblBanner",
                   "Calculates occlusal vector, slices enamel outline, translates outline to "
                   "align with occlusal vector, and outputs to Kelvora file.");
    Frame3 = MakeFrame(this, "Frame3", "Input grid filenames");
    Label11 = MakeLabel(Frame3, "Label11", "Grid filename (*.grd)");
    // The picker gets six object names and the addresses of the six members that hold its parts,
    // and it filters on *.grd.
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
    // Both jaw options start unchecked, so the choice is left to a question at transform time.
    optUpper = MakeOption(this, "optUpper", "Upper", false);
    optLower = MakeOption(this, "optLower", "Lower", false);
    grpJaw = MakeOptionGroup(this, {optUpper, optLower});
    cmdTransform = MakeButton(this, "cmdTransform", "Transform and write to file");
    cmdExit = MakeButton(this, "cmdExit", "Exit");
    stepStatus = new StepStatus(this);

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
    root->addWidget(stepStatus);

    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
    OnEvent(cmdInputTopo, &QPushButton::clicked, this, "Input topo grid",
            [this] { cmdInputTopo_Click(); });
    OnEvent(cmdInputPlane, &QPushButton::clicked, this, "Input plane grid",
            [this] { cmdInputPlane_Click(); });
    OnEvent(picker, &FilePicker::FileDoubleClicked, this, "Grid filename",
            [this] { File3_DblClick(); });
    OnEvent(cmdDigOccVect, &QPushButton::clicked, this, "Digitise occlusal vector",
            [this] { cmdDigOccVect_Click(); });
    OnEvent(cmdDigEnamOut, &QPushButton::clicked, this, "Digitise outline(s)",
            [this] { cmdDigEnamOut_Click(); });
    OnEvent(cmdTransform, &QPushButton::clicked, this, "Transform and write to file",
            [this] { cmdTransform_Click(); });
}

void frmEnamOut::cmdInputTopo_Click() {
    BusyCursor busy;
    // Once a topography is entered, a second click only reports the grid that is in use.
    if (TopoEntered) {
        SayGridInUse();
        return;
    }
    const std::string name = Str(Text7->text());
    // The picker's placeholder *.grd or an empty box means that no grid was chosen.
    if (name == "*.grd" || name.empty()) throw UserError("Please choose grid filename");
    TopoBase = BaseLessExt4(name);
    TopoDir = DirWithSep(Str(Label1->text()));
    // TopoGrid is the full path of the grid, and TopoStem, the folder plus the base, is what the
    // outline and transform steps are given as their stem.
    TopoGrid = TopoDir + name;
    TopoStem = TopoDir + TopoBase;
    TopoEntered = true;
    SayGridInUse();
}

std::string frmEnamOut::PlaneFile() const {
    // For a base of m1 the formula file is m1planeform.txt in the grid's folder, matching the
    // naming that Label17 shows the user.
    return TopoDir + TopoBase + "planeform.txt";
}

void frmEnamOut::SayGridInUse() {
    std::string inUse = "the topography " + TopoGrid;
    if (PlaneEntered) inUse += " and the plane of " + NameOf(PlaneFile());
    // The grid and its plane, once entered, stay for the life of the window (as the
    // published outlines were made): a grid chosen since is not used, and the list shows
    // it, so the line says which one is.
    const std::string chosen = Str(Text7->text());
    // The warning appears only when the box holds a real choice whose full path differs from the
    // entered grid.
    if (!chosen.empty() && chosen != "*.grd" &&
        DirWithSep(Str(Label1->text())) + chosen != TopoGrid) {
        stepStatus->Say(QStr("The outlines use " + inUse + ", entered first; " + chosen +
                             " is not used. Close the window and open it again to work on "
                             "another grid."));
        return;
    }
    stepStatus->Say(QStr("In use: " + inUse + "."));
}

void frmEnamOut::RequireTopo() const {
    if (!TopoEntered) throw UserError("Enter the topography grid first (\"Input topo grid\").");
}

void frmEnamOut::cmdInputPlane_Click() {
    BusyCursor busy;
    // Once entered, the plane is kept, and a click only reports it.
    if (PlaneEntered) {
        SayGridInUse();
        return;
    }
    // The plane formula file is named after the topography grid.
    RequireTopo();
    // The three coefficients are kept for the transform and are also shown under PlaneX, PlaneY
    // and PlaneC.
    const PlaneCoefs p = ReadPlaneFormulaFile(PlaneFile());
    PlaneA = p.a;
    PlaneB = p.b;
    PlaneC = p.c;
    lblXValue->setText(QStr(FormatGeneral(p.a)));
    lblYValue->setText(QStr(FormatGeneral(p.b)));
    lblCValue->setText(QStr(FormatGeneral(p.c)));
    PlaneEntered = true;
    SayGridInUse();
}

void frmEnamOut::File3_DblClick() {
    // When both inputs are entered, a double-click only reports them. Otherwise it selects the
    // file and enters the topography if none is entered yet, or else the plane. The plane is read
    // from the file named after the topography, whatever file was clicked.
    if (TopoEntered && PlaneEntered) {
        SayGridInUse();
        return;
    }
    picker->File_Click();
    if (!TopoEntered)
        cmdInputTopo_Click();
    else
        cmdInputPlane_Click();
}

void frmEnamOut::cmdDigOccVect_Click() {
    BusyCursor busy;
    // This is the only place in the window that sets OutSurfer, and the outline step refuses to
    // run until it is set.
    OutSurfer = AttachSurfer();
    RequireTopo();
    OccVectorOptions opt;
    opt.instruction = "Use 'Digitise' to define occlusal vector.";
    opt.folder = TopoDir;
    opt.gridPath = TopoGrid;
    opt.base = TopoBase;
    opt.stem = TopoStem;
    opt.tag = "_ovp";
    StepFeedback feedback(stepStatus, "Digitise occlusal vector");
    const auto r = DigitiseOccVector(OutSurfer, opt, feedback);
    // An empty result leaves any earlier vector in place and writes no status line.
    if (!r) return;
    // The vector is scaled to unit length before it is kept and shown.
    OccVector = UnitVector(r->v, "occlusal vector");
    stepStatus->Say(QStr("Occlusal vector on " + TopoGrid + ": (" + FormatGeneral(OccVector->x) +
                         ", " + FormatGeneral(OccVector->y) + ", " + FormatGeneral(OccVector->z) +
                         ")."));
}

void frmEnamOut::cmdDigEnamOut_Click() {
    BusyCursor busy;
    RequireTopo();
    if (!OutSurfer)
        throw UserError("Digitise the occlusal vector first (\"Digitise occlusal vector\").");
    // The bar moves outline by outline; a stop leaves the outlines of the last run whole.
    StepFeedback feedback(stepStatus, "Digitise outline(s)");
    // The previous run's outline count goes in as lastRun, and the returned count replaces it. The
    // callback prompts for outline i and copies the digitised file into the grid's folder under
    // the name it is given.
    NumSegments = RunEnamelOutlines(
        OutSurfer,
        {.grid = TopoGrid,
         .folder = TopoDir,
         .stem = TopoStem,
         .countText = Str(txtNoSeg->text()),
         .lastRun = NumSegments},
        [this](int i, const std::string& digitFile, const std::string& copy) {
            return DigitisePromptAndCopy(
                "Use 'Digitise' to define enamel outline " + std::to_string(i) + ".", digitFile,
                TopoDir, copy, TopoGrid);
        },
        feedback);
    // A count of 0 gets no done message.
    if (NumSegments > 0)
        feedback.Done(QStr(std::to_string(NumSegments) + " outline(s) on " + TopoGrid));
}

void frmEnamOut::cmdTransform_Click() {
    BusyCursor busy;
    RequireTopo();
    // The four prerequisites are checked in the same order as the buttons are laid out, so the
    // error names the earliest missing step.
    if (!PlaneEntered) throw UserError("Enter the plane first (\"Input plane grid\").");
    if (!OccVector)
        throw UserError("Digitise the occlusal vector first (\"Digitise occlusal vector\").");
    if (NumSegments < 1)
        throw UserError("Digitise the enamel outlines first (\"Digitise outline(s)\").");
    StepFeedback feedback(stepStatus, "Transform and write to file");
    const OutlineTransformResult r = RunOutlineTransform(
        {.stem = TopoStem,
         .segments = NumSegments,
         .plane = {PlaneA, PlaneB, PlaneC},
         .occ = *OccVector,
         .upper = optUpper->isChecked()   ? std::optional<bool>(true)
                  : optLower->isChecked() ? std::optional<bool>(false)
                                          : std::nullopt},
        [&busy] {
            // The pointer is restored before the question because the user has to answer it.
            busy.Restore();
            return MsgBox("Upper outline?", MsgButtons::YesNo) == MsgResult::Yes;
        },
        feedback);
    (r.upper ? optUpper : optLower)->setChecked(true);
    feedback.Done(QStr(NameOf(r.out) + ", " + NameOf(r.outZ) + ", " + std::to_string(NumSegments) +
                       " outline(s) on " + TopoGrid + ", " + (r.upper ? "upper" : "lower")));
}

void frmEnamOut::Form_Load() {
    picker->OpenOnStartFolder();
    // Only the two entered flags are cleared here; the vector, the outline count and the Surfer
    // reference keep their values.
    TopoEntered = false;
    PlaneEntered = false;
}

void frmEnamOut::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
