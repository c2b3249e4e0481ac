#pragma once
// What every fuzz target shares: the input written to a file of its own (the readers
// take paths), and the one outcome besides success that a reader may have with any
// input, a refusal with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace orv::fuzz {

// A folder of this process's own, removed when the process ends. It lies in memory
// (/dev/shm) where the system has such a folder: every run writes its input to a file,
// and on a disk's file system that write, waiting on a busy disk, took ten times as
// long as the read it feeds.
inline const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const std::filesystem::path inMemory = "/dev/shm";
        const std::filesystem::path base = std::filesystem::is_directory(inMemory, ec) &&
                                                   ::access(inMemory.c_str(), W_OK) == 0
                                               ? inMemory
                                               : std::filesystem::temp_directory_path();
        auto d = base / ("orv-fuzz-" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(WorkFolder(), ec);
        });
        return d;
    }();
    return dir;
}

// Writes the input under `name` in the work folder and returns its path.
inline std::string WriteInput(const std::uint8_t* data, std::size_t size, const char* name) {
    const std::filesystem::path p = WorkFolder() / name;
    // Written in one piece, through no buffer of the stream's own.
    std::ofstream out;
    out.rdbuf()->pubsetbuf(nullptr, 0);
    out.open(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return p.string();
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace orv::fuzz

// Runs `body`; a refusal (every reader's errors derive from std::runtime_error: the
// engine's, the user-facing ones, the line reader's) is a correct answer. Anything else
// (a crash, an out-of-range access, std::bad_alloc, a logic error) is a finding.
#define ORV_FUZZ_READ(body)                 \
    try {                                   \
        body;                               \
    } catch (const std::runtime_error&) {   \
    }
