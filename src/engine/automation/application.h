#pragma once
// The Application object of the built-in grid engine: the members the toolkit calls,
// in two dialects.
//
//  - Typed calls, one C++ function per member, taking a record whose fields are the
//    version-8 named arguments (members.h):
//      app.GridData({.DataFile = f, .Algorithm = 9, .ShowReport = false, .OutGrid = g});
//  - Version-6 positional calls through a binder that maps the list (with omitted
//    positions) onto the same record by the member's version-6 parameter table:
//      app.v6("GridData", {f, 0, 1, 2, xmin, xmax, ymin, ymax, dx, dy, Missing, Missing, 1, g});
//  - Version-8 calls written as the named-argument calls they stand for (names match
//    without regard to letter case) or positionally by the version-8 table:
//      app.v8("GridData", {{"DataFile", f}, {"xCol", 1}, ...});
//      app.v8pos("GridConvert", {in, out, 4});
// The tables of both dialects are in members.md beside this file.
//
// Every failure (unknown member, unknown or wrong argument, unreadable or malformed
// file, too few points) throws AutomationError whose message names the member and the
// file or argument.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/automation/documents.h"
#include "engine/automation/members.h"
#include "engine/automation/variant.h"
#include "engine/grid/gridfile.h"
#include "engine/ops/blank.h"
#include "platform/core/progress.h"

namespace orv::engine {

class Application : public QObject {
    Q_OBJECT
  public:
    // version 6 ("Surfer.APP") or 8 ("Surfer.Application").
    explicit Application(int version, QObject* parent = nullptr);
    ~Application() override;

    int Version() const { return version_; }
    std::string ProgID() const;
    // Grids written without an explicit format: float32 binary for version 6, float64
    // tagged binary for version 8.
    GridFormat NativeGridFormat() const;

    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    // Ends the instance: its documents are closed and it leaves the registry.
    void Quit();
    bool Running() const { return running_; }
    // False once the client has attached or created an instance of the other version:
    // this one stays open with its documents, but the client's calls and digitising
    // prompts go to the other one. Set by the registry.
    bool InUse() const { return inUse_; }
    void SetInUse(bool on);

    // ---- grid members (typed; version-8 meanings) ----
    bool GridData(const GridDataArgs& a);
    bool GridBlank(const GridBlankArgs& a);
    bool GridSlice(const GridSliceArgs& a);
    bool GridResiduals(const GridResidualsArgs& a);
    bool GridConvert(const GridConvertArgs& a);

    // ---- filters, smoothing and volumes (typed; version-8 meanings) ----
    bool GridFilter(const GridFilterArgs& a);
    bool GridMatrixSmooth(const GridMatrixSmoothArgs& a);
    bool GridVolume(const GridVolumeArgs& a);

    // ---- transforms, grid math, calculus, extraction (typed; version-8 meanings) ----
    bool GridTransform(const GridTransformArgs& a);
    bool GridMath(const GridMathArgs& a);
    bool GridCalculus(const GridCalculusArgs& a);
    bool GridExtract(const GridExtractArgs& a);

    // ---- progress of the long members (GridData, GridFilter, GridMatrixSmooth,
    // GridCalculus, GridVolume, GridConvert, GridTransform, GridMath, GridExtract and
    // GridBlank, in either dialect)
    // They report to the progress of the call in flight and stop when it asks to: the
    // client's own while a ProgressScope it opened lives; otherwise the one the status
    // sink makes (the instance's window installs one that shows it in its status bar and
    // stops it on Esc in any window of the program); otherwise none. A stopped
    // member throws OperationCancelled (never AutomationError), which the handler that
    // called it ends quietly, and leaves nothing under its output's name.
    class ProgressScope {
      public:
        ProgressScope(Application& app, Progress* progress);
        ~ProgressScope();
        ProgressScope(const ProgressScope&) = delete;
        ProgressScope& operator=(const ProgressScope&) = delete;

      private:
        Application& app_;
        Progress* previous_;
    };
    // Makes the progress of one member whose caller shows none; it may return null (no
    // progress shown). Installed by the instance's window; empty: none.
    using ProgressSink = std::function<std::unique_ptr<Progress>()>;
    void SetStatusProgress(ProgressSink sink);

    // ---- maps, texts and the selection (version 6), on the active plot document;
    // with no document open a new plot document is made first. Throws
    // AutomationError naming the member when the active document is not a plot, the
    // grid cannot be shown as a map, or a name is not found.
    bool ReliefMap(const ReliefMapArgs& a);
    bool MapContour(const MapContourArgs& a);
    bool DrawText(const DrawTextArgs& a);
    // Selects the newest object of each name, replacing the selection.
    bool Select(const std::vector<std::string>& names);
    // Moves the selected objects by (dx, dy) page units.
    bool TransformSel(double dx, double dy);
    bool Deselect();
    // Where a new map goes on this instance's page.
    plot::Placement MapPlacement() const;

    // ---- documents (version 8) ----
    using DocRef = std::shared_ptr<Document>;
    // Documents.Add: kDocPlot or kDocWorksheet; the new document becomes active.
    DocRef DocumentsAdd(int docType = kDocPlot);
    // Documents.Open: a text file opened as a worksheet; becomes active.
    DocRef DocumentsOpen(const std::string& fileName);
    // Documents.Item: by name ("Plot1", a file name or a full path; letter case
    // ignored) or by number from 1. Throws AutomationError when there is none.
    DocRef DocumentsItem(const Variant& index) const;
    int DocumentsCount() const { return static_cast<int>(docs_.size()); }
    const std::vector<DocRef>& AllDocuments() const { return docs_; }
    // ActiveDocument; throws AutomationError when no document is open.
    DocRef ActiveDocument() const;
    DocRef ActiveDocumentOrNull() const;
    // ActiveWindow.Close: closes the active document's window (and the document).
    void ActiveWindowClose();
    void Activate(const DocRef& doc);

    // ---- file commands (version 6) ----
    bool FileNew();
    DocRef FileOpen(const std::string& fileName, int fileType = 1);
    bool FileSaveAs(const std::string& fileName);
    bool FileClose();
    std::string GetWksCell(const DocRef& worksheet, int row, int col) const;

    // ---- the dialects ----
    Variant v6(const std::string& member, const std::vector<Variant>& args);
    Variant v8(const std::string& member, const std::vector<NamedArg>& named);
    Variant v8pos(const std::string& member, const std::vector<Variant>& positional);
    // A member may also be a chain from the active document, read or called with the
    // named arguments: v8("ActiveDocument.Shapes.AddText", {{"X", 1}, ...}). Chains from
    // other objects, and properties set: V8Get and V8Set (plotobjects.h).

    // Count of report saves from the report window (the keystroke path), and the
    // last path saved; SaveSurferReport checks that its keystrokes saved the report.
    int ReportSaveCount() const { return reportSaves_; }
    const std::string& LastReportSavePath() const { return lastReportSave_; }
    void NoteReportSaved(const std::string& path);

  signals:
    void DocumentsChanged();
    void ActiveDocumentChanged();
    void VisibleChanged(bool visible);
    void InUseChanged(bool inUse);
    // A plot document's page changed (a map, a text, a property, the selection).
    void PlotChanged(const Document* doc);
    void Quitting();

  private:
    friend class Document;
    friend class PlotDocument;
    // The active document as a plot for a version-6 map member (a new one when none
    // is open).
    std::shared_ptr<PlotDocument> PlotForV6(const std::string& member);
    std::string NextName(const std::string& stem);
    void AddDocument(const DocRef& doc);
    // The maps of the plot documents behind the active one let their nodes go.
    void ReleaseHiddenPages();
    void CloseDocument(Document* doc);
    // Output of a grid member from its OutFmt (version-8 code; absent: native grid).
    GridOutput OutputFor(const std::optional<int>& outFmt, const std::string& member) const;
    // Runs body(progress) with the progress of the call in flight (see ProgressScope).
    template <class Body>
    void WithProgress(Body&& body);

    int version_;
    bool visible_ = false;
    bool running_ = true;
    bool inUse_ = true;
    std::vector<DocRef> docs_;       // in order of opening (Documents.Item by number)
    std::vector<Document*> zOrder_;  // activation order; back() is active
    std::vector<std::pair<std::string, int>> nameCounters_;
    int reportSaves_ = 0;
    std::string lastReportSave_;
    Progress* clientProgress_ = nullptr;
    ProgressSink statusProgress_;
};

}  // namespace orv::engine
