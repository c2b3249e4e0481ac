#pragma once
// The documents of an engine instance: plot documents (maps and texts), worksheets
// (data files, residual probe files, saved reports opened as tables) and reports
// (the text a gridding run reports). Each document has one window in the engine; the
// active document is the one whose window was activated last.
#include <memory>
#include <string>

#include "engine/automation/plotmodel.h"
#include "engine/automation/variant.h"
#include "engine/data/report.h"
#include "engine/data/worksheet.h"

namespace orv::engine {

class Application;

// Document types as the callers pass them to Documents.Add.
inline constexpr int kDocPlot = 1;
inline constexpr int kDocWorksheet = 2;

enum class DocKind { Plot, Worksheet, Report };

class Document : public AutoObject, public std::enable_shared_from_this<Document> {
  public:
    ~Document() override = default;
    DocKind Kind() const { return kind_; }

    // The name shown in the window title and matched by Documents.Item: "Plot1",
    // "Report1", or the file name (without folder) of a document opened from or saved
    // as a file.
    const std::string& Name() const { return name_; }
    // The full path of its file; empty for a document never saved.
    const std::string& FullName() const { return path_; }

    // Writes the document back to its own file. Throws AutomationError when it has
    // none (a new plot, a report never saved) or the file cannot be written.
    virtual void Save();
    virtual void SaveAs(const std::string& path);
    // Closes the document and its window; the previously active document becomes active.
    void Close();
    bool IsOpen() const { return open_; }

    // Cell text of a worksheet ("B166" or row/column from 1). Throws AutomationError for
    // another kind of document or a malformed reference.
    virtual std::string Cells(const std::string& ref) const;
    virtual std::string Cell(int row, int col) const;

    // The automation object's members: Name, FullName, Save, SaveAs, Close, Cells
    // (and a plot's Shapes and DefaultFont, automation/plotobjects.cpp).
    std::string TypeName() const override;
    Variant Get(const std::string& member, const std::vector<Variant>& positional,
                const std::vector<NamedArg>& named) override;

  protected:
    Document(Application& app, DocKind kind, std::string name)
        : app_(&app), kind_(kind), name_(std::move(name)) {}
    // Sets the file; `rename` also takes the file's name as the document's name.
    void SetPath(const std::string& path, bool rename = true);
    Application* app_;

  private:
    friend class Application;
    DocKind kind_;
    std::string name_;
    std::string path_;
    bool open_ = true;
};

class PlotDocument : public Document {
  public:
    PlotDocument(Application& app, std::string name) : Document(app, DocKind::Plot, name) {}

    // The shapes on the page (the renderer and the map window read it).
    plot::Page& Page() { return page_; }
    const plot::Page& Page() const { return page_; }

    // Shapes.AddReliefMap, AddContourMap, AddImageMap, AddSurface: reads the grid file
    // and places its map where the instance puts new maps. Throws AutomationError
    // naming the member and the file when the grid cannot be read or shown as a map.
    std::shared_ptr<plot::Map> AddReliefMap(const std::string& gridFileName);
    std::shared_ptr<plot::Map> AddContourMap(const std::string& gridFileName);
    std::shared_ptr<plot::Map> AddImageMap(const std::string& gridFileName);
    std::shared_ptr<plot::Map> AddSurface(const std::string& gridFileName);
    std::shared_ptr<plot::Map> AddMap(plot::MapType type, const std::string& gridFileName);
    // Shapes.AddText: a text at (x, y) page units in the document's DefaultFont.
    std::shared_ptr<plot::Text> AddText(double x, double y, const std::string& text);
    plot::Font& DefaultFont() { return page_.DefaultFont(); }
    // Tells the instance's windows that the page changed (every member that changes it
    // calls this).
    void Changed();

    Variant Get(const std::string& member, const std::vector<Variant>& positional,
                const std::vector<NamedArg>& named) override;

  private:
    plot::Page page_;
};

// The document as a plot, for the map members; throws AutomationError "<member>: the
// document <name> is not a plot document" otherwise.
std::shared_ptr<PlotDocument> AsPlot(const std::shared_ptr<Document>& doc,
                                     const std::string& member);

class WorksheetDocument : public Document {
  public:
    WorksheetDocument(Application& app, std::string name, Worksheet ws);
    void Save() override;
    void SaveAs(const std::string& path) override;
    std::string Cells(const std::string& ref) const override;
    std::string Cell(int row, int col) const override;
    const Worksheet& Sheet() const { return ws_; }

  private:
    Worksheet ws_;
};

class ReportDocument : public Document {
  public:
    ReportDocument(Application& app, Report report);
    void Save() override;
    void SaveAs(const std::string& path) override;
    const Report& Content() const { return report_; }
    std::string Text() const { return report_.Text(); }

  private:
    Report report_;
};

}  // namespace orv::engine
