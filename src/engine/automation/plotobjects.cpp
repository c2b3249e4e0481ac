// Plot documents' members: the typed ones of PlotDocument and the version-6 commands of
// the Application, and the version-8 objects with the chains that reach them.
#include "engine/automation/plotobjects.h"

#include <cmath>
#include <functional>
#include <initializer_list>

#include "engine/automation/application.h"
#include "shared/numtext.h"
#include "shared/textcase.h"

namespace orv::engine {

namespace {

// Runs a member's body; an engine failure becomes an AutomationError that starts with
// the member's name.
template <class F>
auto AsMember(const std::string& member, F&& body) -> decltype(body()) {
    // A failure that is already an AutomationError passes through unchanged, so a message that
    // already names its member gets no second prefix. Any other std::exception, such as an
    // EngineError from a model setter, becomes an AutomationError reading "member: " plus its
    // text. This clause must stay first, or an AutomationError could be caught by the
    // std::exception clause and prefixed again.
    try {
        return body();
    } catch (const AutomationError&) {
        throw;
    } catch (const std::exception& e) {
        throw AutomationError(member + ": " + e.what());
    }
}

// Member and argument names match without regard to letter case, so "style", "Style" and "STYLE"
// all name the same member.
bool Is(const std::string& a, const char* b) {
    return EqualsNoCase(a, b);
}

// The arguments of one member of an object: positional by `names`, then named.
class Args {
  public:
    // Positional values are bound to `names` in order, then each named one goes to the entry of
    // `names` it matches, ignoring case. A Missing value is skipped entirely, so an omitted
    // optional argument counts as absent.
    Args(std::string what, std::initializer_list<const char*> names,
         const std::vector<Variant>& positional, const std::vector<NamedArg>& named)
        : what_(std::move(what)) {
        // Checked before any binding, so the walk over `names` below never runs past its end. For
        // example, Item takes {"Index"}, and Item(1, 2) fails with "takes at most 1 arguments; 2
        // were given".
        if (positional.size() > names.size())
            throw AutomationError(what_ + " takes at most " + std::to_string(names.size()) +
                                  " arguments; " + std::to_string(positional.size()) +
                                  " were given");
        // Walks `names` in step with the positional values; the size check above keeps the
        // iterator in range.
        auto it = names.begin();
        for (const auto& v : positional)
            Add(*it++, v);
        // Named arguments are bound after the positional ones, so a name that a positional value
        // already filled is refused by Add as given twice.
        for (const auto& n : named) {
            auto found = std::find_if(names.begin(), names.end(),
                                      [&](const char* k) { return EqualsNoCase(n.name, k); });
            if (found == names.end()) throw AutomationError(what_ + " has no argument " + n.name);
            Add(*found, n.value);
        }
    }
    // Null when the argument was neither given nor bound, including when it was passed as Missing.
    const Variant* Get(const char* name) const {
        for (const auto& [n, v] : values_)
            if (n == name) return &v;
        return nullptr;
    }
    // Used for arguments the member cannot do without; an absent one fails with "<what>: the
    // argument <name> is missing".
    const Variant& Required(const char* name) const {
        if (const Variant* v = Get(name)) return *v;
        throw AutomationError(what_ + ": the argument " + name + " is missing");
    }
    // Error messages from the conversion name both the member and the argument, as "<what>:
    // <name>".
    std::string Text(const char* name) const { return Required(name).ToText(What(name)); }
    double Number(const char* name) const { return FiniteNumber(Required(name), What(name)); }
    int Whole(const char* name) const { return WholeNumber(Required(name), What(name)); }

    // Refuses NaN and the infinities after conversion, so no setter downstream ever sees a
    // non-finite number.
    static double FiniteNumber(const Variant& v, const std::string& what) {
        const double d = v.ToNumber(what);
        if (!std::isfinite(d)) throw AutomationError(what + " is not a finite number");
        return d;
    }
    // Accepts only integral values within ±2147483647, so the cast to int is always defined. For
    // example, 3.0 gives 3, while 2.5 fails with a message quoting the value. -2147483648 is
    // refused as well.
    static int WholeNumber(const Variant& v, const std::string& what) {
        const double d = FiniteNumber(v, what);
        if (d != std::floor(d) || std::abs(d) > 2147483647.0)
            throw AutomationError(what + " must be a whole number, not " + FormatGeneral(d));
        return static_cast<int>(d);
    }

  private:
    std::string What(const char* name) const { return what_ + ": " + name; }
    // A Missing value is not stored. A positional Missing therefore leaves its name free for a
    // named argument of the same name.
    void Add(const char* name, const Variant& v) {
        if (v.IsMissing()) return;
        // The same name given twice, positionally and then by name or twice by name, is an error
        // rather than a silent overwrite.
        if (Get(name)) throw AutomationError(what_ + ": the argument " + name + " is given twice");
        values_.emplace_back(name, v);
    }
    std::string what_;
    // Kept in binding order; only names from the member's own list are ever stored.
    std::vector<std::pair<const char*, Variant>> values_;
};

// A property read takes no arguments.
void NoArgs(const std::string& what, const std::vector<Variant>& positional,
            const std::vector<NamedArg>& named) {
    // Properties and argument-less methods such as Delete or Count reject any argument at all,
    // whether positional or named.
    if (!positional.empty() || !named.empty())
        throw AutomationError(what + " takes no arguments");
}

// The common frame of the plot objects: the document they belong to (kept alive, told
// of every change) and the member's name in messages.
class PlotPart : public AutoObject {
  public:
    // Each object holds the document by shared_ptr, so a script still holding a shape object keeps
    // the whole document alive.
    explicit PlotPart(std::shared_ptr<PlotDocument> doc) : doc_(std::move(doc)) {}

    // `what` ("TypeName.member") is the prefix for failures inside Read. The "has no member" error
    // is already an AutomationError, so AsMember passes it on without that prefix.
    Variant Get(const std::string& member, const std::vector<Variant>& positional,
                const std::vector<NamedArg>& named) override {
        const std::string what = TypeName() + "." + member;
        return AsMember(what, [&] {
            // Read returns Missing for a name it does not know. That is how an unknown member is
            // told apart from a member whose value is an ordinary one.
            Variant v = Read(member, what, positional, named);
            if (v.IsMissing()) throw AutomationError(TypeName() + " has no member " + member);
            return v;
        });
    }
    // Write reports false for an unknown or read-only property, and that becomes an error. For
    // example, a MapFrame has no writer for GridFile.
    void Put(const std::string& member, const Variant& value) override {
        const std::string what = TypeName() + "." + member;
        AsMember(what, [&] {
            if (!Write(member, what, value))
                throw AutomationError(TypeName() + " has no property " + member +
                                      " that can be set");
            // Reached only after Write succeeded; a setter that throws leaves the document
            // unnotified.
            doc_->Changed();
        });
    }

  protected:
    // The member's value, or Missing when the object has no such member.
    virtual Variant Read(const std::string& member, const std::string& what,
                         const std::vector<Variant>& positional,
                         const std::vector<NamedArg>& named) = 0;
    // False when the object has no such settable property.
    virtual bool Write(const std::string& member, const std::string& what,
                       const Variant& value) = 0;

    // Shared by the subclasses so that every numeric property refuses non-finite values with the
    // member named.
    static double Num(const Variant& v, const std::string& what) {
        return Args::FiniteNumber(v, what);
    }
    // Shape.Delete: the shape goes from its page (a second Delete finds it gone).
    Variant Delete(const std::shared_ptr<plot::Shape>& shape) {
        // Remove reports false when the shape is no longer on its page, so a second Delete on the
        // same object fails instead of passing silently.
        if (!doc_->Page().Remove(shape)) throw AutomationError("the shape was deleted already");
        doc_->Changed();
        return true;
    }
    static int Whole(const Variant& v, const std::string& what) {
        return Args::WholeNumber(v, what);
    }

    // The document that owns the shapes; all sub-objects created from this one are handed the same
    // pointer.
    std::shared_ptr<PlotDocument> doc_;
};

// The line of one axis of a map. It stores the map and the axis number rather than the LineFormat
// itself.
class LineObj : public PlotPart {
  public:
    LineObj(std::shared_ptr<PlotDocument> d, std::shared_ptr<plot::Map> m, int axis)
        : PlotPart(std::move(d)), map_(std::move(m)), axis_(axis) {}
    std::string TypeName() const override { return "LineFormat"; }

  protected:
    Variant Read(const std::string& m, const std::string& what, const std::vector<Variant>& p,
                 const std::vector<NamedArg>& n) override {
        if (!Is(m, "Style")) return {};
        NoArgs(what, p, n);
        // Only Style exists here; any other name returns Missing above.
        return Line().Style();
    }
    bool Write(const std::string& m, const std::string& what, const Variant& v) override {
        if (!Is(m, "Style")) return false;
        // SetStyle checks the text against the known styles, ignoring letter case, and stores the
        // listed spelling.
        Line().SetStyle(v.ToText(what));
        return true;
    }

  private:
    // Looked up anew on each access through the map the object keeps alive. axis_ was checked by
    // Axes when the object was made.
    plot::LineFormat& Line() { return map_->Axes(axis_).AxisLine(); }
    std::shared_ptr<plot::Map> map_;
    int axis_;
};

// One axis of a map, addressed by map and number in the same way as LineObj.
class AxisObj : public PlotPart {
  public:
    AxisObj(std::shared_ptr<PlotDocument> d, std::shared_ptr<plot::Map> m, int axis)
        : PlotPart(std::move(d)), map_(std::move(m)), axis_(axis) {}
    std::string TypeName() const override { return "Axis"; }

  protected:
    Variant Read(const std::string& m, const std::string& what, const std::vector<Variant>& p,
                 const std::vector<NamedArg>& n) override {
        // Axes validates axis_ on each call; the reference is reused by every branch below.
        plot::Axis& a = map_->Axes(axis_);
        if (Is(m, "AxisLine")) {
            NoArgs(what, p, n);
            // Each read makes a new LineObj. Two of them for the same axis edit the same
            // LineFormat.
            return Variant::ObjRef(std::make_shared<LineObj>(doc_, map_, axis_));
        }
        // The comma operator runs NoArgs first, which throws on any argument, and then yields the
        // property's value.
        if (Is(m, "ShowLabels")) return (NoArgs(what, p, n), a.ShowLabels());
        if (Is(m, "MajorTickType")) return (NoArgs(what, p, n), a.MajorTickType());
        return {};
    }
    bool Write(const std::string& m, const std::string& what, const Variant& v) override {
        plot::Axis& a = map_->Axes(axis_);
        if (Is(m, "ShowLabels"))
            a.SetShowLabels(v.ToBool(what));
        else if (Is(m, "MajorTickType"))
            a.SetMajorTickType(Whole(v, what));
        else
            return false;
        return true;
    }

  private:
    std::shared_ptr<plot::Map> map_;
    int axis_;
};

// The map's single overlay. It stores no overlay number because Overlays accepts only 1.
class OverlayObj : public PlotPart {
  public:
    OverlayObj(std::shared_ptr<PlotDocument> d, std::shared_ptr<plot::Map> m)
        : PlotPart(std::move(d)), map_(std::move(m)) {}
    std::string TypeName() const override { return "Overlay"; }

  protected:
    Variant Read(const std::string& m, const std::string& what, const std::vector<Variant>& p,
                 const std::vector<NamedArg>& n) override {
        const plot::Overlay& o = map_->Overlays(1);
        if (Is(m, "HLightAngle")) return (NoArgs(what, p, n), o.HLightAngle());
        if (Is(m, "VLightAngle")) return (NoArgs(what, p, n), o.VLightAngle());
        if (Is(m, "ShowColorScale")) return (NoArgs(what, p, n), o.ShowColorScale());
        return {};
    }
    bool Write(const std::string& m, const std::string& what, const Variant& v) override {
        plot::Overlay& o = map_->Overlays(1);
        if (Is(m, "HLightAngle"))
            o.SetHLightAngle(Num(v, what));
        else if (Is(m, "VLightAngle"))
            o.SetVLightAngle(Num(v, what));
        else if (Is(m, "ShowColorScale"))
            o.SetShowColorScale(v.ToBool(what));
        else
            return false;
        return true;
    }

  private:
    std::shared_ptr<plot::Map> map_;
};

// Holds the scale bar itself, shared with the map's list, so it stays valid while the map holds
// the bar.
class ScaleBarObj : public PlotPart {
  public:
    ScaleBarObj(std::shared_ptr<PlotDocument> d, std::shared_ptr<plot::ScaleBar> b)
        : PlotPart(std::move(d)), bar_(std::move(b)) {}
    std::string TypeName() const override { return "ScaleBar"; }

  protected:
    Variant Read(const std::string& m, const std::string& what, const std::vector<Variant>& p,
                 const std::vector<NamedArg>& n) override {
        if (Is(m, "CycleSpacing")) return (NoArgs(what, p, n), bar_->CycleSpacing());
        if (Is(m, "LabelIncrement")) return (NoArgs(what, p, n), bar_->LabelIncrement());
        if (Is(m, "NumCycles")) return (NoArgs(what, p, n), bar_->NumCycles());
        if (Is(m, "Left")) return (NoArgs(what, p, n), bar_->Left());
        if (Is(m, "Top")) return (NoArgs(what, p, n), bar_->Top());
        return {};
    }
    bool Write(const std::string& m, const std::string& what, const Variant& v) override {
        if (Is(m, "CycleSpacing"))
            bar_->SetCycleSpacing(Num(v, what));
        else if (Is(m, "LabelIncrement"))
            bar_->SetLabelIncrement(Num(v, what));
        else if (Is(m, "NumCycles"))
            bar_->SetNumCycles(Whole(v, what));
        else if (Is(m, "Left"))
            bar_->SetLeft(Num(v, what));
        else if (Is(m, "Top"))
            bar_->SetTop(Num(v, what));
        else
            return false;
        return true;
    }

  private:
    std::shared_ptr<plot::ScaleBar> bar_;
};

// The collection of one map's scale bars. Add, Count and Item are all reached through Get, since
// none of them can be set.
class ScaleBarsObj : public PlotPart {
  public:
    ScaleBarsObj(std::shared_ptr<PlotDocument> d, std::shared_ptr<plot::Map> m)
        : PlotPart(std::move(d)), map_(std::move(m)) {}
    std::string TypeName() const override { return "ScaleBars"; }

  protected:
    Variant Read(const std::string& m, const std::string& what, const std::vector<Variant>& p,
                 const std::vector<NamedArg>& n) override {
        if (Is(m, "Add")) {
            NoArgs(what, p, n);
            // Add changes the document through a read, not through Put, so it must call Changed
            // itself.
            auto bar = map_->AddScaleBar();
            doc_->Changed();
            return Variant::ObjRef(std::make_shared<ScaleBarObj>(doc_, bar));
        }
        if (Is(m, "Count")) return (NoArgs(what, p, n), static_cast<int>(map_->ScaleBars().size()));
        if (Is(m, "Item")) {
            // Item is 1-based. With two bars, Item(3) fails with "there is no scale bar 3 (2 on
            // the map)".
            const int i = Args(what, {"Index"}, p, n).Whole("Index");
            const auto& bars = map_->ScaleBars();
            if (i < 1 || i > static_cast<int>(bars.size()))
                throw AutomationError("there is no scale bar " + std::to_string(i) + " (" +
                                      std::to_string(bars.size()) + " on the map)");
            return Variant::ObjRef(
                std::make_shared<ScaleBarObj>(doc_, bars[static_cast<std::size_t>(i) - 1]));
        }
        return {};
    }
    // The collection has no settable properties, so any Put fails with "has no property ... that
    // can be set".
    bool Write(const std::string&, const std::string&, const Variant&) override { return false; }

  private:
    std::shared_ptr<plot::Map> map_;
};

// A map shape: its sub-objects (axes, overlay, scale bars), its box and scales, and a surface's
// view.
class MapObj : public PlotPart {
  public:
    MapObj(std::shared_ptr<PlotDocument> d, std::shared_ptr<plot::Map> m)
        : PlotPart(std::move(d)), map_(std::move(m)) {}
    std::string TypeName() const override { return "MapFrame"; }

  protected:
    Variant Read(const std::string& m, const std::string& what, const std::vector<Variant>& p,
                 const std::vector<NamedArg>& n) override {
        plot::Map& mp = *map_;
        if (Is(m, "Axes")) {
            const int i = Args(what, {"Index"}, p, n).Whole("Index");
            // Called only for its check, so a bad index fails here rather than on a later use. A
            // 2-D map refuses axis 5; a surface accepts it.
            mp.Axes(i);  // checks the number
            return Variant::ObjRef(std::make_shared<AxisObj>(doc_, map_, i));
        }
        if (Is(m, "Overlays")) {
            const int i = Args(what, {"Index"}, p, n).Whole("Index");
            // Throws for any index other than 1; the OverlayObj then always works on overlay 1.
            mp.Overlays(i);
            return Variant::ObjRef(std::make_shared<OverlayObj>(doc_, map_));
        }
        if (Is(m, "ScaleBars")) {
            NoArgs(what, p, n);
            return Variant::ObjRef(std::make_shared<ScaleBarsObj>(doc_, map_));
        }
        if (Is(m, "Delete")) return (NoArgs(what, p, n), Delete(map_));
        // Name-to-reader table for the plain properties. The lambdas capture by reference and run
        // only within this call. The view entries go through Surface, so a 2-D map refuses them.
        const std::pair<const char*, std::function<Variant()>> props[] = {
            {"Left", [&] { return Variant(mp.Left()); }},
            {"Top", [&] { return Variant(mp.Top()); }},
            {"XLength", [&] { return Variant(mp.XLength()); }},
            {"YLength", [&] { return Variant(mp.YLength()); }},
            {"xMapPerPU", [&] { return Variant(mp.xMapPerPU()); }},
            {"yMapPerPU", [&] { return Variant(mp.yMapPerPU()); }},
            {"zMapPerPU", [&] { return Variant(mp.zMapPerPU()); }},
            {"Name", [&] { return Variant(mp.Name()); }},
            {"GridFile", [&] { return Variant(mp.GridPath()); }},
            {"LightAzimuth", [&] { return Surface("LightAzimuth", mp.View().lightAzimuth); }},
            {"LightZenith", [&] { return Surface("LightZenith", mp.View().lightZenith); }},
            {"ViewProjection", [&] { return Surface("ViewProjection", mp.View().projection); }},
            {"ViewRotation", [&] { return Surface("ViewRotation", mp.View().rotation); }},
            {"ViewTilt", [&] { return Surface("ViewTilt", mp.View().tilt); }},
        };
        // The first entry matching without regard to case wins; arguments are refused before the
        // value is read.
        for (const auto& [name, read] : props)
            if (Is(m, name)) return (NoArgs(what, p, n), read());
        return {};
    }
    bool Write(const std::string& m, const std::string& what, const Variant& v) override {
        plot::Map& mp = *map_;
        // The writable counterpart of the table above. GridFile has no entry, so it can be read
        // but not set. The view setters throw EngineError on a 2-D map or an out-of-range value,
        // and Put's AsMember turns that into an AutomationError.
        const std::pair<const char*, std::function<void()>> props[] = {
            {"Left", [&] { mp.SetLeft(Num(v, what)); }},
            {"Top", [&] { mp.SetTop(Num(v, what)); }},
            {"XLength", [&] { mp.SetXLength(Num(v, what)); }},
            {"YLength", [&] { mp.SetYLength(Num(v, what)); }},
            {"xMapPerPU", [&] { mp.SetxMapPerPU(Num(v, what)); }},
            {"yMapPerPU", [&] { mp.SetyMapPerPU(Num(v, what)); }},
            {"zMapPerPU", [&] { mp.SetzMapPerPU(Num(v, what)); }},
            {"Name", [&] { mp.SetName(v.ToText(what)); }},
            {"LightAzimuth", [&] { mp.SetLightAzimuth(Num(v, what)); }},
            {"LightZenith", [&] { mp.SetLightZenith(Num(v, what)); }},
            {"ViewProjection", [&] { mp.SetViewProjection(Whole(v, what)); }},
            {"ViewRotation", [&] { mp.SetViewRotation(Num(v, what)); }},
            {"ViewTilt", [&] { mp.SetViewTilt(Num(v, what)); }},
        };
        for (const auto& [name, write] : props) {
            if (Is(m, name)) {
                write();
                return true;
            }
        }
        return false;
    }

  private:
    // A surface's view value; a 2-D map refuses it.
    Variant Surface(const char* what, double v) const {
        // Checked on read here. On write, Map's own setters refuse a 2-D map, with an EngineError
        // that Put converts.
        if (!map_->IsSurface())
            throw AutomationError(std::string(what) + " belongs to a 3-D surface, not a " +
                                  plot::MapTypeName(map_->Type()));
        return v;
    }
    std::shared_ptr<plot::Map> map_;
};

// A text shape: its anchor point, content and name, plus Delete.
class TextObj : public PlotPart {
  public:
    TextObj(std::shared_ptr<PlotDocument> d, std::shared_ptr<plot::Text> t)
        : PlotPart(std::move(d)), text_(std::move(t)) {}
    std::string TypeName() const override { return "Text"; }

  protected:
    Variant Read(const std::string& m, const std::string& what, const std::vector<Variant>& p,
                 const std::vector<NamedArg>& n) override {
        if (Is(m, "X")) return (NoArgs(what, p, n), text_->X());
        if (Is(m, "Y")) return (NoArgs(what, p, n), text_->Y());
        if (Is(m, "Text")) return (NoArgs(what, p, n), text_->Content());
        if (Is(m, "Name")) return (NoArgs(what, p, n), text_->Name());
        // Removes the text from its page; a second Delete on the same object fails.
        if (Is(m, "Delete")) return (NoArgs(what, p, n), Delete(text_));
        return {};
    }
    bool Write(const std::string& m, const std::string& what, const Variant& v) override {
        if (Is(m, "X"))
            text_->SetX(Num(v, what));
        else if (Is(m, "Y"))
            text_->SetY(Num(v, what));
        else if (Is(m, "Text"))
            text_->SetContent(v.ToText(what));
        else if (Is(m, "Name"))
            text_->SetName(v.ToText(what));
        else
            return false;
        return true;
    }

  private:
    std::shared_ptr<plot::Text> text_;
};

// The document's default font, which only texts added afterwards take. Each Text keeps its own
// copy of the Font.
class FontObj : public PlotPart {
  public:
    using PlotPart::PlotPart;
    std::string TypeName() const override { return "Font"; }

  protected:
    Variant Read(const std::string& m, const std::string& what, const std::vector<Variant>& p,
                 const std::vector<NamedArg>& n) override {
        // The font is fetched from the document on every call, so all FontObj instances see the
        // same values.
        const plot::Font& f = doc_->DefaultFont();
        if (Is(m, "HAlign")) return (NoArgs(what, p, n), f.hAlign);
        if (Is(m, "VAlign")) return (NoArgs(what, p, n), f.vAlign);
        // Stored in inches and reported in points at 72 per inch. The default height of 0.15 in
        // reads as 10.8.
        if (Is(m, "Size")) return (NoArgs(what, p, n), f.height * 72.0);
        return {};
    }
    bool Write(const std::string& m, const std::string& what, const Variant& v) override {
        plot::Font& f = doc_->DefaultFont();
        if (Is(m, "HAlign")) {
            f.SetHAlign(Whole(v, what));
        } else if (Is(m, "VAlign")) {
            f.SetVAlign(Whole(v, what));
        } else if (Is(m, "Size")) {
            const double pt = Num(v, what);
            // Accepts more than 0 and up to 1000 points, that is up to about 13.9 inches, before
            // any change is made.
            if (pt <= 0 || pt > 1000)
                throw AutomationError(what + " must be above 0 and at most 1000 points");
            // For example, 12 points are stored as 12 / 72 ≈ 0.1667 inches.
            f.height = pt / 72.0;
        } else {
            return false;
        }
        return true;
    }
};

// The document's shape list: adding maps and texts, and counting and fetching shapes.
class ShapesObj : public PlotPart {
  public:
    using PlotPart::PlotPart;
    std::string TypeName() const override { return "Shapes"; }

  protected:
    Variant Read(const std::string& m, const std::string& what, const std::vector<Variant>& p,
                 const std::vector<NamedArg>& n) override {
        // Each Add method name picks the map type it creates; any of the four takes a single
        // GridFileName argument.
        for (auto [name, type] :
             {std::pair{"AddReliefMap", plot::MapType::Relief},
              std::pair{"AddContourMap", plot::MapType::Contour},
              std::pair{"AddImageMap", plot::MapType::Image},
              std::pair{"AddSurface", plot::MapType::Surface}}) {
            if (Is(m, name)) {
                const std::string grid = Args(what, {"GridFileName"}, p, n).Text("GridFileName");
                // PlotDocument::AddMap reads the grid file, places the map and calls Changed. Its
                // errors start with that method's name, for example "AddSurface".
                return MapObject(doc_, doc_->AddMap(type, grid));
            }
        }
        if (Is(m, "AddText")) {
            // X, Y and Text must all be given, positionally in that order or by name; the numbers
            // must be finite.
            Args a(what, {"X", "Y", "Text"}, p, n);
            return TextObject(doc_,
                              doc_->AddText(a.Number("X"), a.Number("Y"), a.Text("Text")));
        }
        const auto& shapes = doc_->Page().Shapes();
        if (Is(m, "Count")) return (NoArgs(what, p, n), static_cast<int>(shapes.size()));
        // Item is 1-based in drawing order, so Item(1) is the bottom shape and Item(Count) the
        // topmost.
        if (Is(m, "Item")) {
            const int i = Args(what, {"Index"}, p, n).Whole("Index");
            if (i < 1 || i > static_cast<int>(shapes.size()))
                throw AutomationError("there is no shape " + std::to_string(i) + " (" +
                                      std::to_string(shapes.size()) + " in the document)");
            const auto& s = shapes[static_cast<std::size_t>(i) - 1];
            // Kind decides the cast; ShapeKind has only Map and Text, so any shape that is not a
            // map is taken as a text.
            if (s->Kind() == plot::ShapeKind::Map)
                return MapObject(doc_, std::static_pointer_cast<plot::Map>(s));
            return TextObject(doc_, std::static_pointer_cast<plot::Text>(s));
        }
        return {};
    }
    bool Write(const std::string&, const std::string&, const Variant&) override { return false; }
};

// One step of a chain: a member and the arguments in its parentheses.
struct Step {
    // The member name exactly as written between the separators; letter case is resolved later by
    // the objects.
    std::string member;
    // Only whole numbers and quoted texts can appear here.
    std::vector<Variant> args;
};

// Splits a chain such as Axes(1).AxisLine.Style into steps {Axes,[1]}, {AxisLine,[]} and
// {Style,[]}. A dot inside a quoted argument, as in AddContourMap("a.grd"), stays part of the
// argument.
std::vector<Step> ParseChain(const std::string& chain) {
    std::vector<Step> steps;
    std::size_t i = 0;
    auto fail = [&](const std::string& why) {
        throw AutomationError("the member chain \"" + chain + "\" " + why);
    };
    // An empty chain or a trailing "." leads to another pass that finds an empty member name and
    // fails.
    while (i <= chain.size()) {
        Step s;
        // A member runs until a "." or "("; spaces are kept as part of the name.
        while (i < chain.size() && chain[i] != '.' && chain[i] != '(')
            s.member += chain[i++];
        if (s.member.empty()) fail("has an empty member name");
        if (i < chain.size() && chain[i] == '(') {
            ++i;
            std::string arg;
            bool quoted = false, wasQuoted = false;
            // Ends one argument at each "," or ")". A quoted argument is kept as text; an unquoted
            // one must parse as a whole number.
            auto flush = [&] {
                if (wasQuoted) {
                    s.args.emplace_back(arg);
                } else {
                    const std::string t = arg;
                    // A blank argument is allowed only as the empty list "()". "Item(,1)" and
                    // "Item(1,)" both fail.
                    if (t.find_first_not_of(' ') == std::string::npos) {
                        if (!s.args.empty() || chain[i] != ')') fail("has an empty argument");
                    } else if (auto n = ParseWholeNumber(t)) {
                        s.args.emplace_back(*n);
                    } else {
                        fail("has the argument " + t + ", which is neither a number nor a "
                             "\"quoted text\"");
                    }
                }
                arg.clear();
                wasQuoted = false;
            };
            // Characters inside quotes are taken as they are, so commas and parentheses there
            // neither split the argument nor close the list.
            for (;; ++i) {
                // Reaching the end inside the list, or inside a quote, means the closing
                // parenthesis never came.
                if (i >= chain.size()) fail("lacks a closing parenthesis");
                const char c = chain[i];
                if (quoted) {
                    if (c == '"') quoted = false;
                    else arg += c;
                } else if (c == '"') {
                    quoted = wasQuoted = true;
                } else if (c == ',' || c == ')') {
                    flush();
                    if (c == ')') break;
                } else {
                    arg += c;
                }
            }
            // Steps past the ")" so that the check below sees what follows it.
            ++i;
        }
        steps.push_back(std::move(s));
        if (i >= chain.size()) break;
        // After a ")", only a "." or the end of the chain may follow; "Item(1)x" is refused.
        if (chain[i] != '.') fail("goes on after a closing parenthesis without a \".\"");
        ++i;
    }
    return steps;
}

// Reads every step but the last; returns the object the last applies to.
Variant::ObjRef FollowChain(const Variant& object, const std::vector<Step>& steps,
                            const std::string& chain) {
    // The chain must start from an object; a plain value fails here with the chain quoted.
    Variant::ObjRef obj = object.ToObject("the start of \"" + chain + "\"");
    // Every step but the last is read with its positional arguments only. Named arguments and Put
    // are left to the last step, applied by the caller.
    for (std::size_t k = 0; k + 1 < steps.size(); ++k) {
        Variant next = obj->Get(steps[k].member, steps[k].args, {});
        // A value in the middle ends the chain. For example, Axes(1).ShowLabels.X stops at
        // ShowLabels, which gives a bool.
        if (!next.IsObject())
            throw AutomationError(obj->TypeName() + "." + steps[k].member +
                                  " is a value, not an object: \"" + chain +
                                  "\" cannot go on from it");
        obj = next.ToObject(steps[k].member);
    }
    return obj;
}

}  // namespace

// Wraps a map of the document as a MapFrame object; each call makes a new wrapper of the same map.
Variant MapObject(const std::shared_ptr<PlotDocument>& doc, const std::shared_ptr<plot::Map>& map) {
    return Variant::ObjRef(std::make_shared<MapObj>(doc, map));
}

Variant TextObject(const std::shared_ptr<PlotDocument>& doc,
                   const std::shared_ptr<plot::Text>& text) {
    return Variant::ObjRef(std::make_shared<TextObj>(doc, text));
}

Variant ShapesObject(const std::shared_ptr<PlotDocument>& doc) {
    return Variant::ObjRef(std::make_shared<ShapesObj>(doc));
}

// The last step gets both its own parenthesised arguments and the caller's named ones.
Variant V8Get(const Variant& object, const std::string& chain,
              const std::vector<NamedArg>& named) {
    const auto steps = ParseChain(chain);
    auto obj = FollowChain(object, steps, chain);
    return obj->Get(steps.back().member, steps.back().args, named);
}

void V8Set(const Variant& object, const std::string& chain, const Variant& value) {
    const auto steps = ParseChain(chain);
    // A set must end on a plain property. Something like Axes(1) as the last step is refused
    // before any object is read.
    if (!steps.back().args.empty())
        throw AutomationError("the member chain \"" + chain +
                              "\" sets a member with arguments; set a property");
    auto obj = FollowChain(object, steps, chain);
    // Put receives only the member name; Changed is called there once the write succeeds.
    obj->Put(steps.back().member, value);
}

// ---------------------------------------------------------------- documents

std::string Document::TypeName() const {
    return "Document";
}

// Save, SaveAs and Close are methods reached through Get; each returns true once it has run.
Variant Document::Get(const std::string& member, const std::vector<Variant>& positional,
                      const std::vector<NamedArg>& named) {
    const std::string what = "Document." + member;
    if (Is(member, "Name")) return (NoArgs(what, positional, named), Name());
    if (Is(member, "FullName")) return (NoArgs(what, positional, named), FullName());
    if (Is(member, "Save")) {
        NoArgs(what, positional, named);
        Save();
        return true;
    }
    if (Is(member, "SaveAs")) {
        SaveAs(Args(what, {"FileName"}, positional, named).Text("FileName"));
        return true;
    }
    if (Is(member, "Close")) {
        NoArgs(what, positional, named);
        Close();
        return true;
    }
    if (Is(member, "Cells")) return Cells(Args(what, {"Cell"}, positional, named).Text("Cell"));
    // A PlotDocument answers these two before calling here, so reaching this line means the
    // document is of another kind. That earns a specific error rather than "no member".
    if (Is(member, "Shapes") || Is(member, "DefaultFont"))
        throw AutomationError(member + ": the document " + Name() + " is not a plot document");
    // Whatever this class does not know goes to the base object's lookup.
    return AutoObject::Get(member, positional, named);
}

Variant PlotDocument::Get(const std::string& member, const std::vector<Variant>& positional,
                          const std::vector<NamedArg>& named) {
    // Needs the document to be owned by a shared_ptr. The cast holds because this is
    // PlotDocument's own member, and the pointer keeps the document alive in every sub-object.
    auto self = std::static_pointer_cast<PlotDocument>(shared_from_this());
    if (Is(member, "Shapes")) {
        NoArgs("Document.Shapes", positional, named);
        return ShapesObject(self);
    }
    if (Is(member, "DefaultFont")) {
        NoArgs("Document.DefaultFont", positional, named);
        return Variant::ObjRef(std::make_shared<FontObj>(self));
    }
    return Document::Get(member, positional, named);
}

// Refuses a null document and any other kind before the unchecked cast below.
std::shared_ptr<PlotDocument> AsPlot(const std::shared_ptr<Document>& doc,
                                     const std::string& member) {
    if (!doc) throw AutomationError(member + ": no document is open");
    if (doc->Kind() != DocKind::Plot)
        throw AutomationError(member + ": the document " + doc->Name() +
                              " is not a plot document");
    return std::static_pointer_cast<PlotDocument>(doc);
}

void PlotDocument::Changed() {
    // Without an application nothing is told; with one, its PlotChanged signal carries this
    // document.
    if (app_) emit app_->PlotChanged(this);
}

std::shared_ptr<plot::Map> PlotDocument::AddMap(plot::MapType type,
                                                const std::string& gridFileName) {
    // Indexed by the MapType value, 1 to 4; entry 0 fills the gap below Relief = 1. For example,
    // Contour (2) gives "AddContourMap".
    static const char* const kMember[] = {"", "AddReliefMap", "AddContourMap", "AddImageMap",
                                          "AddSurface"};
    const std::string member = kMember[static_cast<int>(type)];
    // An empty name is refused before any file is touched, with the same message Args gives for an
    // absent argument.
    if (gridFileName.empty())
        throw AutomationError(member + ": the argument GridFileName is missing");
    // Read and placement failures come back as "AddReliefMap: …" or the like, naming the member
    // the script called.
    auto map = AsMember(member, [&] {
        return page_.AddMapOfFile(type, gridFileName,
                                  app_ ? app_->MapPlacement() : plot::Placement::V8());
    });
    // Notifies only after the map was added; a failed read leaves the page and its listeners
    // untouched.
    Changed();
    return map;
}

std::shared_ptr<plot::Map> PlotDocument::AddReliefMap(const std::string& g) {
    return AddMap(plot::MapType::Relief, g);
}
std::shared_ptr<plot::Map> PlotDocument::AddContourMap(const std::string& g) {
    return AddMap(plot::MapType::Contour, g);
}
std::shared_ptr<plot::Map> PlotDocument::AddImageMap(const std::string& g) {
    return AddMap(plot::MapType::Image, g);
}
std::shared_ptr<plot::Map> PlotDocument::AddSurface(const std::string& g) {
    return AddMap(plot::MapType::Surface, g);
}

std::shared_ptr<plot::Text> PlotDocument::AddText(double x, double y, const std::string& text) {
    // Page::AddText copies the default font into the new text.
    auto t = AsMember("AddText", [&] { return page_.AddText(x, y, text); });
    Changed();
    return t;
}

// ---------------------------------------------------------------- version-6 commands

plot::Placement Application::MapPlacement() const {
    // Only version 6 gets the lower, smaller version-6 placement; every other version places maps
    // as version 8 does.
    return version_ == 6 ? plot::Placement::V6() : plot::Placement::V8();
}

std::shared_ptr<PlotDocument> Application::PlotForV6(const std::string& member) {
    // The version-6 commands draw on the active document and create a plot document when none is
    // open. An active document of another kind makes AsPlot throw instead.
    if (!ActiveDocumentOrNull()) DocumentsAdd(kDocPlot);
    return AsPlot(ActiveDocument(), member);
}

bool Application::ReliefMap(const ReliefMapArgs& a) {
    auto doc = PlotForV6("ReliefMap");
    auto map = AsMember("ReliefMap", [&] { return doc->AddReliefMap(a.GridFileName); });
    // The name is set after the map is on the page; an empty ObjectName leaves the map unnamed, so
    // Select cannot find it.
    map->SetName(a.ObjectName);
    return true;
}

bool Application::MapContour(const MapContourArgs& a) {
    // Only style 1 is accepted, and it is checked before any document is created or any file is
    // read.
    if (a.Style != 1)
        throw AutomationError("MapContour: style " + std::to_string(a.Style) +
                              " is not known (1: lines at round intervals, labelled)");
    auto doc = PlotForV6("MapContour");
    auto map = AsMember("MapContour", [&] { return doc->AddContourMap(a.GridFileName); });
    map->SetName(a.ObjectName);
    return true;
}

bool Application::DrawText(const DrawTextArgs& a) {
    auto doc = PlotForV6("DrawText");
    auto t = AsMember("DrawText", [&] { return doc->AddText(a.X, a.Y, a.Text); });
    // As with maps, the name given here is what FindByName and Select match later, ignoring letter
    // case.
    t->SetName(a.ObjectName);
    return true;
}

bool Application::Select(const std::vector<std::string>& names) {
    // An empty list is refused before a plot document would be created.
    if (names.empty()) throw AutomationError("Select: name at least one object");
    auto doc = PlotForV6("Select");
    // Page::Select replaces the selection with the newest shape of each name. It leaves the
    // selection as it was when a name is unknown, and Changed below is then not reached.
    AsMember("Select", [&] { doc->Page().Select(names); });
    doc->Changed();
    return true;
}

bool Application::TransformSel(double dx, double dy) {
    auto doc = PlotForV6("TransformSel");
    // Moves every selected shape by the same page offset; with an empty selection nothing moves,
    // but listeners are still told.
    AsMember("TransformSel", [&] { doc->Page().TransformSel(dx, dy); });
    doc->Changed();
    return true;
}

bool Application::Deselect() {
    // Like the other commands, this creates a plot document when none is open, even though there
    // is then nothing to deselect.
    auto doc = PlotForV6("Deselect");
    doc->Page().Deselect();
    doc->Changed();
    return true;
}

}  // namespace orv::engine
