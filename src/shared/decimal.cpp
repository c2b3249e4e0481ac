/*
 * Converts a double to its shortest round-trip decimal digits, rounds those digits at a chosen
 * place by string arithmetic, and converts the result back to a double. Zero and non-finite values
 * give an empty Decimal, which FromDecimal turns into 0.
 */
#include "shared/decimal.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orv::detail {

Decimal ToDecimal(double value) {
    Decimal d;
    if (value == 0 || !std::isfinite(value)) return d;
    d.negative = std::signbit(value);
    char buf[64];
    // Scientific format without a precision yields the shortest text that reads back as the same
    // double.
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    (void)ec;
    // "d.ddde+XX" or "de-XX"
    std::string s(buf, end);
    size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    int exp10 = std::stoi(s.substr(e + 1));
    for (char c : mant)
        if (c != '.') d.digits += c;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // The mantissa has one digit before its point, hence the +1. For example, "2.675e+00" gives
    // digits 2675 and pointPos 1, that is 0.2675×10^1.
    d.pointPos = exp10 + 1;
    return d;
}

void RoundDecimal(Decimal& d, int decimals, HalfRule rule) {
    if (d.digits.empty()) return;
    // keep counts the digits left of the cut. For 2675 with pointPos 1 and 2 decimals, keep is 3
    // and the first dropped digit is '5'.
    const long long keepL = static_cast<long long>(d.pointPos) + decimals;
    const long long n = static_cast<long long>(d.digits.size());
    if (keepL >= n) return;
    if (keepL < 0) {  // below half a unit of the last kept place
        d.digits.clear();
        d.pointPos = 0;
        return;
    }
    const size_t keep = static_cast<size_t>(keepL);
    const char first = d.digits[keep];
    const bool rest = d.digits.size() > keep + 1;  // no trailing zeros, so non-zero
    // With keep 0 there is no kept digit, which counts as even. So 0.5 rounded to 0 places under
    // ToEven drops to zero, while 2.675 (last kept digit 7, odd) rounds up to 2.68.
    const bool lastOdd = keep > 0 && ((d.digits[keep - 1] - '0') % 2 == 1);
    const bool up =
        first > '5' || (first == '5' && (rest || rule == HalfRule::AwayFromZero || lastOdd));
    d.digits.resize(keep);
    if (up) {
        size_t k = d.digits.size();
        bool carry = true;
        while (carry && k > 0) {
            --k;
            if (d.digits[k] == '9') {
                d.digits[k] = '0';
            } else {
                ++d.digits[k];
                carry = false;
            }
        }
        // A carry through all nines adds a leading digit. For 9.96 to one place, 99 becomes 00
        // with a carry, giving "100" and pointPos 2, then trimmed to "1": 0.1×10^2 = 10.
        if (carry) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // An empty digit string resets pointPos, so a rounded zero has the same form ToDecimal gives.
    if (d.digits.empty()) d.pointPos = 0;
}

double FromDecimal(const Decimal& d) {
    if (d.digits.empty()) return 0.0;
    // The digits are read as an integer scaled by 10^(pointPos − count). For example, "268e-2" is
    // 2.68.
    std::string s = d.digits + "e" +
                    std::to_string(static_cast<long long>(d.pointPos) -
                                   static_cast<long long>(d.digits.size()));
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    (void)ptr;
    // A magnitude too large for a double becomes infinity, and one too small becomes 0; the sign
    // is applied after either.
    if (ec == std::errc::result_out_of_range)
        v = d.pointPos > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return d.negative ? -v : v;
}

}  // namespace orv::detail
