// The exclusion filter: a small boolean expression over X, Y and Z that marks
// data rows to leave out, e.g. "Z > 1E38" or "x < 0 or y >= 10 and z = 0".
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gridding/griddata.h"
#include "shared/numberline.h"
#include "shared/textcase.h"

namespace orv::engine {

namespace {

enum class Op { Less, Greater, LessEq, GreaterEq, Equal, NotEqual };

struct Clause {
    int column;  // 0 x, 1 y, 2 z
    Op op;
    double value;
    bool Matches(const XYZ& p) const {
        const double v = p[column];
        switch (op) {
            case Op::Less:
                return v < value;
            case Op::Greater:
                return v > value;
            case Op::LessEq:
                return v <= value;
            case Op::GreaterEq:
                return v >= value;
            case Op::Equal:
                return v == value;
            case Op::NotEqual:
                return v != value;
        }
        return false;
    }
};

// "or" of groups, each group an "and" of clauses.
using Filter = std::vector<std::vector<Clause>>;

class Parser {
  public:
    explicit Parser(const std::string& text) : s_(text) {}

    // Clauses are collected into the last group; "and" adds to that group and "or" opens a new
    // one, so "x < 0 or y >= 10 and z = 0" becomes {{x<0}, {y>=10, z=0}}. A trailing "and" or "or"
    // fails in ParseClause at the end of the text.
    Filter Parse() {
        Filter f;
        f.emplace_back();
        for (;;) {
            f.back().push_back(ParseClause());
            SkipBlanks();
            if (pos_ >= s_.size()) break;
            if (Keyword("and") || Symbol("&&")) continue;
            if (Keyword("or") || Symbol("||")) {
                f.emplace_back();
                continue;
            }
            Fail("expected \"and\" or \"or\"");
        }
        return f;
    }

  private:
    // A reference to the caller's text, which must outlive the parser; ApplyExclusionFilter keeps
    // the filter string alive for the whole parse.
    const std::string& s_;
    std::size_t pos_ = 0;

    // The reported position is one-based: a fault at index 4 is reported as character 5.
    [[noreturn]] void Fail(const std::string& what) const {
        throw EngineError("Cannot read the exclusion filter \"" + s_ + "\": " + what +
                          " at character " + std::to_string(pos_ + 1));
    }

    void SkipBlanks() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
    }

    bool Symbol(const char* sym) {
        const std::string t(sym);
        // At the end of the text the compared substring is shorter than the symbol, so the match
        // fails rather than reading past the end.
        if (s_.compare(pos_, t.size(), t) != 0) return false;
        pos_ += t.size();
        return true;
    }

    // A word, case ignored, not followed by a letter or digit.
    bool Keyword(const char* word) {
        const std::string_view w(word);
        if (!EqualsNoCase(std::string_view(s_).substr(pos_, w.size()), w)) return false;
        const std::size_t end = pos_ + w.size();
        // Rejects a keyword run straight into a letter or digit, so "order" never reads as "or"
        // followed by "der".
        if (end < s_.size() && std::isalnum(static_cast<unsigned char>(s_[end]))) return false;
        pos_ = end;
        return true;
    }

    // Reads one clause: a single column letter, a comparison, then a number, with blanks allowed
    // between them.
    Clause ParseClause() {
        SkipBlanks();
        Clause c{};
        if (pos_ >= s_.size()) Fail("expected X, Y or Z");
        switch (LowerAscii(s_[pos_])) {
            case 'x':
                c.column = 0;
                break;
            case 'y':
                c.column = 1;
                break;
            case 'z':
                c.column = 2;
                break;
            default:
                Fail("expected X, Y or Z");
        }
        ++pos_;
        SkipBlanks();
        // Two-character operators are tried before "<" and ">": otherwise "<=" would read as "<"
        // and then fail on "=" where a number is expected.
        if (Symbol("<="))
            c.op = Op::LessEq;
        else if (Symbol(">="))
            c.op = Op::GreaterEq;
        else if (Symbol("<>") || Symbol("!="))
            c.op = Op::NotEqual;
        else if (Symbol("==") || Symbol("="))
            c.op = Op::Equal;
        else if (Symbol("<"))
            c.op = Op::Less;
        else if (Symbol(">"))
            c.op = Op::Greater;
        else
            Fail("expected a comparison (<, >, <=, >=, =, <>)");
        SkipBlanks();
        // The number is the run of characters a number is written with; "." is its
        // decimal point whatever the locale.
        std::size_t end = pos_;
        // The run ends at the first character that is not a digit or one of "+-.eE", so "1E38and"
        // stops before "a". ParseNumberField then decides whether the whole run is a number.
        while (end < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[end])) ||
                                   (s_[end] != 0 && std::strchr("+-.eE", s_[end]) != nullptr)))
            ++end;
        if (!ParseNumberField(std::string_view(s_).substr(pos_, end - pos_), c.value))
            Fail("expected a number");
        pos_ = end;
        return c;
    }
};

}  // namespace

std::vector<XYZ> ApplyExclusionFilter(const std::vector<XYZ>& xyz, const std::string& filter) {
    // A filter that is empty or only whitespace keeps every row and is never parsed.
    bool blank = true;
    for (char ch : filter)
        if (!std::isspace(static_cast<unsigned char>(ch))) blank = false;
    if (blank) return xyz;
    // The filter is parsed before the loop, so a malformed filter throws even when there are no
    // rows.
    const Filter f = Parser(filter).Parse();
    std::vector<XYZ> out;
    out.reserve(xyz.size());
    for (const auto& p : xyz) {
        bool excluded = false;
        // A row is dropped when some group has every one of its clauses matching. A NaN coordinate
        // fails every comparison except "<>", so such a row matches only through "<>" clauses.
        for (const auto& group : f) {
            bool all = true;
            for (const auto& c : group)
                if (!c.Matches(p)) {
                    all = false;
                    break;
                }
            if (all) {
                excluded = true;
                break;
            }
        }
        if (!excluded) out.push_back(p);
    }
    return out;
}

}  // namespace orv::engine
