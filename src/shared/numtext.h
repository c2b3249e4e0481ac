#pragma once
// Number text: the leading-number rule, the number-to-text forms, rounding and
// digit patterns. Every form uses "." as the decimal point, whatever the locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Leading-number rule: blanks, tabs, CR and LF skipped, then sign, digits, "." digits,
// exponent; stops at the first character that does not fit; no number gives 0.
// Val("1234abc") == 1234, Val("12.5E-1") == 1.25.
double Val(std::string_view text);

// The text as a whole must be a number (surrounding blanks allowed); otherwise nullopt.
std::optional<double> ParseWholeNumber(std::string_view text);

// General form: no leading blank, "-" when negative, "0" before the point of a value
// between -1 and 1, up to 15 significant digits, exponent where needed ("1.5E-07").
std::string FormatGeneral(double value);

// Str form: a blank in front when not negative, "-" otherwise, no 0 before the point
// of a magnitude below 1: 0.5 -> " .5", -0.25 -> "-.25", 3 -> " 3".
std::string StrForm(double value);

// Trimmed form: the Str form without its leading blank (".5").
std::string TrimmedForm(double value);

// Rounding to n decimals with halves to even: RoundHalfEven(2.5) == 2, (0.125, 2) == 0.12.
double RoundHalfEven(double value, int decimals = 0);
// Conversion of a real number to a whole number, halves to even.
std::int64_t CLngHalfEven(double value);
// The largest whole number not above x.
double Int(double value);

// Digit patterns such as "0.0##", "#.000", "###########", "0.00": halves away from zero.
std::string FormatPattern(double value, std::string_view pattern);

}  // namespace orv
