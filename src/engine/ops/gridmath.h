#pragma once
// A formula of one or two grids, node by node: "C = A - B", "C=max(A,B)", "C = A + .5".
//
// The text is "C =" followed by an expression in A and B, evaluated by muParser: numbers
// as in "2", ".5", "1.5E-07"; + - * / ^; a sign after an operator ("A - -2", "3-A +-2");
// parentheses; the functions min, max, abs, sqrt, exp, ln, log10, log2, sin, cos, tan,
// asin, acos, atan, sinh, cosh, tanh, sign, rint and the constants _pi and _e. Blanks may
// stand anywhere and letter case is ignored ("c = MAX(a, b)").
//
// Blanks: a node where A (or B, when the expression uses B) is blank is blank in C, and
// so is every node whose result is not a finite number (1/0, sqrt(-1)) or reaches the
// blank value.
#include <string>

#include "engine/grid/grid.h"
#include "engine/ops/blank.h"

namespace orv::engine {

// C from A and, when given, B (null when the call names no second grid). Throws
// EngineError quoting the text when it is not "C =" and an expression, when it names
// anything but A and B or uses B without a second grid, and when A and B differ in node
// counts or extent.
Grid EvaluateGridFormula(const std::string& function, const Grid& a, const Grid* b);

struct MathArgs {
    std::string Function{};
    std::string InGridA{};
    std::string InGridB{};  // empty: none
    std::string OutGridC{};
    GridOutput out{};
};

// Reads the grids, evaluates, writes OutGridC through a temporary file renamed into
// place. The formula is checked before any grid is read.
// `progress` (null: none) hears the reads and the write in turn; a stop asked for ends
// the member with OperationCancelled and nothing written under the output's name.
void GridMath(const MathArgs& a, Progress* progress = nullptr);

}  // namespace orv::engine
