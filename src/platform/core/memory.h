#pragma once
// How much memory the program can still take, for sizing limits on what a reader
// accepts by what the machine has rather than by a fixed count.
#include <cstdint>

namespace orv {

// Bytes of memory available to new allocations without swapping (on Linux the kernel's
// own estimate, MemAvailable), else the free physical memory; 0 when neither is known.
std::uint64_t AvailableMemoryBytes();

}  // namespace orv
