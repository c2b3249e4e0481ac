#pragma once
// Number text: the leading-number rule, the number-to-text forms, rounding and
// digit patterns. Every form uses "." as the decimal point, whatever the locale.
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

// Str form: a blank in front when not negative, "-" otherwise, no 0 before the point
// of a magnitude below 1: 0.5 -> " .5", -0.25 -> "-.25", 3 -> " 3".
std::string StrForm(double value);

// Trimmed form: the Str form without its leading blank (".5").
std::string TrimmedForm(double value);

// Printed form of the print zones: the Str form and one blank after it (" .5 ", "-2 ").
std::string PrintedForm(double value);

// Rounding to n decimals with halves to even: RoundHalfEven(2.5) == 2, (0.125, 2) == 0.12.
// The rounding acts on the decimal value the number is written as (its shortest exact
// decimal text), not on its binary neighbour: 2.675 and 0.285 are halves, so
// (2.675, 2) == 2.68 and (0.285, 2) == 0.28. Negative `decimals` round before the point.
double RoundHalfEven(double value, int decimals = 0);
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
