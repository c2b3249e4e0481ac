#pragma once
// Grid heights at digitised points (taken from the engine as negated residuals) and
// the plane formula file: one line "z(x,y) = " c " + " b "y + " a "x" describing the
// plane z = a*x + b*y + c, each number in the general number form.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shared/points.h"
#include "surfer/connection.h"

namespace orv {

// The heights of `gridPath` at the first `k` points of `pointFile` (the caller's copy of
// a digitised point file):
//  1. the probe file gets one line per point, x, y and "0", in print zones;
//  2. the engine adds the residuals: version 6 GridResiduals(grid, probe, 0, 1, 2, 3),
//     FileSaveAs(probe), FileClose; version 8 GridResiduals(InGrid, DataFile) (named, or
//     by position with `v8Positional`), ActiveDocument.Save, Close;
//  3. the height file gets x, y and -residual per point, in print zones;
//  4. the probe file is deleted unless `keepProbe`.
// Returns the k points (x, y, height) in file order. Throws UserError naming the file
// when the point file holds fewer than k points, and naming the point when it lies off
// the grid or on a blanked part of it (its residual is the blank value).
std::vector<XYZPoint> FindGridHeights(const SurferRef& app, const std::string& gridPath,
                                      const std::string& pointFile, int k,
                                      const std::string& probeFile, const std::string& heightFile,
                                      bool v8Positional = false, bool keepProbe = false);

// "z(x,y) = " & c & " + " & b & "y + " & a & "x", numbers in the general form.
std::string PlaneFormulaLine(double a, double b, double c);

// Writes `line` as the one line of the plane formula file (CR LF), replacing it.
// Throws UserError naming the file.
void WritePlaneFormulaFile(const std::string& path, const std::string& line);
// The first line of a plane formula file; UserError naming the file when it is missing
// or empty.
std::string ReadPlaneFormulaFileLine(const std::string& path);

// A formula line that does not have the layout (what is wrong is in what()).
class PlaneFormulaError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

struct PlaneCoefs {
    double a = 0, b = 0, c = 0;
};
// a, b and c of a formula line. c is the number from character 10 up to the first
// " + ", b the number after it up to the "y" of "y + ", a the number after that up to
// the final "x" (letters found without regard to case; every number by the
// leading-number rule). Never reads past the end of the line; a line without that
// layout throws PlaneFormulaError.
PlaneCoefs ReadPlaneFormula(std::string_view line);
// a and b only (c is not read); the same layout without the fixed start of c, so a
// line whose "z(x,y) =" part is spaced differently still gives its slopes.
PlaneCoefs ReadPlaneSlopes(std::string_view line);
// The same from the first line of a file; UserError naming the file and the fault.
PlaneCoefs ReadPlaneFormulaFile(const std::string& path);
PlaneCoefs ReadPlaneSlopesFile(const std::string& path);

// The clipboard's text, where version 6 leaves the formula line of a regression fit.
// Text that is not a formula line is refused with the UserError "The clipboard does not
// hold " + what + " after the fit (it holds "...")." followed by " " + again.
std::string PlaneFormulaFromClipboard(const std::string& what, const std::string& again);

// The formula line of the regression fit just made by the engine:
//  - version 6: the clipboard's text (the engine leaves the fitted line there);
//  - version 8: SaveSurferReport(gridFolder, "1"), the saved report copied to
//    `reportCopy`, opened as a worksheet, c, b, a from cells B166, B167, B168 (leading
//    number rule), the line composed, the report's window closed.
// Throws UserError when the clipboard holds no formula line or the report is missing.
std::string ReadPlaneReport(const SurferRef& app, const std::string& gridFolder,
                            const std::string& reportCopy);
// The files ReadPlaneReport writes: version 8's saved report and its copy; none for
// version 6.
std::vector<std::string> PlaneReportFiles(const std::string& gridFolder,
                                          const std::string& reportCopy);

// The formula line of the regression fit just made by the engine, the capture plane:
//  - version 6: the clipboard's text, which must be a formula line;
//  - version 8: the report the fit opened is saved by the engine as `reportCopy`,
//    closed, opened as a worksheet, and c, b and a read from B170, B171 and B172
//    (each cell's leading number); the worksheet is closed again.
// A fit that left no report, a report that could not be saved or cells without numbers
// are refused with a UserError (never read as a plane of zeros).
std::string CapturePlaneFormula(const SurferRef& app, const std::string& reportCopy);
// The files CapturePlaneFormula writes: version 8's report copy; none for version 6.
std::vector<std::string> CapturePlaneReportFiles(const std::string& reportCopy);

}  // namespace orv
