/*
 * Tests the sample statistics, sorts, histogram table and random-number helpers of the orv
 * namespace against hand-worked tables and against a reference description built by sorting a
 * copy. Samples are index ranges first..last of a vector, usually counted from 1, so most tests
 * put guard values in element 0 or at both ends; a function that read or moved anything outside
 * the range would change a result or a guard. DescribeBySorting gives the expected bits for every
 * list DescribeSample is checked on, and it relies on QuickSortVar, which has its own tests
 * further down. The random tests reseed with SeedRandom before drawing, because Rnd, WarmUpRandom
 * and SeedRandom share one generator state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/events.h"
#include "shared/stats.h"

namespace {

// Values 1..n counted from 1 (element 0 unused), in a scrambled order.
std::vector<double> Scrambled(int n) {
    // Element 0 keeps -999; QuartileCaseTable compares the whole vector afterwards, so this slot
    // is checked to be left alone too.
    std::vector<double> v(static_cast<size_t>(n) + 1, -999);
    // For n = 4 this gives {2, 3, 4, 1}: 5, 10, 15 and 20 mod 4 are 1, 2, 3 and 0, each plus 1.
    for (int i = 1; i <= n; ++i)
        v[i] = ((i * 5) % n) + 1;  // a permutation when gcd(5,n)=1
    // When 5 divides n the formula repeats values (n = 5 gives 1 five times, n = 10 alternates 6
    // and 1), so a descending list is used instead.
    if (n % 5 == 0)
        for (int i = 1; i <= n; ++i)
            v[i] = n + 1 - i;
    return v;
}

// Each row is the list 1..n: the mean is (n + 1) / 2 and the SD is sqrt(n(n + 1) / 12), e.g.
// sqrt(72 / 12) = sqrt(6) for n = 8. The quartiles follow the n % 4 rule in DescribeBySorting,
// e.g. n = 6 gives Q1 = (3·2 + 3) / 4 = 2.25 and Q3 = (5 + 3·6) / 4 = 5.75.
TEST(DescribeSample, QuartileCaseTable) {
    struct Case {
        int n;
        double mean, sd, med, q1, q3;
    } cases[] = {
        {8, 4.5, std::sqrt(6.0), 4.5, 2.25, 6.25},
        {7, 4, std::sqrt(14.0 / 3), 4, 2.5, 6.5},
        {6, 3.5, std::sqrt(3.5), 3.5, 2.25, 5.75},
        {5, 3, std::sqrt(2.5), 3, 2, 4},
        {4, 2.5, std::sqrt(5.0 / 3), 2.5, 1.25, 3.25},
        {3, 2, 1, 2, 1.5, 2.5},
        {2, 1.5, std::sqrt(0.5), 1.5, 1.25, 1.75},
        {1, 1, 0, 1, 1, 1},
        {9, 5, std::sqrt(7.5), 5, 3, 7},
        {10, 5.5, std::sqrt(55.0 / 6), 5.5, 3.25, 8.75},
        {11, 6, std::sqrt(11.0), 6, 3.5, 9.5},
    };
    for (const auto& c : cases) {
        auto v = Scrambled(c.n);
        const auto before = v;
        auto s = orv::DescribeSample(v, 1, c.n);
        EXPECT_DOUBLE_EQ(s.SampleMean, c.mean) << "n=" << c.n;
        EXPECT_NEAR(s.SampleSD, c.sd, 1e-12) << "n=" << c.n;
        EXPECT_EQ(s.SampleMin, 1) << "n=" << c.n;
        EXPECT_EQ(s.SampleMax, c.n) << "n=" << c.n;
        EXPECT_DOUBLE_EQ(s.SampleMed, c.med) << "n=" << c.n;
        EXPECT_DOUBLE_EQ(s.Sample1Q, c.q1) << "n=" << c.n;
        EXPECT_DOUBLE_EQ(s.Sample3Q, c.q3) << "n=" << c.n;
        // The statistics must come without reordering the caller's vector.
        EXPECT_EQ(v, before) << "n=" << c.n << ": the values must stay unsorted";
    }
}

TEST(DescribeSample, SubRangeSingleValueAndEmptyRun) {
    // The outer values 100 and -100 lie outside range 1..3, so they would show in the min, max or
    // mean if they were read.
    std::vector<double> v = {100, 7, 3, 5, -100};
    auto s = orv::DescribeSample(v, 1, 3);
    EXPECT_DOUBLE_EQ(s.SampleMean, 5);
    EXPECT_DOUBLE_EQ(s.SampleMin, 3);
    EXPECT_DOUBLE_EQ(s.SampleMax, 7);
    EXPECT_DOUBLE_EQ(s.SampleMed, 5);

    auto one = orv::DescribeSample(v, 2, 2);
    for (double x :
         {one.SampleMean, one.SampleMin, one.SampleMax, one.SampleMed, one.Sample1Q, one.Sample3Q})
        EXPECT_EQ(x, 3);
    EXPECT_EQ(one.SampleSD, 0);

    // last = first - 1 is an empty range; the test expects zeros in every field.
    auto none = orv::DescribeSample(v, 1, 0);
    for (double x : {none.SampleMean, none.SampleSD, none.SampleMin, none.SampleMax, none.SampleMed,
                     none.Sample1Q, none.Sample3Q})
        EXPECT_EQ(x, 0);
    // Index 5 is one past the end of this five-element vector.
    EXPECT_THROW(orv::DescribeSample(v, 1, 5), std::out_of_range);
}

// The straightforward description: sums in list order, a sorted copy, the quartile table
// read from it. DescribeSample must give the same bits for every list.
orv::SampleStats DescribeBySorting(const std::vector<double>& v, int first, int last) {
    orv::SampleStats st;
    // Called only with n of at least 1; the mean divides by n.
    const int n = last - first + 1;
    double sum = 0;
    for (int i = first; i <= last; ++i)
        sum += v[i];
    st.SampleMean = sum / n;
    if (n > 1) {
        double ss = 0;
        for (int i = first; i <= last; ++i)
            ss += (v[i] - st.SampleMean) * (v[i] - st.SampleMean);
        // The divisor n - 1 gives the sample SD; with one value the SD keeps whatever value
        // SampleStats starts with.
        st.SampleSD = std::sqrt(ss / (n - 1));
    }
    // The copy starts at first - 1, so s[1..n] are the sample values in the same 1-based places
    // and s[0] is never sorted or read.
    std::vector<double> s(v.begin() + first - 1, v.begin() + last + 1);
    orv::QuickSortVar(s, 1, n);
    st.SampleMin = s[1];
    st.SampleMax = s[n];
    // n = 4 sorted {1, 2, 3, 4} gives (s[2] + s[3]) / 2 = 2.5; odd n takes the middle element.
    st.SampleMed = (n % 2 == 1) ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2;
    // k and m are the integer parts of (n + 1) / 4 and 3(n + 1) / 4, and n % 4 picks the weights;
    // for n = 8, k = 2 and m = 6, so Q1 = (3·2 + 3) / 4 = 2.25 and Q3 = (3·6 + 7) / 4 = 6.25.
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
            // For n = 2, m = 2 and s[m + 1] would be s[3], past the end, so Q3 weights the two
            // values instead: (1 + 3·2) / 4 = 1.75 for {1, 2}.
            st.Sample3Q = n == 2 ? (s[1] + 3 * s[2]) / 4 : (s[m] + 3 * s[m + 1]) / 4;
            break;
        default:
            st.Sample1Q = (s[k] + s[k + 1]) / 2;
            // For n = 3, m = 3 and s[m + 1] would be s[4], past the end; the rule uses (s[2] +
            // s[3]) / 2.
            st.Sample3Q = n == 3 ? (s[2] + s[3]) / 2 : (s[m] + s[m + 1]) / 2;
            break;
    }
    return st;
}

// Every statistic bit for bit (so -0 against 0 and NaN payloads count as differences).
void ExpectSameBits(const orv::SampleStats& got, const orv::SampleStats& want,
                    const std::string& what) {
    const std::pair<const char*, std::pair<double, double>> fields[] = {
        {"mean", {got.SampleMean, want.SampleMean}}, {"SD", {got.SampleSD, want.SampleSD}},
        {"min", {got.SampleMin, want.SampleMin}},    {"max", {got.SampleMax, want.SampleMax}},
        {"median", {got.SampleMed, want.SampleMed}}, {"Q1", {got.Sample1Q, want.Sample1Q}},
        {"Q3", {got.Sample3Q, want.Sample3Q}},
    };
    // Comparing bit patterns lets a NaN match a NaN with the same payload, which == never does,
    // and tells -0 from 0, which == treats as equal.
    for (const auto& [name, pair] : fields)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(pair.first),
                  std::bit_cast<std::uint64_t>(pair.second))
            << what << ": " << name << " is " << pair.first << ", sorting gives " << pair.second;
}

// Lists of 1 to 12 values (every row of the quartile table, with its special cases for 2
// and 3) built from small pools with ties, extremes and signed zeros, in many orders.
TEST(DescribeSample, SmallListsMatchTheSortedDescription) {
    const double inf = std::numeric_limits<double>::infinity();
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Pool {
        const char* name;
        std::vector<double> values;
    } pools[] = {
        {"distinct", {3.5, -1.25, 8, 0.1, 42, -7, 2.2, 19, 5.5, -0.5, 11, 6.75}},
        {"ties", {1, 2, 2, 1, 3, 1, 2, 3, 3, 1, 2, 2}},
        {"all equal", std::vector<double>(12, 4.25)},
        {"extremes", {big, -big, tiny, -tiny, 1e-300, 1e300, big, 0, -big, 1, tiny, 2}},
        {"infinities", {inf, -inf, 1, inf, 0, -3, -inf, 7, 2, inf, 5, -1}},
        {"signed zeros", {0.0, -0.0, 0.0, 1, -0.0, -1, 0.0, -0.0, 2, 0.0, -0.0, 0.0}},
        {"signed zeros least", {-0.0, 0.0, 3, 5, 1, 2, 4, 6, 7, 8, 9, 10}},
        {"signed zeros greatest", {0.0, -0.0, -3, -5, -1, -2, -4, -6, -7, -8, -9, -10}},
        {"NaN among them", {2, nan, 1, 3, nan, 0, 5, 4, nan, 7, 6, 8}},
    };
    // A fixed seed makes every shuffled order, and so every failure, repeat from run to run.
    std::mt19937 gen(11);
    for (const Pool& pool : pools)
        for (int n = 1; n <= 12; ++n)
            for (int order = 0; order < 40; ++order) {
                std::vector<double> v = {-999};  // element 0 is not part of the sample
                v.insert(v.end(), pool.values.begin(), pool.values.begin() + n);
                // Order 0 keeps the pool order, 1 sorts ascending, 2 descending, and 3 to 39 are
                // shuffles; begin() + 1 keeps element 0 out of every reordering.
                if (order == 1) std::sort(v.begin() + 1, v.end());
                if (order == 2) std::sort(v.begin() + 1, v.end(), std::greater<>());
                if (order > 2) std::shuffle(v.begin() + 1, v.end(), gen);
                const auto before = v;
                ExpectSameBits(orv::DescribeSample(v, 1, n), DescribeBySorting(v, 1, n),
                               std::string(pool.name) + " n=" + std::to_string(n));
                // A bitwise compare is needed because a NaN in the list never equals itself under
                // ==.
                EXPECT_TRUE(std::equal(v.begin(), v.end(), before.begin(), [](double a, double b) {
                    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
                })) << "the list itself must not change";
            }
}

// Long lists, where the order statistics are found without sorting: shapes that crowd the
// values together, spread them over the whole range of doubles or repeat them.
TEST(DescribeSample, LongListsMatchTheSortedDescription) {
    std::mt19937_64 gen(5);
    struct Shape {
        const char* name;
        // Captureless lambdas convert to this plain function pointer; each receives the element
        // index i, the list length n and the shared generator.
        double (*make)(int i, int n, std::mt19937_64& g);
    } shapes[] = {
        {"uniform",
         [](int, int, std::mt19937_64& g) {
             return std::uniform_real_distribution<double>(0, 90)(g);
         }},
        {"normal",
         [](int, int, std::mt19937_64& g) { return std::normal_distribution<double>(30, 12)(g); }},
        {"few values",
         [](int, int, std::mt19937_64& g) {
             return static_cast<double>(std::uniform_int_distribution<int>(0, 4)(g));
         }},
        // nearly all in one slice, one outlier stretching the range
        {"crowded",
         [](int i, int, std::mt19937_64& g) {
             // All values but one fall in [1, 1 + 1e-9), so almost every value shares one narrow
             // slice of the range.
             return i == 7 ? 1e12 : 1 + 1e-9 * std::uniform_real_distribution<double>(0, 1)(g);
         }},
        {"two far clusters",
         [](int i, int, std::mt19937_64& g) {
             const double u = std::uniform_real_distribution<double>(0, 1)(g);
             // Odd i lands in [1e300, 2e300) and even i in (-1e-300, 0], where u = 0 gives -0.0.
             return i % 2 ? 1e300 * (1 + u) : -1e-300 * u;
         }},
        {"whole double range",
         [](int i, int, std::mt19937_64& g) {
             const double u = std::uniform_real_distribution<double>(-1, 1)(g);
             return i == 0 ? std::numeric_limits<double>::max()
                           : (i == 1 ? -std::numeric_limits<double>::max() : u);
         }},
        {"denormal span",
         [](int i, int, std::mt19937_64&) {
             // Only three distinct values occur: 0, denorm_min and twice denorm_min.
             return (i % 3) * std::numeric_limits<double>::denorm_min();
         }},
        {"ascending", [](int i, int, std::mt19937_64&) { return i * 0.25; }},
        {"descending", [](int i, int n, std::mt19937_64&) { return (n - i) * 0.25; }},
        // one value but for a few, which a few values taken through the list can miss
        {"rare others",
         [](int i, int, std::mt19937_64&) { return i % 1000 == 1 ? i * 1e-3 : 5.0; }},
        {"sawtooth", [](int i, int, std::mt19937_64&) { return static_cast<double>(i % 1000); }},
        {"all equal", [](int, int, std::mt19937_64&) { return 12.5; }},
        {"with an infinity",
         [](int i, int, std::mt19937_64& g) {
             return i == 3 ? std::numeric_limits<double>::infinity()
                           : std::uniform_real_distribution<double>(0, 1)(g);
         }},
        {"a NaN among them",
         [](int i, int, std::mt19937_64& g) {
             return i == 5 ? std::numeric_limits<double>::quiet_NaN()
                           : std::uniform_real_distribution<double>(0, 1)(g);
         }},
        {"signed zeros least",
         [](int i, int, std::mt19937_64& g) {
             return i < 2 ? (i ? -0.0 : 0.0) : std::uniform_real_distribution<double>(1, 2)(g);
         }},
        {"signed zeros",
         [](int i, int, std::mt19937_64& g) {
             return i % 5 == 0 ? (i % 2 ? -0.0 : 0.0)
                               : std::uniform_real_distribution<double>(-1, 1)(g);
         }},
    };
    for (const Shape& shape : shapes)
        for (int n : {4095, 4096, 4097, 4098, 4099, 10001, 65536, 100002, 262147}) {
            // Indices 0 and n + 1 hold -1e308, below every generated value except -DBL_MAX, so a
            // read past either end would change the minimum or a quartile.
            std::vector<double> v(static_cast<size_t>(n) + 2, -1e308);  // guards at both ends
            for (int i = 0; i < n; ++i)
                v[i + 1] = shape.make(i, n, gen);
            const orv::SampleStats want = DescribeBySorting(v, 1, n);
            const std::string what = std::string(shape.name) + " n=" + std::to_string(n);
            ExpectSameBits(orv::DescribeSample(v, 1, n), want, what);
        }
}

TEST(QuickSortVar, SortsTheRangeOnlyForManyShapes) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> small(0, 5);
    std::uniform_real_distribution<double> real(-1e3, 1e3);
    // The sizes include the smallest ranges and a few odd sizes; each size is run on five shapes:
    // random reals, many equal keys, sorted, reversed and constant.
    for (int n : {2, 3, 4, 5, 7, 16, 33, 100, 1000}) {
        std::vector<std::vector<double>> shapes;
        std::vector<double> a(n), b(n), c(n), d(n), e(n, 4.0);
        for (int i = 0; i < n; ++i) {
            a[i] = real(gen);
            b[i] = small(gen);  // many equal keys
            c[i] = i;           // sorted
            d[i] = n - i;       // reversed
        }
        shapes = {a, b, c, d, e};
        for (auto s : shapes) {
            // guard elements outside the range must not move
            s.insert(s.begin(), 1e9);
            // The guards are out of order relative to the range (1e9 first, -1e9 last), so sorting
            // them in would move them and fail the comparison.
            s.push_back(-1e9);
            auto want = s;
            // The reference sorts only the inner n values, leaving both guards in place.
            std::sort(want.begin() + 1, want.end() - 1);
            orv::QuickSortVar(s, 1, n);
            EXPECT_EQ(s, want) << "n=" << n;
        }
    }
}

TEST(QuickSortVar, LargeAwkwardInputsStayWithinTheStacks) {
    // n = 32768 values, sorted over the zero-based range 0..n-1.
    const int n = 1 << 15;
    std::vector<std::vector<double>> inputs(3, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        inputs[0][i] = i < n / 2 ? i : n - i;  // organ pipe
        inputs[1][i] = i % 2;                  // two values
        // 7919 is odd and n is a power of two, so i·7919 mod n visits every value 0..n-1 exactly
        // once.
        inputs[2][i] = (i * 7919LL) % n;       // scattered
    }
    for (auto& in : inputs) {
        auto want = in;
        std::sort(want.begin(), want.end());
        EXPECT_NO_THROW(orv::QuickSortVar(in, 0, n - 1));
        EXPECT_EQ(in, want);
    }
}

TEST(QuickSortVar, EmptyAndBadRanges) {
    std::vector<double> v = {3, 2, 1};
    // A reversed range (2, 1) and a one-element range (1, 1) must both leave the vector as it was.
    orv::QuickSortVar(v, 2, 1);
    orv::QuickSortVar(v, 1, 1);
    EXPECT_EQ(v, (std::vector<double>{3, 2, 1}));
    // Index 3 is past the end of three elements, and -1 is before the start; both must raise
    // out_of_range instead of touching memory.
    EXPECT_THROW(orv::QuickSortVar(v, 0, 3), std::out_of_range);
    EXPECT_THROW(orv::QuickSortVar(v, -1, 2), std::out_of_range);
}

TEST(QuickSortPaired, CompanionsFollowEveryExchange) {
    std::vector<double> keys = {0, 3, 1, 2};
    std::vector<std::string> other = {"", "a", "b", "c"};
    // Element 0 of both vectors lies outside range 1..3 and keeps its place.
    orv::QuickSortPaired(keys, other, 1, 3);
    EXPECT_EQ(keys, (std::vector<double>{0, 1, 2, 3}));
    // Each string follows its key: "a" was with 3, so it ends last.
    EXPECT_EQ(other, (std::vector<std::string>{"", "b", "c", "a"}));

    // Equal keys: the companions end in the order the program's exchanges leave
    // them, not in a stable order.
    std::vector<double> k2 = {2, 1, 2, 1};
    std::vector<char> o2 = {'a', 'b', 'c', 'd'};
    orv::QuickSortPaired(k2, o2, 0, 3);
    EXPECT_EQ(k2, (std::vector<double>{1, 1, 2, 2}));
    // A stable sort would give b, d, a, c; the expected order is the one these exchanges produce.
    EXPECT_EQ(o2, (std::vector<char>{'d', 'b', 'a', 'c'}));
}

TEST(QuickSortPaired, EachCompanionStaysWithItsKey) {
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> dist(0, 50);
    const int n = 500;
    std::vector<double> keys(n + 1);
    std::vector<int> index(n + 1);
    for (int i = 1; i <= n; ++i) {
        keys[i] = dist(gen);
        index[i] = i;
    }
    const auto original = keys;
    orv::QuickSortPaired(keys, index, 1, n);
    EXPECT_TRUE(std::is_sorted(keys.begin() + 1, keys.end()));
    std::vector<int> seen(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        // A companion that did not follow its key would point to an original key different from
        // the sorted one.
        EXPECT_EQ(keys[i], original[index[i]]);
        ++seen[index[i]];
    }
    // Every index appearing exactly once shows the companions were permuted, not duplicated or
    // lost.
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n);

    std::vector<int> shortList(3);
    // The companion vector has 3 elements but the range reaches index 500, so the call must raise
    // out_of_range.
    EXPECT_THROW(orv::QuickSortPaired(keys, shortList, 1, n), std::out_of_range);
}

TEST(BuildHistogram, BinsLimitsAndRowZero) {
    std::vector<double> v = {0, 10, 9.999, -1, 45, 80, 89.99, 55};
    // Width 10 over 0..90 makes 9 bins; the table has nBins + 1 rows of 3 cells, so 30 cells.
    auto h = orv::BuildHistogram(v, 0, static_cast<int>(v.size()) - 1, 10, 0, 90);
    ASSERT_EQ(h.nBins, 9);
    ASSERT_EQ(h.cells.size(), 30u);
    // Column 1 holds each row's lower limit: row 1 starts at lo = 0 and each further row adds one
    // width.
    for (int k = 1; k <= 9; ++k)
        EXPECT_DOUBLE_EQ(h.at(k, 1), 10.0 * (k - 1));
    // -1 lies below lo but within one width of it, so row 0 counts it; 0 and 9.999 go to row 1, 10
    // to row 2, and 80 and 89.99 to row 9.
    const double counts[] = {1, 2, 1, 0, 0, 1, 1, 0, 0, 2};  // rows 0..9
    for (int k = 0; k <= 9; ++k)
        EXPECT_EQ(h.at(k, 2), counts[k]) << "row " << k;
}

TEST(BuildHistogram, ValuesWithoutARowNeverLeaveTheTable) {
    // In "outside", -10 equals lo - width and counts in row 0 while -10.5 does not; in "half-even
    // bin count", 5 goes to row 1 and 22, past the last bin's upper limit of 20 but not above hi,
    // counts in row 2 while 26 counts nowhere.
    struct Case {
        const char* name;
        double width, lo, hi;
        std::vector<double> values;
        int nBins;
        std::vector<double> counts;  // rows 0..nBins
    } cases[] = {
        // an upper limit reached exactly counts in the last bin
        {"slope of 90", 10, 0, 90, {90, 90, 0}, 9, {0, 1, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"aspect of 360",
         22.5,
         0,
         360,
         {360, 0, 359.999},
         16,
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"width 90/7", 90.0 / 7, 0, 90, {90, 89.9999999999, 0}, 7, {0, 1, 0, 0, 0, 0, 0, 2}},
        // beyond hi or below lo - width: counted nowhere
        {"outside", 10, 0, 30, {30.5, 1e300, -10.5, -1e300, 5, -10}, 3, {1, 1, 0, 0}},
        {"not numbers",
         10,
         0,
         30,
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), 15},
         3,
         {0, 0, 1, 0}},
        // (hi - lo) / width = 2.5 rounds to 2 bins; 22 has no bin but is not above hi
        {"half-even bin count", 10, 0, 25, {22, 26, 5}, 2, {0, 1, 1}},
        {"no bins", 10, 0, 4, {1, 2}, 0, {0}},
    };
    for (const auto& c : cases) {
        auto h = orv::BuildHistogram(c.values, 0, static_cast<int>(c.values.size()) - 1, c.width,
                                     c.lo, c.hi);
        ASSERT_EQ(h.nBins, c.nBins) << c.name;
        // The cell count also fixes the number of rows: nBins + 1 rows of 3 cells each.
        ASSERT_EQ(h.cells.size(), static_cast<size_t>(c.nBins + 1) * 3) << c.name;
        for (int k = 0; k <= c.nBins; ++k)
            EXPECT_EQ(h.at(k, 2), c.counts[k]) << c.name << " row " << k;
    }
}

TEST(BuildHistogram, RejectsAWidthThatMakesNoBins) {
    std::vector<double> v = {1};
    EXPECT_THROW(orv::BuildHistogram(v, 0, 0, 0, 0, 90), std::invalid_argument);
    EXPECT_THROW(orv::BuildHistogram(v, 0, 0, -5, 0, 90), std::invalid_argument);
    EXPECT_THROW(orv::BuildHistogram(v, 0, 0, std::nan(""), 0, 90), std::invalid_argument);
    // A width of 1e-12 over 0..90 would make 9e13 bins, which the call refuses like a zero,
    // negative or NaN width.
    EXPECT_THROW(orv::BuildHistogram(v, 0, 0, 1e-12, 0, 90), std::invalid_argument);
    // Index 1 is past the end of the one-element vector.
    EXPECT_THROW(orv::BuildHistogram(v, 0, 1, 10, 0, 90), std::out_of_range);
}

TEST(Random, WarmUpCountFollowsTheClock) {
    struct Case {
        int day, minute, second;
        double r;
        int want;
    } cases[] = {
        {15, 0, 30, 0.9, 0},       // minute 0: nothing drawn
        {15, 30, 0, 0.9, 0},       // second 0
        {31, 59, 59, 0.999, 998},  // 107911 * 0.999 / 108000 = 0.998...
        {10, 10, 10, 0.5, 5},      // 1000 / 216000 = 0.00463 -> 0.005
        {1, 1, 1, 0.5, 0},        {31, 59, 59, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orv::WarmUpCount(c.day, c.minute, c.second, c.r), c.want)
            << c.day << " " << c.minute << " " << c.second;
}

TEST(Random, SameSequenceFromTheSameStateAndWithinRange) {
    // Reseeding with the same value must restart the shared generator, so the second loop sees the
    // same 1000 draws.
    orv::SeedRandom(42);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) {
        first.push_back(orv::Rnd());
        EXPECT_GE(first.back(), 0.0);
        EXPECT_LT(first.back(), 1.0);
    }
    orv::SeedRandom(42);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(orv::Rnd(), first[i]);
    // The no-argument form reads the current clock, so its count cannot be predicted; only its
    // return is checked.
    orv::WarmUpRandom();  // must not hang or throw whatever the clock says
}

// A warm-up at a given clock reading draws once and then passes over the count that
// reading and draw give.
TEST(Random, WarmUpAtAClockReadingPassesOverItsCount) {
    const int readings[][3] = {{31, 59, 58}, {1, 1, 1}, {15, 0, 30}};
    for (const auto& c : readings) {
        orv::SeedRandom(3);
        // The single Rnd() draw here is the r that WarmUpRandom takes for itself before it passes
        // over count further draws.
        const int count = orv::WarmUpCount(c[0], c[1], c[2], orv::Rnd());
        for (int i = 0; i < count; ++i)
            orv::Rnd();
        const double next = orv::Rnd();
        orv::SeedRandom(3);
        orv::WarmUpRandom(c[0], c[1], c[2]);
        EXPECT_EQ(orv::Rnd(), next) << c[0] << " " << c[1] << " " << c[2] << ": " << count;
    }
}

}  // namespace
