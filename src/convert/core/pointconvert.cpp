#include "convert/core/pointconvert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "pointcloud/core/pointfile.h"
#include "shared/files.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {

std::vector<XYZPoint> ReadPointRecords(const std::string& path, bool skipFirstLine,
                                       long long maxRecords, Progress* progress) {
    std::vector<XYZPoint> points;
    std::vector<double> pending;
    LineReader in(path, "point file");
    in.ReportTo(progress);
    for (std::string_view line; in.Next(line);) {
        if (skipFirstLine && in.LineNumber() == 1) continue;
        if (maxRecords >= 0 && static_cast<long long>(points.size()) >= maxRecords &&
            pending.empty())
            return points;
        const auto scan = AppendNumberLine(line, pending);
        if (scan.status == NumberLineScan::NotANumber || scan.status == NumberLineScan::EmptyField)
            throw UserError("The point file \"" + path +
                            "\" holds text that is no number at line " +
                            std::to_string(in.LineNumber()) + ".");
        std::size_t k = 0;
        for (; k + 3 <= pending.size(); k += 3) {
            if (maxRecords >= 0 && static_cast<long long>(points.size()) >= maxRecords)
                return points;
            points.push_back({pending[k], pending[k + 1], pending[k + 2]});
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (!pending.empty())
        throw UserError("The point file \"" + path +
                        "\" ends within a record: its numbers do not make whole x, y, z points.");
    return points;
}

long long AliconaPointCount(std::string_view firstLine) {
    const auto brace = firstLine.find('{');
    if (brace == std::string_view::npos || brace + 2 > firstLine.size()) return 0;
    const double v = Val(firstLine.substr(brace + 2));
    return v > 0 && v < 9e18 ? static_cast<long long>(v) : 0;
}

namespace {

// A binary STL is an 80-byte header, a 32-bit little-endian triangle count and 50 bytes
// per triangle: a file of exactly that size is one, whatever its header says (some begin
// "solid" as an ASCII STL does), and so is one cut short that holds NUL bytes and at least
// half the triangles its count promises. Any other file holding NUL bytes (an image
// renamed .stl) is no text at all, and is told so without being called a binary STL.
// Their bytes read as lines would give a message about text, not about the file.
void RefuseBinaryStl(const std::string& path) {
    RequireRegularFile(path, "STL file");
    // Read straight into `head`: a buffer of the stream's own would only be a second copy.
    std::ifstream in;
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(path, std::ios::binary);
    if (!in) return;  // the line reader says why
    // The first 64 KB, or the whole of a smaller file (room for no more than it holds).
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    constexpr std::uintmax_t kHead = std::uintmax_t{1} << 16;
    std::string head(static_cast<std::size_t>(ec ? kHead : std::min(size, kHead)), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    bool binary = false, cutShort = false;
    if (!ec && head.size() >= 84) {
        const auto* b = reinterpret_cast<const unsigned char*>(head.data() + 80);
        const std::uint64_t triangles = std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 |
                                        std::uint64_t{b[2]} << 16 | std::uint64_t{b[3]} << 24;
        binary = size == 84 + 50 * triangles;
        cutShort = triangles > 0 && size < 84 + 50 * triangles && size >= 84 + 25 * triangles;
    }
    const bool notText = head.find('\0') != std::string::npos && !LooksLikeUtf16(head);
    if (binary || (cutShort && notText))
        throw UserError("The STL file \"" + path +
                        "\" is a binary STL; only ASCII STL files are read. Save it as ASCII "
                        "STL and convert it again.");
    if (notText)
        throw UserError("The STL file \"" + path +
                        "\" is not an ASCII STL: it holds bytes no text holds (NUL bytes), and "
                        "only ASCII STL files are read.");
}

// The STL stage holds a file's vertex lines as texts, then their points, the distinct
// ones and their text at once: up to twice the file's size (two and a half with a
// margin), most for short vertex lines.
constexpr double kStlBytesPerFileByte = 2.5;

double StlStageBytes(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0.0 : kStlBytesPerFileByte * static_cast<double>(size);
}

// A file the memory left to the program does not hold is refused before its lines are
// read: under a memory limit the stage would otherwise crawl along at the limit and end
// in a bare "std::bad_alloc".
void RefuseStlBeyondMemory(const std::string& path) {
    const double need = StlStageBytes(path);
    const std::uint64_t available = AvailableMemoryBytes();
    if (available > 0 && need > static_cast<double>(available))
        throw UserError("The STL file \"" + path + "\" holds " +
                        Megabytes(need / kStlBytesPerFileByte) + "; converting it takes up to " +
                        Megabytes(need) + " and only " + Megabytes(static_cast<double>(available)) +
                        " of memory is free. Close other programs; nothing was converted.");
}

// Memory that runs out all the same is told naming the file.
template <class Step>
auto WithinStlMemory(const std::string& path, const std::string& advice, Step&& step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        throw NotEnoughMemory(path, StlStageBytes(path), advice);
    }
}

}  // namespace

namespace {

// The coordinate texts of the vertex lines of an ASCII STL file, in file order, each to
// `take`, after the refusals of StlVertexTexts.
template <class Take>
void ForEachStlVertexText(const std::string& path, Progress* progress, Take&& take) {
    RefuseBinaryStl(path);
    RefuseStlBeyondMemory(path);
    LineReader in(path, "STL file");
    in.ReportTo(progress);
    std::size_t count = 0;
    for (std::string_view line; in.Next(line);) {
        const auto a = line.find_first_not_of(" \t");
        if (a == std::string_view::npos) continue;
        const auto b = line.find_last_not_of(" \t");
        const std::string_view t = line.substr(a, b - a + 1);
        if (t.substr(0, 6) == "vertex") {
            take(t.size() > 7 ? t.substr(7) : std::string_view{});
            ++count;
        }
    }
    if (count == 0)
        throw UserError("The STL file \"" + path +
                        "\" holds no vertex line; only ASCII STL files can be converted.");
}

}  // namespace

std::vector<std::string> StlVertexTexts(const std::string& path, Progress* progress) {
    std::vector<std::string> texts;
    ForEachStlVertexText(path, progress, [&](std::string_view t) { texts.emplace_back(t); });
    return texts;
}

namespace {

constexpr int kStlBins = 500;
// Below this many vertices they are sorted by bin rather than counted into the table.
constexpr std::size_t kFewVertices = 16384;

[[noreturn]] void RefuseStl(const std::string& path, const std::string& why) {
    throw UserError("The STL file \"" + path + "\" " + why);
}

// Whether two finite vertices are the same point (x, y and z equal, -0 equal to 0).
bool SamePoint(const XYZPoint& a, const XYZPoint& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool PointBefore(const XYZPoint& a, const XYZPoint& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

}  // namespace

std::vector<XYZPoint> DistinctVertices(const std::vector<XYZPoint>& v, const std::string& path,
                                       Progress& progress) {
    if (v.empty()) RefuseStl(path, "holds no vertex.");
    if (v.size() >= std::numeric_limits<std::uint32_t>::max())
        RefuseStl(path, "holds more vertices than can be converted.");
    for (std::size_t k = 0; k < v.size(); ++k)
        if (!std::isfinite(v[k].x) || !std::isfinite(v[k].y) || !std::isfinite(v[k].z))
            RefuseStl(path, "holds a vertex that is not a finite number (vertex " +
                                std::to_string(k + 1) + ").");
    double xmin = v[0].x, xmax = v[0].x, ymin = v[0].y, ymax = v[0].y;
    for (const auto& p : v) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    if (!(xmax > xmin) || !(ymax > ymin))
        throw UserError("The surface of the STL file \"" + path +
                        "\" has no extent in x or in y, so it cannot be gridded.");
    const double wx = (xmax - xmin) / kStlBins, wy = (ymax - ymin) / kStlBins;
    // Limits near the ends of the number range are finite while their distance is not:
    // the bin width would be infinite and every bin index undefined.
    if (!std::isfinite(wx) || !std::isfinite(wy) || !(wx > 0) || !(wy > 0))
        RefuseStl(path, "has vertices too far apart to be binned (x from " + FormatGeneral(xmin) +
                            " to " + FormatGeneral(xmax) + ", y from " + FormatGeneral(ymin) +
                            " to " + FormatGeneral(ymax) + ").");
    // The bin index is clamped to 1..500 as a real number, before it becomes a whole one.
    auto cell = [](double d, double w) {
        const double c = std::floor(RoundHalfEven(d, 8) / w) + 1;
        return static_cast<std::uint32_t>(std::clamp(c, 1.0, static_cast<double>(kStlBins)));
    };
    // Bins counted column by column, so that the visit runs through them in order.
    const std::size_t n = v.size();
    std::vector<std::uint32_t> bin(n);
    constexpr std::size_t kBlock = 1 << 16;
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    progress.Step(0, static_cast<std::int64_t>(2 * n));
    std::atomic<std::size_t> binned{0};
    std::atomic<bool> stop{false};
    parallel_for(
        blocks, [](unsigned) {},
        [&](std::size_t b, unsigned thread) {
            if (stop.load(std::memory_order_relaxed)) return;
            const std::size_t end = std::min(n, (b + 1) * kBlock);
            for (std::size_t k = b * kBlock; k < end; ++k)
                bin[k] = (cell(v[k].x - xmin, wx) - 1) * kStlBins + (cell(v[k].y - ymin, wy) - 1);
            const std::size_t done = binned += end - b * kBlock;
            if (thread != 0) return;
            progress.Report(static_cast<std::int64_t>(done), static_cast<std::int64_t>(2 * n));
            if (progress.Cancelled()) stop = true;
        },
        [](unsigned) {});
    progress.ThrowIfCancelled();

    // The vertices in visiting order, each bin's in file order, and where the vertices of
    // each occupied bin begin in that order (then n). Many vertices are counted into a
    // table of all the bins; a few are sorted by bin instead, as clearing and walking the
    // table of 250,000 bins would take longer than the rest of the work on them.
    std::vector<std::uint32_t> order(n);
    std::vector<std::size_t> runs;
    if (n < kFewVertices) {
        std::vector<std::uint64_t> keyed(n);
        for (std::size_t k = 0; k < n; ++k)
            keyed[k] = (std::uint64_t{bin[k]} << 32) | k;
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t k = 0; k < n; ++k) {
            order[k] = static_cast<std::uint32_t>(keyed[k]);
            if (k == 0 || (keyed[k] >> 32) != (keyed[k - 1] >> 32)) runs.push_back(k);
        }
    } else {
        std::vector<std::size_t> start(static_cast<std::size_t>(kStlBins) * kStlBins + 1, 0);
        for (std::uint32_t b : bin)
            ++start[b + 1];
        for (std::size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (std::size_t k = 0; k < n; ++k)
            order[next[bin[k]]++] = static_cast<std::uint32_t>(k);
        for (std::size_t b = 0; b + 1 < start.size(); ++b)
            if (start[b + 1] > start[b]) runs.push_back(start[b]);
    }
    runs.push_back(n);
    bin.clear();
    bin.shrink_to_fit();

    // A vertex repeats an earlier one only within its own bin (equal x and y share the
    // bin). A small bin is searched directly; a crowded one (a stray vertex can put a
    // whole surface into a few bins) through its vertices sorted by value, so the time
    // stays near-linear whatever the spread.
    std::vector<char> repeat(n, 0);
    std::vector<std::uint32_t> sorted;
    std::size_t seen = 0;
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
        const std::size_t from = runs[r], to = runs[r + 1];
        if (to - from <= 16) {
            for (std::size_t i = from; i < to; ++i)
                for (std::size_t j = from; j < i && !repeat[order[i]]; ++j)
                    repeat[order[i]] = SamePoint(v[order[i]], v[order[j]]);
        } else {
            sorted.assign(order.begin() + static_cast<std::ptrdiff_t>(from),
                          order.begin() + static_cast<std::ptrdiff_t>(to));
            std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t c) {
                if (PointBefore(v[a], v[c])) return true;
                if (PointBefore(v[c], v[a])) return false;
                return a < c;
            });
            for (std::size_t i = 1; i < sorted.size(); ++i)
                if (SamePoint(v[sorted[i]], v[sorted[i - 1]])) repeat[sorted[i]] = 1;
        }
        if (to - seen >= kBlock || r + 2 == runs.size()) {
            seen = to;
            progress.Step(static_cast<std::int64_t>(n + to), static_cast<std::int64_t>(2 * n));
        }
    }
    std::vector<XYZPoint> kept;
    kept.reserve(n);
    for (std::uint32_t k : order)
        if (!repeat[k]) kept.push_back(v[k]);
    return kept;
}

namespace {

constexpr std::size_t kPointsPerBlock = 4096;

std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    std::size_t total = 0;
    for (const auto& p : parts)
        total += p.size();
    out.reserve(total);
    for (const auto& p : parts)
        out += p;
    return out;
}

}  // namespace

std::string CommaPointLines(const std::vector<XYZPoint>& points) {
    // Blocks formatted in parallel, joined in order.
    const std::size_t blocks = (points.size() + kPointsPerBlock - 1) / kPointsPerBlock;
    std::vector<std::string> parts(blocks);
    parallel_for(
        blocks,
        [&](std::size_t b) {
            const std::size_t end = std::min(points.size(), (b + 1) * kPointsPerBlock);
            for (std::size_t i = b * kPointsPerBlock; i < end; ++i)
                AppendPointLine(parts[b], points[i], PointFileForm::Comma);
        },
        2);
    return Joined(parts);
}

CommaPointText CommaPointLinesAsRead(std::vector<XYZPoint> points) {
    // Each block formatted, then read back in place, in parallel.
    const std::size_t blocks = (points.size() + kPointsPerBlock - 1) / kPointsPerBlock;
    std::vector<std::string> parts(blocks);
    parallel_for(
        blocks,
        [&](std::size_t b) {
            const std::size_t from = b * kPointsPerBlock;
            const std::size_t end = std::min(points.size(), from + kPointsPerBlock);
            for (std::size_t i = from; i < end; ++i)
                AppendPointLine(parts[b], points[i], PointFileForm::Comma);
            std::vector<double> v;
            v.reserve(3);
            std::size_t at = 0;
            for (std::size_t i = from; i < end; ++i) {
                v.clear();
                // Only a coordinate so near the end of the number range that its rounded
                // text lies beyond it does not read back.
                const std::size_t line = at;
                if (!AppendNextNumberLine(parts[b], at, v).ok() || v.size() != 3)
                    throw UserError("The point \"" +
                                    parts[b].substr(line, parts[b].find('\r', line) - line) +
                                    "\" cannot be written as a point file: a coordinate lies at "
                                    "the end of the range of numbers.");
                points[i] = {v[0], v[1], v[2]};
            }
        },
        2);
    return {Joined(parts), std::move(points)};
}

namespace {

// Names the STL file and its first faulty vertex line (not the vertex file made from it):
// the first line of the vertex text that does not hold three numbers.
[[noreturn]] void RefuseStlVertices(const std::string& stlPath, std::string_view vertexText) {
    std::vector<double> nums;
    std::size_t k = 0;
    for (std::size_t at = 0; at < vertexText.size(); ++k) {
        const std::size_t end = vertexText.find("\r\n", at);
        const std::string_view text = vertexText.substr(at, end - at);
        if (!ParseNumberLine(text, nums) || nums.size() != 3)
            throw UserError("Vertex line " + std::to_string(k + 1) + " of the STL file \"" +
                            stlPath + "\" does not hold three numbers x, y, z (\"" +
                            std::string(text.substr(0, 60)) + "\"); the file may be cut short.");
        at = end == std::string_view::npos ? vertexText.size() : end + 2;
    }
    throw UserError("The vertices of the STL file \"" + stlPath + "\" cannot be read.");
}

StlVertexRead ReadStlVerticesWithin(const std::string& stlPath, Progress* progress) {
    StlVertexRead r;
    ForEachStlVertexText(stlPath, progress, [&](std::string_view t) {
        r.vertexText += t;
        r.vertexText += "\r\n";
    });
    // As the vertex file reads back: records of three numbers, one or more lines each.
    std::vector<double> pending;
    const std::string_view text = r.vertexText;
    for (std::size_t at = 0; at < text.size();) {
        const auto scan = AppendNextNumberLine(text, at, pending);
        if (scan.status == NumberLineScan::NotANumber || scan.status == NumberLineScan::EmptyField)
            RefuseStlVertices(stlPath, text);
        std::size_t k = 0;
        for (; k + 3 <= pending.size(); k += 3)
            r.vertices.push_back({pending[k], pending[k + 1], pending[k + 2]});
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (!pending.empty()) RefuseStlVertices(stlPath, text);
    return r;
}

}  // namespace

StlVertexRead ReadStlVertices(const std::string& stlPath, Progress* progress) {
    return WithinStlMemory(stlPath, "Close other programs; nothing was converted.",
                           [&] { return ReadStlVerticesWithin(stlPath, progress); });
}

std::vector<XYZPoint> StlVertices(const std::string& stlPath, Progress* progress) {
    return ReadStlVertices(stlPath, progress).vertices;
}

StlStage PrepareStlStage(const std::string& stlPath, Progress* progress) {
    return WithinStlMemory(stlPath, "Close other programs and convert it again.", [&] {
        // The STL's text is the longer part of the work, the duplicates the rest.
        ProgressPart reading(progress, 0.0, 0.6), distinctOnes(progress, 0.6, 1.0);
        StlVertexRead read = ReadStlVerticesWithin(stlPath, &reading);
        std::vector<XYZPoint> distinct = DistinctVertices(read.vertices, stlPath, distinctOnes);
        std::vector<XYZPoint>().swap(read.vertices);
        return StlStage{std::move(read.vertexText), CommaPointLinesAsRead(std::move(distinct))};
    });
}

void WriteStlStage(const StlStage& stage, const std::string& vPath, const std::string& vtPath) {
    WriteWholeFile(vPath, stage.vertexText, "vertex file");
    WriteWholeFile(vtPath, stage.distinct.text, "distinct vertex file");
}

std::vector<XYZPoint> WriteStlVertexFiles(const std::string& stlPath, const std::string& vPath,
                                          const std::string& vtPath, Progress* progress) {
    StlStage stage = PrepareStlStage(stlPath, progress);
    WriteStlStage(stage, vPath, vtPath);
    return std::move(stage.distinct.points);
}

void MirrorMould(std::vector<XYZPoint>& points) {
    for (auto& p : points) {
        p.x = -p.x;
        if (p.z < 1e37) p.z = -p.z;
    }
}

Intervals AutoIntervals(const std::vector<XYZPoint>& p) {
    Intervals d;
    const long long n = static_cast<long long>(p.size());
    auto at = [&](long long k) -> const XYZPoint& { return p[static_cast<std::size_t>(k - 1)]; };
    int order = 0;  // 1 rows (y constant along a row), 2 columns
    for (long long k = 1; k <= 1000 && k + 1 <= n && order == 0; ++k) {
        if (at(k).y == at(k + 1).y && at(k).x != at(k + 1).x)
            order = 1;
        else if (at(k).x == at(k + 1).x && at(k).y != at(k + 1).y)
            order = 2;
    }
    if (order == 1) {
        for (long long k = 1; k <= 100 && k + 1 <= n; ++k) {
            if (at(k).y == at(k + 1).y) {
                const double e = RoundHalfEven(std::fabs(at(k).x - at(k + 1).x), 10);
                if (e > 0 && e < d.x) d.x = e;
            }
            for (long long j = 1; j <= 1000 && k + j <= n; ++j)
                if (at(k + j).x == at(k).x) {
                    const double e = std::fabs(at(k).y - at(k + j).y);
                    if (e > 0 && e < d.y) d.y = e;
                    break;
                }
        }
    } else if (order == 2) {
        for (long long k = 1; k <= 1000 && k + 1 <= n; ++k) {
            if (at(k).x == at(k + 1).x) {
                const double e = std::fabs(at(k).y - at(k + 1).y);
                if (e > 0 && e < d.y) d.y = e;
            }
            for (long long j = 1; j <= 100 && k + j <= n; ++j)
                if (at(k + j).y == at(k).y) {
                    const double e = std::fabs(at(k).x - at(k + j).x);
                    if (e > 0 && e < d.x) d.x = e;
                    break;
                }
        }
    }
    d.x = RoundHalfEven(d.x, 8);
    d.y = RoundHalfEven(d.y, 8);
    return d;
}

PlaneBounds PointBounds(const std::vector<XYZPoint>& points) {
    PlaneBounds b;
    for (const auto& p : points) {
        if (p.x < b.xmin) b.xmin = p.x;
        if (p.x > b.xmax) b.xmax = p.x;
        if (p.y < b.ymin) b.ymin = p.y;
        if (p.y > b.ymax) b.ymax = p.y;
    }
    return b;
}

GridGeometry GeometryFromIntervals(const PlaneBounds& b, double xInt, double yInt) {
    if (!(xInt > 0) || !(yInt > 0)) throw UserError("The grid intervals must be positive numbers.");
    GridGeometry g;
    g.xInt = xInt;
    g.yInt = yInt;
    g.xMin = xInt * RoundHalfEven(b.xmin / xInt);
    g.xMax = xInt * RoundHalfEven(b.xmax / xInt);
    g.yMin = yInt * RoundHalfEven(b.ymin / yInt);
    g.yMax = yInt * RoundHalfEven(b.ymax / yInt);
    g.numCols = std::fabs(g.xMax - g.xMin) / xInt + 1;
    g.numRows = CLngHalfEven(std::fabs(g.yMax - g.yMin) / yInt + 1);
    return g;
}

GridGeometry GeometryFromMaxRows(const PlaneBounds& b, double maxRows) {
    const long long m = CLngHalfEven(maxRows);
    if (m < 2) throw UserError("\"Max. no. rows/cols\" must be at least 2.");
    GridGeometry g;
    const double dx = b.xmax - b.xmin, dy = b.ymax - b.ymin;
    if (std::fabs(dx) > std::fabs(dy)) {
        g.numCols = static_cast<double>(m);
        g.xInt = RoundHalfEven(dx / static_cast<double>(m - 1), 3);
        g.xMin = b.xmin;
        g.xMax = static_cast<double>(m - 1) * g.xInt + g.xMin;
        g.yInt = g.xInt;
        g.yMin = b.ymin;
        g.numRows = CLngHalfEven(std::fabs(dy) / g.yInt) + 1;
        g.yMax = static_cast<double>(g.numRows - 1) * g.yInt + g.yMin;
    } else {
        g.numRows = m;
        g.yInt = RoundHalfEven(dy / static_cast<double>(m - 1), 3);
        g.yMin = b.ymin;
        g.yMax = static_cast<double>(m - 1) * g.yInt + g.yMin;
        g.xInt = g.yInt;
        g.xMin = b.xmin;
        g.numCols = static_cast<double>(CLngHalfEven(std::fabs(dx) / g.xInt) + 1);
        g.xMax = (g.numCols - 1) * g.xInt + g.xMin;
    }
    if (!(g.xInt > 0))
        throw UserError("The points have no extent to grid over (the interval rounds to 0).");
    return g;
}

}  // namespace orv

namespace orv {

std::vector<XYZPoint> ReadSurfVertices(const std::string& path, bool cmToMm, bool reverseZ,
                                       Progress* progress, std::string* crLfCopy) {
    LineReader in(path, "Avizo surface file");
    in.ReportTo(progress);
    std::string_view line;
    auto next = [&] {
        if (!in.Next(line)) return false;
        if (crLfCopy) {
            *crLfCopy += line;
            *crLfCopy += "\r\n";
        }
        return true;
    };
    long long n = -1;
    while (next())
        if (line.substr(0, 8) == "Vertices") {
            const double v = line.size() > 9 ? Val(line.substr(9)) : 0;
            n = v > 0 && v < 1e12 ? static_cast<long long>(v) : 0;
            break;
        }
    if (n < 0) throw UserError("The Avizo surface file \"" + path + "\" has no \"Vertices\" line.");
    if (n == 0)
        throw UserError("The Avizo surface file \"" + path +
                        "\" gives no vertex count after \"Vertices\".");
    const double f = cmToMm ? 10 : 1;
    const double s = reverseZ ? -1 : 1;
    // Room for the vertices the count names, as many as the file can hold (a vertex line
    // takes 6 bytes at least): a few bytes that name ten million vertices take no more.
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    const long long fit = ec ? 0 : static_cast<long long>(std::min<std::uintmax_t>(bytes / 6, n));
    std::vector<XYZPoint> points;
    points.reserve(static_cast<std::size_t>(std::min<long long>(fit, 10000000)));
    double v[3];
    while (static_cast<long long>(points.size()) < n) {
        if (!next())
            throw UserError("The Avizo surface file \"" + path + "\" ends after " +
                            std::to_string(points.size()) + " of its " + std::to_string(n) +
                            " vertices.");
        if (LeadingNumbers(line, v, 3) != 3)
            throw UserError("The Avizo surface file \"" + path + "\": line " +
                            std::to_string(in.LineNumber()) + " is not a vertex of three numbers.");
        points.push_back({s * f * v[0], f * v[1], s * f * v[2]});
    }
    if (crLfCopy)
        while (next()) {
        }
    return points;
}

std::string WithCrLf(const std::string& path) {
    std::string out;
    ForEachFileLine(path, "Avizo surface file", [&](std::string_view l) {
        out += l;
        out += "\r\n";
    });
    return out;
}

}  // namespace orv

namespace orv {

TextMatrix ReadTextMatrix(const std::string& path) {
    TextMatrix m;
    std::vector<double> row;
    LineReader in(path, "text matrix");
    for (std::string_view line; in.Next(line);) {
        if (!ParseNumberLine(line, row))
            throw UserError("The file \"" + path + "\" is not a text matrix of numbers (line " +
                            std::to_string(in.LineNumber()) + ").");
        if (m.nr == 0) m.nc = static_cast<int>(row.size());
        if (static_cast<int>(row.size()) != m.nc)
            throw UserError("Line " + std::to_string(in.LineNumber()) + " of \"" + path +
                            "\" holds " + std::to_string(row.size()) + " values, the first line " +
                            std::to_string(m.nc) + ": the rows of a text matrix must be equal.");
        m.v.insert(m.v.end(), row.begin(), row.end());
        ++m.nr;
    }
    if (m.nr == 0) throw UserError("The text matrix \"" + path + "\" is empty.");
    return m;
}

std::vector<XYZPoint> GreyMatrixPoints(const TextMatrix& m, double xint, double yint, double zs,
                                       bool useZ) {
    std::vector<XYZPoint> p;
    p.reserve(m.v.size());
    for (int r = 1; r <= m.nr; ++r)
        for (int c = 1; c <= m.nc; ++c) {
            const double v = m.at(c, m.nr - r + 1);
            p.push_back({(c - 1) * xint, (r - 1) * yint, useZ ? v : v * zs});
        }
    return p;
}

}  // namespace orv
