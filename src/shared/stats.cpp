#include "shared/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <random>
#include <stdexcept>

#include "platform/core/events.h"
#include "shared/numtext.h"

namespace orv {

void QuickSortVar(std::vector<double>& a, int first, int last) {
    detail::QuickSortCore(a, first, last, [&](int x, int y) {
        if (x != y) std::swap(a[x], a[y]);
    });
}

namespace {

// The median and the program's quartile table (not interpolation between order
// statistics), reading the i-th smallest of the n values, counted from 1, as s[i].
template <typename Ordered>
void MedianAndQuartiles(int n, Ordered& s, SampleStats& st) {
    st.SampleMed = (n % 2 == 1) ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2;
    // k and m are the whole parts of (n+1)/4 and 3(n+1)/4.
    const int k = (n + 1) / 4;
    const int m = 3 * (n + 1) / 4;
    switch (n % 4) {
        case 0:
            st.Sample1Q = (3 * s[k] + s[k + 1]) / 4;
            st.Sample3Q = (3 * s[m] + s[m + 1]) / 4;
            break;
        case 1:
            st.Sample1Q = s[k + 1];
            st.Sample3Q = s[m];
            break;
        case 2:
            st.Sample1Q = (3 * s[k + 1] + s[k + 2]) / 4;
            st.Sample3Q = n == 2 ? (s[1] + 3 * s[2]) / 4 : (s[m] + 3 * s[m + 1]) / 4;
            break;
        default:
            st.Sample1Q = (s[k] + s[k + 1]) / 2;
            st.Sample3Q = n == 3 ? (s[2] + s[3]) / 2 : (s[m] + s[m + 1]) / 2;
            break;
    }
}

// The few order statistics the table reads. A first reading of the table notes the ranks
// (answering 0); once their values are set, a second reading answers with them.
class Ranks {
  public:
    double operator[](int rank) {
        int i = 0;
        while (i < count_ && rank_[i] < rank)
            ++i;
        if (i < count_ && rank_[i] == rank) return value_[i];
        if (known_ || count_ == kMax) throw std::logic_error("Order statistic not looked up");
        for (int j = count_; j > i; --j)
            rank_[j] = rank_[j - 1];
        rank_[i] = rank;
        ++count_;
        return 0;
    }
    int Count() const { return count_; }
    int Rank(int i) const { return rank_[i]; }  // ascending
    void Set(int i, double value) { value_[i] = value; }
    void Known() { known_ = true; }

  private:
    static constexpr int kMax = 8;
    int count_ = 0;
    bool known_ = false;
    int rank_[kMax] = {};
    double value_[kMax] = {};
};

// The values at the noted ranks of a[0..n-1] (ranks counted from 1), by selection: each
// rank is looked for only beyond the previous one. `a` is reordered.
void SelectInPlace(double* a, int n, Ranks& r, int rankOffset = 0, int from = 0, int to = -1) {
    if (to < 0) to = r.Count() - 1;
    int start = 0;
    for (int i = from; i <= to; ++i) {
        const int at = r.Rank(i) - rankOffset - 1;
        std::nth_element(a + start, a + at, a + n);
        r.Set(i, a[at]);
        start = at + 1;
    }
}

// From this many values on, the ranks are found through a count of the values in equal
// slices of [lo, hi]: only the slices holding a wanted rank are copied and searched.
constexpr int kSlicedFrom = 4096;
constexpr int kSlices = 4096;

// Slice of x in [lo, hi] for scale = kSlices / (hi - lo). Subtraction and multiplication
// round monotonically, so a smaller value never lands in a later slice: every slice holds
// one run of consecutive ranks.
inline int SliceOf(double x, double lo, double scale) {
    const int b = static_cast<int>((x - lo) * scale);
    return b < kSlices ? b : kSlices - 1;
}

// The sum in list order and the least and greatest values, taken two ways so that only
// the sum waits on the value before. (Out of line: inlined, the compiler spilled them.)
// NaN is never taken as least or greatest; it makes the sum NaN.
struct Scan {
    double sum, lo, hi;
};
[[gnu::noinline]] Scan ScanSample(const double* x, int n) {
    double sum = 0, lo0 = x[0], lo1 = x[0], hi0 = x[0], hi1 = x[0];
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const double a = x[i], b = x[i + 1];
        sum += a;
        sum += b;
        lo0 = a < lo0 ? a : lo0;
        lo1 = b < lo1 ? b : lo1;
        hi0 = a > hi0 ? a : hi0;
        hi1 = b > hi1 ? b : hi1;
    }
    if (i < n) {
        sum += x[i];
        lo0 = x[i] < lo0 ? x[i] : lo0;
        hi0 = x[i] > hi0 ? x[i] : hi0;
    }
    return {sum, lo1 < lo0 ? lo1 : lo0, hi1 > hi0 ? hi1 : hi0};
}

bool HasNegativeZero(const double* x, int n) {
    for (int i = 0; i < n; ++i)
        if (x[i] == 0 && std::signbit(x[i])) return true;
    return false;
}

// Counts of the values of x[0..n-1] in each slice, and their sum of squared deviations
// from the mean in list order. Neighbouring values often share a slice: four tables of
// counts, added at the end, let them be counted without waiting on each other.
[[gnu::noinline]] double CountSlices(const double* x, int n, double mean, double lo, double scale,
                                     std::vector<int>& count) {
    std::vector<int> part(4 * kSlices, 0);
    int* c0 = part.data();
    int* c1 = c0 + kSlices;
    int* c2 = c1 + kSlices;
    int* c3 = c2 + kSlices;
    double ss = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const double a = x[i], b = x[i + 1], c = x[i + 2], d = x[i + 3];
        ss += (a - mean) * (a - mean);
        ss += (b - mean) * (b - mean);
        ss += (c - mean) * (c - mean);
        ss += (d - mean) * (d - mean);
        ++c0[SliceOf(a, lo, scale)];
        ++c1[SliceOf(b, lo, scale)];
        ++c2[SliceOf(c, lo, scale)];
        ++c3[SliceOf(d, lo, scale)];
    }
    for (; i < n; ++i) {
        ss += (x[i] - mean) * (x[i] - mean);
        ++c0[SliceOf(x[i], lo, scale)];
    }
    count.resize(kSlices);
    for (int b = 0; b < kSlices; ++b)
        count[b] = c0[b] + c1[b] + c2[b] + c3[b];
    return ss;
}

}  // namespace

SampleStats DescribeSample(const std::vector<double>& v, int first, int last) {
    SampleStats st;
    if (last < first) return st;  // nothing to describe: all zeros
    if (first < 0 || static_cast<size_t>(last) >= v.size())
        throw std::out_of_range("Sample range " + std::to_string(first) + ".." +
                                std::to_string(last) + " lies outside the list");
    const int n = last - first + 1;
    const double* x = v.data() + first;
    const Scan scan = ScanSample(x, n);
    st.SampleMean = scan.sum / n;
    const double mean = st.SampleMean;
    const double lo = scan.lo, hi = scan.hi;

    Ranks ranks;
    MedianAndQuartiles(n, ranks, st);  // notes the ranks it needs
    ranks.Known();
    if (ranks.Rank(0) < 1 || ranks.Rank(ranks.Count() - 1) > n)
        throw std::logic_error("Quartile rank outside the sample");

    // A sorted list is needed only where the order of the list decides an order statistic:
    // NaN (which makes the sum NaN; so does a sum of both infinities, whose list is sorted
    // too) and a zero statistic where 0 and -0 may both be present. Elsewhere each order
    // statistic is one value whatever the order of equal values, and selection finds it.
    bool select = !std::isnan(scan.sum);
    const double span = hi - lo;
    const bool sliced = select && n >= kSlicedFrom && span > 0 && std::isfinite(span) &&
                        std::isfinite(kSlices / span);
    const double scale = sliced ? kSlices / span : 0;
    std::vector<int> sliceCount;
    if (n > 1) {
        double ss = 0;
        if (sliced) {
            ss = CountSlices(x, n, mean, lo, scale, sliceCount);
        } else {
            for (int i = 0; i < n; ++i)
                ss += (x[i] - mean) * (x[i] - mean);
        }
        st.SampleSD = std::sqrt(ss / (n - 1));
    }

    if (select) {
        if (span == 0) {
            for (int i = 0; i < ranks.Count(); ++i)
                ranks.Set(i, lo);
        } else if (!sliced) {
            std::vector<double> a(x, x + n);
            SelectInPlace(a.data(), n, ranks);
        } else {
            // The slice of each wanted rank and the ranks before that slice.
            struct Wanted {
                int slice, before, firstRank, lastRank;  // indexes into `ranks`
            };
            std::vector<Wanted> wanted;
            int before = 0, slice = 0;
            for (int i = 0; i < ranks.Count(); ++i) {
                while (before + sliceCount[slice] < ranks.Rank(i))
                    before += sliceCount[slice++];
                if (!wanted.empty() && wanted.back().slice == slice)
                    wanted.back().lastRank = i;
                else
                    wanted.push_back({slice, before, i, i});
            }
            std::vector<signed char> slot(kSlices, -1);
            std::vector<std::vector<double>> copies(wanted.size());
            for (size_t w = 0; w < wanted.size(); ++w) {
                slot[wanted[w].slice] = static_cast<signed char>(w);
                copies[w].reserve(sliceCount[wanted[w].slice]);
            }
            for (int i = 0; i < n; ++i) {
                const int w = slot[SliceOf(x[i], lo, scale)];
                if (w >= 0) copies[w].push_back(x[i]);
            }
            for (size_t w = 0; w < wanted.size(); ++w)
                SelectInPlace(copies[w].data(), static_cast<int>(copies[w].size()), ranks,
                              wanted[w].before, wanted[w].firstRank, wanted[w].lastRank);
        }
        bool zero = lo == 0 || hi == 0;
        for (int i = 0; i < ranks.Count(); ++i)
            zero = zero || ranks[ranks.Rank(i)] == 0;
        if (zero && HasNegativeZero(x, n)) select = false;
    }
    if (select) {
        st.SampleMin = lo;
        st.SampleMax = hi;
        MedianAndQuartiles(n, ranks, st);
        return st;
    }
    // The sorted copy counted from 1, in the order the program's sort leaves it.
    std::vector<double> s(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 0; i < n; ++i)
        s[i + 1] = x[i];
    QuickSortVar(s, 1, n);
    st.SampleMin = s[1];
    st.SampleMax = s[n];
    MedianAndQuartiles(n, s, st);
    return st;
}

// Bins of `width` from lo: row k (1..nBins) holds its lower limit lo + width*(k-1) in
// column 1 and the count of values in [its limit, next limit) in column 2; row 0
// counts the values in [lo - width, lo), which callers do not report.
// Values with no bin are counted nowhere and never written outside the table: NaN
// and infinities, values below lo - width, and values beyond the last bin that lie
// above hi. A value at or above the last bin's upper limit but not above hi - a slope
// of exactly 90 or an orientation of exactly 360, from an arctangent at its limit, or
// a top value that the rounding of the division by the width lifts one row too high -
// is counted in the last bin.
HistTable BuildHistogram(const std::vector<double>& v, int first, int last, double width, double lo,
                         double hi) {
    if (!(width > 0) || !std::isfinite(lo) || !std::isfinite(hi))
        throw std::invalid_argument("The histogram needs a bin width above 0 and finite limits");
    const double bins = RoundHalfEven((hi - lo) / width, 0);
    if (bins > 100000000.0)
        throw std::invalid_argument("Too many histogram bins for a width of " +
                                    FormatGeneral(width));
    HistTable t;
    t.nBins = bins > 0 ? static_cast<int>(bins) : 0;
    t.cells.assign(static_cast<size_t>(t.nBins + 1) * 3, 0.0);
    for (int k = 1; k <= t.nBins; ++k)
        t.at(k, 1) = lo + width * (k - 1);
    if (last < first) return t;
    if (first < 0 || static_cast<size_t>(last) >= v.size())
        throw std::out_of_range("Histogram range " + std::to_string(first) + ".." +
                                std::to_string(last) + " lies outside the list");
    for (int i = first; i <= last; ++i) {
        const double x = v[i];
        if (!std::isfinite(x)) continue;
        const double f = std::floor((x - lo) / width);
        if (f < -1) continue;  // below lo - width
        if (f + 1 > t.nBins) {
            if (x > hi || t.nBins == 0) continue;
            t.at(t.nBins, 2) += 1;
            continue;
        }
        t.at(static_cast<int>(f) + 1, 2) += 1;
    }
    return t;
}

// ---- Pseudo-random numbers ----------------------------------------------------

namespace {
// Never seeded from the clock, as before: the same sequence on every start, which the
// warm-up then advances by a clock-dependent count.
std::mt19937_64& Generator() {
    static std::mt19937_64 gen(0x5DEECE66DULL);
    return gen;
}
}  // namespace

double Rnd() {
    // 53 random bits: uniform in [0, 1).
    return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

void SeedRandom(std::uint64_t seed) {
    Generator().seed(seed);
}

int WarmUpCount(int dayOfMonth, int minute, int second, double r) {
    const double x =
        RoundHalfEven(dayOfMonth * static_cast<double>(minute) * second * r / 108000, 3);
    return static_cast<int>(CLngHalfEven(1000 * x));
}

void WarmUpRandom() {
    const double r = Rnd();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    const int count = WarmUpCount(local.tm_mday, local.tm_min, local.tm_sec, r);
    for (int i = 0; i < count; ++i)
        Rnd();
}

// ---- Bubble sort --------------------------------------------------------------

namespace {
template <typename T>
bool CopyIf(const std::any& values, std::vector<double>& out) {
    if (const auto* p = std::any_cast<std::vector<T>>(&values)) {
        out.assign(p->begin(), p->end());
        return true;
    }
    return false;
}
}  // namespace

std::optional<std::vector<double>> BubbleSortCopy(const std::any& values) {
    std::vector<double> a;
    if (!CopyIf<double>(values, a) && !CopyIf<float>(values, a) && !CopyIf<int>(values, a) &&
        !CopyIf<long>(values, a) && !CopyIf<long long>(values, a))
        return std::nullopt;
    try {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (size_t j = a.size() >= 2 ? a.size() - 1 : 0; j-- > 0;) {
                if (a[j + 1] < a[j]) {
                    DoEvents();
                    std::swap(a[j], a[j + 1]);
                    exchanged = true;
                }
            }
        }
    } catch (...) {
        return std::nullopt;
    }
    return a;
}

}  // namespace orv
