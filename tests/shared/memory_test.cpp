#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/core/memory.h"

// The memory free is the kernel's MemAvailable line (not MemFree, not MemTotal), in
// bytes. It moves between two reads: a tenth either way is allowed.
TEST(Platform, AvailableMemoryIsTheKernelsEstimate) {
    std::ifstream meminfo("/proc/meminfo");
    if (!meminfo) GTEST_SKIP() << "no /proc/meminfo";
    double kb = -1;
    for (std::string line; std::getline(meminfo, line);)
        if (line.rfind("MemAvailable:", 0) == 0) kb = std::stod(line.substr(13));
    if (kb < 0) GTEST_SKIP() << "no MemAvailable line";
    const double bytes = static_cast<double>(orv::AvailableMemoryBytes());
    EXPECT_NEAR(bytes, kb * 1024, kb * 1024 / 10);
}
