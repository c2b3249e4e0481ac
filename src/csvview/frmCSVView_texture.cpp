// The tab "Texture" of the CSV viewer: orientation/slope, contour bands, the height-run
// statistic, surface area and volume, the orientation patch count and the batch over a
// folder. Thin handlers around the runs of csvview/core and texture/.
#include "csvview/frmCSVView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "csvview/core/batch.h"
#include "csvview/frmCSVView_parts.h"
#include "csvview/images_run.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/events.h"
#include "platform/core/msgbox.h"
#include "platform/filelists.h"
#include "platform/picturebox.h"
#include "platform/progressbar.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/setaside.h"
#include "shell/controls.h"

namespace orv {

using namespace csvui;

// ------------------------------------------------------------------------------------
// Controls

void frmCSVView::BuildTextureTab() {
    // Every control of the tab comes from `make`, which is given the member, the object name and
    // the caption or starting text of each control; the handlers below reach the controls through
    // those same members.
    const ControlMakers make{this, 48};
    // Four frames share the tab's grid: orientation/slope fills rows 0 to 2 of column 0, contour,
    // Shannon and statistics stack in column 1 beside it, and the patch count runs across both
    // columns in row 3.
    auto* tex = new QGridLayout(tabTexture);

    // frame "Orientation/slope"
    make.group(fraAspectSlope, "fraAspectSlope", "Orientation/slope");
    {
        auto* g = new QGridLayout(fraAspectSlope);
        // The row counter lets each line of controls take the next row, so a row can be added or
        // removed here without renumbering the rows after it.
        int r = 0;
        // The two run buttons each span two of the four columns; column 3 is kept for the light
        // bars further down.
        g->addWidget(make.button(cmdProcAspectSlope, "cmdProcAspectSlope", "Curr. file"), r, 0, 1, 2);
        g->addWidget(make.button(cmdProcAspectSlopeAllFiles, "cmdProcAspectSlopeAllFiles", "All files"),
                     r, 2, 1, 2);
        ++r;
        // Orientation, slope and angularity each pair an option with its number of categories in
        // column 2; the minimum-slope threshold and the void-horizontal check sit in the rows
        // under Orientation.
        g->addWidget(make.option(optProcAspect, "optProcAspect", "Orientation"), r, 0);
        g->addWidget(MakeLabel(this, nullptr, "No. categ."), r, 1);
        g->addWidget(make.edit(txtAspectNoCat, "txtAspectNoCat", "8"), r, 2);
        ++r;
        g->addWidget(make.check(chkUseMinSlope, "chkUseMinSlope", "Min slope", false), r, 0);
        g->addWidget(make.edit(txtMinSlope, "txtMinSlope", "10"), r, 2);
        ++r;
        g->addWidget(make.check(chkVoidHoriz, "chkVoidHoriz", "Void horiz areas", false), r, 0, 1, 2);
        ++r;
        g->addWidget(make.option(optProcSlope, "optProcSlope", "Slope"), r, 0);
        g->addWidget(MakeLabel(this, nullptr, "No. categ."), r, 1);
        g->addWidget(make.edit(txtSlopeNoCat, "txtSlopeNoCat", "9"), r, 2);
        ++r;
        g->addWidget(make.option(optProcAngular, "optProcAngular", "Angularity"), r, 0);
        g->addWidget(MakeLabel(this, nullptr, "No. categ."), r, 1);
        g->addWidget(make.edit(txtAngularNoCat, "txtAngularNoCat", "9"), r, 2);
        ++r;
        g->addWidget(make.option(optProcShadRel, "optProcShadRel", "ShadRel"), r, 0);
        ++r;
        // Adds one shaded-relief light setting: a caption in column 1, a text box in column 2 and
        // a vertical bar in column 3 that runs from 0 to `max` in steps of 1. The bar is held to
        // the text box's height so the row does not grow, and the lambda moves `r` on to the next
        // row itself.
        auto light = [&](const char* cap, QLineEdit*& t, const char* tn, const char* text,
                         QScrollBar*& b, const char* bn, int max) {
            g->addWidget(MakeLabel(this, nullptr, cap), r, 1);
            g->addWidget(make.edit(t, tn, text), r, 2);
            b = new QScrollBar(Qt::Vertical, this);
            b->setObjectName(bn);
            b->setRange(0, max);
            b->setSingleStep(1);
            b->setFixedHeight(t->sizeHint().height());
            g->addWidget(b, r, 3);
            ++r;
        };
        // The bars bound the values they can show: horizontal 0 to 359, vertical 0 to 90, b 0 to
        // 50 and w 0 to 1. The text boxes start at 315, 45, 5 and 0, all inside those ranges.
        light("Horiz", txtSRHoriz, "txtSRHoriz", "315", vscSRHoriz, "vscSRHoriz", 359);
        light("Vert", txtSRVert, "txtSRVert", "45", vscSRVert, "vscSRVert", 90);
        light("b", txtSRb, "txtSRb", "5", vscSRb, "vscSRb", 50);
        light("w", txtSRw, "txtSRw", "0", vscSRw, "vscSRw", 1);
        // The three save options start ticked, so a first run saves the image, the statistics and
        // the data.
        g->addWidget(
            make.check(chkAspectSlopeSaveImage, "chkAspectSlopeSaveImage", "Save o/s image", true), r++,
            0, 1, 4);
        g->addWidget(
            make.check(chkAspectSlopeSaveStats, "chkAspectSlopeSaveStats", "Save o/s stats", true), r++,
            0, 1, 4);
        g->addWidget(make.check(chkAspectSlopeSaveData, "chkAspectSlopeSaveData", "Save o/s data", true),
                     r++, 0, 1, 4);
        // The four modes form one choice with Orientation checked at the start;
        // SelectedAspectSlopeMode reads this group.
        MakeOptionGroup(this, {optProcAspect, optProcSlope, optProcAngular, optProcShadRel});
        optProcAspect->setChecked(true);
    }
    tex->addWidget(fraAspectSlope, 0, 0, 3, 1);

    // frame "Contour"
    make.group(fraContour, "fraContour", "Contour");
    {
        auto* g = new QGridLayout(fraContour);
        g->addWidget(make.button(cmdProcContour, "cmdProcContour", "Curr. file"), 0, 0);
        g->addWidget(make.button(cmdProcContourAllFiles, "cmdProcContourAllFiles", "All files"), 0, 1);
        // The two captions read as the xy interval times the first box or the z range divided by
        // the second; ContourStep picks the scale by which of the two options is checked.
        g->addWidget(make.option(optContourScaleZ, "optContourScaleZ", QString::fromUtf8("xy int ×")), 1,
                     0);
        g->addWidget(make.edit(txtContourScaleZ, "txtContourScaleZ", "2"), 1, 1);
        g->addWidget(make.option(optContourScaleR, "optContourScaleR", "z range /"), 2, 0);
        g->addWidget(make.edit(txtContourScaleR, "txtContourScaleR", "10"), 2, 1);
        g->addWidget(make.check(chkContourSaveImage, "chkContourSaveImage", "Save contour image", true),
                     3, 0, 1, 2);
        MakeOptionGroup(this, {optContourScaleZ, optContourScaleR});
        optContourScaleZ->setChecked(true);
    }
    tex->addWidget(fraContour, 0, 1);

    // frame "Shannon"
    make.group(fraShannon, "fraShannon", "Shannon");
    {
        auto* g = new QHBoxLayout(fraShannon);
        g->addWidget(make.button(cmdShannonInfo, "cmdShannonInfo", "Height"));
        g->addWidget(MakeLabel(this, nullptr, "Shannon Ht"));
        // The label is kept in a member of its own because cmdShannonInfo_Click writes the
        // statistic into it; the minimum width leaves room for the number before the first run.
        lblShannonInfo = MakeLabel(this, "lblShannonInfo");
        lblShannonInfo->setMinimumWidth(60);
        g->addWidget(lblShannonInfo);
    }
    tex->addWidget(fraShannon, 1, 1);

    // frame "Statistics"
    make.group(fraSAVolStats, "fraSAVolStats", "Statistics");
    {
        auto* g = new QGridLayout(fraSAVolStats);
        g->addWidget(make.button(cmdCalcSAVolStats, "cmdCalcSAVolStats", "Curr. file"), 0, 0);
        g->addWidget(make.button(cmdCalcSAVolStatsAllFiles, "cmdCalcSAVolStatsAllFiles", "All files"), 0,
                     1);
        g->addWidget(make.check(chkSAVolSaveStats, "chkSAVolSaveStats", "Save statistics", true), 1, 0,
                     1, 2);
        int r = 2;
        // Adds a caption and a read-only text box, 96 wide, in the next row. SAVolStep fills these
        // five boxes, so they show results and never take input.
        auto value = [&](const char* cap, QLineEdit*& t, const char* name) {
            g->addWidget(MakeLabel(this, nullptr, cap), r, 0);
            g->addWidget(make.edit(t, name, QString(), 96), r, 1);
            t->setReadOnly(true);
            ++r;
        };
        value("3D surface area", txtSA, "txtSA");
        value("2D planar area", txtPA, "txtPA");
        value("Relief index", txtRI, "txtRI");
        value("Volume", txtVol, "txtVol");
        value("SA/Vol", txtSAVolRat, "txtSAVolRat");
    }
    tex->addWidget(fraSAVolStats, 2, 1);

    // frame "OPC (Clumping)", filled by the orientation patch count
    make.group(fraClump, "fraClump", "OPC (Clumping)");
    // The OPC frame only gets its empty grid here. BuildClumpFrame, called at the end, finds that
    // grid through fraClump->layout(), so this line must run before that call.
    new QGridLayout(fraClump);
    tex->addWidget(fraClump, 3, 0, 1, 2);
    // Row 4 holds nothing and takes all spare height, so the frames keep their size and stay at
    // the top of the tab.
    tex->setRowStretch(4, 1);

    BuildClumpFrame();
}

void frmCSVView::BuildClumpFrame() {
    const ControlMakers make{this};

    // ---- frame "OPC (Clumping)" ----
    {
        // BuildTextureTab must already have set a QGridLayout on fraClump; with any other layout,
        // or none, the cast yields null.
        auto* g = qobject_cast<QGridLayout*>(fraClump->layout());
        g->addWidget(make.button(cmdProcClump, "cmdProcClump", "Curr. file"), 0, 0);
        g->addWidget(make.button(cmdProcClumpAllFiles, "cmdProcClumpAllFiles", "All files"), 0, 1);
        g->addWidget(make.option(optClumpAspectSlope, "optClumpAspectSlope", "Orientation/slope"), 1, 0);
        g->addWidget(make.option(optClumpContour, "optClumpContour", "Contour"), 1, 1);
        g->addWidget(make.option(optClumpCurrentView, "optClumpCurrentView", "Current view"), 1, 2);
        MakeOptionGroup(this, {optClumpAspectSlope, optClumpContour, optClumpCurrentView});
        optClumpAspectSlope->setChecked(true);
        // Current view is shown but cannot be chosen. ClumpStep still refuses it with a message if
        // it is ever checked.
        optClumpCurrentView->setEnabled(false);
        g->addWidget(MakeLabel(this, nullptr, "Min. patch"), 2, 0);
        g->addWidget(make.edit(txtMinClumpSize, "txtMinClumpSize", "2"), 2, 1);
        txtMinClumpSize->setToolTip("Patches larger than this many cells are counted "
                                    "(with 2, a patch needs at least 3 cells)");
        // With OPC rotation ticked, ClumpStep takes the number of rotations from txtNoOPCRot;
        // unticked, the count keeps the default repeat number of its options.
        g->addWidget(make.check(chkOPCR, "chkOPCR", "OPC rotation (OPCR)", true), 3, 0);
        g->addWidget(MakeLabel(this, nullptr, "No. OPCR rot."), 3, 1);
        g->addWidget(make.edit(txtNoOPCRot, "txtNoOPCRot", "8"), 3, 2);
        g->addWidget(MakeLabel(this, nullptr, "No. patches"), 4, 0);
        g->addWidget(make.label(lblNoClumps, "lblNoClumps"), 4, 1);
        g->addWidget(MakeLabel(this, nullptr, "Patch divers."), 5, 0);
        g->addWidget(make.label(lblPDClumped, "lblPDClumped"), 5, 1);
        // Holds the name of the count, which UpdateClumpNameID keeps in step with the options it
        // is made of.
        g->addWidget(make.label(lblClumpNameID, "lblClumpNameID"), 6, 0, 1, 3);
        g->addWidget(make.check(chkClumpSingResFile, "chkClumpSingResFile",
                           "Save all results to single file", true),
                     7, 0, 1, 3);
        g->addWidget(make.check(chkClumpSaveImage, "chkClumpSaveImage", "Save patch image", true), 8, 0,
                     1, 3);
    }
}

// Wires the tab's buttons to their handlers and ties each light text box to its bar. It must run
// after BuildTextureTab, because it connects the members that method made.
void frmCSVView::ConnectTextureTab() {
    ConnectClick(this, cmdProcAspectSlope, &frmCSVView::cmdProcAspectSlope_Click);
    ConnectClick(this, cmdProcContour, &frmCSVView::cmdProcContour_Click);
    ConnectClick(this, cmdShannonInfo, &frmCSVView::cmdShannonInfo_Click);
    ConnectClick(this, cmdCalcSAVolStats, &frmCSVView::cmdCalcSAVolStats_Click);
    // Each light setting has a pair of connections, text to bar and bar to text. The signal
    // blockers in BarFromText and TextFromBar stop each update from firing the other handler back.
    connect(txtSRHoriz, &QLineEdit::textChanged, this, [this] { txtSRHoriz_Change(); });
    connect(txtSRVert, &QLineEdit::textChanged, this, [this] { txtSRVert_Change(); });
    connect(txtSRb, &QLineEdit::textChanged, this, [this] { txtSRb_Change(); });
    connect(txtSRw, &QLineEdit::textChanged, this, [this] { txtSRw_Change(); });
    connect(vscSRHoriz, &QScrollBar::valueChanged, this, [this] { vscSRHoriz_Change(); });
    connect(vscSRVert, &QScrollBar::valueChanged, this, [this] { vscSRVert_Change(); });
    connect(vscSRb, &QScrollBar::valueChanged, this, [this] { vscSRb_Change(); });
    connect(vscSRw, &QScrollBar::valueChanged, this, [this] { vscSRw_Change(); });
    ConnectClick(this, cmdProcClump, &frmCSVView::cmdProcClump_Click);
    ConnectClick(this, cmdProcClumpAllFiles, &frmCSVView::cmdProcClumpAllFiles_Click);
    ConnectClick(this, cmdProcAspectSlopeAllFiles, &frmCSVView::cmdProcAspectSlopeAllFiles_Click);
    ConnectClick(this, cmdProcContourAllFiles, &frmCSVView::cmdProcContourAllFiles_Click);
    ConnectClick(this, cmdCalcSAVolStatsAllFiles, &frmCSVView::cmdCalcSAVolStatsAllFiles_Click);
    // The patch count's name follows the options it is made of.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             chkUseMinSlope, chkVoidHoriz, optClumpAspectSlope, optClumpContour, optContourScaleR,
             optContourScaleZ})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateClumpNameID(); });
    for (QLineEdit* t : {txtAspectNoCat, txtContourScaleR, txtContourScaleZ, txtMinClumpSize,
                         txtMinSlope})
        connect(t, &QLineEdit::textChanged, this, [this] { UpdateClumpNameID(); });
}

// ------------------------------------------------------------------------------------
// Orientation/slope, contour, height, statistics

AspectSlopeMode frmCSVView::SelectedAspectSlopeMode() const {
    // The options are tested in the order slope, orientation, angularity; when none of the three
    // is checked, the mode is the shaded relief.
    if (optProcSlope->isChecked()) return AspectSlopeMode::Slope;
    if (optProcAspect->isChecked()) return AspectSlopeMode::Orientation;
    if (optProcAngular->isChecked()) return AspectSlopeMode::Angularity;
    return AspectSlopeMode::ShadedRelief;
}

// A click on the tab runs on its own, not as part of a folder batch.
void frmCSVView::cmdProcAspectSlope_Click() {
    ProcAspectSlope(BatchPosition::Alone);
}

// The mode and the save-image choice come from the tab's controls at the time of the call. The
// result is what RunStep returns for the whole step.
bool frmCSVView::ProcAspectSlope(BatchPosition at) {
    return RunStep("Orientation/slope", [&](RunFeedback& feedback) {
        AspectSlopeStep(SelectedAspectSlopeMode(), chkAspectSlopeSaveImage->isChecked(), at,
                        feedback);
    });
}

// Works like ProcAspectSlope, but the caller chooses the mode and whether the image is saved.
bool frmCSVView::AspectSlopeCalc(AspectSlopeMode mode, bool saveImage, BatchPosition at) {
    return RunStep("Orientation/slope", [&](RunFeedback& feedback) {
        AspectSlopeStep(mode, saveImage, at, feedback);
    });
}

void frmCSVView::AspectSlopeStep(AspectSlopeMode mode, bool saveImage, BatchPosition at,
                                 RunFeedback& feedback) {
    // Refuses before any option is read when there is no work matrix; the step name labels that
    // refusal.
    model.RequireWorkMatrix("Orientation/slope");
    // Esc stops between the steps: before the result field changes, or between the
    // tables written; the stop names the image and tables written before it.
    AspectSlopeRunOptions o;
    o.mode = mode;
    // `selected` is the mode checked on the tab, which can differ from `mode`: ClumpStep runs
    // Orientation whatever is checked, and the tables below are written for `selected`.
    o.selected = SelectedAspectSlopeMode();
    o.xInt = model.WorkSpacing.XInt;
    o.useMinSlope = chkUseMinSlope->isChecked();
    // The numbers are read with ValOf, so the run gets parsed values, while the image suffix below
    // uses the boxes' text as typed.
    o.minSlope = ValOf(txtMinSlope);
    o.withStats = chkAspectSlopeSaveStats->isChecked();
    o.slopeCategories = ValOf(txtSlopeNoCat);
    o.aspectCategories = ValOf(txtAspectNoCat);
    // The run reads the work field; its outcome stays in `run` for the tables written last.
    const AspectSlopeRun run = model.RunAspectSlopeOnWork(o, feedback);
    // The result is drawn before the image is saved, because the saved bitmap is taken from
    // picBoxU.
    DisplayResultsPPicBox();
    if (saveImage) {
        // The suffix is built from the controls' text and kept in model.ProcImageSuffix, so the
        // bitmap's name records the mode and settings it was made with.
        model.ProcImageSuffix = AspectSlopeImageSuffix(
            SelectedAspectSlopeMode(), Str(txtAspectNoCat->text()), Str(txtSlopeNoCat->text()),
            chkUseMinSlope->isChecked(), Str(txtMinSlope->text()));
        // The bitmap is written at the work file's stem with the suffix and .bmp added.
        RunSaveBitmap(picBoxU->Image(), model.StemPath(model.ProcImageSuffix + ".bmp"), feedback);
    }
    // Marks three of five parts done before the tables are written.
    feedback.Step(3, 5);
    // The data tables are included only when Save o/s data is ticked. `at` tells the writer where
    // this file stands in a batch.
    model.WriteAspectSlopeTables(run, o.selected, chkAspectSlopeSaveData->isChecked(), at,
                                 feedback);
}

void frmCSVView::cmdProcContour_Click() {
    ProcContour();
}

bool frmCSVView::ProcContour() {
    return RunStep("Contour", [&](RunFeedback& feedback) { ContourStep(feedback); });
}

void frmCSVView::ContourStep(RunFeedback& feedback) {
    model.RequireWorkMatrix("Contour");
    ContourOptions o;
    // The scale follows the two contour options; both number boxes are read whichever option is
    // chosen.
    o.scale = optContourScaleZ->isChecked() ? ContourScale::XYInterval : ContourScale::ZRange;
    o.factor = ValOf(txtContourScaleZ);
    o.levels = ValOf(txtContourScaleR);
    // The contour run gets no feedback; only the image save below receives it.
    model.RunContourOnWork(o);
    DisplayResultsPPicBox();
    // The suffix is rebuilt from the same option and the boxes' text, then the drawn contours are
    // saved under the work file's stem.
    if (chkContourSaveImage->isChecked()) {
        model.ProcImageSuffix = ContourImageSuffix(
            optContourScaleZ->isChecked() ? ContourScale::XYInterval : ContourScale::ZRange,
            Str(txtContourScaleZ->text()), Str(txtContourScaleR->text()));
        RunSaveBitmap(picBoxU->Image(), model.StemPath(model.ProcImageSuffix + ".bmp"), feedback);
    }
}

void frmCSVView::cmdShannonInfo_Click() {
    // Runs straight under RunHandler, without a StepFeedback: it writes no file and shows a single
    // number.
    RunHandler("Height", [&] {
        model.RequireWorkMatrix("Height");
        BusyCursor busy;
        // The statistic works in a scratch field of its own: the result field and its view
        // stay as they are.
        const HeightRunResult h = HeightRunStatistic(model.WorkGrid, model.WorkSpacing.XInt, model.WorkZMin);
        // Only the H figure of the result is shown, formatted by FormatHeightRun.
        lblShannonInfo->setText(QStr(FormatHeightRun(h.H)));
    });
}

void frmCSVView::cmdCalcSAVolStats_Click() {
    CalcSAVolStats(BatchPosition::Alone);
}

bool frmCSVView::CalcSAVolStats(BatchPosition at) {
    // The step is named "Statistics", like the frame, in its status and its refusals.
    return RunStep("Statistics", [&](RunFeedback& feedback) { SAVolStep(at, feedback); });
}

void frmCSVView::SAVolStep(BatchPosition at, RunFeedback& feedback) {
    model.RequireWorkMatrix("Statistics");
    // The measurement also writes the statistics table when Save statistics is ticked, placed by
    // `at` within a batch.
    const SurfaceStats s = model.MeasureSurfaceOfWork(chkSAVolSaveStats->isChecked(), at, feedback);
    // Areas, volume and relief index are shown with three decimals and the SA/Vol ratio with five;
    // for example, a ratio of 0.0123456 shows as 0.01235.
    txtSA->setText(QStr(FormatRounded(s.surfaceArea, 3)));
    txtVol->setText(QStr(FormatRounded(s.volume, 3)));
    txtPA->setText(QStr(FormatRounded(s.planarArea, 3)));
    txtRI->setText(QStr(FormatRounded(s.ReliefIndex(), 3)));
    txtSAVolRat->setText(QStr(FormatRounded(s.SAVolRatio(), 5)));
}

// ------------------------------------------------------------------------------------
// Shaded-relief light: each text box and its bar keep in step.

namespace {
// The typed value is rounded half to even before it moves the bar: 44.5 gives 44 and 45.5 gives
// 46. A value outside the bar's range leaves the bar at its nearer end, because QScrollBar keeps
// its value inside its range, while the text box keeps what was typed.
void BarFromText(QScrollBar* bar, const QLineEdit* text) {
    const QSignalBlocker block(bar);  // the typed text stays as typed
    bar->setValue(static_cast<int>(CLngHalfEven(ValOf(text))));
}
// Blocking the text box keeps its txtSR handler from sending the value straight back to the bar.
void TextFromBar(QLineEdit* text, const QScrollBar* bar) {
    const QSignalBlocker block(text);
    text->setText(QString::number(bar->value()));
}
}  // namespace

// Sets all four bars from their texts in one call, with the same rounding and signal blocking as
// BarFromText.
void frmCSVView::LightBarsFromTexts() {
    BarFromText(vscSRHoriz, txtSRHoriz);
    BarFromText(vscSRVert, txtSRVert);
    BarFromText(vscSRb, txtSRb);
    BarFromText(vscSRw, txtSRw);
}

// Typing in a light box moves only its bar. The bar's own handler stays silent because BarFromText
// blocks it.
void frmCSVView::txtSRHoriz_Change() {
    BarFromText(vscSRHoriz, txtSRHoriz);
}
void frmCSVView::txtSRVert_Change() {
    BarFromText(vscSRVert, txtSRVert);
}
void frmCSVView::txtSRb_Change() {
    BarFromText(vscSRb, txtSRb);
}
void frmCSVView::txtSRw_Change() {}
// Moving a bar writes its whole-number value into the text box; for example, the Vert bar at 60
// writes "60".
void frmCSVView::vscSRHoriz_Change() {
    TextFromBar(txtSRHoriz, vscSRHoriz);
}
void frmCSVView::vscSRVert_Change() {
    TextFromBar(txtSRVert, vscSRVert);
}
void frmCSVView::vscSRb_Change() {
    TextFromBar(txtSRb, vscSRb);
}
void frmCSVView::vscSRw_Change() {
    TextFromBar(txtSRw, vscSRw);
}

// ------------------------------------------------------------------------------------
// Orientation patch count

void frmCSVView::UpdateClumpNameID() {
    // There is nothing to update before the label has been made.
    if (!lblClumpNameID) return;
    // The name joins a prefix, the category or scale text as typed, and the minimum patch. For
    // example, orientation with 8 categories, minimum patch 2, min slope 10 and void horizontal
    // gives cl_asp8_2_10vh.
    const std::string minPatch = Str(txtMinClumpSize->text());
    std::string name;
    if (optClumpAspectSlope->isChecked()) {
        name = "cl_asp" + Str(txtAspectNoCat->text()) + "_" + minPatch;
        if (chkUseMinSlope->isChecked()) {
            name += "_" + Str(txtMinSlope->text());
            if (chkVoidHoriz->isChecked()) name += "vh";
        }
    } else if (optClumpContour->isChecked() && optContourScaleZ->isChecked()) {
        // With contour, the xy-interval scale gives cl_con2_2 for factor 2 and minimum patch 2;
        // the z-range scale gives cl_cor10_2 for 10 levels.
        name = "cl_con" + Str(txtContourScaleZ->text()) + "_" + minPatch;
    } else if (optClumpContour->isChecked() && optContourScaleR->isChecked()) {
        name = "cl_cor" + Str(txtContourScaleR->text()) + "_" + minPatch;
    } else {
        // Any other choice, such as Current view, leaves the label with the name it had.
        return;
    }
    lblClumpNameID->setText(QStr(name));
}

void frmCSVView::cmdProcClump_Click() {
    ProcClump(BatchPosition::Alone);
}

// Returns what RunStep returns for the count, run as one step named OPC.
bool frmCSVView::ProcClump(BatchPosition at) {
    // One line for the whole count: a stop in the classes' step or in the count names the
    // tables and images written before it.
    return RunStep("OPC", [&](RunFeedback& feedback) { ClumpStep(at, feedback); });
}

// The count's settings are read and checked first. Then the classes are made in the result field,
// and then the patches are counted, shown and written; each stage uses what the one before it
// left.
void frmCSVView::ClumpStep(BatchPosition at, RunFeedback& feedback) {
    // Current view cannot be chosen on the form, but it is refused here too before anything runs.
    if (optClumpCurrentView->isChecked()) throw UserError("This option is not enabled");
    model.RequireWorkMatrix("OPC");
    PatchCountRunOptions o;
    // Without OPC rotation, `repeats` keeps the default that PatchCountRunOptions gives it.
    if (chkOPCR->isChecked()) o.repeats = ValOf(txtNoOPCRot);
    o.contour = optClumpContour->isChecked();
    o.contourByRange = optContourScaleR->isChecked();
    o.useMinSlope = chkUseMinSlope->isChecked();
    o.voidHoriz = chkVoidHoriz->isChecked();
    // The category count, the minimum patch and the contour factor go in as numbers; the contour
    // range and the minimum slope go in as their text, as typed.
    o.noCat = ValOf(txtAspectNoCat);
    o.minPatch = ValOf(txtMinClumpSize);
    o.contourFactor = ValOf(txtContourScaleZ);
    o.contourRangeText = Str(txtContourScaleR->text());
    o.minSlopeText = Str(txtMinSlope->text());
    CheckPatchCountOptions(o);  // before anything runs

    // The classes: orientation or contour bands in the result field. A refused step ends
    // the count: nothing is counted or written.
    if (o.contour) {
        // The contour bands use the contour frame's own options and save its image when that
        // option is ticked.
        ContourStep(feedback);
    } else {
        // The count's own orientations: no image of them is saved.
        AspectSlopeStep(AspectSlopeMode::Orientation, false, at, feedback);
    }
    // Counts the patches of the classes just left in the result field. `run` holds the counts of
    // the first and last repeats and the name used for the outputs.
    const PatchCountRun run = model.RunPatchCountOnResult(o, feedback);
    const OPCRResult& r = run.counts;

    // The layers in the image boxes; the last box leaves the accepted patches in picBoxU.
    auto show = [&](const PatchLayers& L) {
        model.KeepPatchLayers(L);
        for (int k = 1; k <= 4; ++k)
            ViewICSV(k, -10);
    };

    // Repeat 1 gives the files and the image; the boxes and labels keep the last.
    show(r.firstLayers);
    // The tables are written from the first repeat; the single-file option and `at` are passed to
    // the writer.
    const PatchFiles files =
        model.WritePatchCountTables(run, chkClumpSingResFile->isChecked(), at, feedback);
    if (chkClumpSaveImage->isChecked()) {
        // show(r.firstLayers) ran just before, so picBoxU still holds the first repeat's patches
        // when the bitmap is saved into the folder the tables went to.
        RunSaveBitmap(picBoxU->Image(), files.folder + model.WorkFile.Base + "-" + run.name + ".bmp",
                      feedback);
    }
    // With a single repeat the first layers are also the last, so the boxes are redrawn only when
    // there were more repeats.
    if (r.repeats > 1) show(r.lastLayers);
    // The patch count and the diversity come from the last repeat, with the diversity rounded half
    // to even to three places.
    lblNoClumps->setText(QString::number(r.last.NoClumps));
    lblPDClumped->setText(QStr(FormatGeneral(RoundHalfEven(r.last.PatchDiversityClump, 3))));
    // The labels keep the last rotation's figures; the OPCR is the rotations' mean.
    if (r.repeats > 1) {
        // It describes the result view: a new result or a new work matrix takes it away.
        resultNote_ = QString("OPCR, the mean of %1 rotations: %2 patches, patch diversity "
                              "%3 (the labels show the last rotation).")
                          .arg(r.repeats)
                          .arg(QStr(FormatGeneral(RoundHalfEven(r.NoClumps, 3))))
                          .arg(QStr(FormatGeneral(RoundHalfEven(r.Diversity, 3))));
        // The note is shown on the status line as well as being kept in resultNote_.
        stepStatus->Say(resultNote_);
    }
}

// ------------------------------------------------------------------------------------
// Batch over a folder

void frmCSVView::cmdProcClumpAllFiles_Click() {
    // Each All files button runs the same folder batch, differing only in the analysis it passes.
    ProcessAllFiles(BatchAnalysis::PatchCount);
}
void frmCSVView::cmdProcAspectSlopeAllFiles_Click() {
    ProcessAllFiles(BatchAnalysis::AspectSlope);
}
void frmCSVView::cmdProcContourAllFiles_Click() {
    ProcessAllFiles(BatchAnalysis::Contour);
}
void frmCSVView::cmdCalcSAVolStatsAllFiles_Click() {
    ProcessAllFiles(BatchAnalysis::Statistics);
}

void frmCSVView::ProcessAllFiles(BatchAnalysis analysis) {
    RunHandler("All files", [&] {
        BusyCursor busy;
        // The folder gets a trailing separator so file names can be appended to it directly.
        const std::string folder = DirWithSep(Str(File1->Path()));
        const std::vector<std::string> names = BatchFileNames(folder);
        if (names.empty()) {
            // An empty folder clears the last batch result before refusing, so nothing of an
            // earlier batch is left to describe this one.
            model.LastBatch = FolderBatchResult{};
            throw UserError("There is no .dat file in " + folder +
                                ": \"All files\" analyses the .dat point lists of the folder "
                                "chosen in the folder list. Choose the folder that holds them.",
                            "All files");
        }
        // A stop names every file the batch wrote, those of the file it stopped in too.
        StepFeedback feedback(stepStatus, "All files", pbarProgress);
        feedback.NameByPath();
        // A file that cannot be read or analysed is set aside with its reason, and the
        // batch goes on with the next: one bad file costs neither the files after it nor a
        // second pass.
        const FolderBatchResult r = model.RunBatch(
            folder, names,
            [&](const std::string& name, BatchPosition at) {
                Text1->setText(QStr(name));  // the file in turn, as a click would show it
                // Each file is read, then analysed at the position RunBatch gives it, and then the
                // form repaints so that file's result shows before the next file begins.
                ReadStep(folder, name, feedback);
                AnalysisStep(analysis, at, feedback);
                repaint();
            },
            feedback);
        // When nothing was set aside the batch ends quietly; otherwise the status line and a
        // message box give the files set aside and their reasons.
        if (r.aside.empty()) return;
        const BatchWords words{.done = "analysed", .one = "file", .many = "files"};
        const int count = static_cast<int>(r.files);
        stepStatus->Say(QStr(SetAsideLine("All files", r.aside, count, words)));
        // The normal cursor comes back before the message box, which waits for the user.
        busy.Restore();
        MsgBox(SetAsideMessage(r.aside, count, words), MsgButtons::OK, "All files");
    });
}

// Runs one analysis for one file of a batch. Each case reads its options from the tab just as a
// click on its button would.
void frmCSVView::AnalysisStep(BatchAnalysis analysis, BatchPosition at, RunFeedback& feedback) {
    switch (analysis) {
        case BatchAnalysis::PatchCount:
            ClumpStep(at, feedback);
            return;
        case BatchAnalysis::AspectSlope:
            AspectSlopeStep(SelectedAspectSlopeMode(), chkAspectSlopeSaveImage->isChecked(), at,
                            feedback);
            return;
        case BatchAnalysis::Contour:
            ContourStep(feedback);
            return;
        case BatchAnalysis::Statistics:
            SAVolStep(at, feedback);
            return;
    }
}

// Wraps a step in RunHandler with a busy cursor and a StepFeedback labelled with the step name.
// The body gets that feedback for its progress and its stopping points, and the result is what
// RunHandler returns.
bool frmCSVView::RunStep(const std::string& step, const std::function<void(RunFeedback&)>& body) {
    return RunHandler(step, [&] {
        BusyCursor busy;
        StepFeedback feedback(stepStatus, QStr(step), pbarProgress);
        feedback.NameByPath();
        body(feedback);
    });
}

// Works like RunStep, but when the step leaves the status line empty, the text it had before the
// step is put back.
bool frmCSVView::PictureStep(const std::string& step,
                             const std::function<void(RunFeedback&)>& body) {
    const QString said = stepStatus->Text();
    const bool done = RunStep(step, body);
    if (stepStatus->Text().isEmpty()) stepStatus->Say(said);
    return done;
}

}  // namespace orv
