/*
 * Drives a window that measures a cusp's volume above a tooth's basal plane, in height intervals
 * down from the cusp tip. Input topo grid sets the folder, stem and topography. It can also read
 * the tooth length from a _tl.txt file and the plane's grid and formula slopes; Input plane grid
 * reads a plane on its own. Blank and analyse grids checks the plane against the topography, has
 * the user outline the cusp and blanks the grid to get heights above the plane. Calculate then
 * writes a volume table from the blanked grid. Each step refuses until the fields an earlier step
 * fills are set, and ClearResults drops the shown figures when a new grid or run starts.
 */
#include "features/frmCuspVol.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <filesystem>

#include "features/crests.h"
#include "features/cuspvol.h"
#include "features/cuspvol_run.h"
#include "features/featuresteps.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/digitise.h"
#include "surfer/planes.h"

namespace orv {

frmCuspVol::frmCuspVol(QWidget* parent) : QWidget(parent) {
    setObjectName("frmCuspVol");
    setWindowTitle("Cusp Volume");

    lblBanner = MakeBanner(this, "lblBanner",
                           "Calculates volume of cusp for given intervals from cusp tip. Input "
                           "topographic grid and plane grid that defines basal plane of tooth "
                           "(basins). ");

    fraInput = MakeFrame(this, "fraInput", "Input grid filenames");
    Label11 = MakeLabel(fraInput, "Label11", "Grid filename (*.grd)");
    picker = MakeFilePicker(fraInput, {"Drive3", "Dir3", "File3", "Label1", "Text7", "Command2"},
                            {&Drive3, &Dir3, &File3, &Label1, &Text7, &Command2}, "*.grd", "*.grd");
    auto* pickLayout = picker->MakeLayout(Label11);
    fraInput->setLayout(pickLayout);
    lblNaming = MakeLabel(this, "lblNaming",
                          "topo: [name].grd\nplane: [name] + [optional] + plane.grd\n"
                          "plane formula: [name] + [optional] + planeform.txt\n"
                          "tl file: [name] + _tl.txt");

    Command3 = MakeButton(this, "Command3", "Input topo grid");
    chkInputTLFile = MakeCheck(this, "chkInputTLFile", "Read TL file", true);
    chkReadPlane = MakeCheck(this, "chkReadPlane", "Read plane file automat.", true);
    chkPlaneOpt = MakeCheck(this, "chkPlaneOpt", "Optional text for plane file", true);
    txtPlaneOpt = MakeText(this, "txtPlaneOpt", "ov");
    Command6 = MakeButton(this, "Command6", "Input plane grid");
    // The plane button starts disabled because "Read plane file automat." starts ticked;
    // chkReadPlane_Click enables it only while that box is unticked.
    Command6->setEnabled(false);
    Label15 = MakeLabel(this, "Label15", "Plane formula file must be in same directory");
    Label3 = MakeLabel(this, "Label3", "PlaneX");
    Label5 = MakeLabel(this, "Label5", "PlaneY");
    Label4 = MakeLabel(this, "Label4", "Cusp name");
    Combo1 = MakeCombo(this, "Combo1");
    // Filling the list sets no cusp code: CuspCode is set only by a click in the list, so
    // Blank_Grid refuses until the user picks one.
    FillCuspCombo(Combo1);
    Label14 = MakeLabel(this, "Label14");
    Command5 = MakeButton(this, "Command5", "Blank and analyse grids");
    Label12 = MakeLabel(this, "Label12");
    Label6 = MakeLabel(this, "Label6");
    Label8 = MakeLabel(this, "Label8");
    Text8 = MakeText(this, "Text8");
    // These defaults are set before the change handlers are connected, so lblDist is given its 500
    // directly: 20 intervals of 25.
    Text10 = MakeText(this, "Text10", "20");
    Text1 = MakeText(this, "Text1", "50");
    Text5 = MakeText(this, "Text5", "25");
    Label7 = MakeLabel(this, "Label7");
    lblDist = MakeLabel(this, "lblDist", "500");
    chkAutoCalc = MakeCheck(this, "chkAutoCalc", "Automatically calculate", true);
    Command11 = MakeButton(this, "Command11", "Calculate");
    Label13 = MakeLabel(this, "Label13");
    Check1 = MakeCheck(this, "Check1", "Erase temp grids", true);
    Command1 = MakeButton(this, "Command1", "Next cusp");
    cmdExit = MakeButton(this, "cmdExit", "Exit");
    stepStatus = new StepStatus(this);

    auto* g = new QGridLayout;
    int r = 0;
    g->addWidget(Command3, r, 0);
    g->addWidget(chkInputTLFile, r++, 1);
    g->addWidget(chkReadPlane, r, 0);
    g->addWidget(Command6, r++, 1);
    g->addWidget(chkPlaneOpt, r, 0);
    g->addWidget(txtPlaneOpt, r++, 1);
    g->addWidget(Label15, r++, 0, 1, 3);
    g->addWidget(Label3, r, 0);
    g->addWidget(Label5, r++, 1);
    g->addWidget(Label4, r, 0);
    g->addWidget(Combo1, r, 1);
    g->addWidget(Label14, r++, 2);
    g->addWidget(Command5, r, 0, 1, 2);
    g->addWidget(Label12, r++, 2);
    g->addWidget(new QLabel("Min"), r, 1);
    g->addWidget(new QLabel("Max"), r++, 2);
    g->addWidget(new QLabel("From file"), r, 0);
    g->addWidget(Label6, r, 1);
    g->addWidget(Label8, r++, 2);
    g->addWidget(new QLabel("Max to use"), r, 0);
    g->addWidget(Text8, r++, 2);
    g->addWidget(new QLabel("No. of intervals"), r, 0);
    g->addWidget(Text10, r++, 1);
    g->addWidget(new QLabel("Divide TL by"), r, 0);
    g->addWidget(Text1, r++, 1);
    g->addWidget(new QLabel("Interval size"), r, 0);
    g->addWidget(Text5, r, 1);
    g->addWidget(Label7, r++, 2);
    g->addWidget(new QLabel("Distance"), r, 0);
    g->addWidget(lblDist, r++, 1);
    g->addWidget(chkAutoCalc, r++, 0, 1, 2);
    g->addWidget(Command11, r, 0, 1, 2);
    g->addWidget(Label13, r++, 2);
    g->addWidget(Check1, r++, 0, 1, 2);
    g->addWidget(Command1, r, 0);
    g->addWidget(cmdExit, r++, 1);
    g->setRowStretch(r, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(fraInput, 1);
    left->addWidget(lblNaming);
    LayOutBannerOverColumns(this, lblBanner, left, g);
    // The status line names the plane's two files with their folders: it takes the
    // window's whole width.
    layout()->addWidget(stepStatus);

    OnListClick(Combo1, this, "Cusp name", [this] { Combo1_Click(); });
    OnEvent(chkReadPlane, &QCheckBox::toggled, this, "Read plane file",
            [this] { chkReadPlane_Click(); });
    OnEvent(Text5, &QLineEdit::textChanged, this, "Interval size", [this] { Text5_Change(); });
    // The number of intervals and the interval size both feed the distance, so either box
    // recomputes it.
    OnEvent(Text10, &QLineEdit::textChanged, this, "No. of intervals", [this] { Text5_Change(); });
    OnEvent(Command3, &QPushButton::clicked, this, "Input topo grid", [this] { Input_Top(); });
    OnEvent(Command6, &QPushButton::clicked, this, "Input plane grid", [this] { Input_Plane(); });
    OnEvent(Command5, &QPushButton::clicked, this, "Blank and analyse grids",
            [this] { Blank_Grid(); });
    OnEvent(Command11, &QPushButton::clicked, this, "Calculate", [this] { Calculate(); });
    OnEvent(Command1, &QPushButton::clicked, this, "Next cusp", [this] { Next_Cusp(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });
}

void frmCuspVol::Form_Load() {
    picker->OpenOnStartFolder();
}

namespace {

// The name of a file without its folder, as a status line names it.
std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

void frmCuspVol::Input_Top() {
    BusyCursor busy;
    const std::string name = Str(Text7->text());
    // "*.grd" is the picker's starting pattern, so it means no file has been chosen.
    if (name == "*.grd" || name.empty()) throw UserError("Please choose grid filename");
    RequireNameText(name, "The grid file name");
    CuspDir = DirWithSep(Str(Label1->text()));
    // A cusp blanked on the last grid is not one of this grid, nor are its figures.
    BlankedGrid.clear();
    HeightGrid.clear();
    ClearResults();
    CuspStem = CuspDir + BaseLessExt4(name);
    CuspTopoGrid = CuspDir + name;
    if (chkInputTLFile->isChecked()) {
        const std::string tl = CuspStem + "_tl.txt";
        const std::string lengthText = ReadCuspToothLengthText(tl);
        const std::string divisorText = Str(Text1->text());
        // The divisor is checked before any field changes, so a refusal keeps the previous tooth
        // length and interval size.
        const double divisor = BoxNumber(divisorText, "Divide TL by");
        if (divisor == 0)
            throw UserError("\"Divide TL by\" must not be 0: the interval size is the tooth "
                            "length divided by it.");
        ToothLengthText = lengthText;
        ToothLength = Val(ToothLengthText);
        Label7->setText(QStr(ToothLengthText));
        // The interval is the tooth length over the divisor, rounded half-even to three decimals;
        // for example 12.3456 / 50 = 0.246912 gives 0.247. Setting Text5 fires Text5_Change, so
        // lblDist becomes 0.247 × 20 = 4.94.
        Text5->setText(QStr(FormatGeneral(RoundHalfEven(ToothLength / divisor, 3))));
    }
    if (chkReadPlane->isChecked()) {
        // A connection is taken here only when the plane is read automatically; otherwise
        // Input_Plane takes it.
        CuspSurfer = AttachSurfer();
        std::string opt;
        if (chkPlaneOpt->isChecked()) {
            opt = Str(txtPlaneOpt->text());
            RequireNameText(opt, "The optional text for the plane file");
        }
        // For a grid m1.grd with the optional text "ov", this reads m1ovplane.grd and
        // m1ovplaneform.txt from the grid's folder.
        TakePlane(CuspStem + opt + "plane.grd", CuspStem + opt + "planeform.txt", opt);
    }
}

void frmCuspVol::TakePlane(const std::string& grid, const std::string& formula,
                           const std::string& optionalText) {
    // The formula is read and its slopes cut before any plane field is set, so a missing or
    // malformed formula file leaves the earlier plane whole.
    const PlaneSlopeTexts t = CutPlaneSlopes(ReadPlaneFormulaFileLine(formula), formula);
    BasalPlaneGrid = grid;
    PlaneFormulaFile = formula;
    PlaneOptionalText = optionalText;
    PlaneSlopeA = t.a;
    PlaneSlopeB = t.b;
    Label3->setText(QStr(PlaneSlopeA));
    Label5->setText(QStr(PlaneSlopeB));
    stepStatus->Say(QStr("Plane read: " + PlaneNamed() + "."));
}

std::string frmCuspVol::PlaneNamed() const {
    return CuspPlaneNamed(BasalPlaneGrid, PlaneFormulaFile);
}

void frmCuspVol::Input_Plane() {
    BusyCursor busy;
    CuspSurfer = AttachSurfer();
    const std::string name = Str(Text7->text());
    const std::string tail = "plane.grd";
    // The name must end in plane.grd; for example, "m1ovplane.grd" gives the formula
    // "m1ovplaneform.txt". The optional text is left empty, and the topo grid and stem are not
    // changed.
    if (name.size() < tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        throw UserError("\"" + name +
                        "\" is no plane grid: its name should end with plane.grd, with its "
                        "formula file (ending planeform.txt) in the same folder.");
    // The plane is taken from the picker's current folder, which need not be CuspDir.
    const std::string dir = DirWithSep(Str(Label1->text()));
    TakePlane(dir + name, dir + name.substr(0, name.size() - tail.size()) + "planeform.txt", "");
}

void frmCuspVol::Blank_Grid() {
    BusyCursor busy;
    // Both the list's text and a code taken by a click are required, since Next cusp clears the
    // code but not the list's text.
    if (Combo1->currentText().isEmpty() || CuspCode.empty())
        throw UserError("Choose cusp name", "Cusp name");
    if (CuspTopoGrid.empty())
        throw UserError(StepToRunFirst("Input topo grid", "the cusp is outlined on that grid."));
    // Either plane path attaches CuspSurfer, so a plane without a connection means neither path
    // has run.
    if (BasalPlaneGrid.empty() || !CuspSurfer)
        throw UserError(StepToRunFirst(
            "Input topo grid",
            "with \"Read plane file automat.\" ticked, or \"Input plane grid\", so that the "
            "cusp's heights are measured above the basal plane."));
    // The plane must lie on the topography's lattice: found out before the user outlines
    // the cusp, not after.
    CheckPlaneMatchesTopo();
    // The last cusp's figures go as this run starts: a stop or a failure leaves none.
    ClearResults();
    // The prompt's copy of the outline is private and goes with the step: the run copies
    // the outline beside the grid with the blanking file and the two grids, all put in
    // place together, so a step refused or stopped half way leaves the earlier cusp's
    // files whole.
    const PrivateTempFile promptCopy(".dat");
    // If the prompt returns false, the step ends here with the figures already cleared and the
    // earlier cusp's files untouched.
    if (!DigitisePromptAndCopy("Use 'Digitise' to outline cusp.", DigitFileName(), CuspDir,
                               promptCopy.path, CuspTopoGrid))
        return;
    // BlankAndMeasure reads the outline from CuspDir + DigitFileName(), which is where the
    // prompt's copy is placed.
    BlankAndMeasure();
    if (chkAutoCalc->isChecked()) {
        // Calculate runs inside this step's busy cursor, and any refusal it throws leaves the
        // blanked grid and its heights in place.
        Calculate();
        Command11->setFocus();
    }
}

void frmCuspVol::CheckPlaneMatchesTopo() {
    // The subtraction takes a while on a large grid: its progress shows here, and a stop
    // says so here.
    StepFeedback progress(stepStatus, "Checking the plane against the topography");
    try {
        RunCuspPlaneCheck(CuspSurfer,
                          {.topoGrid = CuspTopoGrid,
                           .planeGrid = BasalPlaneGrid,
                           .planeFormula = PlaneFormulaFile},
                          progress);
    } catch (const UserError& e) {
        // The check runs before the prompt, so the added text about nothing being digitised holds
        // for every refusal caught here.
        throw UserError(std::string(e.what()) +
                        " Nothing was digitised. Take a plane made on this grid (the plane fit "
                        "window, or \"Input plane grid\").");
    }
}

void frmCuspVol::BlankAndMeasure() {
    StepFeedback progress(stepStatus, "Blank and analyse grids");
    // The blanked grid is cleared before the run, so a run that fails leaves Calculate refusing
    // instead of using the earlier cusp's grid.
    BlankedGrid.clear();
    // The cusp code is recorded with the blank, so Calculate names its table after the cusp that
    // was blanked, even if the list changes afterwards.
    BlankedCode = CuspCode;
    CuspBlankResult r;
    try {
        r = RunCuspBlank(CuspSurfer,
                         {.topoGrid = CuspTopoGrid,
                          .planeGrid = BasalPlaneGrid,
                          .planeFormula = PlaneFormulaFile,
                          .outline = CuspDir + DigitFileName(),
                          .stem = CuspStem + CuspCode,
                          .optionalText = PlaneOptionalText},
                         progress);
    } catch (const UserError&) {
        // The run refuses before it puts anything in place.
        stepStatus->Say(QStr("Refused: Blank and analyse grids, with the " + PlaneNamed() +
                             ". Nothing was written."));
        // The refusal is rethrown after the status line so the error still reaches the event
        // handler.
        throw;
    }
    BlankedGrid = r.blankedGrid;
    HeightGrid = r.heightGrid;
    Label6->setText(QStr(FormatGeneral(r.zMin)));
    Label8->setText(QStr(FormatGeneral(r.zMax)));
    // TipHeight keeps the full measured value, and TipShown keeps the text put in the box;
    // Calculate compares them to tell whether the user edited the tip.
    TipHeight = r.zMax;
    TipShown = FormatGeneral(r.zMax);
    Text8->setText(QStr(TipShown));
    Label12->setText("Done");
    stepStatus->Say(QStr("Heights above the " + PlaneNamed() + ": " + FormatGeneral(r.zMin) +
                         " to " + FormatGeneral(r.zMax) + "."));
}

void frmCuspVol::Calculate() {
    BusyCursor busy;
    if (BlankedGrid.empty() || !CuspSurfer)
        throw UserError(StepToRunFirst("Blank and analyse grids",
                                        "the volumes are measured on the blanked cusp."));
    const std::string tipText = Str(Text8->text());
    // The box shows the tip to 15 digits; unless the user typed another, the levels start
    // from the height measured, whichever version's engine measured it.
    const double tip =
        !TipShown.empty() && tipText == TipShown ? TipHeight : BoxNumber(tipText, "Max to use");
    const double N = BoxNumber(Str(Text10->text()), "No. of intervals");
    const double interval = BoxNumber(Str(Text5->text()), "Interval size");
    // The slopes are kept as the formula file's text and parsed only here, so a slope that is not
    // a number is reported by this step.
    const double a = BoxNumber(PlaneSlopeA, "PlaneX (the plane formula's x slope)");
    const double b = BoxNumber(PlaneSlopeB, "PlaneY (the plane formula's y slope)");
    Label13->clear();
    // The table's name comes from the stem, the cusp code that was blanked and the tooth length
    // read with the grid.
    const std::string tableName = CuspVolTableName(CuspStem, BlankedCode, ToothLength);
    CuspVolumeResult r;
    try {
        StepFeedback progress(stepStatus, "Calculate");
        r = RunCuspVolumes(CuspSurfer,
                           {.blankedGrid = BlankedGrid,
                            .planeGrid = BasalPlaneGrid,
                            .planeFormula = PlaneFormulaFile,
                            .slopeA = a,
                            .slopeB = b,
                            .tip = tip,
                            .tipText = tipText,
                            .intervals = N,
                            .interval = interval,
                            .divisorText = Str(Text1->text()),
                            .table = tableName,
                            .keepIn = Check1->isChecked() ? "" : CuspDir,
                            .optionalText = PlaneOptionalText},
                           progress);
    } catch (const UserError&) {
        // The run refuses before it puts anything in place.
        stepStatus->Say(QStr("Refused: Calculate, with the " + PlaneNamed() +
                             ". Nothing was written."));
        throw;
    }
    VerticalStep = r.verticalStep;
    // The vertical step replaces the tooth length that Label7 showed after Input topo grid.
    Label7->setText(QStr(FormatGeneral(VerticalStep)));
    Label13->setText("Done");
    stepStatus->Say(QStr("Done: " + FileNameOf(tableName) + ", volumes above the " + PlaneNamed() +
                         ", tip " + FormatGeneral(tip) + " above it."));
}

void frmCuspVol::Combo1_Click() {
    // The chosen code is stored in CuspCode and shown in Label14.
    TakeChosenCode(CodeList::Cusps, Combo1, CuspCode, Label14);
}

void frmCuspVol::chkReadPlane_Click() {
    Command6->setEnabled(!chkReadPlane->isChecked());
}

void frmCuspVol::Text5_Change() {
    // The distance is the interval size times the number of intervals, for example 25 × 20 = 500.
    // Val is used rather than BoxNumber, so half-typed text raises no error while the user types.
    const double d = Val(Text5->text().toStdString()) * Val(Text10->text().toStdString());
    lblDist->setText(QString::fromStdString(FormatGeneral(d)));
}

void frmCuspVol::Next_Cusp() {
    // The grids, the plane and the last blanked grid stay. Clearing the code makes Blank_Grid wait
    // for a new cusp name before outlining again.
    ClearResults();
    Label14->clear();
    CuspCode.clear();
}

// Only the shown figures and the tip text are dropped here; the grids, the plane and the tooth
// length stay for the next run.
void frmCuspVol::ClearResults() {
    for (QLabel* l : {Label6, Label8, Label12, Label13})
        l->clear();
    Text8->clear();
    TipShown.clear();
    stepStatus->Clear();
}

void frmCuspVol::cmdExit_Click() {
    UnloadThisWindow(this);
}

}  // namespace orv
