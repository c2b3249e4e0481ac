#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/memory.h"
#include "support/child_process.h"
#include "support/tempdir.h"

namespace orv {
namespace {

constexpr std::uint64_t kBoundMB = 1'000'000;

// With no limit of its own, the memory free is the kernel's MemAvailable line (not
// MemFree, not MemTotal), in bytes. It moves between two reads: a tenth either way.
TEST(Platform, AvailableMemoryIsTheKernelsEstimate) {
    std::ifstream meminfo("/proc/meminfo");
    ASSERT_TRUE(meminfo) << "no /proc/meminfo";
    double kb = -1;
    for (std::string line; std::getline(meminfo, line);)
        if (line.rfind("MemAvailable:", 0) == 0) kb = std::stod(line.substr(13));
    ASSERT_GE(kb, 0) << "no MemAvailable line";
    const MemoryBounds b = CurrentMemoryBounds();
    ASSERT_TRUE(b.machine.has_value());
    EXPECT_NEAR(static_cast<double>(*b.machine), kb * 1024, kb * 1024 / 10);
}

// The least of the bounds that are known; 0 when none is, and a used-up bound is not
// mistaken for an unknown one.
TEST(Platform, TheLeastBoundIsTheMemoryLeft) {
    struct Case {
        const char* name;
        MemoryBounds b;
        std::uint64_t left;
    } cases[] = {
        {"nothing known", {}, 0},
        {"the machine alone", {.machine = 8000 * kBoundMB}, 8000 * kBoundMB},
        {"an address-space limit",
         {.machine = 8000 * kBoundMB, .addressSpace = 300 * kBoundMB},
         300 * kBoundMB},
        {"a data limit",
         {.machine = 8000 * kBoundMB, .addressSpace = 900 * kBoundMB, .data = 200 * kBoundMB},
         200 * kBoundMB},
        {"a control group",
         {.machine = 8000 * kBoundMB, .data = 700 * kBoundMB, .group = 50 * kBoundMB},
         50 * kBoundMB},
        {"a limit used up", {.machine = 8000 * kBoundMB, .addressSpace = 0}, 1},
        {"a limit without the machine's figure", {.group = 123}, 123},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeastMemoryLeft(c.b), c.left) << c.name;
}

// A memory limit set on the process itself (a shell's ulimit -v or -d) bounds what is
// left, however much the machine has free: in a child process, limited to what it holds
// and 256 MB more, the figure is at most 256 MB and not far below it.
TEST(Platform, AvailableMemorySeesTheProcessesOwnLimits) {
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        const char* name = resource == RLIMIT_AS ? "RLIMIT_AS" : "RLIMIT_DATA";
        const std::string fault = test::InChild([&]() -> std::string {
            const double held = test::StatusBytes(resource == RLIMIT_AS ? "VmSize:" : "VmData:");
            rlimit l{};
            l.rlim_cur = l.rlim_max = static_cast<rlim_t>(held + 256e6);
            if (setrlimit(resource, &l) != 0) return "the limit cannot be set";
            const double left = static_cast<double>(AvailableMemoryBytes());
            if (left > 256e6 || left < 200e6)
                return "AvailableMemoryBytes gives " + std::to_string(left / 1e6) +
                       " MB under a limit of 256 MB above what the process holds";
            return {};
        });
        EXPECT_EQ(fault, "") << name;
    }
}

// A control group's limit, as a container sets it: the group and every group above it
// bound the memory, each by its limit less what it uses, its inactive file cache (which
// the kernel gives up first) not counted as used. Both forms of the groups.
TEST(Platform, ControlGroupLimitsBoundTheMemoryLeft) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    auto group = [&](const std::string& rel, const std::string& limitFile, const std::string& limit,
                     const std::string& usedFile, const std::string& used,
                     const std::string& stat) {
        const fs::path d = dir.path() / rel;
        fs::create_directories(d);
        std::ofstream(d / limitFile) << limit << "\n";
        std::ofstream(d / usedFile) << used << "\n";
        std::ofstream(d / "memory.stat") << stat;
    };
    // The unified form: the service's own limit leaves 400 MB, the slice above it 100 MB
    // (300 MB less 250 MB used, of which 50 MB is inactive cache), the root has no limit.
    group("v2", "memory.max", "max", "memory.current", "900000000", "");
    group("v2/app.slice", "memory.max", "300000000", "memory.current", "250000000",
          "anon 1000\nactive_file 7\ninactive_file 50000000\n");
    group("v2/app.slice/run.service", "memory.max", "500000000", "memory.current", "100000000",
          "inactive_file 0\n");
    EXPECT_EQ(GroupMemoryLeft("0::/app.slice/run.service\n", dir.path() / "v2"),
              std::optional<std::uint64_t>(100 * kBoundMB));
    // No limit anywhere, or groups whose files are not there: no bound.
    EXPECT_EQ(GroupMemoryLeft("0::/\n", dir.path() / "v2"), std::nullopt);
    EXPECT_EQ(GroupMemoryLeft("0::/elsewhere\n", dir.path() / "none"), std::nullopt);
    // The memory controller's own hierarchy, beside others: only its line counts, and its
    // "no limit" is a huge number.
    group("v1/memory", "memory.limit_in_bytes", "9223372036854771712", "memory.usage_in_bytes", "5",
          "");
    group("v1/memory/job", "memory.limit_in_bytes", "2000000000", "memory.usage_in_bytes",
          "1500000000", "inactive_file 1\ntotal_inactive_file 200000000\n");
    group("v1/cpu/job", "memory.limit_in_bytes", "1", "memory.usage_in_bytes", "0", "");
    EXPECT_EQ(GroupMemoryLeft("5:cpu,cpuacct:/job\n4:memory:/job\n0::/\n", dir.path() / "v1"),
              std::optional<std::uint64_t>(700 * kBoundMB));
}

// The message of a read that memory did not suffice for names the file and the memory.
TEST(Platform, NotEnoughMemoryNamesTheFileAndWhatItNeeds) {
    const UserError e =
        NotEnoughMemory("/data/scan.csv", 437.4e6, "Close other programs.", "Read CSV");
    EXPECT_STREQ(e.what(),
                 "Not enough memory to read /data/scan.csv (about 437 MB needed). "
                 "Close other programs.");
    EXPECT_EQ(e.title(), "Read CSV");
}

}  // namespace
}  // namespace orv
