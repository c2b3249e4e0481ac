#include "shared/numberline.h"

#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "shared/numtext.h"

namespace orv {

namespace {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r';
}

inline bool IsSeparator(char c) {
    return c == ',' || IsBlank(c);
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A short decimal at `p` ("-12.375", "24", ".5", "5."; an optional "-" first): at most
// 15 digits and no exponent. Its digits as a whole number and the power of ten it is
// divided by are then both exact doubles, so their quotient is the correctly rounded
// value, the same double from_chars gives, at a fraction of the cost. Where it ends, or
// null for anything else (left to from_chars).
const char* ShortDecimalAt(const char* p, const char* end, double& out) {
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kMaxDigits = 15;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;  // wraps harmlessly beyond kMaxDigits: refused below
    int count = 0, decimals = 0;
    for (; p < end && IsDigit(*p); ++p, ++count)
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    if (p < end && *p == '.') {
        ++p;
        for (; p < end && IsDigit(*p); ++p, ++count, ++decimals)
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (count == 0 || count > kMaxDigits) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) return nullptr;
    const double whole = static_cast<double>(static_cast<std::int64_t>(digits));
    const double v = decimals == 0 ? whole : whole / kTens[decimals];
    out = negative ? -v : v;
    return p;
}

// A finite number in range at `p` (an optional "+" or "-" first): where it ends, or
// null. Magnitudes beyond the range of a double are left to ParseNumberField.
const char* PlainNumberAt(const char* p, const char* end, double& out) {
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-') return nullptr;
    }
    if (const char* after = ShortDecimalAt(p, end, out)) return after;
    const auto r = std::from_chars(p, end, out, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(out)) return nullptr;
    return r.ptr;
}

}  // namespace

bool ParseNumberField(std::string_view field, double& out) {
    const char* b = field.data();
    const char* e = b + field.size();
    if (b < e && *b == '+') {
        ++b;
        if (b < e && *b == '-') return false;  // "+-5" is not a number
    }
    if (b == e) return false;
    double v = 0;
    const auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ptr != e) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Rare: tell a magnitude below the double range (0) from one above (refused).
        const auto whole = ParseWholeNumber(field);
        if (!whole || !std::isfinite(*whole)) return false;
        out = *whole;
        return true;
    }
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

NumberLineScan AppendNumberLine(std::string_view line, std::vector<double>& out,
                                EmptyFields emptyFields) {
    NumberLineScan scan;
    const std::size_t before = out.size();
    const char* p = line.data();
    const char* end = p + line.size();
    bool afterComma = false;
    bool atStart = true;
    // The numbers read so far go again with erase, never resize: `out` only grew since
    // `before`, but gcc 12 at -O3 cannot see that and warns about the growing path of a
    // resize (-Wstringop-overflow), which would stop a build with warnings as errors.
    auto fail = [&](NumberLineScan::Status status) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
        scan.status = status;
        scan.count = 0;
        return scan;
    };
    while (true) {
        while (p < end && IsBlank(*p))
            ++p;
        if (p == end) break;
        if (*p == ',') {
            if (emptyFields == EmptyFields::Refuse && (afterComma || atStart))
                return fail(NumberLineScan::EmptyField);
            afterComma = true;
            atStart = false;
            ++p;
            continue;
        }
        const char* s = p;
        double v;
        // Most fields are plain numbers: read one where it starts, and take it when a
        // separator or the end of the line follows; anything else is weighed as a whole.
        if (const char* after = PlainNumberAt(s, end, v);
            after && (after == end || IsSeparator(*after))) {
            out.push_back(v);
            p = after;
            afterComma = false;
            atStart = false;
            continue;
        }
        while (p < end && !IsSeparator(*p))
            ++p;
        if (!ParseNumberField(std::string_view(s, static_cast<std::size_t>(p - s)), v)) {
            scan.badField = std::string_view(s, static_cast<std::size_t>(p - s));
            return fail(NumberLineScan::NotANumber);
        }
        out.push_back(v);
        afterComma = false;
        atStart = false;
    }
    scan.count = out.size() - before;
    if (scan.count == 0) {
        // Commas alone: empty fields when they count, no fields otherwise.
        return fail(emptyFields == EmptyFields::Refuse && !atStart ? NumberLineScan::EmptyField
                                                                   : NumberLineScan::NoFields);
    }
    scan.status = NumberLineScan::Ok;
    return scan;
}

namespace {

// Where the line whose end is at `p` is followed by the next: past a CR, an LF or a CR LF.
const char* AfterLineEnd(const char* p, const char* end) {
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
    return p;
}

}  // namespace

NumberLineScan AppendNextNumberLine(std::string_view text, std::size_t& at,
                                    std::vector<double>& out, EmptyFields emptyFields) {
    const char* const begin = text.data() + at;
    const char* const end = text.data() + text.size();
    if (emptyFields == EmptyFields::Skip) {
        // Where commas count as blanks, a line of short decimals needs no more than
        // ShortDecimalAt; anything else goes the general way below, the whole line again.
        const std::size_t before = out.size();
        const char* p = begin;
        while (true) {
            while (p < end && (*p == ',' || (IsBlank(*p) && *p != '\r')))
                ++p;
            if (p == end || *p == '\n' || *p == '\r') {
                NumberLineScan scan;
                scan.count = out.size() - before;
                if (scan.count > 0) scan.status = NumberLineScan::Ok;
                at = static_cast<std::size_t>(AfterLineEnd(p, end) - text.data());
                return scan;
            }
            double v;
            const char* after = ShortDecimalAt(p, end, v);
            if (!after || (after < end && !IsSeparator(*after) && *after != '\n')) break;
            out.push_back(v);
            p = after;
        }
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());  // as in fail()
    }
    const char* q = begin;
    while (q < end && *q != '\n' && *q != '\r')
        ++q;
    const NumberLineScan scan =
        AppendNumberLine(std::string_view(begin, static_cast<std::size_t>(q - begin)), out,
                         emptyFields);
    at = static_cast<std::size_t>(AfterLineEnd(q, end) - text.data());
    return scan;
}

bool ParseNumberLine(std::string_view line, std::vector<double>& out, EmptyFields emptyFields) {
    out.clear();
    return AppendNumberLine(line, out, emptyFields).ok();
}

std::size_t LeadingNumbers(std::string_view line, double* out, std::size_t maxCount) {
    const char* p = line.data();
    const char* end = p + line.size();
    std::size_t n = 0;
    while (n < maxCount) {
        while (p < end && IsSeparator(*p))
            ++p;
        if (p == end) break;
        const char* s = p;
        while (p < end && !IsSeparator(*p))
            ++p;
        double v;
        if (!ParseNumberField(std::string_view(s, static_cast<std::size_t>(p - s)), v)) break;
        out[n++] = v;
    }
    return n;
}

}  // namespace orv
