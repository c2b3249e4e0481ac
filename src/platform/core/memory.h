#pragma once
// How much memory the program can still take, for sizing limits on what a reader
// accepts by what the machine and the process's own limits allow rather than by a fixed
// count, and the message of a read that memory does not suffice for.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/errors.h"

namespace orv {

// What each bound on the program's memory leaves to new allocations, in bytes; none
// where the bound does not exist or cannot be read. A process can run out under any of
// them while the machine still has memory to spare: a shell's `ulimit -v`, a batch
// system's data limit, a container's memory limit.
struct MemoryBounds {
    // The machine: the kernel's estimate of what new allocations can take without
    // swapping (MemAvailable, which counts reclaimable caches), else the free pages.
    std::optional<std::uint64_t> machine = std::nullopt;
    // The address-space limit (RLIMIT_AS) less the address space the process holds
    // (VmSize), and the data limit (RLIMIT_DATA) less its data (VmData).
    std::optional<std::uint64_t> addressSpace = std::nullopt;
    std::optional<std::uint64_t> data = std::nullopt;
    // The control group's limit (memory.max, or memory.limit_in_bytes) less what it uses
    // (less its inactive file cache, which the kernel reclaims first), the least over the
    // process's group and the groups above it.
    std::optional<std::uint64_t> group = std::nullopt;
};

// The bounds as they stand now.
MemoryBounds CurrentMemoryBounds();

// The least of the bounds that are known; 0 when none is. A bound that is used up gives
// 1, so that 0 keeps meaning "not known" to the callers.
std::uint64_t LeastMemoryLeft(const MemoryBounds& bounds);

// Bytes of memory available to new allocations: LeastMemoryLeft(CurrentMemoryBounds());
// 0 when not known.
std::uint64_t AvailableMemoryBytes();

// The control-group bound from the text of /proc/self/cgroup and the folder the groups
// are mounted under (/sys/fs/cgroup): a unified hierarchy ("0::/path", files memory.max,
// memory.current and memory.stat in <root>/<path>) or the memory controller's own
// ("N:memory:/path", files memory.limit_in_bytes, memory.usage_in_bytes and memory.stat
// in <root>/memory/<path>). Groups whose files are not there are passed over.
std::optional<std::uint64_t> GroupMemoryLeft(std::string_view procSelfCgroup,
                                             const std::filesystem::path& root);

// The error of a read that memory does not suffice for, as the user sees it:
// "Not enough memory to read <path> (about N MB needed). <advice>", titled `title`.
// `advice` says what to do and what was left as it was.
UserError NotEnoughMemory(const std::string& path, double bytesNeeded, const std::string& advice,
                          std::string title = {});

// Has the C library keep the memory of freed blocks up to a grid of 2001 x 2001 nodes
// (32 MiB) for the next ones, up to 128 MiB of it, instead of handing each back to the
// system when it is freed. Every grid member reads and writes whole grids: with the
// library's own rule, which follows the program's past allocations, a run of members
// could get every grid as fresh memory from the system, zeroed and faulted in page by
// page, and take four times the processor time. The program's main calls it once,
// before anything is allocated; a library without these settings is left as it is.
void KeepFreedMemoryForReuse();

// Hands the memory of freed blocks back to the system once a step the user started has
// ended (the handler policy calls it): kept for reuse within the step, it would otherwise
// stay with the program between steps, and blocks freed below a live one (a plot's map
// made while its grid was still read) are never handed back by the library's own rule.
// Does nothing when little is free.
void ReleaseFreedMemory();

}  // namespace orv
