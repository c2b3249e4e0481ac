#pragma once
// Descriptive statistics, sorts and the histogram used by the texture analyses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// Arrays "counted from 1" are passed as std::vector with the index range first..last
// given explicitly; element 0 may be unused, exactly as the callers lay them out.

struct SampleStats {
    double SampleMean = 0, SampleSD = 0, SampleMin = 0, SampleMax = 0;
    double SampleMed = 0, Sample1Q = 0, Sample3Q = 0;
};
// Mean, sample SD, min, max, median and the program's quartile table over v[first..last].
// An empty run (last < first) gives all zeros. v itself is left unsorted. A range
// outside v throws std::out_of_range.
SampleStats DescribeSample(const std::vector<double>& v, int first, int last);
// The same for the `count` values from `values` on (all zeros for none).
SampleStats DescribeSample(const double* values, std::size_t count);

// Rows 0..nBins, columns 0..2: (k,1) the bin's lower limit, (k,2) its count.
struct HistTable {
    int nBins = 0;
    std::vector<double> cells;  // (nBins+1) * 3
    double& at(int row, int col) { return cells[static_cast<size_t>(row) * 3 + col]; }
    double at(int row, int col) const { return cells[static_cast<size_t>(row) * 3 + col]; }
};
// nBins = (hi - lo) / width rounded half to even; row 0 counts [lo - width, lo). A value
// equal to hi (and any value between the last bin's upper limit and hi) counts in the
// last bin; NaN, values below lo - width or beyond the table and above hi count
// nowhere. Throws std::invalid_argument for a width not above 0 or limits not finite.
HistTable BuildHistogram(const std::vector<double>& v, int first, int last, double width, double lo,
                         double hi);

// Advances the generator by 1000 * round3(day * minute * second * Rnd() / 108000)
// draws (0 to 999), from the local clock.
void WarmUpRandom();
// The same from a given clock reading (so that a test can fix it).
void WarmUpRandom(int dayOfMonth, int minute, int second);
// The count WarmUpRandom discards for a given clock reading and first draw r.
int WarmUpCount(int dayOfMonth, int minute, int second, double r);
// The program's pseudo-random generator (0 <= r < 1) that WarmUpRandom advances. It
// starts from the same state on every run unless seeded.
double Rnd();
// Restarts the generator (tests; nothing in the program seeds it).
void SeedRandom(std::uint64_t seed);

// Iterative quicksort with two 33-entry stacks, exactly the program's pivot rule.
// first >= last leaves the list alone; a range outside it throws std::out_of_range.
void QuickSortVar(std::vector<double>& a, int first, int last);
// The same sort on keys; every exchange of two keys is made on `other` too.
template <typename T>
void QuickSortPaired(std::vector<double>& keys, std::vector<T>& other, int first, int last);

}  // namespace orv

#include "shared/stats_impl.h"
