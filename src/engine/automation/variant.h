#pragma once
// The values that pass through the automation link: an omitted argument, a number, a
// text, a truth value, or a document object (a worksheet returned by FileOpen and
// handed back to GetWksCell, a document from Documents.Open).
#include <concepts>
#include <memory>
#include <string>

#include "engine/grid/grid.h"

namespace orv::engine {

class Document;

// Any wrong call or failed operation of the automation link: wrong member, wrong
// argument, unreadable file. The message names the member, the argument or the file.
class AutomationError : public EngineError {
  public:
    using EngineError::EngineError;
};

struct MissingArg {
    bool operator==(const MissingArg&) const = default;
};
// An omitted positional argument.
inline constexpr MissingArg Missing{};

class Variant {
  public:
    using DocRef = std::shared_ptr<Document>;

    Variant() = default;  // missing
    Variant(MissingArg) {}
    Variant(double v) : kind_(Kind::Number), num_(v) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Variant(T v)
        : kind_(Kind::Number), num_(static_cast<double>(v)) {}
    Variant(bool v) : kind_(Kind::Bool), num_(v ? 1.0 : 0.0) {}
    Variant(const char* s) : kind_(Kind::Text), text_(s) {}
    Variant(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}
    Variant(DocRef d) : kind_(Kind::Document), doc_(std::move(d)) {}

    bool IsMissing() const { return kind_ == Kind::Missing; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsText() const { return kind_ == Kind::Text; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsDocument() const { return kind_ == Kind::Document; }

    // A number (a truth value counts as -1 / 0, a text that is wholly a number is
    // converted); anything else throws AutomationError mentioning `what`.
    double ToNumber(const std::string& what) const;
    // A text; a number is given in the general form. Throws for missing or a document.
    std::string ToText(const std::string& what) const;
    // A truth value; a number is true when not 0.
    bool ToBool(const std::string& what) const;
    DocRef ToDocument(const std::string& what) const;

    // A short description for messages: "an omitted argument", "the number 3", ...
    std::string Describe() const;

    bool operator==(const Variant& o) const {
        return kind_ == o.kind_ && num_ == o.num_ && text_ == o.text_ && doc_ == o.doc_;
    }

  private:
    // A plain tagged record rather than std::variant: cheap to copy in argument lists
    // and free of the compiler's false alarms about variant moves.
    enum class Kind : unsigned char { Missing, Number, Text, Bool, Document };
    Kind kind_ = Kind::Missing;
    double num_ = 0.0;
    std::string text_;
    DocRef doc_;
};

}  // namespace orv::engine
