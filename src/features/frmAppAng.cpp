/*
 * This window measures a crest's approach angle in two steps that share its state. "Find occlusal
 * vector" takes the grid from the picker, records its folder, name, base and path, and stores the
 * engine and the unit vector. "Digitise crest and translate" refuses to run without that vector or
 * engine, or when a different grid name is now typed, and then slices the crest in the vector's
 * frame. The crest code is set only by a click in the combo. "Next crest" clears the code, and
 * "Next grid" also drops the vector, so the first step must run again.
 */
#include "features/frmAppAng.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "features/approach_run.h"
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
    stepStatus = new StepStatus(this);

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
    steps->addWidget(stepStatus, r++, 0, 1, 3);
    steps->setRowStretch(r, 1);

    LayOutBannerOverColumns(this, Label5, picker->MakeLayout(Label2), steps);


    OnListClick(Combo1, this, "Crest name", [this] { Combo1_Click(); });
    OnEvent(cmdOccVect, &QPushButton::clicked, this, "Find occlusal vector",
            [this] { cmdOccVect_Click(); });
    OnEvent(cmdDigCrestLength, &QPushButton::clicked, this, "Digitise crest and translate",
            [this] { cmdDigCrestLength_Click(); });
    OnEvent(cmdNextCrest, &QPushButton::clicked, this, "Next crest",
            [this] { cmdNextCrest_Click(); });
    OnEvent(cmdNextGrid, &QPushButton::clicked, this, "Next grid", [this] { cmdNextGrid_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmAppAng::Combo1_Click() {
    TakeChosenCode(CodeList::Crests, Combo1, CrestCode, Label4);
}

void frmAppAng::cmdOccVect_Click() {
    BusyCursor busy;
    // The engine is attached again on each click, and the crest step uses the one kept here.
    AppSurfer = AttachSurfer();
    const FeatureGrid g = TakeFeatureGrid(Str(Label3->text()), Str(Text2->text()),
                                          "Choose grid filename", "Filename");
    // CrestCode is set only by Combo1_Click and cleared by "Next crest", so text still showing in
    // the combo is not enough.
    if (Combo1->currentText().isEmpty() || CrestCode.empty())
        throw UserError("Choose crest name", "Crest name");
    // A vector found on another grid does not hold for this one, even when this run
    // ends early (Cancel at the prompt).
    if (g.path != GridPath) OccVector.reset();
    // The grid fields are set before the prompt, so even a cancelled run leaves them naming this
    // grid, and the crest step compares later picks against GridName.
    GridDir = g.dir;
    GridName = g.name;
    GridBase = g.base;
    GridPath = g.path;

    OccVectorOptions opt = OccVectorStepOptions(g, CrestCode, optCarnass->isChecked());
    opt.v8Positional = true;
    // The previous vector's line is cleared so it does not stand beside a prompt for a new one.
    stepStatus->Clear();
    const auto r = DigitiseOccVectorStep(AppSurfer, opt, stepStatus);
    if (!r) return;
    // OccVector is stored only on success. A failure on the same grid keeps the earlier vector; on
    // a new grid it stays reset from above.
    OccVector = UnitVector(r->v, "occlusal vector");
    stepStatus->Say(QStr(OccVectorStatus(opt, *OccVector)));
}

void frmAppAng::cmdDigCrestLength_Click() {
    BusyCursor busy;
    const std::string step = "Find occlusal vector";
    // Both must exist: the vector and the engine it was found with.
    if (!OccVector || !AppSurfer)
        throw UserError(StepToRunFirst(step,
                                        "the crest is measured in the frame of the "
                                        "occlusal vector."));
    // A grid picked since the vector was found has no vector of its own yet.
    const std::string picked = Str(Text2->text());
    // Only the file name is compared. An empty box or the "*.grd" placeholder counts as no new
    // pick.
    if (!picked.empty() && picked != "*.grd" && picked != GridName)
        throw UserError("The occlusal vector was found on " + GridName + ", not on " + picked +
                        ". " + StepToRunFirst(step, "for " + picked + "."));

    const auto crest =
        DigitiseCrest(GridDir, GridPath, GridDir + GridBase + CrestCode, DigitFileName("1"));
    if (!crest) return;
    // The slice shows its progress here, and a stop says here what the step wrote; a
    // finished step leaves the line as it was (the occlusal vector's).
    const QString line = stepStatus->Text();
    ApproachAngleResult r;
    {
        // The feedback lives only inside this block. If RunApproachAngle throws, Say(line) is
        // never reached, so the stop line naming what was written stays shown.
        StepFeedback progress(stepStatus, "Digitise crest and translate");
        progress.Wrote(crest->crestFile);  // the prompt's copy of the crest
        r = RunApproachAngle(AppSurfer, {.crest = *crest, .occ = *OccVector}, progress);
    }
    stepStatus->Say(line);
    if (!r.angles.warnings.empty()) {
        // The busy cursor is restored before the modal box so the user does not wait behind it.
        busy.Restore();
        std::string text;
        // The warnings are joined one per line into a single box.
        for (const auto& w : r.angles.warnings)
            text += (text.empty() ? "" : "\n") + w;
        MsgBox(text, MsgButtons::OK, "Approach angle");
    }
}

void frmAppAng::cmdNextCrest_Click() {
    // The vector and the grid are kept, so another crest on the same grid needs only its code
    // chosen again.
    CrestCode.clear();
    Label4->clear();
}

void frmAppAng::cmdNextGrid_Click() {
    // The name box goes back to the placeholder. The vector is reset here anyway, so the crest
    // step asks for "Find occlusal vector" before it looks at the name.
    Text2->setText("*.grd");
    // The vector belongs to the grid just measured; the next grid needs its own.
    OccVector.reset();
    stepStatus->Clear();
    CrestCode.clear();
    Label4->clear();
}

void frmAppAng::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
