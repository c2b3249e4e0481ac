#include "shared/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <random>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// slices of a range: only the slices holding a wanted rank are copied and searched.
constexpr int kSlicedFrom = 4096;
constexpr int kSlices = 4096;
// From this many values on, the passes are shared among threads where the caller gives
// them.
constexpr int kSharedFrom = 65536;

// Values to slices: (x - lo) * scale, limited to the slices there are. Subtraction and
// multiplication round monotonically and the limits keep the order, so a smaller value
// never lands in a later slice: every slice holds one run of consecutive ranks, whatever
// the range (values below it share the first slice, values above it the last). NaN,
// whose slice does not matter, lands in the first.
struct Slicing {
    double lo = 0, scale = 0;
    bool On() const { return scale > 0; }
};
#if defined(__SSE2__)
inline int SliceOf(double x, const Slicing& s) {
    __m128d t = _mm_set_sd((x - s.lo) * s.scale);
    t = _mm_max_sd(t, _mm_setzero_pd());         // 0 for NaN and below
    t = _mm_min_sd(t, _mm_set_sd(kSlices - 1));  // and never past the last slice
    return _mm_cvttsd_si32(t);
}
#else
inline int SliceOf(double x, const Slicing& s) {
    double t = (x - s.lo) * s.scale;
    t = t > 0 ? t : 0;
    t = t < kSlices - 1 ? t : kSlices - 1;
    return static_cast<int>(t);
}
#endif

// Slices over [lo, hi], or none where that range is empty or too wide or narrow to cut.
Slicing SlicesOver(double lo, double hi) {
    const double span = hi - lo;
    if (!(span > 0) || !std::isfinite(span) || !std::isfinite(kSlices / span)) return {};
    return {lo, kSlices / span};
}

// Slices over the range of a few values spread through the list: the range of the whole
// list is known only after a pass over it, in which the values are to be counted already.
Slicing SlicesFromSample(const double* x, int n) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    const int step = std::max(1, n / 1024);
    for (int i = 0; i < n; i += step) {
        lo = x[i] < lo ? x[i] : lo;
        hi = x[i] > hi ? x[i] : hi;
    }
    return SlicesOver(lo, hi);
}

// The sum of x[0..n-1] in list order, their least and greatest values (NaN is never
// taken as either, unless x[0] is NaN), and, with `slicing` on, the number of values in
// each slice. Only the sum waits on the value before; neighbouring values often share a
// slice, so four tables of counts, added at the end, let them be counted without
// waiting on each other. (Out of line: inlined, the compiler kept the totals in memory.)
struct FirstPass {
    double sum, lo, hi;
};
#if defined(__SSE2__)
// The first pass over x[0..4m-1] for m = n / 4, two values at a time where each is treated
// alike: the least and greatest (MINPD and MAXPD keep the second operand for NaN, as the
// comparisons of the plain pass do) and the slices. The sum still adds one value after
// the other, from `sum` on. (A function of its own: within the larger one, the compiler
// kept the sum in memory.)
[[gnu::noinline]] FirstPass SumLimitsAndCountPairs(const double* x, int n, const Slicing& s,
                                                   double sum, int* c0, int* c1, int* c2, int* c3) {
    __m128d lo = _mm_set1_pd(x[0]), hi = lo;
    const __m128d from = _mm_set1_pd(s.lo), scale = _mm_set1_pd(s.scale);
    const __m128d zero = _mm_setzero_pd(), last = _mm_set1_pd(kSlices - 1);
    for (int i = 0; i + 4 <= n; i += 4) {
        const __m128d ab = _mm_loadu_pd(x + i), cd = _mm_loadu_pd(x + i + 2);
        sum += x[i];
        sum += x[i + 1];
        sum += x[i + 2];
        sum += x[i + 3];
        lo = _mm_min_pd(ab, lo);
        lo = _mm_min_pd(cd, lo);
        hi = _mm_max_pd(ab, hi);
        hi = _mm_max_pd(cd, hi);
        const __m128i sab = _mm_cvttpd_epi32(
            _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_sub_pd(ab, from), scale), zero), last));
        const __m128i scd = _mm_cvttpd_epi32(
            _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_sub_pd(cd, from), scale), zero), last));
        ++c0[_mm_cvtsi128_si32(sab)];
        ++c1[_mm_cvtsi128_si32(_mm_shuffle_epi32(sab, 1))];
        ++c2[_mm_cvtsi128_si32(scd)];
        ++c3[_mm_cvtsi128_si32(_mm_shuffle_epi32(scd, 1))];
    }
    const double lo0 = _mm_cvtsd_f64(lo), lo1 = _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
    const double hi0 = _mm_cvtsd_f64(hi), hi1 = _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
    return {sum, lo1 < lo0 ? lo1 : lo0, hi1 > hi0 ? hi1 : hi0};
}
#endif

[[gnu::noinline]] FirstPass SumLimitsAndCount(const double* x, int n, const Slicing& slicing,
                                              std::vector<int>& count) {
    double sum = 0, lo0 = x[0], lo1 = x[0], hi0 = x[0], hi1 = x[0];
    std::vector<int> part(slicing.On() ? 4 * kSlices : 4, 0);
    int* c0 = part.data();
    int* c1 = c0 + part.size() / 4;
    int* c2 = c1 + part.size() / 4;
    int* c3 = c2 + part.size() / 4;
    const Slicing s = slicing.On() ? slicing : Slicing{0, 0};  // all in slice 0 when off
    int i = 0;
#if defined(__SSE2__)
    const FirstPass fast = SumLimitsAndCountPairs(x, n, s, sum, c0, c1, c2, c3);
    i = n / 4 * 4;
    sum = fast.sum;
    lo0 = lo1 = fast.lo;
    hi0 = hi1 = fast.hi;
#endif
    for (; i + 4 <= n; i += 4) {
        const double a = x[i], b = x[i + 1], c = x[i + 2], d = x[i + 3];
        sum += a;
        sum += b;
        sum += c;
        sum += d;
        lo0 = a < lo0 ? a : lo0;
        lo1 = b < lo1 ? b : lo1;
        lo0 = c < lo0 ? c : lo0;
        lo1 = d < lo1 ? d : lo1;
        hi0 = a > hi0 ? a : hi0;
        hi1 = b > hi1 ? b : hi1;
        hi0 = c > hi0 ? c : hi0;
        hi1 = d > hi1 ? d : hi1;
        ++c0[SliceOf(a, s)];
        ++c1[SliceOf(b, s)];
        ++c2[SliceOf(c, s)];
        ++c3[SliceOf(d, s)];
    }
    for (; i < n; ++i) {
        sum += x[i];
        lo0 = x[i] < lo0 ? x[i] : lo0;
        hi0 = x[i] > hi0 ? x[i] : hi0;
        ++c0[SliceOf(x[i], s)];
    }
    if (slicing.On()) {
        count.resize(kSlices);
        for (int b = 0; b < kSlices; ++b)
            count[b] = c0[b] + c1[b] + c2[b] + c3[b];
    }
    return {sum, lo1 < lo0 ? lo1 : lo0, hi1 > hi0 ? hi1 : hi0};
}

// Only the counts, for lists whose sample gave no slices.
[[gnu::noinline]] void CountSlices(const double* x, int n, const Slicing& s,
                                   std::vector<int>& count) {
    count.assign(kSlices, 0);
    for (int i = 0; i < n; ++i)
        ++count[SliceOf(x[i], s)];
}

// The sum of squared deviations of x[0..n-1] from the mean, in list order, and with slot
// given (the copy each slice goes to, or -1) the values of those slices written from
// to[0], to[1], ... on.
[[gnu::noinline]] double SquaresAndCopies(const double* x, int n, double mean, const Slicing& s,
                                          const signed char* slot, double** to) {
    double ss = 0;
    if (!slot) {
        for (int i = 0; i < n; ++i)
            ss += (x[i] - mean) * (x[i] - mean);
        return ss;
    }
    double* place[8];
    for (int w = 0; w < 8; ++w)
        place[w] = to[w];
    int i = 0;
#if defined(__SSE2__)
    // Two values at a time for the deviations and the slices; the squares are still added
    // one after the other.
    const __m128d m = _mm_set1_pd(mean), from = _mm_set1_pd(s.lo), scale = _mm_set1_pd(s.scale);
    const __m128d zero = _mm_setzero_pd(), last = _mm_set1_pd(kSlices - 1);
    for (; i + 2 <= n; i += 2) {
        const __m128d ab = _mm_loadu_pd(x + i);
        const __m128d d = _mm_sub_pd(ab, m);
        const __m128d sq = _mm_mul_pd(d, d);
        ss += _mm_cvtsd_f64(sq);
        ss += _mm_cvtsd_f64(_mm_unpackhi_pd(sq, sq));
        const __m128i sab = _mm_cvttpd_epi32(
            _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_sub_pd(ab, from), scale), zero), last));
        const int wa = slot[_mm_cvtsi128_si32(sab)];
        const int wb = slot[_mm_cvtsi128_si32(_mm_shuffle_epi32(sab, 1))];
        if (wa >= 0) *place[wa]++ = x[i];
        if (wb >= 0) *place[wb]++ = x[i + 1];
    }
#endif
    for (; i < n; ++i) {
        ss += (x[i] - mean) * (x[i] - mean);
        const int w = slot[SliceOf(x[i], s)];
        if (w >= 0) *place[w]++ = x[i];
    }
    return ss;
}

// ---- The passes shared among threads: the sums on one thread, the rest on the others.

// The sum of x[0..n-1] in list order, and the sum of squared deviations from the mean.
[[gnu::noinline]] double PlainSum(const double* x, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    return sum;
}
[[gnu::noinline]] double PlainSquares(const double* x, int n, double mean) {
    double ss = 0;
    for (int i = 0; i < n; ++i)
        ss += (x[i] - mean) * (x[i] - mean);
    return ss;
}

// The least and greatest values of x[0..n-1] (as SumLimitsAndCount takes them) and, with
// `count`, the number of values in each slice.
[[gnu::noinline]] FirstPass LimitsAndCount(const double* x, int n, const Slicing& s, int* count) {
    double lo0 = x[0], lo1 = x[0], hi0 = x[0], hi1 = x[0];
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const double a = x[i], b = x[i + 1];
        lo0 = a < lo0 ? a : lo0;
        lo1 = b < lo1 ? b : lo1;
        hi0 = a > hi0 ? a : hi0;
        hi1 = b > hi1 ? b : hi1;
        if (count) {
            ++count[SliceOf(a, s)];
            ++count[SliceOf(b, s)];
        }
    }
    if (i < n) {
        lo0 = x[i] < lo0 ? x[i] : lo0;
        hi0 = x[i] > hi0 ? x[i] : hi0;
        if (count) ++count[SliceOf(x[i], s)];
    }
    return {0, lo1 < lo0 ? lo1 : lo0, hi1 > hi0 ? hi1 : hi0};
}

// The values of x[0..n-1] in the slices that have a copy (slot not -1), written from
// to[slot] on.
[[gnu::noinline]] void CopyWanted(const double* x, int n, const Slicing& s, const signed char* slot,
                                  double** to) {
    double* place[8];
    for (int w = 0; w < 8; ++w)
        place[w] = to[w];
    for (int i = 0; i < n; ++i) {
        const int w = slot[SliceOf(x[i], s)];
        if (w >= 0) *place[w]++ = x[i];
    }
}

bool HasNegativeZero(const double* x, int n) {
    for (int i = 0; i < n; ++i)
        if (x[i] == 0 && std::signbit(x[i])) return true;
    return false;
}

}  // namespace

SampleStats DescribeSample(const std::vector<double>& v, int first, int last) {
    if (last < first) return {};  // nothing to describe: all zeros
    if (first < 0 || static_cast<size_t>(last) >= v.size())
        throw std::out_of_range("Sample range " + std::to_string(first) + ".." +
                                std::to_string(last) + " lies outside the list");
    return DescribeSample(v.data() + first, static_cast<std::size_t>(last - first) + 1);
}

SampleStats DescribeSample(const double* values, std::size_t count, const RunPartsFn& runParts) {
    SampleStats st;
    if (count == 0) return st;
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("Too many values to describe");
    const int n = static_cast<int>(count);
    const double* x = values;

    Ranks ranks;
    MedianAndQuartiles(n, ranks, st);  // notes the ranks it needs
    ranks.Known();
    if (ranks.Rank(0) < 1 || ranks.Rank(ranks.Count() - 1) > n)
        throw std::logic_error("Quartile rank outside the sample");

    // Two passes: the sum and the least and greatest values (with the number of values in
    // each slice of a range taken from a sample); the squared deviations from the mean
    // (with the values of the slices that hold the wanted ranks). Given threads, one adds
    // up the sums in list order while the others take the rest, a block of the list each.
    const int blocks = runParts && n >= kSharedFrom ? std::min(16, n / (kSharedFrom / 2)) : 0;
    auto blockOf = [&](int b, int& from, int& size) {
        from = static_cast<int>(static_cast<long long>(n) * b / blocks);
        size = static_cast<int>(static_cast<long long>(n) * (b + 1) / blocks) - from;
    };
    Slicing slicing = n >= kSlicedFrom ? SlicesFromSample(x, n) : Slicing{};
    std::vector<int> sliceCount;
    std::vector<int> blockCount;  // blocks x kSlices
    FirstPass first;
    if (blocks > 0) {
        std::vector<FirstPass> limits(blocks);
        if (slicing.On()) blockCount.assign(static_cast<std::size_t>(blocks) * kSlices, 0);
        // Part 0, the longest, is the sum: it is taken first.
        runParts(blocks + 1, [&](int part) {
            if (part == 0) {
                first.sum = PlainSum(x, n);
                return;
            }
            const int b = part - 1;
            int from, size;
            blockOf(b, from, size);
            limits[b] = LimitsAndCount(
                x + from, size, slicing,
                slicing.On() ? blockCount.data() + static_cast<std::size_t>(b) * kSlices : nullptr);
        });
        first.lo = limits[0].lo;
        first.hi = limits[0].hi;
        for (const FirstPass& l : limits) {
            first.lo = l.lo < first.lo ? l.lo : first.lo;
            first.hi = l.hi > first.hi ? l.hi : first.hi;
        }
        if (slicing.On()) {
            sliceCount.assign(kSlices, 0);
            for (int b = 0; b < blocks; ++b)
                for (int k = 0; k < kSlices; ++k)
                    sliceCount[k] += blockCount[static_cast<std::size_t>(b) * kSlices + k];
        }
    } else {
        first = SumLimitsAndCount(x, n, slicing, sliceCount);
    }
    st.SampleMean = first.sum / n;
    const double mean = st.SampleMean;
    const double lo = first.lo, hi = first.hi, span = hi - lo;
    const bool nan = std::isnan(first.sum);
    if (!slicing.On() && !nan && n >= kSlicedFrom) {
        // The sample was all one value: slices over the whole range, counted on their own.
        slicing = SlicesOver(lo, hi);
        if (slicing.On() && blocks == 0) CountSlices(x, n, slicing, sliceCount);
        if (slicing.On() && blocks > 0) {
            blockCount.assign(static_cast<std::size_t>(blocks) * kSlices, 0);
            runParts(blocks, [&](int b) {
                int from, size;
                blockOf(b, from, size);
                LimitsAndCount(x + from, size, slicing,
                               blockCount.data() + static_cast<std::size_t>(b) * kSlices);
            });
            sliceCount.assign(kSlices, 0);
            for (int b = 0; b < blocks; ++b)
                for (int k = 0; k < kSlices; ++k)
                    sliceCount[k] += blockCount[static_cast<std::size_t>(b) * kSlices + k];
        }
    }
    const bool sliced = slicing.On() && !nan;

    // A sorted list is needed only where the order of the list decides an order statistic:
    // NaN (which makes the sum NaN; so does a sum of both infinities, whose list is sorted
    // too) and a zero statistic where 0 and -0 may both be present. Elsewhere each order
    // statistic is one value whatever the order of equal values, and selection finds it.
    bool select = !nan;

    // The slice of each wanted rank and the ranks before that slice.
    struct Wanted {
        int slice, before, firstRank, lastRank;  // indexes into `ranks`
    };
    std::vector<Wanted> wanted;
    std::vector<signed char> slot;
    std::vector<double> copies;  // the wanted slices one after the other
    double* to[8] = {};
    if (sliced && select) {
        int before = 0, slice = 0;
        for (int i = 0; i < ranks.Count(); ++i) {
            while (before + sliceCount[slice] < ranks.Rank(i))
                before += sliceCount[slice++];
            if (!wanted.empty() && wanted.back().slice == slice)
                wanted.back().lastRank = i;
            else
                wanted.push_back({slice, before, i, i});
        }
        slot.assign(kSlices, -1);
        std::size_t size = 0;
        for (const Wanted& w : wanted)
            size += sliceCount[w.slice];
        copies.resize(size);
        size = 0;
        for (size_t w = 0; w < wanted.size(); ++w) {
            slot[wanted[w].slice] = static_cast<signed char>(w);
            to[w] = copies.data() + size;
            size += sliceCount[wanted[w].slice];
        }
    }
    if (blocks > 0) {
        // Each block writes its values of a wanted slice after those of the blocks before.
        double ss = 0;
        runParts(blocks + 1, [&](int part) {
            if (part == 0) {
                ss = PlainSquares(x, n, mean);
                return;
            }
            if (slot.empty()) return;
            const int block = part - 1;
            double* from[8] = {};
            for (std::size_t w = 0; w < wanted.size(); ++w) {
                from[w] = to[w];
                for (int b = 0; b < block; ++b)
                    from[w] += blockCount[static_cast<std::size_t>(b) * kSlices + wanted[w].slice];
            }
            int start, size;
            blockOf(block, start, size);
            CopyWanted(x + start, size, slicing, slot.data(), from);
        });
        st.SampleSD = std::sqrt(ss / (n - 1));
    } else if (n > 1) {
        const double ss =
            SquaresAndCopies(x, n, mean, slicing, slot.empty() ? nullptr : slot.data(), to);
        st.SampleSD = std::sqrt(ss / (n - 1));
    }

    if (select) {
        if (span == 0) {
            for (int i = 0; i < ranks.Count(); ++i)
                ranks.Set(i, lo);
        } else if (slot.empty()) {
            std::vector<double> a(x, x + n);
            SelectInPlace(a.data(), n, ranks);
        } else {
            double* from = copies.data();
            for (const Wanted& w : wanted) {
                const int size = sliceCount[w.slice];
                SelectInPlace(from, size, ranks, w.before, w.firstRank, w.lastRank);
                from += size;
            }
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
