// The batch tools of the grid functions window: compare, rezero, surface areas,
// extract, fix resolution, regrid at exact resolution, process, smoothing and curvature.
// Each reads its boxes into the options of its run (surffns_run.h), asks the user what
// only the user can answer, and shows what the run returns.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "gridfns/frmSurfFns.h"
#include "gridfns/gridops.h"
#include "platform/core/busy.h"
#include "platform/core/msgbox.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shell/controls.h"
#include "surfer/connection.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"

namespace orv {

// ---- compare, rezero, surface areas

void frmSurfFns::cmdCompareGrids_Click() {
    // With fewer than two listed files there is nothing to pair, so the click only calls
    // PrepareSurfer under a busy pointer and runs no batch.
    if (FileList.FileCount() < 2) {
        BusyCursor busy;
        PrepareSurfer();
        return;
    }
    // Because step is 2, the callback takes file i together with file i + 1 as one pair. The list
    // is numbered from 1, as the check loop in the regrid tool shows.
    const BatchRules rules{.caption = "Compare",
                           .done = "compared",
                           .one = "pair",
                           .many = "pairs",
                           .addWhenEmpty = false,
                           .step = 2};
    // The maximum is used unless the Min option is checked.
    const bool maximum = !optCompareMin->isChecked();
    const std::string tag = Str(txtCompGridOutGridText->text());
    // A message box shows the normal pointer while it is up and the hourglass after it, so
    // the run's pointer is left alone for a message after which the run goes on.
    RunBatch("compare", rules, {}, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        // A file left over without a partner is reported and skipped, and the run goes on. With 3
        // files, i = 3 gives i + 1 = 4, which is past the count of 3, so file 3 has no partner.
        if (i + 1 > FileList.FileCount()) {
            MsgBox(UnpairedGridMessage(f.FullName), MsgButtons::OK, "Compare");
            return Next::Go;
        }
        // The compared grid is recorded as the output of the first file of the pair; the second
        // file's OutName is left as it was.
        f.OutName = RunCompare(
            Engine(),
            {.file = f, .other = FileList[i + 1].FullName, .tag = tag, .maximum = maximum},
            Feedback());
        // Plotting follows the Plot in Surfer box here and in most of the tools below, but fix
        // resolution always plots.
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, PlotTypeChosen());
        return Next::Go;
    });
}

void frmSurfFns::cmdReZero_Click() {
    const BatchRules rules{.caption = "Rezero", .done = "rezeroed"};
    RunBatch("rezero", rules, {}, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        // Each file is rezeroed on its own, and its OutName becomes the rezeroed grid.
        f.OutName = RunRezero(Engine(), f, Feedback());
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, PlotTypeChosen());
        return Next::Go;
    });
}

void frmSurfFns::cmdSAVol_Click() {
    // The table text carries from call to call: each row's run is given the text so far and
    // returns the text that the next row builds on.
    std::string table;
    auto check = [] {
        // The check throws a UserError when VolumeResultsAvailable reports false, which ends the
        // click before any grid is measured.
        if (!VolumeResultsAvailable())
            throw UserError("This function is not available in Surfer v6.");
    };
    const BatchRules rules{.caption = "SA and Vol", .done = "measured"};
    RunBatch("surface area and volume", rules, check, [&](int i, BusyCursor&) {
        // Every row names its table from the folder of file 1, so all rows go into one table in
        // the first file's folder, whatever folders the other files are in.
        table = RunSurfaceAreaRow(
            Engine(),
            {.file = FileList[i], .table = SATableName(FileList[1].Dir), .tableSoFar = table},
            Feedback());
        return Next::Go;
    });
}

// ---- extract and fix resolution

void frmSurfFns::cmdExtract_Click() {
    const bool area = chkRedArea->isChecked();
    ExtractOptions o;
    o.rows = chkRedRow->isChecked();
    // With neither Area nor Rows ticked there is nothing to extract, so the click returns with no
    // message and no run.
    if (!area && !o.rows) return;
    const bool digitise = optRedAreaDig->isChecked();
    // With Area unticked the whole grid is kept. With Area ticked, the digitise option selects
    // corners digitised by the user, and otherwise the unblanked part of the grid is used.
    o.area = !area      ? ExtractOptions::Area::Whole
             : digitise ? ExtractOptions::Area::Corners
                        : ExtractOptions::Area::Unblanked;
    o.factor = optRedRowFactor->isChecked();
    o.factorText = Str(txtRedRowFactor->text());
    o.maxText = Str(txtRedRowMax->text());

    // Boxes that do not depend on the grid are refused before any grid is touched.
    auto check = [&] { CheckExtractOptions(o); };

    const BatchRules rules{.caption = "Extract", .done = "extracted"};
    RunBatch("extract", rules, check, [&](int i, BusyCursor& busy) -> Next {
        BatchFile& f = FileList[i];
        // Each file works on its own copy of the options, so the corners digitised for one file
        // never reach the next file.
        ExtractOptions one = o;
        one.file = f;
        auto skip = [&](const std::string& why) {  // the run goes on: the pointer stays busy
            MsgBox(why + " " + f.Base + " was not extracted.", MsgButtons::OK, "Extract");
            return Next::Go;
        };

        if (one.area == ExtractOptions::Area::Corners) {
            // The digitised points are copied into the grid's folder as extpts.dat, and that copy
            // is then read back for the two corners.
            const std::string copy = f.DirBase + "extpts.dat";
            const std::string instruction =
                "Use 'Digitise' to digitise bottom left and top right of area in " + f.Base +
                " to keep.";
            // A false return from DigitisePromptAndCopy stops the whole run but keeps the file
            // list.
            if (!DigitisePromptAndCopy(instruction, DigitFileName(), f.Dir, copy, f.FullName))
                return Next::StopKeepList;
            Feedback().Wrote(copy);
            const auto pts = ReadDigitPoints(copy);
            // Fewer than two points end the click with a UserError that names the copy and the
            // point count. Any points after the second are not used.
            if (pts.size() < 2)
                throw UserError("The digitised point file " + copy + " holds " +
                                    std::to_string(pts.size()) +
                                    " points; two corners are needed. Digitise them again.",
                                "Digitise map");
            // The first point must lie strictly left of and below the second. For example, (1, 5)
            // followed by (3, 4) fails because 5 >= 4, and equal x or equal y values fail too.
            if (pts[0].x >= pts[1].x || pts[0].y >= pts[1].y) {
                // The run stops after this message, so the normal pointer is restored first; skip
                // does not do this, because the run goes on after it.
                busy.Restore();
                MsgBox("Points invalid - redigitise points.");
                return Next::StopKeepList;
            }
            one.lowerLeft = pts[0];
            one.upperRight = pts[1];
        }

        const ExtractResult r = RunExtract(Engine(), one, Feedback());
        // Corners off the grid and a grid with no unblanked node skip only this file. NotRequired
        // records the returned grid and tells the user, without plotting, and only Written reaches
        // the plot below.
        switch (r.outcome) {
            case ExtractResult::Outcome::CornersOffGrid:
                return skip(
                    "The digitised corners lie off the grid or hold fewer than 2 nodes "
                    "a side between them:");
            case ExtractResult::Outcome::NoUnblankedNode:
                return skip("The grid has no unblanked node:");
            case ExtractResult::Outcome::NotRequired:
                f.OutName = r.grid;
                MsgBox("Grid extraction for " + f.Base + " not required");
                return Next::Go;
            case ExtractResult::Outcome::Written:
                break;
        }
        f.OutName = r.grid;
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, PlotTypeChosen());
        return Next::Go;
    });
}

void frmSurfFns::cmdFixResolution_Click() {
    const BatchRules rules{.caption = "Fix resolution", .done = "regridded", .clearAlways = false};
    RunBatch("fix resolution", rules, {}, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        f.OutName = RunFixResolution(Engine(), f, Feedback());
        // Unlike the other tools, this one plots each result whether or not Plot in Surfer is
        // ticked.
        PlotSurfer(f.OutName, PlotTypeChosen());
        return Next::Go;
    });
}

// ---- regrid at exact resolution

void frmSurfFns::cmdRegridExactResol_Click() {
    const std::string ntext = Str(txtExactNoRC->text());
    // When neither the rows option nor the columns option is checked, the side is RowsCols.
    const ExactSide side = optExactNoR->isChecked()   ? ExactSide::Rows
                           : optExactNoC->isChecked() ? ExactSide::Cols
                                                      : ExactSide::RowsCols;
    const bool textInput = optRegridTxt->isChecked();
    // d, read from the "Del from grd fname" box, is only used when the text option is off.
    const double d = Val(Str(txtRegridDelChar->text()));
    const bool rowOutline = chkRegridIndivTeeth->isChecked();

    auto check = [&] {
        CheckExactRegridOptions({.nodesText = ntext});
        // Cutting more characters than the name has would cut into the folder's name.
        if (textInput) return;
        // The whole list is checked before the run starts, and the first name that d does not fit
        // stops the run, naming that file and its number.
        for (int i = 1; i <= FileList.FileCount(); ++i)
            if (!DeletionFits(FileList[i].Base, d))
                throw UserError("\"Del from grd fname\" is " + FormatGeneral(d) +
                                    ", more characters than the name " + FileList[i].Base +
                                    " (file no. " + std::to_string(i) + ") has. Enter at most " +
                                    std::to_string(FileList[i].Base.size()) + ".",
                                "Regrid");
    };

    const BatchRules rules{.caption = "Regrid", .done = "regridded"};
    RunBatch("regrid", rules, check, [&](int i, BusyCursor& busy) -> Next {
        BatchFile& f = FileList[i];
        const std::string pos = std::to_string(i);
        // Text input uses the blanking file named by OutlineBlnName; otherwise the name comes from
        // ReusedOutlineName, built from the grid's folder, its base and d.
        const std::string bln =
            textInput ? OutlineBlnName(f.DirBase) : ReusedOutlineName(f.DirBase, d);
        // A missing blanking file stops the run and clears the list, whereas the stops in extract
        // keep the list. The pointer is restored first because the run ends.
        if (!IsPlainFile(bln)) {
            busy.Restore();
            MsgBox("Check that blanking file (file no. " + pos + ") is in correct directory.");
            return Next::StopClearList;
        }
        std::string rowBln;
        if (rowOutline) {
            const auto row = RowBlankingName(f.DirBase);
            // An empty name from RowBlankingName fails in the same way as a name with no plain
            // file behind it.
            if (!row || !IsPlainFile(*row)) {
                busy.Restore();
                MsgBox("Check that row blanking file (file no. " + pos +
                       ") is in correct directory.");
                return Next::StopClearList;
            }
            // rowBln stays empty when row outlines are turned off.
            rowBln = *row;
        }

        const ExactRegridResult r = RunExactRegrid(Engine(),
                                                   {.file = f,
                                                    .textInput = textInput,
                                                    .nodesText = ntext,
                                                    .side = side,
                                                    .outline = bln,
                                                    .rowOutline = rowBln},
                                                   Feedback());
        // A regrid that could not be made is reported with the span of the points and skipped, and
        // the run goes on to the next file.
        if (!r.regridded) {
            MsgBox("The points of " + f.Base + " span " + FormatGeneral(r.spanX) + " by " +
                       FormatGeneral(r.spanY) + ": with " + ntext +
                       " nodes the spacing rounds to 0 or a side gets fewer than 2 nodes. " +
                       f.Base + " was not regridded.",
                   MsgButtons::OK, "Regrid");
            return Next::Go;
        }
        // The blanked grid name from the result becomes the file's output and is the one that gets
        // plotted.
        f.OutName = r.names.blanked;
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, PlotTypeChosen());
        return Next::Go;
    });
}

// ---- process

void frmSurfFns::cmdProcess_Click() {
    // MirrorX is the fallback: it is kept when no option in the group is checked, and, within
    // mirroring, when neither Y nor Z is checked.
    ProcessChoice choice = ProcessChoice::MirrorX;
    if (optMirror->isChecked())
        choice = optMirrorY->isChecked()   ? ProcessChoice::MirrorY
                 : optMirrorZ->isChecked() ? ProcessChoice::MirrorZ
                                           : ProcessChoice::MirrorX;
    else if (optRotate->isChecked())
        choice = optRotate180->isChecked()   ? ProcessChoice::Rotate180
                 : optRotate270->isChecked() ? ProcessChoice::Rotate270
                                             : ProcessChoice::Rotate90;
    else if (optTerrain->isChecked())
        choice = cmbProcess->currentText() == "Terrain aspect" ? ProcessChoice::Aspect
                                                               : ProcessChoice::Slope;
    else if (optInverse->isChecked())
        choice = ProcessChoice::Inverse;
    else if (optMouldRotate->isChecked())
        choice = ProcessChoice::Mould;
    // In terrain mode, only the text "Terrain aspect" selects Aspect; any other text selects
    // Slope, including an empty text, which the check below refuses.
    const bool terrain = choice == ProcessChoice::Slope || choice == ProcessChoice::Aspect;
    const std::string minSlopeText = Str(txtTAMinSlope->text());

    auto check = [&] {
        // Empty combo text with terrain chosen is refused before CheckProcessOptions is called.
        if (terrain && cmbProcess->currentText().isEmpty())
            throw UserError("Choose processing procedure.", "Process");
        CheckProcessOptions({.choice = choice, .minSlopeText = minSlopeText});
    };

    const BatchRules rules{.caption = "Process", .done = "processed"};
    RunBatch("process", rules, check, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        f.OutName = RunProcess(
            Engine(), {.file = f, .choice = choice, .minSlopeText = minSlopeText}, Feedback());
        if (chkPlotSurfer->isChecked())
            PlotSurfer(f.OutName,
                       terrain || choice == ProcessChoice::Inverse ? 3 : PlotTypeChosen());
        return Next::Go;
    });
}

// ---- smoothing and curvature

void frmSurfFns::chkCurvature_Click() {
    const bool on = chkCurvature->isChecked();
    // Ticking curvature sets filter size 9, weight 4, the default filter and 3 passes. Unticking
    // sets 3, 3, the predefined filter and 1 pass. Either way, whatever was typed is overwritten.
    txtFilterSize->setText(on ? "9" : "3");
    txtWeight->setText(on ? "4" : "3");
    (on ? optDefFilter : optPDFilter)->setChecked(true);
    txtNoTimes->setText(on ? "3" : "1");
}

void frmSurfFns::cmdSmooth_Click() {
    // The tag is cleared first, so a run that smooths nothing leaves no tag from an earlier click.
    SmoothTag.clear();
    SmoothOptions o;
    // predefined is the opposite of the default filter option, so ticking curvature, which checks
    // optDefFilter, turns predefined off.
    o.predefined = !optDefFilter->isChecked();
    // When no combo item is chosen, the index is -1 and filter 0 is passed instead of the item's
    // data.
    o.filter = cmbPDFilter->currentIndex() < 0 ? 0 : cmbPDFilter->currentData().toInt();
    o.filterItem = Str(cmbPDFilter->currentText());
    o.sizeText = Str(txtFilterSize->text());
    o.weightText = Str(txtWeight->text());
    o.centralWeightText = Str(txtCWeight->text());
    o.passesText = Str(txtNoTimes->text());
    const bool curvature = chkCurvature->isChecked();
    o.curvatureFollows = curvature;

    auto check = [&] { CheckSmoothOptions(o); };

    const BatchRules rules{.caption = "Smooth", .done = "smoothed"};
    RunBatch("smooth", rules, check, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        SmoothOptions one = o;
        one.file = f;
        // The kernel kept from the previous file or click goes in, and the one returned is stored
        // back into KernelSize and KernelMatrix, so the kernel carries from file to file and
        // across clicks.
        one.keptKernelSize = KernelSize;
        one.keptKernel = KernelMatrix;
        const SmoothResult r = RunSmooth(Engine(), one, Feedback());
        f.OutName = r.grid;
        // SmoothTag ends up holding the tag of the last file that was smoothed.
        SmoothTag = r.tag;
        KernelSize = r.kernelSize;
        KernelMatrix = r.kernel;
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, PlotTypeChosen());
        // Curvature is worked out on the smoothed grid, after that grid has been plotted.
        if (curvature) RunCurvatureGrid(Engine(), f.OutName, Feedback());
        return Next::Go;
    });
}

}  // namespace orv
