// The sample description of fixed lists, compared bit for bit with the outputs recorded
// under tests/data/shared: every row of the quartile table, ties, signed zeros, NaN and
// infinities, and lists long enough for every way the statistics are found.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shared/stats.h"
#include "support/recorded.h"

namespace orv {
namespace {

using test::Hex;

struct List {
    std::string name;
    std::function<double(int i, double u)> value;  // u: a reproducible value in [0, 1)
};

TEST(RecordedOutputs, SampleDescription) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const List lists[] = {
        {"uniform", [](int, double u) { return 90 * u; }},
        {"ties", [](int i, double) { return static_cast<double>(i % 3); }},
        {"descending", [](int i, double) { return -0.25 * i; }},
        {"signed zeros", [](int i, double u) { return i % 4 == 0 ? (i % 8 ? -0.0 : 0.0) : u - 0.5; }},
        {"signed zeros least", [](int i, double u) { return i < 2 ? (i ? -0.0 : 0.0) : 1 + u; }},
        {"an infinity", [=](int i, double u) { return i == 2 ? inf : u; }},
        {"both infinities", [=](int i, double u) { return i == 1 ? inf : (i == 3 ? -inf : u); }},
        {"a NaN", [=](int i, double u) { return i == 4 ? nan : u; }},
        {"all equal", [](int, double) { return 12.5; }},
        {"crowded with an outlier", [](int i, double u) { return i == 7 ? 1e12 : 1 + 1e-9 * u; }},
    };
    std::string out;
    for (const List& list : lists)
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 4095, 4097, 65537, 100003}) {
            std::mt19937_64 gen(n);
            std::vector<double> v(static_cast<std::size_t>(n) + 1, 0.0);
            for (int i = 1; i <= n; ++i)
                v[i] = list.value(i - 1, static_cast<double>(gen() >> 11) * 0x1.0p-53);
            const SampleStats s = DescribeSample(v, 1, n);
            out += list.name + " n=" + std::to_string(n) + ": mean " + Hex(s.SampleMean) +
                   " sd " + Hex(s.SampleSD) + " min " + Hex(s.SampleMin) + " max " +
                   Hex(s.SampleMax) + " median " + Hex(s.SampleMed) + " q1 " + Hex(s.Sample1Q) +
                   " q3 " + Hex(s.Sample3Q) + "\n";
        }
    test::ExpectRecorded(out, "shared/describe_sample.txt");
}

}  // namespace
}  // namespace orv
