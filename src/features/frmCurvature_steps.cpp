// The curvature window's steps: smoothing, the curvature grids, the input of grids made
// earlier, and the crest and area statistics. Names and tables come from curvature.h;
// this file asks the engine and the user.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>
#include <optional>

#include "engine/automation/application.h"
#include "features/curvature_run.h"
#include "features/featuresteps.h"
#include "features/frmCurvature.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/filtersize.h"
#include "shared/numtext.h"
#include "shared/scopeguard.h"
#include "shell/controls.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"
#include "surfer/plotgrid.h"

namespace orv {

namespace {

const char* kStage1 =
    "Smoothing\" (tab \"1a. Smooth and curvature\") or \"Input smoothed topo grid";

}  // namespace

void frmCurvature::ShowNewGrids() {
    File1->Refresh();
    File3->Refresh();
}

void frmCurvature::AttachIfNeeded() {
    if (!SurferApp || !SurferApp->Running()) SurferApp = AttachSurfer(false);
}

void frmCurvature::NeedGrids(const char* step, bool curvature) const {
    if (TopoGrid.empty())
        throw UserError(StepToRunFirst(
            kStage1, std::string(step) + " needs the smoothed topography grid they set."));
    if (curvature && CurvGrid.empty())
        throw UserError(
            StepToRunFirst("Curvature\" (tab \"1a. Smooth and curvature\"), \"Input smoothed "
                            "topo grid\" with \"Input curvature grid automat.\" or \"Input "
                            "curvature grid and plot",
                            std::string(step) + " needs the curvature grid they set."));
    // The grids are named when they are taken, not read: one that is not there is found
    // here, before the user is asked to digitise anything.
    if (!IsPlainFile(TopoGrid))
        throw UserError("The smoothed topography grid " + TopoGrid + " is not there, so " + step +
                        " cannot run. Nothing was written. Smooth the grid again (\"Smoothing\", "
                        "tab \"1a. Smooth and curvature\") or choose it with \"Input smoothed topo "
                        "grid\".");
    if (curvature && !IsPlainFile(CurvGrid))
        throw UserError("The curvature grid " + CurvGrid + " is not there, so " + step +
                        " cannot run. Nothing was written. Make it with \"Curvature\" (tab \"1a. "
                        "Smooth and curvature\"), or untick \"Input curvature grid automat.\" and "
                        "choose a curvature grid with \"Input curvature grid and plot\".");
}

void frmCurvature::ForgetSlice() {
    CrestRows.clear();
    CurvMin = CurvMax = 0;
    for (QLabel* l : {Label6, Label8, Label9})
        l->clear();
    Text8->clear();
}

// A contour map of the grid where the engine puts it, without its colour scale: under
// version 8 in a new plot document, or in the active one with a scale bar of 8 cycles of
// "Scale bar" and the grid's name under the map.
void frmCurvature::PlotContour(const std::string& grid, bool newDocument, bool scaleBarAndLabel) {
    PlotOptions o;
    o.type = 2;
    o.place = PlotPlace::AsPlaced;
    o.v6 = V6Plot::Contour;
    o.colourScale = false;
    o.newDocument = newDocument;
    o.scaleBar = scaleBarAndLabel;
    o.scaleBarLength = Val(Str(txtScaleBar->text()));
    o.scaleBarCycles = 8;
    o.label = scaleBarAndLabel;
    OnGrid("Plotting the contour map", grid, [&] { PlotGrid(*SurferApp, grid, 1, o); });
}

// ---- stage 1

void frmCurvature::Smooth() {
    BusyCursor busy;
    SurferApp = AttachSurfer(false);
    const std::string name = Str(Text1->text());
    if (name == "*.grd" || name.empty()) throw UserError("Choose grid filename", "Filename");
    const std::string dir = DirWithSep(Str(Label1->text()));
    GridBase = BaseLessExt4(name);
    GridStem = dir + GridBase;
    SourceGrid = dir + name;
    // The grids of the grid before are forgotten; the new topography grid is taken only
    // once it is made.
    TopoGrid.clear();
    CurvGrid.clear();
    ForgetSlice();
    const std::string passesText = Str(txtNoSmooth->text());
    const std::optional<double> passes = ParseWholeNumber(passesText);
    if (!passes || *passes < 0 || *passes != Int(*passes) || *passes > 1000)
        throw UserError("No. of times to smooth must be a whole number from 0 to 1000.");
    const int p = static_cast<int>(*passes);
    RequireNameText(passesText, "No. of times to smooth");
    // Whichever way the step ends, the lists show what it wrote.
    const ScopeExit lists([this] { ShowNewGrids(); });
    if (p == 0) {
        SmoothTag = "sm0";
        std::vector<std::string> written;
        {
            StepFeedback progress(stepStatus, "Smoothing");
            TopoGrid = RunCurvSmooth(SurferApp,
                                     {.sourceGrid = SourceGrid,
                                      .out = GridStem + "sm0.grd",
                                      .gaussian = false,
                                      .passes = 0,
                                      .size = 0,
                                      .weight = 0},
                                     progress)
                           .topoGrid;
            written = progress.Written();
        }
        stepStatus->Say(QStr(DoneLine(written)));
        return;
    }
    const std::string nText = Str(txtNoRow->text());
    const std::string wText = Str(txtWeight->text());
    const double n = Val(nText);
    const double w = Val(wText);
    if (!FilterSizeOdd(n)) throw UserError("No. row/col must be odd number.");
    if (n > kMaxFilterSize)
        throw UserError("\"No. row/col\" must be an odd number from 1 to " +
                        std::to_string(kMaxFilterSize) + "; it is \"" + nText + "\".");
    RequireNameText(nText, "No. row/col");
    RequireNameText(wText, "Weight");
    SmoothTag = CurvSmoothTag(optSmGauss->isChecked(), nText, wText, passesText);
    CurvSmoothResult r;
    std::vector<std::string> written;
    {
        StepFeedback progress(stepStatus, "Smoothing");
        r = RunCurvSmooth(SurferApp,
                          {.sourceGrid = SourceGrid,
                           .out = GridStem + SmoothTag + ".grd",
                           .gaussian = optSmGauss->isChecked(),
                           .passes = p,
                           .size = n,
                           .weight = w},
                          progress);
        written = progress.Written();
    }
    if (!r.kernel.empty()) KernelMatrix = r.kernel;
    TopoGrid = r.topoGrid;
    stepStatus->Say(QStr(DoneLine(written)));
}

// The largest directional curvature over the directions 0, d, ..., K d.
void frmCurvature::Curve() {
    BusyCursor busy;
    NeedGrids("\"Curvature\"", false);
    const AngleSteps steps = CurvatureDirections(Str(Text3->text()));
    AttachIfNeeded();
    // Two engine calls a direction: on a large grid this takes a while, so the window
    // shows each call's progress, keeps repainting and Esc stops it (the scratch folder
    // goes with it).
    const std::string result = GridStem + SmoothTag + "_curv" + FormatGeneral(steps.d) + ".grd";
    std::vector<std::string> written;
    {
        StepFeedback progress(stepStatus, "Curvature");
        RunCurvDirections(SurferApp, {.topoGrid = TopoGrid, .out = result, .steps = steps},
                          progress);
        written = progress.Written();
    }
    CurvGrid = result;
    ForgetSlice();
    ShowNewGrids();
    PlotContour(CurvGrid, false, true);
    stepStatus->Say(QStr(DoneLine(written)));
}

void frmCurvature::CurveOVAngle() {
    BusyCursor busy;
    NeedGrids("\"Curvature\" (Occlusal angle)", false);
    const auto pts =
        GetDigitisedPoints("Use 'Digitise' to define occlusal vector with two points.", "digit.dat",
                           Str(Label1->text()), GridStem + "OV.dat", 2, TopoGrid);
    if (!pts) return;
    const OccAngle a = OcclusalAngle((*pts)[0].x, (*pts)[0].y, (*pts)[1].x, (*pts)[1].y);
    AttachIfNeeded();
    const std::string out = GridStem + "curvOV" + a.text + ".grd";
    std::vector<std::string> written;
    {
        // The curvature reports here, and a stop says so here.
        StepFeedback progress(stepStatus, "Curvature (occlusal angle)");
        progress.Wrote(GridStem + "OV.dat");  // the prompt's copy of the two points
        RunOcclusalAngleCurvature(SurferApp, {.topoGrid = TopoGrid, .out = out, .degrees = a.theta},
                                  progress);
        written = progress.Written();
    }
    CurvGrid = out;
    ForgetSlice();
    ShowNewGrids();
    PlotContour(CurvGrid, true, false);
    Label12->setText(QStr(a.text) + QString::fromUtf8("\u00b0"));
    stepStatus->Say(QStr(DoneLine(written)));
}

void frmCurvature::Input_Top() {
    BusyCursor busy;
    Label1->setText(Label3->text());
    const std::string name = Str(Text7->text());
    if (name == "*.grd" || name.empty()) throw UserError("Please choose grid filename");
    const std::string dir = DirWithSep(Str(Label3->text()));
    GridBase = BaseLessExt4(name);
    GridStem = dir + GridBase;
    TopoGrid = dir + name;
    // A curvature grid taken before belongs to another topography grid.
    CurvGrid.clear();
    ForgetSlice();
    // The chosen grid's name carries its smoothing already; a tag left from smoothing
    // another grid must not enter the names of this one's curvature grids.
    SmoothTag.clear();
    if (!chkInputCurvGrid->isChecked()) return;
    const std::string tag = Str(txtInputCurvText->text());
    RequireNameText(tag, "Input curvature grid automat.");
    SurferApp = AttachSurfer(false);
    CurvGrid = GridStem + tag + ".grd";
    if (Check1->isChecked()) PlotContour(CurvGrid, true, false);
    SSTab2->setCurrentIndex(2);
    lblCurrentGridS->setText(QStr(GridBase));
    lblCurrentGridA->setText(QStr(GridBase));
    if (chkAltValuesS->isChecked()) txtCrestLength->setText(txtAltS1->text());
    if (chkAltValues->isChecked()) Text5->setText(txtAlt1->text());
}

void frmCurvature::Input_Curv() {
    BusyCursor busy;
    const std::string name = Str(Text7->text());
    if (name == "*.grd" || name.empty()) throw UserError("Please choose grid filename");
    SurferApp = AttachSurfer(false);
    CurvGrid = DirWithSep(Str(Label3->text())) + name;
    ForgetSlice();
    if (Check1->isChecked()) PlotContour(CurvGrid, true, false);
}

// ---- stage 2: crest

std::string frmCurvature::CrestTag() const {
    const std::string length = Str(txtCrestLength->text());
    RequireNameText(length, "Approximate crest length");
    return GridStem + (chkCID->isChecked() ? CrestCode : std::string()) + length;
}

void frmCurvature::Slice_Grids() {
    BusyCursor busy;
    // With "Alternate between two values:" ticked a click measures the crest length in the
    // box and, when that is the first value, the second one too.
    std::vector<std::string> written;
    for (bool again = true; again;) {
        if (!SliceCrest(written)) break;
        again = false;
        if (chkAltValuesS->isChecked()) {
            const Alternation a = Alternate(Str(txtCrestLength->text()), Str(txtAltS1->text()),
                                            Str(txtAltS2->text()));
            txtCrestLength->setText(QStr(a.text));
            again = a.again;
        }
    }
    if (!written.empty()) stepStatus->Say(QStr(DoneLine(written)));
    Command5->setFocus();
}

bool frmCurvature::SliceCrest(std::vector<std::string>& written) {
    if (chkCID->isChecked() && (CrestCode.empty() || Combo1->currentText().isEmpty()))
        throw UserError("Choose crest name", "Crest name");
    NeedGrids("\"Slice and analyse grids\"", true);
    const std::string tag = CrestTag();
    const auto pts = GetDigitisedPoints("Use 'Digitise' to define slice profile.", "digit.dat",
                                        Str(Label1->text()), tag + ".dat", 2, TopoGrid);
    if (!pts) return false;
    AttachIfNeeded();
    CrestSliceResult r;
    {
        // The slices show their progress here, and a stop says here what the click wrote.
        StepFeedback progress(stepStatus, "Slice and analyse grids");
        progress.Wrote(written);
        progress.Wrote(tag + ".dat");  // the prompt's copy of the crest
        r = RunCrestSlice(SurferApp,
                          {.topoGrid = TopoGrid, .curvGrid = CurvGrid, .tag = tag, .points = *pts},
                          progress);
        written = progress.Written();
    }
    CrestRows = std::move(r.rows);
    CurvMin = r.extent.min;
    CurvMax = r.extent.max;
    Label6->setText(QStr(FormatGeneral(CurvMin)));
    Label8->setText(QStr(FormatGeneral(CurvMax)));

    const std::optional<double> step = ParseWholeNumber(Str(Text6->text()));
    if (!step || !(*step > 0)) throw UserError("Error - Enter all values", "Values");
    const ThresholdRange t = CurvThresholds(CurvMin, CurvMax, *step);
    Text10->setText(QString::number(t.N));
    Text8->setText(QStr(FormatGeneral(t.maxR)));
    Label9->setText(QStr(FormatGeneral(t.lowest)));

    if (chkCalcSliceAuto->isChecked()) CrestTableStep(written);
    return true;
}

void frmCurvature::Calculate() {
    BusyCursor busy;
    std::vector<std::string> written;
    CrestTableStep(written);
    stepStatus->Say(QStr(DoneLine(written)));
}

void frmCurvature::CrestTableStep(std::vector<std::string>& written) {
    const std::string tag = CrestTag();
    // Before the boxes: a new grid empties the range, and the step to run is what the
    // user needs to hear, not that a box is empty.
    if (CrestRows.empty())
        throw UserError(StepToRunFirst(
            "Slice and analyse grids",
            GridBase.empty()
                ? std::string("\"Calculate\" works on the rows of the last slice.")
                : "\"Calculate\" works on the rows of a slice of the grids now chosen (" +
                      GridBase + "), and none has been made on them yet."));
    StepFeedback progress(stepStatus, "Calculate");
    progress.Wrote(written);
    RunCrestCurvature({.rows = CrestRows,
                       .extent = {CurvMin, CurvMax},
                       .top = ParseWholeNumber(Str(Text8->text())),
                       .count = ParseWholeNumber(Str(Text10->text())),
                       .step = ParseWholeNumber(Str(Text6->text())),
                       .table = tag + "_curvslresults.csv"},
                      progress);
    written = progress.Written();
}

void frmCurvature::Next_Crest() {
    Label6->clear();
    Label8->clear();
    Label9->clear();
    Text8->clear();
    Label14->clear();
    CrestCode.clear();
}

// ---- change handlers

void frmCurvature::UpdateLowest(bool needTop, bool needStep, bool needCount) {
    const std::string t8 = Str(Text8->text()), t6 = Str(Text6->text()), t10 = Str(Text10->text());
    if ((needTop && t8.empty()) || (needStep && t6.empty()) || (needCount && t10.empty())) return;
    const auto top = ParseWholeNumber(t8), step = ParseWholeNumber(t6),
               count = ParseWholeNumber(t10);
    // While a number is being typed ("-", "0."), nothing is shown for it.
    if (!top || !step || !count) return;
    Label9->setText(QStr(FormatGeneral(*top - *step * (*count - 1))));
}

void frmCurvature::Text10_Change() {
    UpdateLowest(true, false, true);
}

void frmCurvature::Text6_Change() {
    const auto top = ParseWholeNumber(Str(Text8->text()));
    const auto step = ParseWholeNumber(Str(Text6->text()));
    if ((top && *top == 0) || (step && *step == 0)) return;
    UpdateLowest(true, true, false);
}

void frmCurvature::Text8_Change() {
    const auto top = ParseWholeNumber(Str(Text8->text()));
    if (top && *top == 0) return;
    UpdateLowest(true, false, false);
}

void frmCurvature::Text5_Change() {
    const std::string t = Str(Text5->text());
    if (t.empty()) return;
    const double L = Val(t);
    Label25->setText(QStr(StrForm(L * L)));
}

// ---- stage 2: area

void frmCurvature::Digitise_Area() {
    BusyCursor busy;
    // With "Alternate between two values:" ticked a click measures the square in the box
    // and, when that is the first value, the second one too.
    std::vector<std::string> written;
    for (bool again = true; again;) {
        if (!MeasureArea(written)) break;
        again = false;
        if (chkAltValues->isChecked()) {
            const Alternation a =
                Alternate(Str(Text5->text()), Str(txtAlt1->text()), Str(txtAlt2->text()));
            Text5->setText(QStr(a.text));
            again = a.again;
        }
    }
    if (!written.empty()) stepStatus->Say(QStr(DoneLine(written)));
}

bool frmCurvature::MeasureArea(std::vector<std::string>& written) {
    NeedGrids("\"Digitise area\"", true);
    const std::string folder = Str(Label1->text());
    AreaCurvOptions o{.topoGrid = TopoGrid, .curvGrid = CurvGrid};
    o.square = optAreaSquare->isChecked();
    if (o.square) {
        const std::string sideText = Str(Text5->text());
        RequireNameText(sideText, "Length of square");
        o.unitFactor = optUnitsUM->isChecked() ? 1 : 0.001;
        o.side = Val(sideText);
        Label25->setText(QStr(StrForm(o.side * o.side)));
        if (!(o.side > 0)) throw UserError("The length of the square must be above 0.");
        // The side an alternation takes next is checked too, before anything is asked.
        o.sides = {sideText};
        if (chkAltValues->isChecked()) {
            const Alternation a = Alternate(sideText, Str(txtAlt1->text()), Str(txtAlt2->text()));
            if (a.again) o.sides.push_back(a.text);
        }
        o.unitName = optUnitsUM->isChecked() ? "\u00b5m" : "mm";
        if (SpacingGrid == CurvGrid) o.spacing = CurvGridSpacing{SpacingX, SpacingY};
        o.tag = GridStem + "_cac" + sideText;
        const std::string tag = o.tag;
        o.digitise = [this, folder, tag, sideText](RunFeedback& feedback) {
            if (!chkUsePrevDig->isChecked()) {
                if (!GetDigitisedPoints("Use 'Digitise' to define bottom left corner of cusp area.",
                                        "digit.dat", folder, tag + ".dat", 1, CurvGrid))
                    return false;
                feedback.Wrote(tag + ".dat");
            } else if (!IsPlainFile(tag + ".dat")) {
                throw UserError(
                    StepToRunFirst("Digitise area",
                                   "with \"Use previously digitised point\" not ticked; no "
                                   "corner was digitised for the square of " +
                                       sideText + " (" + tag + ".dat)."));
            }
            return true;
        };
    } else {
        const std::string text = Str(Text4->text());
        RequireNameText(text, "Number or text to distinguish area");
        o.tag = GridStem + "_ciac-" + text;
        o.digitFile = DirWithSep(folder) + "digit.dat";
        o.blankedTopo = GridStem + "_tiac-" + text + "out.grd";
        o.volumeReport = DirWithSep(folder) + "volume.dat";
        const std::string tag = o.tag;
        o.digitise = [this, folder, tag](RunFeedback&) {
            return DigitisePromptAndCopy("Use 'Digitise' to define irregular area.", "digit.dat",
                                         folder, tag + ".dat", CurvGrid);
        };
    }
    AttachIfNeeded();
    std::optional<AreaCurvResult> r;
    {
        // The engine members report here, and a stop says here what the click left.
        StepFeedback progress(stepStatus, "Area curvature");
        progress.Wrote(written);
        r = RunAreaCurvature(SurferApp, o, progress);
        written = progress.Written();
    }
    if (o.square && !o.spacing && r && r->spacing) {
        SpacingGrid = CurvGrid;
        SpacingX = r->spacing->dx;
        SpacingY = r->spacing->dy;
    }
    return r.has_value();
}

}  // namespace orv
