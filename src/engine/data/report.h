#pragma once
// Report documents: a title and lines of text, shown in the engine's report window and
// saved as plain text (CR LF line ends). Fields within a line are separated by a tab
// (label, then value), so a saved report opened as a worksheet puts each label in column
// A and its value in column B even when the label holds blanks.
//
// The regression report has a fixed layout so that readers can take the fitted plane
// z = a*x + b*y + c from fixed cells:
//   line 164      "Regression Coefficients"
//   line 165      "Term" TAB "Coefficient"
//   lines 166-168 the first-order terms: constant c, y coefficient b, x coefficient a
//   line 169      "Fitted Plane: Z = a*X + b*Y + c"
//   lines 170-172 c, b, a again
//   from line 174 the higher-order terms, when the fit has any, then the fit statistics.
// Lines 1-163 describe the data, the filter, the grid and the data statistics; unused
// lines in that range are left empty so the table always starts at line 164.
#include <string>
#include <vector>

#include "engine/gridding/griddata.h"

namespace orv::engine {

struct Report {
    std::string title;               // document name shown in the window ("Report1")
    std::vector<std::string> lines;  // without line ends

    std::string Text() const;  // lines joined with CR LF, ending with CR LF
    // Writes Text() atomically; throws EngineError naming the file on failure.
    void SaveAs(const std::string& path) const;
};

// The line numbers (1-based) readers rely on.
inline constexpr int kReportCoefTableLine = 166;  // c, b, a at 166, 167, 168
inline constexpr int kReportPlaneLine = 170;      // c, b, a at 170, 171, 172

// What the regression report describes besides the fit itself.
struct RegressionReportInput {
    std::string dataFile;
    int xCol = 1, yCol = 2, zCol = 3;  // as the caller numbered them (shown only)
    std::string exclusionFilter;
    std::vector<XYZ> points;  // the data used (after filter and merge), for statistics
    int rowsRead = 0;         // records read from the file
    int rowsFiltered = 0;     // records dropped: blank heights, the exclusion filter
    NodeGeometry geometry;    // the output lattice
    std::string outGrid;
};

Report MakeRegressionReport(const RegressionReportInput& in, const RegressionResult& fit);

}  // namespace orv::engine
