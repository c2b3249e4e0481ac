#include "platform/core/memory.h"

#include <exception>
#include <fstream>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace orv {

std::uint64_t AvailableMemoryBytes() {
    // The kernel's estimate counts reclaimable caches as available, as they are.
    std::ifstream meminfo("/proc/meminfo");
    const std::string key = "MemAvailable:";
    for (std::string line; std::getline(meminfo, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        try {
            return std::stoull(line.substr(key.size())) * 1024;  // the line is in kB
        } catch (const std::exception&) {
            break;
        }
    }
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
#endif
    return 0;
}

}  // namespace orv
