#pragma once
// What every fuzz target shares: the input written to a file of its own (the readers
// take paths), and the one outcome besides success that a reader may have with any
// input, a refusal with a message.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace orv::fuzz {

namespace detail {

// Whether `fd` (open on `path`) is still the folder under that name.
inline bool StillNamed(int fd, const std::filesystem::path& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Removes from `base` the work folders whose process is gone. A target holds a lock on its
// folder for as long as it runs, and the lock goes with the process whatever ends it, so a
// folder nobody holds is a leftover; it is removed while this process holds its lock.
inline void RemoveLeftFolders(const std::filesystem::path& base) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().filename().string().rfind("orv-fuzz-", 0) != 0) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, it->path())) {
            std::error_code removeEc;
            std::filesystem::remove_all(it->path(), removeEc);
        }
        ::close(fd);
    }
}

// Makes "orv-fuzz-<pid>-XXXXXX" in `base` (mkdtemp: a leftover of an earlier process of the
// same id is never taken) and locks it for the life of the process.
inline std::filesystem::path* MakeWorkFolder(const std::filesystem::path& base) {
    RemoveLeftFolders(base);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name =
            (base / ("orv-fuzz-" + std::to_string(static_cast<long>(::getpid())) + "-XXXXXX"))
                .string();
        if (!::mkdtemp(name.data())) break;
        // Held open (and so locked) until the process ends.
        const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Another target's sweep may take the new folder before it is locked: then anew.
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && StillNamed(fd, name))
            return new std::filesystem::path(name);
        if (fd >= 0) ::close(fd);
    }
    std::fprintf(stderr, "No work folder can be made in %s\n", base.c_str());
    std::abort();
}

inline void RemoveWorkFolder();

}  // namespace detail

// A folder of this process's own, removed when the process ends. It lies in memory
// (/dev/shm) where the system has such a folder: every run writes its input to a file,
// and on a disk's file system that write, waiting on a busy disk, took ten times as
// long as the read it feeds. An end through exit() (the replays, libFuzzer when its runs
// or its time are done) removes it; an end that runs no exit handler (libFuzzer's _Exit on
// a finding, a timeout or Ctrl-C; a kill) leaves it to the next target, which removes the
// folders of every target that is gone.
inline const std::filesystem::path& WorkFolder() {
    // Never destroyed: the exit handler reads it after the static destructors ran.
    static const std::filesystem::path* const dir = [] {
        std::error_code ec;
        const std::filesystem::path inMemory = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(inMemory, ec) && ::access(inMemory.c_str(), W_OK) == 0
                ? inMemory
                : std::filesystem::temp_directory_path();
        std::filesystem::path* made = detail::MakeWorkFolder(base);
        std::atexit(detail::RemoveWorkFolder);
        return made;
    }();
    return *dir;
}

inline void detail::RemoveWorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(WorkFolder(), ec);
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
