// The CSV viewer's own part, which every tab uses: the file picker and the read, the
// views of the loaded grid, the work matrix and the result, the 3-D preview, the image
// boxes, mirroring and turns of the loaded grid and its export.
#include "csvview/frmCSVView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "csvview/frmCSVView_parts.h"
#include "platform/core/busy.h"
#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "platform/core/msgbox.h"
#include "platform/filelists.h"
#include "csvview/images_run.h"
#include "platform/picturebox.h"
#include "platform/progressbar.h"
#include "platform/vrmlbounds.h"
#include "platform/vrmlview.h"
#include "shared/files.h"
#include "shared/numtext.h"
#include "shared/scratch.h"
#include "shell/controls.h"
#include "shell/filepicker.h"
#include "shell/savefile.h"

namespace orv {

using namespace csvui;

// ------------------------------------------------------------------------------------
// File picker, reading

void frmCSVView::Command3_Click() {
    // Hands the click to the picker's directory handler, run under RunHandler with the step name
    // "Dir".
    RunHandler("Dir", [&] { picker->DirC_Click(); });
}

void frmCSVView::File1_Click() {
    // The chosen name goes into Text1 first because the read takes its file name from Text1, not
    // from the list. With "View on click" checked, a click therefore reads that file at once.
    RunHandler("File list", [&] { Text1->setText(File1->FileName()); });
    if (chkViewOnClick->isChecked()) ReadCSVFile();
}

void frmCSVView::cmdReadCSV_Click() {
    ReadCSVFile();
}

bool frmCSVView::ReadCSVFile() {
    // The folder gets a separator added so that dir + name in ReadStep forms the full path. Alone
    // marks a read outside a batch, so a successful read also makes the 3-D preview.
    return ReadCSVFile(DirWithSep(Str(File1->Path())), Str(Text1->text()), BatchPosition::Alone);
}

bool frmCSVView::ReadCSVFile(const std::string& dir, const std::string& name, BatchPosition at) {
    // The preview is made only when ReadStep finished and the read stands alone. A read inside a
    // batch leaves the preview to its caller.
    const bool read =
        RunStep("Read CSV", [&](RunFeedback& feedback) { ReadStep(dir, name, feedback); });
    // Esc while the preview is made leaves it unshown, but the file is read.
    if (read && at == BatchPosition::Alone) ShowPreview();
    return read;
}

void frmCSVView::ReadStep(const std::string& dir, const std::string& name, Progress& progress) {
    // A name that still holds the list's wildcard pattern, or no name at all, means no file was
    // chosen. The UserError stops the read before any path is formed or anything changes.
    if (name == "*.dat" || name == "*.csv" || name.empty())
        throw UserError("Choose csv filename", "Filename");
    const std::string path = dir + name;

    // The rule starts as the one kept by the last read, so it holds when neither option is
    // checked. A checked minimum option overrides the default option because it is tested second.
    GridSizeRule rule = model.CSV.Rule;  // "Other": the rule of the last read
    if (optDefaultGridSize->isChecked()) rule = GridSizeRule::Default24;
    if (optMinGridSize->isChecked() || optMinGridSize1->isChecked())
        rule = GridSizeRule::Minimum;
    // The file as it stands before the read: a change while it is read makes the next
    // read read it again.
    const std::optional<CSVReadKey> key =
        ReadKeyOf(path, chkOrigModelFile->isChecked(), rule);
    // Builds the error for a grid that does not fit: the bytes needed to read that many cells plus
    // kViewerBytesPerCell for each cell of the views. When the file size cannot be had, the
    // estimate uses kManyBlocks instead.
    auto notEnoughMemory = [&](double cells) {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(path, ec);
        return NotEnoughMemory(path,
                               CSVGridReadBytes(cells, ec ? kManyBlocks : double(bytes)) +
                                   cells * kViewerBytesPerCell,
                               "Close other programs or use a point list with a coarser "
                               "spacing; the viewer keeps the file it showed.",
                               "Read CSV");
    };

    if (key && model.ShowsRead(*key)) {
        // The grid shown is what this read would give (a click with "View on click"
        // read it): it is not read again, but left as a read leaves it. The views are
        // made before the model changes, as for a read.
        const double cells = static_cast<double>(model.CSV.Grid.cells.size());
        // Both views are built into locals before RetakeRead, so a bad_alloc while making them
        // leaves CSVView, WorkView and the model as they were. The work view is drawn again only
        // when the work matrix is not marked as a copy of the loaded grid.
        try {
            GreyView gridView = LoadedGridView(model.CSV);
            const bool remake = !model.WorkIsLoadedCopy;
            GreyView workView;
            if (remake)
                workView = DrawGreyView(model.CSV.Grid, model.CSV.Bounds.ZMin,
                                        model.CSV.Bounds.ZMax);
            model.RetakeRead();
            // The views are swapped in only after the model has taken the read again.
            CSVView = std::move(gridView);
            if (remake) WorkView = std::move(workView);
        } catch (const std::bad_alloc&) {
            throw notEnoughMemory(cells);
        }
    } else {
        // Read and grid completely before anything of the window changes. Esc stops
        // the read with nothing changed.
        CSVReadResult r = ReadCSVGrid(path, chkOrigModelFile->isChecked(), rule, progress,
                                      AvailableMemoryBytes(), kViewerBytesPerCell);

        // The views, the work matrix and the result field of the new file are made
        // before any is kept: when memory runs out for them the window stays on the
        // file before.
        GreyView gridView, workView;
        // Counted while r still holds the grid, because TakeRead below moves r away.
        const double cells = static_cast<double>(r.Grid.cells.size());
        try {
            gridView = LoadedGridView(r);
            workView = DrawGreyView(r.Grid, r.Bounds.ZMin, r.Bounds.ZMax);
            // TakeRead runs last in the try, after both views exist. If memory runs out for either
            // view, the model stays on the earlier file.
            model.TakeRead(std::move(r), NamesOfCSVFile(dir, name), key);
        } catch (const std::bad_alloc&) {
            throw notEnoughMemory(cells);
        }
        // Moving the finished views in cannot run out of memory, so they are kept outside the try.
        CSVView = std::move(gridView);
        WorkView = std::move(workView);
    }
    // Both paths end here. The results, the title, the messages and the repaint belong to the file
    // now shown, whether it was read anew or kept.
    ClearResults();
    setWindowTitle(QStr("CSV Viewer - " + name));

    // What the read found is said again, as a read would.
    if (!model.CSV.Spacing.Found()) MsgBox("Error", MsgButtons::OK);
    // The words follow the count. With 1 the message reads "1 point of <path> lies ... was left
    // out"; with 3 it reads "3 points of <path> lie ... were left out".
    if (model.CSV.SkippedPoints > 0) {
        const std::string n = std::to_string(model.CSV.SkippedPoints);
        MsgBox(n + (model.CSV.SkippedPoints == 1 ? " point of " : " points of ") + path +
                   (model.CSV.SkippedPoints == 1 ? " lies" : " lie") +
                   " outside the 24 x 24 grid of the default size and " +
                   (model.CSV.SkippedPoints == 1 ? "was" : "were") +
                   " left out. Choose the grid size \"Minimum\" to keep every point.",
               MsgButtons::OK, "Grid size");
    }
    // Both views are painted from what was made above. The result boxes are emptied because their
    // pictures came from the grid shown before.
    PaintCSVView();
    PaintWorkView();
    ClearResultPictures();
}

void frmCSVView::ClearResults() {
    // The analysis numbers in these text boxes describe the previous grid and go first.
    for (QLineEdit* t : {txtSA, txtPA, txtRI, txtVol, txtSAVolRat})
        t->clear();
    lblShannonInfo->clear();
    // The patch count and the multi-tooth steps' report were of the file read before.
    for (QLabel* l : {lblNoClumps, lblPDClumped, lblMultiStatus})
        l->clear();
    // Every cursor readout of the three views goes too, since their coordinates and values were of
    // cells of the earlier grid.
    for (QLabel* l : {lblX_D, lblY_D, lblZ_D, lblXR_D, lblYR_D, lblZR_D, lblX_W, lblY_W, lblZ_W,
                      lblXR_W, lblYR_W, lblZR_W, lblX_P, lblY_P, lblZ_P, lblXR_P, lblYR_P, lblZR_P})
        l->clear();
    // The model's own results are dropped as well, so neither the window nor the model keeps any.
    model.ForgetResults();
}

void frmCSVView::cmdICopy_Click() {
    CopyCSVToWork();
}

void frmCSVView::CopyCSVToWork() {
    RunHandler("Copy", [&] {
        // With nothing read there is nothing to copy, and the click does nothing.
        if (model.CSV.Grid.Empty()) return;
        BusyCursor busy;
        // The view is drawn before MakeWork, so running out of memory while drawing leaves the
        // work matrix untouched. When MakeWork refuses, the new view is dropped and the old work
        // view stays.
        GreyView view = DrawGreyView(model.CSV.Grid, model.CSV.Bounds.ZMin, model.CSV.Bounds.ZMax);
        if (!model.MakeWork()) return;
        WorkView = std::move(view);
        PaintWorkView();
        ClearResultPictures();
    });
}

void frmCSVView::DropResultNote() {
    // The status line is cleared only while it still shows this note, so a later message from
    // another step is left alone. The note itself is forgotten either way.
    if (!resultNote_.isEmpty() && stepStatus->Text() == resultNote_) stepStatus->Clear();
    resultNote_.clear();
}

void frmCSVView::ClearResultPictures() {
    DropResultNote();
    // With Shown false and the per-pixel values gone, moving the mouse over the result box gives
    // no readout.
    ProcViewState.Shown = false;
    ProcViewValue.clear();
    ProcViewFrac.clear();
    BoxViews = {};
    picBoxP->Cls(ProcBoxSize, ProcBoxSize);
    // Each box widget is 4 pixels larger each way than its picture; for example, a ProcBoxSize
    // picture sits in a box ProcBoxSize + 4 wide.
    picBoxP->setFixedSize(ProcBoxSize + 4, ProcBoxSize + 4);
    // The image boxes are numbered 1 to 4; index 0 of picBoxI is not touched here.
    for (int k = 1; k <= 4; ++k) {
        picBoxI[k]->Cls(BoxSize, BoxSize);
        picBoxI[k]->setFixedSize(BoxSize + 4, BoxSize + 4);
    }
}

void frmCSVView::cmdExit_Click() {
    close();
}

// ------------------------------------------------------------------------------------
// Views

void frmCSVView::FillScratch(int w, int h, const std::vector<std::uint32_t>& pixels) {
    // picBoxU is the scratch picture that each view is drawn into at one pixel per cell before it
    // goes into its box. The bitmap exports save from it too.
    picBoxU->SetImage(CellPicture(w, h, pixels));
}

void frmCSVView::StretchScratchInto(PictureBox* box, int w, int h) {
    // The box is cleared to at least 1 x 1, so a zero size still gives a picture. The widget is
    // then made 4 pixels larger each way than the picture.
    box->Cls(std::max(w, 1), std::max(h, 1));
    box->PaintPicture(picBoxU->Image());
    box->setFixedSize(w + 4, h + 4);
}

void frmCSVView::cmdViewCSV_Click() {
    ShowCSVGrid();
}

GreyView frmCSVView::LoadedGridView(const CSVReadResult& read) const {
    // Only cells that SquareCells accepts for the X and Y spacing are drawn, with the threshold
    // options applied. Otherwise the view keeps the grid's size with every value zero, so readouts
    // still find one entry per cell.
    if (SquareCells(read.Spacing.XInt, read.Spacing.YInt)) {
        GreyThreshold thr;
        thr.on = chkThresholdB->isChecked();
        thr.value = ValOf(txtThresholdB);
        return DrawGreyView(read.Grid, read.Bounds.ZMin, read.Bounds.ZMax, thr);
    }
    // Cells that are not square are not drawn: the view shows a cleared picture.
    GreyView v;
    v.width = read.Grid.nx;
    v.height = read.Grid.ny;
    const std::size_t n = read.Grid.cells.size();
    v.z.assign(n, 0);
    v.frac.assign(n, 0);
    v.grey.assign(n, 0);
    return v;
}

void frmCSVView::PaintCSVView() {
    // X and Y are the counts of grid lines across and down. They size the scratch picture at one
    // pixel per cell before it is scaled to fit CSVBoxSize.
    const int X = model.CSVXLines(), Y = model.CSVYLines();
    FillScratch(X, Y, CSVView.pixels);
    const ViewSize s = ResultViewSize(X, Y, CSVBoxSize);
    CSVViewState.Width = s.width;
    CSVViewState.Height = s.height;
    // Pixels per cell across; for example, a view 240 pixels wide over 24 lines gives 10.
    CSVViewState.CellPixels = static_cast<double>(CSVViewState.Width) / X;
    StretchScratchInto(picBoxD, CSVViewState.Width, CSVViewState.Height);
    CSVViewState.Shown = true;
}

void frmCSVView::ShowCSVGrid() {
    RunHandler("View CSV", [&] {
        // The view is drawn again from the loaded grid, so a changed threshold or a mirror or turn
        // shows. Progress reaches one step of two after the paint, and then the preview is made.
        if (model.CSV.Grid.Empty()) return;  // nothing read yet: nothing to draw
        BusyCursor busy;
        StepFeedback progress(stepStatus, "View CSV", pbarProgress);
        CSVView = LoadedGridView(model.CSV);
        PaintCSVView();
        progress.Step(1, 2);
        ShowPreview();
    });
}

void frmCSVView::DrawWorkView() {
    if (model.WorkGrid.Empty()) return;
    BusyCursor busy;
    // The work matrix's own z range sets the grey scale, not the loaded grid's, so the shades
    // follow the work matrix after it changes.
    WorkView = DrawGreyView(model.WorkGrid, model.WorkZMin, model.WorkZMax);
    PaintWorkView();
}

void frmCSVView::PaintWorkView() {
    FillScratch(model.WorkXLines(), model.WorkYLines(), WorkView.pixels);
    const ViewSize s = ResultViewSize(model.WorkXLines(), model.WorkYLines(), WorkBoxSize);
    WorkViewState.Width = s.width;
    WorkViewState.Height = s.height;
    // Same measure as the loaded view: the view width divided by the work matrix's lines across.
    WorkViewState.CellPixels = static_cast<double>(WorkViewState.Width) / model.WorkXLines();
    StretchScratchInto(picBoxW, WorkViewState.Width, WorkViewState.Height);
    WorkViewState.Shown = true;
}

void frmCSVView::ClearPicBox() {
    RunHandler("Clear view", [&] {
        BusyCursor busy;
        // A 28 x 28 scratch picture is blackened where the grid has cells, up to 28 each way; for
        // example, a 20 x 30 grid blackens 20 columns and 28 rows. Shown false then stops readouts
        // over the box.
        picBoxU->Cls(28, 28);
        for (int c = 1; c <= std::min(model.CSVXLines(), 28); ++c)
            for (int r = 1; r <= std::min(model.CSVYLines(), 28); ++r)
                picBoxU->PSet(c - 1, r - 1, qRgb(0, 0, 0));
        CSVViewState.Width = CSVViewState.Height = CSVBoxSize;
        StretchScratchInto(picBoxD, CSVBoxSize, CSVBoxSize);
        CSVViewState.Shown = false;
    });
}

void frmCSVView::ViewICSV(int CurrI, int FromID) {
    RunHandler("Image box", [&] {
        // FromID picks the source. -10 draws the box's own grid afresh and keeps its frac and grey
        // values; -1 takes the work view, 0 the result box, and 1 to 4 another image box. Any
        // other value leaves the source null, and the box is only cleared.
        if (CurrI < 1 || CurrI > 4) return;
        BusyCursor busy;
        const ImageBox& box = model.Boxes[CurrI];
        BoxView& view = BoxViews[CurrI];
        const int X = box.XLines(), Y = box.YLines();
        // A box with no lines has nothing to show, and its picture is left as it was.
        if (X <= 0 || Y <= 0) return;
        QImage source;
        if (FromID == -10) {
            const GreyView v = DrawGreyView(box.Grid, box.ZMin, box.ZMax);
            view.Frac = v.frac;
            view.Grey = v.grey;
            FillScratch(X, Y, v.pixels);
            source = picBoxU->Image();
        } else if (FromID == -1) {
            source = picBoxW->Image();
        } else if (FromID == 0) {
            source = picBoxP->Image();
        } else if (FromID >= 1 && FromID <= 4) {
            source = picBoxI[FromID]->Image();
        }
        // The box is sized from its own grid's lines, even when the picture comes from another
        // box, and the picture is painted into that size.
        const ViewSize s = ResultViewSize(X, Y, BoxSize);
        view.Width = s.width;
        view.Height = s.height;
        picBoxI[CurrI]->Cls(std::max(s.width, 1), std::max(s.height, 1));
        if (!source.isNull()) picBoxI[CurrI]->PaintPicture(source);
        picBoxI[CurrI]->setFixedSize(s.width + 4, s.height + 4);
    });
}

void frmCSVView::cmdCopyWRL_Click() {
    ShowPreview();
}

void frmCSVView::ClearPreview() {
    // Resetting previewScratch_ deletes its temporary file. The name is cleared too, so
    // ShowPreview makes a fresh file next time.
    Cortona1->Clear();
    previewScratch_.reset();  // its file goes with it
    VrmlPreviewFile.clear();
}

void frmCSVView::ShowPreview() {
    RunHandler("3-D preview", [&] {
        // Whether the viewer can show the grid is known from its size: a preview it would
        // refuse is not written (for a large grid that took longer than the read).
        const PreviewDecision shown = DecidePreview(model.CSV.Grid.nx, model.CSV.Grid.ny, kVrmlMaxPoints,
                                                    kVrmlMaxTriangles, AvailableMemoryBytes());
        // DecidePreview weighs the grid's nodes against the viewer's point and triangle limits and
        // the free memory before anything is written.
        if (!shown.shown) {
            // Nothing of an earlier grid's preview stays to be taken for this one's.
            ClearPreview();
            stepStatus->Say(QStr(shown.why));
            return;
        }
        BusyCursor busy;
        StepFeedback progress(stepStatus, "3-D preview", pbarProgress);
        // One temporary .wrl file is made on first use, and every later preview writes over it.
        if (!previewScratch_) {
            previewScratch_ = std::make_unique<PrivateTempFile>(".wrl");
            VrmlPreviewFile = previewScratch_->path;
        }
        model.WritePreview(VrmlPreviewFile, progress);
        // A cancel during the write stops here, before the viewer loads the file.
        progress.ThrowIfCancelled();
        // A file the viewer refuses becomes a UserError naming the viewer's reason, the preview
        // file and the loaded CSV file.
        if (!Cortona1->LoadFile(QStr(VrmlPreviewFile)))
            throw UserError(
                PreviewRefusal(Str(Cortona1->LoadError()), VrmlPreviewFile, model.CSVFile.Path),
                "3-D preview");
        // Fits the viewer's view to the loaded scene.
        Cortona1->Fit();
    });
}

namespace {
void SetReadout(const Readout& r, QLabel* x, QLabel* y, QLabel* z, QLabel* xr, QLabel* yr,
                QLabel* zr) {
    // Fills the six readout labels of one view: the position and value, and the three R fields of
    // the Readout.
    x->setText(QStr(r.X));
    y->setText(QStr(r.Y));
    z->setText(QStr(r.Z));
    xr->setText(QStr(r.XR));
    yr->setText(QStr(r.YR));
    zr->setText(QStr(r.ZR));
}

std::optional<double> ValueAt(const std::vector<double>& v, int width, const CellUnderMouse& c) {
    // Columns and picture rows count from 1, so the index is (row - 1) * width + (column - 1); for
    // example, row 2, column 3 of a 24-wide view gives 27. An index past the end gives no value
    // instead of a read outside the vector.
    const std::size_t k = static_cast<std::size_t>(c.pictureRow - 1) * width + (c.column - 1);
    if (k >= v.size()) return std::nullopt;
    return v[k];
}
}  // namespace

void frmCSVView::picBoxD_MouseMove(int, int, int X, int Y) {
    // A readout needs a shown view and a non-empty grid. The value shown is the grey level of the
    // view drawn last, not a new computation.
    if (!CSVViewState.Shown || model.CSV.Grid.Empty()) return;
    const CellUnderMouse c =
        CellAt(X, Y, model.CSVXLines(), model.CSVYLines(), CSVViewState.Width, CSVViewState.Height);
    SetReadout(ReadoutFor(model.CSV.Grid, c, ValueAt(CSVView.grey, model.CSVXLines(), c)), lblX_D, lblY_D,
               lblZ_D, lblXR_D, lblYR_D, lblZR_D);
}

void frmCSVView::picBoxW_MouseMove(int, int, int X, int Y) {
    // Same as the loaded view, but over the work matrix and its view.
    if (!WorkViewState.Shown || model.WorkGrid.Empty()) return;
    const CellUnderMouse c =
        CellAt(X, Y, model.WorkXLines(), model.WorkYLines(), WorkViewState.Width, WorkViewState.Height);
    SetReadout(ReadoutFor(model.WorkGrid, c, ValueAt(WorkView.grey, model.WorkXLines(), c)), lblX_W, lblY_W,
               lblZ_W, lblXR_W, lblYR_W, lblZR_W);
}

void frmCSVView::picBoxP_MouseMove(int, int, int X, int Y) {
    // The result box reads ProcViewValue, the values kept from the rendered result, rather than a
    // grey level.
    if (!ProcViewState.Shown || model.ProcGrid.Empty()) return;
    const CellUnderMouse c =
        CellAt(X, Y, model.ProcXLines(), model.ProcYLines(), ProcViewState.Width, ProcViewState.Height);
    SetReadout(ReadoutFor(model.ProcGrid, c, ValueAt(ProcViewValue, model.ProcXLines(), c)), lblX_P, lblY_P,
               lblZ_P, lblXR_P, lblYR_P, lblZR_P);
}

// ------------------------------------------------------------------------------------
// Image boxes

void frmCSVView::cmdCopyPicBox_Click() {
    // Both codes start at 0, so if reading the lists fails they stay equal and nothing is copied.
    int from = 0, to = 0;
    RunHandler("Copy", [&] {
        // "W" codes the work matrix as -1 and "P" the result box as 0; any other text is taken as
        // its box number, matching CopyPicBoxProc's codes.
        auto code = [](const QString& t) { return t == "W" ? -1 : t == "P" ? 0 : t.toInt(); };
        from = code(cmbPicBoxCopyFrom->currentText());
        to = code(cmbPicBoxCopyTo->currentText());
    });
    if (from != to) CopyPicBoxProc(from, to);
}

void frmCSVView::CopyPicBoxProc(int PBFI, int PBTI) {
    RunHandler("Copy", [&] {
        // When the model refuses the copy, nothing is redrawn. A copy to the work matrix draws the
        // work view from its grid; any other target repaints the image box from the source's
        // picture.
        if (!model.CopyMatrix(PBFI, PBTI, ProcViewState.Shown)) return;
        if (PBTI == -1) {
            DrawWorkView();
        } else {
            ViewICSV(PBTI, PBFI);
        }
    });
}

void frmCSVView::cmdImageOutput_Click() {
    PictureStep("Output image", [&](RunFeedback& feedback) {
        // The work view is drawn again into the scratch picture before saving, so the bitmap is
        // the work matrix at one pixel per cell, whatever picture was drawn last.
        model.RequireWorkMatrix("Output image");
        DrawWorkView();
        RunSaveBitmap(picBoxU->Image(), model.StemPath(".bmp"), feedback);
    });
}

void frmCSVView::cmdImageProcOutput_Click() {
    // The picture drawn last, whichever step drew it: after an analysis its result, after
    // a view that view.
    PictureStep("Output processed image", [&](RunFeedback& feedback) {
        // Unlike "Output image", the scratch picture is saved as it stands. The file name puts the
        // text of txtImageProcExportAddText before ".bmp".
        model.RequireWorkMatrix("Output processed image");
        RunSaveBitmap(picBoxU->Image(),
                      model.StemPath(Str(txtImageProcExportAddText->text()) + ".bmp"), feedback);
    });
}

// ------------------------------------------------------------------------------------
// Mirroring and quarter turns of the loaded grid

void frmCSVView::TransformCSV(const char* step, void (*transform)(XYZMatrix&)) {
    RunHandler(step, [&] {
        // The transform changes the grid held in the model. The view, and with it the preview, is
        // redrawn only when it was shown, so a hidden view stays hidden.
        if (model.CSV.Grid.Empty()) return;
        BusyCursor busy;
        model.ChangeLoadedGrid(transform);
        if (CSVViewState.Shown) ShowCSVGrid();
    });
}

void frmCSVView::cmdMirrorHoriz_Click() {
    // Each button differs only in its step name and in the XYZMatrix function that TransformCSV
    // applies.
    TransformCSV("Mirror CSV", MirrorHoriz);
}

void frmCSVView::cmdMirrorVert_Click() {
    TransformCSV("Mirror CSV", MirrorVert);
}

void frmCSVView::cmdRotateACW_Click() {
    TransformCSV("Rotate CSV", RotateACW);
}

void frmCSVView::cmdRotateCW_Click() {
    TransformCSV("Rotate CSV", RotateCW);
}

void frmCSVView::cmdRotate180_Click() {
    TransformCSV("Rotate CSV", Rotate180);
}

void frmCSVView::cmdOutputCSV_Click() {
    RunHandler("Output CSV", [&] {
        // Unlike the views, which do nothing without a grid, writing with nothing read is reported
        // to the user.
        if (model.CSV.Grid.Empty())
            throw UserError("Read a point list first: there is no grid to write yet.",
                            "Output CSV");
        const std::optional<std::string> path = AskSaveFileName(this, Dir1->Path());
        if (!path) return;  // cancelled: nothing is written
        BusyCursor busy;
        StepFeedback feedback(stepStatus, "Output CSV", pbarProgress);
        feedback.NameByPath();
        // The grid is written as it now stands, including any mirroring or turns applied since it
        // was read.
        model.WriteLoadedGridCSV(*path, feedback);
    });
}

// ------------------------------------------------------------------------------------
// Analyses


void frmCSVView::DisplayResultsPPicBox() {
    // Called after an analysis has filled the model's result grid; the options below are read from
    // the window at this moment.
    DropResultNote();  // it described the result this one replaces
    RenderOptions o;
    // An aspect or slope analysis maps to its own result kind, a contour to Contour, and any other
    // analysis to Plain.
    if (const std::optional<AspectSlopeMode> mode = AspectSlopeModeOf(model.ProcType)) {
        o.kind = ResultKindFor(*mode);
    } else {
        o.kind = model.ProcType == ResultType::Contour ? ResultKind::Contour : ResultKind::Plain;
    }
    // A category count that is not a whole number becomes NaN, and RenderProc receives it as such.
    const std::optional<double> cats = ParseWholeNumber(Str(txtAspectNoCat->text()));
    o.aspectCategories = cats ? *cats : std::numeric_limits<double>::quiet_NaN();
    o.useMinSlope = chkUseMinSlope->isChecked();
    o.minSlope = ValOf(txtMinSlope);
    o.light.azimuth = ValOf(txtSRHoriz);
    o.light.altitude = ValOf(txtSRVert);
    o.light.b = ValOf(txtSRb);
    o.light.w = ValOf(txtSRw);
    RenderedImage img = model.RenderProc(o);
    // The per-pixel values and fractions are kept for the mouse readouts over the result box.
    ProcViewValue = std::move(img.value);
    ProcViewFrac = std::move(img.frac);
    FillScratch(img.width, img.height, img.pixels);

    // The box is sized from the result grid's lines, while the picture has the rendered image's
    // own width and height.
    const ViewSize s = ResultViewSize(model.ProcXLines(), model.ProcYLines(), ProcBoxSize);
    ProcViewState.Width = s.width;
    ProcViewState.Height = s.height;
    StretchScratchInto(picBoxP, ProcViewState.Width, ProcViewState.Height);
    ProcViewState.Shown = true;
}


}  // namespace orv
