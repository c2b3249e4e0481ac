#include "csvview/core/multitooth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "csvview/core/views.h"
#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "shared/files.h"
#include "shared/geometry.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/parallel.h"
#include "shared/stats.h"
#include "shared/textio.h"

namespace orv {

namespace {

constexpr const char* kMultiTitle = "Multi-tooth file";

// The count goes through the file in chunks of this size (and the line begun before).
constexpr std::size_t kCountChunkBytes = std::size_t{2} << 20;
// The count keeps each tooth's lines for at most this many teeth; a file of more teeth
// is counted on, to be split (no window reads more than 32767 teeth from one file).
constexpr std::int64_t kMaxCountedTeeth = 1'000'000;
// What the count keeps of each tooth: its end line and where its lines begin and end.
constexpr double kCountBytesPerTooth = 3 * sizeof(std::int64_t);

// Memory a count of a file of `size` bytes takes at most: its chunk, the line carried
// over, and the teeth's lines twice (as the pieces find them and as they are kept), for
// as many teeth as the file can hold (an end line takes at least 4 bytes).
double ToothCountBytes(double size) {
    const double chunk = std::min(size, static_cast<double>(kCountChunkBytes) +
                                            static_cast<double>(LineReader::kDefaultMaxLineLength));
    const double teeth = std::min(std::floor(size / 4), static_cast<double>(kMaxCountedTeeth));
    return chunk + 2 * kCountBytesPerTooth * teeth;
}

// A read of fewer teeth runs on the calling thread alone.
constexpr std::size_t kTeethForThreads = 16;

// Memory a read takes for each tooth: the store's tooth, its grid of at most 24 x 24
// cells, and what the read notes of it.
constexpr double kReadBytesPerTooth =
    static_cast<double>(sizeof(Tooth) + kToothCells * kToothCells * sizeof(XYZPoint) +
                        sizeof(MultiToothReadReport) + sizeof(std::exception_ptr) + 1);

// True when the text holds something besides blanks, commas and line ends.
bool HasContent(std::string_view text) {
    return text.find_first_not_of(" \t,\r\n") != std::string_view::npos;
}

std::string LineText(const std::string& path, std::int64_t line) {
    return "line " + std::to_string(line) + " of " + path;
}

// The fields of a parameter line: separated by commas, blanks or tabs; a field in
// double quotes is one field whatever it holds.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    auto sep = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && sep(line[i]))
            ++i;
        if (i >= line.size()) break;
        std::size_t j = i;
        if (line[i] == '"') {
            j = line.find('"', i + 1);
            j = j == std::string_view::npos ? line.size() : j + 1;
        } else {
            while (j < line.size() && !sep(line[j]))
                ++j;
        }
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// One tooth's lines: its block (parameter and point lines, no end line).
struct ToothText {
    std::int64_t firstLine = 0;  // number of the block's first line
    std::string_view text;       // the lines with their ends
};

void ParseTooth(const std::string& path, const ToothText& in, std::int64_t pointCount,
                GridSizeRule rule, Tooth& t, MultiToothReadReport& local) {
    std::string_view rest(in.text);
    // The next line of the block without its end (LF, CR LF or a lone CR); false when
    // the block has no further line.
    auto nextLine = [&rest](std::string_view& l) {
        if (rest.empty()) return false;
        std::size_t e = 0;
        while (e < rest.size() && rest[e] != '\n' && rest[e] != '\r')
            ++e;
        l = rest.substr(0, e);
        if (e < rest.size() && rest[e] == '\r') ++e;
        if (e < rest.size() && rest[e] == '\n') ++e;
        rest.remove_prefix(e);
        return true;
    };
    // Parameters: the leading field is passed over, then parameter 11, then 1 to 10. A
    // tooth without its two parameter lines is no tooth (a one-line file of another kind,
    // an end line right after another).
    std::string_view l1, l2;
    if (!nextLine(l1) || !nextLine(l2))
        throw UserError("The multi-tooth file " + path + ": the tooth beginning at line " +
                            std::to_string(in.firstLine) +
                            " lacks its two parameter lines; a tooth is two parameter lines, "
                            "its x, y, z point lines and an end line holding 666.",
                        kMultiTitle);
    {
        std::vector<std::string_view> f = Fields(l1);
        const std::vector<std::string_view> f2 = Fields(l2);
        f.insert(f.end(), f2.begin(), f2.end());
        if (f.size() < 12)
            throw UserError("The tooth beginning at " + LineText(path, in.firstLine) +
                                " holds fewer than 11 parameters on its two parameter lines.",
                            kMultiTitle);
        for (int k = 0; k < 11; ++k) {
            double v = 0;
            if (!ParseNumberField(f[static_cast<std::size_t>(k) + 1], v))
                throw UserError("Parameter \"" + std::string(f[static_cast<std::size_t>(k) + 1]) +
                                    "\" of the tooth beginning at " +
                                    LineText(path, in.firstLine) + " is not a number.",
                                kMultiTitle);
            t.params[k == 0 ? 11 : static_cast<std::size_t>(k)] = v;
        }
    }
    t.pointCount = std::max<std::int64_t>(pointCount, 0);
    if (pointCount <= 3) return;  // not gridded; its lines are passed over

    std::vector<XYZPoint> points;
    // A point line takes at least six bytes ("1,1,1" and its end): a count of line ends
    // alone reserves no more than the block can hold.
    points.reserve(static_cast<std::size_t>(
        std::min<std::int64_t>(pointCount, static_cast<std::int64_t>(in.text.size() / 6 + 1))));
    std::vector<double> nums;
    for (std::int64_t k = 0; k < pointCount; ++k) {
        std::string_view l;
        if (!nextLine(l))
            throw UserError("The tooth beginning at " + LineText(path, in.firstLine) +
                                " has fewer point lines than its end line says.",
                            kMultiTitle);
        if (!ParseNumberLine(l, nums) || nums.size() != 3)
            throw UserError(LineText(path, in.firstLine + 2 + k) +
                                " is not a point of three numbers x, y, z.",
                            kMultiTitle);
        points.push_back(XYZPoint{nums[0], nums[1], nums[2]});
    }
    const CSVBounds bounds = FindCSVBounds(points, true);
    const CSVSpacing spacing = ToothSpacing(points);
    if (!spacing.Found()) ++local.noSpacing;
    CSVGridGeometry geometry;
    std::int64_t skipped = 0;
    XYZMatrix grid = GridOneTooth(points, bounds, spacing, rule, geometry, skipped);
    if (grid.Empty()) {
        ++local.tooLarge;
        return;
    }
    local.skippedPoints += skipped;
    t.grid = std::move(grid);
    t.gridded = true;
    t.zMin = bounds.ZMin;
    t.zMax = bounds.ZMax;
    local.lastSpacing = spacing;
    local.lastGeometry = geometry;
    local.lastBounds = bounds;
}

}  // namespace

bool IsToothEndLine(std::string_view line) {
    return line.find("666") != std::string_view::npos;
}

namespace {

// The first line of text[begin, end) longer than `maxLine` characters: its number within
// the range (from 1), or 0 when there is none. Blocks without a line end are counted with
// a loop the compiler vectorises; only a range that has a long run is searched line by
// line.
std::int64_t FirstLongLine(const char* t, std::size_t begin, std::size_t end,
                           std::size_t maxLine) {
    constexpr std::size_t kBlock = 64;
    std::size_t run = 0;  // whole blocks in a row without a line end
    bool suspect = false;
    for (std::size_t i = begin; i + kBlock <= end && !suspect; i += kBlock) {
        unsigned char any = 0;
        for (std::size_t j = 0; j < kBlock; ++j)
            any |= static_cast<unsigned char>((t[i + j] == '\n') | (t[i + j] == '\r'));
        run = any ? 0 : run + 1;
        // A line of more than maxLine characters covers this many whole blocks.
        suspect = run * kBlock + 4 * kBlock >= maxLine;
    }
    if (!suspect) return 0;
    std::int64_t line = 1;
    std::size_t lineStart = begin;
    for (std::size_t i = begin; i < end; ++i) {
        if (t[i] != '\n' && t[i] != '\r') continue;
        if (i - lineStart > maxLine) return line;
        if (t[i] == '\r' && i + 1 < end && t[i + 1] == '\n') ++i;
        ++line;
        lineStart = i + 1;
    }
    return end - lineStart > maxLine ? line : 0;
}

// The lines of text[begin, end) (begin at a line start, end after a line end or at the
// end of the text): how many, and the end lines among them with their byte ranges.
// Line ends are counted with loops the compiler vectorises (LF, CR, and CR LF pairs
// counted once); the rare "666" is found the same way, and only around a hit are the
// line's bounds looked for.
struct PieceCount {
    std::int64_t lines = 0;
    std::vector<std::int64_t> endLine;  // line numbers within the piece, from 1
    std::vector<std::int64_t> endBegin, endAfter;  // the end line's first byte, and the
                                                   // first byte after its line end
};
std::int64_t LineEndsIn(const char* p, std::size_t n, bool crBefore) {
    // A CR LF pair is one line end: count every CR, and every LF not right after a CR.
    if (n == 0) return 0;
    std::int64_t ends = (p[0] == '\r') + (p[0] == '\n' && !crBefore);
    // Blocks of a fixed length with a byte-sized count: the form the compiler
    // vectorises even at the optimisation level that leaves loops with a remainder
    // scalar (the time of the whole count pass is here).
    constexpr std::size_t kBlock = 64;
    std::size_t i = 1;
    for (; i + kBlock <= n; i += kBlock) {
        // b[j] is p[i + j] and prev[j] the byte before it (i >= 1, so prev never
        // points before p).
        const char* b = p + i;
        const char* prev = p + (i - 1);
        unsigned char block = 0;
        for (std::size_t j = 0; j < kBlock; ++j) {
            const unsigned char cr = b[j] == '\r', lf = b[j] == '\n', afterCr = prev[j] == '\r';
            block += cr + (lf & !afterCr);
        }
        ends += block;
    }
    for (; i < n; ++i)
        ends += (p[i] == '\r') + (p[i] == '\n' && p[i - 1] != '\r');
    return ends;
}
bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}
// Where the first "666" at or after `from` begins, or `end`. Blocks are passed over
// with a loop the compiler vectorises (as above); digits 6 are common in point lines,
// so a search stopping at every 6 would take several times longer.
std::size_t FindEndMark(const char* t, std::size_t from, std::size_t end) {
    constexpr std::size_t kBlock = 64;
    std::size_t i = from;
    for (; i + kBlock + 2 <= end; i += kBlock) {
        const char* b = t + i;
        unsigned char any = 0;
        for (std::size_t j = 0; j < kBlock; ++j) {
            const unsigned char six0 = b[j] == '6', six1 = b[j + 1] == '6', six2 = b[j + 2] == '6';
            any |= six0 & six1 & six2;
        }
        if (any) break;
    }
    for (; i + 3 <= end; ++i)
        if (t[i] == '6' && t[i + 1] == '6' && t[i + 2] == '6') return i;
    return end;
}
PieceCount CountPiece(std::string_view text, std::size_t begin, std::size_t end) {
    PieceCount c;
    const char* t = text.data();
    std::size_t at = begin;  // line ends before `at` are counted
    std::size_t search = begin;
    while (search < end) {
        const std::size_t h = FindEndMark(t, search, end);
        if (h == end) break;
        std::size_t lineBegin = h;
        while (lineBegin > begin && !IsLineEnd(t[lineBegin - 1]))
            --lineBegin;
        std::size_t lineEnd = h;
        while (lineEnd < end && !IsLineEnd(t[lineEnd]))
            ++lineEnd;
        std::size_t after = lineEnd;
        if (after < end && t[after] == '\r') ++after;
        if (after < end && t[after] == '\n' && t[after - 1] != '\n') ++after;
        c.lines += LineEndsIn(t + at, lineBegin - at, at > begin && t[at - 1] == '\r');
        c.endLine.push_back(c.lines + 1);
        c.endBegin.push_back(static_cast<std::int64_t>(lineBegin));
        c.endAfter.push_back(static_cast<std::int64_t>(after));
        at = lineBegin;
        search = after > h + 3 ? after : h + 3;
        if (after <= lineEnd) break;  // the last line, without an end
    }
    c.lines += LineEndsIn(t + at, end - at, at > begin && t[at - 1] == '\r');
    if (end > begin && !IsLineEnd(t[end - 1])) ++c.lines;  // a last line without an end
    return c;
}

}  // namespace

ToothFileCount CountToothFile(const std::string& path, Progress& progress) {
    return CountToothFile(path, progress, AvailableMemoryBytes());
}

namespace {

// Memory that runs out all the same, after a read's check let it through, is told naming
// the file and what the step needs (`need`, bytes), and nothing is kept of the read.
[[noreturn]] void MultiToothMemoryRanOut(const std::string& path, double need) {
    throw NotEnoughMemory(path, need, "Close other programs or split the file; nothing was read.",
                          kMultiTitle);
}

ToothFileCount CountToothFileWithin(const std::string& path, Progress& progress,
                                    std::uint64_t availableBytes);
void ReadMultiToothFileWithin(const std::string& path, const ToothFileCount& count,
                              GridSizeRule rule, MultiToothStore& store,
                              MultiToothReadReport& report, Progress& progress);

}  // namespace

ToothFileCount CountToothFile(const std::string& path, Progress& progress,
                              std::uint64_t availableBytes) {
    try {
        return CountToothFileWithin(path, progress, availableBytes);
    } catch (const std::bad_alloc&) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        MultiToothMemoryRanOut(path, ToothCountBytes(ec ? 0.0 : static_cast<double>(size)));
    }
}

void ReadMultiToothFile(const std::string& path, const ToothFileCount& count, GridSizeRule rule,
                        MultiToothStore& store, MultiToothReadReport& report, Progress& progress) {
    try {
        ReadMultiToothFileWithin(path, count, rule, store, report, progress);
    } catch (const std::bad_alloc&) {
        store = MultiToothStore{};
        report = MultiToothReadReport{};
        MultiToothMemoryRanOut(path, kReadBytesPerTooth * static_cast<double>(count.NoTeeth()));
    }
}

namespace {

ToothFileCount CountToothFileWithin(const std::string& path, Progress& progress,
                                    std::uint64_t availableBytes) {
    RequireRegularFile(path, "multi-tooth file");
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Read straight into the chunk: a buffer of the stream's own would only be a copy.
    std::ifstream in;
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(path, std::ios::binary);
    if (ec || !in) throw TextFileError("Cannot read the multi-tooth file \"" + path + "\".");
    const double need = ToothCountBytes(static_cast<double>(size));
    if (availableBytes > 0 && need > static_cast<double>(availableBytes)) {
        throw UserError("The multi-tooth file " + path + " holds " +
                            Megabytes(static_cast<double>(size)) + "; counting its teeth takes about " +
                            Megabytes(need) + " and only " +
                            Megabytes(static_cast<double>(availableBytes)) +
                            " of memory is free. Close other programs or split the file; nothing "
                            "was read.",
                        kMultiTitle);
    }
    const auto total = static_cast<std::int64_t>(std::max<std::uintmax_t>(size, 1));
    progress.Step(0, total);

    // The file goes through in chunks of whole lines; each chunk is cut into pieces of
    // about 256 KB, each ending just after a line feed (so that a CR LF pair is never cut),
    // counted side by side and joined in order. Only the chunk and the teeth's lines are
    // held, whatever the file's size.
    ToothFileCount c;
    std::string buffer;
    std::size_t held = 0;       // a line begun in the chunk before
    std::int64_t base = 0;      // the file offset of buffer[0]
    std::int64_t nextBlock = 0;  // where the tooth after the last end line begins
    bool lastIsEnd = false;
    bool content = false;  // something besides blanks and line ends after the last end line
    // Lines are bounded as everywhere else: a file of one endless line is no tooth file.
    auto tooLong = [&](std::int64_t line) {
        return UserError("The multi-tooth file " + path + ": line " + std::to_string(line) +
                             " is longer than " + std::to_string(LineReader::kDefaultMaxLineLength) +
                             " characters; this is not a multi-tooth file.",
                         kMultiTitle);
    };
    for (bool last = false; !last;) {
        // Room for what is left of the file as it was measured and a byte to see its end
        // (a small file takes no more than itself), a chunk at most; 4 KB at a time for
        // what was added to it since.
        const auto consumed = static_cast<std::uintmax_t>(base) + held;
        const auto want = static_cast<std::size_t>(
            size > consumed ? std::min<std::uintmax_t>(size - consumed + 1, kCountChunkBytes)
                            : 4096);
        buffer.resize(held + want);
        in.read(buffer.data() + held, static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) throw TextFileError("Cannot read the multi-tooth file \"" + path + "\".");
        last = got < want;
        const std::size_t n = held + got;
        RequireNoNulBytes(std::string_view(buffer.data() + held, got), path, "multi-tooth file");
        // The chunk ends after its last line end; the line after it goes to the next.
        std::size_t cut = n;
        if (!last) {
            const std::string_view b(buffer.data(), n);
            const std::size_t lf = b.rfind('\n');
            const std::size_t cr = n > 1 ? b.rfind('\r', n - 2) : std::string_view::npos;
            cut = lf != std::string_view::npos && (cr == std::string_view::npos || lf > cr) ? lf + 1
                  : cr != std::string_view::npos                                           ? cr + 1
                                                                                           : 0;
        }
        if (cut == 0 && !last) {  // no line end yet: the line goes on in what follows
            if (n > LineReader::kDefaultMaxLineLength) throw tooLong(c.lines + 1);
            held = n;
            continue;
        }
        const std::string_view text(buffer.data(), cut);
        std::vector<std::size_t> cuts{0};
        constexpr std::size_t kPiece = std::size_t{256} << 10;
        while (cuts.back() < text.size()) {
            std::size_t next = std::min(text.size(), cuts.back() + kPiece);
            while (next < text.size() && text[next - 1] != '\n')
                ++next;
            cuts.push_back(next);
        }
        std::vector<PieceCount> pieces(cuts.size() - 1);
        std::vector<std::int64_t> longLine(pieces.size(), 0);
        parallel_for(pieces.size(), [&](std::size_t k) {
            pieces[k] = CountPiece(text, cuts[k], cuts[k + 1]);
            longLine[k] = FirstLongLine(text.data(), cuts[k], cuts[k + 1],
                                        LineReader::kDefaultMaxLineLength);
        });
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (longLine[k] != 0) throw tooLong(c.lines + longLine[k]);
            const PieceCount& p = pieces[k];
            for (std::size_t e = 0; e < p.endLine.size(); ++e) {
                if (c.teeth < kMaxCountedTeeth) {
                    c.endLine.push_back(c.lines + p.endLine[e]);
                    c.blockBegin.push_back(nextBlock);
                    c.blockEnd.push_back(base + p.endBegin[e]);
                }
                ++c.teeth;
                nextBlock = base + p.endAfter[e];
                content = false;
            }
            lastIsEnd = !p.endLine.empty() && p.endLine.back() == p.lines;
            c.lines += p.lines;
        }
        content = content ||
                  HasContent(text.substr(static_cast<std::size_t>(std::max<std::int64_t>(nextBlock - base, 0))));
        std::memmove(buffer.data(), buffer.data() + cut, n - cut);
        held = n - cut;
        base += static_cast<std::int64_t>(cut);
        progress.Step(std::min<std::int64_t>(base, total), total);
    }
    c.bytes = base;
    // After the last end line, a last tooth without one; blank lines alone are none.
    if (!lastIsEnd && content) {
        if (c.teeth < kMaxCountedTeeth) {
            c.endLine.push_back(c.lines + 1);
            c.blockBegin.push_back(nextBlock);
            c.blockEnd.push_back(c.bytes);
        }
        ++c.teeth;
    }
    progress.Step(total, total);
    return c;
}

}  // namespace

CSVSpacing ToothSpacing(const std::vector<XYZPoint>& points) {
    CSVSpacing s;
    double down = kNoSpacing;
    // A step equal to the last one weighed cannot change what it found: only new steps
    // are weighed (the rounding is the costly part).
    double lastDx = std::nan(""), lastDy = std::nan("");
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double dx = points[i].x - points[i - 1].x;
        if (dx != lastDx) {
            const double dx6 = RoundHalfEven(dx, 6);
            if (dx6 > 0 && dx6 < s.XInt) s.XInt = RoundHalfEven(dx, 10);
            if (dx6 < 0 && -dx6 < down) down = RoundHalfEven(-dx, 10);
            lastDx = dx;
        }
        if (dx == 0) {
            const double dy = points[i].y - points[i - 1].y;
            if (dy == lastDy) continue;
            const double dy6 = RoundHalfEven(dy, 6);
            if (dy6 > 0 && dy6 < s.YInt) s.YInt = RoundHalfEven(dy, 10);
            lastDy = dy;
        }
    }
    if (s.XInt == kNoSpacing) s.XInt = down;
    return s;
}

XYZMatrix GridOneTooth(const std::vector<XYZPoint>& points, const CSVBounds& bounds,
                       const CSVSpacing& spacing, GridSizeRule rule, CSVGridGeometry& g,
                       std::int64_t& skipped) {
    const CSVGridExtent extent = GridExtent(bounds, spacing, rule);
    g.GridXStart = extent.Geometry.GridXStart;
    g.GridXEnd = extent.Geometry.GridXEnd;
    g.GridYStart = extent.Geometry.GridYStart;
    g.GridYEnd = extent.Geometry.GridYEnd;
    const double nx = extent.Columns;
    const double ny = extent.Rows;
    if (!(nx >= 1 && nx <= kToothCells && ny >= 1 && ny <= kToothCells)) return XYZMatrix();
    g.ReadXLines = static_cast<int>(nx);
    g.ReadYLines = static_cast<int>(ny);
    XYZMatrix grid(g.ReadXLines, g.ReadYLines);
    skipped = 0;
    for (const XYZPoint& p : points) {
        const double c = 1 + std::floor((p.x - g.GridXStart) / spacing.XInt);
        const double r = 1 + std::floor((p.y - g.GridYStart) / spacing.YInt);
        if (!(c >= 1 && c <= nx && r >= 1 && r <= ny)) {
            ++skipped;
            continue;
        }
        grid(static_cast<int>(c), static_cast<int>(r)) = p;
    }
    for (int r = 1; r <= g.ReadYLines; ++r)
        for (int c = 1; c <= g.ReadXLines; ++c) {
            XYZPoint& cell = grid(c, r);
            if (cell.x == 0 && cell.y == 0 && cell.z == 0)
                cell = XYZPoint{g.GridXStart + (c - 1) * spacing.XInt,
                                g.GridYStart + (r - 1) * spacing.YInt, kEmptyZ};
        }
    return grid;
}

namespace {

// The bytes [begin, end) of the file, read through `in` (opened at its first use,
// without a buffer of its own: each read goes straight into `text`) into `text`. Throws
// UserError when they are no longer there.
std::string_view ToothLines(const std::string& path, std::int64_t begin, std::int64_t end,
                            std::ifstream& in, std::string& text) {
    if (!in.is_open()) {
        in.rdbuf()->pubsetbuf(nullptr, 0);
        in.open(path, std::ios::binary);
    }
    text.resize(static_cast<std::size_t>(end - begin));
    in.clear();
    in.seekg(static_cast<std::streamoff>(begin));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (!in || static_cast<std::size_t>(in.gcount()) != text.size())
        throw UserError("The multi-tooth file " + path +
                            " changed after its teeth were counted; read it again.",
                        kMultiTitle);
    return text;
}

}  // namespace

namespace {

void ReadMultiToothFileWithin(const std::string& path, const ToothFileCount& count,
                              GridSizeRule rule, MultiToothStore& store,
                              MultiToothReadReport& report, Progress& progress) {
    if (rule == GridSizeRule::Unset) rule = GridSizeRule::Minimum;
    store = MultiToothStore{};
    report = MultiToothReadReport{};
    const std::int64_t noTeeth = count.NoTeeth();
    if (noTeeth == 0)
        throw UserError("The multi-tooth file " + path +
                            " holds no tooth (no parameter lines, points or end lines); "
                            "nothing was read.",
                        kMultiTitle);
    if (noTeeth > static_cast<std::int64_t>(count.endLine.size()))
        throw UserError("The multi-tooth file " + path + " holds " + std::to_string(noTeeth) +
                            " teeth, more than the " + std::to_string(kMaxCountedTeeth) +
                            " one file may hold. Split the file; nothing was read.",
                        kMultiTitle);
    {
        // Every tooth's grid is kept: refused before the store is made when they cannot fit.
        const std::uint64_t available = AvailableMemoryBytes();
        const double need = kReadBytesPerTooth * static_cast<double>(noTeeth);
        if (available > 0 && need > static_cast<double>(available))
            throw UserError("The multi-tooth file " + path + " holds " +
                                std::to_string(noTeeth) + " teeth; their grids take up to " +
                                Megabytes(need) + " and only " +
                                Megabytes(static_cast<double>(available)) +
                                " of memory is free. Split the file; nothing was read.",
                            kMultiTitle);
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || static_cast<std::int64_t>(size) != count.bytes)
        throw UserError("The multi-tooth file " + path +
                            " changed after its teeth were counted; read it again.",
                        kMultiTitle);
    const std::size_t n = static_cast<std::size_t>(noTeeth);

    // Teeth are parsed and gridded side by side (a few teeth on the calling thread alone:
    // starting threads would take longer), each into its own place in the store;
    // each thread reads the lines of its teeth, one tooth at a time, through a stream of
    // its own.
    // The calling thread shows the progress between its teeth and takes the stop; the
    // other threads then pass over the teeth they have left. A faulty tooth is kept with
    // its message and the others go on.
    store.teeth.resize(n);
    std::vector<MultiToothReadReport> local(n);
    std::vector<char> done(n, 0);
    std::vector<std::exception_ptr> fault(n);
    std::atomic<bool> stop{false};
    std::size_t doneByCaller = 0;
    unsigned threads = 1;
    std::vector<std::ifstream> streams;
    std::vector<std::string> texts;
    progress.Step(0, noTeeth);
    parallel_for(
        n,
        [&](unsigned used) {
            threads = used;
            streams.resize(used);
            texts.resize(used);
        },
        [&](std::size_t t, unsigned thread) {
            if (stop.load(std::memory_order_relaxed)) return;
            const std::int64_t prevEnd = t == 0 ? 0 : count.endLine[t - 1];
            ToothText tt;
            tt.firstLine = prevEnd + 1;
            try {
                tt.text = ToothLines(path, count.blockBegin[t], count.blockEnd[t],
                                     streams[thread], texts[thread]);
                ParseTooth(path, tt, count.endLine[t] - prevEnd - 3, rule, store.teeth[t],
                           local[t]);
                done[t] = 1;
            } catch (...) {
                fault[t] = std::current_exception();
                done[t] = 1;
            }
            if (thread != 0 || ++doneByCaller % 64 != 0) return;
            progress.Report(std::min<std::int64_t>(
                                static_cast<std::int64_t>(doneByCaller * threads), noTeeth),
                            noTeeth);
            if (progress.Cancelled()) stop = true;
        },
        [](unsigned) {}, kTeethForThreads);

    // The teeth read without a gap from the first; all of them unless stopped.
    std::size_t read = 0;
    while (read < n && done[read])
        ++read;
    // A file whose every tooth is bad is no multi-tooth file: refused, nothing read.
    if (read == n && std::all_of(fault.begin(), fault.end(), [](const auto& f) { return f; })) {
        store = MultiToothStore{};
        try {
            std::rethrow_exception(fault[0]);
        } catch (const UserError& e) {
            throw UserError(std::string(e.what()) + " No tooth of the file could be read; "
                                                    "nothing was read.",
                            e.title());
        }
    }
    store.teeth.resize(read);
    for (std::size_t t = 0; t < read; ++t) {
        if (fault[t]) {
            Tooth& bad = store.teeth[t];
            try {
                std::rethrow_exception(fault[t]);
            } catch (const std::exception& e) {
                bad = Tooth{};
                bad.notRead = e.what();
            }
            report.aside.push_back({"tooth " + std::to_string(t + 1), bad.notRead});
            continue;
        }
        const MultiToothReadReport& l = local[t];
        report.noSpacing += l.noSpacing;
        report.tooLarge += l.tooLarge;
        report.skippedPoints += l.skippedPoints;
        if (l.skippedPoints > 0)
            report.skippedByTooth.push_back({static_cast<std::int64_t>(t) + 1, l.skippedPoints});
        if (store.teeth[t].gridded) {
            report.lastSpacing = l.lastSpacing;
            report.lastGeometry = l.lastGeometry;
            report.lastBounds = l.lastBounds;
            store.AllTeethZMin = std::min(store.AllTeethZMin, store.teeth[t].zMin);
            store.AllTeethZMax = std::max(store.AllTeethZMax, store.teeth[t].zMax);
        }
    }
    if (read < n) throw OperationCancelled();
    progress.Step(noTeeth, noTeeth);
}

}  // namespace

int SplitToothFile(const std::string& path, const std::string& dir, const std::string& base,
                   std::int64_t maxTeeth, RunFeedback& feedback) {
    Progress& progress = feedback;
    if (maxTeeth < 1)
        throw UserError("The most teeth per file must be at least 1.", kMultiTitle);
    LineReader in(path, "multi-tooth file");
    // Each piece is written through a temporary renamed into place when it is complete:
    // a split that stops (an error, Esc) leaves no half-written piece under a final name.
    std::ofstream out;
    std::unique_ptr<AtomicFile> target;
    int piece = 0;
    std::int64_t teeth = 1;
    std::string current;
    auto open = [&]() {
        ++piece;
        teeth = 1;
        current = dir + base + "-" + std::to_string(piece) + ".csv";
        target = std::make_unique<AtomicFile>(current);
        out.open(target->TempPath(), std::ios::binary | std::ios::trunc);
        if (!out) throw UserError("Cannot create the split file " + current + ".", kMultiTitle);
    };
    auto close = [&]() {
        out.flush();
        if (!out) throw UserError("Cannot write the split file " + current + ".", kMultiTitle);
        out.close();
        try {
            target->Commit();
        } catch (const UserError&) {
            throw;  // what stands under the name, or no room: it says what to do
        } catch (const std::exception&) {
            throw UserError("Cannot write the split file " + current + ".", kMultiTitle);
        }
        target.reset();
        feedback.Wrote(current);
    };
    std::string_view line;
    while (in.Next(line)) {
        if (!out.is_open()) open();
        if (IsToothEndLine(line)) {
            if (teeth >= maxTeeth) {
                close();  // the next line opens the next piece
                continue;
            }
            ++teeth;
        }
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.write("\r\n", 2);
        if ((in.LineNumber() & 0xFFFF) == 0) progress.Step(0, 1);
    }
    if (out.is_open()) close();
    return piece;
}

bool LooksLikeMultiToothFile(const std::string& path) {
    try {
        LineReader in(path, "multi-tooth file");
        std::string_view line;
        if (!in.Next(line)) return false;
        const std::vector<std::string_view> first = Fields(line);
        double v = 0;
        if (first.size() != 2 || !ParseNumberField(first[1], v)) return false;
        if (!in.Next(line)) return false;
        std::vector<double> second;
        return ParseNumberLine(line, second) && second.size() == 10;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ToothNoGridReason(const Tooth& t) {
    if (t.gridded) return {};
    if (!t.notRead.empty()) return "its lines could not be read: " + t.notRead;
    if (t.pointCount <= 3)
        return "it has " + std::to_string(t.pointCount) +
               (t.pointCount == 1 ? " point" : " points") + "; a tooth is gridded from 4 points on";
    return "its points need more than " + std::to_string(kToothCells) + " x " +
           std::to_string(kToothCells) + " cells";
}

int SliderTickFrequency(std::int64_t noTeeth) {
    if (noTeeth < 1) return 0;
    const double e = RoundHalfEven(Log10(static_cast<double>(noTeeth))) - 1;
    return static_cast<int>(CLngHalfEven(std::pow(10.0, e)));
}

BrowseRange BrowseRangeOf(double first, double last, std::int64_t noTeeth) {
    BrowseRange r;
    const double lastWhole = RoundHalfEven(last);
    if (lastWhole < 1 || first < 1 || first > lastWhole || first > static_cast<double>(noTeeth) ||
        lastWhole > static_cast<double>(noTeeth))
        return r;
    const double start = RoundHalfEven(first);
    if (start < first) return r;  // the start was rounded down: nothing shown
    r.first = static_cast<std::int64_t>(start);
    r.last = static_cast<std::int64_t>(lastWhole);
    r.ok = r.first <= r.last;
    return r;
}

// ---- tooth counts and samples ----

std::vector<std::string> DataSetFileNames() {
    std::vector<std::string> names;
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 4; ++j) {
            if (k == 3 && j == 3) continue;
            if (k == 1 && j == 1)
                names.push_back("dentsim113.dat");
            else
                names.push_back("dentsim" + std::to_string(k) + std::to_string(j) + ".dat");
        }
    return names;
}

namespace {

// Runs `body`, giving what it throws without a title of its own this tool's title.
template <class Body>
void UnderMultiTitle(Body&& body) {
    try {
        body();
    } catch (const UserError& e) {
        if (!e.title().empty()) throw;
        throw UserError(e.what(), kMultiTitle);
    }
}

void AppendLines(const std::string& path, const std::string& text) {
    UnderMultiTitle([&] { FileAppend(path, "tooth count list").Add(text); });
}

// A file that takes a sample's part at its end: the temporary holding the part (the
// file itself where the name is a device, written as the part was made).
struct AppendTarget {
    std::string temp, path;
};

// Adds the whole of each temporary to the end of its file, all of them or none: every
// file is looked at and opened before anything is added (what may not be added to is
// refused by name, nothing waits), and when one cannot take its part, the files before it
// are cut back to their length before, so an earlier sample stays intact.
void AppendWhole(const std::vector<AppendTarget>& targets, const std::string& dir) {
    UnderMultiTitle([&] {
        std::vector<std::unique_ptr<FileAppend>> files;
        for (const AppendTarget& t : targets)
            files.push_back(std::make_unique<FileAppend>(t.path, "sample file"));
        for (std::size_t k = 0; k < targets.size(); ++k) {
            if (targets[k].temp == targets[k].path) continue;  // a device, written already
            try {
                files[k]->AddFile(targets[k].temp);
            } catch (const UserError& e) {
                for (std::size_t j = 0; j < k; ++j)
                    files[j]->Undo();
                throw UserError(std::string(e.what()) + " The sample files in " + dir +
                                " are as they were before.");
            }
        }
    });
}

}  // namespace

ToothFileCount CountTeethToList(const std::string& dir, const std::string& name,
                                Progress& progress) {
    const ToothFileCount c = CountToothFile(DirWithSep(dir) + name, progress);
    std::ostringstream line;
    WriteForm w(line);
    w.Text(name).Num(static_cast<double>(c.lines)).Num(static_cast<double>(c.NoTeeth())).EndLine();
    AppendLines(DirWithSep(dir) + "ToothCount.csv", line.str());
    return c;
}

ToothCounts CountTeethToList(const std::string& dir, const std::vector<std::string>& names,
                             RunFeedback& feedback,
                             const std::function<void(const std::string&)>& onFile) {
    // A list that cannot be added to is said once, before any file is counted.
    UnderMultiTitle([&] { RefuseUnwritable(DirWithSep(dir) + "ToothCount.csv", false); });
    ToothCounts r;
    r.aside = EachSettingAside(
        static_cast<int>(names.size()), [&](int i) { return DirWithSep(dir) + names[i - 1]; },
        [&](int i) {
            const std::string& name = names[static_cast<std::size_t>(i - 1)];
            if (onFile) onFile(name);
            r.lastTeeth = CountTeethToList(dir, name, feedback).NoTeeth();
            ++r.counted;
            feedback.Wrote(DirWithSep(dir) + "ToothCount.csv");
        });
    return r;
}

std::vector<ToothCountRecord> ReadToothCountList(const std::string& path) {
    std::vector<ToothCountRecord> out;
    LineReader in(path, "tooth count list");
    std::string_view line;
    while (in.Next(line)) {
        const std::vector<std::string_view> f = Fields(line);
        if (f.empty()) continue;
        ToothCountRecord r;
        std::string_view name = f[0];
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        r.name = std::string(name);
        double lines = 0, teeth = 0;
        // The counts become whole numbers only once they are known to be ones in range.
        auto count = [](double v) { return v >= 0 && v == std::floor(v) && v < 9e18; };
        if (f.size() < 3 || !ParseNumberField(f[1], lines) || !ParseNumberField(f[2], teeth) ||
            !count(lines) || !count(teeth))
            throw UserError(LineText(path, static_cast<std::int64_t>(in.LineNumber())) +
                                " is not a record \"name\", lines, teeth.",
                            kMultiTitle);
        r.lines = static_cast<std::int64_t>(lines);
        r.teeth = static_cast<std::int64_t>(teeth);
        out.push_back(std::move(r));
    }
    return out;
}

SampleResult ExtractToothSample(const std::string& dirIn, double sampleSize, Progress& progress,
                                std::optional<WarmUpClock> clock) {
    const std::string dir = DirWithSep(dirIn);
    if (!(sampleSize >= 1 && sampleSize == std::floor(sampleSize) && sampleSize < 1e15))
        throw UserError("The sample size must be a whole number of at least 1.", kMultiTitle);
    const std::vector<ToothCountRecord> list =
        ReadToothCountList(dir + "dentsim_e1000_ToothCount.csv");
    double total = 0;
    for (const ToothCountRecord& r : list)
        total += static_cast<double>(r.teeth);
    if (sampleSize > total)
        throw UserError("The sample of " + FormatGeneral(sampleSize) + " teeth is larger than the " +
                            FormatGeneral(total) + " teeth the count list holds.",
                        kMultiTitle);
    std::vector<std::int64_t> take(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        take[k] = CLngHalfEven(sampleSize * static_cast<double>(list[k].teeth) / total);
        if (take[k] > list[k].teeth)
            throw UserError("The share of " + list[k].name + " (" + std::to_string(take[k]) +
                                " teeth) is larger than its " + std::to_string(list[k].teeth) +
                                " teeth.",
                            kMultiTitle);
    }
    // Every file that gives teeth must be there before anything is written.
    for (std::size_t k = 0; k < list.size(); ++k)
        if (take[k] > 0 && !IsPlainFile(dir + list[k].name))
            throw UserError("The multi-tooth file " + dir + list[k].name + " named in " + dir +
                                "dentsim_e1000_ToothCount.csv does not exist; no sample was "
                                "written.",
                            kMultiTitle);
    const std::string n = FormatGeneral(sampleSize);
    SampleResult res;
    res.sampleFile = dir + "dentsim_e" + n + ".csv";
    res.positionFile = dir + "dentsim_e" + n + "_pos.csv";
    res.appended = std::filesystem::exists(res.sampleFile);
    // What may not be added to is said before the teeth are read.
    UnderMultiTitle([&] {
        RefuseUnwritable(res.sampleFile, false);
        RefuseUnwritable(res.positionFile, false);
    });
    // The sample goes whole into temporaries first, and is added to the two files only
    // once every chosen tooth was found: a failed run leaves the folder as it was, and a
    // second run adds its sample after the earlier one.
    AtomicFile sampleFile(res.sampleFile), positionFile(res.positionFile);
    std::ofstream sampleOut(sampleFile.TempPath(), std::ios::binary | std::ios::trunc);
    std::ofstream positionOut(positionFile.TempPath(), std::ios::binary | std::ios::trunc);
    if (!sampleOut || !positionOut)
        throw UserError("Cannot create the sample files in " + dir + ".", kMultiTitle);
    for (std::size_t k = 0; k < list.size(); ++k) {
        progress.Step(static_cast<std::int64_t>(k), static_cast<std::int64_t>(list.size()));
        if (take[k] == 0) continue;
        const std::int64_t t = list[k].teeth;
        std::vector<double> chosen;
        for (std::int64_t d = 0; d < take[k]; ++d) {
            if (clock)
                WarmUpRandom(clock->dayOfMonth, clock->minute, clock->second);
            else
                WarmUpRandom();
            double v = 0;
            do {
                v = 1 + std::floor(static_cast<double>(t) * Rnd());
            } while (std::find(chosen.begin(), chosen.end(), v) != chosen.end());
            chosen.push_back(v);
        }
        std::sort(chosen.begin(), chosen.end());
        std::string sample, positions;
        auto position = [&](std::int64_t rank, std::int64_t lineNo, std::int64_t tooth) {
            std::ostringstream o;
            WriteForm w(o);
            w.Text(list[k].name).Num(static_cast<double>(rank)).Num(static_cast<double>(lineNo));
            w.Num(static_cast<double>(tooth)).EndLine();
            positions += o.str();
        };
        const std::string source = dir + list[k].name;
        LineReader in(source, "multi-tooth file");
        std::int64_t lineNo = 0, tooth = 1;
        std::size_t rank = 0;  // index of the next chosen number
        bool copying = chosen.front() == 1;
        if (copying) position(1, 1, 1);
        std::string_view line;
        bool lastEnded = true;  // no line yet, or the last line read was an end line
        while (in.Next(line)) {
            ++lineNo;
            if (copying) {
                sample.append(line.data(), line.size());
                sample += "\r\n";
            }
            lastEnded = IsToothEndLine(line);
            if (!lastEnded) continue;
            ++tooth;
            if (copying) ++rank;
            if (static_cast<double>(tooth) > chosen.back()) break;
            copying = rank < chosen.size() && static_cast<double>(tooth) == chosen[rank];
            if (copying) position(static_cast<std::int64_t>(rank) + 1, lineNo + 1, tooth);
        }
        // A last tooth without an end line ends with the file.
        if (copying && !lastEnded) ++rank;
        if (rank < chosen.size())
            throw UserError("The multi-tooth file " + source + " holds fewer teeth than the " +
                                std::to_string(t) + " its count list gives; count it again. " +
                                "No sample was written.",
                            kMultiTitle);
        sampleOut << sample;
        positionOut << positions;
        if (!sampleOut || !positionOut)
            throw UserError("Cannot write the sample files in " + dir + ".", kMultiTitle);
        res.teeth += static_cast<std::int64_t>(rank);
    }
    sampleOut.close();
    positionOut.close();
    if (!sampleOut || !positionOut)
        throw UserError("Cannot write the sample files in " + dir + ".", kMultiTitle);
    AppendWhole(
        {{sampleFile.TempPath(), res.sampleFile}, {positionFile.TempPath(), res.positionFile}},
        dir);
    return res;
}

// ---- exports of single teeth ----

SampleResult ExtractToothSample(const std::string& dir, double sampleSize, RunFeedback& feedback) {
    const SampleResult r = ExtractToothSample(dir, sampleSize, static_cast<Progress&>(feedback));
    feedback.Wrote({r.sampleFile, r.positionFile});
    return r;
}

std::string ToothFileName(const Tooth& t) {
    const auto& p = t.params;
    auto code = [](double v, std::size_t padAt) {
        std::string s = TrimmedForm(v);
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        if (padAt != 0 && s.size() == padAt) s += "0";
        return s;
    };
    const std::string codes[11] = {
        code(std::floor(p[1] * 100000), 0), code(std::floor(p[2] * 100000), 0),
        code(p[3] * 10, 0),                 code(p[4] / 10, 2),
        code(p[5] * 100, 2),                code(p[6] * 100, 2),
        code(p[7] * 1000, 0),               code(p[8] * 1000, 0),
        code(p[9] * 1000, 0),               code(p[10] * 1000, 0),
        code(p[11] / 1000, 1),
    };
    std::string name = "P";
    for (int k = 0; k < 11; ++k)
        name += (k ? "_" : "") + codes[k];
    return name;
}

void WriteToothCSV(const std::string& path, const Tooth& t) {
    std::ostringstream o;
    WriteForm w(o);
    for (int r = 1; r <= t.YLines(); ++r)
        for (int c = 1; c <= t.XLines(); ++c) {
            const XYZPoint& p = t.grid(c, r);
            w.Num(p.x).Num(p.y).Num(p.z).EndLine();
        }
    WriteWholeFile(path, o.str(), "tooth point list");
}

std::vector<std::uint8_t> ToothGreyLevels(const Tooth& t) {
    const int w = t.XLines(), h = t.YLines();
    std::vector<std::uint8_t> g(static_cast<std::size_t>(w) * h, 0);
    const double range = t.zMax - t.zMin;
    for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c) {
            const double z = t.grid(c, h + 1 - r).z;
            if (z == kEmptyZ || range == 0) continue;
            const double level = RoundHalfEven(255 * (z - t.zMin) / range);
            g[static_cast<std::size_t>(r - 1) * w + (c - 1)] =
                static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
        }
    return g;
}

std::string ToothVrmlText(const Tooth& t, const std::string& path) {
    auto pos = [](double v) { return StrForm(RoundHalfEven(v, 3)); };
    std::ostringstream o;
    o << VrmlSceneHead({.comment = "# VRML of " + path,
                        .position = pos((t.XLines() - 1) / 2.0) + " " + pos(2.5 * t.zMax) + " " +
                                    pos((t.YLines() - 1) / 2.0),
                        .orientation = "0 0.707 0.707 3.141",
                        .scale = "1",
                        .xDimension = t.XLines(),
                        .zDimension = t.YLines(),
                        .xSpacing = "1",
                        .zSpacing = "1"});
    for (int j = 1; j <= t.YLines(); ++j) {
        for (int k = 1; k <= t.XLines(); ++k) {
            const double z = t.grid(t.XLines() - k + 1, j).z;
            o << PrintedForm(z == kEmptyZ ? t.zMin : z);
        }
        o << "\r\n";
    }
    o << "] } } ] }\r\n";
    return o.str();
}

}  // namespace orv
