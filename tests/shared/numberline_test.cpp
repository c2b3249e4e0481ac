/*
 * Tests the numeric line scanners: ParseNumberField reads one whole field, AppendNumberLine and
 * ParseNumberLine split a line at commas and blanks under an EmptyFields rule,
 * AppendNextNumberLine walks a whole text from an offset, and LeadingNumbers takes numbers until
 * the first field that is not one. AppendNumberLine reports a NumberLineScan with status, count
 * and faulty field and appends to what the vector holds, while ParseNumberLine gives only success
 * and leaves the vector holding just the line's numbers. Exactness is checked bit for bit against
 * std::from_chars on fixed and random decimals.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "shared/linereader.h"
#include "shared/numberline.h"
#include "support/text_lines.h"

namespace {

using orv::EmptyFields;
using orv::NumberLineScan;
using V = std::vector<double>;

// Underflow such as 1e-400 reads as zero, but overflow, inf, nan, hex, a second sign, surrounding
// blanks or any trailing character refuse the whole field.
TEST(NumberField, WholeFieldOrNothing) {
    struct Case {
        const char* text;
        bool ok;
        double want;
    } cases[] = {
        {"1.5", true, 1.5},        {"-.25", true, -0.25},    {"+3", true, 3},
        {"5.", true, 5},           {"1.5E-07", true, 1.5e-7}, {"2e3", true, 2000},
        {"1e-400", true, 0},       {"-1e-400", true, 0},     {"1e400", false, 0},
        {"inf", false, 0},         {"nan", false, 0},        {"0x10", false, 0},
        {"+-5", false, 0},         {"+", false, 0},          {"", false, 0},
        {".", false, 0},           {"1e", false, 0},         {"1.5.3", false, 0},
        {"12abc", false, 0},       {" 1", false, 0},         {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        // The sentinel is compared only on success, so what a refused field leaves in v is not
        // pinned down.
        double v = -99;
        EXPECT_EQ(orv::ParseNumberField(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.want) << c.text;
        }
    }
}

// Under Refuse a single trailing comma is still accepted, but two trailing commas, a leading comma
// or a blank between commas are empty fields; a line of only blanks has no fields under either
// rule.
TEST(NumberLine, SeparatorsAndEmptyFields) {
    struct Case {
        const char* line;
        EmptyFields rule;
        NumberLineScan::Status status;
        V want;
    } cases[] = {
        {"1,2,3", EmptyFields::Skip, NumberLineScan::Ok, {1, 2, 3}},
        {" 1 \t 2  3 ", EmptyFields::Skip, NumberLineScan::Ok, {1, 2, 3}},
        {"1 , 2 ,3", EmptyFields::Refuse, NumberLineScan::Ok, {1, 2, 3}},
        {"1,2,", EmptyFields::Refuse, NumberLineScan::Ok, {1, 2}},  // write list's last comma
        {"1,,2", EmptyFields::Skip, NumberLineScan::Ok, {1, 2}},
        {"1,,2", EmptyFields::Refuse, NumberLineScan::EmptyField, {}},
        {"1, ,2", EmptyFields::Refuse, NumberLineScan::EmptyField, {}},
        {",1,2", EmptyFields::Refuse, NumberLineScan::EmptyField, {}},
        {",1,2", EmptyFields::Skip, NumberLineScan::Ok, {1, 2}},
        {"1,2,,", EmptyFields::Refuse, NumberLineScan::EmptyField, {}},
        {" ,, ", EmptyFields::Skip, NumberLineScan::NoFields, {}},
        {" ,, ", EmptyFields::Refuse, NumberLineScan::EmptyField, {}},
        {"", EmptyFields::Skip, NumberLineScan::NoFields, {}},
        {" \t\f\v\r", EmptyFields::Refuse, NumberLineScan::NoFields, {}},
        {"1;2;3", EmptyFields::Skip, NumberLineScan::NotANumber, {}},
        {"x,y,z", EmptyFields::Skip, NumberLineScan::NotANumber, {}},
        {"1 2 \"name\"", EmptyFields::Skip, NumberLineScan::NotANumber, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The 7 already in the vector must survive ahead of the appended numbers, and the count
        // covers only the appended ones.
        V out{7};  // what was there before stays
        const NumberLineScan s = orv::AppendNumberLine(c.line, out, c.rule);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.count, c.want.size());
        V expect{7};
        expect.insert(expect.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(out, expect);
        V fresh{5, 5};
        // ParseNumberLine's result matches the scan's ok(), and the {5, 5} it starts with is gone
        // afterwards, leaving an empty vector when the line is refused.
        EXPECT_EQ(orv::ParseNumberLine(c.line, fresh, c.rule), s.ok());
        EXPECT_EQ(fresh, c.want);
    }
}

TEST(NumberLine, TheFaultyFieldIsNamed) {
    V out;
    // The semicolon is no separator, so "3,5;6" splits at the comma and "5;6" is the field
    // refused, named without the blank that follows it.
    const NumberLineScan s = orv::AppendNumberLine("1.5, 2.5, 3,5;6 , 7", out);
    EXPECT_EQ(s.status, NumberLineScan::NotANumber);
    EXPECT_EQ(s.badField, "5;6");
}

// Plain decimals are read by a short path of their own; every field must still read as
// the very double from_chars gives (bit for bit, so -0 stays -0), whatever its digits,
// decimals and sign, and at the lengths where the short path hands over to from_chars.
TEST(NumberLine, EveryDecimalReadsAsFromCharsReadsIt) {
    // Comparing bit patterns tells -0 from 0, which == would not.
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    auto check = [&](const std::string& field) {
        const char* b = field.data();
        const char* e = b + field.size();
        double want = 0;
        const auto r = std::from_chars(b, e, want);
        ASSERT_TRUE(r.ec == std::errc() && r.ptr == e) << field;
        V out;
        // The field sits between "7," and " 8" so that a comma before it and a blank after it both
        // end it, giving three numbers.
        ASSERT_TRUE(orv::ParseNumberLine("7," + field + " 8", out)) << field;
        ASSERT_EQ(out.size(), 3u) << field;
        EXPECT_EQ(bits(out[1]), bits(want)) << field << " read as " << out[1];
    };
    for (const char* f :
         {"0", "-0", "-0.000", "0.1", "0.3", "2.675", "-12.375", ".5", "-.5", "5.", "-5.",
          "000000000000012.5", "999999999999999", "9999999999999999", "0.000000000000001",
          "0.0000000000000001", "123456789012345.6", "9007199254740993", "1.7976931348623157",
          "4.9406564584124654", "1e5", "1.25E-3", "-2.5e+2", "24", "-999", "1000000"})
        check(f);
    // A fixed seed keeps the 20000 random fields the same on every run.
    std::mt19937_64 gen(42);
    for (int k = 0; k < 20000; ++k) {
        // One to 18 digits with zero to all of them after the point: digits 4 and decimals 2 give
        // "12.34", decimals equal to digits give a field starting with the point, and decimals 0
        // give no point.
        const int digits = 1 + static_cast<int>(gen() % 18);
        const int decimals = static_cast<int>(gen() % (digits + 1));
        std::string f = gen() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == digits - decimals) f += '.';
            f += static_cast<char>('0' + gen() % 10);
        }
        check(f);
    }
}

// A text of many lines read line after line gives, line for line, what each line cut
// out on its own gives: the same numbers to the bit, status, count and faulty field,
// whatever ends the lines and whether the last one has an end.
TEST(NumberLine, NextLineOfATextReadsAsTheLineAlone) {
    // Bodies that read, refuse as empty, refuse as not a number, and run long enough to leave the
    // short decimal path.
    const std::vector<std::string> bodies = {
        "1.5,2.25,-3",  " 1 \t 2  3 ", "1,,2",       ",1,2",        "1,2,,",
        " ,, ",         "",            "\f\v",       "-0,-.5,5.",   "1e5,2E-3,3",
        "+1,2,3",       "1.5x,2,3",    "1,2,-",       "1;2;3",       "12345678901234567,1,2",
        "123456789012345,1.25,7",      "1.5e,2,3",    "x,y,z",       "1 2 \"name\"",
        "0.000,0.025,2.123456",        "1-2,3,4",     "1.2.3,4,5"};
    // "\n\r" counts as two line ends, so it also puts an empty line after the body it ends.
    const std::vector<std::string> ends = {"\n", "\r\n", "\r", "\n\r"};
    auto bits = [](const V& v) {
        std::vector<std::uint64_t> b;
        for (const double d : v)
            b.push_back(std::bit_cast<std::uint64_t>(d));
        return b;
    };
    for (const EmptyFields rule : {EmptyFields::Skip, EmptyFields::Refuse}) {
        for (std::size_t e = 0; e < ends.size(); ++e) {
            for (const bool lastEnds : {true, false}) {
                std::string text;
                for (std::size_t k = 0; k < bodies.size(); ++k) {
                    text += bodies[k];
                    // Line k ends with ends[(k + e) % 4], so each starting offset e pairs the
                    // bodies with a different rotation of line ends.
                    if (k + 1 < bodies.size() || lastEnds) text += ends[(k + e) % ends.size()];
                }
                std::vector<std::string> want;
                // The expected record of each line comes from the splitter cutting the text and
                // scanning each line on its own.
                orv::test::ForEachTextLine(text, [&](std::string_view line) {
                    V out{7};
                    const NumberLineScan s = orv::AppendNumberLine(line, out, rule);
                    // Status, count, faulty field and the bits of the numbers are joined into one
                    // string so that a whole run compares as one list.
                    want.push_back(std::to_string(s.status) + " " + std::to_string(s.count) +
                                   " [" + std::string(s.badField) + "] " +
                                   ::testing::PrintToString(bits(out)));
                });
                std::vector<std::string> got;
                for (std::size_t at = 0; at < text.size();) {
                    V out{7};
                    // Each call scans one line from at and moves at on, and the loop ends at the
                    // end of the text; got must then match want entry for entry.
                    const NumberLineScan s = orv::AppendNextNumberLine(text, at, out, rule);
                    got.push_back(std::to_string(s.status) + " " + std::to_string(s.count) +
                                  " [" + std::string(s.badField) + "] " +
                                  ::testing::PrintToString(bits(out)));
                }
                EXPECT_EQ(got, want) << "ends from " << e << (lastEnds ? "" : ", last line open")
                                     << (rule == EmptyFields::Skip ? ", Skip" : ", Refuse");
            }
        }
    }
}

TEST(NumberLine, LeadingNumbersStopAtTheFirstWord) {
    struct Case {
        const char* line;
        std::size_t max;
        V want;
    } cases[] = {
        {"5,1,\"Block A\"", 3, {5, 1}},
        {"5 1 2 3", 2, {5, 1}},
        {",,5,,1", 4, {5, 1}},
        {"name 5", 2, {}},
        {"", 2, {}},
    };
    for (const auto& c : cases) {
        // Zeroed slots beyond the count are ignored; only the first n values returned are
        // compared.
        double got[4] = {};
        const std::size_t n = orv::LeadingNumbers(c.line, got, c.max);
        EXPECT_EQ(V(got, got + n), c.want) << c.line;
    }
}

}  // namespace
