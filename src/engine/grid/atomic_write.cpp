#include "engine/grid/atomic_write.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/grid/grid.h"

namespace orv::engine {

namespace {

std::string TempNameFor(const std::string& finalPath) {
    static std::atomic<unsigned> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return finalPath + ".part" + std::to_string(counter++) + "-" +
           std::to_string(static_cast<unsigned long long>(stamp) % 1000000007ULL);
}

}  // namespace

AtomicWriter::AtomicWriter(std::string finalPath) : final_(std::move(finalPath)) {
    if (final_.empty()) throw EngineError("No output file name given");
    std::error_code ec;
    if (std::filesystem::is_directory(final_, ec))
        throw EngineError("Cannot write \"" + final_ + "\": it is a folder");
    temp_ = TempNameFor(final_);
    f_ = std::fopen(temp_.c_str(), "wb");
    if (!f_) {
        std::string why = std::strerror(errno);
        throw EngineError("Cannot write \"" + final_ + "\": " + why);
    }
}

AtomicWriter::~AtomicWriter() {
    if (f_) std::fclose(f_);
    if (!done_) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
}

void AtomicWriter::Write(const void* data, std::size_t n) {
    if (!f_) throw EngineError("Cannot write \"" + final_ + "\": already closed");
    if (n && std::fwrite(data, 1, n, f_) != n) {
        std::string why = std::strerror(errno);
        throw EngineError("Cannot write \"" + final_ + "\": " + why);
    }
}

void AtomicWriter::Commit() {
    if (!f_) throw EngineError("Cannot write \"" + final_ + "\": already closed");
    bool bad = std::fflush(f_) != 0 || std::ferror(f_) != 0;
    bad = (std::fclose(f_) != 0) || bad;
    f_ = nullptr;
    if (bad) throw EngineError("Cannot write \"" + final_ + "\": the disk may be full");
    std::error_code ec;
    std::filesystem::rename(temp_, final_, ec);
    if (ec) throw EngineError("Cannot write \"" + final_ + "\": " + ec.message());
    done_ = true;
}

void WriteFileAtomic(const std::string& path, std::string_view content) {
    AtomicWriter w(path);
    w.Write(content);
    w.Commit();
}

}  // namespace orv::engine
