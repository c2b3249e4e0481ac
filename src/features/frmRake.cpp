/*
 * Runs the rake-angle window. The user picks a topography grid and digitises an occlusal vector on
 * it, then digitises a cusp area, which is blanked and turned into the vector's frame as a
 * translated grid. Three points digitised on that grid then give the slice whose rake angles are
 * fitted. The steps share the window's state: cmdOccVect_Click sets the folder, base name, grid
 * path and vector, and cmdDigCuspArea_Click needs the vector and sets TransGrid.
 * cmdInputTransGrid_Click sets TransGrid and the names from a translated grid made before, and
 * cmdSlice_Click needs TransGrid and a crest. FillToothLength refills the fraction pass's length
 * each time a translated grid is taken.
 */
#include "features/frmRake.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "features/crests.h"
#include "features/featuresteps.h"
#include "features/rake.h"
#include "features/rake_run.h"
#include "planes/planefit.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/msgbox.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "shared/textio.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/digitise.h"

namespace orv {

// Builds every control under its object name, lays them out and connects the buttons. The crest
// list is filled here, but cmdSlice_Click still refuses a run while the crest box shows no text.
frmRake::frmRake(QWidget* parent) : QWidget(parent) {
    setObjectName("frmRake");
    setWindowTitle("Rake angle");

    Label5 = MakeBanner(this, "Label5",
                        "Calculates occlusal vector, blanks cusp area, translates cusp surface to "
                        "align with occlusal vector, and converts to grid.");

    Label2 = MakeLabel(this, "Label2", "Input grid filename (*.grd)");
    // The picker binds the six named controls to the member pointers: the steps read the chosen
    // file name from Text2 and its folder from Label3.
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label3", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label3, &Text2, &DirC}, "*.grd", "*.grd");

    // Tribo-type is the starting choice and digitises the occlusal vector itself. Carnassial
    // digitises two cusp tips and files their points under the crest code.
    optTribo = MakeOption(this, "optTribo", "Tribo-type", true);
    optCarnass = MakeOption(this, "optCarnass", "Carnassial", false);
    grpVector = MakeOptionGroup(this, {optTribo, optCarnass});
    cmdOccVect = MakeButton(this, "cmdOccVect", "Find occlusal vector");

    Check1 = MakeCheck(this, "Check1", "Use default", true);
    Label11 = MakeLabel(this, "Label11", "Cusp area grid dimensions");
    Label4 = MakeLabel(this, "Label4", "x");
    Label7 = MakeLabel(this, "Label7", "y");
    // These boxes are read only while "Use default" is unticked. With it ticked,
    // cmdDigCuspArea_Click overwrites them with the spacing the run chose.
    Text3 = MakeText(this, "Text3", "4");
    Text4 = MakeText(this, "Text4", "4");
    Label9 = MakeLabel(this, "Label9");
    Label10 = MakeLabel(this, "Label10");
    cmdDigCuspArea = MakeButton(this, "cmdDigCuspArea", "Digitise cusp area and trans");
    chkInputLengthFile = MakeCheck(this, "chkInputLengthFile", "Input length file", true);
    // The suffix is joined to the grid's base name and ".txt" to name the tooth length file in the
    // grid's folder: base "m1" with "_tl" gives "m1_tl.txt".
    txtInputLengthFile = MakeText(this, "txtInputLengthFile", "_tl");
    cmdInputTransGrid = MakeButton(this, "cmdInputTransGrid", "Input trans grid");

    Combo1 = MakeCombo(this, "Combo1");
    FillCrestCombo(Combo1);

    Frame1 = MakeFrame(this, "Frame1", "Rake surface");
    // "Both" runs the fraction pass and then the multiple pass, while "Multiple" and "Fraction"
    // each run only their own. The defaults are 20 steps of 0.25 for Multiple, and steps of 0.05
    // of a length of 1 (again 20 steps) for Fraction.
    optLengthB = MakeOption(Frame1, "optLengthB", "Both", true);
    optLengthM = MakeOption(Frame1, "optLengthM", "Multiple", false);
    optLengthF = MakeOption(Frame1, "optLengthF", "Fraction", false);
    grpLength = MakeOptionGroup(this, {optLengthB, optLengthM, optLengthF});
    txtRakeLengthM = MakeText(Frame1, "txtRakeLengthM", "0.25");
    txtRakeIntM = MakeText(Frame1, "txtRakeIntM", "20");
    txtRakeLengthF = MakeText(Frame1, "txtRakeLengthF", "1");
    txtRakeIntF = MakeText(Frame1, "txtRakeIntF", "0.05");

    Frame2 = MakeFrame(this, "Frame2", "Add crest info");
    // The crest info becomes an extra tag after the crest code in the slice's file names: "_" plus
    // the typed text, "_" plus the chosen word, or nothing for "None".
    optCrestInfo1 = MakeOption(Frame2, "optCrestInfo1", "Crest info 1", false);
    txtCrestInfo = MakeText(Frame2, "txtCrestInfo", "1");
    optCrestInfo2 = MakeOption(Frame2, "optCrestInfo2", "Crest info 2", true);
    cmbCrestInfo = MakeCombo(Frame2, "cmbCrestInfo", {"notch", "ant", "post"});
    Option1 = MakeOption(Frame2, "Option1", "None", false);
    grpCrestInfo = MakeOptionGroup(this, {optCrestInfo1, optCrestInfo2, Option1});

    cmdSlice = MakeButton(this, "cmdSlice", "Find rake angle");
    cmdNextGrid = MakeButton(this, "cmdNextGrid", "Next grid");
    cmdExit = MakeButton(this, "cmdExit", "Exit");
    stepStatus = new StepStatus(this);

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
    steps->addWidget(stepStatus, r++, 0, 1, 2);
    steps->setRowStretch(r, 1);

    LayOutBannerOverColumns(this, Label5, picker->MakeLayout(Label2), steps);

    // The spacing boxes start hidden, as "Use default" is ticked.
    Check1_Click();

    // The lists open on the current folder.

    OnListClick(Combo1, this, "Crest name", [this] { Combo1_Click(); });
    OnEvent(cmdOccVect, &QPushButton::clicked, this, "Find occlusal vector",
            [this] { cmdOccVect_Click(); });
    OnEvent(cmdDigCuspArea, &QPushButton::clicked, this, "Digitise cusp area and trans",
            [this] { cmdDigCuspArea_Click(); });
    OnEvent(cmdInputTransGrid, &QPushButton::clicked, this, "Input trans grid",
            [this] { cmdInputTransGrid_Click(); });
    OnEvent(cmdSlice, &QPushButton::clicked, this, "Find rake angle", [this] { cmdSlice_Click(); });
    OnEvent(Check1, &QCheckBox::toggled, this, "Use default", [this] { Check1_Click(); });
    OnEvent(cmdNextGrid, &QPushButton::clicked, this, "Next grid", [this] { cmdNextGrid_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

// Points plot_ at the caller's settings so that the cusp-area plots follow them; the caller's
// object must outlive this window.
frmRake::frmRake(PlotSettings& plot, QWidget* parent) : frmRake(parent) {
    plot_ = &plot;
}

frmRake::~frmRake() = default;

namespace {

const char* kRakeInstruction =
    "Use 'Digitise' to define three points: \n\r1) point on crest to take rake angle "
    "from.\n\r2) point along crest. \n\r3) point on rake surface. ";

}  // namespace

// Acts only when "Input length file" is ticked, and relies on RakeDir and RakeBase set by
// cmdOccVect_Click or cmdInputTransGrid_Click. A missing or non-numeric file throws before the box
// is touched, so the box keeps its old length.
void frmRake::FillToothLength() {
    if (!chkInputLengthFile->isChecked()) return;
    const std::string suffix = Str(txtInputLengthFile->text());
    RequireNameText(suffix, "The length file suffix");
    const double length = ReadToothLength(RakeDir + RakeBase + suffix + ".txt");
    txtRakeLengthF->setText(QStr(FormatGeneral(length)));
}

void frmRake::cmdOccVect_Click() {
    BusyCursor busy;
    // The connection is taken anew on each run of this step and kept for the cusp-area step, which
    // refuses to run without it.
    RakeSurfer = AttachSurfer();
    const std::string name = Str(Text2->text());
    // The picker's own pattern text counts as no choice.
    if (name == "*.grd" || name.empty()) throw UserError("Choose grid filename", "Filename");
    // The last grid's vector must not survive a Cancel on this one.
    OccVector.reset();
    RakeDir = DirWithSep(Str(Label3->text()));
    RakeBase = BaseLessExt4(name);
    RakeGridPath = RakeDir + name;
    OccVectorOptions opt;
    const bool carnassial = optCarnass->isChecked();
    opt.instruction = carnassial ? "Use 'Digitise' to define two cusp tips."
                                 : "Use 'Digitise' to define occlusal vector.";
    opt.folder = RakeDir;
    opt.gridPath = RakeGridPath;
    opt.base = RakeBase;
    // A carnassial vector's points are filed under the crest code as well, so the crest chosen
    // before this step decides where they go. With an empty CrestCode, both kinds use the plain
    // stem and differ only by their tag.
    opt.stem = RakeDir + RakeBase + (carnassial ? CrestCode : std::string());
    opt.tag = carnassial ? "_ctp" : "_ovp";
    opt.carnassial = carnassial;
    stepStatus->Clear();
    const auto r = DigitiseOccVectorStep(RakeSurfer, opt, stepStatus);
    // A cancelled digitise returns with OccVector empty (it was reset above), so the cusp-area
    // step stays refused.
    if (!r) return;
    OccVector = UnitVector(r->v, "occlusal vector");
    stepStatus->Say(QStr(OccVectorStatus(opt, *OccVector)));
}

void frmRake::cmdDigCuspArea_Click() {
    BusyCursor busy;
    // Both the connection and the vector come only from cmdOccVect_Click; a grid taken with "Input
    // trans grid" does not meet this.
    if (!RakeSurfer || !OccVector)
        throw UserError(StepToRunFirst("Find occlusal vector",
                                 "the cusp area is turned into the frame of the occlusal vector."));
    // Typed spacings are checked before the user digitises.
    RakeCuspAreaOptions o;
    if (!Check1->isChecked()) {
        const double sx = Val(Str(Text3->text()));
        const double sy = Val(Str(Text4->text()));
        // The negated comparisons also turn away NaN, and isfinite turns away infinities, so only
        // a finite positive pair reaches o.spacing. With the default ticked, o.spacing stays
        // unset.
        if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
            throw UserError("Type the x and y spacing of the translated grid as numbers above 0, "
                            "or tick \"Use default\".");
        o.spacing = NodeSpacing{sx, sy};
    }
    // The step stages its own copy of the outline with the area's other files: the
    // prompt's copy is not kept.
    const PrivateTempFolder work;
    // A Cancel here returns before TransGrid is cleared, so the earlier translated grid still
    // stands.
    if (!DigitisePromptAndCopy("Use 'Digitise' to define cusp area.", DigitFileName("1"), RakeDir,
                               work.File("digit1.dat"), RakeGridPath))
        return;
    // A new cusp area: the translated grid of the last one no longer stands, and the new
    // one is taken only once the run has put it in place (a stop or a failure leaves the
    // earlier run's files and grid, which belong to the earlier area).
    TransGrid.clear();
    o.gridPath = RakeGridPath;
    o.stem = RakeDir + RakeBase;
    o.digitFile = RakeDir + DigitFileName("1");
    o.occ = *OccVector;
    // One progress for the whole run, from the blanking on: Esc in any part of it says
    // here that the step stopped and what it left.
    RakeCuspAreaResult r;
    {
        StepFeedback progress(stepStatus, "Blanking the cusp area");
        r = RunRakeCuspArea(RakeSurfer, o, progress);
    }
    // A folding cusp throws after the run with TransGrid still empty, so the slice step stays
    // refused until an area that does not fold is digitised.
    if (r.foldsOver) throw UserError(CuspFoldMessage(r.fold, *OccVector), "Rake angle");
    // The cusp area's spacings, and the default one taken from them.
    Label9->setText(QStr(FormatGeneral(r.measured.dx)));
    Label10->setText(QStr(FormatGeneral(r.measured.dy)));
    if (Check1->isChecked()) {
        // The boxes are hidden while the default is ticked; filling them means an untick for the
        // next area starts from this area's spacing.
        Text3->setText(QStr(FormatGeneral(r.spacing.dx)));
        Text4->setText(QStr(FormatGeneral(r.spacing.dy)));
    }
    TransGrid = r.transGrid;
    // The new grid is in the folder the list shows.
    File2->Refresh();
    // Seen from above, as a relief map and as a surface, with the other plot choices of
    // the grid functions window, on the tile its plots have reached.
    for (const int type : {1, 4}) {
        PlotOptions o = plot_->OptionsFor(type);
        SetViewFromAbove(o);
        plot_->Plot(TransGrid, o);
    }
    // Taken last, so a missing length file reports its error only after the translated grid is
    // already in place.
    FillToothLength();
}

void frmRake::cmdInputTransGrid_Click() {
    const std::string name = Str(Text2->text());
    const std::string tail = "_cabtrs.grd";
    // Only a name ending in "_cabtrs.grd" is taken. The base is the name without that ending, so
    // "m1_cabtrs.grd" gives RakeBase "m1" and the slice files go beside it under that base.
    if (name.size() < tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        throw UserError("Selected file is not a translated grid. File should end with _cabtrs.grd",
                        "Invalid file");
    RakeDir = DirWithSep(Str(Label3->text()));
    RakeBase = name.substr(0, name.size() - tail.size());
    // The vector and the topography grid path stay as they were; the slice step uses neither.
    TransGrid = RakeDir + name;
    FillToothLength();
}

void frmRake::cmdSlice_Click() {
    BusyCursor busy;
    // Attached here as well, since a grid taken with "Input trans grid" has had no vector step to
    // make the connection.
    RakeSurfer = AttachSurfer();
    if (Combo1->currentText().isEmpty()) throw UserError("Choose crest name", "Crest name");
    if (TransGrid.empty())
        throw UserError(StepToRunFirst("Digitise cusp area and trans",
                                 "the rake angle is measured on the translated grid (or choose "
                                 "one made before with \"Input trans grid\")."));
    std::string info;
    if (optCrestInfo1->isChecked()) {
        info = Str(txtCrestInfo->text());
        RequireNameText(info, "The crest info");
        info = "_" + info;
    } else if (optCrestInfo2->isChecked()) {
        info = "_" + Str(cmbCrestInfo->currentText());
    }
    // The settings are checked before the user digitises.
    std::vector<RakePass> passes;
    // Only "Both" leaves M and F both unticked, so both blocks run, fraction pass first. Each
    // length text is checked here, before the prompt, so a bad setting costs no digitising.
    if (!optLengthM->isChecked()) {
        RequireNameText(Str(txtRakeLengthF->text()), "The tooth length");
        passes.push_back(FractionPass(Str(txtRakeLengthF->text()), Str(txtRakeIntF->text())));
    }
    if (!optLengthF->isChecked()) {
        RequireNameText(Str(txtRakeLengthM->text()), "The step length");
        passes.push_back(MultiplePass(Str(txtRakeLengthM->text()), Str(txtRakeIntM->text())));
    }

    // The points as saved at the prompt serve every pass.
    const PrivateTempFolder work;
    const std::string saved = work.File("digit2.dat");
    if (!DigitisePromptAndCopy(kRakeInstruction, DigitFileName("2"), RakeDir, saved, TransGrid))
        return;
    // The saved file's line count and the points read from it must both reach three: a crest
    // point, a point along the crest and a point on the rake surface.
    if (CountLines(saved) < 3) throw UserError("Digitise three points on map", "Digitise map");
    const std::vector<XYPoint> pts = ReadDigitPoints(saved);
    if (pts.size() < 3) throw UserError("Digitise three points on map", "Digitise map");

    // The slices show their progress here, and a stop says here what the step wrote; a
    // finished step leaves the line as it was (the occlusal vector's).
    const QString shown = stepStatus->Text();
    RakeSliceResult r;
    {
        StepFeedback progress(stepStatus, "Find rake angle");
        r = RunRakeSlice(RakeSurfer,
                         {.transGrid = TransGrid,
                          .stem = RakeDir + RakeBase,
                          .crestTag = CrestCode + info,
                          .digitFile = saved,
                          .points = pts,
                          .passes = passes},
                         progress);
    }
    stepStatus->Say(shown);
    // All of the run's warnings are shown in one box, after the status line has been put back.
    if (!r.warnings.empty()) MsgBox(r.warnings, MsgButtons::OK, "Rake angle");
}

void frmRake::Combo1_Click() {
    // Sets CrestCode from the chosen item. The code feeds the carnassial vector's stem and the
    // crest tag of the slice files.
    TakeChosenCode(CodeList::Crests, Combo1, CrestCode);
}

void frmRake::Check1_Click() {
    // The spacing boxes and their labels show only while "Use default" is unticked.
    const bool show = !Check1->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label4, Label7, Label9, Label10, Text3, Text4})
        w->setVisible(show);
}

void frmRake::cmdNextGrid_Click() {
    // Resets the boxes to their starting values for the next grid. The stored folder, vector and
    // translated grid are not touched here.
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
