#pragma once
// The values that pass through the automation link: an omitted argument, a number, a
// text, a truth value, or a document object (a worksheet returned by FileOpen and
// handed back to GetWksCell, a document from Documents.Open).
#include <concepts>
#include <memory>
#include <string>
#include <variant>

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
    Variant(double v) : v_(v) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Variant(T v) : v_(static_cast<double>(v)) {}
    Variant(bool v) : v_(v) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(DocRef d) : v_(std::move(d)) {}

    bool IsMissing() const { return std::holds_alternative<MissingArg>(v_); }
    bool IsNumber() const { return std::holds_alternative<double>(v_); }
    bool IsText() const { return std::holds_alternative<std::string>(v_); }
    bool IsBool() const { return std::holds_alternative<bool>(v_); }
    bool IsDocument() const { return std::holds_alternative<DocRef>(v_); }

    // A number (a truth value counts as -1 / 0, a text that is wholly a number is
    // converted); anything else throws AutomationError mentioning `what`.
    double ToNumber(const std::string& what) const;
    // A text; a number is given in the general form. Throws for missing or a document.
    std::string ToText(const std::string& what) const;
    // A truth value; a number is true when not 0.
    bool ToBool(const std::string& what) const;
    DocRef ToDocument(const std::string& what) const;

    // A short description for messages: "missing", "number 3", "text \"a\"", ...
    std::string Describe() const;

    bool operator==(const Variant& o) const { return v_ == o.v_; }

  private:
    std::variant<MissingArg, double, std::string, bool, DocRef> v_;
};

}  // namespace orv::engine
