#include "engine/ops/gridmath.h"

#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/grid/gridfile.h"
#include "engine/ops/convert.h"
#include "shared/numtext.h"

namespace orv::engine {

namespace {

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The expression after "C =", in lower case (muParser's names are lower case).
std::string ExpressionOf(const std::string& function) {
    std::string s = function;
    for (auto& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
    };
    skip();
    bool assigns = i < s.size() && s[i] == 'c';
    if (assigns) {
        ++i;
        skip();
        assigns = i < s.size() && s[i] == '=' && (i + 1 == s.size() || s[i + 1] != '=');
    }
    if (!assigns)
        throw EngineError("the function " + Quoted(function) +
                          " does not start with \"C =\" (for example \"C = A - B\")");
    ++i;
    // Blanks may stand anywhere, also between a function's name and its parenthesis,
    // where muParser takes none.
    std::string expr;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (std::isspace(static_cast<unsigned char>(s[k]))) {
            std::size_t e = k;
            while (e < s.size() && std::isspace(static_cast<unsigned char>(s[e])))
                ++e;
            if (e < s.size() && s[e] == '(' && !expr.empty() &&
                std::isalnum(static_cast<unsigned char>(expr.back()))) {
                k = e - 1;
                continue;
            }
        }
        expr += s[k];
    }
    // muParser would take a second "=" as an assignment to A or B, which would write into
    // the input grids; comparisons ("==", "<=", ">=", "!=") are fine.
    for (std::size_t k = 0; k < expr.size(); ++k) {
        if (expr[k] != '=') continue;
        const char before = k > 0 ? expr[k - 1] : ' ',
                   after = k + 1 < expr.size() ? expr[k + 1] : ' ';
        if (after == '=') {
            ++k;
            continue;
        }
        if (before != '<' && before != '>' && before != '!')
            throw EngineError("the function " + Quoted(function) +
                              " assigns twice; only C is assigned (\"C = ...\")");
    }
    if (expr.find_first_not_of(" \t\r\n") == std::string::npos)
        throw EngineError("the function " + Quoted(function) + " has nothing after \"C =\"");
    return expr;
}

std::string Geometry(const Grid& g) {
    return std::to_string(g.nCols) + " x " + std::to_string(g.nRows) + " nodes over x " +
           FormatGeneral(g.xMin) + " to " + FormatGeneral(g.xMax) + ", y " + FormatGeneral(g.yMin) +
           " to " + FormatGeneral(g.yMax);
}

// Node counts equal and extents equal to a millionth of a spacing (grid files store the
// extent in different ways, so the last digit may differ).
bool SameGeometry(const Grid& a, const Grid& b) {
    if (a.nCols != b.nCols || a.nRows != b.nRows) return false;
    const double tx = 1e-6 * std::max(std::fabs(a.dx()), 1e-300);
    const double ty = 1e-6 * std::max(std::fabs(a.dy()), 1e-300);
    return std::fabs(a.xMin - b.xMin) <= tx && std::fabs(a.xMax - b.xMax) <= tx &&
           std::fabs(a.yMin - b.yMin) <= ty && std::fabs(a.yMax - b.yMax) <= ty;
}

// A parsed formula whose variables a and b point at node arrays.
class Formula {
  public:
    explicit Formula(const std::string& function) : function_(function) {
        try {
            parser_.DefineVar("a", &scalarA_);
            parser_.DefineVar("b", &scalarB_);
            parser_.SetExpr(ExpressionOf(function));
            for (const auto& [name, ptr] : parser_.GetUsedVar()) {
                (void)ptr;
                if (name == "b")
                    usesB_ = true;
                else if (name != "a")
                    throw EngineError("the function " + Quoted(function) + " names " +
                                      Quoted(name) + "; a formula knows only the grids A and B");
            }
            parser_.Eval();  // compiles: a text that does not parse fails here
        } catch (const mu::Parser::exception_type& e) {
            throw EngineError("the function " + Quoted(function) +
                              " does not parse: " + e.GetMsg());
        }
    }
    bool UsesB() const { return usesB_; }

    // c[i] for every node i of a (and b).
    void Evaluate(const double* a, const double* b, double* c, std::size_t n) {
        try {
            // muParser reads variables through non-const pointers; with assignments refused
            // it never writes them.
            parser_.DefineVar("a", const_cast<double*>(a));
            parser_.DefineVar("b", const_cast<double*>(b ? b : a));
            parser_.Eval(c, static_cast<int>(n));
        } catch (const mu::Parser::exception_type& e) {
            throw EngineError("the function " + Quoted(function_) +
                              " cannot be evaluated: " + e.GetMsg());
        }
        for (std::size_t i = 0; i < n; ++i) {
            const bool blankIn = IsBlank(a[i]) || std::isnan(a[i]) ||
                                 (usesB_ && (IsBlank(b[i]) || std::isnan(b[i])));
            if (blankIn || !std::isfinite(c[i]) || std::fabs(c[i]) >= kBlankThreshold)
                c[i] = kBlank;
        }
    }

  private:
    std::string function_;
    mu::Parser parser_;
    double scalarA_ = 1, scalarB_ = 1;
    bool usesB_ = false;
};

}  // namespace

Grid EvaluateGridFormula(const std::string& function, const Grid& a, const Grid* b) {
    Formula f(function);
    if (f.UsesB() && !b)
        throw EngineError("the function " + Quoted(function) + " uses B but no grid B is given");
    if (b && !SameGeometry(a, *b))
        throw EngineError("grids A and B differ in geometry: A has " + Geometry(a) + ", B has " +
                          Geometry(*b));
    Grid c(a.nCols, a.nRows, a.xMin, a.xMax, a.yMin, a.yMax, kBlank);
    f.Evaluate(a.z.data(), b ? b->z.data() : nullptr, c.z.data(), c.z.size());
    return c;
}

void GridMath(const MathArgs& a, Progress* progress) {
    Formula check(a.Function);  // a bad text is reported before any file is read
    if (check.UsesB() && a.InGridB.empty())
        throw EngineError("the function \"" + a.Function + "\" uses B but no grid B is given");
    const bool two = !a.InGridB.empty();
    ProgressPart readingA(progress, 0.0, two ? 0.33 : 0.5), readingB(progress, 0.33, 0.67),
        writing(progress, two ? 0.67 : 0.5, 1.0);
    const Grid ga = ReadGridFile(a.InGridA, &readingA);
    Grid gb;
    if (two) gb = ReadGridFile(a.InGridB, &readingB);
    const Grid c = EvaluateGridFormula(a.Function, ga, two ? &gb : nullptr);
    WriteGridOutput(a.OutGridC, c, a.out, &writing);
}

}  // namespace orv::engine
