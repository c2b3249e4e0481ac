// The batch tools of the grid functions window: compare, rezero, surface areas,
// extract, fix resolution, regrid at exact resolution, process, smoothing and curvature.
// Names, boxes and tables come from gridops.h; this file asks the engine and the user.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

#include "gridfns/frmSurfFns.h"
#include "gridfns/gridops.h"
#include "platform/core/busy.h"
#include "platform/core/msgbox.h"
#include "platform/core/progress.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "shared/textio.h"
#include "shell/controls.h"
#include "surfer/connection.h"
#include "surfer/digitise.h"
#include "surfer/enginecalls.h"
#include "surfer/gridstats.h"

namespace orv {

namespace {

// The last running maximum under the result's name. Its bytes are already those the
// engine writes for the grid, so a copy through a temporary beside the result does what
// a "C=A" grid formula would, without reading, evaluating and writing the grid again; a
// failure leaves nothing under the result's name.
void CopyIntoPlace(const std::string& from, const std::string& to) {
    AtomicFile out(to);
    std::error_code ec;
    std::filesystem::copy_file(from, out.TempPath(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    std::string why = ec ? ec.message() : std::string();
    if (!ec) {
        try {
            out.Commit();
            return;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    throw UserError("The curvature grid " + to + " cannot be written: " + why);
}

void GridMathMax(const std::string& grid, const std::string& a, const std::string& b,
                 const std::string& c) {
    CallGridMath(App(), grid, "C=max(A,B)", a, b, c);
}

}  // namespace

GridStats frmSurfFns::Geometry(const std::string& grid, unsigned v6Cells) {
    return ToolGeometry(Engine(), grid, v6Cells, *this);
}

// ---- compare, rezero, surface areas

void frmSurfFns::cmdCompareGrids_Click() {
    if (FileList.FileCount() < 2) {
        BusyCursor busy;
        PrepareSurfer();
        return;
    }
    BatchRules rules;
    rules.addWhenEmpty = false;
    rules.step = 2;
    const bool maximum = !optCompareMin->isChecked();
    const std::string tag = Str(txtCompGridOutGridText->text());
    // A message box shows the normal pointer while it is up and the hourglass after it, so
    // the run's pointer is left alone for a message after which the run goes on.
    RunBatch("compare", rules, {}, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        if (i + 1 > FileList.FileCount()) {
            MsgBox(UnpairedGridMessage(f.FullName), MsgButtons::OK, "Compare");
            return Next::Go;
        }
        f.OutName = RunCompare(Engine(),
                               {.file = f, .other = FileList[i + 1].FullName, .tag = tag,
                                .maximum = maximum},
                               *this, RunProgress());
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, PlotTypeChosen());
        return Next::Go;
    });
}

void frmSurfFns::cmdReZero_Click() {
    RunBatch("rezero", true, {}, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        f.OutName = RunRezero(Engine(), f, *this, RunProgress());
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, PlotTypeChosen());
        return Next::Go;
    });
}

void frmSurfFns::cmdSAVol_Click() {
    std::string table;
    auto check = [] {
        if (!VolumeResultsAvailable())
            throw UserError("This function is not available in Surfer v6.");
    };
    RunBatch("surface area and volume", true, check, [&](int i, BusyCursor&) {
        table = RunSurfaceAreaRow(
            Engine(),
            {.file = FileList[i], .table = SATableName(FileList[1].Dir), .tableSoFar = table},
            *this, RunProgress());
        return Next::Go;
    });
}

// ---- extract and fix resolution

void frmSurfFns::cmdExtract_Click() {
    const bool area = chkRedArea->isChecked();
    ExtractOptions o;
    o.rows = chkRedRow->isChecked();
    if (!area && !o.rows) return;
    const bool digitise = optRedAreaDig->isChecked();
    o.area = !area      ? ExtractOptions::Area::Whole
             : digitise ? ExtractOptions::Area::Corners
                        : ExtractOptions::Area::Unblanked;
    o.factor = optRedRowFactor->isChecked();
    o.factorText = Str(txtRedRowFactor->text());
    o.maxText = Str(txtRedRowMax->text());

    // Boxes that do not depend on the grid are refused before any grid is touched.
    auto check = [&] { CheckExtractOptions(o); };

    RunBatch("extract", true, check, [&](int i, BusyCursor& busy) -> Next {
        BatchFile& f = FileList[i];
        ExtractOptions one = o;
        one.file = f;
        auto skip = [&](const std::string& why) {  // the run goes on: the pointer stays busy
            MsgBox(why + " " + f.Base + " was not extracted.", MsgButtons::OK, "Extract");
            return Next::Go;
        };

        if (one.area == ExtractOptions::Area::Corners) {
            // The geometry first: version 6 reads it through the engine's documents.
            one.geometry = Geometry(f.FullName, kV6Geometry);
            const std::string copy = f.DirBase + "extpts.dat";
            const std::string instruction =
                "Use 'Digitise' to digitise bottom left and top right of area in " + f.Base +
                " to keep.";
            if (!DigitisePromptAndCopy(instruction, DigitFileName(), f.Dir, copy, f.FullName))
                return Next::StopKeepList;
            Wrote(copy);
            const auto pts = ReadDigitPoints(copy);
            if (pts.size() < 2)
                throw UserError("The digitised point file " + copy + " holds " +
                                    std::to_string(pts.size()) +
                                    " points; two corners are needed. Digitise them again.",
                                "Digitise map");
            if (pts[0].x >= pts[1].x || pts[0].y >= pts[1].y) {
                busy.Restore();
                MsgBox("Points invalid - redigitise points.");
                return Next::StopKeepList;
            }
            one.lowerLeft = pts[0];
            one.upperRight = pts[1];
        }

        const ExtractResult r = RunExtract(Engine(), one, *this, RunProgress());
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
    RunBatch("fix resolution", false, {}, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        f.OutName = RunFixResolution(Engine(), f, *this, RunProgress());
        PlotSurfer(f.OutName, PlotTypeChosen());
        return Next::Go;
    });
}

// ---- regrid at exact resolution

void frmSurfFns::cmdRegridExactResol_Click() {
    const std::string ntext = Str(txtExactNoRC->text());
    const auto N = ExactNodeCount(ntext);
    const ExactSide side = optExactNoR->isChecked()   ? ExactSide::Rows
                           : optExactNoC->isChecked() ? ExactSide::Cols
                                                      : ExactSide::RowsCols;
    const bool textInput = optRegridTxt->isChecked();
    const double d = Val(Str(txtRegridDelChar->text()));
    const bool rowOutline = chkRegridIndivTeeth->isChecked();

    auto check = [&] {
        if (!N)
            throw UserError("\"Exact no.\" must be a number from 2 to " +
                                std::to_string(kMaxExactNodes) +
                                "; since it names the output folders, it may not hold \\ / "
                                ": * ? \" < > |. It is \"" +
                                ntext + "\".",
                            "Regrid");
        // Cutting more characters than the name has would cut into the folder's name.
        if (textInput) return;
        for (int i = 1; i <= FileList.FileCount(); ++i)
            if (!DeletionFits(FileList[i].Base, d))
                throw UserError("\"Del from grd fname\" is " + FormatGeneral(d) +
                                    ", more characters than the name " + FileList[i].Base +
                                    " (file no. " + std::to_string(i) + ") has. Enter at most " +
                                    std::to_string(FileList[i].Base.size()) + ".",
                                "Regrid");
    };

    RunBatch("regrid", true, check, [&](int i, BusyCursor& busy) -> Next {
        BatchFile& f = FileList[i];
        const std::string pos = std::to_string(i);
        const std::string bln =
            textInput ? OutlineBlnName(f.DirBase) : ReusedOutlineName(f.DirBase, d);
        if (!IsPlainFile(bln)) {
            busy.Restore();
            MsgBox("Check that blanking file (file no. " + pos + ") is in correct directory.");
            return Next::StopClearList;
        }
        std::string rowBln;
        if (rowOutline) {
            const auto row = RowBlankingName(f.DirBase);
            if (!row || !IsPlainFile(*row)) {
                busy.Restore();
                MsgBox("Check that row blanking file (file no. " + pos +
                       ") is in correct directory.");
                return Next::StopClearList;
            }
            rowBln = *row;
        }

        const ExactRegridResult r = RunExactRegrid(Engine(),
                                                   {.file = f,
                                                    .textInput = textInput,
                                                    .nodes = *N,
                                                    .nodesText = ntext,
                                                    .side = side,
                                                    .outline = bln,
                                                    .rowOutline = rowBln},
                                                   *this, RunProgress());
        if (!r.regridded) {
            MsgBox("The points of " + f.Base + " span " + FormatGeneral(r.spanX) + " by " +
                       FormatGeneral(r.spanY) + ": with " + ntext +
                       " nodes the spacing rounds to 0 or a side gets fewer than 2 nodes. " +
                       f.Base + " was not regridded.",
                   MsgButtons::OK, "Regrid");
            return Next::Go;
        }
        f.OutName = r.names.blanked;
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, PlotTypeChosen());
        return Next::Go;
    });
}

// ---- process

void frmSurfFns::cmdProcess_Click() {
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
    const bool terrain = choice == ProcessChoice::Slope || choice == ProcessChoice::Aspect;
    const std::string minSlopeText = Str(txtTAMinSlope->text());

    auto check = [&] {
        if (terrain && cmbProcess->currentText().isEmpty())
            throw UserError("Choose processing procedure.", "Process");
        CheckProcessOptions({.choice = choice, .minSlopeText = minSlopeText});
    };

    RunBatch("process", true, check, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        f.OutName = RunProcess(Engine(), {.file = f, .choice = choice, .minSlopeText = minSlopeText},
                               *this, RunProgress());
        if (chkPlotSurfer->isChecked())
            PlotSurfer(f.OutName,
                       terrain || choice == ProcessChoice::Inverse ? 3 : PlotTypeChosen());
        return Next::Go;
    });
}

// ---- smoothing and curvature

void frmSurfFns::chkCurvature_Click() {
    const bool on = chkCurvature->isChecked();
    txtFilterSize->setText(on ? "9" : "3");
    txtWeight->setText(on ? "4" : "3");
    (on ? optDefFilter : optPDFilter)->setChecked(true);
    txtNoTimes->setText(on ? "3" : "1");
}

void frmSurfFns::cmdSmooth_Click() {
    SmoothTag.clear();
    const double n = Val(Str(txtFilterSize->text()));
    const double w = Val(Str(txtWeight->text()));
    const double h = (n - 1) / 2;

    auto check = [&] {
        if (!FilterSizeOdd(n)) throw UserError("Filter size must be odd number.", "Filter");
        // Checked before the own kernel (n x n values, and a copy) is built.
        if (n > kMaxFilterSize)
            throw UserError("\"Filter size (n)\" must be an odd number from 1 to " +
                                std::to_string(kMaxFilterSize) + "; it is \"" +
                                Str(txtFilterSize->text()) + "\".",
                            "Filter");
        if (!GridFilterAvailable() && !optDefFilter->isChecked())
            throw UserError("Must only use 'Define filter' option with Surfer v6.", "Filter");
        if (GridFilterAvailable() && optPDFilter->isChecked() && cmbPDFilter->currentIndex() < 0)
            throw UserError("Choose filter.", "Filter");
    };

    const bool curvature = chkCurvature->isChecked();
    RunBatch("smooth", true, check, [&](int i, BusyCursor&) {
        BatchFile& f = FileList[i];
        // With the curvature grid, the smoothing takes about a fifth of the file's time.
        Stage("smooth", 0, curvature ? 0.2 : 1);
        if (!GridFilterAvailable()) {
            SmoothTag = MatrixSmoothTag(n);
            f.OutName = f.DirBase + SmoothTag + ".grd";
            CallGridMatrixSmooth(App(), f.FullName, w, h, f.OutName);
            Wrote(f.OutName);
        } else {
            const std::string passesText = Str(txtNoTimes->text());
            const double passes = Val(passesText);
            int filter = 5;
            if (optPDFilter->isChecked()) {
                filter = cmbPDFilter->currentData().toInt();
                SmoothTag =
                    PredefinedTag(Str(cmbPDFilter->currentText()), Str(txtFilterSize->text()),
                                  Str(txtWeight->text()), Str(txtCWeight->text()));
            } else {
                KernelSize = static_cast<int>(n);
                KernelMatrix.assign(static_cast<std::size_t>(KernelSize) * KernelSize, 1.0);
                const int centre = KernelSize / 2;  // row and column n/2 + 0.5, from 1
                KernelMatrix[static_cast<std::size_t>(centre) * KernelSize + centre] = w;
                SmoothTag = OwnKernelTag(n, w);
            }
            SmoothTag = WithPasses(SmoothTag, passes, passesText);
            f.OutName = f.DirBase + SmoothTag + ".grd";
            CallGridFilter(App(), {.InGrid = f.FullName,
                                   .Filter = filter,
                                   .NumPasses = passes,
                                   .Size = n,
                                   .KernelSize = KernelSize,
                                   .Kernel = KernelMatrix,
                                   .OutGrid = f.OutName});
            Wrote(f.OutName);
        }
        if (chkPlotSurfer->isChecked()) PlotSurfer(f.OutName, PlotTypeChosen());
        if (curvature) CurvatureGrid(f.OutName);
        return Next::Go;
    });
}

// The largest directional curvature over 0 to 180 degrees in steps of 10. The 19
// directional grids and the running maxima live in a folder of this step's own, removed
// afterwards whatever happens: named after the grid beside it, they could replace a
// user's grid (a tag "_fa5" would make "..._fa51.grd", itself a real output).
void frmSurfFns::CurvatureGrid(const std::string& G) {
    PrivateTempFolder scratch;
    const int N = kCurvatureSteps;
    // Each engine member its equal share of the rest of the file's bar.
    const int calls = 2 * N + 1;
    int done = 0;
    auto stage = [&](const std::string& what) {
        Stage(what, 0.2 + 0.8 * done / calls, 0.2 + 0.8 * (done + 1) / calls);
        ++done;
    };
    auto direction = [&](int a) { return scratch.File(std::to_string(a) + ".grd"); };
    auto maximum = [&](int c) { return scratch.File("m" + std::to_string(c) + ".grd"); };
    for (int a = 0; a <= N; ++a) {
        const int angle = a * kCurvatureStep;
        stage("curvature at " + std::to_string(angle) + " degrees");
        CallGridCurvature(App(), G, angle, direction(a));
    }
    stage("largest curvature");
    GridMathMax(G, direction(0), direction(1), maximum(0));
    for (int c = 1; c <= N - 1; ++c) {
        stage("largest curvature");
        GridMathMax(G, direction(c + 1), maximum(c - 1), maximum(c));
    }
    CopyIntoPlace(maximum(N - 1), CurvatureOutName(G));
    Wrote(CurvatureOutName(G));
}

}  // namespace orv
