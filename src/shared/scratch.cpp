#include "shared/scratch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#elif defined(_WIN32)
#include <process.h>
#endif

#include "platform/core/errors.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

std::optional<unsigned long long>& StandInId() {
    static std::optional<unsigned long long> id;
    return id;
}

unsigned long long ProcessId() {
    if (StandInId()) return *StandInId();
#if defined(__unix__) || defined(__APPLE__)
    return static_cast<unsigned long long>(::getpid());
#elif defined(_WIN32)
    return static_cast<unsigned long long>(::_getpid());
#else
    return 0;
#endif
}

// A candidate name: the prefix, eight random hexadecimal digits, the extension. Drawn
// from the system's random source each time, so that a process forked from this one,
// which shares any generator's state, draws differently.
std::string CandidateName(const std::string& ext) {
    static std::mutex m;
    const std::lock_guard lock(m);
    static std::random_device source;
    static const char digits[] = "0123456789abcdef";
    std::string name = ScratchPrefix();
    for (unsigned bits = source(), k = 0; k < 8; ++k, bits >>= 4)
        name += digits[bits & 15];
    return name + ext;
}

// How many names are tried before the temporary folder is taken to be unusable: a taken
// name is one chance in four thousand million.
constexpr int kAttempts = 64;

// Makes the name in the temporary folder by `make`, which returns false when the name is
// taken and throws when nothing can be made; the full path.
template <class Make>
std::string MadeExclusively(const std::string& ext, const char* what, Make make) {
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path(ec);
    if (ec)
        throw UserError(std::string("No temporary ") + what + " can be made: " + ec.message() +
                        ". Set TMPDIR to a folder that exists and is writable.");
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string path = (dir / CandidateName(ext)).string();
        if (make(path)) return path;
    }
    throw UserError(std::string("No temporary ") + what + " can be made in " + dir.string() +
                    ": every name tried is taken. Remove the files starting with \"orvelin-\" "
                    "there.");
}

struct UsersNames {
    std::mutex m;
    std::vector<std::pair<std::string, std::string>> names;  // private file, user's file
};
UsersNames& Names() {
    static UsersNames n;
    return n;
}

}  // namespace

std::string ScratchPrefix() {
    return "orvelin-" + std::to_string(ProcessId()) + "-";
}

void SetScratchProcessId(std::optional<unsigned long long> id) {
    StandInId() = id;
}

PrivateTempFile::PrivateTempFile(const std::string& ext, const std::string& shownAs)
    : path(MadeExclusively(ext, "file", [](const std::string& p) {
          // "x": created here or not at all.
          errno = 0;
          if (std::FILE* f = std::fopen(p.c_str(), "wbx")) {
              std::fclose(f);
              std::error_code ec;
              fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, ec);
              return true;
          }
          if (errno == EEXIST) return false;
          throw UserError("The temporary file " + p + " cannot be made: " + std::strerror(errno) +
                          ". Check that the temporary folder is writable and has room (TMPDIR "
                          "names it).");
      })) {
    if (shownAs.empty()) return;
    auto& n = Names();
    const std::lock_guard lock(n.m);
    n.names.emplace_back(path, shownAs);
}

PrivateTempFile::~PrivateTempFile() {
    std::error_code ec;
    fs::remove(path, ec);
}

PrivateTempFolder::PrivateTempFolder()
    : path(MadeExclusively("", "folder", [](const std::string& p) {
          std::error_code ec;
          if (fs::create_directory(p, ec)) {
              fs::permissions(p, fs::perms::owner_all, ec);
              return true;
          }
          if (!ec) return false;  // the name is taken
          throw UserError("The temporary folder " + p + " cannot be made: " + ec.message() +
                          ". Check that the temporary folder is writable and has room (TMPDIR "
                          "names it).");
      })) {}

PrivateTempFolder::~PrivateTempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string PrivateTempFolder::File(const std::string& name) const {
    return (fs::path(path) / name).string();
}

std::string WithUsersNames(std::string text) {
    auto& n = Names();
    const std::lock_guard lock(n.m);
    for (const auto& [temp, shown] : n.names)
        for (std::size_t at = text.find(temp); at != std::string::npos;
             at = text.find(temp, at + shown.size()))
            text.replace(at, temp.size(), shown);
    return text;
}

void ForgetPrivateNames() {
    auto& n = Names();
    const std::lock_guard lock(n.m);
    n.names.clear();
}

}  // namespace orv
