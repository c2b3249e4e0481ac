#include "csvview/csvgrid.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"

namespace orv {

namespace {

constexpr const char* kReadTitle = "Read CSV";

std::string Quoted(std::string_view s) {
    constexpr std::size_t kShown = 40;
    std::string t(s.substr(0, kShown));
    if (s.size() > kShown) t += "...";
    return "\"" + t + "\"";
}

// Share of a whole read taken by parsing the text; bounds, spacing and gridding share
// the rest.
constexpr std::int64_t kParseShare = 90;
// How often (in lines) the reader reports and checks for a stop.
constexpr std::size_t kLinesPerReport = 4096;

}  // namespace

std::vector<XYZPoint> ReadPointList(const std::string& path, Progress& progress) {
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(path, ec);
    const std::int64_t totalBytes = ec ? 0 : static_cast<std::int64_t>(fileSize);
    std::optional<LineReader> in;
    try {
        in.emplace(path, "point list");
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) +
                            ". Choose a readable x, y, z file in the file list; nothing was read.",
                        kReadTitle);
    }

    std::vector<XYZPoint> points;
    std::vector<double> pending;  // numbers of points not complete yet, then this line's
    std::int64_t bytesRead = 0;
    std::size_t numbers = 0;
    std::size_t lastLineWithNumbers = 0;
    std::size_t firstOddLine = 0;  // first line whose count is not a multiple of 3
    std::size_t firstOddCount = 0;
    // The count every line with numbers holds, or kMixed once they differ.
    constexpr std::size_t kNone = 0, kMixed = static_cast<std::size_t>(-1);
    std::size_t commonCount = kNone;

    std::string_view line;
    while (true) {
        try {
            if (!in->Next(line)) break;
        } catch (const TextFileError& e) {
            throw UserError(std::string(e.what()) + "; nothing was read.", kReadTitle);
        }
        const std::size_t lineNo = in->LineNumber();
        bytesRead += static_cast<std::int64_t>(line.size()) + 1;
        if (lineNo % kLinesPerReport == 0) {
            progress.Step(bytesRead * kParseShare, std::max<std::int64_t>(totalBytes, 1) * 100);
            // Once the first lines tell how long a point is, room for all of them.
            if (lineNo == kLinesPerReport && !points.empty() && totalBytes > bytesRead) {
                const double bytesPerPoint = static_cast<double>(bytesRead) / points.size();
                points.reserve(static_cast<std::size_t>(totalBytes / bytesPerPoint * 1.02) + 16);
            }
        }
        const NumberLineScan scan = AppendNumberLine(line, pending);
        if (scan.status == NumberLineScan::NotANumber) {
            throw UserError(path + ", line " + std::to_string(lineNo) + ": " +
                                Quoted(scan.badField) +
                                " is not a number. A point list holds x, y, z numbers only, "
                                "separated by commas or blanks; nothing was read.",
                            kReadTitle);
        }
        if (!scan.ok()) continue;  // an empty line, or blanks and commas only
        numbers += scan.count;
        lastLineWithNumbers = lineNo;
        if (scan.count % 3 != 0 && firstOddLine == 0) {
            firstOddLine = lineNo;
            firstOddCount = scan.count;
        }
        if (commonCount == kNone) {
            commonCount = scan.count;
        } else if (commonCount != scan.count) {
            commonCount = kMixed;
        }
        // Whole points go to the list; a started one waits for the next line.
        const std::size_t whole = pending.size() / 3 * 3;
        for (std::size_t i = 0; i < whole; i += 3)
            points.push_back(XYZPoint{pending[i], pending[i + 1], pending[i + 2]});
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
    }

    if (numbers == 0) {
        throw UserError(path + " holds no numbers; nothing was read.", kReadTitle);
    }
    const bool wholePoints = pending.empty();
    const bool allLinesOdd = commonCount != kMixed && commonCount % 3 != 0;
    if (!wholePoints || allLinesOdd) {
        const std::size_t badLine = firstOddLine != 0 ? firstOddLine : lastLineWithNumbers;
        const std::string detail = firstOddLine != 0
                                       ? std::to_string(firstOddCount) +
                                             (firstOddCount == 1 ? " number" : " numbers") +
                                             " where x, y, z points of 3 numbers are expected"
                                       : "an incomplete x, y, z point";
        throw UserError(path + ", line " + std::to_string(badLine) + ": " + detail +
                            " (the file holds " + std::to_string(numbers) +
                            " numbers). Each point needs x, y and z; nothing was read.",
                        kReadTitle);
    }
    return points;
}

std::vector<XYZPoint> ReadPointList(const std::string& path) {
    Progress quiet;
    return ReadPointList(path, quiet);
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

std::int64_t MaxGridCellsFor(std::uint64_t availableBytes) {
    if (availableBytes == 0) return kGridCellsIfMemoryUnknown;
    return static_cast<std::int64_t>(availableBytes /
                                     static_cast<std::uint64_t>(kViewerBytesPerCell));
}

namespace {
std::string Megabytes(double bytes) {
    return FormatGeneral(RoundHalfEven(bytes / 1e6)) + " MB";
}
}  // namespace

CSVGridGeometry GridGeometry(const CSVBounds& bounds, const CSVSpacing& spacing, GridSizeRule rule,
                             const std::string& path, std::uint64_t availableBytes) {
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
    std::ostringstream size;
    size << path << ": the points would make a grid of " << FormatGeneral(nx) << " columns by "
         << FormatGeneral(ny) << " rows (spacing " << FormatGeneral(spacing.XInt) << " by "
         << FormatGeneral(spacing.YInt) << ")";
    if (tooMany(nx) || tooMany(ny)) {
        throw UserError(size.str() + ", more than the " + std::to_string(kMaxGridLines) +
                            " columns or rows a grid can have. Use a point list with a coarser "
                            "spacing; nothing was read.",
                        kReadTitle);
    }
    const double cells = nx * ny;
    if (cells > static_cast<double>(MaxGridCellsFor(availableBytes))) {
        const double needed = cells * static_cast<double>(kViewerBytesPerCell);
        throw UserError(size.str() + ", " + FormatGeneral(cells) +
                            " cells. The viewer keeps several matrices of the grid's size, "
                            "about " +
                            Megabytes(needed) + " in all, and only " +
                            Megabytes(static_cast<double>(availableBytes)) +
                            " of memory is free. Close other programs or use a point list with "
                            "a coarser spacing; nothing was read.",
                        kReadTitle);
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

CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule,
                          Progress& progress, std::uint64_t availableBytes) {
    CSVReadResult r;
    r.PointList = ReadPointList(path, progress);
    r.Bounds = FindCSVBounds(r.PointList, originalModelFile);
    r.Spacing = FindCSVSpacing(r.PointList);
    progress.Step(kParseShare + 5, 100);
    r.Rule = rule == GridSizeRule::Unset ? GridSizeRule::Minimum : rule;
    // The size is known now: refuse before the grid is made.
    r.Geometry = GridGeometry(r.Bounds, r.Spacing, r.Rule, path, availableBytes);
    r.Grid = GridPoints(r.PointList, r.Spacing, r.Geometry, &r.SkippedPoints);
    progress.Report(100, 100);
    return r;
}

CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule) {
    Progress quiet;
    return ReadCSVGrid(path, originalModelFile, rule, quiet, AvailableMemoryBytes());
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
