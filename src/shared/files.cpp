#include "shared/files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <limits>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <signal.h>
#include <unistd.h>
#endif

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

unsigned long long ProcessId() {
#if defined(__unix__) || defined(__APPLE__)
    return static_cast<unsigned long long>(::getpid());
#else
    return 0;
#endif
}

// False only when the process surely no longer runs.
bool ProcessRuns(unsigned long long pid) {
#if defined(__unix__) || defined(__APPLE__)
    if (pid == 0 || pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#else
    (void)pid;
    return true;
#endif
}

// A name beside the final file that no other writer of this process or another one
// will choose at the same moment: ".<name>.<process>-<stamp>-<counter>.part".
std::string TempNameFor(const std::string& finalPath) {
    static std::atomic<unsigned long long> counter{0};
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const fs::path p(finalPath);
    const std::string name = "." + p.filename().string() + "." + std::to_string(ProcessId()) +
                             "-" + std::to_string(stamp % 1000000007ULL) + "-" +
                             std::to_string(counter++) + ".part";
    return (p.parent_path() / name).string();
}

// The numbers of a temporary's tag ("<process>-<stamp>-<counter>", or "<stamp>-<counter>"
// as older versions wrote it); none when `name` is not one of our temporaries.
std::vector<unsigned long long> TemporaryTag(const std::string& name) {
    const std::string suffix = ".part";
    if (name.size() < 1 + suffix.size() + 4 || name[0] != '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    const std::string body = name.substr(0, name.size() - suffix.size());
    const std::size_t dot = body.rfind('.');
    if (dot == std::string::npos || dot < 2) return {};  // ".<name>." before the tag
    std::vector<unsigned long long> parts;
    std::size_t at = dot + 1;
    for (;;) {
        std::size_t end = at;
        while (end < body.size() && body[end] >= '0' && body[end] <= '9')
            ++end;
        if (end == at || end - at > 19) return {};
        parts.push_back(std::stoull(body.substr(at, end - at)));
        if (end == body.size()) break;
        if (body[end] != '-') return {};
        at = end + 1;
    }
    if (parts.size() != 2 && parts.size() != 3) return {};
    return parts;
}

// Whether the writer of a temporary is gone: its process no longer runs (a temporary of
// this process may belong to a write under way), or, for a tag without a process, the
// file was last written long ago.
bool IsStaleTemporary(const fs::path& path, const std::vector<unsigned long long>& tag) {
    if (tag.size() == 3) return tag[0] != ProcessId() && !ProcessRuns(tag[0]);
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    return !ec && fs::file_time_type::clock::now() - written > std::chrono::hours(1);
}

// A write killed half way leaves its temporary behind: the first write of this process
// to a folder removes the stale temporaries there (only names of our own pattern).
void RemoveStaleTemporaries(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!swept.insert(folder.string()).second) return;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder,
                              fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::vector<unsigned long long> tag = TemporaryTag(it->path().filename().string());
        if (tag.empty()) continue;
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc) || typeEc) continue;
        if (!IsStaleTemporary(it->path(), tag)) continue;
        std::error_code removeEc;
        fs::remove(it->path(), removeEc);
    }
}

}  // namespace

AtomicFile::AtomicFile(std::string finalPath)
    : final_(std::move(finalPath)), temp_(TempNameFor(final_)) {
    RemoveStaleTemporaries(fs::path(final_).parent_path());
}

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

namespace {

// "Error: <description>\r\nNumber: <n>", the description naming the file at fault.
[[noreturn]] void ThrowLineEndError(const std::error_code& ec, const std::string& path) {
    throw UserError("Error: " + ec.message() + " (" + path + ")\r\nNumber: " +
                    std::to_string(ec.value()));
}

std::error_code LastError(std::errc fallback) {
    if (errno != 0) return std::error_code(errno, std::generic_category());
    return std::make_error_code(fallback);
}

}  // namespace

// Line ends: CR LF, a CR alone and an LF alone each end a line. With toCRLF every
// line end becomes CR LF and a last line without one stays without (a LF b ->
// a CR LF b; a text already in CR LF comes out unchanged). With toCRLF 0 every line
// is written followed by one LF (a CR LF b CR LF -> a LF b LF; a CR LF b -> a LF b LF).
// The output is written under a temporary name and renamed into place at the end, so
// a failure never leaves a half-converted file under the output name; the input may
// be the output itself.
void ConvertLineEnds(const std::string& inPath, const std::string& outPath, int toCRLF,
                     bool deleteInput) {
    try {
        // A folder or a device as the input would give nothing or never end.
        std::error_code st;
        const auto type = fs::status(inPath, st).type();
        if (type == fs::file_type::directory)
            ThrowLineEndError(std::make_error_code(std::errc::is_a_directory), inPath);
        if (type != fs::file_type::regular && type != fs::file_type::not_found)
            ThrowLineEndError(std::make_error_code(std::errc::invalid_argument), inPath);
        errno = 0;
        std::ifstream in(inPath, std::ios::binary);
        if (!in) {
            ThrowLineEndError(LastError(std::errc::no_such_file_or_directory), inPath);
        }
        AtomicFile target(outPath);
        {
            errno = 0;
            std::ofstream out(target.TempPath(), std::ios::binary | std::ios::trunc);
            if (!out) {
                ThrowLineEndError(LastError(std::errc::permission_denied), outPath);
            }
            const char* const eol = toCRLF != 0 ? "\r\n" : "\n";
            const std::streamsize eolLen = toCRLF != 0 ? 2 : 1;
            bool afterCR = false;  // the last character was a CR: an LF now completes it
            bool open = false;     // characters since the last line end
            char buf[65536];
            std::string outBuf;
            outBuf.reserve(sizeof buf * 2);
            while (in) {
                in.read(buf, sizeof buf);
                const std::streamsize got = in.gcount();
                outBuf.clear();
                for (std::streamsize k = 0; k < got; ++k) {
                    const char c = buf[k];
                    if (c == '\n' && afterCR) {
                        afterCR = false;
                        continue;
                    }
                    afterCR = c == '\r';
                    if (c == '\r' || c == '\n') {
                        outBuf.append(eol, static_cast<size_t>(eolLen));
                        open = false;
                    } else {
                        outBuf += c;
                        open = true;
                    }
                }
                out.write(outBuf.data(), static_cast<std::streamsize>(outBuf.size()));
                if (!out) {
                    ThrowLineEndError(LastError(std::errc::io_error), outPath);
                }
            }
            if (in.bad()) {
                ThrowLineEndError(LastError(std::errc::io_error), inPath);
            }
            if (open && toCRLF == 0) out.write("\n", 1);
            out.close();
            if (!out) {
                ThrowLineEndError(LastError(std::errc::io_error), outPath);
            }
        }
        in.close();
        target.Commit();
        if (deleteInput) {
            std::error_code ec;
            // Converting a file onto itself keeps it.
            if (fs::equivalent(inPath, outPath, ec)) return;
            fs::remove(inPath, ec);
            if (ec) ThrowLineEndError(ec, inPath);
        }
    } catch (const UserError&) {
        throw;
    } catch (const fs::filesystem_error& e) {
        ThrowLineEndError(e.code(), e.path1().empty() ? outPath : e.path1().string());
    } catch (const std::exception& e) {
        throw UserError(std::string("Error: ") + e.what() + " (" + outPath + ")\r\nNumber: " +
                        std::to_string(static_cast<int>(std::errc::io_error)));
    }
}

}  // namespace orv
