#pragma once
// How much memory the program can still take, for sizing limits on what a reader
// accepts by what the machine has rather than by a fixed count.
#include <cstdint>

namespace orv {

// Bytes of memory available to new allocations without swapping (on Linux the kernel's
// own estimate, MemAvailable), else the free physical memory; 0 when neither is known.
std::uint64_t AvailableMemoryBytes();

// Has the C library keep the memory of freed blocks up to a grid of 2001 x 2001 nodes
// (32 MiB) for the next ones, up to 128 MiB of it, instead of handing each back to the
// system when it is freed. Every grid member reads and writes whole grids: with the
// library's own rule, which follows the program's past allocations, a run of members
// could get every grid as fresh memory from the system, zeroed and faulted in page by
// page, and take four times the processor time. The program's main calls it once,
// before anything is allocated; a library without these settings is left as it is.
void KeepFreedMemoryForReuse();

}  // namespace orv
