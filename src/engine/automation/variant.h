#pragma once
// The values that pass through the automation link: an omitted argument, a number, a
// text, a truth value, an object (a document: a worksheet returned by FileOpen and
// handed back to GetWksCell, a document from Documents.Open; or a part of a plot: a map,
// an axis, a scale bar, ...), or an array of doubles.
#include <concepts>
#include <memory>
#include <string>
#include <vector>

#include "engine/grid/grid.h"

namespace orv::engine {

class Document;
class Variant;
struct NamedArg;

// An object of the automation link that members are read from, called on and set:
// documents and the parts of a plot (automation/plotobjects.h). Names match without
// regard to letter case; every failure throws AutomationError naming the member.
class AutoObject {
  public:
    virtual ~AutoObject() = default;
    // "Document", "MapFrame", "Axis", ... for messages.
    virtual std::string TypeName() const = 0;
    // Reads a property or calls a method with its arguments: those in the chain's
    // parentheses by position, then the call's named ones.
    virtual Variant Get(const std::string& member, const std::vector<Variant>& positional,
                        const std::vector<NamedArg>& named);
    // Sets a property.
    virtual void Put(const std::string& member, const Variant& value);
};

// Any wrong call or failed operation of the automation link: wrong member, wrong
// argument, unreadable file. The message names the member, the argument or the file.
class AutomationError : public EngineError {
  public:
    using EngineError::EngineError;
};

// An array of doubles passed by reference: a member may read it (a filter kernel) or
// fill it for the caller (the results of a volume). A list has one row; a matrix holds
// its rows one after the other. Elements count from 1, as the callers number them.
struct DoubleArray {
    int rows = 0, cols = 0;
    std::vector<double> values;  // rows * cols, row after row

    static std::shared_ptr<DoubleArray> List(int n, double fill = 0.0) {
        return Matrix(n > 0 ? 1 : 0, n, fill);
    }
    static std::shared_ptr<DoubleArray> Matrix(int rows, int cols, double fill = 0.0) {
        auto a = std::make_shared<DoubleArray>();
        a->rows = rows;
        a->cols = cols;
        a->values.assign(static_cast<std::size_t>(rows) * cols, fill);
        return a;
    }
    int Size() const { return static_cast<int>(values.size()); }
    // Element i of a list (from 1); unchecked beyond the vector's own assertions.
    double& operator()(int i) { return values[static_cast<std::size_t>(i) - 1]; }
    double operator()(int i) const { return values[static_cast<std::size_t>(i) - 1]; }
    // Element (row, col) of a matrix, both from 1.
    double& operator()(int row, int col) {
        return values[static_cast<std::size_t>(row - 1) * cols + (col - 1)];
    }
    double operator()(int row, int col) const {
        return values[static_cast<std::size_t>(row - 1) * cols + (col - 1)];
    }
};
using ArrayRef = std::shared_ptr<DoubleArray>;

struct MissingArg {
    bool operator==(const MissingArg&) const = default;
};
// An omitted positional argument.
inline constexpr MissingArg Missing{};

class Variant {
  public:
    using DocRef = std::shared_ptr<Document>;
    using ObjRef = std::shared_ptr<AutoObject>;

    Variant() = default;  // missing
    Variant(MissingArg) {}
    Variant(double v) : kind_(Kind::Number), num_(v) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Variant(T v)
        : kind_(Kind::Number), num_(static_cast<double>(v)) {}
    Variant(bool v) : kind_(Kind::Bool), num_(v ? 1.0 : 0.0) {}
    Variant(const char* s) : kind_(Kind::Text), text_(s) {}
    Variant(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}
    Variant(DocRef d);
    // Any automation object (a map, an axis, a plot document, ...); null is missing.
    template <class T>
    requires(std::derived_from<T, AutoObject> && !std::same_as<T, Document>)
    Variant(std::shared_ptr<T> o) : kind_(o ? Kind::Object : Kind::Missing), obj_(std::move(o)) {}
    // The array is shared, not copied: what a member writes into it the caller sees.
    Variant(ArrayRef a) : kind_(Kind::Array), array_(std::move(a)) {}

    bool IsMissing() const { return kind_ == Kind::Missing; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsText() const { return kind_ == Kind::Text; }
    // An object that is a document (IsObject holds for it as well).
    bool IsDocument() const;
    bool IsObject() const { return kind_ == Kind::Object; }

    // A number (a truth value counts as -1 / 0, a text that is wholly a number is
    // converted); anything else throws AutomationError mentioning `what`.
    double ToNumber(const std::string& what) const;
    // A text; a number is given in the general form. Throws for missing or a document.
    std::string ToText(const std::string& what) const;
    // A truth value; a number is true when not 0.
    bool ToBool(const std::string& what) const;
    DocRef ToDocument(const std::string& what) const;
    ObjRef ToObject(const std::string& what) const;
    // The shared array (null for an array never given a size); throws for anything
    // that is not an array.
    ArrayRef ToArray(const std::string& what) const;

    // A short description for messages: "an omitted argument", "the number 3", ...
    std::string Describe() const;

    bool operator==(const Variant& o) const {
        return kind_ == o.kind_ && num_ == o.num_ && text_ == o.text_ && obj_ == o.obj_ &&
               array_ == o.array_;
    }

  private:
    // A plain tagged record rather than std::variant: cheap to copy in argument lists
    // and free of the compiler's false alarms about variant moves.
    enum class Kind : unsigned char { Missing, Number, Text, Bool, Object, Array };
    Kind kind_ = Kind::Missing;
    double num_ = 0.0;
    std::string text_;
    ObjRef obj_;
    ArrayRef array_;
};

// One named argument of a version-8 call.
struct NamedArg {
    std::string name;
    Variant value;
};

}  // namespace orv::engine
