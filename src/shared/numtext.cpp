#include "shared/numtext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "shared/decimal.h"

namespace orv {

namespace {

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// What the leading-number rule passes over wherever it stands: blanks, tabs and line
// feeds. A carriage return is not among them, so it ends a number ("4\r\n5" reads 4).
bool IsSkippedByVal(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The pieces of a decimal number text, already stripped of blanks and sign.
struct NumberParts {
    bool negative = false;
    std::string intDigits, fracDigits, expDigits;
    bool expNegative = false;
};

// Turns the pieces into a double without depending on the C locale. Overflow gives
// an infinity of the right sign, underflow a zero.
double PartsToDouble(const NumberParts& p, bool* overflow = nullptr) {
    std::string text = p.intDigits.empty() ? "0" : p.intDigits;
    text += '.';
    text += p.fracDigits.empty() ? "0" : p.fracDigits;
    if (!p.expDigits.empty()) {
        text += 'e';
        if (p.expNegative) text += '-';
        text += p.expDigits;
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)ptr;
    if (overflow) *overflow = false;
    if (ec == std::errc::result_out_of_range) {
        // Decide between too large and too small from the decimal magnitude.
        std::string all = p.intDigits + p.fracDigits;
        size_t firstNonZero = all.find_first_not_of('0');
        if (firstNonZero == std::string::npos) {
            value = 0;
        } else {
            // Position of the leading digit relative to the decimal point.
            long long mag =
                static_cast<long long>(p.intDigits.size()) - static_cast<long long>(firstNonZero);
            long long e = 0;
            for (char c : p.expDigits) {
                e = e * 10 + (c - '0');
                if (e > 100000000) break;
            }
            if (p.expNegative) e = -e;
            if (mag + e > 0) {
                value = std::numeric_limits<double>::infinity();
                if (overflow) *overflow = true;
            } else {
                value = 0;
            }
        }
    } else if (ec != std::errc()) {
        value = 0;
    }
    return p.negative ? -value : value;
}

// Reads a number in `s` from `pos` following the number grammar (sign, digits, "."
// digits, exponent). With `skipBlanks` blanks, tabs and line feeds are passed over
// wherever they stand, as the leading-number rule does. Returns false when no digit
// of a mantissa was found; `pos` is left after the last character used.
bool ScanNumber(std::string_view s, size_t& pos, bool skipBlanks, NumberParts& out) {
    const size_t n = s.size();
    auto skip = [&](size_t& i) {
        if (skipBlanks)
            while (i < n && IsSkippedByVal(s[i]))
                ++i;
    };
    size_t i = pos;
    skip(i);
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        out.negative = s[i] == '-';
        ++i;
    }
    skip(i);
    while (i < n && IsDigit(s[i])) {
        out.intDigits += s[i++];
        skip(i);
    }
    size_t afterInt = i;
    if (i < n && s[i] == '.') {
        ++i;
        skip(i);
        while (i < n && IsDigit(s[i])) {
            out.fracDigits += s[i++];
            skip(i);
        }
    }
    if (out.intDigits.empty() && out.fracDigits.empty()) {
        pos = afterInt;
        return false;
    }
    size_t mantissaEnd = i;
    // An exponent counts only when digits follow the letter (and its sign).
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        skip(j);
        bool neg = false;
        if (j < n && (s[j] == '+' || s[j] == '-')) {
            neg = s[j] == '-';
            ++j;
            skip(j);
        }
        std::string digits;
        while (j < n && IsDigit(s[j])) {
            digits += s[j++];
            skip(j);
        }
        if (!digits.empty()) {
            out.expDigits = digits;
            out.expNegative = neg;
            mantissaEnd = j;
        }
    }
    pos = mantissaEnd;
    return true;
}

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

// Removes the 0 in front of the point of a magnitude below 1 ("0.5" -> ".5").
std::string DropLeadingZero(std::string s) {
    if (s.size() > 1 && s[0] == '0' && s[1] == '.') return s.substr(1);
    if (s.size() > 2 && s[0] == '-' && s[1] == '0' && s[2] == '.') return "-" + s.substr(2);
    return s;
}

}  // namespace

double Val(std::string_view text) {
    NumberParts parts;
    size_t pos = 0;
    if (!ScanNumber(text, pos, true, parts)) return 0;
    return PartsToDouble(parts);
}

std::optional<double> ParseWholeNumber(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlankChar(text[b]))
        ++b;
    while (e > b && IsBlankChar(text[e - 1]))
        --e;
    std::string_view core = text.substr(b, e - b);
    if (core.empty()) return std::nullopt;
    NumberParts parts;
    size_t pos = 0;
    if (!ScanNumber(core, pos, false, parts) || pos != core.size()) return std::nullopt;
    bool overflow = false;
    double v = PartsToDouble(parts, &overflow);
    if (overflow) return std::nullopt;
    return v;
}

std::string FormatGeneral(double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (value == 0) return "0";  // also for -0
    // The C "general" rule at 15 significant digits: plain notation for decimal
    // exponents from -5 up to 14 (0.0001 .. 999999999999999), exponent form outside
    // (1E-05, 1.5E-07, 1E+15, 1E+20), exponent with a sign and at least two digits.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    (void)ec;
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

std::string Megabytes(double bytes) {
    return FormatGeneral(RoundHalfEven(bytes / 1e6)) + " MB";
}

std::string FormatPlain(double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (value == 0) return "0";
    // The 15 significant digits of the general form, placed without an exponent.
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    (void)ec;
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int exp = 0;
    if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, exp);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int point = exp + 1;  // digits before the decimal point
    std::string s = negative ? "-" : "";
    if (point <= 0)
        s += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    else if (static_cast<std::size_t>(point) >= digits.size())
        s += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    else
        s += digits.substr(0, static_cast<std::size_t>(point)) + "." +
             digits.substr(static_cast<std::size_t>(point));
    return s;
}

std::string StrForm(double value) {
    std::string s = DropLeadingZero(FormatGeneral(value));
    if (s[0] != '-') s.insert(s.begin(), ' ');
    return s;
}

std::string TrimmedForm(double value) {
    std::string s;
    AppendTrimmedForm(s, value);
    return s;
}

void AppendTrimmedForm(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += NonFiniteText(value);
        return;
    }
    if (value == 0) {
        out += '0';  // also for -0
        return;
    }
    // FormatGeneral's text without its 0 before the point.
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    (void)ec;
    const char* from = buf;
    if (buf[0] == '-') {
        out += '-';
        ++from;
    }
    if (end - from > 1 && from[0] == '0' && from[1] == '.') ++from;
    for (const char* c = from; c != end; ++c)
        out += *c == 'e' ? 'E' : *c;
}

std::string PrintedForm(double value) {
    return StrForm(value) + " ";
}

namespace detail {
double RoundHalfEvenExact(double value, int decimals) {
    Decimal d = ToDecimal(value);
    RoundDecimal(d, decimals, HalfRule::ToEven);
    return FromDecimal(d);
}
}  // namespace detail

std::int64_t CLngHalfEven(double value) {
    // The largest double below 2^63 is the last one that converts safely.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (std::isnan(value))
        throw std::range_error("A number that is not a value cannot be made whole");
    double r = RoundHalfEven(value, 0);
    if (r >= kLimit || r < -kLimit)
        throw std::range_error("Overflow: " + FormatGeneral(value) +
                               " is too large for a whole number");
    return static_cast<std::int64_t>(r);
}

double Int(double value) {
    return std::floor(value);
}

std::string FormatPattern(double value, std::string_view pattern) {
    // Split the pattern into a literal prefix, the digit placeholders and a literal
    // suffix ("0", "#", "." and "," make up the placeholders).
    auto isPlace = [](char c) { return c == '0' || c == '#' || c == '.' || c == ','; };
    size_t first = 0;
    while (first < pattern.size() && !isPlace(pattern[first]))
        ++first;
    size_t last = pattern.size();
    while (last > first && !isPlace(pattern[last - 1]))
        --last;
    std::string_view prefix = pattern.substr(0, first);
    std::string_view body = pattern.substr(first, last - first);
    std::string_view suffix = pattern.substr(last);

    int minInt = 0, maxDec = 0, minDec = 0;
    bool group = false, seenPoint = false;
    for (char c : body) {
        if (!isPlace(c) || (c == '.' && seenPoint))
            throw std::invalid_argument("Unsupported digit pattern: " + std::string(pattern));
        if (c == '.') {
            seenPoint = true;
        } else if (c == ',') {
            if (!seenPoint) group = true;
        } else if (!seenPoint) {
            if (c == '0') ++minInt;
        } else {
            ++maxDec;
            if (c == '0') minDec = maxDec;
        }
    }

    if (!std::isfinite(value))
        return std::string(prefix) + NonFiniteText(value) + std::string(suffix);

    detail::Decimal d = detail::ToDecimal(value);
    detail::RoundDecimal(d, maxDec, detail::HalfRule::AwayFromZero);
    bool isZero = d.digits.empty();

    // Whole part.
    std::string whole;
    if (!isZero && d.pointPos > 0) {
        for (int k = 0; k < d.pointPos; ++k)
            whole += k < static_cast<int>(d.digits.size()) ? d.digits[k] : '0';
    }
    if (static_cast<int>(whole.size()) < minInt) whole.insert(0, minInt - whole.size(), '0');
    if (group && whole.size() > 3) {
        std::string g;
        int cnt = 0;
        for (size_t k = whole.size(); k-- > 0;) {
            g.insert(g.begin(), whole[k]);
            if (++cnt % 3 == 0 && k > 0) g.insert(g.begin(), ',');
        }
        whole = g;
    }
    // Fraction: exactly maxDec digits, then trailing zeros beyond minDec dropped.
    std::string frac;
    for (int k = 0; k < maxDec; ++k) {
        int idx = d.pointPos + k;  // index into digits of the (k+1)-th decimal
        frac +=
            (!isZero && idx >= 0 && idx < static_cast<int>(d.digits.size())) ? d.digits[idx] : '0';
    }
    while (static_cast<int>(frac.size()) > minDec && frac.back() == '0')
        frac.pop_back();

    // A number never comes out as empty text, and a point without decimals is dropped.
    if (whole.empty() && frac.empty()) whole = "0";
    std::string out = d.negative && !isZero ? "-" : "";
    out += prefix;
    out += whole;
    if (!frac.empty()) out += "." + frac;
    out += suffix;
    return out;
}

}  // namespace orv
