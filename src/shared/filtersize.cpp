/*
 * Accepts a filter size n only when (n - 1) / 2 is whole and nonnegative: 1, 3, 5 and so on.
 */
#include "shared/filtersize.h"

#include "shared/numtext.h"

namespace orv {

bool FilterSizeOdd(double n) {
    const double h = (n - 1) / 2;
    return h >= 0 && h == Int(h);
}

}  // namespace orv
