#include "shared/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "shared/numtext.h"

namespace orv {

void QuickSortVar(std::vector<double>& a, int first, int last) {
    detail::QuickSortCore(a, first, last, [&](int x, int y) {
        if (x != y) std::swap(a[x], a[y]);
    });
}

namespace {

// The median and the program's quartile table (not interpolation between order
// statistics), reading the i-th smallest of the n values, counted from 1, as s(i).
template <typename Ordered>
void MedianAndQuartiles(int n, const Ordered& s, SampleStats& st) {
    st.SampleMed = (n % 2 == 1) ? s((n + 1) / 2) : (s(n / 2) + s(n / 2 + 1)) / 2;
    // k and m are the whole parts of (n+1)/4 and 3(n+1)/4.
    const int k = (n + 1) / 4;
    const int m = 3 * (n + 1) / 4;
    switch (n % 4) {
        case 0:
            st.Sample1Q = (3 * s(k) + s(k + 1)) / 4;
            st.Sample3Q = (3 * s(m) + s(m + 1)) / 4;
            break;
        case 1:
            st.Sample1Q = s(k + 1);
            st.Sample3Q = s(m);
            break;
        case 2:
            st.Sample1Q = (3 * s(k + 1) + s(k + 2)) / 4;
            st.Sample3Q = n == 2 ? (s(1) + 3 * s(2)) / 4 : (s(m) + 3 * s(m + 1)) / 4;
            break;
        default:
            st.Sample1Q = (s(k) + s(k + 1)) / 2;
            st.Sample3Q = n == 3 ? (s(2) + s(3)) / 2 : (s(m) + s(m + 1)) / 2;
            break;
    }
}

// The values of the given ranks (counted from 1) among x[0..n-1], by selection in a copy:
// each rank is looked for only among the values above the one before.
std::map<int, double> OrderStatistics(const double* x, int n, const std::set<int>& ranks) {
    std::vector<double> a(x, x + n);
    std::map<int, double> value;
    auto from = a.begin();
    for (int rank : ranks) {
        const auto at = a.begin() + (rank - 1);
        std::nth_element(from, at, a.end());
        value[rank] = *at;
        from = at + 1;
    }
    return value;
}

}  // namespace

SampleStats DescribeSample(const std::vector<double>& v, int first, int last) {
    if (last < first) return {};  // nothing to describe: all zeros
    if (first < 0 || static_cast<size_t>(last) >= v.size())
        throw std::out_of_range("Sample range " + std::to_string(first) + ".." +
                                std::to_string(last) + " lies outside the list");
    return DescribeSample(v.data() + first, static_cast<std::size_t>(last - first) + 1);
}

SampleStats DescribeSample(const double* x, std::size_t count) {
    SampleStats st;
    if (count == 0) return st;
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("Too many values to describe");
    const int n = static_cast<int>(count);

    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    st.SampleMean = sum / n;
    if (n > 1) {
        double squares = 0;
        for (int i = 0; i < n; ++i)
            squares += (x[i] - st.SampleMean) * (x[i] - st.SampleMean);
        st.SampleSD = std::sqrt(squares / (n - 1));
    }

    // The order statistics are the values of the program's sorted list. Each is one value
    // whatever the order of equal values, so selection finds it, except with NaN (which
    // makes the sum NaN, as does a sum of both infinities) and where a statistic is 0
    // while the list holds -0 as well as 0: there the program's own sort decides.
    if (!std::isnan(sum)) {
        std::set<int> ranks;
        MedianAndQuartiles(
            n,
            [&ranks](int rank) {
                ranks.insert(rank);
                return 0.0;
            },
            st);
        const std::map<int, double> value = OrderStatistics(x, n, ranks);
        const auto [least, greatest] = std::minmax_element(x, x + n);
        const bool zero = *least == 0 || *greatest == 0 ||
                          std::any_of(value.begin(), value.end(),
                                      [](const auto& rv) { return rv.second == 0; });
        const bool negativeZero =
            std::any_of(x, x + n, [](double v) { return v == 0 && std::signbit(v); });
        if (!(zero && negativeZero)) {
            st.SampleMin = *least;
            st.SampleMax = *greatest;
            MedianAndQuartiles(n, [&value](int rank) { return value.at(rank); }, st);
            return st;
        }
    }
    std::vector<double> s(static_cast<size_t>(n) + 1, 0.0);  // counted from 1
    std::copy(x, x + n, s.begin() + 1);
    QuickSortVar(s, 1, n);
    st.SampleMin = s[1];
    st.SampleMax = s[n];
    MedianAndQuartiles(n, [&s](int rank) { return s[rank]; }, st);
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
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    WarmUpRandom(local.tm_mday, local.tm_min, local.tm_sec);
}

void WarmUpRandom(int dayOfMonth, int minute, int second) {
    const int count = WarmUpCount(dayOfMonth, minute, second, Rnd());
    for (int i = 0; i < count; ++i)
        Rnd();
}

}  // namespace orv
