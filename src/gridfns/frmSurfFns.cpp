/*
 * Builds the grid functions window: the file picker, the batch file list, the operation frames and
 * the plot settings, and then wires the buttons to their handlers. Every batch button goes through
 * RunBatch. It attaches the engine, may add the chosen file, checks the options, and then calls a
 * per-file work function inside a BatchRun, which Stage and Feedback reach through run_. The plot
 * controls are copied into plot_ on every change, so PlotSurfer always uses the current settings.
 * Grids that fail are set aside and reported after the loop, and the list is cleared according to
 * the returned Next and the checkbox.
 */
#include "gridfns/frmSurfFns.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/automation/application.h"
#include "gridfns/gridops.h"
#include "platform/core/busy.h"
#include "platform/core/msgbox.h"
#include "platform/progressbar.h"
#include "shared/numtext.h"
#include "shared/scopeguard.h"
#include "shared/scratch.h"
#include "shared/setaside.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "surfer/connection.h"
#include "surfer/digitise.h"
#include "surfer/plotlayout.h"

namespace orv {

namespace {
// The combo's item texts; cmbFileType_Click compares the current text against these to choose the
// picker's pattern.
const char* const kTypeGrd = "Surfer grid file (*.grd)";
const char* const kTypeTxt = "Hawk text file (*.txt)";
const char* const kTypeAll = "Show all files (*.*)";

// Formats the entered deletion count for the refusal message in cmdBlank_Click.
std::string Num(double v) {
    return FormatGeneral(v);
}

}  // namespace

// Without a caller's settings, plot_ binds to the window's own ownPlot_.
frmSurfFns::frmSurfFns(QWidget* parent) : frmSurfFns(nullptr, parent) {}

frmSurfFns::frmSurfFns(PlotSettings& plot, QWidget* parent) : frmSurfFns(&plot, parent) {}

// plot_ is a reference fixed here: settings passed in are shared with the caller, and otherwise
// ownPlot_ is used for the window's whole life.
frmSurfFns::frmSurfFns(PlotSettings* plot, QWidget* parent)
    : QWidget(parent), plot_(plot ? *plot : ownPlot_) {
    setObjectName("frmSurfFns");
    setWindowTitle("Surfer Functions");
    // The Tab key follows the controls in the order they are made.
    BuildFileList();
    BuildBlankFrame();
    BuildExtractFrame();
    BuildSmoothFrame();
    BuildProcessFrame();
    BuildCompareFrame();
    BuildRegridFrame();
    BuildRezeroAndCalculate();
    BuildPlotOutput();
    // Arrange needs every frame built above, because it places them and sets the margins of the
    // layouts the Build functions gave them.
    Arrange();
    // ReadPlotOutput runs after Connect, so plot_ holds the controls' starting values before any
    // change or any plot.
    Connect();
    ReadPlotOutput();
    // The map counter starts at 0; RunBatch sets it for each file.
    plot_.mapIndex = 0;
}

// The banner, the file picker with its file types, and the list of chosen grids.
void frmSurfFns::BuildFileList() {
    lblBanner = MakeBanner(this, "lblBanner", "Automates several common Surfer functions.");
    lblInputName = MakeLabel(this, "lblInputName", "Input grid filename (*.grd)");
    PickerBehaviour b;
    b.refreshAfterDir = true;
    // The control names and the member pointers are given in the same order.
    picker = MakeFilePicker(this, {"Drive2", "Dir2", "File2", "Label2", "Text2", "DirC"},
                            {&Drive2, &Dir2, &File2, &Label2, &Text2, &DirC}, "*.grd", "*.grd", b);
    cmdRefreshDir = MakeButton(this, "cmdRefreshDir", "Ref");
    // The items are listed in the order kTypeGrd, kTypeTxt, kTypeAll; the handler matches them by
    // text, not by index.
    cmbFileType = MakeCombo(this, "cmbFileType", {kTypeGrd, kTypeTxt, kTypeAll});

    cmdAddFilename = MakeButton(this, "cmdAddFilename", "Add filename");
    cmdAddAllFilenames = MakeButton(this, "cmdAddAllFilenames", "Add all filenames");
    cmdClearFilenames = MakeButton(this, "cmdClearFilenames", "Clear filenames");
    // Shows the list's count; ShowFileCount rewrites it after each change.
    txtNoFiles = MakeLabel(this, "txtNoFiles", "0");
    // Ticked at the start: a run that reaches its end clears the list unless this is unticked or
    // the operation clears it anyway.
    chkClearFilenames = MakeCheck(this, "chkClearFilenames", "Clear filenames after fn", true);
    // Read by PrepareSurfer at the start of each batch run.
    chkStartSurfer = MakeCheck(this, "chkStartSurfer", "Start new Surfer (v8)", false);
}

// "Digitise and blank area".
void frmSurfFns::BuildBlankFrame() {
    fraBlank = MakeFrame(this, "fraBlank", "Digitise and blank area");
    optBlankOutside = MakeOption(fraBlank, "optBlankOutside", "Outside", true);
    optBlankInside = MakeOption(fraBlank, "optBlankInside", "Inside", false);
    optBlankMultiInside =
        MakeOption(fraBlank, "optBlankMultiInside", "Multiple inside (bubbles)", false);
    optBlankMultiTeeth = MakeOption(fraBlank, "optBlankMultiTeeth", "Multiple teeth", false);
    // Only one blank mode can be ticked; Outside is ticked at the start and is the mode
    // cmdBlank_Click keeps when none of the other three is ticked.
    grpBlankMode = MakeOptionGroup(
        this, {optBlankOutside, optBlankInside, optBlankMultiInside, optBlankMultiTeeth});
    chkMultiBlankRegrid = MakeCheck(fraBlank, "chkMultiBlankRegrid", "Regrid and blank", false);
    // When ticked, cmdBlank_Click skips the digitising prompt for every file.
    chkBlankUseBlnFile = MakeCheck(fraBlank, "chkBlankUseBlnFile", "Use existing bln file", false);
    lblBlankDelChar = MakeLabel(fraBlank, "lblBlankDelChar",
                                "Del. no. char. from grd fname (same fname=0, del. 'b150'=4)");
    lblBlankDelChar->setWordWrap(true);
    // Starts at 4, the label's example of deleting 'b150'; cmdBlank_Click reads it as d.
    txtBlankDelChar = MakeText(fraBlank, "txtBlankDelChar", "4");
    fraTeeth = MakeFrame(fraBlank, "fraTeeth", "Teeth");
    auto* teeth = new QGridLayout(fraTeeth);
    for (int k = 0; k < kTeethBoxes; ++k) {
        // The boxes are named chkTeeth(0) .. chkTeeth(11).
        const std::string name = "chkTeeth(" + std::to_string(k) + ")";
        // Boxes 8 to 10, the codes m1 to m3, start ticked.
        chkTeeth[static_cast<std::size_t>(k)] =
            MakeCheck(fraTeeth, name.c_str(), ToothCaption(k), k >= 8 && k <= 10);
        // Four boxes to a row: box 5 goes to row 1, column 1.
        teeth->addWidget(chkTeeth[static_cast<std::size_t>(k)], k / 4, k % 4);
    }
    cmdBlank = MakeButton(fraBlank, "cmdBlank", "Blank");
    auto* bl = new QGridLayout(fraBlank);
    bl->addWidget(optBlankOutside, 0, 0);
    bl->addWidget(optBlankInside, 0, 1);
    bl->addWidget(optBlankMultiInside, 1, 0);
    bl->addWidget(optBlankMultiTeeth, 1, 1);
    bl->addWidget(chkMultiBlankRegrid, 2, 0);
    bl->addWidget(chkBlankUseBlnFile, 2, 1);
    bl->addWidget(lblBlankDelChar, 3, 0);
    bl->addWidget(txtBlankDelChar, 3, 1);
    bl->addWidget(fraTeeth, 4, 0, 1, 2);
    bl->addWidget(cmdBlank, 5, 1);
    // The empty row below the button takes the spare height, so the controls stay at the top of
    // the frame.
    bl->setRowStretch(6, 1);
}

// "Extract smaller grid" and "Fix resolution".
void frmSurfFns::BuildExtractFrame() {
    fraExtract = MakeFrame(this, "fraExtract", "Extract smaller grid");
    chkRedArea = MakeCheck(fraExtract, "chkRedArea", "Reduce grid area", false);
    optRedAreaMax = MakeOption(fraExtract, "optRedAreaMax", "Max unblanked area", true);
    optRedAreaDig = MakeOption(fraExtract, "optRedAreaDig", "Digitise area", false);
    MakeOptionGroup(this, {optRedAreaMax, optRedAreaDig});
    chkRedRow = MakeCheck(fraExtract, "chkRedRow", "Reduce no. row/col", false);
    optRedRowFactor = MakeOption(fraExtract, "optRedRowFactor", "Factor", true);
    txtRedRowFactor = MakeText(fraExtract, "txtRedRowFactor", "2");
    optRedRowMax = MakeOption(fraExtract, "optRedRowMax", "Max no.", false);
    txtRedRowMax = MakeText(fraExtract, "txtRedRowMax", "100");
    MakeOptionGroup(this, {optRedRowFactor, optRedRowMax});
    cmdExtract = MakeButton(fraExtract, "cmdExtract", "Extract");
    {
        auto* g = new QGridLayout(fraExtract);
        g->addWidget(chkRedArea, 0, 0, 1, 2);
        g->addWidget(optRedAreaMax, 1, 0);
        g->addWidget(optRedAreaDig, 1, 1);
        g->addWidget(chkRedRow, 2, 0, 1, 2);
        g->addWidget(optRedRowFactor, 3, 0);
        g->addWidget(txtRedRowFactor, 3, 1);
        g->addWidget(optRedRowMax, 4, 0);
        g->addWidget(txtRedRowMax, 4, 1);
        g->addWidget(cmdExtract, 5, 1);
    }
    // Made on the window, not in the frame; Arrange puts it in the small column under Plot output.
    cmdFixResolution = MakeButton(this, "cmdFixResolution", "Fix resolution");
}

// "Smooth grid".
void frmSurfFns::BuildSmoothFrame() {
    fraSmooth = MakeFrame(this, "fraSmooth", "Smooth grid");
    optPDFilter = MakeOption(fraSmooth, "optPDFilter", "Pre-defined filters (v8 only)", true);
    cmbPDFilter = MakeCombo(fraSmooth, "cmbPDFilter");
    for (const auto& f : PredefinedFilters())
        cmbPDFilter->addItem(f.item, f.number);
    // No filter shows until Form_Load selects 'Moving average (nxn)'.
    cmbPDFilter->setCurrentIndex(-1);
    optDefFilter = MakeOption(fraSmooth, "optDefFilter", "Define filter", false);
    MakeOptionGroup(this, {optPDFilter, optDefFilter});
    txtFilterSize = MakeText(fraSmooth, "txtFilterSize", "3");
    txtWeight = MakeText(fraSmooth, "txtWeight", "3");
    txtCWeight = MakeText(fraSmooth, "txtCWeight", "3");
    txtNoTimes = MakeText(fraSmooth, "txtNoTimes", "1");
    chkCurvature = MakeCheck(fraSmooth, "chkCurvature", "Curvature", false);
    cmdSmooth = MakeButton(fraSmooth, "cmdSmooth", "Smooth");
    {
        auto* g = new QGridLayout(fraSmooth);
        g->addWidget(optPDFilter, 0, 0, 1, 2);
        g->addWidget(cmbPDFilter, 1, 0, 1, 2);
        g->addWidget(optDefFilter, 2, 0, 1, 2);
        g->addWidget(new QLabel("Filter size (n)"), 3, 0);
        g->addWidget(txtFilterSize, 3, 1);
        g->addWidget(new QLabel("Weight/power"), 4, 0);
        g->addWidget(txtWeight, 4, 1);
        g->addWidget(new QLabel("Central weight"), 5, 0);
        g->addWidget(txtCWeight, 5, 1);
        g->addWidget(new QLabel("No. times"), 6, 0);
        g->addWidget(txtNoTimes, 6, 1);
        g->addWidget(chkCurvature, 7, 0);
        g->addWidget(cmdSmooth, 7, 1);
    }
}

// "Process grid".
void frmSurfFns::BuildProcessFrame() {
    fraProcess = MakeFrame(this, "fraProcess", "Process grid");
    optMirror = MakeOption(fraProcess, "optMirror", "Mirror", true);
    optMirrorX = MakeOption(fraProcess, "optMirrorX", "X", true);
    optMirrorY = MakeOption(fraProcess, "optMirrorY", "Y", false);
    optMirrorZ = MakeOption(fraProcess, "optMirrorZ", "Z", false);
    // The axis options form their own group, so an axis stays chosen while another kind of process
    // is picked.
    MakeOptionGroup(this, {optMirrorX, optMirrorY, optMirrorZ});
    optRotate = MakeOption(fraProcess, "optRotate", "Rotate CW", false);
    optRotate90 = MakeOption(fraProcess, "optRotate90", "90°", true);
    optRotate180 = MakeOption(fraProcess, "optRotate180", "180°", false);
    optRotate270 = MakeOption(fraProcess, "optRotate270", "270°", false);
    MakeOptionGroup(this, {optRotate90, optRotate180, optRotate270});
    optTerrain = MakeOption(fraProcess, "optTerrain", "Terrain", false);
    cmbProcess = MakeCombo(fraProcess, "cmbProcess", {"Terrain slope", "Terrain aspect"});
    txtTAMinSlope = MakeText(fraProcess, "txtTAMinSlope", "10");
    optInverse = MakeOption(fraProcess, "optInverse", "Inverse", false);
    optMouldRotate = MakeOption(fraProcess, "optMouldRotate", "Mould rotation", false);
    // The five process kinds form one group, apart from the axis and angle groups.
    MakeOptionGroup(this, {optMirror, optRotate, optTerrain, optInverse, optMouldRotate});
    cmdProcess = MakeButton(fraProcess, "cmdProcess", "Process");
    {
        auto* g = new QGridLayout(fraProcess);
        g->addWidget(optMirror, 0, 0);
        g->addWidget(optMirrorX, 0, 1);
        g->addWidget(optMirrorY, 0, 2);
        g->addWidget(optMirrorZ, 0, 3);
        g->addWidget(optRotate, 1, 0);
        g->addWidget(optRotate90, 1, 1);
        g->addWidget(optRotate180, 1, 2);
        g->addWidget(optRotate270, 1, 3);
        g->addWidget(optTerrain, 2, 0);
        g->addWidget(cmbProcess, 2, 1, 1, 3);
        g->addWidget(new QLabel("Terrain aspect min slope"), 3, 0, 1, 3);
        g->addWidget(txtTAMinSlope, 3, 3);
        g->addWidget(optInverse, 4, 0);
        g->addWidget(optMouldRotate, 4, 1, 1, 2);
        g->addWidget(cmdProcess, 5, 3);
    }
}

// "Compare two grids".
void frmSurfFns::BuildCompareFrame() {
    fraCompare = MakeFrame(this, "fraCompare", "Compare two grids");
    optCompareMax = MakeOption(fraCompare, "optCompareMax", "Maximum", true);
    optCompareMin = MakeOption(fraCompare, "optCompareMin", "Minimum", false);
    MakeOptionGroup(this, {optCompareMax, optCompareMin});
    // The starting text added to the output name of the compared grids.
    txtCompGridOutGridText = MakeText(fraCompare, "txtCompGridOutGridText", "_top+plane");
    cmdCompareGrids = MakeButton(fraCompare, "cmdCompareGrids", "Compare");
    {
        auto* g = new QGridLayout(fraCompare);
        auto* note = new QLabel(
            "Compares each grid with the next grid added, e.g. a topographic grid with a plane "
            "grid.");
        note->setWordWrap(true);
        g->addWidget(note, 0, 0, 1, 2);
        g->addWidget(optCompareMax, 1, 0);
        g->addWidget(optCompareMin, 1, 1);
        g->addWidget(new QLabel("Add to output filename"), 2, 0);
        g->addWidget(txtCompGridOutGridText, 2, 1);
        g->addWidget(cmdCompareGrids, 3, 1);
    }
}

// "Regrid at exact resolution".
void frmSurfFns::BuildRegridFrame() {
    fraRegrid = MakeFrame(this, "fraRegrid", "Regrid at exact resolution");
    txtExactNoRC = MakeText(fraRegrid, "txtExactNoRC", "150");
    optExactNoRC = MakeOption(fraRegrid, "optExactNoRC", "rows/cols", true);
    optExactNoR = MakeOption(fraRegrid, "optExactNoR", "rows (Y)", false);
    optExactNoC = MakeOption(fraRegrid, "optExactNoC", "cols (X)", false);
    MakeOptionGroup(this, {optExactNoRC, optExactNoR, optExactNoC});
    optRegridGrd = MakeOption(fraRegrid, "optRegridGrd", "Use grid files", true);
    optRegridTxt = MakeOption(fraRegrid, "optRegridTxt", "Use txt files", false);
    MakeOptionGroup(this, {optRegridGrd, optRegridTxt});
    // Starts at 1 for regridding, unlike the blank frame's 4.
    txtRegridDelChar = MakeText(fraRegrid, "txtRegridDelChar", "1");
    chkRegridIndivTeeth =
        MakeCheck(fraRegrid, "chkRegridIndivTeeth", "Indiv. teeth (multi teeth blanked)", false);
    cmdRegridExactResol = MakeButton(fraRegrid, "cmdRegridExactResol", "Regrid");
    {
        auto* g = new QGridLayout(fraRegrid);
        g->addWidget(new QLabel("Exact no.:"), 0, 0);
        g->addWidget(txtExactNoRC, 0, 1);
        g->addWidget(optExactNoRC, 1, 0);
        g->addWidget(optExactNoR, 1, 1);
        g->addWidget(optExactNoC, 1, 2);
        g->addWidget(optRegridGrd, 2, 0);
        g->addWidget(optRegridTxt, 2, 1);
        g->addWidget(new QLabel("Del from grd fname"), 3, 0);
        g->addWidget(txtRegridDelChar, 3, 1);
        g->addWidget(chkRegridIndivTeeth, 4, 0, 1, 3);
        g->addWidget(cmdRegridExactResol, 5, 2);
    }
}

// "Rezero grid" and "Calculate".
void frmSurfFns::BuildRezeroAndCalculate() {
    fraRezero = MakeFrame(this, "fraRezero", "Rezero grid");
    cmdReZero = MakeButton(fraRezero, "cmdReZero", "Rezero");
    (new QVBoxLayout(fraRezero))->addWidget(cmdReZero);
    fraCalculate = MakeFrame(this, "fraCalculate", "Calculate");
    cmdSAVol = MakeButton(fraCalculate, "cmdSAVol", "SA and Vol");
    (new QVBoxLayout(fraCalculate))->addWidget(cmdSAVol);
}

// "Plot output": the map type, label, axes, tiles, view, lighting, projection and
// scale bar, the presets and "Plot grid".
void frmSurfFns::BuildPlotOutput() {
    fraPlotOutput = MakeFrame(this, "fraPlotOutput", "Plot output");
    chkPlotSurfer = MakeCheck(fraPlotOutput, "chkPlotSurfer", "Plot in Surfer", true);
    optRelief = MakeOption(fraPlotOutput, "optRelief", "Relief", true);
    optContour = MakeOption(fraPlotOutput, "optContour", "Contour", false);
    optImage = MakeOption(fraPlotOutput, "optImage", "Image", false);
    opt3DSurface = MakeOption(fraPlotOutput, "opt3DSurface", "3D surface", false);
    grpPlotType = MakeOptionGroup(this, {optRelief, optContour, optImage, opt3DSurface});
    chkLabelSurfer = MakeCheck(fraPlotOutput, "chkLabelSurfer", "Label", true);
    chkShowAxes = MakeCheck(fraPlotOutput, "chkShowAxes", "Show axes", true);
    txtNoInPlotRow = MakeText(fraPlotOutput, "txtNoInPlotRow", "6");
    txtPlotSpacX = MakeText(fraPlotOutput, "txtPlotSpacX", "18");
    txtPlotSpacY = MakeText(fraPlotOutput, "txtPlotSpacY", "18");
    fraView = MakeFrame(fraPlotOutput, "fraView", "View");
    txtRot = MakeText(fraView, "txtRot", "45");
    txtTilt = MakeText(fraView, "txtTilt", "30");
    fraLighting = MakeFrame(fraPlotOutput, "fraLighting", "Lighting");
    txtAzimuth = MakeText(fraLighting, "txtAzimuth", "135");
    txtZenith = MakeText(fraLighting, "txtZenith", "45");
    fraProjection = MakeFrame(fraPlotOutput, "fraProjection", "Projection");
    optProjP = MakeOption(fraProjection, "optProjP", "Pers", true);
    optProjO = MakeOption(fraProjection, "optProjO", "Orth", false);
    grpProjection = MakeOptionGroup(this, {optProjP, optProjO});
    fraScaleBar = MakeFrame(fraPlotOutput, "fraScaleBar", "Scale bar");
    chkScaleBar = MakeCheck(fraScaleBar, "chkScaleBar", "Length", false);
    txtScaleBar = MakeText(fraScaleBar, "txtScaleBar", "0.05");
    txtScaleBarCycles = MakeText(fraScaleBar, "txtScaleBarCycles", "5");
    cmdPresetD = MakeButton(fraPlotOutput, "cmdPresetD", "Default");
    cmdPresetA = MakeButton(fraPlotOutput, "cmdPresetA", "Above");
    cmdPlotGrid = MakeButton(fraPlotOutput, "cmdPlotGrid", "Plot grid");

    // Two captioned fields in a frame, one above the other; used for the view and lighting pairs.
    auto pair = [](QGroupBox* frame, const char* c1, QWidget* w1, const char* c2, QWidget* w2) {
        auto* g = new QGridLayout(frame);
        g->addWidget(new QLabel(c1), 0, 0);
        g->addWidget(w1, 0, 1);
        g->addWidget(new QLabel(c2), 1, 0);
        g->addWidget(w2, 1, 1);
    };
    pair(fraView, "Rotation", txtRot, "Tilt", txtTilt);
    pair(fraLighting, "Azimuth", txtAzimuth, "Zenith", txtZenith);
    auto* pj = new QVBoxLayout(fraProjection);
    pj->addWidget(optProjP);
    pj->addWidget(optProjO);
    // Wide enough for a value such as 0.000, plus 16 pixels.
    txtScaleBar->setMinimumWidth(txtScaleBar->fontMetrics().horizontalAdvance("0.000") + 16);
    auto* sb = new QGridLayout(fraScaleBar);
    sb->addWidget(chkScaleBar, 0, 0);
    sb->addWidget(txtScaleBar, 0, 1);
    sb->addWidget(new QLabel("Cycles"), 1, 0);
    sb->addWidget(txtScaleBarCycles, 1, 1);

    auto* po = new QGridLayout(fraPlotOutput);
    // r moves on only after the right-hand item of each row, so the paired controls share a row.
    int r = 0;
    po->addWidget(chkPlotSurfer, r++, 0, 1, 2);
    po->addWidget(optRelief, r, 0);
    po->addWidget(optContour, r++, 1);
    po->addWidget(optImage, r, 0);
    po->addWidget(opt3DSurface, r++, 1);
    po->addWidget(chkLabelSurfer, r, 0);
    po->addWidget(chkShowAxes, r++, 1);
    po->addWidget(new QLabel("No. in row"), r, 0);
    po->addWidget(txtNoInPlotRow, r++, 1);
    po->addWidget(new QLabel("Spacing X"), r, 0);
    po->addWidget(txtPlotSpacX, r++, 1);
    po->addWidget(new QLabel("Spacing Y"), r, 0);
    po->addWidget(txtPlotSpacY, r++, 1);
    po->addWidget(fraView, r, 0);
    po->addWidget(fraLighting, r++, 1);
    po->addWidget(fraProjection, r, 0);
    po->addWidget(fraScaleBar, r++, 1);
    // The caption spans both columns above the two preset buttons.
    po->addWidget(new QLabel("Preset views"), r++, 0, 1, 2);
    po->addWidget(cmdPresetD, r, 0);
    po->addWidget(cmdPresetA, r++, 1);
    po->addWidget(cmdPlotGrid, r++, 1);
}

// "Exit", the progress and status line, and where every part stands in the window.
void frmSurfFns::Arrange() {
    cmdExit = MakeButton(this, "cmdExit", "Exit");
    stepStatus = new StepStatus(this);

    // File selection on the left; the list and the operations on the right.
    auto* pick = picker->MakeLayout(lblInputName);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdRefreshDir);
    // The combo takes the spare width beside the Ref button.
    buttons->addWidget(cmbFileType, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(pick, 1);
    left->addLayout(buttons);
    auto* list = new QGridLayout;
    int r = 0;
    list->addWidget(cmdAddFilename, r++, 0, 1, 2);
    list->addWidget(cmdAddAllFilenames, r++, 0, 1, 2);
    list->addWidget(cmdClearFilenames, r++, 0, 1, 2);
    list->addWidget(new QLabel("No. files"), r, 0);
    list->addWidget(txtNoFiles, r++, 1);
    list->addWidget(chkClearFilenames, r++, 0, 1, 2);
    list->addWidget(chkStartSurfer, r++, 0, 1, 2);
    left->addLayout(list);

    // The frames keep close margins and rows, so that the window fits a laptop screen.
    for (QGroupBox* f : {fraBlank, fraTeeth, fraExtract, fraSmooth, fraProcess, fraCompare,
                         fraRegrid, fraRezero, fraCalculate, fraPlotOutput, fraView, fraLighting,
                         fraProjection, fraScaleBar}) {
        f->layout()->setContentsMargins(6, 2, 6, 4);
        f->layout()->setSpacing(2);
    }
    auto* right = new QVBoxLayout;
    auto* ops = new QGridLayout;
    ops->setVerticalSpacing(4);
    ops->addWidget(fraBlank, 0, 0);
    ops->addWidget(fraExtract, 0, 1);
    // Plot output spans the first two rows of the third column.
    ops->addWidget(fraPlotOutput, 0, 2, 2, 1);
    ops->addWidget(fraSmooth, 1, 0);
    ops->addWidget(fraProcess, 1, 1);
    ops->addWidget(fraCompare, 2, 0);
    ops->addWidget(fraRegrid, 2, 1);
    auto* small = new QVBoxLayout;
    small->addWidget(cmdFixResolution);
    small->addWidget(fraRezero);
    small->addWidget(fraCalculate);
    small->addStretch();
    // The small column sits under Plot output, in the third row.
    ops->addLayout(small, 2, 2);
    right->addLayout(ops);
    right->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(stepStatus, 1);
    // Exit keeps its size at the bottom right; the status line takes the rest of the width.
    bottom->addWidget(cmdExit, 0, Qt::AlignRight | Qt::AlignBottom);
    right->addLayout(bottom);

    // The banner goes above both columns.
    LayOutBannerOverColumns(this, lblBanner, left, right);
}

// The handlers, and the plot choices following "Plot output".
void frmSurfFns::Connect() {
    OnEvent(cmbFileType, &QComboBox::currentIndexChanged, this, "File type",
            [this] { cmbFileType_Click(); });
    OnEvent(cmdRefreshDir, &QPushButton::clicked, this, "Ref", [this] { cmdRefreshDir_Click(); });
    OnEvent(cmdAddFilename, &QPushButton::clicked, this, "Add filename",
            [this] { cmdAddFilename_Click(); });
    // A double-click in the picker adds the file, as the button does.
    OnEvent(picker, &FilePicker::FileDoubleClicked, this, "Add filename",
            [this] { cmdAddFilename_Click(); });
    OnEvent(cmdAddAllFilenames, &QPushButton::clicked, this, "Add all filenames",
            [this] { cmdAddAllFilenames_Click(); });
    OnEvent(cmdClearFilenames, &QPushButton::clicked, this, "Clear filenames",
            [this] { cmdClearFilenames_Click(); });
    OnEvent(cmdBlank, &QPushButton::clicked, this, "Blank", [this] { cmdBlank_Click(); });
    OnEvent(cmdCompareGrids, &QPushButton::clicked, this, "Compare",
            [this] { cmdCompareGrids_Click(); });
    OnEvent(cmdReZero, &QPushButton::clicked, this, "Rezero", [this] { cmdReZero_Click(); });
    OnEvent(cmdSAVol, &QPushButton::clicked, this, "SA and Vol", [this] { cmdSAVol_Click(); });
    OnEvent(cmdExtract, &QPushButton::clicked, this, "Extract", [this] { cmdExtract_Click(); });
    OnEvent(cmdFixResolution, &QPushButton::clicked, this, "Fix resolution",
            [this] { cmdFixResolution_Click(); });
    OnEvent(cmdRegridExactResol, &QPushButton::clicked, this, "Regrid",
            [this] { cmdRegridExactResol_Click(); });
    OnEvent(cmdProcess, &QPushButton::clicked, this, "Process", [this] { cmdProcess_Click(); });
    OnEvent(cmdSmooth, &QPushButton::clicked, this, "Smooth", [this] { cmdSmooth_Click(); });
    OnEvent(chkCurvature, &QCheckBox::clicked, this, "Curvature", [this] { chkCurvature_Click(); });
    OnEvent(cmdPlotGrid, &QPushButton::clicked, this, "Plot grid", [this] { cmdPlotGrid_Click(); });
    OnEvent(cmdPresetA, &QPushButton::clicked, this, "Above", [this] { cmdPresetA_Click(); });
    OnEvent(cmdPresetD, &QPushButton::clicked, this, "Default", [this] { cmdPresetD_Click(); });
    OnEvent(cmdExit, &QPushButton::clicked, this, "Exit", [this] { cmdExit_Click(); });

    // The plot choices follow "Plot output" as it changes, by hand or in code.
    for (QRadioButton* o : {optRelief, optContour, optImage, opt3DSurface, optProjP, optProjO})
        connect(o, &QRadioButton::toggled, this, [this] { ReadPlotOutput(); });
    // Check boxes use toggled, so a change made in code is followed too.
    for (QCheckBox* c : {chkLabelSurfer, chkShowAxes, chkScaleBar})
        connect(c, &QCheckBox::toggled, this, [this] { ReadPlotOutput(); });
    // Text edits use textChanged, which also fires on setText, so the values the preset buttons
    // write reach plot_.
    for (QLineEdit* t : {txtNoInPlotRow, txtPlotSpacX, txtPlotSpacY, txtAzimuth, txtZenith, txtRot,
                         txtTilt, txtScaleBar, txtScaleBarCycles})
        connect(t, &QLineEdit::textChanged, this, [this] { ReadPlotOutput(); });
}

// Leaves the settings default-valued; when they belong to a caller, this resets the caller's
// PlotSettings too.
frmSurfFns::~frmSurfFns() {
    plot_ = PlotSettings{};
}

// Sets the starting choices of the three combos by their item texts.
void frmSurfFns::Form_Load() {
    cmbFileType->setCurrentText(kTypeGrd);
    cmbPDFilter->setCurrentText("Moving average (nxn)");
    cmbProcess->setCurrentText("Terrain slope");
}

void frmSurfFns::cmbFileType_Click() {
    const QString t = cmbFileType->currentText();
    // Any other text keeps the current pattern.
    if (t == kTypeGrd)
        File2->SetPattern("*.grd");
    else if (t == kTypeTxt)
        File2->SetPattern("*.txt");
    else if (t == kTypeAll)
        File2->SetPattern("*.*");
}

void frmSurfFns::cmdRefreshDir_Click() {
    picker->Refresh();
}

void frmSurfFns::cmdExit_Click() {
    UnloadThisWindow(this);
}

// ---- the file list

void frmSurfFns::ShowFileCount() {
    txtNoFiles->setText(QString::number(FileList.FileCount()));
}

// Adds the name in the picker's name box under the picker's folder; on a refusal the cursor is
// restored before the message box, so the user is not shown a busy cursor while it waits.
bool frmSurfFns::AddChosenFile(BusyCursor& busy) {
    const std::string name = Str(Text2->text());
    const AddResult r = FileList.Add(Str(File2->Path()), name);
    if (r == AddResult::Added) {
        ShowFileCount();
        return true;
    }
    busy.Restore();
    // The message is worded from the add result, the name and the list's rule.
    MsgBox(AddRefusalText(r, name, FileList.Rule()), MsgButtons::OK, "Filename");
    return false;
}

void frmSurfFns::cmdAddFilename_Click() {
    BusyCursor busy;
    AddChosenFile(busy);
}

void frmSurfFns::cmdAddAllFilenames_Click() {
    // An empty listing adds nothing and leaves the selection as it is.
    const int shown = File2->ListCount();
    if (shown == 0) return;
    for (int k = 0; k < shown; ++k) {
        File2->SetListIndex(k);  // as a click: the path label and the name box follow
        // Each add stands alone: a refused file shows its message, and the loop goes on to the
        // next one.
        cmdAddFilename_Click();
    }
    // The selection goes back to the first file afterwards.
    File2->SetListIndex(0);
}

void frmSurfFns::cmdClearFilenames_Click() {
    BusyCursor busy;
    FileList.Clear();
    ShowFileCount();
}

// ---- the batch skeleton

struct frmSurfFns::BatchRun {
    // The progress names the run by its file count: 1 gives "grid", 3 gives "grids".
    BatchRun(StepStatus* status, int count, int step)
        : progress(
              status,
              QString("the run over the list of %1 grid%2").arg(count).arg(count == 1 ? "" : "s")),
          tool(progress,
               [this, status](const std::string& what) {
                   // The lambda reads file only when a part is named, so it shows the file the
                   // loop set at that moment, e.g. "file 2 of 5: " followed by the part's name.
                   if (status) status->Say(file + ": " + QStr(what));
               }),
          count(count),
          step(step) {
        // The files of a run over a list lie in several folders: the stop line names
        // them by their paths.
        progress.NameByPath();
    }
    // Declared before tool, which is built from it: the member order sets the order of
    // construction.
    StepFeedback progress;
    // A tool's run on one file reports into the file's share of the bar, the parts it
    // names show beside the bar, and the files it writes go to the step's stop line.
    RunFeedbackPart tool;
    // step is the number of files one item takes: 1, or 2 for a pair.
    int count, step;
    QString file;                      // "file i of n" (or "files i and i + 1 of n")
    double fileFrom = 0, fileTo = 0;   // the running file's share of the bar
};

void frmSurfFns::RunBatch(const char* step, const BatchRules& rules,
                          const std::function<void()>& check,
                          const std::function<Next(int, BusyCursor&)>& work) {
    BusyCursor busy;
    // SurferApp is set first, so the progress scopes and the work below use this run's engine.
    PrepareSurfer();
    int count = FileList.FileCount();
    // With an empty list and addWhenEmpty, the file in the name box becomes a one-file list; a
    // refusal leaves the count at 0.
    if (count == 0 && rules.addWhenEmpty) {
        AddChosenFile(busy);
        count = FileList.FileCount();
    }
    // The options are checked whether or not a file could be listed.
    if (check) check();
    // The results appear in the file list whichever way the run ends.
    const ScopeExit lists([this] { File2->Refresh(); });
    const BatchWords words{.done = rules.done, .one = rules.one, .many = rules.many};
    // Rounds up: 5 files in pairs (step 2) give 3 items, the last holding one file.
    const int items = (count + rules.step - 1) / rules.step;  // files, or pairs
    Next next = Next::Go;
    // Filled with the grids set aside; empty after a run in which every file succeeded.
    std::vector<SetAside> aside;
    {
        // One bar for the run, moving file by file and with the engine's members inside
        // each, and the file and its step beside it. Esc stops the run before the next
        // file, or inside a long member (the list stays); the line then says where it
        // stopped and names every file the run wrote.
        BatchRun run(stepStatus, count, rules.step);
        // Stage and Feedback reach the run through run_, which points at it only inside this
        // block.
        run_ = &run;
        // Destroyed before the run's progress: the step's line goes (a stop's line, or
        // the finished run's, follows).
        const ScopeExit reset([this] {
            run_ = nullptr;
            stepStatus->Clear();
        });
        // The map counter follows the files (file i's map goes on tile i) and stays where
        // the loop ends, however it ends. A bad grid costs neither the grids after it nor
        // a second run: it is set aside, and its tile stays empty.
        auto fileOf = [&](int item) { return 1 + (item - 1) * rules.step; };
        aside = EachSettingAside(
            items, [&](int item) { return FileList[fileOf(item)].FullName; },
            [&](int item) {
                if (next != Next::Go) return;  // the user ended the run
                const int i = fileOf(item);
                plot_.mapIndex = i;
                // The last item of an odd list in pairs holds one file: i = 5 and count = 5 give
                // last = 5.
                const int last = std::min(i + rules.step - 1, count);
                run.file = last > i ? QString("files %1 and %2 of %3").arg(i).arg(last).arg(count)
                                    : QString("file %1 of %2").arg(i).arg(count);
                // File 2 of 4 owns the span 0.25 to 0.5 of the bar.
                run.fileFrom = (i - 1.0) / count;
                run.fileTo = 1.0 * last / count;
                // Sets the tool's range to the whole file share, names the step and checks for Esc
                // before the work starts.
                Stage(step, 0, 1);
                try {
                    std::optional<engine::Application::ProgressScope> scope;
                    // The engine's progress reports into the tool only while the work runs; with
                    // no engine the scope stays empty.
                    if (SurferApp) scope.emplace(*SurferApp, &run.tool);
                    // The returned Next decides whether later items run; after a stop each
                    // remaining item returns at once.
                    next = work(i, busy);
                } catch (const OperationCancelled&) {
                    // A cancel passes on unchanged and keeps the grid's output name.
                    throw;
                } catch (const std::exception&) {
                    FileList[i].OutName.clear();  // nothing of this grid to plot or hand on
                    // Rethrown so that EachSettingAside can set the grid aside and go on.
                    throw;
                }
            });
        if (next == Next::Go) {
            // After a full run the counter points past the last item's files: 4 files in pairs
            // leave it at 5.
            plot_.mapIndex = fileOf(items + 1);
            // The done line is shown only when nothing was set aside; with countDone it reads as
            // the item count, the one or many word and the done word, and otherwise it is empty.
            if (aside.empty())
                run.progress.Done(rules.countDone ? QString("%1 %2 %3")
                                                        .arg(items)
                                                        .arg(items == 1 ? rules.one : rules.many)
                                                        .arg(rules.done)
                                                  : QString());
        }
    }
    // Only a run that reached its end clears by these rules; clearAlways clears whatever the
    // checkbox says, and StopKeepList keeps the list.
    if (next == Next::Go && (rules.clearAlways || chkClearFilenames->isChecked()))
        cmdClearFilenames_Click();
    // StopClearList clears the list whatever the checkbox says.
    if (next == Next::StopClearList) cmdClearFilenames_Click();
    // Set-aside grids are reported twice: on the status line, and in a message box after the
    // cursor is restored.
    if (aside.empty()) return;
    stepStatus->Say(QStr(SetAsideLine(rules.caption, aside, items, words)));
    busy.Restore();
    MsgBox(SetAsideMessage(aside, items, words), MsgButtons::OK, rules.caption);
}

// Maps the stage's 0..1 span into the running file's share: a share of 0.25..0.5 with from 0.9 and
// to 1 gives 0.475..0.5.
void frmSurfFns::Stage(const std::string& what, double from, double to) {
    // Outside a batch a stage does nothing, not even the cancel check.
    if (!run_) return;
    BatchRun& run = *run_;
    const double share = run.fileTo - run.fileFrom;
    run.tool.SetRange(run.fileFrom + share * from, run.fileFrom + share * to);
    run.tool.Stage(what);
    // Esc is checked at every stage, so a stop falls between the steps of a file's work.
    run.progress.ThrowIfCancelled();
}

RunFeedback& frmSurfFns::Feedback() {
    // Tools that report must run inside RunBatch; anywhere else this is a programming error, not a
    // user message.
    if (!run_) throw std::logic_error("A tool's run reports only inside a batch.");
    return run_->tool;
}

SurferRef frmSurfFns::Engine() const {
    return SurferApp;
}

// The type ReadPlotOutput stored, 1 to 4.
int frmSurfFns::PlotTypeChosen() const {
    return plot_.type;
}

void frmSurfFns::cmdPlotGrid_Click() {
    // Plots each listed grid as it is; clearing the list afterwards follows the checkbox.
    BatchRules rules{.caption = "Plot grid", .done = "plotted", .clearAlways = false};
    rules.countDone = true;
    RunBatch("plot", rules, {}, [this](int i, BusyCursor&) {
        // OutName is set before plotting, so a failing plot has it cleared again by RunBatch.
        FileList[i].OutName = FileList[i].FullName;
        PlotSurfer(FileList[i].OutName, PlotTypeChosen());
        return Next::Go;
    });
}

// ---- plotting

void frmSurfFns::PrepareSurfer() {
    SurferApp = AttachSharedSurfer(chkStartSurfer->isChecked());
}

void frmSurfFns::cmdPresetA_Click() {
    PlotOptions o;
    SetViewFromAbove(o);
    ShowView(o);
}

void frmSurfFns::cmdPresetD_Click() {
    PlotOptions o;
    SetDefaultView(o);
    ShowView(o);
}

// Writes only the view fields; the text and option changes then reach plot_ through
// ReadPlotOutput.
void frmSurfFns::ShowView(const PlotOptions& o) {
    txtAzimuth->setText(QStr(FormatGeneral(o.azimuth)));
    txtZenith->setText(QStr(FormatGeneral(o.zenith)));
    (o.orthographic ? optProjO : optProjP)->setChecked(true);
    txtRot->setText(QStr(FormatGeneral(o.rotation)));
    txtTilt->setText(QStr(FormatGeneral(o.tilt)));
}

void frmSurfFns::ReadPlotOutput() {
    // Plot type numbers: relief 1, contour 2, image 3, 3D surface 4; with none ticked it falls
    // back to 1.
    plot_.type = optRelief->isChecked()      ? 1
                 : optContour->isChecked()   ? 2
                 : optImage->isChecked()     ? 3
                 : opt3DSurface->isChecked() ? 4
                                             : 1;
    PlotOptions o;
    // The texts are read as numbers by Val; the tile count goes through TilesPerRow.
    o.tilesPerRow = TilesPerRow(Str(txtNoInPlotRow->text()));
    o.spacingX = Val(Str(txtPlotSpacX->text()));
    o.spacingY = Val(Str(txtPlotSpacY->text()));
    o.azimuth = Val(Str(txtAzimuth->text()));
    o.zenith = Val(Str(txtZenith->text()));
    o.orthographic = optProjO->isChecked();
    o.rotation = Val(Str(txtRot->text()));
    o.tilt = Val(Str(txtTilt->text()));
    o.showAxes = chkShowAxes->isChecked();
    o.scaleBar = chkScaleBar->isChecked();
    o.scaleBarLength = Val(Str(txtScaleBar->text()));
    o.scaleBarCycles = Val(Str(txtScaleBarCycles->text()));
    o.label = chkLabelSurfer->isChecked();
    // Replaced whole, so every field follows the current controls.
    plot_.options = o;
}

PlotOptions frmSurfFns::PlotOptionsChosen(int PlotType) const {
    // The options for one type come from plot_.OptionsFor, which builds on the options
    // ReadPlotOutput stored.
    return plot_.OptionsFor(PlotType);
}

void frmSurfFns::PlotSurfer(const std::string& GridFilename, int PlotType) {
    PlotSurfer(GridFilename, PlotOptionsChosen(PlotType));
}

void frmSurfFns::PlotSurfer(const std::string& GridFilename, const PlotOptions& o) {
    plot_.Plot(GridFilename, o);
}

// ---- blanking

void frmSurfFns::cmdBlank_Click() {
    BlankOptions o;
    // With Outside ticked none of these match, and the mode keeps BlankOptions' default.
    if (optBlankInside->isChecked())
        o.mode = BlankMode::Inside;
    else if (optBlankMultiInside->isChecked())
        o.mode = BlankMode::Bubbles;
    else if (optBlankMultiTeeth->isChecked())
        o.mode = BlankMode::Teeth;
    o.regrid = chkMultiBlankRegrid->isChecked();
    o.useExisting = chkBlankUseBlnFile->isChecked();
    // The number of characters cut from the name when blanking files are reused.
    o.d = Val(Str(txtBlankDelChar->text()));
    std::array<bool, kTeethBoxes> ticked{};
    for (int k = 0; k < kTeethBoxes; ++k)
        ticked[static_cast<std::size_t>(k)] = chkTeeth[static_cast<std::size_t>(k)]->isChecked();
    // Tooth codes are taken only in teeth mode; the other modes leave codes as BlankOptions holds
    // them.
    if (o.mode == BlankMode::Teeth) o.codes = TickedToothCodes(ticked);
    const bool teeth = o.mode == BlankMode::Teeth;
    // Tooth grids of the whole run, in the order they are made (their tiles).
    std::vector<std::string> toothGrids;

    // Refusals that would otherwise fail halfway through a run: checked before any file
    // is written.
    auto check = [&] {
        CheckBlankOptions(o);
        // d matters only when existing files are reused or bubbles are regridded; 0 or less means
        // the grid's own files.
        const bool usesD =
            o.d > 0 && (o.useExisting || (o.mode == BlankMode::Bubbles && o.regrid));
        if (!usesD) return;
        // Every listed base is checked, so a name too short for d stops the run before the first
        // file is touched: Base "X" with d = 4 is refused.
        for (int i = 1; i <= FileList.FileCount(); ++i)
            if (!DeletionFits(FileList[i].Base, o.d))
                throw UserError("\"Del. no. char. from grd fname\" is " + Num(o.d) +
                                    ", more characters than the name " + FileList[i].Base +
                                    " (file no. " + std::to_string(i) + ") has. Enter at most " +
                                    std::to_string(FileList[i].Base.size()) +
                                    ", or 0 to use the grid's own blanking files.",
                                "Blank");
    };

    const BatchRules rules{.caption = "Blank", .done = "blanked"};
    RunBatch("blank", rules, check, [&](int i, BusyCursor& busy) -> Next {
        BatchFile& f = FileList[i];
        // The user's points, unless the blanking files are reused.
        if (!o.useExisting) {
            if (o.mode == BlankMode::Outside || o.mode == BlankMode::Inside) {
                const std::string copy = OutlinePointsName(f.DirBase);
                // False from the prompt ends the run and keeps the list.
                if (!DigitisePromptAndCopy(OneAreaInstruction(f.Base), DigitFileName(), f.Dir,
                                           copy, f.FullName))
                    return Next::StopKeepList;
                // The copy made beside the grid is named on the step's stop line.
                Feedback().Wrote(copy);
            } else {
                // The points are checked before anything is written beside the grid: the
                // prompt's copy goes to a file of our own, and the user's file is read.
                PrivateTempFile answer(".dat");
                const std::string instruction =
                    teeth ? TeethInstruction(static_cast<int>(o.codes.size()), f.Base)
                          : BubblesInstruction(f.Base);
                if (!DigitisePromptAndCopy(instruction, DigitFileName(), f.Dir, answer.path,
                                           f.FullName))
                    return Next::StopKeepList;
            }
        }

        // Each file gets its own copy of the options, carrying that file.
        BlankOptions one = o;
        one.file = f;
        const BlankResult r = RunBlank(Engine(), one, Feedback());
        // A reused file missing for this grid ends the run and clears the list; the message names
        // the file's number.
        if (r.outcome == BlankResult::Outcome::MissingReusedFile) {
            busy.Restore();
            MsgBox("Check that blanking file (file no. " + std::to_string(i) +
                   ") is in correct directory.");
            return Next::StopClearList;
        }
        // The tooth grids of this file start at this index, and their tiles are counted from it
        // below.
        const std::size_t firstTooth = toothGrids.size();
        if (teeth)
            toothGrids.insert(toothGrids.end(), r.toothGrids.begin(), r.toothGrids.end());
        else
            f.OutName = r.grid;
        if (r.outcome == BlankResult::Outcome::MissingOutline) {
            busy.Restore();
            MsgBox("Check that blanking file is in correct directory.");
            return Next::StopKeepList;
        }

        // Plotting: the teeth of the whole run on consecutive tiles.
        if (chkPlotSurfer->isChecked()) {
            // Plotting takes the last tenth of the file's share of the bar.
            Stage("plot", 0.9, 1);
            const int type = PlotTypeChosen();
            if (teeth) {
                for (std::size_t t = firstTooth; t < toothGrids.size(); ++t) {
                    // Tooth tiles are counted over the whole run: the third tooth grid made goes
                    // on tile 3, whatever its file's number.
                    plot_.mapIndex = static_cast<int>(t) + 1;
                    PlotSurfer(toothGrids[t], type);
                }
                // The counter goes back to the file's own number, as RunBatch set it.
                plot_.mapIndex = i;
            } else {
                PlotSurfer(f.OutName, type);
            }
        }
        return Next::Go;
    });
}

}  // namespace orv
