#include "csvview/core/pointlist_read.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "csvview/core/multitooth.h"
#include "platform/core/errors.h"
#include "platform/core/memory.h"
#include "shared/linereader.h"
#include "shared/numberline.h"
#include "shared/numtext.h"
#include "shared/parallel.h"

namespace orv {

void SpacingRun::AddRounded(double step) {
    const double d6 = RoundHalfEven(step, 6);
    if (!(d6 > 0)) return;
    const bool lower = d6 < least_, takes = d6 < last_;
    if (!lower && !takes) return;
    least_ = std::min(least_, d6);
    if (takes) last_ = RoundHalfEven(step, 10);
    // A step changes either only when its 6-decimal value is below both's greater. As
    // rounding keeps the order of two steps, a step at or above a value that rounds to
    // at least that changes nothing and need not be rounded at all: on a scan's lines
    // every step but the first.
    const double bar = std::max(least_, last_);
    skipFrom_ = kNone;
    for (const double from : {bar - 4e-7, bar + 1e-6}) {
        if (RoundHalfEven(from, 6) >= bar) {
            skipFrom_ = from;
            break;
        }
    }
}

namespace {

constexpr const char* kReadTitle = "Read CSV";
constexpr const char* kKind = "point list";
// Each thread reads its stretch in blocks of this size.
constexpr std::size_t kBlockBytes = kReadBlockBytes;
// A stretch is at least this long: a small file is read by fewer threads.
constexpr std::uint64_t kMinStretchBytes = std::uint64_t{1} << 20;
// Stretches are told apart in a byte per cell (see Claim).
constexpr unsigned kMaxStretches = kMaxReadStretches;

// The text as a message shows it, in double quotes: a text that stands in them in the
// file keeps its own.
std::string Quoted(std::string_view s) {
    constexpr std::size_t kShown = 40;
    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
    std::string t(s.substr(0, kShown));
    if (s.size() > kShown) t += "...";
    return "\"" + t + "\"";
}

[[noreturn]] void CannotRead(const std::string& path) {
    throw UserError("Cannot read the point list \"" + path + "\"; nothing was read.", kReadTitle);
}

// `reason`: what the bytes holding the NUL look like (NotTextReason), so that a UTF-16
// text and a binary file are each told for what they are.
[[noreturn]] void NotText(const std::string& path, const char* reason) {
    throw UserError("Cannot read the point list \"" + path + "\": " + reason +
                        "; nothing was read.",
                    kReadTitle);
}

[[noreturn]] void Changed(const std::string& path) {
    throw UserError("The point list \"" + path +
                        "\" changed while it was read; nothing was read. Read it again once it "
                        "is written.",
                    kReadTitle);
}

struct TextFile {
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t body = 0;  // where the text starts, after a UTF-8 mark
};

// Throws UserError naming the file when it is not a regular file, cannot be read, or
// holds a NUL byte in its first block: a binary or UTF-16 file is refused before any
// of it is gone through.
TextFile OpenText(const std::string& path) {
    try {
        RequireRegularFile(path, kKind);
    } catch (const TextFileError& e) {
        throw UserError(std::string(e.what()) +
                            ". Choose a readable x, y, z file in the file list; nothing was read.",
                        kReadTitle);
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) CannotRead(path);
    TextFile f{path, size, 0};
    std::string first(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kBlockBytes)), '\0');
    in.read(first.data(), static_cast<std::streamsize>(first.size()));
    first.resize(static_cast<std::size_t>(in.gcount()));
    if (first.find('\0') != std::string::npos) NotText(path, NotTextReason(first));
    if (first.compare(0, 3, "\xEF\xBB\xBF") == 0) f.body = 3;
    return f;
}

std::ifstream OpenAt(const TextFile& f, std::uint64_t at) {
    std::ifstream in(f.path, std::ios::binary);
    if (!in) CannotRead(f.path);
    in.seekg(static_cast<std::streamoff>(at));
    if (!in) CannotRead(f.path);
    return in;
}

bool IsFieldSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\f' || c == '\v';
}

// Where a stretch starts: at a line start, or in the middle of a line right after a
// separator (a line too long to find its end near by).
struct StretchStart {
    std::uint64_t at = 0;
    bool midLine = false;
};

// Where a stretch starts that is to start near `at` (> f.body): the first line start
// within `window` bytes from `at` (after an LF, or after a CR that no LF follows), else
// the first place there right after a separator; none when neither is there (a field
// that long is no number). The file's size counts as a line start.
std::optional<StretchStart> StretchStartNear(const TextFile& f, std::uint64_t at,
                                             std::uint64_t window) {
    if (at >= f.size) return StretchStart{f.size, false};
    const std::uint64_t limit = std::min(f.size, at + window);
    std::ifstream in = OpenAt(f, at - 1);
    std::string bytes(static_cast<std::size_t>(limit - at + 1), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // bytes[k] is the byte at at - 1 + k.
    for (std::size_t k = 1; k < bytes.size(); ++k) {
        if (bytes[k - 1] == '\n' || (bytes[k - 1] == '\r' && bytes[k] != '\n'))
            return StretchStart{at - 1 + k, false};
    }
    if (at - 1 + bytes.size() >= f.size) return StretchStart{f.size, false};
    for (std::size_t k = 1; k < bytes.size(); ++k) {
        if (IsFieldSeparator(bytes[k - 1])) return StretchStart{at - 1 + k, true};
    }
    return std::nullopt;
}

// A line start is looked for this far from where a stretch would start.
constexpr std::uint64_t kStretchStartWindow = std::uint64_t{64} << 10;

// Stretches as even as the lines allow, and a long line cut too: stretch t is
// [starts[t].at, starts[t + 1].at).
std::vector<StretchStart> StretchStarts(const TextFile& f, unsigned stretches) {
    const std::uint64_t text = f.size - f.body;
    if (stretches == 0) {
        stretches = static_cast<unsigned>(std::clamp<std::uint64_t>(
            text / kMinStretchBytes, 1, std::min(parallel_threads(), kMaxStretches)));
    }
    stretches = std::clamp(stretches, 1u, kMaxStretches);
    // Within half a stretch, so that a small file cut into many stretches (as the tests
    // cut them) has its long lines cut too.
    const std::uint64_t window =
        std::clamp<std::uint64_t>(text / stretches / 2, 1, kStretchStartWindow);
    std::vector<StretchStart> starts{{f.body, false}};
    for (unsigned t = 1; t < stretches; ++t) {
        const std::uint64_t at = f.body + std::max<std::uint64_t>(1, text * t / stretches);
        const std::optional<StretchStart> near = StretchStartNear(f, at, window);
        starts.push_back(near && near->at > starts.back().at ? *near : starts.back());
    }
    starts.push_back({f.size, false});
    return starts;
}

// How a block that ForEachBlock hands on ends.
enum class BlockEnd {
    Line,       // at a line end, or where the text ends
    Separator,  // in the middle of a line, after a separator: the line goes on
    Field,      // in the middle of a field longer than a block
};

// Where `text` is cut to hand on a block: after its last line end (an LF, or a CR a
// byte follows, which then is no LF), else after its last separator, else nowhere (0).
std::pair<std::size_t, BlockEnd> LastCut(const char* text, std::size_t size) {
    // The library's searches: a block of one long line is gone through whole.
    const void* lf = memrchr(text, '\n', size);
    const void* cr = size > 1 ? memrchr(text, '\r', size - 1) : nullptr;
    if (lf || cr) {
        const char* l = static_cast<const char*>(lf);
        const char* c = static_cast<const char*>(cr);
        const char* last = !l ? c : !c ? l : std::max(l, c);
        return {static_cast<std::size_t>(last - text) + 1, BlockEnd::Line};
    }
    for (std::size_t i = size; i-- > 0;) {
        if (IsFieldSeparator(text[i])) return {i + 1, BlockEnd::Separator};
    }
    return {0, BlockEnd::Field};
}

// Calls onBlock(text, end) with the text of [begin, end) in blocks, in order, until it
// returns false. A block ends at a line end where it holds one, else within the line
// right after a separator, so that no number is ever cut; a block without either is a
// piece of one field and is handed on as it is. Memory stays within two blocks whatever
// the lines' length, and every block is gone through once. The last block ends a line
// unless `endsMidLine`. `buffer` is the thread's own. A file that shrank meanwhile ends
// where it ends now.
template <class OnBlock>
void ForEachBlock(const TextFile& f, std::uint64_t begin, std::uint64_t end, bool endsMidLine,
                  std::string& buffer, OnBlock&& onBlock) {
    if (begin >= end) return;
    std::ifstream in = OpenAt(f, begin);
    std::size_t held = 0;  // the text after the last cut, carried over to the next block
    for (std::uint64_t at = begin;;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, end - at));
        if (buffer.size() < held + want) buffer.resize(held + want);
        in.read(buffer.data() + held, static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) CannotRead(f.path);
        at += got;
        const bool last = got < want || at >= end;
        const std::size_t size = held + got;
        std::pair<std::size_t, BlockEnd> cut{
            size, endsMidLine && at >= end ? BlockEnd::Separator : BlockEnd::Line};
        if (!last) {
            cut = LastCut(buffer.data(), size);
            if (cut.first == 0) cut.first = size;
        }
        if (cut.first > 0 && !onBlock(std::string_view(buffer.data(), cut.first), cut.second))
            return;
        if (last) return;
        std::memmove(buffer.data(), buffer.data() + cut.first, size - cut.first);
        held = size - cut.first;
    }
}

// The height a number stands for in the viewer's grid before the lowest is known:
// negated for an original model file, but a blank (|z| > 1e36) stays a blank.
double Height(double z, bool originalModelFile) {
    return originalModelFile && std::fabs(z) <= 1e36 ? -z : z;
}

// What one coordinate's numbers of a stretch tell, in file order.
struct Coordinate {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    double first = 0, last = 0;
    bool any = false;
    SpacingRun steps;

    void Take(double v) {
        min = std::min(min, v);
        max = std::max(max, v);
        if (any) {
            steps.Add(std::fabs(v - last));
        } else {
            first = v;
            any = true;
        }
        last = v;
    }
};

struct Heights {
    double min = std::numeric_limits<double>::infinity();
    double maxSet = -std::numeric_limits<double>::infinity();  // over heights not blank
    bool blank = false;

    void Take(double h) {
        // Heights just below 0 do not count for the lowest.
        if (h < min && !(h > -0.0001 && h < 0)) min = h;
        if (h > 1e36) {
            blank = true;
        } else {
            maxSet = std::max(maxSet, h);
        }
    }
};

// What the lines tell of the points: the counts of numbers on them, in file order.
struct LineCounts {
    std::uint64_t lastLineWithNumbers = 0;
    std::uint64_t firstOddLine = 0;  // first line whose count is not a multiple of 3
    std::size_t firstOddCount = 0;
    std::size_t commonCount = 0;  // the count every line with numbers holds, unless mixed
    bool mixed = false;

    // Line `line` held `count` numbers.
    void Line(std::uint64_t line, std::size_t count) {
        if (count == 0) return;
        lastLineWithNumbers = line;
        if (count % 3 != 0 && firstOddLine == 0) {
            firstOddLine = line;
            firstOddCount = count;
        }
        if (commonCount == 0) {
            commonCount = count;
        } else if (commonCount != count) {
            mixed = true;
        }
    }
    // The lines of `later`, numbered from `before` + 1 on, come after these.
    void Join(const LineCounts& later, std::uint64_t before) {
        if (later.lastLineWithNumbers != 0) lastLineWithNumbers = before + later.lastLineWithNumbers;
        if (firstOddLine == 0 && later.firstOddLine != 0) {
            firstOddLine = before + later.firstOddLine;
            firstOddCount = later.firstOddCount;
        }
        if (later.commonCount != 0) {
            if (commonCount == 0) commonCount = later.commonCount;
            mixed = mixed || later.mixed || later.commonCount != commonCount;
        }
    }
};

// The first pass over one stretch; line numbers count from the stretch's start. A
// stretch that starts in the middle of a line counts that line as line 0, its head: the
// line's numbers up to its end (or to the stretch's end) are kept apart, to be joined to
// those of its beginning.
struct StretchScan {
    std::uint64_t lines = 0, numbers = 0;  // lines begun in the stretch
    const char* notText = nullptr;  // a NUL byte: what its block looks like (NotTextReason)
    bool bad = false;            // a text that is not a number, on line badLine
    std::uint64_t badLine = 0;
    std::string badField;
    LineCounts counts;           // of the lines begun and ended in the stretch
    std::size_t headCount = 0;   // numbers of the head
    bool headEnds = false;       // the head's line ends in the stretch
    std::size_t openCount = 0;   // numbers of the last line, which goes on in the next
    bool endsOpen = false;       //   stretch (one begun in this stretch)
    int firstCoordinate = 0;  // of the stretch's first number: 0 x, 1 y, 2 z
    Coordinate x, y;
    Heights z;
    std::array<double, 2> tail{};  // the last two numbers, the last one second

    bool Fault() const { return notText != nullptr || bad; }
};

// Reports a thread's share of a pass from the calling thread (thread 0), and lets the
// other threads know when a stop was asked for.
struct PassProgress {
    Progress& progress;
    double from, to;  // the pass's part of the whole read
    std::atomic<bool> stop{false};

    static constexpr std::int64_t kScale = 10000;
    void Step(double fraction) {
        try {
            progress.Step(static_cast<std::int64_t>((from + (to - from) * fraction) * kScale),
                          kScale);
        } catch (...) {
            stop = true;
            throw;
        }
    }
    bool Stopped() const { return stop.load(std::memory_order_relaxed); }
};

// Runs fn(stretch, onBlockDone) for each stretch, one thread each; onBlockDone(bytes) is
// called after each block and reports for the calling thread.
template <class Fn>
void ForEachStretch(const std::vector<StretchStart>& starts, const std::vector<std::size_t>& which,
                    PassProgress& pass, Fn&& fn) {
    pass.Step(0);
    parallel_for(
        which.size(), [](unsigned) {},
        [&](std::size_t k, unsigned thread) {
            const std::size_t t = which[k];
            const double length = static_cast<double>(starts[t + 1].at - starts[t].at);
            std::uint64_t done = 0;
            fn(t, [&](std::size_t bytes) {
                if (pass.Stopped()) return false;
                done += bytes;
                if (thread == 0 && length > 0) pass.Step(static_cast<double>(done) / length);
                return true;
            });
        },
        [](unsigned) {});
    pass.Step(1);
}

void ScanStretch(const TextFile& f, const StretchStart& begin, const StretchStart& end,
                 bool originalModelFile, int firstCoordinate, StretchScan& found,
                 const std::function<bool(std::size_t)>& onBlockDone) {
    // Found on the thread's own stack: the stretches' findings lie side by side, and
    // threads writing one memory line between them would hold each other up.
    StretchScan s;
    s.firstCoordinate = firstCoordinate;
    int coordinate = firstCoordinate;
    // The line being gone through: begun before (open from the start), and the head
    // while it is the line the stretch started in.
    bool open = begin.midLine, head = begin.midLine;
    std::size_t count = 0;
    auto endLine = [&] {
        if (head) {
            s.headCount = count;
            s.headEnds = true;
            head = false;
        } else {
            s.counts.Line(s.lines, count);
        }
        open = false;
        count = 0;
    };
    std::string buffer;
    std::vector<double> numbers;
    ForEachBlock(f, begin.at, end.at, end.midLine, buffer,
                 [&](std::string_view block, BlockEnd blockEnd) {
        if (std::memchr(block.data(), '\0', block.size()) != nullptr) {
            s.notText = NotTextReason(block);
            return false;
        }
        for (std::size_t at = 0; at < block.size() && !s.bad;) {
            if (!open) {
                ++s.lines;
                open = true;
            }
            const std::size_t from = at;
            numbers.clear();
            const NumberLineScan scan = AppendNextNumberLine(block, at, numbers);
            const bool goesOn = at >= block.size() && blockEnd != BlockEnd::Line;
            if (scan.status == NumberLineScan::NotANumber ||
                (goesOn && blockEnd == BlockEnd::Field)) {
                s.bad = true;
                s.badLine = head ? 0 : s.lines;
                s.badField = scan.status == NumberLineScan::NotANumber
                                 ? std::string(scan.badField)
                                 : std::string(block.substr(from, 64));
                break;
            }
            if (scan.ok()) {  // not an empty line, or blanks and commas only
                count += scan.count;
                for (const double v : numbers) {
                    if (coordinate == 0) {
                        s.x.Take(v);
                    } else if (coordinate == 1) {
                        s.y.Take(v);
                    } else {
                        s.z.Take(Height(v, originalModelFile));
                    }
                    coordinate = coordinate == 2 ? 0 : coordinate + 1;
                }
                s.numbers += numbers.size();
                const std::size_t n = numbers.size();
                s.tail = n >= 2 ? std::array<double, 2>{numbers[n - 2], numbers[n - 1]}
                                : std::array<double, 2>{s.tail[1], numbers[0]};
            }
            if (!goesOn) endLine();
        }
        return !s.bad && onBlockDone(block.size());
    });
    if (open && head) {
        s.headCount = count;  // no line end in the whole stretch
    } else if (open) {
        s.openCount = count;
        s.endsOpen = true;
    }
    found = std::move(s);
}

// What the first pass found in the whole file.
struct Scan {
    std::vector<StretchStart> starts;
    std::vector<StretchScan> stretches;
    std::vector<std::uint64_t> numbersBefore;  // of each stretch
    std::uint64_t numbers = 0;
};

// The first pass: every line checked, the numbers counted and the stretches' findings
// kept. Throws UserError for the first fault in file order, as ReadPointList tells it.
Scan ScanFile(const TextFile& f, bool originalModelFile, unsigned stretches, PassProgress& pass) {
    Scan scan;
    scan.starts = StretchStarts(f, stretches);
    const std::size_t count = scan.starts.size() - 1;
    scan.stretches.resize(count);
    std::vector<std::size_t> all(count);
    for (std::size_t t = 0; t < count; ++t)
        all[t] = t;
    // Each stretch is taken to start with an x; one that does not (a point running over
    // the line end where it starts) is gone through again once its start is known.
    auto scanThese = [&](const std::vector<std::size_t>& which, const std::vector<int>& first,
                         PassProgress& part) {
        ForEachStretch(scan.starts, which, part, [&](std::size_t t, const auto& onBlockDone) {
            ScanStretch(f, scan.starts[t], scan.starts[t + 1], originalModelFile, first[t],
                        scan.stretches[t], onBlockDone);
        });
    };
    scanThese(all, std::vector<int>(count, 0), pass);

    const std::string& path = f.path;
    std::uint64_t linesBefore = 0;
    LineCounts counts;
    std::size_t openCount = 0;  // numbers so far of a line that runs over stretches
    std::vector<int> first(count, 0);
    std::vector<std::size_t> again;
    for (std::size_t t = 0; t < count; ++t) {
        const StretchScan& s = scan.stretches[t];
        if (s.notText) NotText(path, s.notText);
        if (s.bad) {
            const std::string what = path + ", line " +
                                     std::to_string(linesBefore + s.badLine) + ": " +
                                     Quoted(s.badField) + " is not a number. ";
            if (LooksLikeMultiToothFile(path))
                throw UserError(what +
                                    "The file looks like a multi-tooth file (a name and a "
                                    "parameter on its first line, ten parameters on its "
                                    "second): read it with \"Read multi- tooth file\" on the "
                                    "tab \"Multi-tooth\"; nothing was read.",
                                kReadTitle);
            throw UserError(what +
                                "A point list holds x, y, z numbers only, separated by commas "
                                "or blanks; nothing was read.",
                            kReadTitle);
        }
        scan.numbersBefore.push_back(scan.numbers);
        first[t] = static_cast<int>(scan.numbers % 3);
        if (first[t] != s.firstCoordinate && s.numbers > 0) again.push_back(t);
        scan.numbers += s.numbers;
        if (scan.starts[t].midLine) {  // the head ends the line begun before, linesBefore
            openCount += s.headCount;
            if (s.headEnds) {
                counts.Line(linesBefore, openCount);
                openCount = 0;
            }
        }
        counts.Join(s.counts, linesBefore);
        if (s.endsOpen) openCount = s.openCount;
        linesBefore += s.lines;
    }
    const std::uint64_t lastLineWithNumbers = counts.lastLineWithNumbers;
    const std::uint64_t firstOddLine = counts.firstOddLine;
    const std::size_t firstOddCount = counts.firstOddCount;
    const std::size_t commonCount = counts.commonCount;
    const bool mixed = counts.mixed;

    if (scan.numbers == 0) {
        throw UserError(path + " holds no numbers; nothing was read.", kReadTitle);
    }
    const bool wholePoints = scan.numbers % 3 == 0;
    const bool allLinesOdd = !mixed && commonCount % 3 != 0;
    if (!wholePoints || allLinesOdd) {
        const std::uint64_t badLine = firstOddLine != 0 ? firstOddLine : lastLineWithNumbers;
        const std::string detail = firstOddLine != 0
                                       ? std::to_string(firstOddCount) +
                                             (firstOddCount == 1 ? " number" : " numbers") +
                                             " where x, y, z points of 3 numbers are expected"
                                       : "an incomplete x, y, z point";
        throw UserError(path + ", line " + std::to_string(badLine) + ": " + detail +
                            " (the file holds " + std::to_string(scan.numbers) +
                            " numbers). Each point needs x, y and z; nothing was read.",
                        kReadTitle);
    }
    if (!again.empty()) {
        std::vector<std::uint64_t> counted;
        for (const std::size_t t : again)
            counted.push_back(scan.stretches[t].numbers);
        PassProgress redo{pass.progress, pass.to, pass.to};
        scanThese(again, first, redo);
        for (std::size_t k = 0; k < again.size(); ++k) {
            const StretchScan& s = scan.stretches[again[k]];
            if (s.Fault() || s.numbers != counted[k]) Changed(path);
        }
    }
    return scan;
}

// The bounds and spacing of the points from the stretches' findings, as FindCSVBounds
// and the spacing search (CSVSpacing) find them; `lowest` is the lowest height before an original model
// file's heights are moved up to 0.
void BoundsAndSpacing(const Scan& scan, bool originalModelFile, CSVBounds& b, CSVSpacing& sp,
                      double& lowest) {
    b.XMin = b.YMin = b.ZMin = 100000;
    b.XMax = b.YMax = -100000;
    double maxSet = -100000;
    bool blank = false;
    bool anyX = false, anyY = false;
    double lastX = 0, lastY = 0;
    for (const StretchScan& s : scan.stretches) {
        // Ties keep the value met first: a 0 and a -0 are told apart in what is shown.
        b.XMin = std::min(b.XMin, s.x.min);
        b.XMax = std::max(b.XMax, s.x.max);
        b.YMin = std::min(b.YMin, s.y.min);
        b.YMax = std::max(b.YMax, s.y.max);
        if (s.z.min < b.ZMin) b.ZMin = s.z.min;
        maxSet = std::max(maxSet, s.z.maxSet);
        blank = blank || s.z.blank;
        if (s.x.any) {
            if (anyX) sp.XInt = SpacingAfterStep(sp.XInt, std::fabs(s.x.first - lastX));
            sp.XInt = s.x.steps.After(sp.XInt);
            lastX = s.x.last;
            anyX = true;
        }
        if (s.y.any) {
            if (anyY) sp.YInt = SpacingAfterStep(sp.YInt, std::fabs(s.y.first - lastY));
            sp.YInt = s.y.steps.After(sp.YInt);
            lastY = s.y.last;
            anyY = true;
        }
    }
    b.ZMax = maxSet;
    if (blank) b.ZMax = std::max(b.ZMax, b.ZMin);  // a blank becomes the lowest height
    lowest = b.ZMin;
    if (originalModelFile) {
        b.ZMax -= b.ZMin;
        b.ZMin = 0;
    }
}

// The second pass over one stretch: its points, completed in file order, to
// take(index, point). `pending` holds the numbers of the point the stretch starts in the
// middle of. False when the stretch no longer reads as it did (the file changed).
template <class Take>
bool PlaceStretch(const TextFile& f, const StretchStart& begin, const StretchStart& end,
                  const StretchScan& scanned, std::uint64_t numbersBefore,
                  const std::vector<double>& pending, Take&& take,
                  const std::function<bool(std::size_t)>& onBlockDone) {
    std::array<double, 3> point{};
    std::size_t have = pending.size();
    std::copy(pending.begin(), pending.end(), point.begin());
    std::uint64_t index = numbersBefore / 3, numbers = 0;
    bool same = true;
    std::string buffer;
    std::vector<double> values;
    ForEachBlock(f, begin.at, end.at, end.midLine, buffer,
                 [&](std::string_view block, BlockEnd blockEnd) {
        same = same && blockEnd != BlockEnd::Field;
        for (std::size_t at = 0; at < block.size() && same;) {
            values.clear();
            const NumberLineScan scan = AppendNextNumberLine(block, at, values);
            if (scan.status == NumberLineScan::NotANumber) same = false;
            if (!scan.ok()) continue;
            numbers += values.size();
            if (numbers > scanned.numbers) {
                same = false;
                break;
            }
            for (const double v : values) {
                point[have++] = v;
                if (have == 3) {
                    take(index++, XYZPoint{point[0], point[1], point[2]});
                    have = 0;
                }
            }
        }
        return same && onBlockDone(block.size());
    });
    return same && numbers == scanned.numbers;
}

// The numbers of the point each stretch starts in the middle of (none for most).
std::vector<std::vector<double>> PendingNumbers(const Scan& scan) {
    std::vector<std::vector<double>> pending(scan.stretches.size());
    std::vector<double> carry;
    for (std::size_t t = 0; t < scan.stretches.size(); ++t) {
        pending[t] = carry;
        const StretchScan& s = scan.stretches[t];
        const std::size_t own = static_cast<std::size_t>(std::min<std::uint64_t>(s.numbers, 2));
        for (std::size_t k = 2 - own; k < 2; ++k)
            carry.push_back(s.tail[k]);
        const auto keep = static_cast<std::size_t>((scan.numbersBefore[t] + s.numbers) % 3);
        carry.erase(carry.begin(), carry.end() - static_cast<std::ptrdiff_t>(keep));
    }
    return pending;
}

// The second pass: every point to take(stretch, index, point), the stretches side by
// side. Throws UserError when the file changed since the first pass.
template <class Take>
void PlaceFile(const TextFile& f, const Scan& scan, const std::vector<std::size_t>& which,
               PassProgress& pass, Take&& take) {
    const std::vector<std::vector<double>> pending = PendingNumbers(scan);
    std::vector<char> same(scan.stretches.size(), 1);
    ForEachStretch(scan.starts, which, pass, [&](std::size_t t, const auto& onBlockDone) {
        same[t] = PlaceStretch(
            f, scan.starts[t], scan.starts[t + 1], scan.stretches[t], scan.numbersBefore[t],
            pending[t], [&](std::uint64_t i, const XYZPoint& p) { take(t, i, p); }, onBlockDone);
    });
    for (const std::size_t t : which)
        if (!same[t]) Changed(f.path);
}

std::vector<std::size_t> AllStretches(const Scan& scan) {
    std::vector<std::size_t> all(scan.stretches.size());
    for (std::size_t t = 0; t < all.size(); ++t)
        all[t] = t;
    return all;
}

// A byte per cell tells which stretches placed a point there: 0 none, t + 1 stretch t
// alone, kShared with the last such stretch when more than one did.
constexpr std::uint8_t kShared = 0x80;

// Claims `cell` for the stretch marked `mark`: true when no other stretch has placed a
// point there, so that the point goes in at once. Otherwise the cell is marked shared,
// with the last stretch in file order that reaches it, which places its last point there
// once every stretch is done: a later point replaces an earlier one.
bool Claim(std::uint8_t& cell, std::uint8_t mark) {
    std::atomic_ref<std::uint8_t> owner(cell);
    std::uint8_t seen = owner.load(std::memory_order_relaxed);
    while (true) {
        if (seen == mark) return true;
        const auto last = static_cast<std::uint8_t>(seen & ~kShared);
        const auto want =
            seen == 0 ? mark : static_cast<std::uint8_t>(kShared | std::max(last, mark));
        if (want == seen) return false;
        if (owner.compare_exchange_weak(seen, want, std::memory_order_relaxed)) return seen == 0;
    }
}

// Which rows of the grid more than one stretch may place points in: a stretch places
// its points between the rows of its least and greatest y (a row never goes down as y
// goes up), counting the y of a point it completes that an earlier stretch began.
std::vector<char> RowsOfMoreThanOneStretch(const Scan& scan, const GridCells& cells) {
    const int rows = cells.geometry.ReadYLines;
    std::vector<int> starting(static_cast<std::size_t>(rows) + 1, 0);
    const std::vector<std::vector<double>> pending = PendingNumbers(scan);
    auto rowNear = [&](double y) {  // the row of y, or the first or last row beyond them
        const double at = NearestWholeOfQuotient(y - cells.geometry.GridYStart, cells.spacing.YInt,
                                                 cells.perY);
        return std::clamp(at, -1.0, static_cast<double>(rows));
    };
    for (std::size_t t = 0; t < scan.stretches.size(); ++t) {
        double least = scan.stretches[t].y.min, greatest = scan.stretches[t].y.max;
        if (pending[t].size() == 2) {
            least = std::min(least, pending[t][1]);
            greatest = std::max(greatest, pending[t][1]);
        }
        if (!(least <= greatest)) continue;  // no y at all
        const double from = std::max(rowNear(least), 0.0);
        const double to = std::min(rowNear(greatest), rows - 1.0);
        if (from > to) continue;
        ++starting[static_cast<std::size_t>(from)];
        --starting[static_cast<std::size_t>(to) + 1];
    }
    std::vector<char> shared(static_cast<std::size_t>(rows));
    int reaching = 0;
    for (std::size_t row = 0; row < shared.size(); ++row) {
        reaching += starting[row];
        shared[row] = reaching > 1;
    }
    return shared;
}

// The memory of a read that the checks let through can still run out (other programs
// take theirs meanwhile, or the estimate falls short): the user is told which file and
// how much, and nothing was read. `needed` is the read's estimate as far as it is known.
template <class Read>
auto WithinMemory(const std::string& path, const double& needed, Read&& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw NotEnoughMemory(path, needed,
                              "Close other programs or use a smaller point list; nothing was "
                              "read.",
                              kReadTitle);
    }
}

std::vector<XYZPoint> ReadPointListWithin(const std::string& path, Progress& progress,
                                          std::uint64_t availableBytes, unsigned stretches,
                                          double& needed) {
    const TextFile f = OpenText(path);
    PassProgress first{progress, 0.0, 0.5};
    const Scan scan = ScanFile(f, false, stretches, first);
    // The points are all the memory the read takes (but for a block of text per thread).
    const double readBytes =
        PointListReadBytes(static_cast<double>(f.size), static_cast<double>(scan.numbers));
    needed = readBytes;
    if (availableBytes > 0 && readBytes > static_cast<double>(availableBytes)) {
        throw UserError(path + " holds " + Megabytes(static_cast<double>(f.size)) +
                            "; reading it takes about " + Megabytes(readBytes) + " and only " +
                            Megabytes(static_cast<double>(availableBytes)) +
                            " of memory is free. Close other programs or use a smaller point "
                            "list; nothing was read.",
                        kReadTitle);
    }
    std::vector<XYZPoint> points(static_cast<std::size_t>(scan.numbers / 3));
    PassProgress second{progress, 0.5, 1.0};
    PlaceFile(f, scan, AllStretches(scan), second,
              [&](std::size_t, std::uint64_t i, const XYZPoint& p) { points[i] = p; });
    return points;
}

CSVReadResult ReadCSVGridWithin(const std::string& path, bool originalModelFile,
                                GridSizeRule rule, Progress& progress,
                                std::uint64_t availableBytes, unsigned stretches,
                                double keptBytesPerCell, double& needed) {
    const TextFile f = OpenText(path);
    PassProgress first{progress, 0.0, 0.45};
    const Scan scan = ScanFile(f, originalModelFile, stretches, first);

    CSVReadResult r;
    r.PointCount = static_cast<std::size_t>(scan.numbers / 3);
    double lowest = 0;
    BoundsAndSpacing(scan, originalModelFile, r.Bounds, r.Spacing, lowest);
    r.Rule = rule == GridSizeRule::Unset ? GridSizeRule::Minimum : rule;
    // The size is known now: refuse before the grid is made.
    r.Geometry = GridGeometry(r.Bounds, r.Spacing, r.Rule, path, availableBytes, keptBytesPerCell,
                              static_cast<double>(f.size));
    const CSVGridGeometry& g = r.Geometry;
    const double gridCells = static_cast<double>(g.ReadXLines) * g.ReadYLines;
    needed = CSVGridReadBytes(gridCells, static_cast<double>(f.size)) +
             gridCells * keptBytesPerCell;
    const GridCells cells{r.Spacing, r.Geometry};

    // The grid's cells are first written where the points go, by the stretches' threads
    // (fresh memory is slow to come by, and touching it on many threads at once takes
    // least time); a byte per cell tells whether a point went there, and the cells
    // without one are made empty last.
    r.Grid = XYZMatrix::Unset(g.ReadXLines, g.ReadYLines);
    const auto columns = static_cast<std::size_t>(g.ReadXLines);
    const std::size_t cellCount = r.Grid.cells.size();
    const auto owners = std::make_unique_for_overwrite<std::uint8_t[]>(cellCount);
    parallel_for(
        static_cast<std::size_t>(g.ReadYLines),
        [&](std::size_t row) { std::memset(owners.get() + row * columns, 0, columns); }, 256);
    const std::vector<char> rowShared = RowsOfMoreThanOneStretch(scan, cells);

    // The heights as FindCSVBounds leaves them.
    auto placed = [&](XYZPoint p) {
        double h = Height(p.z, originalModelFile);
        if (h > 1e36) h = lowest;
        if (originalModelFile) h -= lowest;
        p.z = h;
        return p;
    };
    std::vector<std::int64_t> outside(scan.stretches.size(), 0);
    std::vector<char> sharedAny(scan.stretches.size(), 0);
    PassProgress second{progress, 0.5, 0.9};
    PlaceFile(f, scan, AllStretches(scan), second,
              [&](std::size_t t, std::uint64_t, const XYZPoint& point) {
                  const XYZPoint p = placed(point);
                  const std::ptrdiff_t column = cells.ColumnOf(p.x), row = cells.RowOf(p.y);
                  if (column == GridCells::kOutside || row == GridCells::kOutside) {
                      ++outside[t];
                      return;
                  }
                  const auto at = static_cast<std::size_t>(row) * columns +
                                  static_cast<std::size_t>(column);
                  const auto mark = static_cast<std::uint8_t>(t + 1);
                  if (!rowShared[static_cast<std::size_t>(row)]) {
                      owners[at] = mark;  // no other stretch reaches this row
                  } else if (!Claim(owners[at], mark)) {
                      sharedAny[t] = 1;
                      return;
                  }
                  r.Grid.cells[at] = cells.Placed(p, static_cast<std::ptrdiff_t>(at));
              });
    // Cells reached from more than one stretch (points out of scan order, or repeated):
    // the last stretch to reach each places its last point there.
    if (std::find(sharedAny.begin(), sharedAny.end(), 1) != sharedAny.end()) {
        PassProgress third{progress, 0.9, 0.95};
        PlaceFile(f, scan, AllStretches(scan), third,
                  [&](std::size_t t, std::uint64_t, const XYZPoint& point) {
                      const XYZPoint p = placed(point);
                      const std::ptrdiff_t cell = cells.CellOf(p);
                      if (cell == GridCells::kOutside) return;
                      const auto at = static_cast<std::size_t>(cell);
                      if (owners[at] == (kShared | (t + 1))) r.Grid.cells[at] = cells.Placed(p, cell);
                  });
    }
    parallel_for(
        static_cast<std::size_t>(g.ReadYLines),
        [&](std::size_t row) {
            const std::uint8_t* owner = owners.get() + row * columns;
            XYZPoint* line = r.Grid.cells.data() + row * columns;
            for (std::size_t c = 0; c < columns; ++c)
                if (owner[c] == 0) line[c] = cells.Empty(static_cast<int>(c) + 1, static_cast<int>(row) + 1);
        },
        256);
    for (const std::int64_t n : outside)
        r.SkippedPoints += n;
    progress.Report(100, 100);
    return r;
}

}  // namespace

std::vector<XYZPoint> ReadPointListStreaming(const std::string& path, Progress& progress,
                                             std::uint64_t availableBytes, unsigned stretches) {
    double needed = CSVGridReadBytes(0);  // the blocks of text
    return WithinMemory(path, needed, [&] {
        return ReadPointListWithin(path, progress, availableBytes, stretches, needed);
    });
}

CSVReadResult ReadCSVGridStreaming(const std::string& path, bool originalModelFile,
                                   GridSizeRule rule, Progress& progress,
                                   std::uint64_t availableBytes, unsigned stretches,
                                   double keptBytesPerCell) {
    double needed = CSVGridReadBytes(0);  // the blocks of text
    return WithinMemory(path, needed, [&] {
        return ReadCSVGridWithin(path, originalModelFile, rule, progress, availableBytes,
                                 stretches, keptBytesPerCell, needed);
    });
}

}  // namespace orv
