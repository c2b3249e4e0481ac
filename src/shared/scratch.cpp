#include "shared/scratch.h"

#include <atomic>
#include <filesystem>
#include <mutex>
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

unsigned long long ProcessId() {
#if defined(__unix__) || defined(__APPLE__)
    return static_cast<unsigned long long>(::getpid());
#elif defined(_WIN32)
    return static_cast<unsigned long long>(::_getpid());
#else
    return 0;
#endif
}

// A name no other step of this or another running program picks: the process id and a
// counter.
std::string UniqueName(const std::string& ext) {
    static std::atomic<int> counter{0};
    return ScratchPrefix() + std::to_string(++counter) + ext;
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
    static const std::string prefix = "orvelin-" + std::to_string(ProcessId()) + "-";
    return prefix;
}

PrivateTempFile::PrivateTempFile(const std::string& ext, const std::string& shownAs)
    : path((fs::temp_directory_path() / UniqueName(ext)).string()) {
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
    : path((fs::temp_directory_path() / UniqueName("")).string()) {
    std::error_code ec;
    if (!fs::create_directory(path, ec))
        throw UserError("The temporary folder " + path + " cannot be made" +
                        (ec ? ": " + ec.message() : std::string(" (it exists already)")) + ".");
}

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
