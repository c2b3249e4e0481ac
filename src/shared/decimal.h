#pragma once
// Exact decimal digits of a double, for rounding on the decimal value a researcher
// reads rather than on its binary neighbour. Used by the number-text functions.
#include <string>

namespace orv::detail {

// value = (negative ? -1 : 1) * 0.d1d2...dn * 10^pointPos; digits hold no leading or
// trailing zeros and are empty for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int pointPos = 0;
};

// The shortest decimal text that reads back as exactly this double (so 2.675 gives
// the digits 2675, not those of 2.67499999999999982236431605997495353221893310546875).
Decimal ToDecimal(double value);

enum class HalfRule { ToEven, AwayFromZero };

// Rounds to `decimals` places after the point (negative: before it).
void RoundDecimal(Decimal& d, int decimals, HalfRule rule);

// The double nearest to the decimal value.
double FromDecimal(const Decimal& d);

}  // namespace orv::detail
