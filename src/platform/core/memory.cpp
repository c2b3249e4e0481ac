#include "platform/core/memory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <string_view>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orv {

namespace {

// A small file of the kernel's, read at once into `buffer` (readers ask for the memory
// before every file, however small): the text read, empty when it cannot be read.
std::string_view ReadSmallFile(const char* path, char (&buffer)[8192]) {
    std::ifstream in;
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(path, std::ios::binary);
    if (!in) return {};
    in.read(buffer, sizeof buffer);
    return {buffer, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0))};
}

std::string_view ReadSmallFile(const std::filesystem::path& path, char (&buffer)[8192]) {
    return ReadSmallFile(path.c_str(), buffer);
}

// The number after `key` on the line of `text` that starts with it (blanks and tabs
// between), or none.
std::optional<std::uint64_t> FieldOf(std::string_view text, std::string_view key) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key)) continue;
        std::size_t digits = key.size();
        while (digits < line.size() && (line[digits] == ' ' || line[digits] == '\t'))
            ++digits;
        if (digits == key.size() && key.back() != ':') continue;  // a longer key
        std::uint64_t value = 0;
        const auto r = std::from_chars(line.data() + digits, line.data() + line.size(), value);
        if (r.ec == std::errc()) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

// A file holding one number ("max" and anything else that is not one: none).
std::optional<std::uint64_t> NumberFile(const std::filesystem::path& path) {
    char buffer[8192];
    const std::string_view text = ReadSmallFile(path, buffer);
    std::uint64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr == text.data()) return std::nullopt;
    return value;
}

std::uint64_t Left(std::uint64_t limit, std::uint64_t used) {
    return limit > used ? limit - used : 0;
}

#if defined(__unix__) || defined(__APPLE__)
// A resource limit's soft value; none when unlimited.
std::optional<std::uint64_t> SoftLimit(int resource) {
    rlimit l{};
    if (getrlimit(resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::uint64_t>(l.rlim_cur);
}
#endif

// Limits this large mean "no limit" (the memory controller's own way of saying so).
constexpr std::uint64_t kNoGroupLimit = std::uint64_t{1} << 60;

// What one group leaves: its limit less what it uses, less the file cache it holds that
// nothing has touched lately (the kernel reclaims that before it refuses memory).
std::optional<std::uint64_t> OneGroupLeft(const std::filesystem::path& dir, bool unified) {
    const std::optional<std::uint64_t> limit =
        NumberFile(dir / (unified ? "memory.max" : "memory.limit_in_bytes"));
    if (!limit || *limit >= kNoGroupLimit) return std::nullopt;
    std::uint64_t used =
        NumberFile(dir / (unified ? "memory.current" : "memory.usage_in_bytes")).value_or(0);
    char buffer[8192];
    const std::string_view stat = ReadSmallFile(dir / "memory.stat", buffer);
    const std::uint64_t cache =
        FieldOf(stat, unified ? "inactive_file" : "total_inactive_file").value_or(0);
    used -= std::min(used, cache);
    return Left(*limit, used);
}

}  // namespace

std::optional<std::uint64_t> GroupMemoryLeft(std::string_view procSelfCgroup,
                                             const std::filesystem::path& root) {
    std::optional<std::uint64_t> least;
    auto take = [&](std::optional<std::uint64_t> left) {
        if (left) least = least ? std::min(*least, *left) : *left;
    };
    // Each line: hierarchy id, controllers (comma-separated; empty for the unified one),
    // the group's path.
    for (std::size_t at = 0; at < procSelfCgroup.size();) {
        const std::size_t end = std::min(procSelfCgroup.find('\n', at), procSelfCgroup.size());
        const std::string_view line = procSelfCgroup.substr(at, end - at);
        at = end + 1;
        const std::size_t c1 = line.find(':');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(c1 + 1, c2 - c1 - 1);
        bool unified = controllers.empty();
        bool memory = false;
        for (std::size_t c = 0; c <= controllers.size();) {
            const std::size_t comma = std::min(controllers.find(',', c), controllers.size());
            memory = memory || controllers.substr(c, comma - c) == "memory";
            c = comma + 1;
        }
        if (!unified && !memory) continue;
        const std::filesystem::path base = unified ? root : root / "memory";
        // The group and every group above it: a parent's limit holds its children too.
        std::filesystem::path group = std::filesystem::path(line.substr(c2 + 1)).relative_path();
        for (;;) {
            take(OneGroupLeft(base / group, unified));
            if (group.empty()) break;
            group = group.parent_path();
        }
    }
    return least;
}

MemoryBounds CurrentMemoryBounds() {
    MemoryBounds b;
    char buffer[8192];
    if (const auto kb = FieldOf(ReadSmallFile("/proc/meminfo", buffer), "MemAvailable:"))
        b.machine = *kb * 1024;  // the line is in kB
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
    if (!b.machine) {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            b.machine = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
#endif
#if defined(__unix__) || defined(__APPLE__)
    const std::optional<std::uint64_t> as = SoftLimit(RLIMIT_AS);
#if defined(RLIMIT_DATA)
    const std::optional<std::uint64_t> data = SoftLimit(RLIMIT_DATA);
#else
    const std::optional<std::uint64_t> data;
#endif
    if (as || data) {
        // What the process holds now (kB). Without the figures a limit still bounds
        // what is left from above.
        const std::string_view status = ReadSmallFile("/proc/self/status", buffer);
        if (as) b.addressSpace = Left(*as, FieldOf(status, "VmSize:").value_or(0) * 1024);
        if (data) b.data = Left(*data, FieldOf(status, "VmData:").value_or(0) * 1024);
    }
#endif
#if defined(__linux__)
    b.group = GroupMemoryLeft(ReadSmallFile("/proc/self/cgroup", buffer), "/sys/fs/cgroup");
#endif
    return b;
}

std::uint64_t LeastMemoryLeft(const MemoryBounds& bounds) {
    std::optional<std::uint64_t> least;
    for (const std::optional<std::uint64_t>& b :
         {bounds.machine, bounds.addressSpace, bounds.data, bounds.group})
        if (b) least = least ? std::min(*least, *b) : *b;
    if (!least) return 0;
    return std::max<std::uint64_t>(*least, 1);
}

std::uint64_t AvailableMemoryBytes() {
    return LeastMemoryLeft(CurrentMemoryBounds());
}

UserError NotEnoughMemory(const std::string& path, double bytesNeeded, const std::string& advice,
                          std::string title) {
    // Whole megabytes (10^6 bytes), as the readers' other memory figures are given.
    const double mb = std::max(1.0, std::nearbyint(bytesNeeded / 1e6));
    const std::string figure =
        mb < 1e15 ? std::to_string(static_cast<long long>(mb)) : std::string("very many");
    std::string text = "Not enough memory to read " + path + " (about " + figure + " MB needed).";
    if (!advice.empty()) text += " " + advice;
    return UserError(text, std::move(title));
}

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Blocks below the first bound come from the heap and go back to it when freed;
    // free memory at the heap's top is handed back to the system only beyond the second.
    // Both are fixed: setting either ends the library's own moving of them.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    // Counting what is free walks the library's lists, not the memory; handing it back
    // touches every free block, which is worth it only for a grid's worth.
    constexpr std::size_t kWorthIt = 16 << 20;
    if (mallinfo2().fordblks >= kWorthIt) malloc_trim(0);
#endif
}

}  // namespace orv
