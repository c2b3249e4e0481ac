/*
 * Builds the regression report as a list of text lines and turns it into CR LF text for the report
 * window or a file. MakeRegressionReport fills the lines from the top: data source, filter counts,
 * per-axis statistics from StatsOf, gridding rules and the output lattice. It then pads to a fixed
 * line so the coefficient table lands where readers look for it. Col and TermLabel format column
 * numbers and term names, and every number goes through FormatRoundTrip so it reads back to the
 * same double.
 */
#include "engine/data/report.h"

#include <algorithm>
#include <cmath>

#include "engine/data/datafile.h"
#include "engine/data/worksheet.h"
#include "engine/grid/atomic_write.h"

namespace orv::engine {

// Every line, the last one included, gets CR LF, so an empty line yields a bare CR LF and a report
// with no lines yields an empty string.
std::string Report::Text() const {
    std::string s;
    for (const auto& l : lines) {
        s += l;
        s += "\r\n";
    }
    return s;
}

void Report::SaveAs(const std::string& path) const {
    WriteFileAtomic(path, Text());
}

namespace {

// Column 1 becomes "A" and 28 becomes "AB"; a number below 1, such as 0 or -1, has no letters and
// is shown as its digits.
std::string Col(int oneBased) {
    return oneBased >= 1 ? Worksheet::ColumnLetters(oneBased) : std::to_string(oneBased);
}

struct Stats {
    double minv = 0, maxv = 0, median = 0, mean = 0, var = 0;
};

// Takes the values by copy because it sorts them. Empty input leaves every field zero. The median
// of an even count averages the two middle values, so {1,2,3,4} gives 2.5. Variance divides by n -
// 1, so a single value gives 0 rather than a division by zero.
Stats StatsOf(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.minv = v.front();
    s.maxv = v.back();
    std::size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    double sum = 0;
    for (double x : v)
        sum += x;
    s.mean = sum / static_cast<double>(n);
    double ss = 0;
    for (double x : v)
        ss += (x - s.mean) * (x - s.mean);
    s.var = n > 1 ? ss / static_cast<double>(n - 1) : 0.0;
    return s;
}

// Names a term by its powers and spells out what it multiplies: (0,0) gives "A00 (constant)",
// (0,1) gives "A01 (y)" and (2,1) gives "A21 (x^2*y)".
std::string TermLabel(int xp, int yp) {
    std::string name = "A" + std::to_string(xp) + std::to_string(yp);
    std::string what;
    auto pow = [](const char* v, int p) {
        return p == 0   ? std::string()
               : p == 1 ? std::string(v)
                        : std::string(v) + "^" + std::to_string(p);
    };
    what = pow("x", xp);
    if (yp) what += (what.empty() ? "" : "*") + pow("y", yp);
    if (what.empty()) what = "constant";
    return name + " (" + what + ")";
}

}  // namespace

Report MakeRegressionReport(const RegressionReportInput& in, const RegressionResult& fit) {
    Report r;
    r.title = "Report";
    auto& L = r.lines;
    L.push_back("Gridding Report");
    L.push_back("");
    L.push_back("Data Source");
    L.push_back("");
    L.push_back("Source Data File Name:\t" + in.dataFile);
    L.push_back("X Column:\t" + Col(in.xCol));
    L.push_back("Y Column:\t" + Col(in.yCol));
    L.push_back("Z Column:\t" + Col(in.zCol));
    L.push_back("");
    L.push_back("Filtered Data Counts");
    L.push_back("");
    // Active Data is the count the fit used; Original and Excluded come from the caller's reading
    // and filtering.
    L.push_back("Active Data:\t" + std::to_string(fit.numPoints));
    L.push_back("Original Data:\t" + std::to_string(in.rowsRead));
    L.push_back("Excluded Data:\t" + std::to_string(in.rowsFiltered));
    L.push_back("Deleted Duplicates:\t" + std::to_string(fit.numDuplicatesMerged));
    L.push_back("Exclusion Filtering:\t" +
                (in.exclusionFilter.empty() ? std::string("(none)") : in.exclusionFilter));
    L.push_back("");
    L.push_back("Univariate Statistics");
    L.push_back("");
    std::vector<double> xs, ys, zs;
    for (const auto& p : in.points) {
        xs.push_back(p[0]);
        ys.push_back(p[1]);
        zs.push_back(p[2]);
    }
    Stats sx = StatsOf(xs), sy = StatsOf(ys), sz = StatsOf(zs);
    L.push_back("\tX\tY\tZ");
    auto row3 = [&](const char* label, double a, double b, double c) {
        L.push_back(std::string(label) + "\t" + FormatRoundTrip(a) + "\t" + FormatRoundTrip(b) +
                    "\t" + FormatRoundTrip(c));
    };
    L.push_back("Count:\t" + std::to_string(xs.size()) + "\t" + std::to_string(ys.size()) + "\t" +
                std::to_string(zs.size()));
    row3("Minimum:", sx.minv, sy.minv, sz.minv);
    row3("Median:", sx.median, sy.median, sz.median);
    row3("Maximum:", sx.maxv, sy.maxv, sz.maxv);
    row3("Range:", sx.maxv - sx.minv, sy.maxv - sy.minv, sz.maxv - sz.minv);
    row3("Mean:", sx.mean, sy.mean, sz.mean);
    row3("Variance:", sx.var, sy.var, sz.var);
    row3("Standard Deviation:", std::sqrt(sx.var), std::sqrt(sy.var), std::sqrt(sz.var));
    L.push_back("");
    L.push_back("Gridding Rules");
    L.push_back("");
    L.push_back("Gridding Method:\tPolynomial Regression");
    L.push_back("Maximum X Order:\t" + std::to_string(fit.maxXOrder));
    L.push_back("Maximum Y Order:\t" + std::to_string(fit.maxYOrder));
    L.push_back("Maximum Total Order:\t" + std::to_string(fit.maxTotalOrder));
    L.push_back("");
    L.push_back("Output Grid");
    L.push_back("");
    const NodeGeometry& g = in.geometry;
    L.push_back("Grid File Name:\t" + in.outGrid);
    L.push_back("Grid Size:\t" + std::to_string(g.nRows) + " rows x " + std::to_string(g.nCols) +
                " columns");
    // The product is taken in long long so that a large lattice cannot overflow int.
    L.push_back("Total Nodes:\t" + std::to_string(static_cast<long long>(g.nRows) * g.nCols));
    L.push_back("X Minimum:\t" + FormatRoundTrip(g.xMin));
    L.push_back("X Maximum:\t" + FormatRoundTrip(g.xMax));
    // Distance between neighbouring nodes: 11 columns from 0 to 10 give 1. A single column has no
    // spacing and shows 0.
    L.push_back("X Spacing:\t" +
                FormatRoundTrip(g.nCols > 1 ? (g.xMax - g.xMin) / (g.nCols - 1) : 0.0));
    L.push_back("Y Minimum:\t" + FormatRoundTrip(g.yMin));
    L.push_back("Y Maximum:\t" + FormatRoundTrip(g.yMax));
    L.push_back("Y Spacing:\t" +
                FormatRoundTrip(g.nRows > 1 ? (g.yMax - g.yMin) / (g.nRows - 1) : 0.0));

    // The coefficient table sits at fixed lines (see report.h).
    L.resize(kReportCoefTableLine - 3);
    L.push_back("Regression Coefficients");
    L.push_back("Term\tCoefficient");
    // Constant, y coefficient and x coefficient in that order, matching the fixed cells that
    // readers take.
    L.push_back(TermLabel(0, 0) + "\t" + FormatRoundTrip(fit.c));
    L.push_back(TermLabel(0, 1) + "\t" + FormatRoundTrip(fit.b));
    L.push_back(TermLabel(1, 0) + "\t" + FormatRoundTrip(fit.a));
    L.push_back("Fitted Plane: Z = a*X + b*Y + c");
    L.push_back("c\t" + FormatRoundTrip(fit.c));
    L.push_back("b\t" + FormatRoundTrip(fit.b));
    L.push_back("a\t" + FormatRoundTrip(fit.a));
    L.push_back("");
    bool higher = false;
    // Terms of total power 0 or 1 already appear in the table above and are skipped. The heading
    // is written once, before the first higher term, and the blank line after the section only
    // when the heading was written.
    for (const auto& t : fit.terms) {
        if (t.xPower + t.yPower <= 1) continue;
        if (!higher) {
            L.push_back("Higher-order Terms");
            L.push_back("Term\tCoefficient");
            higher = true;
        }
        L.push_back(TermLabel(t.xPower, t.yPower) + "\t" + FormatRoundTrip(t.coef));
    }
    if (higher) L.push_back("");
    L.push_back("Fit Statistics");
    L.push_back("");
    L.push_back("Number of Points:\t" + std::to_string(fit.numPoints));
    L.push_back("Residual Sum of Squares:\t" + FormatRoundTrip(fit.residualSumSquares));
    L.push_back("Total Sum of Squares:\t" + FormatRoundTrip(fit.totalSumSquares));
    L.push_back("Coefficient of Determination:\t" + FormatRoundTrip(fit.rSquared));
    L.push_back("Residual Standard Deviation:\t" + FormatRoundTrip(fit.residualStdDev));
    return r;
}

}  // namespace orv::engine
