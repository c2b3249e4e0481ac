#pragma once
// A reproducible sequence of numbers in [0, 1) (splitmix64), the same on every platform
// and standard library, for the scattered points of the gridding tests and benchmarks.
#include <cstdint>

namespace orv::test {

struct Scatter {
    std::uint64_t s;
    double Next() {
        s += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
};

}  // namespace orv::test
