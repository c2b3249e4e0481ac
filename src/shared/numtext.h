#pragma once
// Number text: the leading-number rule, the number-to-text forms, rounding and
// digit patterns. Every form uses "." as the decimal point, whatever the locale.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Leading-number rule: blanks, tabs and line feeds skipped (wherever they stand, so
// Val("1 234") == 1234), then sign, digits, "." digits, exponent ("E" with digits);
// stops at the first character that does not fit, a carriage return included
// (Val("4\r\n5") == 4); no number gives 0.
// Val("1234abc") == 1234, Val("12.5E-1") == 1.25. A magnitude beyond the double
// range gives an infinity of its sign.
double Val(std::string_view text);

// The text as a whole must be a number (surrounding blanks allowed; sign, digits, "."
// digits, exponent); otherwise, or beyond the double range, nullopt.
std::optional<double> ParseWholeNumber(std::string_view text);

// General form: no leading blank, "-" when negative, "0" before the point of a value
// between -1 and 1, up to 15 significant digits, no trailing zeros. Exponent form for
// magnitudes below 0.0001 or of 1E+15 and above ("1E-05", "1.5E-07", "1E+20");
// plain form between (0.0001, 123456789012345). NaN and infinities read "NaN", "Inf".
std::string FormatGeneral(double value);

// A byte count as messages about memory and file sizes state it: whole megabytes (10^6
// bytes, halves to even) in the general form and " MB": 1.5e6 -> "2 MB", 0 -> "0 MB".
std::string Megabytes(double bytes);

// Plain form: the general form's digits (up to 15 significant) never with an exponent:
// 5E-05 -> "0.00005", 1.5E+20 -> "150000000000000000000", -2.5 -> "-2.5".
std::string FormatPlain(double value);

// Str form: a blank in front when not negative, "-" otherwise, no 0 before the point
// of a magnitude below 1: 0.5 -> " .5", -0.25 -> "-.25", 3 -> " 3".
std::string StrForm(double value);

// Trimmed form: the Str form without its leading blank (".5").
std::string TrimmedForm(double value);
// The same appended to `out`, without a string of its own (for writing many numbers).
void AppendTrimmedForm(std::string& out, double value);

// Printed form of the print zones: the Str form and one blank after it (" .5 ", "-2 ").
std::string PrintedForm(double value);

// Rounding to n decimals with halves to even: RoundHalfEven(2.5) == 2, (0.125, 2) == 0.12.
// The rounding acts on the decimal value the number is written as (its shortest exact
// decimal text), not on its binary neighbour: 2.675 and 0.285 are halves, so
// (2.675, 2) == 2.68 and (0.285, 2) == 0.28. Negative `decimals` round before the point.
double RoundHalfEven(double value, int decimals = 0);

namespace detail {
// The exact path of RoundHalfEven: rounds the shortest decimal digits of `value`.
double RoundHalfEvenExact(double value, int decimals);

// Rounds `value` to `decimals` places without building its decimal digits, when that
// provably gives what the exact path gives; false when it cannot be sure. Kept here so
// that loops rounding every point compile it in place.
//
// With D the shortest decimal text of `value` and s the computed value * 10^n, D * 10^n
// lies within 2^-52 |s| (1 + tiny) of s: half an ulp of `value` scaled, plus the
// product's own rounding. The exact path rounds D * 10^n to the whole number k nearest
// to it, halves to even. When s is farther than that (with room to spare) from every
// half, D * 10^n has the same nearest whole number as s. The result k / 10^n is then
// the double nearest to the decimal k * 10^-n, as the exact path's conversion gives,
// because k and 10^n are exact doubles and the division is correctly rounded.
inline bool RoundHalfEvenQuick(double value, int decimals, double& rounded) {
    constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (decimals < 0 || decimals > 22) return false;
    const double scale = kPow10[decimals];
    const double s = value * scale;
    if (!(std::fabs(s) < 0x1p40)) return false;
    // floor(s), without a call: s converts to a whole number exactly below 2^40.
    double whole = static_cast<double>(static_cast<std::int64_t>(s));
    if (whole > s) whole -= 1;
    const double frac = s - whole;  // within 2^-53 of the true fraction
    const double margin = std::fabs(s) * 0x1p-50 + 0x1p-50;
    if (std::fabs(frac - 0.5) <= margin) return false;  // near a half: be exact
    const double k = frac < 0.5 ? whole : whole + 1;
    rounded = k == 0 ? 0.0 : k / scale;  // the exact path gives +0 for every value rounded away
    return true;
}
}  // namespace detail

inline double RoundHalfEven(double value, int decimals) {
    if (!std::isfinite(value) || value == 0) return value;
    double rounded;
    if (detail::RoundHalfEvenQuick(value, decimals, rounded)) return rounded;
    return detail::RoundHalfEvenExact(value, decimals);
}
// Conversion of a real number to a whole number, halves to even. Throws
// std::range_error for NaN or a value beyond the 64-bit range.
std::int64_t CLngHalfEven(double value);
// The largest whole number not above x.
double Int(double value);

// Digit patterns such as "0.0##", "#.000", "###########", "0.00", "##0.00": halves away
// from zero (on the decimal value, as RoundHalfEven). Before the point "0" is a digit
// always written, "#" one written only when needed ("#.000" of 0.5 is ".500"); after
// it "0" is always written and "#" only when not a trailing zero. "," before the point
// groups thousands; other characters before or after the placeholders are copied.
// A value that rounds to zero has no "-"; a number never comes out empty ("#" of 0 is
// "0") and a point without decimals is dropped ("0.##" of 1 is "1"). Throws
// std::invalid_argument for characters amid the placeholders or two points.
std::string FormatPattern(double value, std::string_view pattern);

}  // namespace orv
