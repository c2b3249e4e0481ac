/*
 * Text and number helpers for the cusp volume step. They cut the basal plane's slopes out of its
 * formula line, read the tooth length file's first value, and parse box numbers. They also compute
 * the vertical step between raised planes and build the engine's level function, the plane's name,
 * the refusal advice, and the result table's name, header and rows. None of them calls the engine.
 */
#include "features/cuspvol.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/core/errors.h"
#include "shared/geometry.h"
#include "shared/linereader.h"
#include "shared/numtext.h"
#include "shared/textio.h"

namespace orv {

namespace {

// 1-based position of the first `c` (either case) at or after 1-based `from`; 0 if none.
size_t FindFrom(std::string_view s, char c, size_t from) {
    // from is 1-based, so from = 8 starts at index 7. Only s is lowered, so c must be passed in
    // lowercase.
    for (size_t k = from - 1; k < s.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(s[k])) == c) return k + 1;
    return 0;
}

std::string Trimmed(std::string_view s) {
    // Only blanks are trimmed, not tabs. A text of blanks alone gives "".
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

PlaneSlopeTexts CutPlaneSlopes(std::string_view line, const std::string& file) {
    const size_t plus = line.find('+');
    const size_t qy = FindFrom(line, 'y', 8);
    const size_t qx = FindFrom(line, 'x', 8);
    // Worked example for "z(x,y) = 1.5 + 0.2y + 0.3x". The '+' is at index 13, so pb = 16 and the
    // first 'y' from position 8 gives qy = 19, making b = "0.2". Then pa = 23 and qx = 26, making
    // a = "0.3". Searching from position 8 skips the x and y of "z(x,y)".
    const size_t pb = plus == std::string_view::npos ? 0 : plus + 1 + 2;
    const size_t pa = qy + 4;
    // pb > qy or pa > qx would give a negative substring length, so such lines are refused with
    // the missing marks.
    if (plus == std::string_view::npos || qy == 0 || qx == 0 || pb > qy || pa > qx)
        throw UserError("The plane formula file " + file +
                        " does not hold a formula \"z(x,y) = c + by + ax\" on its first line. "
                        "Make it with the plane fit window.");
    return {std::string(line.substr(pa - 1, qx - pa)), std::string(line.substr(pb - 1, qy - pb))};
}

std::string ReadCuspToothLengthText(const std::string& path) {
    std::error_code ec;
    // Only a missing file gets this advice. Any other status error, held in ec, is left for
    // LineReader to report.
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found)
        throw UserError("The tooth length file " + path +
                        " is missing. Write it with the landmark window (\"Generate Tooth "
                        "Length file\") or untick \"Read TL file\".");
    LineReader in(path, "tooth length file");
    for (std::string_view line; in.Next(line);) {
        const std::size_t b = line.find_first_not_of(" \t,");
        if (b == std::string_view::npos) continue;
        const std::size_t e = line.find_first_of(" \t,", b);
        // When no separator follows, npos is the length, which takes the rest of the line.
        return std::string(line.substr(b, e == std::string_view::npos ? e : e - b));
    }
    return {};
}

double BoxNumber(const std::string& text, const std::string& caption) {
    const auto v = ParseWholeNumber(text);
    // An infinite or NaN value is refused like text that is not a number.
    if (!v || !std::isfinite(*v))
        throw UserError("\"" + caption + "\" must be a number; it is \"" + Trimmed(text) + "\".");
    return *v;
}

double CuspVerticalStep(double a, double b, double interval) {
    // theta is the tilt of the plane's normal from vertical, and 1.570796 is pi/2 to six decimals.
    // So the step is about interval / sqrt(1 + a² + b²): a = 0.75, b = 0, interval 10 gives 8.
    const double theta = ArcCos(1 / std::sqrt(1 + a * a + b * b));
    return std::sin(1.570796 - theta) * interval;
}

std::string PlaneLevelFunction(double level) {
    // No blank is added after '+', so a negative level gives "C = A +-3.25".
    return "C = A +" + StrForm(level);
}

std::string CuspPlaneNamed(const std::string& grid, const std::string& formula) {
    return "plane " + grid + " (formula " + formula + ")";
}

std::string CuspPlaneAdvice(const std::string& planeGrid, const std::string& optionalText) {
    // With "ov", the grid "t1ovplane.grd" ends in "ovplane.grd", so the advice names
    // "t1plane.grd". An empty optional text always gets the general advice.
    const std::string tail = optionalText + "plane.grd";
    if (!optionalText.empty() && planeGrid.size() >= tail.size() &&
        planeGrid.compare(planeGrid.size() - tail.size(), tail.size(), tail) == 0)
        return "The plane was read with \"Optional text for plane file\" ticked (\"" +
               optionalText +
               "\" in its names): untick that box and click \"Input topo grid\" again to take "
               "the tooth's basal plane " +
               planeGrid.substr(0, planeGrid.size() - tail.size()) +
               "plane.grd, made by the plane fit window on this grid.";
    return "Take the tooth's basal plane ([name]plane.grd, made by the plane fit window on this "
           "grid).";
}

std::string CuspVolTableName(const std::string& stem, const std::string& code,
                             double toothLength) {
    return stem + code + "-" + TrimmedForm(toothLength) + "_cuspvolresults.csv";
}

std::string CuspVolTableHeader() {
    std::ostringstream s;
    WriteForm w(s);
    // The header has seven column names, written in the same order as the rows' fields.
    for (const char* h : {"IntZMin", "IntZMax", "Fract_IL", "Vert_dist_from_tip", "Dist_from_tip",
                          "Volume", "Pos_Surf_Area"})
        w.Text(h);
    w.EndLine();
    return s.str();
}

std::string CuspVolTableRow(int i, double level, const std::string& tipText,
                            const std::string& divisorText, double verticalStep, double interval,
                            double volume, double area) {
    std::ostringstream s;
    WriteForm w(s);
    // For plane 1 the fraction reads "0/<divisor>il" and both distances are 0. The trailing empty
    // Text adds one more field at the end of the row.
    w.Text(TrimmedForm(level))
        .Text(tipText)
        .Text(std::to_string(i - 1) + "/" + divisorText + "il")
        .Num((i - 1) * verticalStep)
        .Num((i - 1) * interval)
        .Num(volume)
        .Num(area)
        .Text("")
        .EndLine();
    return s.str();
}

}  // namespace orv
