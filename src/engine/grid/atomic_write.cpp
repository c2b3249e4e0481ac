/*
 * Writes a file through a stdio handle opened on the AtomicFile's temporary path; Commit() closes
 * that handle before the AtomicFile moves the temporary into place. Every failure on the way is
 * reported as an EngineError naming the final path.
 */
#include "engine/grid/atomic_write.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/grid/grid.h"

namespace orv::engine {

namespace {

// The target itself, refused before anything is opened when it cannot be a file.
std::string CheckedTarget(std::string path) {
    if (path.empty()) throw EngineError("No output file name given");
    std::error_code ec;
    // With the error_code form, a path that does not exist yet or cannot be examined counts as no
    // folder, so only an existing folder is refused.
    if (std::filesystem::is_directory(path, ec))
        throw EngineError("Cannot write \"" + path + "\": it is a folder");
    return path;
}

}  // namespace

AtomicWriter::AtomicWriter(std::string finalPath) : file_(CheckedTarget(std::move(finalPath))) {
    f_ = std::fopen(file_.TempPath().c_str(), "wb");
    // If fopen fails, file_ is already constructed, so its destructor still runs as the exception
    // leaves.
    if (!f_) {
        std::string why = std::strerror(errno);
        throw EngineError("Cannot write \"" + FinalPath() + "\": " + why);
    }
}

AtomicWriter::~AtomicWriter() {
    // Closed before the file's own clean-up removes an uncommitted temporary.
    if (f_) std::fclose(f_);
}

void AtomicWriter::Write(const void* data, std::size_t n) {
    if (!f_) throw EngineError("Cannot write \"" + FinalPath() + "\": already closed");
    if (n && std::fwrite(data, 1, n, f_) != n) {
        std::string why = std::strerror(errno);
        throw EngineError("Cannot write \"" + FinalPath() + "\": " + why);
    }
}

void AtomicWriter::Commit() {
    if (!f_) throw EngineError("Cannot write \"" + FinalPath() + "\": already closed");
    bool bad = std::fflush(f_) != 0 || std::ferror(f_) != 0;
    // fclose is attempted even when the flush failed, and f_ is cleared so neither the destructor
    // nor a second Commit touches the closed handle.
    bad = (std::fclose(f_) != 0) || bad;
    f_ = nullptr;
    if (bad) throw EngineError("Cannot write \"" + FinalPath() + "\": the disk may be full");
    try {
        file_.Commit();
    } catch (const std::exception& e) {
        throw EngineError(e.what());
    }
}

void WriteFileAtomic(const std::string& path, std::string_view content) {
    AtomicWriter w(path);
    w.Write(content);
    w.Commit();
}

}  // namespace orv::engine
