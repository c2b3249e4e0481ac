#include "shared/files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "platform/core/progress.h"
#include "shared/files_internal.h"
#include "shared/scratch.h"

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

namespace files_detail {

namespace {

unsigned long long ProcessId() {
#if defined(__unix__) || defined(__APPLE__)
    return static_cast<unsigned long long>(::getpid());
#else
    return 0;
#endif
}

// The most bytes a file's name may have on the file systems in use.
constexpr std::size_t kMaxNameBytes = 255;

// The file a write to `path` reaches: a symbolic link is followed (also a chain of them,
// relative to the folder of each) to the file it names, which need not exist yet. A link
// that still leads on after as many steps as the system follows is returned as it is.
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

}  // namespace

std::string WriterNameFor(const fs::path& finalPath, std::string_view suffix) {
    static std::atomic<unsigned long long> counter{0};
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string tail = "." + HostTag() + "." + std::to_string(ProcessId()) + "-" +
                             std::to_string(stamp % 1000000007ULL) + "-" +
                             std::to_string(counter++) + std::string(suffix);
    std::string name = finalPath.filename().string();
    const std::size_t room = kMaxNameBytes - 1 - tail.size();  // 1: the leading '.'
    if (name.size() > room) {
        // Cut before a character, never inside one (UTF-8: a byte 10xxxxxx continues one).
        std::size_t cut = room;
        while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return (finalPath.parent_path() / ("." + name + tail)).string();
}

bool IsWriterNameOfThisHost(const std::string& name, std::string_view suffix) {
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

Target InspectTarget(const std::string& finalPath, bool replacing) {
    Target t;
    t.path = FollowLinks(finalPath);
#if defined(__unix__) || defined(__APPLE__)
    auto refuse = [&](std::string why) {
        t.kind = TargetKind::Refused;
        t.why = std::move(why);
        return t;
    };
    struct stat st {};
    // What a direct write would open: the system follows the links itself.
    if (::stat(finalPath.c_str(), &st) != 0) {
        if (errno == ELOOP)
            return refuse(
                "it is a symbolic link that leads back to itself (remove the link, "
                "or point it at a file, and run the step again)");
        return t;  // nothing there yet (a link may name a file still to be made)
    }
    if (S_ISDIR(st.st_mode))
        return refuse(
            "a folder of that name is in the way (move or rename the folder, and "
            "run the step again)");
    if (S_ISFIFO(st.st_mode))
        return refuse(
            "it is a named pipe (FIFO), not a file (remove it, or choose another "
            "name, and run the step again)");
    if (S_ISSOCK(st.st_mode))
        return refuse(
            "it is a socket, not a file (remove it, or choose another name, and run "
            "the step again)");
    if (S_ISBLK(st.st_mode))
        return refuse(
            "it is a disk device, not a file (choose another name, and run the step "
            "again)");
    // No write permission for anyone counts even for the administrator, who may write
    // anything: the user made the file read-only to keep it.
    if ((st.st_mode & 0222) == 0 || ::access(finalPath.c_str(), W_OK) != 0)
        return refuse(
            "it is read-only (make it writable, or move it away, and run the step "
            "again)");
    if (S_ISCHR(st.st_mode)) {
        t.kind = TargetKind::Device;
        return t;
    }
    if (!S_ISREG(st.st_mode))
        return refuse(
            "it is not a file (remove it, or choose another name, and run the step "
            "again)");
    // In a folder with the sticky bit (as the system's temporary folder has) only a file's
    // owner, the folder's owner and the administrator may rename over it, however
    // writable the file is.
    struct stat folder {};
    const fs::path parent = t.path.parent_path().empty() ? fs::path(".") : t.path.parent_path();
    const uid_t me = ::geteuid();
    if (replacing && ::stat(parent.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
        me != 0 && st.st_uid != me && folder.st_uid != me)
        return refuse(
            "it belongs to another user, and in this folder only its owner may "
            "replace it (ask them to move it away, or choose another name, and run "
            "the step again)");
    t.kind = TargetKind::Plain;
#else
    (void)replacing;
    std::error_code ec;
    const fs::file_status st = fs::status(t.path, ec);
    if (!ec && fs::exists(st)) {
        if (fs::is_directory(st)) {
            t.kind = TargetKind::Refused;
            t.why =
                "a folder of that name is in the way (move or rename the folder, and run "
                "the step again)";
        } else {
            t.kind = TargetKind::Plain;
        }
    }
#endif
    return t;
}

bool StillNamed(int fd, const fs::path& path) {
#if defined(__unix__) || defined(__APPLE__)
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
#else
    (void)fd;
    (void)path;
    return true;
#endif
}

int CreateHeld(const std::string& path) {
#if defined(__unix__) || defined(__APPLE__)
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return -1;
    // A file system without locks cannot lock it for a sweep either: the file is then
    // safe from sweeps as it is.
    if (::flock(fd, LOCK_EX) == 0 && !StillNamed(fd, path)) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
#else
    (void)path;
    errno = ENOSYS;
    return -1;
#endif
}

bool IsNoRoom(int err) {
    return err == ENOSPC || err == EFBIG
#ifdef EDQUOT
           || err == EDQUOT
#endif
        ;
}

int CopyFileInto(const std::string& from, const std::string& to, bool device) {
#if defined(__unix__) || defined(__APPLE__)
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        ::close(in);
        return err;
    }
    // A device opens as a direct write opens it, but never waiting for it to be ready.
    const int out = device ? ::open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)
                           : ::open(to.c_str(), O_WRONLY | O_CLOEXEC | O_CREAT | O_TRUNC, 0666);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    (void)::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) & ~O_NONBLOCK);
    std::vector<char> buffer(1 << 20);
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n && err == 0;) {
            const ssize_t w =
                ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                err = w < 0 ? errno : EIO;
            else
                done += w;
        }
        if (err) break;
    }
    ::close(in);
    if (::close(out) != 0 && err == 0 && errno != EINTR) err = errno;
    return err;
#else
    std::error_code ec;
    (void)device;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return ec.value();
#endif
}

}  // namespace files_detail

namespace {

using namespace files_detail;

// Removes the temporaries and kept files of this machine in `folder` whose writer is gone.
// A writer holds an exclusive lock on its file from its creation until it is renamed into
// place or removed, and the lock goes with the writer's process whatever ends it: such a
// file that nobody holds is one whose writer is gone. Before that, the sets that dead
// writers were putting in place go back to their earlier files, which their kept files
// hold. Files of other machines (a shared network folder) are left alone: their locks are
// not known here. Files of any other name are never touched.
void SweepStaleTemporaries(const fs::path& folder) {
#if defined(__unix__) || defined(__APPLE__)
    const fs::path at = folder.empty() ? fs::path(".") : folder;
    RecoverDeadCommits(at);
    std::error_code ec;
    fs::directory_iterator it(at, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsWriterNameOfThisHost(name, kTemporary) && !IsWriterNameOfThisHost(name, kKept))
            continue;
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc) || typeEc) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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

// Creates the temporary `path` holding kUnwritten and takes its lock, kept open in `fd`.
// Taken: the name is in use, or a sweep removed the new file before the lock was
// taken; try another name. Failed: it cannot be made here (the writer's own open then
// says why).
enum class Made { Locked, Taken, Failed };
Made CreateLockedTemporary(const std::string& path, int& fd) {
#if defined(__unix__) || defined(__APPLE__)
    fd = CreateHeld(path);
    if (fd < 0) return errno == EEXIST ? Made::Taken : Made::Failed;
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

// Gives the temporary `fd` the permissions and, where the system allows it, the owner and
// group of the file at `target`, so that the replaced file stays what it was.
// `writable`: keep it writable for its writer until Commit.
void TakeOverAttributes(int fd, const std::string& target, bool writable) {
#if defined(__unix__) || defined(__APPLE__)
    struct stat st {};
    if (fd < 0 || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    struct stat own {};
    if (::fstat(fd, &own) == 0 && (own.st_uid != st.st_uid || own.st_gid != st.st_gid)) {
        // Only an administrator may give a file away; another user may still keep the
        // file's group where they belong to it.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0 && own.st_gid != st.st_gid)
            (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    (void)::fchmod(fd, (st.st_mode & 07777) | (writable ? S_IWUSR : 0));
#else
    (void)fd;
    (void)target;
    (void)writable;
#endif
}

// The user's name for `path` in messages: the user's file when `path` is a private copy
// of it.
std::string ShownName(const std::string& path) {
    const std::string users = UsersFileOf(path);
    return users.empty() ? path : users;
}

}  // namespace

NoRoomOnDisk::NoRoomOnDisk(const std::string& path, const std::string& usersFile)
    : UserError([&] {
          const std::string users = usersFile.empty() ? UsersFileOf(path) : usersFile;
          if (!IsPrivatePath(path))
              return "There is no room left on the disk for " + path +
                     ". Make room on it, and run the step again.";
          std::error_code ec;
          const std::string temp = fs::temp_directory_path(ec).string();
          return "There is no room left on the disk for " +
                 (users.empty() ? "the temporary files in " + temp
                                : users + ": the temporary folder " + temp +
                                      ", where it is written first, is full") +
                 ". Make room there (or set TMPDIR to a folder on a disk with room), and run "
                 "the step again.";
      }()) {}

void RemoveStaleTemporaries(const std::string& folder) {
    SweepStaleTemporaries(fs::path(folder));
}

AtomicFile::AtomicFile(std::string finalPath) : final_(std::move(finalPath)) {
    const Target target = InspectTarget(final_);
    target_ = target.path.string();
    if (target.kind == TargetKind::Device) {
        // A temporary beside a device would be made among the system's devices, and the
        // rename would put a plain file in the device's place.
        direct_ = true;
        temp_ = final_;
        return;
    }
    RemoveStaleTemporariesOnce(target.path.parent_path());
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp_ = WriterNameFor(target.path, kTemporary);
        if (CreateLockedTemporary(temp_, lock_) != Made::Taken) break;
    }
    // A private file's new content is private from the start.
    TakeOverAttributes(lock_, target_, true);
}

AtomicFile::~AtomicFile() {
    if (!done_ && !direct_) {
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
    if (direct_) {
        done_ = true;
        return;
    }
    if (NeverWritten(temp_)) throw std::runtime_error("The file " + final_ + " was not written.");
    const Target target = InspectTarget(final_);
    if (target.kind == TargetKind::Refused) throw ReplaceRefused(final_, target.why);
    if (target.kind == TargetKind::Device)
        throw ReplaceRefused(final_,
                             "a device took its place while the step ran (run the "
                             "step again)");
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
        const int err = CopyFileInto(from, out.TempPath(), out.WritesDirectly());
        if (IsNoRoom(err)) throw NoRoomOnDisk(to);
        if (err) return std::strerror(err);
        out.Commit();
        return {};
    } catch (const NoRoomOnDisk&) {
        throw;
    } catch (const ReplaceRefused& e) {
        return e.reason();
    } catch (const std::exception& e) {
        return e.what();
    }
}

void WriteWholeFile(const std::string& path, std::string_view content, const std::string& what) {
    WriteWholeFileBy(path, what, [&](std::ostream& f) { f << content; });
}

void WriteWholeFileBy(const std::string& path, const std::string& what,
                      const std::function<void(std::ostream&)>& write) {
    try {
        AtomicFile out(path);
        int err = 0;
        {
            std::ofstream f(out.TempPath(), std::ios::binary);
            errno = 0;
            if (f) write(f);
            f.flush();
            // The stream keeps no reason; the failed write's is still in errno.
            if (!f) err = errno != 0 ? errno : EIO;
        }
        if (IsNoRoom(err)) throw NoRoomOnDisk(path);
        if (err) throw std::runtime_error(std::strerror(err));
        out.Commit();
    } catch (const UserError&) {
        throw;  // a refusal or a full disk says so itself
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception&) {
        throw UserError("The " + what + " " + ShownName(path) +
                        " cannot be written. Check that the folder exists and is writable.");
    }
}

namespace {

// Reads the whole plain file at `path` into `held`; false when it cannot be read. Opened
// without waiting, so that a named pipe put under the name since it was looked at reads
// as nothing instead of blocking.
bool ReadPlainFile(const std::string& path, std::string& held) {
#if defined(__unix__) || defined(__APPLE__)
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        held.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
#else
    std::ifstream in(path, std::ios::binary);
    held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.is_open() && !in.bad();
#endif
}

}  // namespace

void AppendThroughTemporary(const std::string& path, std::string_view text,
                            const std::string& what) {
    const Target target = InspectTarget(path);
    if (target.kind == TargetKind::Refused) throw ReplaceRefused(path, target.why);
    std::string held;
    if (target.kind == TargetKind::Plain && !ReadPlainFile(path, held))
        throw UserError("The " + what + " " + ShownName(path) +
                        " cannot be read, so nothing is added to it. Check that it is "
                        "readable.");
    const bool endsLine = held.empty() || held.back() == '\n' || held.back() == '\r';
    WriteWholeFileBy(path, what,
                     [&](std::ostream& f) { f << held << (endsLine ? "" : "\r\n") << text; });
}

void RefuseUnwritable(const std::string& path, bool replacing) {
    const Target target = InspectTarget(path, replacing);
    if (target.kind == TargetKind::Refused) throw ReplaceRefused(path, target.why);
}

namespace {

// Writes the whole of `bytes` to `fd`; 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes) {
#if defined(__unix__) || defined(__APPLE__)
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
#else
    (void)fd;
    (void)bytes;
    return ENOSYS;
#endif
}

}  // namespace

FileAppend::FileAppend(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {
    const Target target = InspectTarget(path_, false);
    if (target.kind == TargetKind::Refused) throw ReplaceRefused(path_, target.why);
    const auto cannot = [&] {
        return UserError("The " + what_ + " " + ShownName(path_) +
                         " cannot be written. Check that the folder exists and is writable.");
    };
#if defined(__unix__) || defined(__APPLE__)
    // Never waiting on the open: a named pipe put under the name since it was looked at
    // opens at once (or not at all) and is refused below.
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    fd_ = ::open(path_.c_str(), flags);
    if (fd_ < 0 && errno == ENOENT && target.kind == TargetKind::Missing) {
        // Made where the name's links lead, so that a link to a file still to be made
        // stays a link; made by this open alone, so that Undo removes only what it made.
        const std::string at = target.path.string();
        fd_ = ::open(at.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd_ >= 0)
            made_ = at;
        else if (errno == EEXIST)
            fd_ = ::open(path_.c_str(), flags);  // made by another meanwhile
    }
    int err = fd_ < 0 ? errno : 0;
    if (fd_ >= 0) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            err = errno;
        } else if (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode)) {
            plain_ = S_ISREG(st.st_mode);
            before_ = plain_ ? static_cast<long long>(st.st_size) : 0;
            (void)::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
            return;
        }
        ::close(fd_);
        fd_ = -1;
    }
    // Something else took the name after it was looked at (ENXIO: a named pipe that
    // nobody reads); say what.
    const Target now = InspectTarget(path_, false);
    if (now.kind == TargetKind::Refused) throw ReplaceRefused(path_, now.why);
    if (err == 0 || err == ENXIO)
        throw ReplaceRefused(path_,
                             "it is not a file (remove it, or choose another name, and run "
                             "the step again)");
    if (IsNoRoom(err)) throw NoRoomOnDisk(path_);
    throw cannot();
#else
    std::error_code ec;
    plain_ = true;
    before_ = fs::exists(path_, ec) ? static_cast<long long>(fs::file_size(path_, ec)) : 0;
    if (!fs::exists(path_, ec)) made_ = path_;
    std::ofstream probe(path_, std::ios::binary | std::ios::app);
    if (!probe) throw cannot();
#endif
}

FileAppend::~FileAppend() {
#if defined(__unix__) || defined(__APPLE__)
    if (fd_ >= 0) ::close(fd_);
#endif
}

void FileAppend::Added(int err, long long at) {
    if (err == 0) return;
    // Taken back: a line cut short by a full disk would spoil the file for its readers.
    if (!made_.empty() && at == 0) {
        Undo();
    } else if (plain_) {
#if defined(__unix__) || defined(__APPLE__)
        (void)!::ftruncate(fd_, static_cast<off_t>(at));
#else
        std::error_code ec;
        fs::resize_file(path_, static_cast<std::uintmax_t>(at), ec);
#endif
    }
    if (IsNoRoom(err)) throw NoRoomOnDisk(path_);
    throw UserError("Nothing was added to the " + what_ + " " + ShownName(path_) + ": " +
                    std::strerror(err) + ".");
}

void FileAppend::Add(std::string_view bytes) {
#if defined(__unix__) || defined(__APPLE__)
    struct stat st {};
    const long long at = plain_ && ::fstat(fd_, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    Added(WriteAll(fd_, bytes), at);
#else
    std::error_code ec;
    const auto at = static_cast<long long>(fs::file_size(path_, ec));
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out << bytes;
    out.flush();
    Added(out ? 0 : EIO, at);
#endif
}

void FileAppend::AddFile(const std::string& from) {
#if defined(__unix__) || defined(__APPLE__)
    struct stat st {};
    const long long at = plain_ && ::fstat(fd_, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int err = in < 0 ? errno : 0;
    std::vector<char> buffer(err ? 0 : 1 << 20);
    while (err == 0) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        err = WriteAll(fd_, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (in >= 0) ::close(in);
    Added(err, at);
#else
    std::ifstream in(from, std::ios::binary);
    Add(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
#endif
}

void FileAppend::Undo() {
    if (!plain_) return;
#if defined(__unix__) || defined(__APPLE__)
    if (!made_.empty() && StillNamed(fd_, made_))
        ::unlink(made_.c_str());
    else
        (void)!::ftruncate(fd_, static_cast<off_t>(before_));
#else
    std::error_code ec;
    if (!made_.empty())
        fs::remove(made_, ec);
    else
        fs::resize_file(path_, static_cast<std::uintmax_t>(before_), ec);
#endif
}

}  // namespace orv
