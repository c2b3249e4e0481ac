#pragma once
// How far the peak of a process's resident memory rises while a call runs (Linux: read
// and reset in /proc), for tests that hold an operation to what it says it takes.
#include <cstring>
#include <fstream>
#include <string>

#include <malloc.h>

// The sanitizer's allocator keeps what is freed for a while and adds its own shadow:
// the peak then grows with all a run allocates.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_TEST_ASAN 1
#endif
#endif
#ifndef ORV_TEST_ASAN
#define ORV_TEST_ASAN 0
#endif

namespace orv::test {

// A figure of /proc/self/status in bytes ("VmRSS:", "VmHWM:"), -1 when not there.
inline double StatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) * 1024;
    return -1.0;
}

// The rise of the peak over the resident memory before `run`; -1 when the peak cannot
// be reset. Large blocks are taken fresh from the system and given back when freed, as
// in a new process: by default the allocator keeps a freed large block to serve the next
// request from memory already resident, which the peak would not see.
template <class Run>
double PeakRise(Run&& run) {
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        if (!clear) return -1.0;
    }
    const double before = StatusBytes("VmRSS:");
    run();
    return StatusBytes("VmHWM:") - before;
}

}  // namespace orv::test
