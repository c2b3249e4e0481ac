#pragma once
// Template bodies of the sorts; see stats.h.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orv {

namespace detail {

// The iterative quicksort of the program. `exchange(x, y)` swaps keys x and y and
// whatever travels with them; only keys are compared. The middle element becomes the
// pivot, the scans meet, the pivot lands at j, the longer part is pushed and the
// shorter one sorted next, so the two 33-entry stacks never fill.
template <typename Exchange>
void QuickSortCore(std::vector<double>& a, int first, int last, Exchange exchange) {
    if (first >= last) return;
    if (first < 0 || static_cast<size_t>(last) >= a.size())
        throw std::out_of_range("Sort range " + std::to_string(first) + ".." +
                                std::to_string(last) + " lies outside the list");
    constexpr int kStack = 33;
    int lowStack[kStack];
    int highStack[kStack];
    int sp = 0;
    lowStack[sp] = first;
    highStack[sp] = last;
    ++sp;
    while (sp > 0) {
        --sp;
        int L = lowStack[sp];
        int R = highStack[sp];
        while (L < R) {
            exchange(L, L + (R - L) / 2);
            const double pivot = a[L];
            int i = L + 1;
            int j = R;
            for (;;) {
                while (i < j && a[i] < pivot)
                    ++i;
                while (j >= i && a[j] > pivot)
                    --j;
                if (i >= j) break;
                exchange(i, j);
                ++i;
                --j;
            }
            exchange(L, j);
            if (j - L > R - j) {
                if (L < j - 1) {
                    if (sp >= kStack) throw std::logic_error("Sort stack overflow");
                    lowStack[sp] = L;
                    highStack[sp] = j - 1;
                    ++sp;
                }
                L = j + 1;
            } else {
                if (j + 1 < R) {
                    if (sp >= kStack) throw std::logic_error("Sort stack overflow");
                    lowStack[sp] = j + 1;
                    highStack[sp] = R;
                    ++sp;
                }
                R = j - 1;
            }
        }
    }
}

}  // namespace detail

template <typename T>
void QuickSortPaired(std::vector<double>& keys, std::vector<T>& other, int first, int last) {
    if (first >= last) return;
    if (first < 0 || static_cast<size_t>(last) >= other.size())
        throw std::out_of_range("Companion list shorter than the sort range");
    detail::QuickSortCore(keys, first, last, [&](int x, int y) {
        if (x == y) return;
        std::swap(keys[x], keys[y]);
        using std::swap;
        swap(other[x], other[y]);
    });
}

}  // namespace orv
