/*
 * This window measures the area a crest encloses in three ordered steps, tied together by shared
 * state. "Find occlusal vector" records the grid and stores the unit vector in OccVector; it also
 * stores the digitised points and whether the carnassial method made them in Kept. "Delimit top of
 * capture area" builds Capture from Kept (carnassial) or from three digitised points, and records
 * the grid path and crest code Capture belongs to. "Digitise crest" needs the vector and a Capture
 * that matches the current grid and crest code, then runs the area. "Next grid" clears all three.
 */
#include "features/frmCapture.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "features/capture_run.h"
#include "features/crests.h"
#include "features/featuresteps.h"
#include "planes/planefit.h"
#include "platform/core/busy.h"
#include "platform/core/msgbox.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/digitise.h"
#include "surfer/planes.h"

namespace orv {

frmCapture::frmCapture(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCapture");
    setWindowTitle("Find capture area enclosed by crest");

    Label5 = MakeBanner(this, "Label5",
                        "Calculates occlusal vector, slices crest, translates crest to align with "
                        "occlusal vector, and calculates area enclosed by crest.");
    Label2 = MakeLabel(this, "Label2", "Input grid filename (*.grd)");
    // Here the path label follows only a click on a file and "Dir".
    PickerBehaviour b;
    // With both flags off, changing drive or folder leaves the path label, and so the grid folder
    // TakeFeatureGrid reads, unchanged.
    b.labelOnDriveChange = false;
    b.labelOnDirChange = false;
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label3", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label3, &Text2, &DirC}, "*.grd", "*.grd", b);

    Label8 = MakeLabel(this, "Label8", "Crest name");
    Combo1 = MakeCombo(this, "Combo1");
    FillCrestCombo(Combo1);
    Label4 = MakeLabel(this, "Label4");
    optTribo = MakeOption(this, "optTribo", "Tribo-type", true);
    optCarnass = MakeOption(this, "optCarnass", "Carnassial", false);
    grpVector = MakeOptionGroup(this, {optTribo, optCarnass});
    Label1 = MakeLabel(this, "Label1", "Occlusal vector");
    cmdOccVect = MakeButton(this, "cmdOccVect", "Find occlusal vector");
    Label7 = MakeLabel(this, "Label7", "Capture area boundary");
    cmdDigCBound = MakeButton(this, "cmdDigCBound", "Delimit top of capture area");
    Label6 = MakeLabel(this, "Label6", "Crest");
    cmdDigCrestLength = MakeButton(this, "cmdDigCrestLength", "Digitise crest");
    cmdNextCrest = MakeButton(this, "cmdNextCrest", "Next crest");
    cmdNextGrid = MakeButton(this, "cmdNextGrid", "Next grid");
    cmdExit = MakeButton(this, "cmdExit", "Exit");
    stepStatus = new StepStatus(this);

    // The three steps in a column on the left with their labels before them; "Next
    // crest", "Next grid" and "Exit" in a column on the right.
    auto* steps = new QGridLayout;
    int r = 0;
    steps->addWidget(Label8, r, 0);
    steps->addWidget(Combo1, r, 1);
    steps->addWidget(Label4, r++, 2);
    steps->addWidget(optTribo, r, 1);
    steps->addWidget(optCarnass, r++, 2);
    steps->addWidget(Label1, r, 0);
    steps->addWidget(cmdOccVect, r, 1);
    steps->addWidget(cmdNextCrest, r++, 2);
    steps->addWidget(Label7, r, 0);
    steps->addWidget(cmdDigCBound, r, 1);
    steps->addWidget(cmdNextGrid, r++, 2);
    steps->addWidget(Label6, r, 0);
    steps->addWidget(cmdDigCrestLength, r, 1);
    steps->addWidget(cmdExit, r++, 2);
    steps->addWidget(stepStatus, r++, 0, 1, 3);
    steps->setRowStretch(r, 1);

    LayOutBannerOverColumns(this, Label5, picker->MakeLayout(Label2), steps);


    OnListClick(Combo1, this, "Crest name", [this] { Combo1_Click(); });
    OnEvent(cmdOccVect, &QPushButton::clicked, this, "Find occlusal vector",
            [this] { cmdOccVect_Click(); });
    OnEvent(cmdDigCBound, &QPushButton::clicked, this, "Delimit top of capture area",
            [this] { cmdDigCBound_Click(); });
    OnEvent(cmdDigCrestLength, &QPushButton::clicked, this, "Digitise crest",
            [this] { cmdDigCrestLength_Click(); });
    OnEvent(cmdNextCrest, &QPushButton::clicked, this, "Next crest",
            [this] { cmdNextCrest_Click(); });
    OnEvent(cmdNextGrid, &QPushButton::clicked, this, "Next grid", [this] { cmdNextGrid_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmCapture::Combo1_Click() {
    TakeChosenCode(CodeList::Crests, Combo1, CrestCode, Label4);
}

void frmCapture::cmdOccVect_Click() {
    // Kept is cleared before any check, so a refused or cancelled run leaves no points, and the
    // delimit step then asks for the vector again.
    Kept.reset();
    BusyCursor busy;
    CapSurfer = AttachSurfer();
    const FeatureGrid g = TakeFeatureGrid(Str(Label3->text()), Str(Text2->text()),
                                          "Choose grid filename", "Grid filename");
    if (Combo1->currentText().isEmpty() || CrestCode.empty())
        throw UserError("Choose cusp name", "Cusp name");
    // A vector found on another grid does not hold for this one, even when this run
    // ends early (Cancel at the prompt).
    if (g.path != GridPath) OccVector.reset();
    GridDir = g.dir;
    GridName = g.name;
    GridBase = g.base;
    GridPath = g.path;

    OccVectorOptions opt = OccVectorStepOptions(g, CrestCode, optCarnass->isChecked());
    stepStatus->Clear();
    const auto r = DigitiseOccVectorStep(CapSurfer, opt, stepStatus);
    if (!r) return;
    // UnitVector runs before Kept and OccVector are set, so if it throws, neither is set.
    const Vec3 unit = UnitVector(r->v, "occlusal vector");
    // Kept records the method that produced the points, and the delimit step compares that method
    // with the option chosen then.
    Kept = KeptPoints{r->points.p1, r->points.p2, r->points.n, opt.carnassial};
    OccVector = unit;
    stepStatus->Say(QStr(OccVectorStatus(opt, unit)));
}

void frmCapture::cmdDigCBound_Click() {
    // Capture is cleared first, so any refusal or cancel below leaves none, and the crest step
    // then refuses.
    Capture.reset();
    if (Combo1->currentText().isEmpty() || CrestCode.empty())
        throw UserError("Choose cusp name", "Cusp name");
    const bool carnassial = optCarnass->isChecked();
    const std::string step = "Find occlusal vector";
    if (!Kept || !CapSurfer)
        throw UserError(StepToRunFirst(step, "it sets the grid whose capture area is delimited."));
    // Only one mismatch is refused: carnassial chosen now with tribo-type points kept. The reverse
    // goes on to the digitising prompt.
    if (carnassial && !Kept->carnassial)
        throw UserError(StepToRunFirst(
            step + "\" with \"Carnassial",
            "the capture points of a carnassial tooth are its two cusp tips and the facet "
            "plane's normal."));
    CapturePoints c;
    c.grid = GridPath;
    c.crest = CrestCode;
    if (carnassial) {
        const KeptPoints& k = *Kept;
        // The third point is P1 moved along n, so the plane passes through both tips and runs
        // along the normal. For example, P1 (0,0,0) and n (0,0,1) give (0,0,1). No prompt, engine
        // call or file is involved.
        c.pts = {k.P1, k.P2, Vec3{k.P1.x + k.n.x, k.P1.y + k.n.y, k.P1.z + k.n.z}};
        Capture = c;
        return;
    }
    // The copy's name begins with the same stem as the crest's files, for example
    // "g/t1cac50_CPlp.dat".
    const std::string stem = GridDir + GridBase + CrestCode;
    const std::string copy = stem + "_CPlp.dat";
    // A cancel returns with Capture still empty.
    if (!DigitisePromptAndCopy(
            "Use 'Digitise' to define anterior and posterior of cusp area, and cusp tip.",
            DigitFileName("1"), GridDir, copy, GridPath))
        return;
    // The heights of the three points: the engine's progress shows here, and a stop says
    // here what the step wrote; a finished step leaves the line as it was (the occlusal
    // vector's).
    const QString shown = stepStatus->Text();
    {
        StepFeedback progress(stepStatus, "Delimit top of capture area");
        progress.Wrote(copy);  // the prompt's copy of the three points
        // c becomes Capture only after this returns, so a stop or failure in the engine step
        // leaves Capture empty and the line naming what was written stays shown.
        c.pts = RunCapturePoints(CapSurfer, {.gridPath = GridPath, .points = copy, .stem = stem},
                                 progress);
    }
    stepStatus->Say(shown);
    Capture = c;
}

void frmCapture::cmdDigCrestLength_Click() {
    BusyCursor busy;
    if (Combo1->currentText().isEmpty() || CrestCode.empty())
        throw UserError("Choose crest name", "Crest name");
    if (!OccVector || !CapSurfer)
        throw UserError(StepToRunFirst("Find occlusal vector",
                                        "the crest is measured in the frame of the occlusal "
                                        "vector."));
    // Capture is tied to the grid and crest code it was made for. After "Next crest" and a new
    // code, the top must be delimited again, even on the same grid.
    if (!Capture || Capture->grid != GridPath || Capture->crest != CrestCode)
        throw UserError(StepToRunFirst("Delimit top of capture area",
                                        "the capture area of this crest is capped by its own "
                                        "three points."));
    // Points that give no plane across the vector are refused before the user digitises.
    CheckCapturePlane(Capture->pts, *OccVector);

    const auto crest =
        DigitiseCrest(GridDir, GridPath, GridDir + GridBase + CrestCode, DigitFileName("2"));
    if (!crest) return;
    // The plane's gridding shows its progress here, and a stop says here what the step
    // wrote; a finished step leaves the line as it was (the occlusal vector's).
    const QString shown = stepStatus->Text();
    // The feedback is scoped to the block so it is gone before the saved line is shown again. If
    // RunCaptureArea throws, that line is not restored.
    CaptureAreaResult r;
    {
        StepFeedback progress(stepStatus, "Digitise crest");
        progress.Wrote(crest->crestFile);  // the prompt's copy of the crest
        r = RunCaptureArea(CapSurfer, {.crest = *crest, .occ = *OccVector, .capture = Capture->pts},
                           progress);
    }
    stepStatus->Say(shown);
    // Blank rows do not fail the step. The box only tells how many of the slice rows were left
    // out, for example 3 of 120.
    if (r.blankRows > 0) {
        busy.Restore();
        MsgBox(std::to_string(r.blankRows) + " of the " + std::to_string(r.sliceRows) +
                   " slice rows lie off the grid or on a blanked part of it. They are left out: "
                   "the strip runs from each crest point with a height to the next.",
               MsgButtons::OK, "Capture area");
    }
}

void frmCapture::cmdNextCrest_Click() {
    // The grid, vector and Capture are kept. A new code makes the Capture check in the crest step
    // fail until the top is delimited again.
    CrestCode.clear();
    Label4->clear();
}

void frmCapture::cmdNextGrid_Click() {
    // The placeholder name stands for no choice until a new grid is picked.
    Text2->setText("*.grd");
    // The vector and the points belong to the grid just measured.
    OccVector.reset();
    Kept.reset();
    // Clearing Capture along with the vector makes all three steps run again in order on the next
    // grid.
    Capture.reset();
    CrestCode.clear();
    Label4->clear();
}

void frmCapture::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
