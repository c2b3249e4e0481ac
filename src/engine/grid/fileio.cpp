/*
 * Turns file access into EngineError messages: a file must be a regular one, is read whole in 64
 * KiB blocks, and every failure names the kind and the path.
 */
#include "engine/grid/fileio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/grid/grid.h"

namespace orv::engine {

std::string FileMessage(const std::string& kind, const std::string& path, const std::string& what) {
    std::string k = kind;
    // Only an ASCII lowercase first letter is raised, so "grid file", "/a.grd", "truncated" gives:
    // Grid file "/a.grd": truncated.
    if (!k.empty() && k[0] >= 'a' && k[0] <= 'z') k[0] = static_cast<char>(k[0] - 'a' + 'A');
    return k + " \"" + path + "\": " + what;
}

std::string ReadFileBytes(const std::string& path, const std::string& kind) {
    try {
        RequireRegularFile(path, kind);
    } catch (const TextFileError& e) {
        throw EngineError(e.what());
    }
    std::error_code ec;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::string why = std::strerror(errno);
        throw EngineError("Cannot read the " + kind + " \"" + path + "\": " + why);
    }
    std::string out;
    // A size that cannot be read only skips the reservation; the loop still reads to the end of
    // the file.
    if (auto sz = std::filesystem::file_size(path, ec); !ec)
        out.reserve(static_cast<std::size_t>(sz));
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) throw EngineError("Cannot read the " + kind + " \"" + path + "\": read error");
    return out;
}

}  // namespace orv::engine
