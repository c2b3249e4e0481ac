#pragma once
// Descriptive statistics, sorts and the histogram used by the texture analyses.
#include <any>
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
// An empty run (last < first) gives all zeros. v itself is left unsorted.
SampleStats DescribeSample(const std::vector<double>& v, int first, int last);

// Rows 0..nBins, columns 0..2: (k,1) the bin's lower limit, (k,2) its count.
struct HistTable {
    int nBins = 0;
    std::vector<double> cells;  // (nBins+1) * 3
    double& at(int row, int col) { return cells[static_cast<size_t>(row) * 3 + col]; }
    double at(int row, int col) const { return cells[static_cast<size_t>(row) * 3 + col]; }
};
HistTable BuildHistogram(const std::vector<double>& v, int first, int last, double width,
                         double lo, double hi);

void WarmUpRandom();
// The platform pseudo-random generator (0 <= r < 1) that WarmUpRandom advances.
double Rnd();

// Iterative quicksort with two 33-entry stacks, exactly the program's pivot rule.
void QuickSortVar(std::vector<double>& a, int first, int last);
template <typename T>
void QuickSortPaired(std::vector<double>& keys, std::vector<T>& other, int first, int last);

// A sorted copy (stable bubble sort that pumps events), or nullopt where the
// original gave 0 (not an array).
std::optional<std::vector<double>> BubbleSortCopy(const std::any& values);

}  // namespace orv

#include "shared/stats_impl.h"
