#include "engine/ops/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/data/datafile.h"
#include "engine/grid/atomic_write.h"
#include "engine/grid/gridfile.h"
#include "engine/grid/interp.h"

namespace orv::engine {

namespace {

__extension__ typedef __int128 Int128;

// v = m * 10^e, from the shortest text that reads back as v.
bool ShortestDecimal(double v, Int128& m, int& e) {
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    if (ec != std::errc()) return false;
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    Int128 digits = 0;
    int count = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') continue;
        digits = digits * 10 + (*p - '0');
        ++count;
    }
    if (p == end) return false;
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exp);
    m = negative ? -digits : digits;
    e = exp - (count - 1);
    return true;
}

Int128 Pow10(int k) {
    Int128 r = 1;
    while (k-- > 0)
        r *= 10;
    return r;
}

Int128 Abs(Int128 v) {
    return v < 0 ? -v : v;
}

std::string DigitsOf(Int128 v) {
    if (v == 0) return "0";
    std::string s;
    for (Int128 a = Abs(v); a > 0; a /= 10)
        s += static_cast<char>('0' + static_cast<int>(a % 10));
    if (v < 0) s += '-';
    std::reverse(s.begin(), s.end());
    return s;
}

}  // namespace

double DecimalNode(double lo, double hi, int n, int i) {
    if (i <= 0) return lo;
    if (i >= n - 1) return hi;
    const double plain = lo + i * ((hi - lo) / (n - 1));
    Int128 a = 0, b = 0;
    int ea = 0, eb = 0;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !ShortestDecimal(lo, a, ea) ||
        !ShortestDecimal(hi, b, eb))
        return plain;
    // Both limits as whole numbers of one decimal unit 10^e; limits of very different
    // magnitudes (or a product that would not fit) keep the binary value.
    const int e = std::min(ea, eb);
    if (ea - e > 12 || eb - e > 12) return plain;
    a *= Pow10(ea - e);
    b *= Pow10(eb - e);
    const Int128 D = n - 1;
    const Int128 limit = Pow10(36) / (2 * D);
    if (Abs(a) >= limit || Abs(b) >= limit) return plain;
    Int128 N = a * D + (b - a) * i;  // the node lies at N / D units
    if (N == 0) return 0.0;
    // At least 20 significant digits of the quotient, the last rounded: the one rounding
    // to a double then gives the double nearest the decimal node.
    int k = 0;
    const Int128 enough = D * Pow10(20);
    while (Abs(N) < enough) {
        N *= 10;
        ++k;
    }
    const Int128 q = (N + (N < 0 ? -(D / 2) : D / 2)) / D;
    const std::string text = DigitsOf(q) + "e" + std::to_string(e - k);
    double x = plain;
    std::from_chars(text.data(), text.data() + text.size(), x);
    return x;
}

namespace {

// Appends the XYZ lines of the grid to `s`, handing `s` to `flush` whenever it grows
// past `chunk` bytes (and once at the end). `progress` hears the nodes done row by row.
template <class Flush>
void XYZLines(const Grid& g, std::string& s, std::size_t chunk, Flush flush,
              Progress* progress = nullptr) {
    const auto nodes = static_cast<std::int64_t>(g.z.size());
    // Node coordinates as the decimal limits place them, each rounded once (0.45, not
    // 0.44999999999999996), the last node exactly on the maximum.
    std::vector<std::string> xt(g.nCols);
    for (int c = 0; c < g.nCols; ++c)
        xt[c] = FormatRoundTrip(DecimalNode(g.xMin, g.xMax, g.nCols, c));
    std::string yt;
    for (int r = 0; r < g.nRows; ++r) {
        if (progress) progress->Step(static_cast<std::int64_t>(r) * g.nCols, nodes);
        yt = FormatRoundTrip(DecimalNode(g.yMin, g.yMax, g.nRows, r));
        for (int c = 0; c < g.nCols; ++c) {
            double v = g.at(c, r);
            s += xt[c];
            s += ' ';
            s += yt;
            s += ' ';
            AppendRoundTrip(s, (IsBlank(v) || std::isnan(v)) ? kBlank : v);
            s += "\r\n";
            if (s.size() >= chunk) flush(s);
        }
    }
    flush(s);
    if (progress) progress->Step(nodes, nodes);
}

}  // namespace

void WriteXYZFile(const std::string& path, const Grid& g, Progress* progress) {
    AtomicWriter w(path);
    std::string s;
    constexpr std::size_t kChunk = 1 << 20;
    s.reserve(kChunk + 256);
    XYZLines(
        g, s, kChunk,
        [&](std::string& buf) {
            w.Write(buf);
            buf.clear();
        },
        progress);
    w.Commit();
}

void WriteGridOutput(const std::string& path, const Grid& g, const GridOutput& out,
                     Progress* progress) {
    if (out.xyz)
        WriteXYZFile(path, g, progress);
    else
        WriteGridFile(path, g, out.format, progress);
}

void GridConvert(const ConvertArgs& a, Progress* progress) {
    ProgressPart reading(progress, 0.0, 0.5), writing(progress, 0.5, 1.0);
    Grid g = ReadGridFile(a.InGrid, &reading);
    WriteGridOutput(a.OutGrid, g, a.out, &writing);
}

}  // namespace orv::engine
