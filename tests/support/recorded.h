#pragma once
// Recorded outputs: a test writes what it computes as text, one item a line, with every
// double in hexadecimal (exact to the last bit, NaN with its bit pattern), and compares
// it with a file under tests/data. With ORV_RECORD=1 in the environment the file is
// written instead (only to record new cases: a change of an existing line is a change
// of the program's results).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace orv::test {

inline std::string Hex(double x) {
    char text[64];
    if (std::isnan(x))
        std::snprintf(text, sizeof text, "nan:%016llx",
                      static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
    else
        std::snprintf(text, sizeof text, "%a", x);
    return text;
}

// 64-bit FNV-1a over the bit patterns of `count` doubles: the fingerprint of a field
// too large to keep cell by cell.
inline std::uint64_t Fingerprint(const double* values, std::size_t count) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t k = 0; k < count; ++k) {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(values[k]);
        for (int b = 0; b < 8; ++b) {
            h ^= bits & 0xff;
            h *= 1099511628211ull;
            bits >>= 8;
        }
    }
    return h;
}

// Compares `text` with the recording tests/data/<name>, line by line.
inline void ExpectRecorded(const std::string& text, const std::string& name) {
    const std::string path = std::string(ORV_TEST_DATA) + "/" + name;
    const char* record = std::getenv("ORV_RECORD");
    if (record && std::string(record) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        GTEST_SKIP() << "recorded " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no recording at " << path;
    std::stringstream want;
    want << in.rdbuf();
    std::istringstream got_lines(text), want_lines(want.str());
    std::string got_line, want_line;
    for (int line = 1;; ++line) {
        const bool more_got = static_cast<bool>(std::getline(got_lines, got_line));
        const bool more_want = static_cast<bool>(std::getline(want_lines, want_line));
        if (!more_got && !more_want) break;
        ASSERT_EQ(got_line, want_line) << name << ", line " << line;
    }
}

}  // namespace orv::test
