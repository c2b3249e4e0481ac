/*
 * Reads and writes node grids in three layouts: a whitespace-separated text one, and two
 * little-endian binary ones, one with a fixed 56-byte header and float values, the other built
 * from tagged, sized sections holding doubles. ReadGridFile looks at the first four bytes and then
 * hands the path to the matching reader, which opens the file again; every reader checks the
 * limits through CheckExtent and turns each value that is no height into kBlank. WriteGridFile
 * validates the grid once, then each writer either builds the whole text or streams chunks through
 * an AtomicWriter. Failures throw EngineError worded by FileMessage with the kind "grid file".
 */
#include "engine/grid/gridfile.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/grid/atomic_write.h"
#include "engine/grid/fileio.h"

namespace orv::engine {

// Values are copied bytewise between the file and memory, which gives the right numbers only when
// both types use the IEEE formats the layouts store.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559,
              "grid files hold IEEE numbers");

namespace {

constexpr std::int32_t kTagDSRB = 0x42525344;
constexpr std::int32_t kTagGRID = 0x44495247;
constexpr std::int32_t kTagDATA = 0x41544144;
// The blank value narrowed to float, as DSBB stores it for a blank node and for the z range of a
// grid with no heights.
constexpr float kBlankF = 1.70141e38f;
// Node values are converted between the file and the grid this many at a time.
constexpr std::size_t kChunk = 1 << 15;

// The kind Fail passes to FileMessage, which capitalises it to start every message.
const std::string kKind = "grid file";

// Reports `done` of `total` nodes, once per chunk or row of them (nothing without progress).
void NodesDone(Progress* progress, std::uint64_t done, std::uint64_t total) {
    if (progress) progress->Step(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total));
}

// [[noreturn]] lets callers end a non-void function with Fail, as DetectGridFormat and
// ReadGridFile do.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw EngineError(FileMessage(kKind, path, what));
}

// Little-endian loads from a byte buffer (files are little-endian whatever the host).
template <class T>
T Load(const unsigned char* p) {
    // memcpy rather than a pointer cast, since a byte buffer gives no alignment for T; on a
    // big-endian host the bytes are then reversed, so 01 00 00 00 loads as the int32 1.
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof v);
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(b[i], b[sizeof(T) - 1 - i]);
        std::memcpy(&v, b, sizeof v);
    }
    return v;
}

template <class T>
void Store(std::vector<unsigned char>& out, T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof v);
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1)
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(b[i], b[sizeof(T) - 1 - i]);
    // The bytes go out low byte first: the int32 1 is appended as 01 00 00 00.
    out.insert(out.end(), b, b + sizeof(T));
}

// Writes n values in the little-endian order both binary layouts store them in.
template <class T>
void WriteLittleEndian(AtomicWriter& w, const T* v, std::size_t n) {
    // Only a big-endian host pays for a converted copy; little-endian memory already has the
    // file's byte order and is written directly.
    if constexpr (std::endian::native == std::endian::big) {
        std::vector<unsigned char> b;
        b.reserve(n * sizeof(T));
        for (std::size_t i = 0; i < n; ++i)
            Store<T>(b, v[i]);
        w.Write(b.data(), b.size());
    } else {
        w.Write(v, n * sizeof(T));
    }
}

// An open file with its size, read in place (no copy of the whole file for binary grids).
class InFile {
  public:
    // DetectGridFormat and both binary readers go through this class, so each of them refuses an
    // empty name and anything but a regular file before fopen.
    InFile(const std::string& path) : path_(path) {
        std::error_code ec;
        if (path.empty()) throw EngineError("No grid file name given");
        // Checked before the open: opening a pipe blocks until a writer comes, and a
        // device such as /dev/zero has no end.
        try {
            RequireRegularFile(path, "grid file");
        } catch (const TextFileError& e) {
            throw EngineError(e.what());
        }
        f_ = std::fopen(path.c_str(), "rb");
        if (!f_) Fail(path, std::string("cannot be opened (") + std::strerror(errno) + ")");
        // The size is taken once, at open; Read and Skip measure every request against it, so a
        // short file fails with a message rather than a partial read.
        auto sz = std::filesystem::file_size(path, ec);
        if (ec) Fail(path, "cannot be opened (" + ec.message() + ")");
        size_ = static_cast<std::uint64_t>(sz);
    }
    ~InFile() {
        if (f_) std::fclose(f_);
    }
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;
    std::uint64_t size() const { return size_; }
    std::uint64_t pos() const { return pos_; }
    void Read(void* dst, std::uint64_t n, const char* what) {
        // pos_ only grows by amounts this check admitted, so it never passes size_ and size_ -
        // pos_ cannot wrap; a request past the known end fails before fread is tried.
        if (n > size_ - pos_ || std::fread(dst, 1, n, f_) != n)
            Fail(path_, std::string("truncated while reading ") + what);
        pos_ += n;
    }
    void Skip(std::uint64_t n, const char* what) {
        if (n > size_ - pos_) Fail(path_, std::string("truncated inside ") + what);
        if (std::fseek(f_, static_cast<long>(pos_ + n), SEEK_SET) != 0)
            Fail(path_, std::string("cannot skip ") + what);
        pos_ += n;
    }

  private:
    std::string path_;
    std::FILE* f_ = nullptr;
    std::uint64_t size_ = 0, pos_ = 0;
};

// The shortest text that reads back as the same double, used to show limits and spacings in
// messages.
std::string Num(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The extent rules shared by the three readers.
void CheckExtent(const std::string& path, int nx, int ny, double xlo, double xhi, double ylo,
                 double yhi) {
    // A NaN or infinite limit is refused whatever the node count, even for a single column or row,
    // where the order test below is skipped.
    if (!std::isfinite(xlo) || !std::isfinite(xhi) || !std::isfinite(ylo) || !std::isfinite(yhi))
        Fail(path, "the x or y limits are not finite numbers");
    // With one column there is no spacing, so xMax may equal or even lie below xMin: nx 1 with
    // limits 5 and 3 passes.
    if (nx > 1 && !(xhi > xlo))
        Fail(path, "x maximum " + Num(xhi) + " is not above x minimum " + Num(xlo));
    if (ny > 1 && !(yhi > ylo))
        Fail(path, "y maximum " + Num(yhi) + " is not above y minimum " + Num(ylo));
    // Limits near the ends of the number range can be finite while their distance is not:
    // the spacing would be infinite and every node position but the first NaN.
    if ((nx > 1 && !std::isfinite((xhi - xlo) / (nx - 1))) ||
        (ny > 1 && !std::isfinite((yhi - ylo) / (ny - 1))))
        Fail(path, "the x or y limits are too far apart for a node spacing");
}

// A grid with its header but no node values yet, room made for `nodes` of them: the
// readers append the values chunk by chunk, so that the grid's fresh memory is first
// touched a chunk at a time and filled while that chunk is in cache (a grid filled with
// blanks first would be gone through twice over its whole size).
Grid NodelessGrid(int nx, int ny, double xlo, double xhi, double ylo, double yhi,
                  std::uint64_t nodes) {
    // Only the header fields are set; xStep and yStep stay 0 unless the caller sets them.
    Grid g;
    g.nCols = nx;
    g.nRows = ny;
    g.xMin = xlo;
    g.xMax = xhi;
    g.yMin = ylo;
    g.yMax = yhi;
    g.z.reserve(static_cast<std::size_t>(nodes));
    return g;
}

// Makes room for n more values at the end of v (in the capacity reserved) and returns
// where they go.
double* Append(std::vector<double>& v, std::uint64_t n) {
    const std::size_t at = v.size();
    // Callers reserve the full node count and append exactly that many in total, so this resize
    // never reallocates; resize zeroes the new values, which the caller then overwrites.
    v.resize(at + static_cast<std::size_t>(n));
    return v.data() + at;
}

// A value that is no height (blank, NaN, either infinity) reads as blank.
double BlankOr(double v) {
    // IsBlank alone misses NaN and negative infinity, which from_chars accepts as "nan" and "-inf"
    // in a text grid.
    return (IsBlank(v) || !std::isfinite(v)) ? kBlank : v;
}

// ---- DSAA -------------------------------------------------------------------------

struct TextCursor {
    // A read position over the whole file text; Token skips the six C whitespace characters and
    // returns the run up to the next one, which is empty only at the end of the text.
    const char* p;
    const char* end;
    void SkipSpace() {
        while (p < end &&
               (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v'))
            ++p;
    }
    std::string_view Token() {
        SkipSpace();
        const char* s = p;
        while (p < end &&
               !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v'))
            ++p;
        return {s, static_cast<std::size_t>(p - s)};
    }
};

// from_chars takes no leading '+', so one is stepped over here; an empty token or a lone "+" is
// refused, and trailing characters, as in "1.5x", make the whole token fail.
bool ParseDouble(std::string_view t, double& v) {
    const char* b = t.data();
    const char* e = b + t.size();
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

Grid ReadDSAA(const std::string& path, Progress* progress) {
    // The whole text is loaded at once and walked token by token, so line breaks carry no meaning
    // and any number of values may sit on a line.
    std::string text = ReadFileBytes(path, kKind);
    TextCursor c{text.data(), text.data() + text.size()};
    std::string_view tag = c.Token();
    // A first token beginning with the byte 0xEF loses its first three bytes, so a file
    // DetectGridFormat admitted by its three-byte lead may carry "DSAA" right after it.
    if (tag.size() >= 3 && static_cast<unsigned char>(tag[0]) == 0xEF) tag.remove_prefix(3);
    if (tag != "DSAA") Fail(path, "not a text grid (first line is not \"DSAA\")");
    auto count = [&](const char* what) {
        std::string_view t = c.Token();
        long long v = 0;
        // from_chars refuses a leading '+', and trailing text such as ".5" in "1.5" fails the end
        // test; a value below 1 or above the int range is refused next, so "0" gives impossible
        // column count 0.
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
            Fail(path, std::string("the ") + what + " count \"" + std::string(t) +
                           "\" is not a whole number");
        if (v < 1 || v > std::numeric_limits<int>::max())
            Fail(path, std::string("impossible ") + what + " count " + std::to_string(v));
        return static_cast<int>(v);
    };
    int nx = count("column");
    int ny = count("row");
    double h[6];
    const char* names[6] = {"x minimum", "x maximum", "y minimum",
                            "y maximum", "z minimum", "z maximum"};
    // The six numbers come in file order; the z limits are parsed as numbers but not kept, since
    // WriteDSAA writes the range GridZRange finds in the nodes.
    for (int i = 0; i < 6; ++i) {
        std::string_view t = c.Token();
        if (t.empty()) Fail(path, std::string("truncated header (no ") + names[i] + ")");
        if (!ParseDouble(t, h[i]))
            Fail(path,
                 std::string("the ") + names[i] + " \"" + std::string(t) + "\" is not a number");
    }
    CheckExtent(path, nx, ny, h[0], h[1], h[2], h[3]);
    // Every value takes at least two characters (a digit and a separator), so a header
    // promising more nodes than that is impossible; checked before allocating.
    std::uint64_t nodes = static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny);
    // Remaining bytes halved, plus one for a last value with no separator after it: 9 bytes such
    // as "1 2 3 4 5" give room 5, so a 2 x 3 header fails here.
    std::uint64_t room = static_cast<std::uint64_t>(c.end - c.p) / 2 + 1;
    if (nodes > room)
        Fail(path, "truncated: the header promises " + std::to_string(nx) + " x " +
                       std::to_string(ny) + " nodes but the file is far too short for them");
    Grid g(nx, ny, h[0], h[1], h[2], h[3], kBlank);
    // Values run row after row, x fastest, so k indexes z directly; tokens beyond nx * ny are
    // never read.
    for (std::uint64_t k = 0; k < nodes; ++k) {
        // Progress goes out every kChunk nodes, at k = 0, 32768, 65536 and so on.
        if (k % kChunk == 0) NodesDone(progress, k, nodes);
        std::string_view t = c.Token();
        if (t.empty())
            Fail(path, "truncated: " + std::to_string(k) + " of " + std::to_string(nodes) +
                           " node values present");
        double v;
        if (!ParseDouble(t, v))
            Fail(path, "node value " + std::to_string(k + 1) + " \"" + std::string(t) +
                           "\" is not a number");
        g.z[k] = BlankOr(v);
    }
    NodesDone(progress, nodes, nodes);
    return g;
}

// ---- DSBB -------------------------------------------------------------------------

Grid ReadDSBB(const std::string& path, Progress* progress) {
    InFile f(path);
    unsigned char h[56];
    f.Read(h, 56, "the header");
    // Header of 56 bytes: the tag, int16 column and row counts at offsets 4 and 6, then six
    // doubles for the x, y and z limits from offset 8; the z limits at 40 and 48 are not read.
    if (std::memcmp(h, "DSBB", 4) != 0) Fail(path, "not a binary grid (no \"DSBB\" tag)");
    // Signed 16-bit counts, so at most 32767 columns or rows; a count with the top bit set comes
    // out negative and is refused below.
    int nx = Load<std::int16_t>(h + 4);
    int ny = Load<std::int16_t>(h + 6);
    if (nx < 1 || ny < 1)
        Fail(path, "impossible node counts " + std::to_string(nx) + " x " + std::to_string(ny));
    double xlo = Load<double>(h + 8), xhi = Load<double>(h + 16);
    double ylo = Load<double>(h + 24), yhi = Load<double>(h + 32);
    CheckExtent(path, nx, ny, xlo, xhi, ylo, yhi);
    std::uint64_t nodes = static_cast<std::uint64_t>(nx) * ny;
    // The 56-byte header has been read, so f.size() is at least 56 and the subtraction cannot
    // wrap; 100 x 200 nodes need 56 + 80000 = 80056 bytes, and any bytes after them are ignored.
    if (f.size() - 56 < nodes * 4)
        Fail(path, "truncated: " + std::to_string(nx) + " x " + std::to_string(ny) +
                       " nodes need " + std::to_string(56 + nodes * 4) + " bytes, the file has " +
                       std::to_string(f.size()));
    Grid g = NodelessGrid(nx, ny, xlo, xhi, ylo, yhi, nodes);
    // In chunks: a copy of the whole file beside the grid would double the memory the
    // read touches.
    std::vector<float> buf(std::min<std::uint64_t>(kChunk, nodes));
    // Each pass reads at most kChunk floats into buf, widens them to double straight into the
    // grid's reserved memory and sets blanks there.
    for (std::uint64_t k = 0; k < nodes; k += kChunk) {
        NodesDone(progress, k, nodes);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, nodes - k));
        f.Read(buf.data(), n * 4, "the node values");
        if constexpr (std::endian::native == std::endian::big)
            for (std::size_t i = 0; i < n; ++i)
                buf[i] = Load<float>(reinterpret_cast<const unsigned char*>(&buf[i]));
        double* const out = Append(g.z, n);
        // Blank at or above the blank value and where no number (NaN, infinities); the
        // test without branches, so that the compiler vectorises the loop.
        constexpr double kMax = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < n; ++i) {
            const double v = buf[i];
            // | and ! on bools evaluate both sides without a branch; !(|v| <= max) is true only
            // for NaN and the infinities, so those become blank along with any value at or above
            // the threshold.
            out[i] = ((v >= 1.7014e38f) | !(std::abs(v) <= kMax)) ? kBlank : v;
        }
    }
    NodesDone(progress, nodes, nodes);
    return g;
}

// ---- DSRB -------------------------------------------------------------------------

Grid ReadDSRB(const std::string& path, Progress* progress) {
    // Layout: the DSRB tag and header size, then sections each led by an int32 tag and int32 size,
    // read in turn until a data section, which must come after a grid section.
    InFile f(path);
    unsigned char tag[8];
    f.Read(tag, 8, "the header tag");
    if (Load<std::int32_t>(tag) != kTagDSRB)
        Fail(path, "not a tagged binary grid (no \"DSRB\" tag)");
    // hsize includes the 4-byte version read next; the rest of the header section is skipped, so
    // hsize 4 skips nothing.
    std::int32_t hsize = Load<std::int32_t>(tag + 4);
    if (hsize < 4) Fail(path, "header section too small (" + std::to_string(hsize) + " bytes)");
    unsigned char vb[4];
    f.Read(vb, 4, "the version");
    // The version is used only to choose the blank rule for the node values further down.
    std::int32_t version = Load<std::int32_t>(vb);
    f.Skip(static_cast<std::uint64_t>(hsize) - 4, "the header section");

    bool haveGrid = false;
    int nRow = 0, nCol = 0;
    double xLL = 0, yLL = 0, xSize = 0, ySize = 0, blankValue = kBlank;
    while (true) {
        // Fewer than 8 bytes left means no further section tag can follow; the message names the
        // section still missing.
        if (f.size() - f.pos() < 8) {
            Fail(path, haveGrid ? "truncated: no data section" : "truncated: no grid section");
        }
        f.Read(tag, 8, "a section tag");
        std::int32_t id = Load<std::int32_t>(tag);
        std::int32_t size = Load<std::int32_t>(tag + 4);
        if (size < 0) Fail(path, "a section has a negative size (" + std::to_string(size) + ")");
        std::uint64_t usize = static_cast<std::uint64_t>(size);
        // No section may run past the end of the file; a short data section after a grid section
        // gets its own message with both byte counts.
        if (usize > f.size() - f.pos()) {
            if (id == kTagDATA && haveGrid)
                Fail(path, "truncated: the data section needs " + std::to_string(usize) +
                               " bytes, " + std::to_string(f.size() - f.pos()) + " remain");
            Fail(path, "truncated: a section runs past the end of the file");
        }
        if (id == kTagGRID) {
            // Only the first 72 bytes are read and the rest skipped: int32 rows then columns,
            // unlike DSBB, then doubles at offsets 8, 16, 24 and 32 for the lower-left node and
            // the spacings and at 64 for the blank value; those at 40, 48 and 56 are not read. A
            // later grid section replaces these values.
            if (usize < 72)
                Fail(path, "grid section too small (" + std::to_string(size) + " bytes)");
            unsigned char gb[72];
            f.Read(gb, 72, "the grid section");
            f.Skip(usize - 72, "the grid section");
            nRow = Load<std::int32_t>(gb);
            nCol = Load<std::int32_t>(gb + 4);
            xLL = Load<double>(gb + 8);
            yLL = Load<double>(gb + 16);
            xSize = Load<double>(gb + 24);
            ySize = Load<double>(gb + 32);
            blankValue = Load<double>(gb + 64);
            if (nRow < 1 || nCol < 1)
                Fail(path, "impossible node counts " + std::to_string(nCol) + " x " +
                               std::to_string(nRow));
            // A spacing must be positive only when there is more than one node in that direction;
            // a single row may have any finite ySize, since it is multiplied by zero.
            if (!std::isfinite(xSize) || !std::isfinite(ySize) || (nCol > 1 && !(xSize > 0)) ||
                (nRow > 1 && !(ySize > 0)))
                Fail(path, "impossible node spacing " + Num(xSize) + " x " + Num(ySize));
            // A NaN blank value would match no node under either rule below, so it is refused; an
            // infinite one is accepted.
            if (std::isnan(blankValue)) Fail(path, "the blank value is not a number");
            haveGrid = true;
        } else if (id == kTagDATA) {
            if (!haveGrid) Fail(path, "data section before the grid section");
            std::uint64_t nodes =
                static_cast<std::uint64_t>(nRow) * static_cast<std::uint64_t>(nCol);
            // Eight bytes per double, and a longer section than the nodes need is accepted with
            // the extra never read: 3 x 4 nodes need 96 bytes, so a 100-byte section passes with
            // 12 values.
            if (usize / 8 < nodes)
                Fail(path, "data section holds " + std::to_string(usize / 8) + " values for " +
                               std::to_string(nCol) + " x " + std::to_string(nRow) + " nodes");
            // The far limits come from the lower-left node and the spacing: xLL 10, xSize 2.5 and
            // 5 columns give xMax 20.
            double xhi = xLL + xSize * (nCol - 1), yhi = yLL + ySize * (nRow - 1);
            CheckExtent(path, nCol, nRow, xLL, xhi, yLL, yhi);
            Grid g = NodelessGrid(nCol, nRow, xLL, xhi, yLL, yhi, nodes);
            g.xStep = xSize;
            g.yStep = ySize;
            // Files of version below 2 blank every value at or above the stored blank value, later
            // ones only an exact match; with blank value 1e30, 2e30 is a height in version 2 but
            // blank in version 1. Non-finite values and any value at or above kBlankThreshold
            // become blank either way.
            bool geRule = version < 2;
            for (std::uint64_t k = 0; k < nodes; k += kChunk) {
                NodesDone(progress, k, nodes);
                const std::uint64_t n = std::min<std::uint64_t>(kChunk, nodes - k);
                double* const out = Append(g.z, n);
                // The doubles are read straight into the grid's memory and corrected in place,
                // with no separate buffer.
                f.Read(out, n * 8, "the node values");
                for (std::uint64_t i = 0; i < n; ++i) {
                    double& v = out[i];
                    if constexpr (std::endian::native == std::endian::big)
                        v = Load<double>(reinterpret_cast<const unsigned char*>(&v));
                    if (!std::isfinite(v) || (geRule ? v >= blankValue : v == blankValue))
                        v = kBlank;
                    else if (IsBlank(v))
                        v = kBlank;
                }
            }
            NodesDone(progress, nodes, nodes);
            // The grid is returned as soon as the data section is read; anything after it in the
            // file is never looked at.
            return g;
        } else {
            // Sections with any other tag are passed over by their size without being read.
            f.Skip(usize, "an unknown section");
        }
    }
}

// ---- writing ----------------------------------------------------------------------

void CheckWritable(const std::string& path, const Grid& g) {
    // Run for all three layouts before any file is opened, so a grid refused here leaves an
    // existing target untouched.
    if (g.nCols < 1 || g.nRows < 1)
        Fail(path, "cannot write a grid of " + std::to_string(g.nCols) + " x " +
                       std::to_string(g.nRows) + " nodes");
    // z must hold exactly nCols * nRows values, since the writers index it by column and row or
    // stream it whole.
    if (g.z.size() != static_cast<std::size_t>(g.nCols) * static_cast<std::size_t>(g.nRows))
        Fail(path, "the grid's values do not match its node counts");
    CheckExtent(path, g.nCols, g.nRows, g.xMin, g.xMax, g.yMin, g.yMax);
}

void WriteDSAA(const std::string& path, const Grid& g, Progress* progress) {
    ZRange zr = GridZRange(g);
    std::string s;
    // About 12 characters per node, an estimate that only sizes the first allocation.
    s.reserve(static_cast<std::size_t>(g.nCols) * g.nRows * 12 + 256);
    auto num = [&](double v) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        s.append(buf, r.ptr);
    };
    s += "DSAA\r\n";
    s += std::to_string(g.nCols) + " " + std::to_string(g.nRows) + "\r\n";
    // Comma operators chain the appends of one header line; numbers are written as the shortest
    // text that reads back as the same double.
    num(g.xMin), s += ' ', num(g.xMax), s += "\r\n";
    num(g.yMin), s += ' ', num(g.yMax), s += "\r\n";
    num(zr.zMin), s += ' ', num(zr.zMax), s += "\r\n";
    const std::uint64_t nodes = g.z.size();
    for (int r = 0; r < g.nRows; ++r) {
        NodesDone(progress, static_cast<std::uint64_t>(r) * g.nCols, nodes);
        for (int c = 0; c < g.nCols; ++c) {
            double v = g.at(c, r);
            num((IsBlank(v) || std::isnan(v)) ? kBlank : v);
            // Ten values to a line, and each row ends its own line followed by an empty one: 25
            // columns break after the 10th, 20th and 25th values, then a blank line.
            s += ((c + 1) % 10 == 0 || c + 1 == g.nCols) ? "\r\n" : " ";
        }
        s += "\r\n";
    }
    // The last report comes before the file is in place: a stop asked for then still
    // leaves nothing behind.
    NodesDone(progress, nodes, nodes);
    // The whole text is built in memory first and then written in one call, so any failure before
    // this point leaves the target as it was.
    WriteFileAtomic(path, s);
}

// A node as a DSBB file stores it.
float StoredFloat(double v) {
    // Only the negative side needs clamping: a positive value too large for a float is already at
    // or above kBlankThreshold, which lies below the float maximum, and goes out as blank; -1e39
    // is stored as minus the float maximum.
    constexpr double fmax = std::numeric_limits<float>::max();
    if (IsBlank(v) || std::isnan(v)) return kBlankF;
    return static_cast<float>(v < -fmax ? -fmax : v);
}

void WriteDSBB(const std::string& path, const Grid& g, Progress* progress) {
    // The counts are stored as int16, so 32767 is the most each can be.
    if (g.nCols > 32767 || g.nRows > 32767)
        Fail(path, "a binary grid holds at most 32767 columns and rows, this one has " +
                       std::to_string(g.nCols) + " x " + std::to_string(g.nRows));
    // The range of the values as stored (float32), for the header.
    double zlo = kBlank, zhi = kBlank;
    // The range is taken over the values as narrowed to float, so the header agrees with what a
    // reader gets back; with no height both ends hold the float blank.
    bool any = false;
    for (double v : g.z) {
        if (IsBlank(v) || std::isnan(v)) continue;
        const double dv = StoredFloat(v);
        if (!any)
            zlo = zhi = dv, any = true;
        else if (dv < zlo)
            zlo = dv;
        else if (dv > zhi)
            zhi = dv;
    }
    if (!any) zlo = zhi = static_cast<double>(kBlankF);
    std::vector<unsigned char> h;
    h.reserve(56);
    // Header bytes in the order ReadDSBB reads them: tag, int16 columns and rows, then the x, y
    // and z limits as doubles, 4 + 4 + 48 = 56 bytes.
    h.insert(h.end(), {'D', 'S', 'B', 'B'});
    Store<std::int16_t>(h, static_cast<std::int16_t>(g.nCols));
    Store<std::int16_t>(h, static_cast<std::int16_t>(g.nRows));
    for (double d : {g.xMin, g.xMax, g.yMin, g.yMax, zlo, zhi})
        Store<double>(h, d);
    // The target is opened only once every check has passed and the header is built; if a write
    // below throws, the writer is destroyed without Commit.
    AtomicWriter w(path);
    w.Write(h.data(), h.size());
    // Values in chunks (a whole float copy of the grid would add half its memory again).
    const std::size_t nodes = g.z.size();
    std::vector<float> buf(std::min(kChunk, nodes));
    for (std::size_t k = 0; k < nodes; k += kChunk) {
        NodesDone(progress, k, nodes);
        const std::size_t n = std::min(kChunk, nodes - k);
        for (std::size_t i = 0; i < n; ++i)
            buf[i] = StoredFloat(g.z[k + i]);
        WriteLittleEndian(w, buf.data(), n);
    }
    NodesDone(progress, nodes, nodes);
    w.Commit();
}

void WriteDSRB(const std::string& path, const Grid& g, Progress* progress) {
    ZRange zr = GridZRange(g);
    std::uint64_t nodes = g.z.size();
    // The data section's size is an int32 byte count, so at most 268,435,455 nodes fit, taking
    // 2,147,483,640 bytes.
    if (nodes * 8 > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        Fail(path, "too many nodes for one data section");
    std::vector<unsigned char> h;
    // Header length: 12 bytes of tag, size and version, 8 of grid-section tag and size, 72 of grid
    // section, 8 of data-section tag and size, 100 in all.
    h.reserve(100);
    Store<std::int32_t>(h, kTagDSRB);
    // A header section of 4 bytes holding version 1, so the file reads back under the at-or-above
    // blank rule.
    Store<std::int32_t>(h, 4);
    Store<std::int32_t>(h, 1);
    Store<std::int32_t>(h, kTagGRID);
    Store<std::int32_t>(h, 72);
    Store<std::int32_t>(h, g.nRows);
    Store<std::int32_t>(h, g.nCols);
    // A spacing read from a file, as long as it still gives the extent exactly.
    auto spacing = [](double step, double lo, double hi, int n, double derived) {
        // ReadDSRB computes xMax with this same expression, so a grid read from such a file and
        // left unchanged passes; a changed node count or extent falls back to the spacing from the
        // extent.
        return step > 0 && lo + step * (n - 1) == hi ? step : derived;
    };
    const double xSize = spacing(g.xStep, g.xMin, g.xMax, g.nCols, g.dx());
    const double ySize = spacing(g.yStep, g.yMin, g.yMax, g.nRows, g.dy());
    // In the order ReadDSRB expects: lower-left node, spacings, z range, a zero at offset 56 the
    // reader skips, and the blank value at offset 64.
    for (double d : {g.xMin, g.yMin, xSize, ySize, zr.zMin, zr.zMax, 0.0, kBlank})
        Store<double>(h, d);
    Store<std::int32_t>(h, kTagDATA);
    Store<std::int32_t>(h, static_cast<std::int32_t>(nodes * 8));
    AtomicWriter w(path);
    w.Write(h.data(), h.size());
    // Values in chunks, blanks normalised to the blank value.
    std::vector<double> buf(std::min<std::size_t>(kChunk, nodes));
    for (std::size_t k = 0; k < nodes; k += kChunk) {
        NodesDone(progress, k, nodes);
        std::size_t n = std::min<std::size_t>(kChunk, nodes - k);
        for (std::size_t i = 0; i < n; ++i) {
            double v = g.z[k + i];
            buf[i] = (IsBlank(v) || std::isnan(v)) ? kBlank : v;
        }
        WriteLittleEndian(w, buf.data(), n);
    }
    NodesDone(progress, nodes, nodes);
    w.Commit();
}

}  // namespace

// Blanks and NaN are skipped; the first height sets both ends, after which a value can move at
// most one end, so else-if is enough.
ZRange GridZRange(const Grid& g) {
    ZRange r;
    for (double v : g.z) {
        if (IsBlank(v) || std::isnan(v)) continue;
        if (!r.anyValue) {
            r.zMin = r.zMax = v;
            r.anyValue = true;
        } else if (v < r.zMin) {
            r.zMin = v;
        } else if (v > r.zMax) {
            r.zMax = v;
        }
    }
    return r;
}

GridFormat DetectGridFormat(const std::string& path) {
    // Opens the file only for its first four bytes; the reader chosen afterwards opens it again.
    InFile f(path);
    unsigned char b[4] = {0, 0, 0, 0};
    std::uint64_t n = std::min<std::uint64_t>(4, f.size());
    // n is at most 4, so this refuses any file shorter than four bytes, an empty one included.
    if (n < 4) Fail(path, "too short to be a grid file");
    f.Read(b, 4, "the tag");
    if (std::memcmp(b, "DSAA", 4) == 0) return GridFormat::DSAA;
    // A text grid may also begin with the three bytes tested here instead of its tag; ReadDSAA
    // then looks for "DSAA" after them.
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return GridFormat::DSAA;
    if (std::memcmp(b, "DSBB", 4) == 0) return GridFormat::DSBB;
    if (std::memcmp(b, "DSRB", 4) == 0) return GridFormat::DSRB;
    Fail(path, "not a grid file (unknown tag)");
}

Grid ReadGridFile(const std::string& path, Progress* progress) {
    // Each listed format returns, so the Fail below is reached only by a value outside those
    // three.
    switch (DetectGridFormat(path)) {
        case GridFormat::DSAA:
            return ReadDSAA(path, progress);
        case GridFormat::DSBB:
            return ReadDSBB(path, progress);
        case GridFormat::DSRB:
            return ReadDSRB(path, progress);
    }
    Fail(path, "not a grid file");
}

void WriteGridFile(const std::string& path, const Grid& g, GridFormat f, Progress* progress) {
    // Checked once here for every layout; limits of a single layout, such as DSBB's int16 counts
    // or the size of a DSRB data section, are checked by its writer.
    CheckWritable(path, g);
    switch (f) {
        case GridFormat::DSAA:
            return WriteDSAA(path, g, progress);
        case GridFormat::DSBB:
            return WriteDSBB(path, g, progress);
        case GridFormat::DSRB:
            return WriteDSRB(path, g, progress);
    }
}

}  // namespace orv::engine
