#include "shared/files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// This machine's name as a temporary's name carries it: letters, digits, '-' and '_'
// (anything else becomes '_'), at most 32 of them; "host" when it has none.
const std::string& HostTag() {
    static const std::string tag = [] {
        std::string name;
#if defined(__unix__) || defined(__APPLE__)
        char buf[256] = {};
        if (::gethostname(buf, sizeof buf - 1) == 0) name = buf;
#endif
        std::string out;
        for (char c : name) {
            if (out.size() == 32) break;
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '-' || c == '_';
            out += plain ? c : '_';
        }
        return out.empty() ? std::string("host") : out;
    }();
    return tag;
}

// A name beside the final file that no other writer, of this process or another, on this
// machine or another, chooses: ".<name>.<host>.<process>-<stamp>-<counter>.part".
std::string TempNameFor(const std::string& finalPath) {
    static std::atomic<unsigned long long> counter{0};
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const fs::path p(finalPath);
    const std::string name = "." + p.filename().string() + "." + HostTag() + "." +
                             std::to_string(ProcessId()) + "-" +
                             std::to_string(stamp % 1000000007ULL) + "-" +
                             std::to_string(counter++) + ".part";
    return (p.parent_path() / name).string();
}

// Whether `name` is a temporary this machine's writers make:
// ".<name>.<host>.<digits>-<digits>-<digits>.part" with this machine's host tag.
bool IsTemporaryOfThisHost(const std::string& name) {
    const std::string suffix = ".part";
    if (name.size() < suffix.size() + 2 || name[0] != '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string body = name.substr(0, name.size() - suffix.size());
    // Three groups of digits joined by '-', read from the end.
    std::size_t at = body.size();
    for (int group = 0; group < 3; ++group) {
        std::size_t digits = 0;
        while (at > 0 && body[at - 1] >= '0' && body[at - 1] <= '9') {
            --at;
            ++digits;
        }
        if (digits == 0 || digits > 19) return false;
        if (group < 2) {
            if (at == 0 || body[at - 1] != '-') return false;
            --at;
        }
    }
    const std::string host = "." + HostTag() + ".";
    // ".<name>" before the host: at least one character of the final file's name.
    return at >= host.size() + 2 && body.compare(at - host.size(), host.size(), host) == 0;
}

#if defined(__unix__) || defined(__APPLE__)
// Whether `fd` (open on `path`) is still the file under that name.
bool StillNamed(int fd, const fs::path& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}
#endif

// A write killed half way leaves its temporary behind. A writer holds an exclusive lock
// on its temporary from its creation until it is renamed into place or removed, and the
// lock goes with the writer's process whatever ends it: a temporary of this machine that
// nobody holds is one whose writer is gone. Temporaries of other machines (a shared
// network folder) are left alone: their locks are not known here. Files of any other
// name are never touched.
void SweepStaleTemporaries(const fs::path& folder) {
#if defined(__unix__) || defined(__APPLE__)
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder,
                              fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!IsTemporaryOfThisHost(it->path().filename().string())) continue;
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc) || typeEc) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // Removed only while this sweep holds the lock and the name is still that file.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, it->path()))
            ::unlink(it->path().c_str());
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

// The first write of this process to a folder sweeps it.
void RemoveStaleTemporariesOnce(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!swept.insert(folder.string()).second) return;
    SweepStaleTemporaries(folder);
}

// What a temporary holds from its creation until its writer opens it to write (which
// empties it): a temporary still holding it was never written.
constexpr std::string_view kUnwritten = "This file is being written.\n";

enum class Made { Locked, Taken, Failed };

// Creates the temporary `path` holding kUnwritten and takes its lock, kept open in `fd`.
// Taken: the name is in use, or a sweep removed the new file before the lock was
// taken; try another name. Failed: it cannot be made here (the writer's own open then
// says why).
Made CreateLockedTemporary(const std::string& path, int& fd) {
#if defined(__unix__) || defined(__APPLE__)
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? Made::Taken : Made::Failed;
    // A file system without locks cannot lock it for a sweep either: the temporary is
    // then safe from sweeps as it is.
    if (::flock(fd, LOCK_EX) == 0 && !StillNamed(fd, path)) {
        ::close(fd);
        fd = -1;
        return Made::Taken;
    }
    if (::write(fd, kUnwritten.data(), kUnwritten.size()) !=
        static_cast<ssize_t>(kUnwritten.size())) {
        ::unlink(path.c_str());
        ::close(fd);
        fd = -1;
        return Made::Failed;
    }
    return Made::Locked;
#else
    (void)path;
    fd = -1;
    return Made::Failed;
#endif
}

// Whether the temporary at `path` was never written: missing, or holding kUnwritten.
bool NeverWritten(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(fs::path(path), ec);
    if (ec) return true;
    if (size != kUnwritten.size()) return false;
    std::ifstream in(path, std::ios::binary);
    std::string held(kUnwritten.size(), '\0');
    return in.read(held.data(), static_cast<std::streamsize>(held.size())) && held == kUnwritten;
}

// The file a write to `path` reaches: a symbolic link is followed (also a chain of them,
// relative to the folder of each) to the file it names, which need not exist yet.
fs::path FollowLinks(const std::string& path) {
    fs::path p(path);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) break;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

// Why the file at `target` (links followed) must not be replaced, or "" when it may: a
// direct write would fail on a file this user may not write, and a folder is no file.
std::string WhyNotReplaceable(const std::string& target) {
#if defined(__unix__) || defined(__APPLE__)
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return {};  // nothing there yet
    if (S_ISDIR(st.st_mode))
        return "a folder of that name is in the way (move or rename the folder, and run the "
               "step again)";
    // No write permission for anyone counts even for the administrator, who may write
    // anything: the user made the file read-only to keep it.
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
        return "it is read-only (make it writable, or move it away, and run the step again)";
#else
    (void)target;
#endif
    return {};
}

// Gives the temporary `fd` the permissions and, where the system allows it, the owner of
// the file at `target`, so that the replaced file stays what it was. `writable`: keep it
// writable for its writer until Commit.
void TakeOverAttributes(int fd, const std::string& target, bool writable) {
#if defined(__unix__) || defined(__APPLE__)
    struct stat st {};
    if (fd < 0 || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    struct stat own {};
    // Only an administrator may give a file away; a failure keeps this user's own.
    if (::fstat(fd, &own) == 0 && (own.st_uid != st.st_uid || own.st_gid != st.st_gid))
        (void)!::fchown(fd, st.st_uid, st.st_gid);
    (void)::fchmod(fd, (st.st_mode & 07777) | (writable ? S_IWUSR : 0));
#else
    (void)fd;
    (void)target;
    (void)writable;
#endif
}

}  // namespace

void RemoveStaleTemporaries(const std::string& folder) {
    SweepStaleTemporaries(fs::path(folder));
}

AtomicFile::AtomicFile(std::string finalPath)
    : final_(std::move(finalPath)), target_(FollowLinks(final_).string()) {
    RemoveStaleTemporariesOnce(fs::path(target_).parent_path());
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp_ = TempNameFor(target_);
        if (CreateLockedTemporary(temp_, lock_) != Made::Taken) break;
    }
    // A private file's new content is private from the start.
    TakeOverAttributes(lock_, target_, true);
}

AtomicFile::~AtomicFile() {
    if (!done_) {
        std::error_code ec;
        fs::remove(fs::path(temp_), ec);
    }
    Unlock();
}

void AtomicFile::Unlock() {
#if defined(__unix__) || defined(__APPLE__)
    if (lock_ >= 0) ::close(lock_);
#endif
    lock_ = -1;
}

void AtomicFile::Commit() {
    if (done_) return;
    if (NeverWritten(temp_)) throw std::runtime_error("The file " + final_ + " was not written.");
    const std::string why = WhyNotReplaceable(target_);
    if (!why.empty()) throw ReplaceRefused(final_, why);
    TakeOverAttributes(lock_, target_, false);
    std::error_code ec;
    fs::rename(fs::path(temp_), fs::path(target_), ec);
    if (ec) {
        throw std::runtime_error("Cannot write the file " + final_ + ": " + ec.message());
    }
    done_ = true;
    // Renamed while locked: no sweep can take the file for a dead writer's before then.
    Unlock();
}

std::string CopyThroughTemporary(const std::string& from, const std::string& to) {
    try {
        AtomicFile out(to);
        std::error_code ec;
        std::filesystem::copy_file(from, out.TempPath(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return ec.message();
        out.Commit();
        return {};
    } catch (const ReplaceRefused& e) {
        return e.reason();
    } catch (const std::exception& e) {
        return e.what();
    }
}

namespace {

// What a full disk or a folder without room says, with what to do.
std::string CannotWrite(const std::string& path, const std::string& why) {
    return "The file " + path + " cannot be written: " + why +
           ". Check that there is room on the disk and that the folder is writable, and run "
           "the step again.";
}

// The file under `target` before a set is put in place, kept under a second name beside
// it (a temporary's name, locked as a writer locks one, so that no sweep takes it) until
// the set is through: PutBack() returns it to its name, and the destructor drops the
// second name. A hard link costs neither time nor room; where the file system has none,
// a copy. A target that did not exist is removed by PutBack().
class EarlierFile {
  public:
    explicit EarlierFile(const std::string& target) : target_(target) {
        std::error_code ec;
        if (!fs::exists(target_, ec)) return;  // a new file
        existed_ = true;
#if defined(__unix__) || defined(__APPLE__)
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string name = TempNameFor(target_);
            if (::link(target_.c_str(), name.c_str()) != 0) {
                if (errno == EEXIST) continue;
                break;  // no hard links here: copied below
            }
            const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            // Held by another (the file's own writer) is as safe from a sweep.
            if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno == EWOULDBLOCK) &&
                StillNamed(fd, name)) {
                kept_ = name;
                lock_ = fd;
                return;
            }
            if (fd >= 0) ::close(fd);
        }
#endif
        copy_ = std::make_unique<AtomicFile>(target_);
        fs::copy_file(target_, copy_->TempPath(), fs::copy_options::overwrite_existing, ec);
        if (ec) throw UserError(CannotWrite(target_, ec.message()));
    }
    ~EarlierFile() {
#if defined(__unix__) || defined(__APPLE__)
        if (!kept_.empty()) ::unlink(kept_.c_str());
        if (lock_ >= 0) ::close(lock_);
#endif
    }
    EarlierFile(const EarlierFile&) = delete;
    EarlierFile& operator=(const EarlierFile&) = delete;

    // "" when the earlier file is back under its name (or the new one gone), else why not.
    std::string PutBack() {
        std::error_code ec;
        if (!existed_) {
            fs::remove(target_, ec);
        } else if (copy_) {
            try {
                copy_->Commit();
            } catch (const std::exception& e) {
                return e.what();
            }
        } else {
            fs::rename(kept_, target_, ec);
            if (!ec) kept_.clear();
        }
        if (ec) return ec.message() + "; the earlier file is kept as " + Kept();
        return {};
    }

  private:
    std::string Kept() const {
        return copy_ ? copy_->TempPath() : kept_;
    }
    std::string target_, kept_;
    int lock_ = -1;
    bool existed_ = false;
    std::unique_ptr<AtomicFile> copy_;
};

}  // namespace

void ReplaceTogether(const std::vector<std::pair<std::string, std::string>>& fromTo,
                     const std::function<void(const std::string&)>& beforeRename) {
    for (const auto& [from, to] : fromTo) {
        const std::string why = WhyNotReplaceable(FollowLinks(to).string());
        if (!why.empty()) throw ReplaceRefused(to, why);
    }
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const auto& [from, to] : fromTo) {
        files.push_back(std::make_unique<AtomicFile>(to));
        std::error_code ec;
        fs::copy_file(from, files.back()->TempPath(), fs::copy_options::overwrite_existing, ec);
        if (ec) throw UserError(CannotWrite(to, ec.message()));
    }
    std::vector<std::unique_ptr<EarlierFile>> earlier;
    for (const auto& f : files)
        earlier.push_back(std::make_unique<EarlierFile>(f->TargetPath()));
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::string message;
        try {
            if (beforeRename) beforeRename(files[k]->FinalPath());
            files[k]->Commit();
            continue;
        } catch (const ReplaceRefused& e) {
            message = e.what();
        } catch (const std::exception& e) {
            message = std::string(e.what()) +
                      ". Check that the folder is writable, and run the step again.";
        }
        // Back to the earlier set, the last replaced first (a name given twice ends with
        // what it held before).
        std::string notBack;
        for (std::size_t j = k; j-- > 0;) {
            const std::string why = earlier[j]->PutBack();
            if (!why.empty())
                notBack += " " + files[j]->FinalPath() + " could not be put back: " + why + ".";
        }
        throw UserError(message + (notBack.empty()
                                       ? " The files of the earlier run are as they were."
                                       : notBack));
    }
}

void WriteWholeFile(const std::string& path, std::string_view content, const std::string& what) {
    WriteWholeFileBy(path, what, [&](std::ostream& f) { f << content; });
}

void WriteWholeFileBy(const std::string& path, const std::string& what,
                      const std::function<void(std::ostream&)>& write) {
    try {
        AtomicFile out(path);
        {
            std::ofstream f(out.TempPath(), std::ios::binary);
            write(f);
            f.flush();
            if (!f) throw std::runtime_error("write failed");
        }
        out.Commit();
    } catch (const ReplaceRefused&) {
        throw;
    } catch (const std::exception&) {
        throw UserError("The " + what + " " + path +
                        " cannot be written. Check that the folder exists and is writable.");
    }
}

void AppendThroughTemporary(const std::string& path, std::string_view text,
                            const std::string& what) {
    std::string held;
    if (IsPlainFile(path)) {
        std::ifstream in(path, std::ios::binary);
        if (in) held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad())
            throw UserError("The " + what + " " + path +
                            " cannot be read, so nothing is added to it. Check that it is "
                            "readable.");
    }
    const bool endsLine = held.empty() || held.back() == '\n' || held.back() == '\r';
    WriteWholeFileBy(path, what,
                     [&](std::ostream& f) { f << held << (endsLine ? "" : "\r\n") << text; });
}

}  // namespace orv
