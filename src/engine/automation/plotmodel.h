#pragma once
// What a plot document holds: shapes placed on a page, in inches. Plain data with
// checked setters and no Qt, so the automation members, the renderer (engine/plot) and
// the map window share one model that tests can read without a widget.
//
// Page units: inches, x to the right, y upwards. The printable sheet is a portrait page
// of 8.5 x 11 inches whose centre stands at (10.44, 14.5); shapes may lie anywhere, and
// rows of tiled maps run off the sheet to the right and downwards.
//
// A map shows one grid inside its box (Left, Top, XLength, YLength; Top is the upper
// edge). A 2-D map's box is the grid's extent: x map units per page unit xMapPerPU =
// (xMax - xMin) / XLength, likewise in y. A 3-D surface's box is the bounding box of its
// projection; its scales (x, y and z map units per page unit) and view set its size.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/grid/grid.h"

namespace orv::engine::plot {

// The printable sheet (portrait) and where a new map goes.
inline constexpr double kSheetWidth = 8.5;
inline constexpr double kSheetHeight = 11.0;
inline constexpr double kSheetCentreX = 10.44;
inline constexpr double kSheetCentreY = 14.5;

struct Box {
    double left = 0, top = 0, width = 0, height = 0;  // top is the upper edge (y up)
    double Right() const { return left + width; }
    double Bottom() const { return top - height; }
    bool Contains(double x, double y) const {
        return x >= left && x <= Right() && y <= top && y >= Bottom();
    }
};
Box SheetBox();
// The sheet of a version-6 instance's plot documents: new maps stand lower and smaller
// there (Placement::V6), and the sheet holds the first maps of its layout, each with the
// label under it, from its upper left corner.
Box SheetBoxV6();

enum class MapType { Relief = 1, Contour = 2, Image = 3, Surface = 4 };
const char* MapTypeName(MapType t);

// Where a new map goes: version-8 instances centre it on the sheet with its longer side
// 6 inches; version-6 ones put it 3.5 inches across above the line y = 8.75, centred
// on x = 8 (ten to a row, 4 inches apart, leave room for a label under each).
struct Placement {
    double centreX = kSheetCentreX;
    double longerSide = 6.0;
    std::optional<double> bottom;     // the box's lower edge; else centred on centreY
    double centreY = kSheetCentreY;
    static Placement V8() { return {}; }
    static Placement V6() { return {8.0, 3.5, 8.75, 0.0}; }
};

// Tick marks of an axis.
inline constexpr int kTickNone = 1;
inline constexpr int kTickOutside = 2;
inline constexpr int kTickInside = 3;
inline constexpr int kTickCross = 4;

// Line styles an axis line takes.
inline constexpr const char* kLineSolid = "Solid";
inline constexpr const char* kLineInvisible = "Invisible";

class LineFormat {
  public:
    const std::string& Style() const { return style_; }
    // "Solid", "Dash", "Dot" or "Invisible" (letter case ignored; stored as listed).
    void SetStyle(const std::string& style);
    bool Visible() const { return style_ != kLineInvisible; }

  private:
    std::string style_ = kLineSolid;
};

// Axis 1 bottom (x), 2 left (y), 3 top (x), 4 right (y); a surface's 5 is the z axis.
class Axis {
  public:
    explicit Axis(int index = 1);
    int Index() const { return index_; }
    bool ShowLabels() const { return showLabels_; }
    void SetShowLabels(bool on) { showLabels_ = on; }
    int MajorTickType() const { return tick_; }
    // kTickNone .. kTickCross.
    void SetMajorTickType(int t);
    LineFormat& AxisLine() { return line_; }
    const LineFormat& AxisLine() const { return line_; }
    // Drawn at all: a line, ticks or labels.
    bool IsDrawn() const { return line_.Visible() || tick_ != kTickNone || showLabels_; }

  private:
    int index_;
    bool showLabels_;
    int tick_ = kTickOutside;
    LineFormat line_;
};

// A map's layer of the grid: relief lighting, contour levels, colour scale.
class Overlay {
  public:
    explicit Overlay(MapType type) : type_(type) {}
    // Relief: light from the horizontal angle HLightAngle (degrees counterclockwise from
    // east, 0 to 360; 135 is the upper left) at the elevation VLightAngle (0 to 90).
    double HLightAngle() const { return hLight_; }
    double VLightAngle() const { return vLight_; }
    void SetHLightAngle(double deg);
    void SetVLightAngle(double deg);
    // Contour and image maps: the colour scale beside the map.
    bool ShowColorScale() const { return colorScale_; }
    void SetShowColorScale(bool on);
    // Contour levels: first level and interval (a round interval from the grid's range
    // when the map is made).
    double LevelMin() const { return levelMin_; }
    double LevelInterval() const { return interval_; }
    int LevelCount() const { return levelCount_; }
    void SetLevels(double first, double interval, int count);

  private:
    MapType type_;
    double hLight_ = 135.0, vLight_ = 45.0;
    bool colorScale_ = false;
    double levelMin_ = 0.0, interval_ = 1.0;
    int levelCount_ = 0;
};

// A scale bar: NumCycles blocks of CycleSpacing map units, labelled every LabelIncrement
// map units; its box's upper left corner at (Left, Top).
class ScaleBar {
  public:
    double CycleSpacing() const { return cycle_; }
    double LabelIncrement() const { return labelInc_; }
    int NumCycles() const { return cycles_; }
    double Left() const { return left_; }
    double Top() const { return top_; }
    void SetCycleSpacing(double v);
    void SetLabelIncrement(double v);
    void SetNumCycles(int n);
    void SetLeft(double v);
    void SetTop(double v);

  private:
    friend class Map;
    double cycle_ = 1.0, labelInc_ = 1.0;
    int cycles_ = 4;
    double left_ = 0.0, top_ = 0.0;
};

// Text alignment codes of a font: horizontal 1 left, 2 centre, 3 right; vertical 1 top,
// 2 centre, 3 baseline, 4 bottom (of the text's box, at the anchor point).
struct Font {
    int hAlign = 1;
    int vAlign = 3;
    double height = 0.15;  // page units (inches)
    void SetHAlign(int a);
    void SetVAlign(int a);
};

enum class ShapeKind { Map, Text };

class Shape {
  public:
    virtual ~Shape() = default;
    ShapeKind Kind() const { return kind_; }
    // The object name the version-6 selection commands look for ("" when unnamed).
    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    virtual void Move(double dx, double dy) = 0;

  protected:
    explicit Shape(ShapeKind k) : kind_(k) {}

  private:
    ShapeKind kind_;
    std::string name_;
};

class Text : public Shape {
  public:
    Text(double x, double y, std::string text, const Font& font)
        : Shape(ShapeKind::Text), x_(x), y_(y), text_(std::move(text)), font_(font) {}
    double X() const { return x_; }
    double Y() const { return y_; }
    void SetX(double v);
    void SetY(double v);
    const std::string& Content() const { return text_; }
    void SetContent(std::string t) { text_ = std::move(t); }
    const Font& GetFont() const { return font_; }
    Font& GetFont() { return font_; }
    void Move(double dx, double dy) override;

  private:
    double x_, y_;
    std::string text_;
    Font font_;
};

// A surface's view: light direction, projection (1 perspective, 2 orthographic), the
// turn about the vertical (degrees, counterclockwise seen from above) and the tilt of the
// line of sight above the horizon (90: from straight above).
struct SurfaceView {
    double lightAzimuth = 135.0, lightZenith = 45.0;
    int projection = 1;
    double rotation = 45.0, tilt = 30.0;
};
inline constexpr int kPerspective = 1;
inline constexpr int kOrthographic = 2;

// A point of a surface's projection (page units from the box centre) and its depth
// (greater is nearer the viewer).
struct Projected {
    double x = 0, y = 0, depth = 0;
};

// The extent of a map's grid, in map units.
struct MapExtent {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

class Map : public Shape {
  public:
    // A map of `grid` (read from `path`). Throws EngineError when the grid has fewer
    // than 2 nodes a side, a zero extent, or no value at all. The map's extent, heights'
    // range, levels and scales are the grid's, and it is drawn from the whole grid.
    Map(MapType type, std::shared_ptr<const Grid> grid, std::string path,
        const Placement& where = Placement::V8());

    MapType Type() const { return type_; }
    bool IsSurface() const { return type_ == MapType::Surface; }
    // The nodes the map is drawn from: the whole grid. A map on a page not shown lets them
    // go (ReleaseNodes) and reads them from its grid file again when it is drawn; should
    // the file be gone or hold other nodes by then, the map has none to draw: null.
    const Grid* Nodes() const;
    // The nodes; EngineError naming the file where Nodes() gives none.
    const Grid& DrawnGrid() const;
    // The file the grid was read from, as it stood then: the map may let its nodes go and
    // read them there again (Page::AddMapOfFile tells it).
    struct FileStamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        bool operator==(const FileStamp&) const = default;
    };
    void SetSource(const FileStamp& stamp) { source_ = stamp; }
    // Lets the nodes go when they can be read again from the grid file as they were (a map
    // made of a grid read from its file, which holds the same nodes now); true when they
    // went.
    bool ReleaseNodes();
    bool HoldsNodes() const { return grid_ != nullptr; }
    const MapExtent& GridExtent() const { return extent_; }
    int NodeCols() const { return cols_; }
    int NodeRows() const { return rows_; }
    const std::string& GridPath() const { return path_; }
    double ZMin() const { return zMin_; }
    double ZMax() const { return zMax_; }

    double Left() const { return left_; }
    double Top() const { return top_; }
    double XLength() const { return xLength_; }
    double YLength() const { return yLength_; }
    Box GetBox() const { return {left_, top_, xLength_, yLength_}; }
    void SetLeft(double v);
    void SetTop(double v);
    // Resizes the map about its upper left corner: a 2-D map keeps its other side, a
    // surface scales all three axes alike.
    void SetXLength(double v);
    void SetYLength(double v);
    double xMapPerPU() const { return xPerPU_; }
    double yMapPerPU() const { return yPerPU_; }
    double zMapPerPU() const { return zPerPU_; }
    void SetxMapPerPU(double v);
    void SetyMapPerPU(double v);
    void SetzMapPerPU(double v);
    void Move(double dx, double dy) override;

    // Axes 1..4 (a surface also 5). Throws EngineError for another number.
    int AxisCount() const { return IsSurface() ? 5 : 4; }
    Axis& Axes(int i);
    const Axis& Axes(int i) const;
    // Overlay 1 (the only one). Throws EngineError for another number.
    Overlay& Overlays(int i);
    const Overlay& Overlays(int i) const;
    const Overlay& Layer() const { return overlay_; }

    // ScaleBars.Add: a bar of round cycles under the map's lower left corner.
    std::shared_ptr<ScaleBar> AddScaleBar();
    const std::vector<std::shared_ptr<ScaleBar>>& ScaleBars() const { return bars_; }

    // The surface's view. Setters throw EngineError for a map that is not a surface or
    // a value out of range (azimuth 0-360, zenith 0-90, projection 1 or 2, tilt 0-90).
    const SurfaceView& View() const { return view_; }
    void SetLightAzimuth(double deg);
    void SetLightZenith(double deg);
    void SetViewProjection(int p);
    void SetViewRotation(double deg);
    void SetViewTilt(double deg);
    // Projection of the map point (x, y, z) in page units relative to the box centre.
    Projected Project(double x, double y, double z) const;

    // Map coordinates (grid units) of a page point inside a 2-D map's box, and back.
    // A surface has them only when seen orthographically from straight above.
    // `withinBox` false: any page point, the map's axes continued beyond its box.
    std::optional<std::array<double, 2>> PageToMap(double px, double py,
                                                   bool withinBox = true) const;
    std::optional<std::array<double, 2>> MapToPage(double x, double y) const;

  private:
    void RequireSurface(const char* what) const;
    // Recomputes a surface's box from its projection, keeping the box centre.
    void FitSurfaceBox();
    bool TopView() const;

    MapType type_;
    // Null while let go (see Nodes); read again on demand, hence mutable.
    mutable std::shared_ptr<const Grid> grid_;
    std::string path_;
    std::optional<FileStamp> source_;
    std::size_t print_ = 0;      // the nodes' fingerprint, once let go
    mutable bool lost_ = false;  // the file no longer gives the grid back
    bool SameLattice(const Grid& g) const;
    MapExtent extent_;
    int cols_ = 0, rows_ = 0;
    double zMin_ = 0, zMax_ = 0;
    double left_ = 0, top_ = 0, xLength_ = 1, yLength_ = 1;
    double xPerPU_ = 1, yPerPU_ = 1, zPerPU_ = 1;
    std::array<Axis, 5> axes_;
    Overlay overlay_;
    std::vector<std::shared_ptr<ScaleBar>> bars_;
    SurfaceView view_;
    double projOffX_ = 0, projOffY_ = 0;  // centre of a surface's projection bounds
    // The view's sines and cosines and the eye's distance (perspective), kept with the
    // view so that projecting a point takes no trigonometry.
    void UpdateProjection();
    double cosR_ = 1, sinR_ = 0, cosT_ = 0, sinT_ = 1, eye_ = 0;
};

// The round step (1, 2, 2.5 or 5 times a power of ten) nearest above range / count.
double RoundStep(double range, int count);

// A map hit by a page point: the map and the point's map coordinates.
struct MapHit {
    std::shared_ptr<Map> map;
    double x = 0, y = 0;
};

// The shapes of a plot document, the font new texts take, and the version-6 selection.
class Page {
  public:
    const std::vector<std::shared_ptr<Shape>>& Shapes() const { return shapes_; }
    // Takes `shape` off the page (and out of the selection); false when it is not on it.
    bool Remove(const std::shared_ptr<Shape>& shape);
    // The printable sheet of the page (SheetBox unless set).
    const Box& Sheet() const { return sheet_; }
    void SetSheet(const Box& sheet) { sheet_ = sheet; }
    std::vector<std::shared_ptr<Map>> Maps() const;
    Font& DefaultFont() { return font_; }
    const Font& DefaultFont() const { return font_; }

    // Adds a map of a grid already read (see Map's constructor for the refusals).
    std::shared_ptr<Map> AddMap(MapType type, std::shared_ptr<const Grid> grid,
                                const std::string& path,
                                const Placement& where = Placement::V8());
    // Reads the grid file and adds its map, which may let its nodes go while the page is
    // not shown (ReleaseNodes) and read them there again; throws EngineError naming the
    // file when it cannot be read or shown as a map.
    std::shared_ptr<Map> AddMapOfFile(MapType type, const std::string& path,
                                      const Placement& where = Placement::V8());
    // A text anchored at (x, y) in the default font.
    std::shared_ptr<Text> AddText(double x, double y, const std::string& text);

    // The newest shape of that name (letter case ignored); null when there is none.
    std::shared_ptr<Shape> FindByName(const std::string& name) const;
    // Selects the newest shape of each name (replacing the selection); throws
    // EngineError naming the first name that no shape has (the selection is unchanged).
    void Select(const std::vector<std::string>& names);
    void Deselect() { selection_.clear(); }
    const std::vector<std::shared_ptr<Shape>>& Selection() const { return selection_; }
    // Moves the selected shapes by (dx, dy) page units.
    void TransformSel(double dx, double dy);

    // The topmost 2-D map (or top-view surface) under a page point, with the point's map
    // coordinates; none outside every map's box.
    std::optional<MapHit> MapAt(double px, double py) const;
    // Every map of the page lets its nodes go where it can read them again (a page not
    // shown keeps no grid in memory).
    void ReleaseNodes();

    // The page box holding its sheet and every shape (maps with their axes' margin,
    // scale bars, texts).
    Box Extent() const;

  private:
    std::vector<std::shared_ptr<Shape>> shapes_;  // drawing order: last on top
    std::vector<std::shared_ptr<Shape>> selection_;
    Font font_;
    Box sheet_ = SheetBox();
};

}  // namespace orv::engine::plot
