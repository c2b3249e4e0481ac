#include "csvview/csvgrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {

namespace {

constexpr const char* kReadTitle = "Read CSV";

std::string Quoted(std::string_view s) {
    constexpr std::size_t kShown = 40;
    std::string t(s.substr(0, kShown));
    if (s.size() > kShown) t += "...";
    return "\"" + t + "\"";
}

std::string Megabytes(double bytes) {
    return FormatGeneral(RoundHalfEven(bytes / 1e6)) + " MB";
}

// Share of a whole read taken by parsing the text; bounds, spacing and gridding share
// the rest.
constexpr std::int64_t kParseShare = 90;
// The text is parsed in pieces of about this size, many at a time.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
// Pieces whose fields are counted to tell the memory a read takes.
constexpr std::size_t kSamplePieces = 16;

// The whole file as text (in a buffer that is not cleared first: the read fills it).
struct FileText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view View() const { return {bytes.get(), size}; }
};

// Throws UserError naming the file when it is not a regular file or cannot be read.
FileText ReadWholeFile(const std::string& path) {
    try {
        RequireRegularFile(path, "point list");
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) +
                            ". Choose a readable x, y, z file in the file list; nothing was read.",
                        kReadTitle);
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (ec || !f) {
        if (f) std::fclose(f);
        throw UserError("Cannot read the point list \"" + path + "\"; nothing was read.",
                        kReadTitle);
    }
    FileText text;
    text.bytes.reset(new char[static_cast<std::size_t>(size) + 1]);
    const std::size_t got = std::fread(text.bytes.get(), 1, static_cast<std::size_t>(size), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        throw UserError("Cannot read the point list \"" + path + "\"; nothing was read.",
                        kReadTitle);
    }
    text.size = got;  // the file may have shrunk meanwhile
    // A UTF-16 or binary file would be refused at its first field, shown with its NUL bytes.
    try {
        RequireNoNulBytes(text.View(), path, "point list");
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) + "; nothing was read.", kReadTitle);
    }
    return text;
}

// Where the pieces of the text start: near every kPieceBytes, just after a line end, so
// that every piece holds whole lines (a CR LF pair never split).
std::vector<std::size_t> PieceStarts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    std::size_t at = kPieceBytes;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) break;
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        starts.push_back(end + 1);
        at = end + 1 + kPieceBytes;
    }
    return starts;
}

// What one piece of the text holds, with line numbers counted from the piece's start.
struct Piece {
    std::vector<double> numbers;
    std::size_t lines = 0;
    std::size_t badLine = 0;  // first line with a text that is not a number
    std::string badField;
    std::size_t lastLineWithNumbers = 0;
    std::size_t firstOddLine = 0;  // first line whose count is not a multiple of 3
    std::size_t firstOddCount = 0;
    std::size_t commonCount = 0;  // the count every line with numbers holds; see kMixed
    bool mixed = false;           // lines with numbers hold different counts
};

// The fields of a text: runs of characters other than the separators of numbers (commas,
// blanks, tabs, line ends). Each number is one; so is each text that is not a number.
std::size_t CountFields(std::string_view text) {
    auto separator = [](unsigned char c) -> unsigned {
        return (c == ',') | (c == ' ') | (c == '\t') | (c == '\r') | (c == '\n') | (c == '\f') |
               (c == '\v');
    };
    // A field starts at a character other than a separator that follows a separator (or
    // starts the text). Counted in fixed blocks, which the compiler vectorises.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if (n == 0) return 0;
    std::size_t count = separator(p[0]) ^ 1u, i = 1;
    constexpr std::size_t kBlock = 64;
    for (; i + kBlock <= n; i += kBlock) {
        unsigned starts = 0;
        for (std::size_t k = 0; k < kBlock; ++k)
            starts += separator(p[i + k - 1]) & (separator(p[i + k]) ^ 1u);
        count += starts;
    }
    for (; i < n; ++i)
        count += separator(p[i - 1]) & (separator(p[i]) ^ 1u);
    return count;
}

std::string TooLargeMessage(const std::string& path, double fileBytes, double readBytes,
                            std::uint64_t availableBytes) {
    return path + " holds " + Megabytes(fileBytes) + "; reading it takes about " +
           Megabytes(readBytes) + " and only " +
           Megabytes(static_cast<double>(availableBytes)) +
           " of memory is free. Close other programs or use a smaller point list; nothing was "
           "read.";
}

void ParsePiece(std::string_view text, std::size_t room, Piece& piece) {
    piece.numbers.reserve(room);
    ForEachTextLine(text, [&](std::string_view line) {
        ++piece.lines;
        if (piece.badLine != 0) return;
        const NumberLineScan scan = AppendNumberLine(line, piece.numbers);
        if (scan.status == NumberLineScan::NotANumber) {
            piece.badLine = piece.lines;
            piece.badField = scan.badField;
            return;
        }
        if (!scan.ok()) return;  // an empty line, or blanks and commas only
        piece.lastLineWithNumbers = piece.lines;
        if (scan.count % 3 != 0 && piece.firstOddLine == 0) {
            piece.firstOddLine = piece.lines;
            piece.firstOddCount = scan.count;
        }
        if (piece.commonCount == 0) {
            piece.commonCount = scan.count;
        } else if (piece.commonCount != scan.count) {
            piece.mixed = true;
        }
    });
}

}  // namespace

std::vector<XYZPoint> ReadPointList(const std::string& path, Progress& progress,
                                    std::uint64_t availableBytes) {
    const FileText text = ReadWholeFile(path);
    std::string_view body = text.View();
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);  // UTF-8 mark

    // The fields of up to kSamplePieces pieces spread over the text tell how many numbers
    // a byte holds: each piece's numbers are given their room at once, and a read that
    // would not fit is refused before it takes it. (Counting every piece would cost as
    // much again as parsing it.)
    const std::vector<std::size_t> starts = PieceStarts(body);
    auto pieceText = [&](std::size_t i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : body.size();
        return body.substr(starts[i], end - starts[i]);
    };
    const std::size_t step = (starts.size() + kSamplePieces - 1) / kSamplePieces;
    std::vector<std::size_t> sampleFields((starts.size() + step - 1) / step);
    parallel_for(sampleFields.size(),
                 [&](std::size_t k) { sampleFields[k] = CountFields(pieceText(k * step)); });
    double sampled = 0, sampledBytes = 0;
    for (std::size_t k = 0; k < sampleFields.size(); ++k) {
        sampled += static_cast<double>(sampleFields[k]);
        sampledBytes += static_cast<double>(pieceText(k * step).size());
    }
    const double fieldsPerByte = sampledBytes > 0 ? sampled / sampledBytes : 0;
    const double readBytes = PointListReadBytes(static_cast<double>(text.size),
                                                fieldsPerByte * static_cast<double>(body.size()));
    if (availableBytes > 0 && readBytes > static_cast<double>(availableBytes))
        throw UserError(
            TooLargeMessage(path, static_cast<double>(text.size), readBytes, availableBytes),
            kReadTitle);

    // The pieces are parsed side by side. The calling thread reports progress (and takes
    // the stop) between its pieces; the other threads then skip the pieces they have left.
    std::vector<Piece> pieces(starts.size());
    std::atomic<bool> stop{false};
    std::size_t doneByCaller = 0;
    unsigned threads = 1;
    parallel_for(
        pieces.size(), [&](unsigned n) { threads = n; },
        [&](std::size_t i, unsigned thread) {
            if (stop.load(std::memory_order_relaxed)) return;
            const std::string_view piece = pieceText(i);
            ParsePiece(piece,
                       static_cast<std::size_t>(fieldsPerByte * static_cast<double>(piece.size()) *
                                                1.01) + 3,
                       pieces[i]);
            if (thread != 0) return;
            try {
                progress.Step(static_cast<std::int64_t>(++doneByCaller * threads) * kParseShare,
                              static_cast<std::int64_t>(pieces.size()) * 100);
            } catch (...) {
                stop = true;
                throw;
            }
        },
        [](unsigned) {});

    // The pieces in file order, as one text: line numbers run on, the first fault counts.
    std::size_t numbers = 0, linesBefore = 0;
    std::size_t lastLineWithNumbers = 0, firstOddLine = 0, firstOddCount = 0;
    std::size_t commonCount = 0;
    bool mixed = false;
    for (const Piece& p : pieces) {
        if (p.badLine != 0) {
            throw UserError(path + ", line " + std::to_string(linesBefore + p.badLine) + ": " +
                                Quoted(p.badField) +
                                " is not a number. A point list holds x, y, z numbers only, "
                                "separated by commas or blanks; nothing was read.",
                            kReadTitle);
        }
        numbers += p.numbers.size();
        if (p.lastLineWithNumbers != 0) lastLineWithNumbers = linesBefore + p.lastLineWithNumbers;
        if (firstOddLine == 0 && p.firstOddLine != 0) {
            firstOddLine = linesBefore + p.firstOddLine;
            firstOddCount = p.firstOddCount;
        }
        if (p.commonCount != 0) {
            if (commonCount == 0) commonCount = p.commonCount;
            mixed = mixed || p.mixed || p.commonCount != commonCount;
        }
        linesBefore += p.lines;
    }

    if (numbers == 0) {
        throw UserError(path + " holds no numbers; nothing was read.", kReadTitle);
    }
    const bool wholePoints = numbers % 3 == 0;
    const bool allLinesOdd = !mixed && commonCount % 3 != 0;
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

    // Three numbers to a point, in file order; a point may run over a line end, and so
    // over the end of a piece. Each piece fills its own numbers' places (two pieces may
    // share a point, never a coordinate).
    std::vector<std::size_t> firstNumber(pieces.size() + 1, 0);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        firstNumber[i + 1] = firstNumber[i] + pieces[i].numbers.size();
    std::vector<XYZPoint> points(numbers / 3);
    parallel_for(pieces.size(), [&](std::size_t i) {
        std::size_t k = firstNumber[i];
        for (const double v : pieces[i].numbers) {
            XYZPoint& pt = points[k / 3];
            (k % 3 == 0 ? pt.x : k % 3 == 1 ? pt.y : pt.z) = v;
            ++k;
        }
    });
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
    // Least and greatest values, many points at a time (a minimum or maximum does not
    // depend on the order it is taken in). The greatest height is taken over the heights
    // that are not blank; a blank becomes the least height below.
    struct Extent {
        CSVBounds b;
        double zMaxSet = -100000;  // greatest height that is not blank
        bool blank = false;
    };
    std::vector<Extent> part;
    Extent all;
    all.b.XMin = all.b.YMin = all.b.ZMin = 100000;
    all.b.XMax = all.b.YMax = all.b.ZMax = -100000;
    constexpr std::size_t kBlock = 1 << 16;
    const std::size_t blocks = (points.size() + kBlock - 1) / kBlock;
    parallel_for(
        blocks, [&](unsigned threads) { part.assign(threads, all); },
        [&](std::size_t block, unsigned t) {
            Extent& e = part[t];
            const std::size_t end = std::min(points.size(), (block + 1) * kBlock);
            for (std::size_t i = block * kBlock; i < end; ++i) {
                const XYZPoint& p = points[i];
                e.b.XMin = std::min(e.b.XMin, p.x);
                e.b.YMin = std::min(e.b.YMin, p.y);
                e.b.XMax = std::max(e.b.XMax, p.x);
                e.b.YMax = std::max(e.b.YMax, p.y);
                if (p.z < e.b.ZMin && !(p.z > -0.0001 && p.z < 0)) e.b.ZMin = p.z;
                if (p.z > 1e36) {
                    e.blank = true;
                } else {
                    e.zMaxSet = std::max(e.zMaxSet, p.z);
                }
            }
        },
        [&](unsigned t) {
            const Extent& e = part[t];
            all.b.XMin = std::min(all.b.XMin, e.b.XMin);
            all.b.YMin = std::min(all.b.YMin, e.b.YMin);
            all.b.ZMin = std::min(all.b.ZMin, e.b.ZMin);
            all.b.XMax = std::max(all.b.XMax, e.b.XMax);
            all.b.YMax = std::max(all.b.YMax, e.b.YMax);
            all.zMaxSet = std::max(all.zMaxSet, e.zMaxSet);
            all.blank = all.blank || e.blank;
        });
    CSVBounds b = all.b;
    b.ZMax = all.zMaxSet;
    if (all.blank) {
        for (auto& p : points)
            if (p.z > 1e36) p.z = b.ZMin;
        b.ZMax = std::max(b.ZMax, b.ZMin);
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
    // The steps are taken in blocks. A spacing changes only at a step whose 6-decimal
    // value lies below it, so a block whose least such step is not below the spacing
    // found so far leaves it as it is. The least step of every block is found many
    // blocks at a time; the blocks are then weighed in file order, and only a block
    // that may change the spacing is gone through step by step.
    constexpr std::size_t kBlock = 1 << 14;
    const std::size_t steps = points.empty() ? 0 : points.size() - 1;
    const std::size_t blocks = (steps + kBlock - 1) / kBlock;
    auto step = [&](std::size_t i) {  // the step into point i + 1
        return std::pair{std::fabs(points[i + 1].x - points[i].x),
                         std::fabs(points[i + 1].y - points[i].y)};
    };
    // Rounding never changes the order of two steps, so the least 6-decimal step of a
    // block is the rounded least step among those that round above 0. A step of at
    // least kSure does; a shorter one is rounded on its own (a rare case).
    constexpr double kSure = 6e-7;
    auto positive = [](double d6) { return d6 > 0 ? d6 : kNoSpacing; };
    std::vector<std::pair<double, double>> leastOf(blocks);
    parallel_for(blocks, [&](std::size_t b) {
        double x = kNoSpacing, y = kNoSpacing, shortX = kNoSpacing, shortY = kNoSpacing;
        const std::size_t end = std::min(steps, (b + 1) * kBlock);
        for (std::size_t i = b * kBlock; i < end; ++i) {
            const auto [dx, dy] = step(i);
            if (dx >= kSure) {
                x = std::min(x, dx);
            } else if (dx > 0) {
                shortX = std::min(shortX, positive(RoundHalfEven(dx, 6)));
            }
            if (dy >= kSure) {
                y = std::min(y, dy);
            } else if (dy > 0) {
                shortY = std::min(shortY, positive(RoundHalfEven(dy, 6)));
            }
        }
        leastOf[b] = {std::min(RoundHalfEven(x, 6), shortX), std::min(RoundHalfEven(y, 6), shortY)};
    });

    CSVSpacing s;
    for (std::size_t b = 0; b < blocks; ++b) {
        const bool xMay = leastOf[b].first < s.XInt, yMay = leastOf[b].second < s.YInt;
        if (!xMay && !yMay) continue;
        const std::size_t end = std::min(steps, (b + 1) * kBlock);
        for (std::size_t i = b * kBlock; i < end; ++i) {
            const auto [dx, dy] = step(i);
            // The step at 6 decimals decides; the spacing keeps it at 10.
            if (xMay) {
                const double dx6 = RoundHalfEven(dx, 6);
                if (dx6 > 0 && dx6 < s.XInt) s.XInt = RoundHalfEven(dx, 10);
            }
            if (yMay) {
                const double dy6 = RoundHalfEven(dy, 6);
                if (dy6 > 0 && dy6 < s.YInt) s.YInt = RoundHalfEven(dy, 10);
            }
        }
    }
    return s;
}

std::int64_t MaxGridCellsFor(std::uint64_t availableBytes) {
    if (availableBytes == 0) return kGridCellsIfMemoryUnknown;
    return static_cast<std::int64_t>(availableBytes /
                                     static_cast<std::uint64_t>(kViewerBytesPerCell));
}

CSVGridExtent GridExtent(const CSVBounds& bounds, const CSVSpacing& spacing, GridSizeRule rule) {
    CSVGridExtent e;
    CSVGridGeometry& g = e.Geometry;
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
    e.Columns = RoundHalfEven(1 + (g.GridXEnd - g.GridXStart) / spacing.XInt);
    e.Rows = RoundHalfEven(1 + (g.GridYEnd - g.GridYStart) / spacing.YInt);
    return e;
}

CSVGridGeometry GridGeometry(const CSVBounds& bounds, const CSVSpacing& spacing, GridSizeRule rule,
                             const std::string& path, std::uint64_t availableBytes) {
    const CSVGridExtent extent = GridExtent(bounds, spacing, rule);
    CSVGridGeometry g = extent.Geometry;
    const double nx = extent.Columns;
    const double ny = extent.Rows;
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
    auto emptyCell = [&](int c, int r) {
        return XYZPoint{g.GridXStart + spacing.XInt * (c - 1),
                        g.GridYStart + spacing.YInt * (r - 1), kEmptyZ};
    };
    // Every cell starts empty; rows are independent, many at a time.
    parallel_for(
        static_cast<std::size_t>(g.ReadYLines),
        [&](std::size_t row) {
            const int r = static_cast<int>(row) + 1;
            for (int c = 1; c <= g.ReadXLines; ++c)
                grid(c, r) = emptyCell(c, r);
        },
        64);

    // The cell of each point (its index in the cells, or -1 outside the grid), many
    // points at a time: the rounding is the costly part of placing a point. Each block
    // of points notes the lowest and highest cell it reaches.
    constexpr std::ptrdiff_t kOutside = -1;
    std::vector<std::ptrdiff_t> cellOf(points.size());
    constexpr std::size_t kBlock = 1 << 14;
    const std::size_t blocks = (points.size() + kBlock - 1) / kBlock;
    struct Reach {
        std::ptrdiff_t lowest = PTRDIFF_MAX, highest = -1;
        std::int64_t outside = 0;
    };
    std::vector<Reach> reach(blocks);
    parallel_for(blocks, [&](std::size_t block) {
        Reach& b = reach[block];
        const std::size_t end = std::min(points.size(), (block + 1) * kBlock);
        for (std::size_t i = block * kBlock; i < end; ++i) {
            const XYZPoint& p = points[i];
            const double c = RoundHalfEven((p.x - g.GridXStart) / spacing.XInt) + 1;
            const double r = RoundHalfEven((p.y - g.GridYStart) / spacing.YInt) + 1;
            if (c >= 1 && c <= g.ReadXLines && r >= 1 && r <= g.ReadYLines) {
                cellOf[i] = static_cast<std::ptrdiff_t>(r - 1) * g.ReadXLines +
                            static_cast<std::ptrdiff_t>(c - 1);
                b.lowest = std::min(b.lowest, cellOf[i]);
                b.highest = std::max(b.highest, cellOf[i]);
            } else {
                cellOf[i] = kOutside;
                ++b.outside;
            }
        }
    });

    // A later point in a cell replaces an earlier one, and a point (0, 0, 0) leaves its
    // cell empty, as if nothing had been placed there.
    auto place = [&](std::size_t block) {
        const std::size_t end = std::min(points.size(), (block + 1) * kBlock);
        for (std::size_t i = block * kBlock; i < end; ++i) {
            const std::ptrdiff_t at = cellOf[i];
            if (at == kOutside) continue;
            const XYZPoint& p = points[i];
            grid.cells[static_cast<std::size_t>(at)] =
                p.x == 0 && p.y == 0 && p.z == 0
                    ? emptyCell(static_cast<int>(at % g.ReadXLines) + 1,
                                static_cast<int>(at / g.ReadXLines) + 1)
                    : p;
        }
    };
    // When no two blocks reach the same cells (a list in scan order, say) the order of
    // the blocks does not matter and they are placed many at a time; otherwise one
    // after another in file order.
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> ranges;
    std::int64_t outside = 0;
    for (const Reach& b : reach) {
        outside += b.outside;
        if (b.highest >= 0) ranges.emplace_back(b.lowest, b.highest);
    }
    std::sort(ranges.begin(), ranges.end());
    bool apart = true;
    for (std::size_t k = 1; k < ranges.size(); ++k)
        apart = apart && ranges[k].first > ranges[k - 1].second;
    if (apart) {
        parallel_for(blocks, place);
    } else {
        for (std::size_t block = 0; block < blocks; ++block)
            place(block);
    }
    if (skipped) *skipped = outside;
    return grid;
}

CSVReadResult ReadCSVGrid(const std::string& path, bool originalModelFile, GridSizeRule rule,
                          Progress& progress, std::uint64_t availableBytes) {
    // The text alone must fit before it is read; its numbers and points are counted in
    // once it is (ReadPointList).
    std::error_code ec;
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path, ec));
    if (!ec && availableBytes > 0 && fileBytes > static_cast<double>(availableBytes))
        throw UserError(TooLargeMessage(path, fileBytes, fileBytes, availableBytes), kReadTitle);
    CSVReadResult r;
    r.PointList = ReadPointList(path, progress, availableBytes);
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
