#include "platform/core/memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string_view>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orv {

std::uint64_t AvailableMemoryBytes() {
    // The kernel's estimate counts reclaimable caches as available, as they are. Its
    // line is near the top of a file of a few KB, read at once into room on the stack
    // (readers ask this before every file, however small).
    std::ifstream meminfo;
    meminfo.rdbuf()->pubsetbuf(nullptr, 0);
    meminfo.open("/proc/meminfo", std::ios::binary);
    char buffer[8192];
    meminfo.read(buffer, sizeof buffer);
    const std::string_view text(
        buffer, static_cast<std::size_t>(std::max<std::streamsize>(meminfo.gcount(), 0)));
    constexpr std::string_view key = "MemAvailable:";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key)) continue;
        std::size_t digits = key.size();
        while (digits < line.size() && (line[digits] == ' ' || line[digits] == '\t'))
            ++digits;
        std::uint64_t kb = 0;
        const auto r = std::from_chars(line.data() + digits, line.data() + line.size(), kb);
        if (r.ec == std::errc()) return kb * 1024;  // the line is in kB
        break;
    }
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
#endif
    return 0;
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

}  // namespace orv
