// The version-6 positional binder and the version-8 named / positional binders.
#include "engine/automation/binder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

#include "engine/automation/application.h"
#include "engine/automation/plotobjects.h"
#include "engine/automation/registry.h"
#include "engine/gridding/griddata.h"
#include "engine/ops/calculus.h"
#include "shared/numtext.h"
#include "shared/textcase.h"

namespace orv::engine {

namespace {

// Builds the version-6 positional table of GridData: the first fifteen names are positions 1 to
// 15, and the loop below pads positions 16 to 50 so that the regression orders and CopyFormula
// land at positions 51 to 54.
std::vector<std::string> GridDataV6() {
    std::vector<std::string> p = {"DataFile", "xCol",    "yCol",      "zCol",     "xMin",
                                  "xMax",     "yMin",    "yMax",      "xSpacing", "ySpacing",
                                  "NumRows",  "NumCols", "Algorithm", "OutGrid",  "OutFmt"};
    // Each padding name carries its own position number ("Unused16" ... "Unused50"); BindGridData
    // cuts the "Unused" prefix off to name the position in its refusal, e.g. a value at position
    // 20 is refused as "position 20".
    for (int i = 16; i <= 50; ++i)
        p.push_back("Unused" + std::to_string(i));
    // Appended after the padding so their index in the list, counted from 1, is their version-6
    // position.
    p.insert(p.end(), {"RegrMaxXOrder", "RegrMaxYOrder", "RegrMaxTotalOrder", "CopyFormula"});
    return p;
}

// The version-8 order of GridData's positional arguments, used by v8pos and as the set of names v8
// accepts; it differs from the version-6 order (NumCols before NumRows, no spacing, OutGrid near
// the end), but both tables share the canonical names BindGridData reads.
const std::vector<std::string> kGridDataV8 = {"DataFile",
                                              "xCol",
                                              "yCol",
                                              "zCol",
                                              "ExclusionFilter",
                                              "DupMethod",
                                              "xDupTol",
                                              "yDupTol",
                                              "NumCols",
                                              "NumRows",
                                              "xMin",
                                              "xMax",
                                              "yMin",
                                              "yMax",
                                              "Algorithm",
                                              "ShowReport",
                                              "SearchEnable",
                                              "SearchNumSectors",
                                              "SearchRad1",
                                              "SearchRad2",
                                              "SearchAngle",
                                              "SearchMinData",
                                              "SearchDataPerSect",
                                              "SearchMaxEmpty",
                                              "FaultFileName",
                                              "BreakFileName",
                                              "AnisotropyRatio",
                                              "AnisotropyAngle",
                                              "IDPower",
                                              "IDSmoothing",
                                              "KrigType",
                                              "KrigDriftType",
                                              "KrigStdDevGrid",
                                              "KrigVariogram",
                                              "MCMaxResidual",
                                              "MCIterations",
                                              "MCInternalTension",
                                              "MCBoundaryTension",
                                              "MCRelaxationFactor",
                                              "ShepSmoothFactor",
                                              "ShepQuadraticNeighbors",
                                              "ShepWeightingNeighbors",
                                              "ShepRange1",
                                              "ShepRange2",
                                              "RegrMaxXOrder",
                                              "RegrMaxYOrder",
                                              "RegrMaxTotalOrder",
                                              "RBBasisType",
                                              "RBRSquared",
                                              "OutGrid",
                                              "OutFmt"};

// Positions 3, 4, 6 and 7 (edge and blank handling, with their fill values) have one
// fixed rule in the built-in engine (ops/filter.h) and must be left out.
const std::vector<std::string> kGridFilterV8 = {
    "InGrid", "Filter", "EdgeOp", "EdgeFill", "NumPasses",  "BlankOp", "BlankFill",
    "NumRow", "NumCol", "Param1", "Param2",   "UserFilter", "OutGrid"};

// A member whose positions are the same in both dialects.
MemberTable Both(const char* member, const std::vector<std::string>& names) {
    // The record lists, in order, the member, whether it exists in version 6, whether it exists in
    // version 8, the version-6 positional names and the version-8 positional names; here both
    // dialects get the same list.
    return {member, true, true, names, names};
}

}  // namespace

// Every member either dialect can call, with its positional names per dialect. A name in a table
// is what Bound stores and what Dispatch and the Bind functions compare against, so the spelling
// here must match theirs exactly. A member whose flag is false for a dialect is refused by
// TableFor; an empty list means the member takes no arguments in that dialect.
const std::vector<MemberTable>& MemberTables() {
    // Built on first use and kept for the life of the program; returning a reference is what lets
    // FindMemberTable hand out pointers into it.
    static const std::vector<MemberTable> t = {
        {"GridData", true, true, GridDataV6(), kGridDataV8},
        Both("GridBlank", {"InGrid", "BlankFile", "OutGrid", "OutFmt"}),
        Both("GridSlice", {"InGrid", "BlankFile", "OutBlankFile", "OutDataFile"}),
        Both("GridResiduals", {"InGrid", "DataFile", "xCol", "yCol", "zCol", "ResidCol"}),
        Both("GridConvert", {"InGrid", "OutGrid", "OutFmt"}),
        // Transforms, grid math, calculus, extraction.
        Both("GridTransform", {"InGrid", "Operation", "XOffset", "YOffset", "XScale", "YScale",
                               "Rotation", "OutGrid", "OutFmt"}),
        {"GridMath",
         true,
         true,
         {"InGridA", "InGridB", "OutGridC", "OutFmt", "Function"},
         {"Function", "InGridA", "InGridB", "OutGridC", "OutFmt"}},
        {"GridCalculus",
         true,
         true,
         {"InGrid", "Operation", "DiffOp", "Param1", "TerrainOp", "Unused6", "Unused7", "Unused8",
          "OutGrid"},
         {"InGrid", "Operation", "Param1", "OutGrid", "OutFmt"}},
        {"GridExtract",
         true,
         true,
         {"InGrid", "r1", "c1", "r2", "c2", "rFreq", "cFreq", "OutGrid"},
         {"InGrid", "r1", "r2", "rFreq", "c1", "c2", "cFreq", "OutGrid", "OutFmt"}},
        Both("Visible", {"Value"}),
        {"FileNew", true, false, {}, {}},
        {"FileOpen", true, false, {"FileName", "FileType"}, {}},
        {"FileSaveAs", true, false, {"FileName", "FileType"}, {}},
        {"FileClose", true, false, {}, {}},
        {"GetWksCell", true, false, {"Worksheet", "Row", "Col"}, {}},
        {"Documents.Add", false, true, {}, {"DocType"}},
        {"Documents.Open", false, true, {}, {"FileName"}},
        {"Documents.Item", false, true, {}, {"Index"}},
        {"Documents.Count", false, true, {}, {}},
        {"ActiveDocument.Name", false, true, {}, {}},
        {"ActiveDocument.FullName", false, true, {}, {}},
        {"ActiveDocument.Save", false, true, {}, {}},
        {"ActiveDocument.SaveAs", false, true, {}, {"FileName"}},
        {"ActiveDocument.Close", false, true, {}, {}},
        {"ActiveDocument.Cells", false, true, {}, {"Cell"}},
        {"ActiveWindow.Close", false, true, {}, {}},
        // Filters, smoothing and volumes.
        {"GridFilter", false, true, {}, kGridFilterV8},
        {"GridMatrixSmooth",
         true,
         false,
         {"InGrid", "Method", "Weight", "Unused4", "RowHalf", "ColHalf", "OutGrid"},
         {}},
        {"GridVolume",
         true,
         true,
         {"Upper", "Unused2", "Lower", "LowerLevel"},
         {"Upper", "Lower", "pResults", "ShowReport"}},
        // Maps, texts and the selection (version 6; version 8 reaches them through the
        // objects of plotobjects.h).
        {"ReliefMap",
         true,
         false,
         {"GridFileName", "Unused2", "Unused3", "Unused4", "Unused5", "Unused6", "Unused7",
          "Unused8", "ObjectName"},
         {}},
        {"MapContour", true, false, {"GridFileName", "Style"}, {}},
        {"DrawText", true, false, {"X", "Y", "Text", "ObjectName"}, {}},
        {"Select", true, false, {"ObjectName1", "ObjectName2"}, {}},
        {"TransformSel", true, false, {"XOffset", "YOffset"}, {}},
        {"Deselect", true, false, {}, {}},
    };
    // The same vector on every call, so the pointers and references handed out by FindMemberTable
    // and TableFor stay valid.
    return t;
}

// Finds a member by name without regard to letter case; the table it returns holds the canonical
// spelling, which is what Dispatch later compares exactly. Returns null for a name in no table,
// e.g. "ActiveDocument.Shapes.AddText".
const MemberTable* FindMemberTable(const std::string& member) {
    for (const auto& t : MemberTables())
        if (EqualsNoCase(t.member, member)) return &t;
    // Not found: callers decide whether that is an error (TableFor) or a chain from the active
    // document (ActiveDocumentChain).
    return nullptr;
}

namespace {

// Which dialect a call came in; it decides the positional table and how columns, output formats,
// gridding codes, transform and calculus operations are read.
enum class Dialect { V6, V8 };

// The arguments of one call after the names are resolved: canonical name -> value;
// omitted values are left out.
class Bound {
  public:
    // Reads one value as a field's type, the name in any message.
    using Reader = std::function<void(const std::string& name, const Variant& v)>;
    // Where one named argument goes.
    struct Slot {
        // Canonical argument name this slot accepts, compared exactly with the names stored by
        // Add.
        const char* name;
        // Converts and stores the value; it also receives the name so a conversion error can name
        // the argument.
        Reader read;
    };

    // The member is the canonical name from the table, so messages and Dispatch use the table's
    // spelling whatever letter case the caller wrote.
    Bound(std::string member, Dialect d) : member_(std::move(member)), dialect_(d) {}
    // Canonical member name; Dispatch compares it with exact string equality.
    const std::string& Member() const { return member_; }
    // True for calls through v6; every reader that converts a version-6 code or a 0-based value
    // asks this.
    bool V6() const { return dialect_ == Dialect::V6; }

    // Records one argument under its canonical name. Omitted values are dropped here, so a skipped
    // position behaves as if never given and the field keeps the record's default. A name given
    // twice is refused; in v8 that also catches two names differing only in letter case, since
    // both map to the same canonical name.
    void Add(const std::string& name, const Variant& v) {
        // Omitted values never reach values_, so Get returns null for them and Fill never sees
        // them.
        if (v.IsMissing()) return;
        // Linear scan: a call has at most a few dozen arguments.
        for (const auto& [n, _] : values_)
            if (n == name)
                throw AutomationError(member_ + ": the argument " + name + " is given twice");
        // Kept in the order given, which is the order Fill hands them to their slots.
        values_.emplace_back(name, v);
    }
    // The stored value of a canonical name, or null when it was omitted or never given; used for
    // arguments whose presence changes behaviour before or instead of Fill.
    const Variant* Get(const std::string& name) const {
        // Exact comparison: the name must already be canonical.
        for (const auto& [n, v] : values_)
            if (n == name) return &v;
        // Omitted or never given.
        return nullptr;
    }

    // Hands every value, in the order given, to the slot of its name; a name without
    // a slot goes to `other`, or is refused as unknown to the member.
    void Fill(std::initializer_list<Slot> table, const Reader& other = nullptr) const {
        // Runs in the order the arguments were given, so the first bad argument is the one
        // reported and later ones are not read.
        for (const auto& [n, v] : values_) {
            const std::string& name = n;  // clang 14 cannot capture a structured binding
            // Slot names are compared exactly; the caller has already mapped the caller's spelling
            // to the canonical one.
            auto it = std::find_if(table.begin(), table.end(),
                                   [&](const Slot& s) { return name == s.name; });
            // A name with a slot is read; otherwise the member-specific handler decides (most of
            // them refuse it with a message), and with no handler the name is refused as unknown.
            if (it != table.end())
                it->read(n, v);
            else if (other)
                other(n, v);
            else
                Unknown(n);
        }
    }
    // A slot that stores `read(name, value)` in `field`:
    //   Arg("OutGrid", a.OutGrid, &Bound::Text)
    template <class Field, class Value>
    Slot Arg(const char* name, Field& field,
             Value (Bound::*read)(const std::string&, const Variant&) const) const {
        // The lambda holds `this` and the field by reference, so a slot is only usable while both
        // the Bound and the record being filled are alive; each Bind function uses its slots at
        // once inside Fill.
        return {name, [this, &field, read](const std::string& n, const Variant& v) {
                    // Calls the chosen reader as a member function; the field's type must accept
                    // what that reader returns (text, bool, double, int, array or Variant).
                    field = (this->*read)(n, v);
                }};
    }

    // Prefix for every conversion message, e.g. "GridData: xCol".
    std::string What(const std::string& name) const { return member_ + ": " + name; }
    // Any value convertible to text by Variant; the conversion itself throws when it cannot.
    std::string Text(const std::string& name, const Variant& v) const {
        return v.ToText(What(name));
    }
    // Conversion and its error message are Variant's; only the name prefix is added here.
    bool Bool(const std::string& name, const Variant& v) const { return v.ToBool(What(name)); }
    // Refuses infinities and NaN, so every numeric field that goes through Number holds a finite
    // value.
    double Number(const std::string& name, const Variant& v) const {
        // Conversion failures throw from Variant with the prefixed name.
        const double d = v.ToNumber(What(name));
        // Checked after conversion so that a text like a number that overflows is refused too.
        if (!std::isfinite(d)) throw AutomationError(What(name) + " is not a finite number");
        return d;
    }
    // A number with no fractional part that fits an int: 3.0 gives 3, 2.5 is refused, and so is
    // -2147483648, whose magnitude exceeds the bound checked here.
    int Whole(const std::string& name, const Variant& v) const {
        // Goes through Number first, so NaN and infinities are refused before the whole-number
        // test.
        const double d = Number(name, v);
        // The range check keeps the cast below defined; floor alone would accept 1e12.
        if (d != std::floor(d) || std::abs(d) > 2147483647.0)
            throw AutomationError(What(name) + " must be a whole number, not " + FormatGeneral(d));
        // Exact, since d is whole and within int range.
        return static_cast<int>(d);
    }
    // A column: counted from 0 in version 6, from 1 in version 8; returned from 1.
    int Column(const std::string& name, const Variant& v) const {
        // The raw code as the caller gave it, kept for the message.
        const int c = Whole(name, v);
        // Normalises to counting from 1: version-6 column 0 becomes 1, version-8 column 1 stays 1.
        const int fromOne = V6() ? c + 1 : c;
        // Version-6 -1 and version-8 0 both end here as 0 and are refused; the message repeats the
        // value as given and the dialect's first column.
        if (fromOne < 1)
            throw AutomationError(What(name) + " " + std::to_string(c) +
                                  " is not a column number (columns count from " +
                                  (V6() ? "0" : "1") + ")");
        // Always 1 or more on return.
        return fromOne;
    }
    // Output format, returned as its version-8 code.
    int OutFmt(const std::string& name, const Variant& v) const {
        // In version 6 only codes 1, 2 and 3 are accepted and each becomes its version-8 constant,
        // e.g. 2 becomes kOutFmtText; in version 8 the whole number passes unchanged for the
        // member to check.
        return V8Code(name, v, {{1, kOutFmtBinary}, {2, kOutFmtText}, {3, kOutFmtXYZ}},
                      "a version-6 output format (1 binary grid, 2 text grid, 3 XYZ text)");
    }
    // Gridding method, returned as its version-8 code.
    int Algorithm(const std::string& name, const Variant& v) const {
        // Only three version-6 codes are mapped; any other version-6 code, e.g. 2, is refused with
        // the list of accepted codes. Version-8 codes pass through unchanged.
        return V8Code(name, v, {{1, kAlgKriging}, {3, kAlgPolyRegression}, {6, kAlgTriangulation}},
                      "a version-6 gridding code of the built-in engine (1 kriging, 3 polynomial "
                      "regression, 6 triangulation)");
    }
    // A code that differs between the dialects: a version-6 code becomes its version-8
    // one by `v6ToV8`, a code outside it is refused as not being `what`.
    int V8Code(const std::string& name, const Variant& v,
               std::initializer_list<std::pair<int, int>> v6ToV8, const char* what) const {
        // Whole number first, so 1.5 is refused as not whole rather than as an unknown code.
        const int code = Whole(name, v);
        // Version-8 calls are not checked here; their code goes to the member as given.
        if (!V6()) return code;
        // First matching pair wins; the lists have no duplicate version-6 codes.
        for (const auto& [from, to] : v6ToV8)
            if (code == from) return to;
        // A version-6 code outside the list: the message names the argument, the code and what was
        // expected.
        throw AutomationError(What(name) + " " + std::to_string(code) + " is not " + what);
    }
    // An array passed by reference (null when it was never given a size).
    ArrayRef Array(const std::string& name, const Variant& v) const {
        // Variant decides what counts as an array and whether a null reference results.
        return v.ToArray(What(name));
    }
    // The value as given, for a field that takes more than one kind.
    Variant Raw(const std::string&, const Variant& v) const { return v; }
    // Refuses a name the member does not take; never returns, which v8 relies on before using the
    // found position.
    [[noreturn]] void Unknown(const std::string& name) const {
        // Uses the caller's spelling of the name, since it matched nothing canonical.
        throw AutomationError(member_ + " has no argument " + name);
    }

  private:
    // Canonical member name, from the table.
    std::string member_;
    // Fixed for the life of the Bound; all dialect-specific reading keys off it.
    Dialect dialect_;
    // Canonical name to value, in the order given; never holds an omitted value or a name twice.
    std::vector<std::pair<std::string, Variant>> values_;
};

// Fills the typed GridData record from either dialect. Defaults come from the record except
// CopyFormula, set from the dialect before Fill so an explicit CopyFormula argument still
// overrides it.
GridDataArgs BindGridData(const Bound& b) {
    // Fields not given keep the record's own defaults.
    GridDataArgs a;
    a.CopyFormula = b.V6();  // a version-6 regression leaves its formula on the clipboard
    // Columns are normalised to count from 1 and the algorithm and output format become version-8
    // codes, so GridData sees version-8 meanings whichever dialect called.
    b.Fill({b.Arg("DataFile", a.DataFile, &Bound::Text),
            b.Arg("xCol", a.XCol, &Bound::Column),
            b.Arg("yCol", a.yCol, &Bound::Column),
            b.Arg("zCol", a.zCol, &Bound::Column),
            b.Arg("ExclusionFilter", a.ExclusionFilter, &Bound::Text),
            b.Arg("DupMethod", a.DupMethod, &Bound::Whole),
            b.Arg("NumCols", a.NumCols, &Bound::Number),
            b.Arg("NumRows", a.NumRows, &Bound::Number),
            b.Arg("xMin", a.XMin, &Bound::Number),
            b.Arg("xMax", a.XMax, &Bound::Number),
            b.Arg("yMin", a.YMin, &Bound::Number),
            b.Arg("yMax", a.YMax, &Bound::Number),
            b.Arg("xSpacing", a.xSpacing, &Bound::Number),
            b.Arg("ySpacing", a.ySpacing, &Bound::Number),
            b.Arg("Algorithm", a.Algorithm, &Bound::Algorithm),
            b.Arg("ShowReport", a.ShowReport, &Bound::Bool),
            b.Arg("SearchEnable", a.SearchEnable, &Bound::Bool),
            b.Arg("SearchRad1", a.SearchRad1, &Bound::Number),
            b.Arg("IDPower", a.IDPower, &Bound::Number),
            b.Arg("OutGrid", a.OutGrid, &Bound::Text),
            b.Arg("OutFmt", a.OutFmt, &Bound::OutFmt),
            b.Arg("RegrMaxXOrder", a.RegrMaxXOrder, &Bound::Whole),
            b.Arg("RegrMaxYOrder", a.RegrMaxYOrder, &Bound::Whole),
            b.Arg("RegrMaxTotalOrder", a.RegrMaxTotalOrder, &Bound::Whole),
            b.Arg("CopyFormula", a.CopyFormula, &Bound::Bool)},
           // The binder passes only names of the member's tables: what has no slot here
           // is an unused version-6 position or a version-8 option the built-in engine
           // does not implement (anisotropy, faults, other kriging models, ...).
           [&b](const std::string& n, const Variant& v) {
               // Padding positions of the version-6 table: the message gives the position number
               // and what was passed there.
               if (n.rfind("Unused", 0) == 0)
                   throw AutomationError(b.Member() + ": position " + n.substr(6) +
                                         " is not used by the built-in engine and must be left "
                                         "out, not " +
                                         v.Describe());
               // Any other name reaching here is in a table but has no slot above, e.g. version-8
               // AnisotropyRatio.
               throw AutomationError(b.Member() + ": the argument " + n +
                                     " is not supported by the built-in engine; leave it out");
           });
    // Only fields whose arguments were given have changed.
    return a;
}

// No handler for other names: every name of GridBlank's table has a slot, so anything else is
// refused as unknown.
GridBlankArgs BindGridBlank(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridBlankArgs a;
    b.Fill({b.Arg("InGrid", a.InGrid, &Bound::Text), b.Arg("BlankFile", a.BlankFile, &Bound::Text),
            b.Arg("OutGrid", a.OutGrid, &Bound::Text), b.Arg("OutFmt", a.OutFmt, &Bound::OutFmt)});
    // OutFmt, when given, already holds its version-8 code.
    return a;
}

// Same table in both dialects and all four names have slots; nothing is converted beyond text.
GridSliceArgs BindGridSlice(const Bound& b) {
    // Omitted outputs keep the record's defaults.
    GridSliceArgs a;
    b.Fill({b.Arg("InGrid", a.InGrid, &Bound::Text), b.Arg("BlankFile", a.BlankFile, &Bound::Text),
            b.Arg("OutBlankFile", a.OutBlankFile, &Bound::Text),
            b.Arg("OutDataFile", a.OutDataFile, &Bound::Text)});
    // Returned as filled.
    return a;
}

// The three data columns and the residual column are normalised to count from 1, so a version-6
// ResidCol 3 and a version-8 ResidCol 4 name the same column.
GridResidualsArgs BindGridResiduals(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridResidualsArgs a;
    b.Fill({b.Arg("InGrid", a.InGrid, &Bound::Text), b.Arg("DataFile", a.DataFile, &Bound::Text),
            b.Arg("xCol", a.xCol, &Bound::Column), b.Arg("yCol", a.yCol, &Bound::Column),
            b.Arg("zCol", a.zCol, &Bound::Column), b.Arg("ResidCol", a.ResidCol, &Bound::Column)});
    // Returned as filled.
    return a;
}

// Typical call: v8pos("GridConvert", {in, out, 4}) binds InGrid, OutGrid and OutFmt 4; in version
// 6 the format is translated, so 3 becomes kOutFmtXYZ.
GridConvertArgs BindGridConvert(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridConvertArgs a;
    b.Fill({b.Arg("InGrid", a.InGrid, &Bound::Text), b.Arg("OutGrid", a.OutGrid, &Bound::Text),
            b.Arg("OutFmt", a.OutFmt, &Bound::OutFmt)});
    // Returned as filled.
    return a;
}

// ---- filters, smoothing and volumes

// Names of a table that the built-in engine does not use: refused when given.
void RefuseUnused(const Bound& b, const std::string& n, const Variant& v) {
    // Table padding names ("UnusedN") report the position N and the value given.
    if (n.rfind("Unused", 0) == 0)
        throw AutomationError(b.Member() + ": position " + n.substr(6) +
                              " is not used by the built-in engine and must be left out, not " +
                              v.Describe());
    // Any other table name without a slot: the message explains the single edge and blank rule,
    // which fits GridFilter's EdgeOp, EdgeFill, BlankOp and BlankFill.
    throw AutomationError(b.Member() + ": the argument " + n +
                          " is not supported by the built-in engine (edges and blanks have one "
                          "rule); leave it out");
}

// Version 8 only. EdgeOp, EdgeFill, BlankOp and BlankFill have no slot, so giving any of them is
// refused by RefuseUnused.
GridFilterArgs BindGridFilter(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridFilterArgs a;
    b.Fill({b.Arg("InGrid", a.InGrid, &Bound::Text), b.Arg("Filter", a.Filter, &Bound::Whole),
            b.Arg("NumPasses", a.NumPasses, &Bound::Whole),
            b.Arg("NumRow", a.NumRow, &Bound::Whole), b.Arg("NumCol", a.NumCol, &Bound::Whole),
            b.Arg("Param1", a.Param1, &Bound::Number), b.Arg("Param2", a.Param2, &Bound::Number),
            b.Arg("UserFilter", a.UserFilter, &Bound::Array),
            b.Arg("OutGrid", a.OutGrid, &Bound::Text)},
           [&b](const std::string& n, const Variant& v) { RefuseUnused(b, n, v); });
    // UserFilter, when given, is the array as Variant returns it, possibly null.
    return a;
}

// Version 6 only; position 4 ("Unused4") is refused if given.
GridMatrixSmoothArgs BindGridMatrixSmooth(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridMatrixSmoothArgs a;
    b.Fill({b.Arg("InGrid", a.InGrid, &Bound::Text), b.Arg("Method", a.Method, &Bound::Whole),
            b.Arg("Weight", a.Weight, &Bound::Number), b.Arg("RowHalf", a.RowHalf, &Bound::Whole),
            b.Arg("ColHalf", a.ColHalf, &Bound::Whole), b.Arg("OutGrid", a.OutGrid, &Bound::Text)},
           [&b](const std::string& n, const Variant& v) { RefuseUnused(b, n, v); });
    // Returned as filled.
    return a;
}

// Version 6 gives the lower surface either as a grid at position 3 or as a level at position 4;
// both land in the same field, Lower, so a grid name stays a Variant and a level arrives as a
// number.
GridVolumeArgs BindGridVolume(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridVolumeArgs a;
    // The version-6 dialect always writes the report to a new active document.
    a.ShowReport = b.V6();
    // Checked before Fill so that both being given is refused whatever their order, rather than
    // the later one silently overwriting the earlier in Lower. In version 8 LowerLevel is not in
    // the table, so this only fires for version 6.
    if (b.Get("Lower") && b.Get("LowerLevel"))
        throw AutomationError(b.Member() +
                              ": give the lower surface once, as a grid (position 3) or a "
                              "level (position 4)");
    // ShowReport is set before Fill, so an explicit ShowReport argument overrides the dialect
    // default.
    b.Fill(
        {b.Arg("Upper", a.Upper, &Bound::Text), b.Arg("Lower", a.Lower, &Bound::Raw),
         b.Arg("LowerLevel", a.Lower, &Bound::Number), b.Arg("pResults", a.pResults, &Bound::Array),
         b.Arg("ShowReport", a.ShowReport, &Bound::Bool)},
        [&b](const std::string& n, const Variant& v) { RefuseUnused(b, n, v); });
    // Lower holds whichever form was given, or the record default when neither was.
    return a;
}

// ---- transforms, grid math, calculus, extraction

GridTransformArgs BindGridTransform(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridTransformArgs a;
    // Operation has no usable default: the flag tells whether it was given at all.
    bool haveOperation = false;
    // The Operation slot is written by hand because its version-6 value is shifted by one; the
    // other slots are ordinary.
    b.Fill({b.Arg("InGrid", a.InGrid, &Bound::Text),
            {"Operation",
             [&](const std::string& n, const Variant& v) {
                 // Version 6 counts the operations from 0 (0 offset ... 4 mirror Y).
                 a.Operation = b.Whole(n, v) + (b.V6() ? 1 : 0);
                 // Marks Operation as given, for the check after Fill.
                 haveOperation = true;
             }},
            b.Arg("XOffset", a.XOffset, &Bound::Number),
            b.Arg("YOffset", a.YOffset, &Bound::Number),
            b.Arg("Rotation", a.Rotation, &Bound::Number),
            b.Arg("OutGrid", a.OutGrid, &Bound::Text),
            b.Arg("OutFmt", a.OutFmt, &Bound::OutFmt)},
           [&b](const std::string& n, const Variant&) {
               // Only XScale and YScale of the table reach here, since every other name has a
               // slot.
               throw AutomationError(b.Member() + ": the argument " + n +
                                     " (scaling) is not supported by the built-in engine; leave "
                                     "it out");
           });
    // Checked after Fill, so an Operation given anywhere in the list counts.
    if (!haveOperation) throw AutomationError(b.Member() + ": the argument Operation is missing");
    // Operation holds the version-8 numbering, e.g. version-6 0 (offset) becomes 1.
    return a;
}

// The two dialects order the arguments differently (Function is last in version 6 and first in
// version 8) but use the same names, so one set of slots serves both.
GridMathArgs BindGridMath(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridMathArgs a;
    b.Fill({b.Arg("Function", a.Function, &Bound::Text), b.Arg("InGridA", a.InGridA, &Bound::Text),
            b.Arg("InGridB", a.InGridB, &Bound::Text), b.Arg("OutGridC", a.OutGridC, &Bound::Text),
            b.Arg("OutFmt", a.OutFmt, &Bound::OutFmt)});
    // No other names are accepted: all five have slots.
    return a;
}

// Reads the three operation codes into optionals so that "omitted" can be told from 0, then turns
// the version-6 pair of codes into one version-8 operation constant.
GridCalculusArgs BindGridCalculus(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridCalculusArgs a;
    // Only version 6's table has DiffOp and TerrainOp, so in version 8 these two stay empty.
    std::optional<int> operation, diffOp, terrainOp;
    // Makes a reader storing a whole number into one of the optionals above; they live until the
    // end of this function, past Fill.
    auto whole = [&b](std::optional<int>& field) {
        return [&b, &field](const std::string& n, const Variant& v) { field = b.Whole(n, v); };
    };
    // Version-6 positions 6 to 8 ("Unused6" to "Unused8") are refused by RefuseUnused when given.
    b.Fill({b.Arg("InGrid", a.InGrid, &Bound::Text),
            {"Operation", whole(operation)},
            {"DiffOp", whole(diffOp)},
            {"TerrainOp", whole(terrainOp)},
            b.Arg("Param1", a.Param1, &Bound::Number),
            b.Arg("OutGrid", a.OutGrid, &Bound::Text),
            b.Arg("OutFmt", a.OutFmt, &Bound::OutFmt)},
           [&b](const std::string& n, const Variant& v) { RefuseUnused(b, n, v); });
    // Operation is required in both dialects.
    if (!operation) throw AutomationError(b.Member() + ": the argument Operation is missing");
    // Version 8 names the operation by one code, passed on unchecked.
    if (!b.V6()) {
        // DiffOp and TerrainOp cannot be present here, since the version-8 table lacks them.
        a.Operation = *operation;
        return a;
    }
    // Version 6 names the operation in two steps: 0 differential operations (position 3:
    // 2 directional curvature), 1 terrain modelling (position 5: 0 slope, 1 aspect).
    if (*operation == 0 && diffOp == 2) {
        // E.g. version-6 {grid, 0, 2, ...} gives directional curvature.
        a.Operation = kCalcDirectionalCurvature;
    } else if (*operation == 1 && terrainOp.value_or(-1) == 0) {
        // E.g. version-6 {grid, 1, Missing, Missing, 0} gives terrain slope; the unused
        // differential code does not matter.
        a.Operation = kCalcTerrainSlope;
    } else if (*operation == 1 && terrainOp.value_or(-1) == 1) {
        // Terrain code 1 with operation 1: aspect.
        a.Operation = kCalcTerrainAspect;
    } else {
        // Formats each code for the message, writing "omitted" for an absent one.
        auto text = [](const std::optional<int>& v) {
            return v ? std::to_string(*v) : std::string("omitted");
        };
        // Every other combination is refused, with the three codes as given and the combinations
        // that are offered.
        throw AutomationError(b.Member() + ": the version-6 operation " + text(operation) +
                              " with differential code " + text(diffOp) + " and terrain code " +
                              text(terrainOp) +
                              " is not offered by the built-in engine (0 with 2: directional "
                              "curvature; 1 with 0: terrain slope; 1 with 1: terrain aspect)");
    }
    // Operation now holds one of the three version-8 constants above.
    return a;
}

// Rows and columns are read as given, with no shift between dialects; only the order of positions
// differs (version 6 r1, c1, r2, c2; version 8 r1, r2, rFreq, c1, ...).
GridExtractArgs BindGridExtract(const Bound& b) {
    // Record defaults stand for omitted arguments.
    GridExtractArgs a;
    b.Fill({b.Arg("InGrid", a.InGrid, &Bound::Text), b.Arg("r1", a.r1, &Bound::Whole),
            b.Arg("r2", a.r2, &Bound::Whole), b.Arg("rFreq", a.rFreq, &Bound::Whole),
            b.Arg("c1", a.c1, &Bound::Whole), b.Arg("c2", a.c2, &Bound::Whole),
            b.Arg("cFreq", a.cFreq, &Bound::Whole), b.Arg("OutGrid", a.OutGrid, &Bound::Text),
            b.Arg("OutFmt", a.OutFmt, &Bound::OutFmt)});
    // OutFmt exists only in the version-8 table, so a version-6 call keeps the record's default
    // format.
    return a;
}

// ---- maps, texts and the selection

ReliefMapArgs BindReliefMap(const Bound& b) {
    // Version 6 only; positions 2 to 8 are padding and refused if given.
    ReliefMapArgs a;
    // ObjectName is position 9.
    b.Fill({b.Arg("GridFileName", a.GridFileName, &Bound::Text),
            b.Arg("ObjectName", a.ObjectName, &Bound::Text)},
           [&b](const std::string& n, const Variant& v) { RefuseUnused(b, n, v); });
    // Returned as filled.
    return a;
}

// Both names have slots; no other is accepted.
MapContourArgs BindMapContour(const Bound& b) {
    // Record defaults stand for omitted arguments.
    MapContourArgs a;
    b.Fill({b.Arg("GridFileName", a.GridFileName, &Bound::Text),
            b.Arg("Style", a.Style, &Bound::Whole)});
    // Style is only checked to be whole here.
    return a;
}

// X and Y are required: flags record whether each was given, since the record's defaults cannot
// tell an omitted coordinate from a given one.
DrawTextArgs BindDrawText(const Bound& b) {
    // Record defaults stand for omitted arguments.
    DrawTextArgs a;
    // Set only by the two hand-written slots below.
    bool x = false, y = false;
    // The comma expression stores the number and then sets the flag; a refused value throws before
    // the flag is set.
    b.Fill({{"X", [&](const std::string& n, const Variant& v) { a.X = b.Number(n, v), x = true; }},
            {"Y", [&](const std::string& n, const Variant& v) { a.Y = b.Number(n, v), y = true; }},
            b.Arg("Text", a.Text, &Bound::Text), b.Arg("ObjectName", a.ObjectName, &Bound::Text)});
    // Either coordinate missing is refused after Fill, once all arguments have been read.
    if (!x || !y) throw AutomationError(b.Member() + ": the position (X, Y) is missing");
    // Text and ObjectName may be omitted and keep their defaults.
    return a;
}

// Collects the given object names in position order, skipping omitted ones; with none given the
// list is empty and Select receives it as is.
std::vector<std::string> BindSelect(const Bound& b) {
    // At most two names, one per position.
    std::vector<std::string> names;
    for (const char* n : {"ObjectName1", "ObjectName2"})
        if (const Variant* v = b.Get(n)) names.push_back(b.Text(n, *v));
    // First position first, whichever order they were added.
    return names;
}

// The value of an argument that must be present; a reference into the Bound, valid while it lives.
const Variant& Required(const Bound& b, const std::string& name) {
    // Omitted values were dropped by Add, so an explicit Missing also counts as absent here.
    if (const Variant* v = b.Get(name)) return *v;
    // The message names the member and the canonical argument.
    throw AutomationError(b.Member() + ": the argument " + name + " is missing");
}

}  // namespace

namespace {

// Sends a bound call to the Application member of the same canonical name, converting the member's
// result to a Variant. Members with typed records go through their Bind function; the rest read
// their few arguments directly with Required and the readers of Bound, so their conversion errors
// name the argument.
Variant Dispatch(Application& app, const Bound& b) {
    // Canonical spelling from the table, so exact comparisons are enough here.
    const std::string& m = b.Member();
    if (m == "GridData") return app.GridData(BindGridData(b));
    if (m == "GridBlank") return app.GridBlank(BindGridBlank(b));
    if (m == "GridSlice") return app.GridSlice(BindGridSlice(b));
    if (m == "GridResiduals") return app.GridResiduals(BindGridResiduals(b));
    if (m == "GridConvert") return app.GridConvert(BindGridConvert(b));
    if (m == "GridTransform") return app.GridTransform(BindGridTransform(b));
    if (m == "GridMath") return app.GridMath(BindGridMath(b));
    if (m == "GridCalculus") return app.GridCalculus(BindGridCalculus(b));
    if (m == "GridExtract") return app.GridExtract(BindGridExtract(b));
    // A property in one call: with Value given it is set first; either way the current visibility
    // is returned.
    if (m == "Visible") {
        // Setting goes through SetVisible rather than the field, so its signal is raised.
        if (const Variant* v = b.Get("Value")) app.SetVisible(b.Bool("Value", *v));
        // Read after any set, so the returned value reflects it.
        return app.Visible();
    }
    // Version-6 file commands follow; each is reached only from v6, since TableFor refuses them in
    // version 8.
    if (m == "FileNew") return app.FileNew();
    // FileType is optional and defaults to 1, the same default FileOpen declares.
    if (m == "FileOpen") {
        // Null when omitted.
        const Variant* t = b.Get("FileType");
        return Variant(app.FileOpen(b.Text("FileName", Required(b, "FileName")),
                                    t ? b.Whole("FileType", *t) : 1));
    }
    // Only FileName is read; the FileType position of the table is accepted but not passed on.
    if (m == "FileSaveAs") return app.FileSaveAs(b.Text("FileName", Required(b, "FileName")));
    // No arguments.
    if (m == "FileClose") return app.FileClose();
    // Worksheet must be a document object; Row and Col must be whole numbers and are passed
    // unshifted.
    if (m == "GetWksCell") {
        // The Variant conversion throws, naming the argument, when the value is not a document.
        auto ws = Required(b, "Worksheet").ToDocument(b.What("Worksheet"));
        return app.GetWksCell(ws, b.Whole("Row", Required(b, "Row")),
                              b.Whole("Col", Required(b, "Col")));
    }
    // DocType defaults to a plot document when omitted.
    if (m == "Documents.Add") {
        // Null when omitted.
        const Variant* t = b.Get("DocType");
        return Variant(app.DocumentsAdd(t ? b.Whole("DocType", *t) : kDocPlot));
    }
    // FileName is required.
    if (m == "Documents.Open")
        return Variant(app.DocumentsOpen(b.Text("FileName", Required(b, "FileName"))));
    // Index is passed as given; DocumentsItem decides between a name and a number.
    if (m == "Documents.Item") return Variant(app.DocumentsItem(Required(b, "Index")));
    // Counts every open document.
    if (m == "Documents.Count") return app.DocumentsCount();
    // The ActiveDocument members throw through ActiveDocument when no document is open.
    if (m == "ActiveDocument.Name") return app.ActiveDocument()->Name();
    // Same as Name: needs an open document.
    if (m == "ActiveDocument.FullName") return app.ActiveDocument()->FullName();
    // Save returns nothing of its own, so success is reported as true.
    if (m == "ActiveDocument.Save") {
        app.ActiveDocument()->Save();
        return true;
    }
    // FileName is required; reports true on return.
    if (m == "ActiveDocument.SaveAs") {
        app.ActiveDocument()->SaveAs(b.Text("FileName", Required(b, "FileName")));
        return true;
    }
    // Closes the active document; reports true on return.
    if (m == "ActiveDocument.Close") {
        app.ActiveDocument()->Close();
        return true;
    }
    // The cell reference is passed as text; Cells interprets it.
    if (m == "ActiveDocument.Cells")
        return app.ActiveDocument()->Cells(b.Text("Cell", Required(b, "Cell")));
    // Closes the active document's window; reports true.
    if (m == "ActiveWindow.Close") {
        app.ActiveWindowClose();
        return true;
    }
    // Filters, smoothing and volumes follow; each is bound to its typed record first.
    if (m == "GridFilter") return app.GridFilter(BindGridFilter(b));
    // Version 6 only.
    if (m == "GridMatrixSmooth") return app.GridMatrixSmooth(BindGridMatrixSmooth(b));
    // ShowReport defaults differ by dialect, see BindGridVolume.
    if (m == "GridVolume") return app.GridVolume(BindGridVolume(b));
    // Maps, texts and the selection.
    if (m == "ReliefMap") return app.ReliefMap(BindReliefMap(b));
    // Maps, texts and the selection are version-6 members; they act on the active plot document.
    if (m == "MapContour") return app.MapContour(BindMapContour(b));
    // Fails before calling DrawText when X or Y is missing.
    if (m == "DrawText") return app.DrawText(BindDrawText(b));
    // The list may be empty.
    if (m == "Select") return app.Select(BindSelect(b));
    // Both offsets are required and must be finite numbers.
    if (m == "TransformSel")
        return app.TransformSel(b.Number("XOffset", Required(b, "XOffset")),
                                b.Number("YOffset", Required(b, "YOffset")));
    // No arguments.
    if (m == "Deselect") return app.Deselect();
    // Reached only for a member with a table but no branch above.
    throw AutomationError("The grid engine has no member " + m);
}

// Looks up a member's table and refuses it when it does not belong to the calling dialect, telling
// the caller which members that dialect uses instead.
const MemberTable& TableFor(const std::string& member, Dialect d) {
    // Letter case is ignored in this lookup.
    const MemberTable* t = FindMemberTable(member);
    // Same message as the end of Dispatch, so an unknown member reads alike either way.
    if (!t) throw AutomationError("The grid engine has no member " + member);
    // E.g. Documents.Add called through v6 is refused here.
    if (d == Dialect::V6 && !t->inV6)
        throw AutomationError(t->member +
                              " is not a version-6 member; version-6 calls use "
                              "FileNew, FileOpen, FileSaveAs, FileClose and GetWksCell");
    // E.g. FileOpen called through v8 or v8pos is refused here.
    if (d == Dialect::V8 && !t->inV8)
        throw AutomationError(t->member +
                              " is a version-6 member; version-8 calls use "
                              "Documents, ActiveDocument and ActiveWindow");
    // The reference stays valid: it points into the static table.
    return *t;
}

// Binds a positional list by the dialect's table: position i gets the i-th name, and Missing at
// any position leaves that argument out. Example: v8pos("GridConvert", {in, out, 4}) binds InGrid,
// OutGrid and OutFmt; a fourth value would be refused as one too many.
Bound BindPositional(const MemberTable& t, Dialect d, const std::vector<Variant>& args) {
    // A member present in only one dialect has an empty list for the other, but TableFor has
    // already refused such calls.
    const auto& names = d == Dialect::V6 ? t.v6 : t.v8;
    // Fewer arguments than names is fine: trailing positions are simply not given.
    if (args.size() > names.size())
        throw AutomationError(t.member + " takes at most " + std::to_string(names.size()) +
                              " arguments in this dialect; " + std::to_string(args.size()) +
                              " were given");
    // The Bound carries the canonical member name from the table.
    Bound b(t.member, d);
    // Duplicates cannot arise here, since each position has its own name.
    for (std::size_t i = 0; i < args.size(); ++i)
        b.Add(names[i], args[i]);
    // Returned by value; slots made from it later capture the copy the caller holds.
    return b;
}

}  // namespace

// Version-6 entry point: the dialect check, positional binding and dispatch, in that order, so an
// unknown member is reported before any argument is read.
Variant Application::v6(const std::string& member, const std::vector<Variant>& args) {
    // Throws for unknown members and for version-8-only ones.
    const MemberTable& t = TableFor(member, Dialect::V6);
    // Version-6 codes and 0-based columns are converted inside the Bind functions because the
    // Bound records the dialect.
    return Dispatch(*this, BindPositional(t, Dialect::V6, args));
}

// Version-8 positional calls: same path as v6 but with the version-8 table and no code conversion.
Variant Application::v8pos(const std::string& member, const std::vector<Variant>& positional) {
    // Throws for unknown members and for version-6-only ones.
    const MemberTable& t = TableFor(member, Dialect::V8);
    // Binding and dispatch as in v6, with version-8 meanings.
    return Dispatch(*this, BindPositional(t, Dialect::V8, positional));
}

// A chain from the active document ("ActiveDocument.Shapes.AddText",
// "ActiveDocument.DefaultFont"): the rest of it on the document object.
static std::optional<std::string> ActiveDocumentChain(const std::string& member) {
    // The prefix is matched without regard to letter case.
    const std::string head = "ActiveDocument.";
    // A name in the tables, such as "ActiveDocument.Name", is not a chain and goes the usual way;
    // anything longer under the prefix, e.g. "activedocument.Shapes.AddText", becomes
    // "Shapes.AddText".
    if (member.size() > head.size() && EqualsNoCase(member.substr(0, head.size()), head) &&
        !FindMemberTable(member))
        return member.substr(head.size());
    // Not a chain: v8 goes on to the tables.
    return std::nullopt;
}

// Version-8 named calls: a chain from the active document is handed to V8Get with the arguments
// untouched; otherwise each name is matched without regard to letter case against the member's
// version-8 table and stored under its canonical spelling.
Variant Application::v8(const std::string& member, const std::vector<NamedArg>& named) {
    // ActiveDocument throws when no document is open, before the chain is looked at.
    if (auto rest = ActiveDocumentChain(member)) return V8Get(Variant(ActiveDocument()), *rest, named);
    // Throws for unknown members and for version-6-only ones.
    const MemberTable& t = TableFor(member, Dialect::V8);
    // Named arguments may come in any order; Fill reads them in the order given.
    Bound b(t.member, Dialect::V8);
    // Each name is resolved before the next, so the first unknown or repeated name is the one
    // reported.
    for (const auto& arg : named) {
        // Accepts any spelling of a table name, e.g. "datafile" for DataFile.
        auto it = std::find_if(t.v8.begin(), t.v8.end(),
                               [&](const std::string& n) { return EqualsNoCase(n, arg.name); });
        // Unknown never returns, so the iterator is not used when it is at the end.
        if (it == t.v8.end()) b.Unknown(arg.name);
        // Stored under the table's spelling, so "xcol" and "xCol" together are refused as given
        // twice.
        b.Add(*it, arg.value);
    }
    // The same dispatch as the positional dialects.
    return Dispatch(*this, b);
}

}  // namespace orv::engine
