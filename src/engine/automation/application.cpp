/*
 * Provides a scriptable grid engine's application object, made for version 6 or 8. It keeps its
 * documents (worksheets, reports and plots) in an opening-order list plus a stacking order whose
 * last entry is the active one, and every add, close or activate frees the grids of plot documents
 * behind it. The grid members check their paths and 1-based columns, map OutFmt to a grid format,
 * and fill the engine's argument structs. They then run the engine inside WithProgress, so a
 * client's progress or the status sink sees the run, and inside AsMember, so failures carry the
 * member's name. Some members add a worksheet or report document for their results.
 */
#include "engine/automation/application.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/automation/registry.h"
#include "engine/data/datafile.h"
#include "engine/gridding/griddata.h"
#include "engine/ops/blank.h"
#include "engine/ops/calculus.h"
#include "engine/ops/convert.h"
#include "engine/ops/extract.h"
#include "engine/ops/filter.h"
#include "engine/ops/gridmath.h"
#include "engine/ops/residuals.h"
#include "engine/ops/slice.h"
#include "engine/ops/smooth.h"
#include "engine/ops/transform.h"
#include "engine/ops/volume.h"
#include "platform/core/events.h"
#include "shared/numtext.h"
#include "shared/textcase.h"

namespace orv::engine {

namespace {

// Keeps only the last part of the path, so a document opened from a folder is named by its file
// alone.
std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Runs a member's body; any engine failure becomes an AutomationError that starts
// with the member's name (the core's message already names the file). A stop the user
// asked for stays OperationCancelled.
template <class F>
void AsMember(const std::string& member, F&& body) {
    // These two pass through unchanged, so a message already naming a member is not prefixed twice
    // and a cancel stays a cancel. Any other std::exception gets the member's name, for example
    // "GridConvert: <message>".
    try {
        body();
    } catch (const AutomationError&) {
        throw;
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& e) {
        throw AutomationError(member + ": " + e.what());
    }
}

void RequirePath(const std::string& member, const char* arg, const std::string& value) {
    // Only an empty string counts as missing; the path is not checked here.
    if (value.empty()) throw AutomationError(member + ": the argument " + arg + " is missing");
}

int ZeroBasedColumn(const std::string& member, const char* arg, int col) {
    // Script columns count from 1 and the engine's from 0, so column 3 becomes 2, and 0 or a
    // negative column is refused.
    if (col < 1)
        throw AutomationError(member + ": " + arg + " must be a column number from 1, not " +
                              std::to_string(col));
    return col - 1;
}

}  // namespace

// ---------------------------------------------------------------- documents

void Document::SetPath(const std::string& path, bool rename) {
    // With rename false only the file changes and the document keeps its name. DocumentsChanged is
    // emitted only when the document belongs to an application.
    path_ = path;
    if (rename) name_ = FileNameOf(path);
    if (app_) emit app_->DocumentsChanged();
}

void Document::Save() {
    // The base document refuses saving and cell access; worksheet and report documents define
    // their own Save and SaveAs.
    throw AutomationError("Save: the document " + name_ + " cannot be saved");
}

void Document::SaveAs(const std::string& path) {
    throw AutomationError("SaveAs: the document " + name_ + " cannot be saved as " + path);
}

void Document::Close() {
    // Only an open document attached to an application is closed. A second Close finds open_ false
    // and does nothing.
    if (open_ && app_) app_->CloseDocument(this);
}

std::string Document::Cells(const std::string& ref) const {
    throw AutomationError("Cells(\"" + ref + "\"): the document " + name_ + " is not a worksheet");
}

std::string Document::Cell(int row, int col) const {
    throw AutomationError("GetWksCell(" + std::to_string(row) + ", " + std::to_string(col) +
                          "): the document " + name_ + " is not a worksheet");
}

WorksheetDocument::WorksheetDocument(Application& app, std::string name, Worksheet ws)
    : Document(app, DocKind::Worksheet, std::move(name)), ws_(std::move(ws)) {}

void WorksheetDocument::Save() {
    // A worksheet that never had a file (empty FullName) must first be saved with SaveAs.
    if (FullName().empty())
        throw AutomationError("Save: the worksheet " + Name() +
                              " has no file yet; save it with a file name");
    AsMember("Save", [&] { ws_.SaveAs(FullName()); });
}

void WorksheetDocument::SaveAs(const std::string& path) {
    RequirePath("SaveAs", "FileName", path);
    AsMember("SaveAs", [&] { ws_.SaveAs(path); });
    // The path is recorded only after the write succeeded, so when SaveAs throws the document
    // keeps its earlier file and name.
    SetPath(path);
}

std::string WorksheetDocument::Cells(const std::string& ref) const {
    int row = 0, col = 0;
    // ParseRef turns a reference such as "B166" into row and column; the text is returned as the
    // worksheet holds it.
    if (!Worksheet::ParseRef(ref, row, col))
        throw AutomationError("Cells: \"" + ref + "\" is not a cell reference such as \"B166\"");
    return ws_.Cell(row, col);
}

std::string WorksheetDocument::Cell(int row, int col) const {
    // Rows and columns below 1 are refused here, before the worksheet is asked.
    if (row < 1 || col < 1)
        throw AutomationError("GetWksCell: row and column count from 1, not " +
                              std::to_string(row) + ", " + std::to_string(col));
    return ws_.Cell(row, col);
}

ReportDocument::ReportDocument(Application& app, Report report)
    : Document(app, DocKind::Report, report.title), report_(std::move(report)) {}

void ReportDocument::Save() {
    if (FullName().empty())
        throw AutomationError("Save: the report " + Name() +
                              " has no file yet; save it with a file name");
    AsMember("Save", [&] { report_.SaveAs(FullName()); });
}

void ReportDocument::SaveAs(const std::string& path) {
    RequirePath("SaveAs", "FileName", path);
    AsMember("SaveAs", [&] { report_.SaveAs(path); });
    // The report keeps its own name in the window; only its file changes.
    SetPath(path, false);
}

// ---------------------------------------------------------------- application

Application::Application(int version, QObject* parent) : QObject(parent), version_(version) {
    // Only versions 6 and 8 are accepted. The version then picks the ProgID and the native grid
    // format: DSBB for 6 and DSRB for 8.
    if (version != 6 && version != 8)
        throw AutomationError("The grid engine speaks version 6 or 8, not " +
                              std::to_string(version));
}

Application::~Application() = default;

std::string Application::ProgID() const {
    return version_ == 6 ? kProgIdV6 : kProgIdV8;
}

GridFormat Application::NativeGridFormat() const {
    return version_ == 6 ? GridFormat::DSBB : GridFormat::DSRB;
}

void Application::SetVisible(bool on) {
    // Setting the same value again emits nothing; the signal fires only on a change.
    if (visible_ == on) return;
    visible_ = on;
    emit VisibleChanged(on);
}

void Application::SetInUse(bool on) {
    if (inUse_ == on) return;
    inUse_ = on;
    emit InUseChanged(on);
}

void Application::Quit() {
    // A second Quit does nothing. Each document is marked closed before the list is emptied, so a
    // later Close on a document a script still holds does not call back into the application.
    if (!running_) return;
    running_ = false;
    emit Quitting();
    for (auto& d : docs_)
        d->open_ = false;
    docs_.clear();
    zOrder_.clear();
    UnregisterInstance(this);
}

std::string Application::NextName(const std::string& stem) {
    // Each stem has its own counter, so plots run Plot1, Plot2 while worksheets start at
    // Worksheet1 independently. Stems compare exactly, case included.
    for (auto& [s, n] : nameCounters_) {
        if (s == stem) return stem + std::to_string(++n);
    }
    nameCounters_.emplace_back(stem, 1);
    return stem + "1";
}

void Application::AddDocument(const DocRef& doc) {
    docs_.push_back(doc);
    // Appending to zOrder_ makes the new document the active one, and the plots behind it then
    // release their grids.
    zOrder_.push_back(doc.get());
    ReleaseHiddenPages();
    emit DocumentsChanged();
    emit ActiveDocumentChanged();
}

void Application::CloseDocument(Document* doc) {
    // Marked closed first, so a Close during the signals below does nothing.
    doc->open_ = false;
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), doc), zOrder_.end());
    // Keep the object alive until the signals have been handled.
    DocRef keep;
    // keep holds the document until this function returns, so it survives the signals below even
    // if docs_ held its only other reference.
    auto it =
        std::find_if(docs_.begin(), docs_.end(), [&](const DocRef& d) { return d.get() == doc; });
    if (it != docs_.end()) {
        keep = *it;
        docs_.erase(it);
    }
    ReleaseHiddenPages();
    emit DocumentsChanged();
    emit ActiveDocumentChanged();
}

void Application::Activate(const DocRef& doc) {
    // A closed or unknown document is ignored, and one already on top emits nothing. Otherwise it
    // moves to the end of zOrder_ and becomes active.
    if (!doc || !doc->open_) return;
    auto it = std::find(zOrder_.begin(), zOrder_.end(), doc.get());
    if (it == zOrder_.end()) return;
    if (it + 1 == zOrder_.end()) return;
    zOrder_.erase(it);
    zOrder_.push_back(doc.get());
    ReleaseHiddenPages();
    emit ActiveDocumentChanged();
}

void Application::ReleaseHiddenPages() {
    // The window shows the active document alone: a plot document behind it keeps no
    // grid in memory, and reads its maps' grids again when it is shown.
    const Document* active = zOrder_.empty() ? nullptr : zOrder_.back();
    // Every plot other than the active document gets ReleaseNodes; worksheets and reports are left
    // as they are.
    for (const auto& d : docs_)
        if (d.get() != active)
            if (auto* plot = dynamic_cast<PlotDocument*>(d.get())) plot->Page().ReleaseNodes();
}

Application::DocRef Application::ActiveDocumentOrNull() const {
    if (zOrder_.empty()) return nullptr;
    // shared_from_this needs the document to be owned by a shared pointer; every document added in
    // this file is made with make_shared.
    return zOrder_.back()->shared_from_this();
}

Application::DocRef Application::ActiveDocument() const {
    auto d = ActiveDocumentOrNull();
    if (!d) throw AutomationError("ActiveDocument: no document is open in the grid engine");
    return d;
}

void Application::ActiveWindowClose() {
    auto d = ActiveDocumentOrNull();
    if (!d) throw AutomationError("ActiveWindow.Close: no window is open in the grid engine");
    d->Close();
}

Application::DocRef Application::DocumentsAdd(int docType) {
    DocRef doc;
    // A version 6 plot gets the V6 sheet box on its page. An unknown type is refused before
    // NextName, so it uses up no name.
    if (docType == kDocPlot) {
        auto plot = std::make_shared<PlotDocument>(*this, NextName("Plot"));
        if (version_ == 6) plot->Page().SetSheet(plot::SheetBoxV6());
        doc = plot;
    } else if (docType == kDocWorksheet) {
        Worksheet ws;
        std::string name = NextName("Worksheet");
        ws.SetName(name);
        doc = std::make_shared<WorksheetDocument>(*this, name, std::move(ws));
    } else {
        throw AutomationError("Documents.Add: document type " + std::to_string(docType) +
                              " is not known (1 plot, 2 worksheet)");
    }
    AddDocument(doc);
    return doc;
}

Application::DocRef Application::DocumentsOpen(const std::string& fileName) {
    RequirePath("Documents.Open", "FileName", fileName);
    DocRef doc;
    // Opening and wrapping run inside AsMember, so a read failure is named after Documents.Open.
    // The document is added only once it was made.
    AsMember("Documents.Open", [&] {
        Worksheet ws = Worksheet::Open(fileName);
        auto d = std::make_shared<WorksheetDocument>(*this, FileNameOf(fileName), std::move(ws));
        d->SetPath(fileName);
        doc = d;
    });
    AddDocument(doc);
    return doc;
}

Application::DocRef Application::DocumentsItem(const Variant& index) const {
    if (index.IsNumber()) {
        const double n = index.ToNumber("Documents.Item");
        // The number must be whole and from 1 to the count of open documents; 0 or 2.5 is refused.
        // It counts in opening order (docs_), not in the stacking order.
        if (n >= 1 && n <= docs_.size() && n == static_cast<int>(n))
            return docs_[static_cast<std::size_t>(n) - 1];
        throw AutomationError("Documents.Item: there is no document number " +
                              index.ToText("Index") + " (" + std::to_string(docs_.size()) +
                              " open)");
    }
    const std::string key = index.ToText("Documents.Item");
    for (const auto& d : docs_) {
        // A text key matches a name, or a saved document's full path, regardless of case; the
        // first match in opening order wins.
        if (EqualsNoCase(d->Name(), key) ||
            (!d->FullName().empty() && EqualsNoCase(d->FullName(), key)))
            return d;
    }
    throw AutomationError("Documents.Item: no open document is named \"" + key + "\"");
}

bool Application::FileNew() {
    DocumentsAdd(kDocPlot);
    return true;
}

Application::DocRef Application::FileOpen(const std::string& fileName, int /*fileType*/) {
    try {
        // The errors come from DocumentsOpen, and their leading member name is swapped, so
        // "Documents.Open: ..." becomes "FileOpen: ...".
        return DocumentsOpen(fileName);
    } catch (const AutomationError& e) {
        std::string msg = e.what();
        const std::string prefix = "Documents.Open";
        if (msg.rfind(prefix, 0) == 0) msg = "FileOpen" + msg.substr(prefix.size());
        throw AutomationError(msg);
    }
}

bool Application::FileSaveAs(const std::string& fileName) {
    auto d = ActiveDocumentOrNull();
    if (!d) throw AutomationError("FileSaveAs: no document is open to save as " + fileName);
    // Acts on the active document, so its type decides whether saving is allowed.
    d->SaveAs(fileName);
    return true;
}

bool Application::FileClose() {
    auto d = ActiveDocumentOrNull();
    if (!d) throw AutomationError("FileClose: no document is open");
    d->Close();
    return true;
}

std::string Application::GetWksCell(const DocRef& worksheet, int row, int col) const {
    if (!worksheet) throw AutomationError("GetWksCell: no worksheet given");
    return worksheet->Cell(row, col);
}

void Application::NoteReportSaved(const std::string& path) {
    // Counts report saves and remembers the last path.
    ++reportSaves_;
    lastReportSave_ = path;
}

// ---------------------------------------------------------------- progress

Application::ProgressScope::ProgressScope(Application& app, Progress* progress)
    : app_(app), previous_(app.clientProgress_) {
    // The client's progress is installed for the scope's lifetime, and the destructor puts back
    // the earlier one, so scopes can nest.
    app.clientProgress_ = progress;
}

Application::ProgressScope::~ProgressScope() {
    app_.clientProgress_ = previous_;
}

void Application::SetStatusProgress(ProgressSink sink) {
    statusProgress_ = std::move(sink);
}

template <class Body>
void Application::WithProgress(Body&& body) {
    // A client's progress wins, and without one or a status sink the body gets null. Otherwise the
    // sink makes a fresh Progress that lives exactly as long as the body.
    if (clientProgress_ || !statusProgress_) return body(clientProgress_);
    const std::unique_ptr<Progress> feedback = statusProgress_();
    body(feedback.get());
}

// ---------------------------------------------------------------- grid members

GridOutput Application::OutputFor(const std::optional<int>& outFmt,
                                  const std::string& member) const {
    GridOutput out;
    out.format = NativeGridFormat();
    // Without OutFmt, or with the binary code, the version's native format is kept. Text maps to
    // DSAA and float32 to DSBB; XYZ keeps the native format and sets xyz.
    if (!outFmt) return out;
    switch (*outFmt) {
        case kOutFmtBinary:
            break;
        case kOutFmtText:
            out.format = GridFormat::DSAA;
            break;
        case kOutFmtFloat32Binary:
            out.format = GridFormat::DSBB;
            break;
        case kOutFmtXYZ:
            out.xyz = true;
            break;
        default:
            throw AutomationError(member + ": OutFmt " + std::to_string(*outFmt) +
                                  " is not a known output format (1 binary grid, 2 text grid, "
                                  "3 float32 binary grid, 4 XYZ text)");
    }
    return out;
}

bool Application::GridData(const GridDataArgs& a) {
    const std::string m = "GridData";
    RequirePath(m, "DataFile", a.DataFile);
    RequirePath(m, "OutGrid", a.OutGrid);
    const GridOutput out = OutputFor(a.OutFmt, m);
    // The columns are checked before the algorithm, so a bad column is reported first.
    const int xc = ZeroBasedColumn(m, "xCol", a.XCol);
    const int yc = ZeroBasedColumn(m, "yCol", a.yCol);
    const int zc = ZeroBasedColumn(m, "zCol", a.zCol);
    switch (a.Algorithm) {
        case kAlgInverseDistance:
        case kAlgKriging:
        case kAlgNearestNeighbor:
        case kAlgPolyRegression:
        case kAlgTriangulation:
            break;
        default:
            throw AutomationError(m + ": Algorithm " + std::to_string(a.Algorithm) +
                                  " is not available (1 inverse distance, 2 kriging, 6 nearest "
                                  "neighbour, 7 polynomial regression, 9 triangulation)");
    }

    GridDataOptions opt;
    opt.Algorithm = a.Algorithm;
    opt.NumCols = a.NumCols;
    opt.NumRows = a.NumRows;
    opt.xMin = a.XMin;
    opt.xMax = a.XMax;
    opt.yMin = a.YMin;
    opt.yMax = a.YMax;
    opt.xSpacing = a.xSpacing;
    opt.ySpacing = a.ySpacing;
    opt.RegrMaxXOrder = a.RegrMaxXOrder;
    opt.RegrMaxYOrder = a.RegrMaxYOrder;
    opt.RegrMaxTotalOrder = a.RegrMaxTotalOrder;
    opt.ExclusionFilter = a.ExclusionFilter;
    opt.Power = a.IDPower;
    // A search radius is passed only when search is enabled and a first radius is given; otherwise
    // opt keeps its own default.
    if (a.SearchEnable && a.SearchRad1) opt.SearchRadius = *a.SearchRad1;

    const bool regression = a.Algorithm == kAlgPolyRegression;
    RegressionResult fit;
    PreparedPoints prepared;
    Grid g;
    WithProgress([&](Progress* progress) {
        // The progress bar is split into reading (0 to 10 %), gridding (10 to 90 %) and writing
        // (90 to 100 %).
        ProgressPart reading(progress, 0.0, 0.1), gridding(progress, 0.1, 0.9),
            writing(progress, 0.9, 1.0);
        AsMember(m, [&] {
            prepared = PreparePoints(ReadXYZColumns(a.DataFile, xc, yc, zc, &reading), opt);
            // fit is filled only for polynomial regression; the other algorithms get a null
            // pointer.
            g = GridPrepared(prepared, opt, regression ? &fit : nullptr, &gridding);
            WriteGridOutput(a.OutGrid, g, out, &writing);
        });
    });
    // Formula and report exist only for a regression, so other algorithms are done here.
    if (!regression) return true;

    if (a.CopyFormula) {
        // With c = 1, b = 2 and a = 3 the clipboard gets "z(x,y) = 1 + 2y + 3x", each number as
        // FormatGeneral writes it. No clipboard means no copy.
        const std::string line = "z(x,y) = " + FormatGeneral(fit.c) + " + " + FormatGeneral(fit.b) +
                                 "y + " + FormatGeneral(fit.a) + "x";
        if (auto* cb = QGuiApplication::clipboard()) cb->setText(QString::fromStdString(line));
    }
    if (a.ShowReport) {
        RegressionReportInput in;
        in.dataFile = a.DataFile;
        in.xCol = a.XCol;
        in.yCol = a.yCol;
        in.zCol = a.zCol;
        in.exclusionFilter = a.ExclusionFilter;
        in.rowsRead = prepared.rowsRead;
        in.rowsFiltered = prepared.rowsFiltered;
        // The prepared points are moved into the report, since nothing after this uses them.
        in.points = std::move(prepared.points);
        in.geometry = NodeGeometry{g.nCols, g.nRows, g.xMin, g.xMax, g.yMin, g.yMax};
        in.outGrid = a.OutGrid;
        Report rep = MakeRegressionReport(in, fit);
        rep.title = NextName("Report");
        AddDocument(std::make_shared<ReportDocument>(*this, std::move(rep)));
    }
    return true;
}

bool Application::GridBlank(const GridBlankArgs& a) {
    const std::string m = "GridBlank";
    RequirePath(m, "InGrid", a.InGrid);
    RequirePath(m, "BlankFile", a.BlankFile);
    RequirePath(m, "OutGrid", a.OutGrid);
    // The three paths and the output format go to the engine's blanking as one struct.
    BlankArgs b{a.InGrid, a.BlankFile, a.OutGrid, OutputFor(a.OutFmt, m)};
    WithProgress(
        [&](Progress* progress) { AsMember(m, [&] { ::orv::engine::GridBlank(b, progress); }); });
    return true;
}

bool Application::GridSlice(const GridSliceArgs& a) {
    const std::string m = "GridSlice";
    RequirePath(m, "InGrid", a.InGrid);
    RequirePath(m, "BlankFile", a.BlankFile);
    RequirePath(m, "OutDataFile", a.OutDataFile);
    // A blank output file is not produced here, so asking for one is refused before anything runs.
    if (!a.OutBlankFile.empty())
        throw AutomationError(m +
                              ": OutBlankFile is not supported by the built-in engine; "
                              "leave it out");
    SliceArgs s{a.InGrid, a.BlankFile, a.OutDataFile};
    // Slicing runs without WithProgress, so it reports no progress.
    AsMember(m, [&] { ::orv::engine::GridSlice(s); });
    return true;
}

bool Application::GridResiduals(const GridResidualsArgs& a) {
    const std::string m = "GridResiduals";
    RequirePath(m, "InGrid", a.InGrid);
    RequirePath(m, "DataFile", a.DataFile);
    ResidualsArgs r;
    r.InGrid = a.InGrid;
    r.DataFile = a.DataFile;
    r.xCol = ZeroBasedColumn(m, "xCol", a.xCol);
    r.yCol = ZeroBasedColumn(m, "yCol", a.yCol);
    r.zCol = ZeroBasedColumn(m, "zCol", a.zCol);
    Worksheet ws;
    AsMember(m, [&] {
        if (a.ResidCol) {
            r.ResidCol = ZeroBasedColumn(m, "ResidCol", *a.ResidCol);
        } else {
            // The first column after the data's own.
            const int used = Worksheet::Open(a.DataFile).ColCount();
            r.ResidCol = std::max({used, r.xCol + 1, r.yCol + 1, r.zCol + 1});
        }
        ws = ::orv::engine::GridResiduals(r);
    });
    // The worksheet the engine returns becomes a new document named after the data file and
    // pointing to it.
    auto doc = std::make_shared<WorksheetDocument>(*this, FileNameOf(a.DataFile), std::move(ws));
    doc->SetPath(a.DataFile);
    AddDocument(doc);
    return true;
}

bool Application::GridConvert(const GridConvertArgs& a) {
    const std::string m = "GridConvert";
    RequirePath(m, "InGrid", a.InGrid);
    RequirePath(m, "OutGrid", a.OutGrid);
    ConvertArgs c{a.InGrid, a.OutGrid, OutputFor(a.OutFmt, m)};
    WithProgress(
        [&](Progress* progress) { AsMember(m, [&] { ::orv::engine::GridConvert(c, progress); }); });
    return true;
}

// ---------------------------------------------------------------- filters, smoothing, volumes

bool Application::GridFilter(const GridFilterArgs& a) {
    const std::string m = "GridFilter";
    RequirePath(m, "InGrid", a.InGrid);
    RequirePath(m, "OutGrid", a.OutGrid);
    FilterArgs f;
    f.InGrid = a.InGrid;
    f.OutGrid = a.OutGrid;
    f.NumPasses = a.NumPasses;
    // Filtering has no OutFmt, so it always writes the native format.
    f.out = OutputFor(std::nullopt, m);
    f.spec.Filter = a.Filter;
    f.spec.NumRow = a.NumRow;
    f.spec.NumCol = a.NumCol;
    f.spec.Param1 = a.Param1;
    f.spec.Param2 = a.Param2;
    if (a.UserFilter) {
        // The user filter's values are passed by pointer into a, which outlives the call.
        f.spec.user = &a.UserFilter->values;
        f.spec.userRows = a.UserFilter->rows;
        f.spec.userCols = a.UserFilter->cols;
    }
    WithProgress(
        [&](Progress* progress) { AsMember(m, [&] { ::orv::engine::GridFilter(f, progress); }); });
    return true;
}

bool Application::GridMatrixSmooth(const GridMatrixSmoothArgs& a) {
    const std::string m = "GridMatrixSmooth";
    RequirePath(m, "InGrid", a.InGrid);
    RequirePath(m, "OutGrid", a.OutGrid);
    // Only method 0 is accepted; anything else is refused before the grid is read.
    if (a.Method != 0)
        throw AutomationError(m + ": method " + std::to_string(a.Method) +
                              " is not known (0, the weighted moving average)");
    MatrixSmoothArgs s{a.InGrid, a.RowHalf, a.ColHalf,
                       a.Weight, a.OutGrid, OutputFor(std::nullopt, m)};
    WithProgress([&](Progress* progress) {
        AsMember(m, [&] { ::orv::engine::GridMatrixSmooth(s, progress); });
    });
    return true;
}

bool Application::GridVolume(const GridVolumeArgs& a) {
    const std::string m = "GridVolume";
    RequirePath(m, "Upper", a.Upper);
    VolumeArgs v;
    v.Upper = a.Upper;
    // Lower is either a grid file (text) or a level (number); when it is missing, v keeps its
    // defaults.
    if (a.Lower.IsText()) {
        v.LowerGrid = a.Lower.ToText(m + ": Lower");
        RequirePath(m, "Lower", v.LowerGrid);
    } else if (!a.Lower.IsMissing()) {
        v.LowerLevel = a.Lower.ToNumber(m + ": Lower (a level or a grid file)");
        if (!std::isfinite(v.LowerLevel))
            throw AutomationError(m + ": the level Lower is not a finite number");
    }
    // pResults may be empty, in which case it is made 11 long, or must have at least 11 elements;
    // 1 to 10 elements are refused before anything runs.
    if (a.pResults && a.pResults->Size() != 0 && a.pResults->Size() < 11)
        throw AutomationError(m + ": pResults has " + std::to_string(a.pResults->Size()) +
                              " elements; the results need 11");
    Report rep;
    VolumeResult r;
    WithProgress([&](Progress* progress) {
        AsMember(
            m, [&] { r = ::orv::engine::GridVolume(v, a.ShowReport ? &rep : nullptr, progress); });
    });
    if (a.pResults) {
        // The 11 results are written at indices 1 to 11 in VolumeResultsArray's order.
        if (a.pResults->Size() == 0) *a.pResults = *DoubleArray::List(11);
        const auto values = VolumeResultsArray(r);
        for (int i = 1; i <= 11; ++i)
            (*a.pResults)(i) = values[static_cast<std::size_t>(i) - 1];
    }
    if (a.ShowReport) {
        // The report is named and shown only when ShowReport asked for it to be filled.
        rep.title = NextName("Report");
        AddDocument(std::make_shared<ReportDocument>(*this, std::move(rep)));
    }
    return true;
}

// ---------------------------------------------------------------- transforms, grid
// math, calculus, extraction

bool Application::GridTransform(const GridTransformArgs& a) {
    const std::string m = "GridTransform";
    RequirePath(m, "InGrid", a.InGrid);
    RequirePath(m, "OutGrid", a.OutGrid);
    TransformArgs t;
    t.InGrid = a.InGrid;
    t.Operation = a.Operation;
    t.XOffset = a.XOffset;
    t.YOffset = a.YOffset;
    t.Rotation = a.Rotation;
    t.OutGrid = a.OutGrid;
    // The offsets and rotation are passed unchecked; the engine interprets Operation.
    t.out = OutputFor(a.OutFmt, m);
    WithProgress([&](Progress* progress) {
        AsMember(m, [&] { ::orv::engine::GridTransform(t, progress); });
    });
    return true;
}

bool Application::GridMath(const GridMathArgs& a) {
    const std::string m = "GridMath";
    RequirePath(m, "Function", a.Function);
    RequirePath(m, "InGridA", a.InGridA);
    RequirePath(m, "OutGridC", a.OutGridC);
    // InGridB is not checked here, because a function may use only grid A.
    MathArgs g{a.Function, a.InGridA, a.InGridB, a.OutGridC, OutputFor(a.OutFmt, m)};
    WithProgress(
        [&](Progress* progress) { AsMember(m, [&] { ::orv::engine::GridMath(g, progress); }); });
    return true;
}

bool Application::GridCalculus(const GridCalculusArgs& a) {
    const std::string m = "GridCalculus";
    RequirePath(m, "InGrid", a.InGrid);
    RequirePath(m, "OutGrid", a.OutGrid);
    // Directional curvature needs its angle; the other operations get 0 when Param1 is missing.
    if (a.Operation == kCalcDirectionalCurvature && !a.Param1)
        throw AutomationError(m +
                              ": operation 3 (directional curvature) needs its angle in "
                              "Param1");
    CalculusArgs c;
    c.InGrid = a.InGrid;
    c.Operation = a.Operation;
    c.Param1 = a.Param1.value_or(0.0);
    c.OutGrid = a.OutGrid;
    c.out = OutputFor(a.OutFmt, m);
    WithProgress([&](Progress* progress) {
        AsMember(m, [&] { ::orv::engine::GridCalculus(c, progress); });
    });
    return true;
}

bool Application::GridExtract(const GridExtractArgs& a) {
    const std::string m = "GridExtract";
    RequirePath(m, "InGrid", a.InGrid);
    RequirePath(m, "OutGrid", a.OutGrid);
    ExtractArgs e;
    e.InGrid = a.InGrid;
    // The rows and columns are taken from r1 to r2 and c1 to c2, every rFreq-th and cFreq-th, as
    // the engine reads its box.
    e.box = {a.r1, a.r2, a.rFreq, a.c1, a.c2, a.cFreq};
    e.OutGrid = a.OutGrid;
    e.out = OutputFor(a.OutFmt, m);
    WithProgress(
        [&](Progress* progress) { AsMember(m, [&] { ::orv::engine::GridExtract(e, progress); }); });
    return true;
}

}  // namespace orv::engine
