/*
 * Tests text-number conversions: Val's lenient leading-number read, ParseWholeNumber's strict one,
 * the general, Str, trimmed, printed and plain forms of a double, whole megabytes, half-to-even
 * rounding to a count of decimals, whole-number conversion and floor, and digit patterns with
 * optional digits, grouping and literals. RoundHalfEven is compared bit for bit against rounding
 * the shortest decimal digits through the detail Decimal routines, over random and near-half
 * values. Val must read back what FormatGeneral and StrForm write to within a relative 1e-14.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/decimal.h"
#include "shared/numtext.h"

namespace {

using orv::FormatGeneral;
using orv::FormatPattern;
using orv::RoundHalfEven;

TEST(Val, LeadingNumberRule) {
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {"1234abc", 1234}, {"12.5E-1", 1.25}, {"  -3.5 mm", -3.5},
        {"\t\n42", 42},    {"1 234", 1234},  // blanks inside are passed over
        {"4\n5", 45},                        // a line feed is passed over too
        {"4\r\n5", 4},                       // a carriage return ends the number
        {"\r5", 0},                          // and is no blank before one
        {"12.5\r", 12.5},  {"- 5", -5},      // also between sign and digits
        {"+7", 7},         {".5", 0.5},       {"-.25", -0.25},
        {"5.", 5},         {"1e3", 1000},     {"2E+2x", 200},
        {"3e", 3},  // a letter without exponent digits ends the number
        {"3e-", 3},        {"4E-x", 4},       {"1.2.3", 1.2},
        {"abc", 0},        {"", 0},           {".", 0},
        {"-", 0},          {"0.030", 0.03},   {"1,5", 1},  // a comma is not a decimal point
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so these check the digits read, not
    // the last bit of the conversion.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(orv::Val(c.text), c.want) << c.text;
}

// Beyond the double range Val raises no error: overflow gives an infinity of the field's sign and
// underflow gives zero.
TEST(Val, BeyondDoubleRangeGivesSignedInfinityOrZero) {
    EXPECT_EQ(orv::Val("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(orv::Val("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(orv::Val("1e-999"), 0.0);
}

// Blanks, tabs and line ends around the number are allowed, but a blank inside it, overflow, hex
// or nan refuse the text where Val would read a leading part.
TEST(ParseWholeNumber, AcceptsOnlyAWholeNumber) {
    struct Case {
        const char* text;
        bool ok;
        double want;
    } cases[] = {
        {"12.5", true, 12.5}, {" -3 ", true, -3}, {"\t1e-3\r\n", true, 0.001},
        {".5", true, 0.5},    {"+2.", true, 2},   {"12abc", false, 0},
        {"1 2", false, 0},    {"", false, 0},     {"   ", false, 0},
        {"e5", false, 0},     {"1e", false, 0},   {"-", false, 0},
        {"1e999", false, 0},  {"0x10", false, 0}, {"nan", false, 0},
    };
    for (const auto& c : cases) {
        auto v = orv::ParseWholeNumber(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        // The value is checked only when both the result and the case say a number was read.
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.want) << c.text;
        }
    }
}

// General keeps 15 significant digits and switches to an exponent of at least two digits below
// 1e-4 and from 1e15; Str drops the zero before the point and puts a blank where a minus would go,
// so -0 prints with a blank.
TEST(NumberText, GeneralStrTrimmedAndPrintedForms) {
    struct Case {
        double v;
        const char* general;
        const char* str;
        const char* trimmed;
    } cases[] = {
        {0.5, "0.5", " .5", ".5"},
        {-0.25, "-0.25", "-.25", "-.25"},
        {3, "3", " 3", "3"},
        {-3, "-3", "-3", "-3"},
        {0, "0", " 0", "0"},
        {-0.0, "0", " 0", "0"},
        {1.5e-7, "1.5E-07", " 1.5E-07", "1.5E-07"},
        {-1.5e-7, "-1.5E-07", "-1.5E-07", "-1.5E-07"},
        {1e20, "1E+20", " 1E+20", "1E+20"},
        {1e-5, "1E-05", " 1E-05", "1E-05"},
        {1e-4, "0.0001", " .0001", ".0001"},
        {1e15, "1E+15", " 1E+15", "1E+15"},
        {999999999999999, "999999999999999", " 999999999999999", "999999999999999"},
        {1e100, "1E+100", " 1E+100", "1E+100"},
        {1.0 / 3, "0.333333333333333", " .333333333333333", ".333333333333333"},
        {0.1 + 0.2, "0.3", " .3", ".3"},  // 15 significant digits hide the binary tail
        {10.25, "10.25", " 10.25", "10.25"},
        {123456.789, "123456.789", " 123456.789", "123456.789"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.v), c.general) << c.general;
        EXPECT_EQ(orv::StrForm(c.v), c.str) << c.general;
        EXPECT_EQ(orv::TrimmedForm(c.v), c.trimmed) << c.general;
        // The printed form is the Str form with one blank added after it.
        EXPECT_EQ(orv::PrintedForm(c.v), std::string(c.str) + " ") << c.general;
    }
}

// No exponent whatever the size: 12345678901234567 keeps 15 significant digits and pads with
// zeros, so it reads 12345678901234600.
TEST(NumberText, PlainFormHasNoExponent) {
    const std::pair<double, const char*> cases[] = {
        {5e-05, "0.00005"},
        {-1.5e-7, "-0.00000015"},
        {1.5e20, "150000000000000000000"},
        {1.0 / 3, "0.333333333333333"},
        {0.1 + 0.2, "0.3"},
        {-2.5, "-2.5"},
        {0, "0"},
        {123456.789, "123456.789"},
        {12345678901234567.0, "12345678901234600"},  // 15 significant digits
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(orv::FormatPlain(v), text);
    EXPECT_EQ(orv::FormatPlain(std::numeric_limits<double>::infinity()), "Inf");
}

// Bytes are divided by 1e6 and rounded half to even: 1.5e6 gives 2, 2.5e6 also 2, and just above
// the half 3.
TEST(NumberText, MegabytesAreWholeAndRoundHalvesToEven) {
    const std::pair<double, const char*> cases[] = {
        {0, "0 MB"},
        {499999, "0 MB"},
        {1.5e6, "2 MB"},
        {2.5e6, "2 MB"},
        {2.500001e6, "3 MB"},
        {123456789, "123 MB"},
        {8.0e12, "8000000 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(orv::Megabytes(bytes), text) << bytes;
}

TEST(NumberText, NonFiniteValuesHaveReadableText) {
    EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::infinity()), "Inf");
    EXPECT_EQ(FormatGeneral(-std::numeric_limits<double>::infinity()), "-Inf");
}

// The tolerance is relative to the value, so large and tiny values are held to the same 14 digits.
TEST(NumberText, GeneralFormReadsBackThroughTheLeadingNumberRule) {
    for (double v : {0.5, -0.25, 1.5e-7, 1e20, 123.456, -98765.4321, 2.0 / 3}) {
        EXPECT_NEAR(orv::Val(FormatGeneral(v)), v, std::fabs(v) * 1e-14) << v;
        EXPECT_NEAR(orv::Val(orv::StrForm(v)), v, std::fabs(v) * 1e-14) << v;
    }
}

// Negative decimals round to tens: 125 gives 12.5 tens and the even 12, so 120, while 135 gives
// 140; 9.9995 to 3 decimals is 9999.5 thousandths and carries up to 10.
TEST(Rounding, HalfEvenOnTheDecimalValue) {
    struct Case {
        double v;
        int decimals;
        double want;
    } cases[] = {
        {2.5, 0, 2},
        {3.5, 0, 4},
        {-2.5, 0, -2},
        {-3.5, 0, -4},
        {0.5, 0, 0},
        {1.5, 0, 2},
        {2.6, 0, 3},
        {-2.4, 0, -2},
        {0.125, 2, 0.12},
        {0.135, 2, 0.14},
        {0.375, 2, 0.38},
        // Written 2.675, 0.285, 1.005: halves on the decimal value, though each double
        // lies just below its half.
        {2.675, 2, 2.68},
        {0.285, 2, 0.28},
        {1.005, 2, 1.0},
        {2.665, 2, 2.66},
        {0.1234565, 6, 0.123456},
        {0.1234575, 6, 0.123458},
        {0.25, 6, 0.25},
        {0.030000000000000249, 6, 0.03},
        {9.9995, 3, 10.0},
        {0.0004, 3, 0},
        {0.0005, 3, 0},
        {0.0015, 3, 0.002},
        {125, -1, 120},
        {135, -1, 140},
        {1234567890123456.0, 0, 1234567890123456.0},  // big whole numbers stay whole
        {0.123, 3, 0.123},
    };
    // Exact equality: the result must be the double nearest the rounded decimal, not one near it.
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.v, c.decimals), c.want) << c.v << " to " << c.decimals;
}

// Rounding takes a quick path away from halves; it must give exactly what rounding the
// shortest decimal digits gives, bit for bit (sign of zero included), on values of the
// kinds the readers meet: differences of decimal coordinates, scaled positions, values
// a hair either side of a half, tiny and large magnitudes.
TEST(Rounding, QuickPathAgreesWithTheDecimalDigits) {
    // The reference rounds the shortest decimal digits of v half to even; zero and non-finite
    // values are returned as they are and never go through the decimal routines.
    auto exact = [](double v, int decimals) {
        if (!std::isfinite(v) || v == 0) return v;
        orv::detail::Decimal d = orv::detail::ToDecimal(v);
        orv::detail::RoundDecimal(d, decimals, orv::detail::HalfRule::ToEven);
        return orv::detail::FromDecimal(d);
    };
    std::vector<double> values;
    // Seeded with 7, so the values are the same on every run.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        // Multiples of 0.001 within ±1000, like coordinates with three decimals; their differences
        // and the differences over 0.025 bring in the binary tails the rounding has to see
        // through.
        const double a = std::round(unit(random) * 1e6) / 1000.0;  // coordinates in mm
        const double b = std::round(unit(random) * 1e6) / 1000.0;
        values.push_back(a - b);
        values.push_back((a - b) / 0.025);
        // The exponent runs from -11 to 11 by truncating unit * 12, spreading magnitudes across
        // about 22 decades.
        values.push_back(unit(random) * std::pow(10.0, static_cast<int>(unit(random) * 12)));
        // A whole number plus 0.5 within ±10000, with the doubles just below and just above it,
        // and the same half moved down to the sixth decimal.
        const double half = std::floor(unit(random) * 1e4) + 0.5;
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e9));
        values.push_back(half / 1e6);  // a half at the sixth decimal
        values.push_back(std::nextafter(half / 1e6, 0.0));
    }
    // Exact halves, subnormals near 1e-310 and powers of two too large to carry any fraction.
    for (double v : {0.5, -0.5, 2.5, 0.1234565, 2.675, 1e-310, -1e-310, 0x1p40, 0x1p60, -3e-7})
        values.push_back(v);
    int mismatches = 0;
    for (double v : values)
        for (int decimals : {0, 1, 2, 6, 10, 15}) {
            const double want = exact(v, decimals), got = RoundHalfEven(v, decimals);
            // memcmp tells -0 from 0 as well; only the first five mismatches are reported, but all
            // are counted.
            if (std::memcmp(&want, &got, sizeof want) != 0 && ++mismatches <= 5)
                ADD_FAILURE() << std::setprecision(17) << v << " to " << decimals << ": " << got
                              << " instead of " << want;
        }
    EXPECT_EQ(mismatches, 0);
}

// CLngHalfEven goes to the nearest whole number with halves to even, so -2.5 gives -2, while Int
// is a floor, so -0.5 gives -1 and -7.2 gives -8.
TEST(Rounding, WholeNumberConversionAndFloor) {
    struct Case {
        double v;
        std::int64_t clng;
        double floor;
    } cases[] = {
        {2.5, 2, 2},       {3.5, 4, 3}, {-2.5, -2, -3}, {-0.5, 0, -1},
        {0.4999999, 0, 0}, {7, 7, 7},   {-7.2, -7, -8}, {1e15 + 0.5, 1000000000000000, 1e15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orv::CLngHalfEven(c.v), c.clng) << c.v;
        EXPECT_EQ(orv::Int(c.v), c.floor) << c.v;
    }
    // A value outside the 64-bit range, or NaN, throws std::range_error rather than giving a
    // wrapped number.
    EXPECT_THROW(orv::CLngHalfEven(1e300), std::range_error);
    EXPECT_THROW(orv::CLngHalfEven(std::numeric_limits<double>::quiet_NaN()), std::range_error);
}

// Unlike RoundHalfEven, patterns round halves away from zero: 0.0125 with "0.0##" gives 0.013, and
// 2.5 with "###########" gives 3.
TEST(DigitPatterns, HalvesAwayFromZeroAndOptionalDigits) {
    struct Case {
        double v;
        const char* pattern;
        const char* want;
    } cases[] = {
        // "0.0##": one to three decimals, a digit before the point
        {1.5, "0.0##", "1.5"},
        {2, "0.0##", "2.0"},
        {0.12345, "0.0##", "0.123"},
        {0.0125, "0.0##", "0.013"},  // half away from zero
        {2.675, "0.0##", "2.675"},
        {0.0005, "0.0##", "0.001"},
        {0.0004, "0.0##", "0.0"},
        {-0.0004, "0.0##", "0.0"},  // no sign on a zero
        {-1.25, "0.0##", "-1.25"},
        {123.4567, "0.0##", "123.457"},
        {0.1, "0.0##", "0.1"},
        // "#.000": three decimals, no digit before the point of a value below 1
        {0.05, "#.000", ".050"},
        {1.5, "#.000", "1.500"},
        {0.5, "#.000", ".500"},
        {0.0005, "#.000", ".001"},
        {0, "#.000", ".000"},
        {12.34567, "#.000", "12.346"},
        // "###########": a whole number
        {1500, "###########", "1500"},
        {1.5 * 1000, "###########", "1500"},
        {2.5, "###########", "3"},
        {0, "###########", "0"},  // never empty
        // fixed decimals
        {0.08, "0.000", "0.080"},
        {4 * 0.02, "0.000", "0.080"},
        {2.675, "0.00", "2.68"},  // half away from zero on the decimal value
        {2.665, "0.00", "2.67"},
        {-2.675, "0.00", "-2.68"},
        {0.12345, "0.0000", "0.1235"},
        {1e20, "0.00", "100000000000000000000.00"},
        {1.5e-7, "0.0000", "0.0000"},
        {9.9996, "0.000", "10.000"},
        // "##0.00": the angle text of the curvature grids
        {10, "##0.00", "10.00"},
        {0, "##0.00", "0.00"},
        {157.5, "##0.00", "157.50"},
        {1234.5, "##0.00", "1234.50"},
        // optional decimals only
        {1, "0.##", "1"},
        {1.5, "0.##", "1.5"},
        {0, "#.##", "0"},
        {0.004, "#.##", "0"},
        // grouping and literals
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {999, "#,##0", "999"},
        {0.5, "0.0 mm", "0.5 mm"},
    };
    // Digits beyond the pattern before the point are still written, as 1234.5 with "##0.00" gives
    // 1234.50, and a value rounding to zero loses its minus sign.
    for (const auto& c : cases)
        EXPECT_EQ(FormatPattern(c.v, c.pattern), c.want) << c.v << " with " << c.pattern;
}

TEST(DigitPatterns, MalformedPatternIsRejected) {
    // A second decimal point or a character that is neither a digit placeholder nor a literal the
    // pattern allows throws std::invalid_argument.
    EXPECT_THROW(FormatPattern(1, "0.0.0"), std::invalid_argument);
    EXPECT_THROW(FormatPattern(1, "0x0"), std::invalid_argument);
}

}  // namespace
