#include "csvview/csvgrid.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/core/errors.h"
#include "shared/numtext.h"

namespace orv {

namespace {

constexpr const char* kReadTitle = "Read CSV";

bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t';
}

// One number token, the whole token; "+" allowed in front, infinities and NaN refused.
bool ParseToken(std::string_view tok, double& out) {
    if (!tok.empty() && tok.front() == '+') tok.remove_prefix(1);
    if (tok.empty()) return false;
    const char* end = tok.data() + tok.size();
    auto [ptr, ec] = std::from_chars(tok.data(), end, out, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string Quoted(std::string_view s) {
    constexpr std::size_t kShown = 40;
    std::string t(s.substr(0, kShown));
    if (s.size() > kShown) t += "...";
    return "\"" + t + "\"";
}

}  // namespace

std::vector<XYZPoint> ReadPointList(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw UserError(
            path + " is a folder, not a point list. Choose an x, y, z file in the " + "file list.",
            kReadTitle);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw UserError("Cannot open the point list " + path +
                            ". Choose a readable x, y, z file in the file list.",
                        kReadTitle);
    }
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        // The stream buffer reports a failed read (a device, a vanished file) by throwing.
        throw UserError(
            "Cannot read the point list " + path + " (" + e.what() + "); nothing was read.",
            kReadTitle);
    }
    if (in.bad()) {
        throw UserError("Cannot read the point list " + path + "; nothing was read.", kReadTitle);
    }
    std::size_t pos = 0;
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;  // UTF-8 mark

    std::vector<double> values;
    int line = 1;
    int lastLineWithNumbers = 0;
    int firstOddLine = 0;  // first line whose count is not a multiple of 3
    int firstOddCount = 0;
    int commonCount = -1;  // the count every non-empty line holds, or -2 if they differ
    int countOnLine = 0;
    auto endLine = [&] {
        if (countOnLine > 0) {
            lastLineWithNumbers = line;
            if (countOnLine % 3 != 0 && firstOddLine == 0) {
                firstOddLine = line;
                firstOddCount = countOnLine;
            }
            if (commonCount == -1) {
                commonCount = countOnLine;
            } else if (commonCount != countOnLine) {
                commonCount = -2;
            }
        }
        countOnLine = 0;
        ++line;
    };
    while (pos < text.size()) {
        char c = text[pos];
        if (c == '\r' || c == '\n') {
            endLine();
            if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
            ++pos;
            continue;
        }
        if (IsSeparator(c)) {
            ++pos;
            continue;
        }
        std::size_t start = pos;
        while (pos < text.size() && !IsSeparator(text[pos]) && text[pos] != '\r' &&
               text[pos] != '\n')
            ++pos;
        std::string_view tok(text.data() + start, pos - start);
        double v = 0;
        if (!ParseToken(tok, v)) {
            throw UserError(path + ", line " + std::to_string(line) + ": " + Quoted(tok) +
                                " is not a number. A point list holds x, y, z numbers only, "
                                "separated by commas or blanks; nothing was read.",
                            kReadTitle);
        }
        values.push_back(v);
        ++countOnLine;
    }
    endLine();

    if (values.empty()) {
        throw UserError(path + " holds no numbers; nothing was read.", kReadTitle);
    }
    const bool wholePoints = values.size() % 3 == 0;
    const bool allLinesOdd = commonCount > 0 && commonCount % 3 != 0;
    if (!wholePoints || allLinesOdd) {
        int badLine = firstOddLine != 0 ? firstOddLine : lastLineWithNumbers;
        std::string detail = firstOddLine != 0
                                 ? std::to_string(firstOddCount) +
                                       (firstOddCount == 1 ? " number" : " numbers") +
                                       " where x, y, z points of 3 numbers are expected"
                                 : "an incomplete x, y, z point";
        throw UserError(path + ", line " + std::to_string(badLine) + ": " + detail +
                            " (the file holds " + std::to_string(values.size()) +
                            " numbers). Each point needs x, y and z; nothing was read.",
                        kReadTitle);
    }
    std::vector<XYZPoint> points(values.size() / 3);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = XYZPoint{values[3 * i], values[3 * i + 1], values[3 * i + 2]};
    }
    return points;
}

CSVBounds FindCSVBounds(std::vector<XYZPoint>& points, bool originalModelFile) {
    if (originalModelFile) {
        for (auto& p : points) {
            // A blank stays a blank: negated it would pass for the lowest height.
            if (std::fabs(p.z) <= 1e36) p.z = -p.z;
        }
    }
    CSVBounds b;
    b.XMin = b.YMin = b.ZMin = 100000;
    b.XMax = b.YMax = b.ZMax = -100000;
    for (const auto& p : points) {
        if (p.x < b.XMin) b.XMin = p.x;
        if (p.y < b.YMin) b.YMin = p.y;
        if (p.z < b.ZMin && !(p.z > -0.0001 && p.z < 0)) b.ZMin = p.z;
        if (p.x > b.XMax) b.XMax = p.x;
        if (p.y > b.YMax) b.YMax = p.y;
    }
    for (auto& p : points) {
        if (p.z > 1e36) p.z = b.ZMin;
        if (p.z > b.ZMax) b.ZMax = p.z;
    }
    if (originalModelFile) {
        for (auto& p : points)
            p.z -= b.ZMin;
        b.ZMax -= b.ZMin;
        b.ZMin = 0;
    }
    return b;
}

CSVSpacing FindCSVSpacing(const std::vector<XYZPoint>& points) {
    CSVSpacing s;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double dx = std::fabs(points[i].x - points[i - 1].x);
        const double dy = std::fabs(points[i].y - points[i - 1].y);
        // The step at 6 decimals decides; the spacing keeps it at 10.
        const double dx6 = RoundHalfEven(dx, 6), dy6 = RoundHalfEven(dy, 6);
        if (dx6 > 0 && dx6 < s.XInt) s.XInt = RoundHalfEven(dx, 10);
        if (dy6 > 0 && dy6 < s.YInt) s.YInt = RoundHalfEven(dy, 10);
    }
    return s;
}

CSVGridGeometry GridGeometry(const CSVBounds& bounds, const CSVSpacing& spacing, GridSizeRule rule,
                             const std::string& path) {
    CSVGridGeometry g;
    if (rule == GridSizeRule::Default24) {
        g.GridXStart = 1;
        g.GridXEnd = 24;
        g.GridYStart = 1;
        g.GridYEnd = 24;
    } else {
        g.GridXStart = bounds.XMin - spacing.XInt;
        g.GridXEnd = bounds.XMax + spacing.XInt;
        g.GridYStart = bounds.YMin - spacing.YInt;
        g.GridYEnd = bounds.YMax + spacing.YInt;
    }
    const double nx = RoundHalfEven(1 + (g.GridXEnd - g.GridXStart) / spacing.XInt);
    const double ny = RoundHalfEven(1 + (g.GridYEnd - g.GridYStart) / spacing.YInt);
    auto tooMany = [&](double n) { return !(n <= kMaxGridLines); };  // NaN too
    if (tooMany(nx) || tooMany(ny) || nx * ny > static_cast<double>(kMaxGridCells)) {
        std::ostringstream msg;
        msg << path << ": the points would make a grid of " << FormatGeneral(nx) << " columns by "
            << FormatGeneral(ny) << " rows (spacing " << FormatGeneral(spacing.XInt) << " by "
            << FormatGeneral(spacing.YInt) << "), more than the viewer can hold (" << kMaxGridLines
            << " columns or rows, " << kMaxGridCells
            << " cells). Use a point list with a coarser spacing; nothing was read.";
        throw UserError(msg.str(), kReadTitle);
    }
    g.ReadXLines = static_cast<int>(nx);
    g.ReadYLines = static_cast<int>(ny);
    return g;
}

XYZMatrix GridPoints(const std::vector<XYZPoint>& points, const CSVSpacing& spacing,
                     const CSVGridGeometry& g, std::int64_t* skipped) {
    XYZMatrix grid(g.ReadXLines, g.ReadYLines);
    std::int64_t outside = 0;
    for (const auto& p : points) {
        const double c = RoundHalfEven((p.x - g.GridXStart) / spacing.XInt) + 1;
        const double r = RoundHalfEven((p.y - g.GridYStart) / spacing.YInt) + 1;
        if (!(c >= 1 && c <= g.ReadXLines && r >= 1 && r <= g.ReadYLines)) {
            ++outside;
            continue;
        }
        grid(static_cast<int>(c), static_cast<int>(r)) = p;
    }
    for (int r = 1; r <= g.ReadYLines; ++r) {
        for (int c = 1; c <= g.ReadXLines; ++c) {
            XYZPoint& cell = grid(c, r);
            if (cell.x == 0 && cell.y == 0 && cell.z == 0) {
                cell.x = g.GridXStart + spacing.XInt * (c - 1);
                cell.y = g.GridYStart + spacing.YInt * (r - 1);
                cell.z = kEmptyZ;
            }
        }
    }
    if (skipped) *skipped = outside;
    return grid;
}

CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule) {
    CSVReadResult r;
    r.PointList = ReadPointList(path);
    r.Bounds = FindCSVBounds(r.PointList, originalModelFile);
    r.Spacing = FindCSVSpacing(r.PointList);
    r.Rule = rule == GridSizeRule::Unset ? GridSizeRule::Minimum : rule;
    r.Geometry = GridGeometry(r.Bounds, r.Spacing, r.Rule, path);
    r.Grid = GridPoints(r.PointList, r.Spacing, r.Geometry, &r.SkippedPoints);
    return r;
}

CSVFileNames NamesOfCSVFile(const std::string& dirWithSep, const std::string& name) {
    CSVFileNames f;
    f.Dir = dirWithSep;
    f.Base = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    f.Stem = f.Dir + f.Base;
    f.Path = f.Dir + name;
    return f;
}

namespace {
std::size_t LastSeparator(const std::string& path) {
    std::size_t p = path.find_last_of('/');
    if constexpr (std::filesystem::path::preferred_separator != '/') {
        std::size_t q =
            path.find_last_of(static_cast<char>(std::filesystem::path::preferred_separator));
        if (q != std::string::npos && (p == std::string::npos || q > p)) p = q;
    }
    return p;
}
}  // namespace

std::string FindRootDir(const std::string& InputFilename) {
    const std::size_t p = LastSeparator(InputFilename);
    return p == std::string::npos ? std::string() : InputFilename.substr(0, p + 1);
}

std::string FindBaseFilename(const std::string& InputFilename) {
    const std::size_t p = LastSeparator(InputFilename);
    const std::string name = p == std::string::npos ? InputFilename : InputFilename.substr(p + 1);
    return name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
}

}  // namespace orv
