#include "shared/files.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/core/errors.h"

namespace fs = std::filesystem;

namespace orv {

bool IsDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    const bool dir = fs::is_directory(fs::path(path), ec);
    return !ec && dir;
}

bool IsPlainFile(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    const fs::file_status st = fs::status(fs::path(path), ec);
    if (ec || !fs::exists(st)) return false;
    return !fs::is_directory(st);
}

std::string PathSep() {
    return std::string(1, static_cast<char>(fs::path::preferred_separator));
}

std::string DirWithSep(const std::string& folder) {
    if (folder.empty()) return folder;
    const char last = folder.back();
    if (last == '/' || last == static_cast<char>(fs::path::preferred_separator)) return folder;
    return folder + PathSep();
}

std::string BaseLessExt4(const std::string& fileName) {
    return fileName.size() <= 4 ? std::string() : fileName.substr(0, fileName.size() - 4);
}

namespace {

// A name beside the final file that no other writer of this process or another one
// will choose at the same moment.
std::string TempNameFor(const std::string& finalPath) {
    static std::atomic<unsigned long long> counter{0};
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const fs::path p(finalPath);
    const std::string name = "." + p.filename().string() + "." +
                             std::to_string(stamp % 1000000007ULL) + "-" +
                             std::to_string(counter++) + ".part";
    return (p.parent_path() / name).string();
}

}  // namespace

AtomicFile::AtomicFile(std::string finalPath)
    : final_(std::move(finalPath)), temp_(TempNameFor(final_)) {}

AtomicFile::~AtomicFile() {
    if (done_) return;
    std::error_code ec;
    fs::remove(fs::path(temp_), ec);
}

void AtomicFile::Commit() {
    if (done_) return;
    std::error_code ec;
    if (!fs::exists(fs::path(temp_), ec))
        throw std::runtime_error("The file " + final_ + " was not written.");
    fs::rename(fs::path(temp_), fs::path(final_), ec);
    if (ec) {
        throw std::runtime_error("Cannot write the file " + final_ + ": " + ec.message());
    }
    done_ = true;
}

void WriteWholeFile(const std::string& path, std::string_view content, const std::string& what) {
    try {
        AtomicFile out(path);
        {
            std::ofstream f(out.TempPath(), std::ios::binary);
            f << content;
            f.flush();
            if (!f) throw std::runtime_error("write failed");
        }
        out.Commit();
    } catch (const std::exception&) {
        throw UserError("The " + what + " " + path +
                        " cannot be written. Check that the folder exists and is writable.");
    }
}

}  // namespace orv
