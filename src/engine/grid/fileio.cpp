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
    if (!k.empty() && k[0] >= 'a' && k[0] <= 'z') k[0] = static_cast<char>(k[0] - 'a' + 'A');
    return k + " \"" + path + "\": " + what;
}

std::string ReadFileBytes(const std::string& path, const std::string& kind) {
    std::error_code ec;
    if (path.empty()) throw EngineError("No " + kind + " name given");
    if (std::filesystem::is_directory(path, ec))
        throw EngineError("Cannot read " + kind + " \"" + path + "\": it is a folder");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::string why = std::strerror(errno);
        throw EngineError("Cannot read " + kind + " \"" + path + "\": " + why);
    }
    std::string out;
    if (auto sz = std::filesystem::file_size(path, ec); !ec)
        out.reserve(static_cast<std::size_t>(sz));
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) throw EngineError("Cannot read " + kind + " \"" + path + "\": read error");
    return out;
}

std::string ReadTextFile(const std::string& path, const std::string& kind) {
    std::string s = ReadFileBytes(path, kind);
    if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
    return s;
}

}  // namespace orv::engine
