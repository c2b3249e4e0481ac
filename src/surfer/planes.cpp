/*
 * Finds the heights of digitised points on a grid through the engine's residuals, and writes and
 * reads the plane formula line "z(x,y) = c + by + ax". The formula comes from a file, from the
 * clipboard under version 6, or from report cells under version 8. PlaneFormulaLine writes exactly
 * the shape that SplitFormula takes apart, so a line written here reads back as the same a, b and
 * c. The engine calls rely on its active document: a residual or report step works on whatever
 * document the previous engine call left open.
 */
#include "surfer/planes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "engine/automation/application.h"
#include "platform/core/errors.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/textcase.h"
#include "shared/textio.h"
#include "surfer/digitise.h"
#include "surfer/report_saving.h"

namespace orv {

namespace {

// The three number texts of a formula line; `cStart` is where c begins (9 for the
// fixed layout), npos to skip c.
struct FormulaParts {
    std::string_view c, b, a;
};

// The search runs on a lowercased copy so that "Y" and "X" match, while the slices are cut from
// the original text. For "z(x,y) = 5 + 2y + 3x" with cStart 9, " + " is found at 10, giving c =
// "5". "y + " is then found at 14, giving b = "2". The last "x" is at 19, giving a = "3".
FormulaParts SplitFormula(std::string_view line, std::size_t cStart) {
    const std::string low = LowerAscii(line);
    const std::size_t from = cStart == std::string_view::npos ? 0 : cStart;
    // With npos the search starts at 0 and this check never fires.
    if (line.size() < from)
        throw PlaneFormulaError("the line is too short: the constant starts at character 10");
    const std::size_t plus = low.find(" + ", from);
    if (plus == std::string::npos) throw PlaneFormulaError("no \" + \" after the constant");
    const std::size_t bStart = plus + 3;
    const std::size_t yPlus = low.find("y + ", bStart);
    if (yPlus == std::string::npos) throw PlaneFormulaError("no \"y + \" after the y coefficient");
    const std::size_t aStart = yPlus + 4;
    // The last "x" of the line ends a; an "x" found only before aStart means the coefficient has
    // no end.
    std::size_t aEnd = low.rfind('x');
    if (aEnd == std::string::npos || aEnd < aStart)
        throw PlaneFormulaError("no \"x\" after the x coefficient");
    FormulaParts p;
    if (cStart != std::string_view::npos) p.c = line.substr(cStart, plus - cStart);
    p.b = line.substr(bStart, yPlus - bStart);
    p.a = line.substr(aStart, aEnd - aStart);
    return p;
}

// The records of the probe file as the engine saved it: lines whose fields are all
// numbers (a header or label line is no record).
std::vector<std::vector<double>> ReadProbeRecords(const std::string& probeFile) {
    std::vector<std::vector<double>> rows;
    std::vector<double> fields;
    try {
        ForEachFileLine(probeFile, "probe file", [&](std::string_view line) {
            // Lines that are not all numbers are skipped; `fields` is reused for each line and
            // copied into `rows`.
            if (ParseNumberLine(line, fields, EmptyFields::Refuse)) rows.push_back(fields);
        });
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) + ". Repeat the step.");
    }
    return rows;
}

}  // namespace

// The probe gives each point z = 0, so its residual (data z minus grid z) is the negated grid
// height. For example, a grid z of 12.5 gives a residual of −12.5 and a height of 12.5.
std::vector<XYZPoint> FindGridHeights(const SurferRef& app, const std::string& gridPath,
                                      const std::string& pointFile, int k,
                                      const std::string& probeFile, const std::string& heightFile,
                                      bool v8Positional, bool keepProbe) {
    if (!app) throw UserError("No grid engine is attached for the heights of " + gridPath + ".");
    // 1. The probe: each point with z = 0.
    const auto pts = ReadDigitPoints(pointFile);
    // At least one point is needed, and at least `k`; only the first `k` points are probed.
    if (k < 1 || static_cast<int>(pts.size()) < k)
        throw UserError("The point file " + pointFile + " holds " + std::to_string(pts.size()) +
                        " point" + (pts.size() == 1 ? "" : "s") + "; this step needs " +
                        std::to_string(std::max(k, 1)) + ". Digitise the points again.");
    {
        std::ostringstream s;
        PrintForm p(s);
        for (int i = 0; i < k; ++i)
            p.Num(pts[i].x).Zone().Num(pts[i].y).Zone().Text("0").EndLine();
        WriteWholeFile(probeFile, s.str(), "probe file");
    }

    // 2. The engine adds each point's residual (data z minus grid z) to the probe.
    if (SurferIsV6()) {
        app->v6("GridResiduals", {gridPath, probeFile, 0, 1, 2, 3});
        // The residual column exists only in the engine's open document, so that document is saved
        // over the probe file before the file is read back.
        app->v6("FileSaveAs", {probeFile});
        app->v6("FileClose", {});
    } else {
        if (v8Positional)
            app->v8pos("GridResiduals", {gridPath, probeFile});
        else
            app->v8("GridResiduals", {{"InGrid", gridPath}, {"DataFile", probeFile}});
        app->ActiveDocument()->Save();
        app->ActiveDocument()->Close();
    }

    // 3. Heights are the negated residuals.
    const auto rows = ReadProbeRecords(probeFile);
    // Fewer records than `k` means lines were lost or became unparsable in the engine's rewrite.
    if (static_cast<int>(rows.size()) < k)
        throw UserError("The probe file " + probeFile + " lost points while the grid engine " +
                        "added residuals; repeat the step.");
    std::vector<XYZPoint> out;
    std::ostringstream s;
    PrintForm p(s);
    for (int i = 0; i < k; ++i) {
        const auto& r = rows[i];
        if (r.size() < 4)
            throw UserError("Line " + std::to_string(i + 1) + " of the probe file " + probeFile +
                            " has no residual; repeat the step.");
        // A residual at or beyond ±1e37 marks a point with no grid value under it.
        if (r[3] >= 1e37 || r[3] <= -1e37)
            throw UserError("The point (" + FormatGeneral(r[0]) + ", " + FormatGeneral(r[1]) +
                            ") of " + pointFile + " lies outside the grid " + gridPath +
                            " or on a blanked part of it, so it has no height. Digitise the "
                            "points on the grid's surface.");
        out.push_back({r[0], r[1], -r[3]});
        // The height file holds the same x, y and height triples that are returned.
        p.Num(r[0]).Zone().Num(r[1]).Zone().Num(-r[3]).EndLine();
    }
    WriteWholeFile(heightFile, s.str(), "height file");

    // 4.
    if (!keepProbe) {
        // The error_code overload keeps a failed removal from throwing after the heights are
        // written.
        std::error_code ec;
        std::filesystem::remove(probeFile, ec);
    }
    return out;
}

std::string PlaneFormulaLine(double a, double b, double c) {
    // The coefficients are written in the order c, b, a, matching the order SplitFormula reads
    // them back.
    return "z(x,y) = " + FormatGeneral(c) + " + " + FormatGeneral(b) + "y + " + FormatGeneral(a) +
           "x";
}

void WritePlaneFormulaFile(const std::string& path, const std::string& line) {
    WriteWholeFile(path, line + "\r\n", "plane formula file");
}

std::string ReadPlaneFormulaFileLine(const std::string& path) {
    std::string line;
    try {
        LineReader in(path, "plane formula file");
        std::string_view first;
        // Only the first line counts; an empty file and an empty first line are both refused
        // below.
        if (in.Next(first)) line = first;
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) + ". Fit the plane first.");
    }
    if (line.empty())
        throw UserError("The plane formula file " + path + " is empty. Fit the plane again.");
    return line;
}

PlaneCoefs ReadPlaneFormula(std::string_view line) {
    // 9 is the length of "z(x,y) = ", where the constant begins.
    const FormulaParts parts = SplitFormula(line, 9);
    return {Val(parts.a), Val(parts.b), Val(parts.c)};
}

PlaneCoefs ReadPlaneSlopes(std::string_view line) {
    // Only the two slopes are read; c is not searched for and is returned as 0.
    const FormulaParts parts = SplitFormula(line, std::string_view::npos);
    return {Val(parts.a), Val(parts.b), 0.0};
}

namespace {
// Wraps a parse failure into a UserError that quotes the line it could not read.
template <class F>
PlaneCoefs FromFile(const std::string& path, F&& parse) {
    const std::string line = ReadPlaneFormulaFileLine(path);
    try {
        return parse(line);
    } catch (const PlaneFormulaError& e) {
        throw UserError("The plane formula file " + path + " does not hold a plane formula (" +
                        e.what() + "): \"" + line + "\". Fit the plane again.");
    }
}
}  // namespace

PlaneCoefs ReadPlaneFormulaFile(const std::string& path) {
    return FromFile(path, [](const std::string& l) { return ReadPlaneFormula(l); });
}

PlaneCoefs ReadPlaneSlopesFile(const std::string& path) {
    return FromFile(path, [](const std::string& l) { return ReadPlaneSlopes(l); });
}

std::string PlaneFormulaFromClipboard(const std::string& what, const std::string& again) {
    const auto* cb = QGuiApplication::clipboard();
    // With no clipboard the text is empty, and the parse below refuses it.
    const std::string text = cb ? cb->text().toStdString() : std::string();
    try {
        // Parsing here only checks the text; the clipboard text is returned unchanged.
        ReadPlaneFormula(text);
    } catch (const PlaneFormulaError&) {
        throw UserError("The clipboard does not hold " + what + " after the fit (it holds \"" +
                        text.substr(0, 60) + "\"). " + again);
    }
    return text;
}

std::string ReadPlaneReport(const SurferRef& app, const std::string& gridFolder,
                            const std::string& reportCopy) {
    if (SurferIsV6())
        return PlaneFormulaFromClipboard("the fitted plane's formula", "Repeat the fit.");
    if (!app) throw UserError("No grid engine is attached to read the plane's report.");
    // Under version 8 the report is saved and copied, and the copy is opened. Cells B166 to B168
    // hold c, b and a, which are rebuilt into the formula line.
    SaveSurferReport(gridFolder, "1");
    CopyReplacing(SurferReportPath(gridFolder, "1"), reportCopy);
    auto ws = app->DocumentsOpen(reportCopy);
    const double c = Val(ws->Cells("B166"));
    const double b = Val(ws->Cells("B167"));
    const double a = Val(ws->Cells("B168"));
    app->ActiveWindowClose();
    return PlaneFormulaLine(a, b, c);
}

std::vector<std::string> PlaneReportFiles(const std::string& gridFolder,
                                          const std::string& reportCopy) {
    // The version-6 path writes no report files, so there is nothing to list.
    if (SurferIsV6()) return {};
    return {SurferReportPath(gridFolder, "1"), reportCopy};
}

namespace {
// The number a report cell begins with; none when it does not begin with one (an empty
// cell, a label): a report without the fit's coefficients.
std::optional<double> CellNumber(const std::string& text) {
    double v = 0;
    // A cell counts only when exactly one leading number is read from it.
    if (LeadingNumbers(text, &v, 1) != 1) return std::nullopt;
    return v;
}
}  // namespace

std::vector<std::string> CapturePlaneReportFiles(const std::string& reportCopy) {
    if (SurferIsV6()) return {};
    return {reportCopy};
}

std::string CapturePlaneFormula(const SurferRef& app, const std::string& reportCopy) {
    if (SurferIsV6())
        return PlaneFormulaFromClipboard("the capture plane's formula", "Repeat the step.");
    if (!app) throw UserError("No grid engine is attached to read the capture plane's report.");
    const auto report = app->ActiveDocumentOrNull();
    if (!report || report->Kind() != engine::DocKind::Report)
        throw UserError(
            "The capture plane's fit left no report to read its formula from. "
            "Repeat the step.");
    std::error_code ec;
    std::filesystem::remove(reportCopy, ec);  // an old copy must not pass for this fit's
    try {
        report->SaveAs(reportCopy);
    } catch (const std::exception& e) {
        throw UserError("The capture plane's report could not be saved as " + reportCopy + " (" +
                        e.what() + "). Check that the folder is writable and repeat the step.");
    }
    report->Close();
    // Checks that the save really produced a file before that file is opened as the report.
    if (!IsPlainFile(reportCopy))
        throw UserError("The capture plane's report was not saved as " + reportCopy +
                        ". Repeat the step.");
    const auto ws = app->DocumentsOpen(reportCopy);
    // In this report the coefficients sit lower, in B170 to B172 (c, b, a).
    const auto c = CellNumber(ws->Cells("B170"));
    const auto b = CellNumber(ws->Cells("B171"));
    const auto a = CellNumber(ws->Cells("B172"));
    // The worksheet is closed before the coefficients are checked, so a refused report is not left
    // open.
    app->ActiveDocument()->Close();
    if (!a || !b || !c)
        throw UserError("The capture plane's report " + reportCopy +
                        " holds no fitted coefficients in cells B170 to B172. Repeat the step.");
    return PlaneFormulaLine(*a, *b, *c);
}

}  // namespace orv
